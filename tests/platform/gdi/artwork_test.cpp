/*
 * Checks the pictures built into the programs: the logo GIF, the three tray icons and the program
 * icons. The bytes come from res::find. The logo is first walked block by block as raw data, then
 * decoded through a stream and IPicture and drawn on a bitmap whose pixels are counted. The icons
 * go through iconFromBytes, and iconPixels shows the sizes and contents that result.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "platform/gdi/gdi.h"
#include "platform/win32/global_memory.h"
#include "resources/resources.h"

using namespace skyglass::platform::gdi;
namespace res = skyglass::resources;

namespace {

// std::byte does not take part in integer arithmetic, so the shifts and comparisons below need
// this view.
const std::uint8_t* bytesOf(std::span<const std::byte> s) {
    return reinterpret_cast<const std::uint8_t*>(s.data());
}

TEST(Artwork, LogoIsAOneImageGif89aWithAFullTableAndATransparentColour) {
    auto gif = res::find(res::Program::Monitor, res::Kind::Gif, res::kLogoGif);
    // 13 bytes of header and 768 of colour table must be there before the fixed offsets below are
    // read.
    ASSERT_GT(gif.size(), 13u + 768u);
    const std::uint8_t* d = bytesOf(gif);
    EXPECT_EQ(std::memcmp(d, "GIF89a", 6), 0);
    // Sizes are stored low byte first: 270 is 0x0E followed by 0x01.
    EXPECT_EQ(d[6] | (d[7] << 8), 270);
    EXPECT_EQ(d[8] | (d[9] << 8), 56);
    // Bit 7 says that a global table follows; the low three bits, 7, give its size as 2 to the
    // power 7 + 1.
    EXPECT_EQ(d[10] & 0x87, 0x87) << "a global table of 256 entries";
    // Walk the blocks: one graphic control with the transparency flag, one image.
    std::size_t pos = 13 + 768;
    int images = 0;
    bool transparent = false;
    // 0x3B is the trailer that ends a GIF.
    while (pos < gif.size() && d[pos] != 0x3B) {
        if (d[pos] == 0x21) {
            // The flags follow the introducer, the label and the block size, hence pos + 3; bit 0
            // marks a transparent colour.
            if (d[pos + 1] == 0xF9) transparent = (d[pos + 3] & 1) != 0;
            pos += 2;
        } else {
            ASSERT_EQ(d[pos], 0x2C);
            ++images;
            // Ten bytes of image descriptor and one for the code size. This step leaves no room
            // for a local colour table.
            pos += 10 + 1;
        }
        while (d[pos] != 0) pos += d[pos] + 1u;
        // Steps over the zero length that ends the chain of data blocks.
        ++pos;
    }
    EXPECT_EQ(pos, gif.size() - 1) << "ends with the trailer";
    EXPECT_EQ(images, 1);
    EXPECT_TRUE(transparent);

    // It decodes, with see-through pixels around the drawing.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, gif.size());
    std::memcpy(GlobalLock(block), gif.data(), gif.size());
    GlobalUnlock(block);
    IStream* stream = nullptr;
    // TRUE hands the memory block to the stream, which frees it on its last release, so the test
    // does not call GlobalFree.
    ASSERT_EQ(CreateStreamOnHGlobal(block, TRUE, &stream), S_OK);
    IPicture* picture = nullptr;
    ASSERT_EQ(OleLoadPicture(stream, static_cast<LONG>(gif.size()), FALSE, IID_IPicture,
                             reinterpret_cast<void**>(&picture)),
              S_OK);
    stream->Release();
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bm = CreateCompatibleBitmap(dc, 270, 56);
    HGDIOBJ old = SelectObject(dc, toGdiObject(bm));
    RECT all{0, 0, 270, 56};
    // Magenta marks the pixels that the picture leaves unpainted.
    HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
    FillRect(dc, &all, magenta);
    LONG w = 0, h = 0;
    picture->get_Width(&w);
    picture->get_Height(&h);
    // The picture's own units count upwards, so the source starts at h and runs -h to come out
    // upright.
    ASSERT_EQ(picture->Render(dc, 0, 0, 270, 56, 0, h, w, -h, nullptr), S_OK);
    Pixels p = bitmapPixels(bm);
    int see = 0;
    for (int y = 0; y < 56; ++y)
        for (int x = 0; x < 270; ++x) see += p.colorAt(x, y) == RGB(255, 0, 255);
    // Of 15120 pixels, more than 3780 must stay magenta and at least 1001 must not.
    EXPECT_GT(see, 270 * 56 / 4);
    EXPECT_LT(see, 270 * 56 - 1000) << "and a drawing";
    picture->Release();
    SelectObject(dc, old);
    DeleteObject(toGdiObject(bm));
    DeleteObject(toGdiObject(magenta));
    DeleteDC(dc);
}

TEST(Artwork, TrayIconsAreSixteenPixelsAndTellTheStatesApart) {
    // Keeps whole pixel arrays, so two icons that look alike would fall together and leave fewer
    // than three entries.
    std::set<std::vector<std::uint32_t>> seen;
    for (int id : {res::kTrayIconWeak, res::kTrayIconOk, res::kTrayIconNotOk}) {
        auto ico = res::find(res::Program::Monitor, res::Kind::Icon, id);
        HICON icon = iconFromBytes(ico.data(), ico.size(), kSmallIconSize);
        ASSERT_NE(icon, nullptr) << id;
        Pixels p = iconPixels(icon);
        EXPECT_EQ(p.width, 16);
        EXPECT_EQ(p.height, 16);
        seen.insert(p.argb);
        DestroyIcon(icon);
    }
    EXPECT_EQ(seen.size(), 3u);
}

TEST(Artwork, ProgramIconsHoldBothSizes) {
    for (auto program : {res::Program::Monitor, res::Program::Flashwise}) {
        auto ico = res::find(program, res::Kind::Icon, res::kProgramIcon);
        HICON icon = iconFromBytes(ico.data(), ico.size());
        ASSERT_NE(icon, nullptr);
        // One handle serves both sizes; the second argument selects the image.
        EXPECT_EQ(iconPixels(icon, 32).width, 32);
        EXPECT_EQ(iconPixels(icon, 16).width, 16);
        DestroyIcon(icon);
    }
    EXPECT_TRUE(res::find(res::Program::Flashwise, res::Kind::Gif, res::kLogoGif).empty());
}

}  // namespace
