/*
 * Builds small image files byte by byte, so that tests know the exact contents of what they load.
 * put16 and put32 write the little-endian fields that the three formats share. buildGif passes
 * each frame's indices through lzwLiteral, which writes valid LZW data without compressing it.
 * buildBmp and buildIco store their rows bottom up and blue first. The builders do not check their
 * arguments, so sizes and counts have to fit the fields they go into.
 */
#pragma once
// Test data: small GIF, BMP and ICO files built in memory.

#include <cstdint>
#include <string>
#include <vector>

namespace skyglass::testing {

using Bytes = std::vector<std::uint8_t>;

struct Rgb {
    std::uint8_t r, g, b;
};

// Writes the low byte first and drops anything above 16 bits.
inline void put16(Bytes& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
// The low half goes first: 0x12345678 becomes 78 56 34 12.
inline void put32(Bytes& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Image data in 9-bit codes with a clear code often enough that the code size never grows.
inline Bytes lzwLiteral(const std::vector<std::uint8_t>& indices) {
    Bytes codes;
    std::uint32_t bits = 0;
    int nbits = 0;
    // Packs codes from the lowest bit up. Fewer than 8 bits are left over between calls, so at
    // most 16 are pending and the 32-bit buffer cannot overflow.
    auto emit = [&](unsigned code) {
        bits |= code << nbits;
        nbits += 9;
        while (nbits >= 8) {
            codes.push_back(static_cast<std::uint8_t>(bits & 0xFF));
            bits >>= 8;
            nbits -= 8;
        }
    };
    // With 8-bit indices, 256 is the clear code and 257 the end code; a decoder expects the clear
    // code first.
    emit(256);
    int run = 0;
    for (auto v : indices) {
        // A decoder adds about one table entry per code, starting at 258, and moves to 10-bit
        // codes when the table reaches 512. Clearing after 200 indices keeps it below 460.
        if (run == 200) {
            emit(256);
            run = 0;
        }
        emit(v);
        ++run;
    }
    emit(257);
    // The last bits are padded with zeros. One index makes three codes, 27 bits, so three full
    // bytes and this fourth one.
    if (nbits) codes.push_back(static_cast<std::uint8_t>(bits & 0xFF));
    Bytes out{8};  // minimum code size
    // GIF data is cut into blocks of at most 255 bytes, each led by its length; the zero after the
    // loop ends the chain.
    for (std::size_t i = 0; i < codes.size(); i += 255) {
        std::size_t n = std::min<std::size_t>(255, codes.size() - i);
        out.push_back(static_cast<std::uint8_t>(n));
        out.insert(out.end(), codes.begin() + static_cast<std::ptrdiff_t>(i),
                   codes.begin() + static_cast<std::ptrdiff_t>(i + n));
    }
    out.push_back(0);
    return out;
}

struct GifFrame {
    int left = 0, top = 0, width = 1, height = 1;
    std::vector<std::uint8_t> indices;  // width * height; empty = all `fill`
    std::uint8_t fill = 0;
    // When false, the delay, disposal, transparent index and comment below are not written either.
    bool control = true;  // a graphic control extension before the image
    unsigned delay = 0;
    unsigned disposal = 0;
    // -1 means no transparent colour; 0 is a valid index, so it cannot serve as the mark.
    int transparent = -1;
    // Written as one block with a one-byte length, so it can hold at most 255 characters.
    std::string commentAfterControl;  // a comment extension between the control and image
};

// A frame of one colour index.
inline GifFrame solidFrame(int left, int top, int width, int height, std::uint8_t fill,
                           unsigned delay = 0, unsigned disposal = 0) {
    GifFrame f;
    f.left = left;
    f.top = top;
    f.width = width;
    f.height = height;
    // "indices" stays empty, which makes buildGif fill the whole frame with this value.
    f.fill = fill;
    f.delay = delay;
    f.disposal = disposal;
    return f;
}

// A GIF with a 256-entry global table (`palette` first, black after).
inline Bytes buildGif(int width, int height, const std::vector<Rgb>& palette,
                      const std::vector<GifFrame>& frames, const char* version = "89a",
                      bool loopExtension = false) {
    Bytes out{'G', 'I', 'F'};
    // Copies exactly three characters, so the version must have at least that many.
    out.insert(out.end(), version, version + 3);
    put16(out, static_cast<unsigned>(width));
    put16(out, static_cast<unsigned>(height));
    // Bit 7 announces the global table and the low three bits, 7, its 256 entries. The two zeros
    // after it are the background index and the aspect ratio.
    out.push_back(0xF7);
    out.push_back(0);
    out.push_back(0);
    for (int i = 0; i < 256; ++i) {
        Rgb c = i < static_cast<int>(palette.size()) ? palette[static_cast<std::size_t>(i)]
                                                     : Rgb{0, 0, 0};
        out.push_back(c.r);
        out.push_back(c.g);
        out.push_back(c.b);
    }
    if (loopExtension) {
        const char* app = "NETSCAPE2.0";
        out.push_back(0x21);
        out.push_back(0xFF);
        out.push_back(11);
        out.insert(out.end(), app, app + 11);
        // A block of three bytes, the identifier 1 and a loop count of 0, which means repeat
        // forever, then the end of the chain.
        out.insert(out.end(), {3, 1, 0, 0, 0});
    }
    for (const auto& f : frames) {
        if (f.control) {
            out.insert(out.end(), {0x21, 0xF9, 4});
            // Disposal sits in bits 2 to 4 and the transparency flag in bit 0: disposal 1 with a
            // transparent colour gives 5.
            out.push_back(
                static_cast<std::uint8_t>(((f.disposal & 7) << 2) | (f.transparent >= 0 ? 1 : 0)));
            put16(out, f.delay);
            out.push_back(static_cast<std::uint8_t>(f.transparent >= 0 ? f.transparent : 0));
            out.push_back(0);
            if (!f.commentAfterControl.empty()) {
                out.insert(out.end(), {0x21, 0xFE});
                out.push_back(static_cast<std::uint8_t>(f.commentAfterControl.size()));
                out.insert(out.end(), f.commentAfterControl.begin(), f.commentAfterControl.end());
                out.push_back(0);
            }
        }
        out.push_back(0x2C);
        put16(out, static_cast<unsigned>(f.left));
        put16(out, static_cast<unsigned>(f.top));
        put16(out, static_cast<unsigned>(f.width));
        put16(out, static_cast<unsigned>(f.height));
        // No local colour table and no interlacing, so the global table applies and rows run from
        // the top.
        out.push_back(0);
        std::vector<std::uint8_t> indices = f.indices;
        if (indices.empty()) indices.assign(static_cast<std::size_t>(f.width * f.height), f.fill);
        Bytes data = lzwLiteral(indices);
        out.insert(out.end(), data.begin(), data.end());
    }
    out.push_back(0x3B);
    return out;
}

// A 24-bit bottom-up BMP file; pixel(x, y) gives the colour.
template <class F>
Bytes buildBmp(int width, int height, F pixel) {
    // Rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and gets 16.
    int stride = (width * 3 + 3) & ~3;
    Bytes out{'B', 'M'};
    // 54 is the 14-byte file header plus the 40-byte info header, and so also the offset of the
    // pixels written below.
    put32(out, static_cast<std::uint32_t>(54 + stride * height));
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(width));
    put32(out, static_cast<std::uint32_t>(height));
    put16(out, 1);
    put16(out, 24);
    for (int i = 0; i < 6; ++i) put32(out, 0);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            Rgb c = pixel(x, y);
            out.insert(out.end(), {c.b, c.g, c.r});
        }
        for (int p = width * 3; p < stride; ++p) out.push_back(0);
    }
    return out;
}

