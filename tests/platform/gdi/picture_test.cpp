/*
 * Loads GIF, BMP, PNG and ICO bytes as pictures and checks their size, type and drawn pixels,
 * along with the memory streams they are read from. The path is the same in most tests: an image
 * builder makes the bytes, load() puts them into a global block and a stream, and the picture is
 * rendered into a Canvas whose pixels are read back. Picture sizes are in himetric units,
 * hundredths of a millimetre, and the tests turn them back into pixels at 96 per inch. A picture
 * from load() belongs to the test, which must release it.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gdi/gdi.h"
#include "platform/win32/global_memory.h"
#include "tests/platform/gdi/image_builders.h"

using namespace skyglass::platform::gdi;
using namespace skyglass::testing;

namespace {

// The caller owns the returned block until it is given to a stream created with TRUE, which then
// frees it. The unlock balances the lock, since a movable block's address holds only while it is
// locked.
HGLOBAL blockWith(const Bytes& data) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, data.size());
    void* p = GlobalLock(block);
    std::memcpy(p, data.data(), data.size());
    GlobalUnlock(block);
    return block;
}

// Loads a picture from bytes; null (and the result in *hr) when it fails.
IPicture* load(const Bytes& data, HRESULT* hr = nullptr) {
    IStream* stream = nullptr;
    // TRUE hands the block to the stream, so this function has nothing to free, even when loading
    // fails.
    EXPECT_EQ(CreateStreamOnHGlobal(blockWith(data), TRUE, &stream), S_OK);
    IPicture* picture = nullptr;
    HRESULT result = OleLoadPicture(stream, static_cast<LONG>(data.size()), FALSE, IID_IPicture,
                                    reinterpret_cast<void**>(&picture));
    // Our reference goes before the picture is used, so a picture has to work without the caller
    // holding the stream open.
    stream->Release();
    if (hr) *hr = result;
    return picture;
}

// A memory device context with a bitmap selected into it, filled with one background colour so
// that a test can tell drawn pixels from untouched ones.
struct Canvas {
    Canvas(int w, int h, COLORREF back) {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, w, h);
        old = SelectObject(dc, toGdiObject(bitmap));
        // FillRect leaves out the right and bottom edges, so {0, 0, w, h} covers exactly the w x h
        // pixels.
        RECT r{0, 0, w, h};
        HBRUSH brush = CreateSolidBrush(back);
        FillRect(dc, &r, brush);
        DeleteObject(toGdiObject(brush));
    }
    ~Canvas() {
        // The first object goes back in before the bitmap is deleted, because GDI does not delete
        // a bitmap that is still selected into a device context.
        SelectObject(dc, old);
        DeleteObject(toGdiObject(bitmap));
        DeleteDC(dc);
    }
    Pixels pixels() const { return bitmapPixels(bitmap); }
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};

// A 4 x 3 GIF: top row red, the rest blue, pixel (3, 2) transparent.
Bytes topRedGif() {
    GifFrame f;
    f.width = 4;
    f.height = 3;
    // Indices run row by row from the top. Index 2 is green in the palette, so a loader that
    // ignored transparency would show green at (3, 2) instead of the background.
    f.indices = {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 2};
    f.transparent = 2;
    return buildGif(4, 3, {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}}, {f});
}

TEST(Streams, DeleteOnReleaseFreesTheBlockOnlyWhenAsked) {
    // The counts below are compared with this starting value, so blocks that were alive before the
    // test do not matter.
    std::size_t before = skyglass::platform::liveGlobalBlocks();
    Bytes data{1, 2, 3, 4, 5};
    IStream* stream = nullptr;
    HGLOBAL kept = blockWith(data);
    ASSERT_EQ(CreateStreamOnHGlobal(kept, FALSE, &stream), S_OK);
    std::uint8_t buffer[8] = {};
    ULONG read = 0;
    // Asking for 8 bytes of a 5-byte stream still succeeds; only the count tells that the read was
    // short.
    EXPECT_EQ(stream->Read(buffer, 8, &read), S_OK);
    EXPECT_EQ(read, 5u);
    EXPECT_EQ(buffer[4], 5);
    ULARGE_INTEGER pos = 0;
    // Two back from the end of 5 bytes is position 3.
    EXPECT_EQ(stream->Seek(-2, STREAM_SEEK_END, &pos), S_OK);
    EXPECT_EQ(pos, 3u);
    // From position 3, nine back would be -6, before the start, so the seek must fail.
    EXPECT_NE(stream->Seek(-9, STREAM_SEEK_CUR, &pos), S_OK);
    stream->Release();
    EXPECT_EQ(skyglass::platform::liveGlobalBlocks(), before + 1) << "the caller's block stays";
    // GlobalFree returns null on success; a block that the stream had already freed would not pass
    // here.
    EXPECT_EQ(GlobalFree(kept), nullptr);

    ASSERT_EQ(CreateStreamOnHGlobal(blockWith(data), TRUE, &stream), S_OK);
    EXPECT_EQ(skyglass::platform::liveGlobalBlocks(), before + 1);
    stream->Release();
    EXPECT_EQ(skyglass::platform::liveGlobalBlocks(), before);
    EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, nullptr), E_INVALIDARG);
}

TEST(Pictures, GifSizeIsInHimetric) {
    GifFrame f;
    f.width = 270;
    f.height = 56;
    IPicture* picture = load(buildGif(270, 56, {{1, 2, 3}}, {f}));
    ASSERT_NE(picture, nullptr);
    OLE_XSIZE_HIMETRIC w = 0;
    OLE_YSIZE_HIMETRIC h = 0;
    picture->get_Width(&w);
    picture->get_Height(&h);
    // 270 pixels * 2540 / 96 = 7143.75, rounded to 7144; 56 * 2540 / 96 = 1481.67, rounded to
    // 1482. MulDiv rounds too, so the way back gives exactly 270 and 56.
    EXPECT_EQ(w, 7144);
    EXPECT_EQ(h, 1482);
    EXPECT_EQ(MulDiv(w, 96, 2540), 270);
    EXPECT_EQ(MulDiv(h, 96, 2540), 56);
    short type = 0;
    picture->get_Type(&type);
    EXPECT_EQ(type, PICTYPE_BITMAP);
    // Release returns the references left, so 0 shows that loading gave out just one.
    EXPECT_EQ(picture->Release(), 0u);
}

TEST(Pictures, NegativeSourceHeightDrawsUprightAndTransparencyKeepsTheBackground) {
    IPicture* picture = load(topRedGif());
    ASSERT_NE(picture, nullptr);
    LONG w = 0, h = 0;
    picture->get_Width(&w);
    picture->get_Height(&h);
    // Two pixels wider and higher than the picture: drawn at (1, 1), it covers x 1 to 4 and y 1 to
    // 3 and leaves a border of background.
    Canvas canvas(6, 5, RGB(9, 9, 9));
    // The source's y axis runs upwards, so an upright drawing starts at y = h and goes down by -h.
    ASSERT_EQ(picture->Render(canvas.dc, 1, 1, 4, 3, 0, h, w, -h, nullptr), S_OK);
    Pixels p = canvas.pixels();
    EXPECT_EQ(p.colorAt(1, 1), RGB(255, 0, 0)) << "top row on top";
    EXPECT_EQ(p.colorAt(4, 1), RGB(255, 0, 0));
    EXPECT_EQ(p.colorAt(1, 3), RGB(0, 0, 255));
    // Picture pixel (3, 2) lands at (1 + 3, 1 + 2) = (4, 3).
    EXPECT_EQ(p.colorAt(4, 3), RGB(9, 9, 9)) << "transparent pixel";
    EXPECT_EQ(p.colorAt(0, 0), RGB(9, 9, 9)) << "outside the destination";
    EXPECT_EQ(p.colorAt(5, 4), RGB(9, 9, 9));

    Canvas flipped(4, 3, RGB(9, 9, 9));
    ASSERT_EQ(picture->Render(flipped.dc, 0, 0, 4, 3, 0, 0, w, h, nullptr), S_OK);
    EXPECT_EQ(flipped.pixels().colorAt(0, 2), RGB(255, 0, 0)) << "positive height turns it over";
    EXPECT_EQ(flipped.pixels().colorAt(0, 0), RGB(0, 0, 255));

    // At twice the size each picture pixel covers 2 x 2, so row 0 still shows the red top row and
    // row 4 comes from picture row 2.
    Canvas stretched(8, 6, RGB(9, 9, 9));
    ASSERT_EQ(picture->Render(stretched.dc, 0, 0, 8, 6, 0, h, w, -h, nullptr), S_OK);
    EXPECT_EQ(stretched.pixels().colorAt(1, 0), RGB(255, 0, 0));
    EXPECT_EQ(stretched.pixels().colorAt(1, 4), RGB(0, 0, 255));

    EXPECT_EQ(picture->Render(reinterpret_cast<HDC>(0x77), 0, 0, 1, 1, 0, h, w, -h, nullptr),
              E_INVALIDARG);
    picture->Release();
}

TEST(Pictures, AGifPictureIsItsFirstImageRectangle) {
    GifFrame f;
    f.left = 3;
    f.top = 2;
    f.width = 5;
    f.height = 4;
    f.fill = 1;
    // The GIF's screen is 20 x 10, but the picture measures 5 x 4 like its frame, and the frame's
    // offset (3, 2) is dropped: the frame's colour already starts at (0, 0).
    IPicture* picture = load(buildGif(20, 10, {{0, 0, 0}, {0, 200, 0}}, {f}));
    ASSERT_NE(picture, nullptr);
    LONG w = 0, h = 0;
    picture->get_Width(&w);
    picture->get_Height(&h);
    EXPECT_EQ(MulDiv(w, 96, 2540), 5);
    EXPECT_EQ(MulDiv(h, 96, 2540), 4);
    Canvas canvas(5, 4, RGB(9, 9, 9));
    picture->Render(canvas.dc, 0, 0, 5, 4, 0, h, w, -h, nullptr);
    EXPECT_EQ(canvas.pixels().colorAt(0, 0), RGB(0, 200, 0));
    EXPECT_EQ(canvas.pixels().colorAt(4, 3), RGB(0, 200, 0));
    picture->Release();
}

TEST(Pictures, BmpLoads) {
    // Each colour spells its own position, so swapped rows, columns or channels would show: (2, 1)
    // gives red 200 and green 100.
    Bytes bmp = buildBmp(3, 2, [](int x, int y) {
        return Rgb{static_cast<std::uint8_t>(x * 100), static_cast<std::uint8_t>(y * 100), 7};
    });
    IPicture* picture = load(bmp);
    ASSERT_NE(picture, nullptr);
    LONG w = 0, h = 0;
    picture->get_Width(&w);
    picture->get_Height(&h);
    Canvas canvas(3, 2, RGB(0, 0, 0));
    picture->Render(canvas.dc, 0, 0, 3, 2, 0, h, w, -h, nullptr);
    EXPECT_EQ(canvas.pixels().colorAt(2, 1), RGB(200, 100, 7));
    EXPECT_EQ(canvas.pixels().colorAt(0, 0), RGB(0, 0, 7));
    picture->Release();
}

// Cairo may call this several times for one image, so each piece goes at the end of the Bytes that
// closure points to.
cairo_status_t appendPng(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<Bytes*>(closure)->insert(static_cast<Bytes*>(closure)->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

TEST(Pictures, PngLoadsWithItsAlpha) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 1);
    auto* px = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s));
    px[0] = 0xFF00FF00;  // opaque green
    px[1] = 0x00000000;  // clear
    // Cairo must be told when pixels were written behind its back, or it may go on using what it
    // had before.
    cairo_surface_mark_dirty(s);
    Bytes png;
    cairo_surface_write_to_png_stream(s, appendPng, &png);
    cairo_surface_destroy(s);
    IPicture* picture = load(png);
    ASSERT_NE(picture, nullptr);
    LONG w = 0, h = 0;
    picture->get_Width(&w);
    picture->get_Height(&h);
    Canvas canvas(2, 1, RGB(50, 50, 50));
    picture->Render(canvas.dc, 0, 0, 2, 1, 0, h, w, -h, nullptr);
    EXPECT_EQ(canvas.pixels().colorAt(0, 0), RGB(0, 255, 0));
    EXPECT_EQ(canvas.pixels().colorAt(1, 0), RGB(50, 50, 50));
    picture->Release();
}

TEST(Pictures, IcoLoadsAsAnIconPicture) {
    // The smaller image comes first, so taking simply the first entry would give a width of 16 and
    // fail.
    IPicture* picture = load(buildIco({{16, {1, 2, 3}}, {32, {200, 100, 50}}}));
    ASSERT_NE(picture, nullptr);
    short type = 0;
    picture->get_Type(&type);
    EXPECT_EQ(type, PICTYPE_ICON);
    LONG w = 0;
    picture->get_Width(&w);
    EXPECT_EQ(MulDiv(w, 96, 2540), 32) << "the largest image";
    picture->Release();
}

TEST(Pictures, UnreadableDataFailsCleanly) {
    Bytes gif = topRedGif();
    Bytes truncated(gif.begin(), gif.begin() + 20);
    Bytes badVersion = gif;
    badVersion[4] = '0';  // "GIF80a"
    // Keeps the 13 bytes of header and screen description and the 768 bytes of a 256-colour table
    // (256 * 3), then ends the file without an image.
    Bytes noImage(gif.begin(), gif.begin() + 13 + 768);
    noImage.push_back(0x3B);
    // Forged headers that would make a loader allocate gigabytes.
    Bytes bmp = buildBmp(3, 2, [](int, int) { return Rgb{1, 2, 3}; });
    Bytes hugeBmp = bmp;
    // BMP numbers are little-endian, so the byte at offset + 3 is the highest: width 3 becomes
    // 0x10000003.
    hugeBmp[18 + 3] = 0x10;  // width 0x10000003
    Bytes hugeHeader = bmp;
    hugeHeader[14 + 3] = 0xB4;  // info header of 3 GB
    Bytes farPixels = bmp;
    farPixels[10 + 3] = 0xC9;  // pixels 3 GB into a 78-byte file
    Bytes hugePalette = bmp;
    hugePalette[14 + 32 + 3] = 0xEC;  // a colour table of 4 G entries
    Bytes hugeGif = gif;
    hugeGif[6] = hugeGif[7] = hugeGif[8] = hugeGif[9] = 0xFF;  // 65535 x 65535
    const Bytes cases[] = {hugeBmp,
                           hugeHeader,
                           farPixels,
                           hugeGif,
                           Bytes{},
                           Bytes{'h', 'e', 'l', 'l', 'o'},
                           truncated,
                           noImage,
                           Bytes{'B', 'M', 0, 0},
                           Bytes{0, 0, 1, 0, 1, 0}};
    for (const auto& data : cases) {
        HRESULT hr = S_OK;
        IPicture* picture = nullptr;
        // Empty data has no block to fill; a null handle makes the stream start with an empty
        // block of its own.
        if (data.empty()) {
            IStream* stream = nullptr;
            ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
            hr = OleLoadPicture(stream, 0, FALSE, IID_IPicture, reinterpret_cast<void**>(&picture));
            stream->Release();
        } else {
            picture = load(data, &hr);
        }
        EXPECT_TRUE(FAILED(hr)) << data.size();
        EXPECT_EQ(picture, nullptr);
    }
    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(blockWith(gif), TRUE, &stream), S_OK);
    // Starts as a non-null value so that the check below proves the call clears it even when it
    // fails.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(OleLoadPicture(stream, 0, FALSE, IID_IStream, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    stream->Release();
}

}  // namespace