// An .ico file of 32-bit images; each image is (size, colour) with a transparent 1-pixel
// border.
inline Bytes buildIco(const std::vector<std::pair<int, Rgb>>& images) {
    // The images are built first, because the directory that precedes them in the file needs their
    // lengths.
    std::vector<Bytes> bodies;
    for (auto [size, c] : images) {
        Bytes b;
        put32(b, 40);
        put32(b, static_cast<std::uint32_t>(size));
        // The height field counts the colour rows and the mask rows together, hence twice the
        // size.
        put32(b, static_cast<std::uint32_t>(size * 2));
        put16(b, 1);
        put16(b, 32);
        for (int i = 0; i < 6; ++i) put32(b, 0);
        for (int y = size - 1; y >= 0; --y)
            for (int x = 0; x < size; ++x) {
                bool edge = x == 0 || y == 0 || x == size - 1 || y == size - 1;
                b.insert(b.end(), {c.b, c.g, c.r, static_cast<std::uint8_t>(edge ? 0 : 255)});
            }
        // One bit per pixel, padded to four bytes: 16 and 32 pixels both take 4 bytes a row, 48
        // pixels take 8.
        int maskStride = ((size + 31) / 32) * 4;
        // The mask is left zero, so the transparent border comes from the alpha values alone.
        for (int y = 0; y < size * maskStride; ++y) b.push_back(0);
        bodies.push_back(std::move(b));
    }
    Bytes out;
    put16(out, 0);
    put16(out, 1);
    put16(out, static_cast<unsigned>(images.size()));
    // The first image follows the header and the whole directory: with two images, at byte 38.
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        // The field is one byte and the format reads 0 as 256, which is what the remainder gives
        // for that size.
        out.push_back(static_cast<std::uint8_t>(images[i].first % 256));
        out.push_back(static_cast<std::uint8_t>(images[i].first % 256));
        out.insert(out.end(), {0, 0});
        put16(out, 1);
        put16(out, 32);
        put32(out, static_cast<std::uint32_t>(bodies[i].size()));
        put32(out, offset);
        offset += static_cast<std::uint32_t>(bodies[i].size());
    }
    // The images must follow in directory order, since the offsets were added up that way.
    for (auto& b : bodies) out.insert(out.end(), b.begin(), b.end());
    return out;
}

}  // namespace skyglass::testing
