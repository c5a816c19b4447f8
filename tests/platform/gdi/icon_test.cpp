/*
 * Tests loading icons and bitmaps from files, from bytes in memory and through a resource lookup.
 * The file cases run in a temporary current folder, because the paths they ask for are relative.
 * The image data comes from the builders in image_builders.h, apart from one icon put together by
 * hand to control alpha and mask separately. Results are read back with iconPixels and
 * bitmapPixels, which give size, colour and alpha.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/gdi/gdi.h"
#include "platform/win32/paths.h"
#include "platform/win32/state_root.h"
#include "resources/resources.h"
#include "tests/platform/gdi/image_builders.h"

using namespace skyglass::platform::gdi;
using namespace skyglass::testing;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they are, and the stream closes on return, so the file is
// complete before it is loaded.
void writeFile(const fs::path& path, const Bytes& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
}

// Runs in a fresh folder that is the current one.
class FilesHere : public ::testing::Test {
  protected:
    // The old folder is noted before the change, since TearDown has to return to it.
    void SetUp() override {
        m_old = fs::current_path();
        fs::create_directories(m_root.path() / "Res");
        fs::current_path(m_root.path());
    }
    // Leaves the temporary folder before m_root is destroyed, which happens after TearDown.
    void TearDown() override { fs::current_path(m_old); }
    skyglass::platform::ScopedTempStateRoot m_root;
    fs::path m_old;
};

TEST_F(FilesHere, IconFromFileIsFoundWithBackslashesAndAnyCase) {
    // The file is "Res/Tray.ico" on disk but is asked for as "res\TRAY.ICO", so the separator and
    // the case of both parts differ.
    writeFile(m_root.path() / "Res" / "Tray.ico", buildIco({{16, {10, 20, 30}}}));
    auto icon = static_cast<HICON>(LoadImageA(nullptr, ".\\res\\TRAY.ICO", IMAGE_ICON, 0, 0,
                                              LR_LOADFROMFILE | LR_DEFAULTSIZE));
    ASSERT_NE(icon, nullptr);
    Pixels own = iconPixels(icon);
    EXPECT_EQ(own.width, 32) << "default size is the system's";
    // Asking for 16 gives the image stored in the file, where the border and the fill colour can
    // be checked exactly.
    Pixels small = iconPixels(icon, 16);
    ASSERT_EQ(small.width, 16);
    EXPECT_EQ(small.colorAt(5, 5), RGB(10, 20, 30));
    EXPECT_EQ(small.alphaAt(0, 0), 0) << "the transparent border";
    EXPECT_EQ(skyglass::platform::gdi::iconName(icon), "file:.\\res\\TRAY.ICO")
        << "named by the path it was asked for";
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_EQ(skyglass::platform::gdi::iconName(icon), "") << "a destroyed icon has no name";
    EXPECT_FALSE(DestroyIcon(icon));
}

TEST_F(FilesHere, MissingOrUnreadableIconFileGivesNull) {
    EXPECT_EQ(
        LoadImageA(nullptr, ".\\res\\none.ico", IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE),
        nullptr);
    EXPECT_EQ(LoadImageA(nullptr, ".\\res\\", IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr)
        << "a folder";
    // The header has the icon type and promises nine images, but three bytes follow where a single
    // directory entry needs sixteen.
    writeFile(m_root.path() / "Res" / "junk.ico", Bytes{0, 0, 1, 0, 9, 0, 1, 2, 3});
    EXPECT_EQ(LoadImageA(nullptr, "res/junk.ico", IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr);
}

TEST_F(FilesHere, BitmapFileLoadsAsASectionOfItsOwnSize) {
    writeFile(
        m_root.path() / "Res" / "logo.bmp", buildBmp(5, 3, [](int x, int y) {
            // Red grows with x and blue with y, so the pixel at 4,2 must be 200, 0, 200. Rows read
            // upside down would give it a blue of 0.
            return Rgb{static_cast<std::uint8_t>(x * 50), 0, static_cast<std::uint8_t>(y * 100)};
        }));
    auto bitmap = static_cast<HBITMAP>(LoadImageA(nullptr, ".\\res\\Logo.bmp", IMAGE_BITMAP, 0, 0,
                                                  LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    ASSERT_NE(bitmap, nullptr);
    BITMAP bm{};
    // GetObjectA returns the number of bytes it filled in.
    ASSERT_EQ(GetObjectA(toGdiObject(bitmap), sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 5);
    EXPECT_EQ(bm.bmHeight, 3);
    Pixels p = bitmapPixels(bitmap);
    EXPECT_EQ(p.colorAt(4, 2), RGB(200, 0, 200));
    EXPECT_EQ(p.colorAt(0, 0), RGB(0, 0, 0));
    EXPECT_TRUE(DeleteObject(toGdiObject(bitmap)));
    EXPECT_EQ(
        LoadImageA(nullptr, ".\\res\\", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION),
        nullptr)
        << "an empty file name leaves the folder, which is no bitmap";
}

TEST(Icons, IconFromBytesKeepsEveryImage) {
    // The two sizes have different colours, so the pixel at 10,10 tells which image was used.
    Bytes ico = buildIco({{32, {200, 0, 0}}, {16, {0, 0, 200}}});
    HICON icon = iconFromBytes(ico.data(), ico.size());
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(iconPixels(icon).width, 32);
    EXPECT_EQ(iconPixels(icon).colorAt(10, 10), RGB(200, 0, 0));
    EXPECT_EQ(iconPixels(icon, 16).colorAt(10, 10), RGB(0, 0, 200));
    // Ten bytes hold the 6-byte header and only four bytes of the first directory entry.
    EXPECT_EQ(iconFromBytes(ico.data(), 10), nullptr) << "cut short";
    EXPECT_EQ(iconFromBytes(nullptr, 0), nullptr);

    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bm = CreateCompatibleBitmap(dc, 40, 40);
    HGDIOBJ old = SelectObject(dc, toGdiObject(bm));
    EXPECT_TRUE(DrawIcon(dc, 4, 4, icon));
    Pixels p = bitmapPixels(bm);
    // The icon is drawn at 4,4, so its own pixel 10,10 lands on 14,14.
    EXPECT_EQ(p.colorAt(4 + 10, 4 + 10), RGB(200, 0, 0));
    EXPECT_EQ(p.colorAt(4, 4), RGB(0, 0, 0)) << "transparent edge left the black";
    SelectObject(dc, old);
    DeleteObject(toGdiObject(bm));
    DeleteDC(dc);
    DestroyIcon(icon);
}

// A 32-bit image reads as gdk-pixbuf reads it (the layer decodes these itself): rows bottom
// up, each pixel's own alpha, the AND mask not used even where it says transparent.
TEST(Icons, ThirtyTwoBitImagesKeepTheirAlphaAndIgnoreTheMask) {
    Bytes body;
    put32(body, 40);
    put32(body, 2);
    put32(body, 4);  // image and mask
    put16(body, 1);
    put16(body, 32);
    // Six zero fields of four bytes fill the rest of the 40-byte header.
    for (int i = 0; i < 6; ++i) put32(body, 0);
    // The bottom row comes first: 255 and 0 belong to y = 1, 128 and 255 to y = 0.
    for (std::uint8_t alpha : {255, 0, 128, 255}) body.insert(body.end(), {10, 20, 30, alpha});
    // Two mask rows of four bytes each, bottom row first; the top bit of the first byte stands for
    // the leftmost pixel.
    body.insert(body.end(), {0x80, 0, 0, 0, 0, 0, 0, 0});  // bottom-left masked out
    Bytes ico;
    put16(ico, 0);
    put16(ico, 1);
    put16(ico, 1);
    ico.insert(ico.end(), {2, 2, 0, 0});
    put16(ico, 1);
    put16(ico, 32);
    put32(ico, static_cast<std::uint32_t>(body.size()));
    // The image starts after the 6-byte header and one 16-byte directory entry.
    put32(ico, 22);
    ico.insert(ico.end(), body.begin(), body.end());

    HICON icon = iconFromBytes(ico.data(), ico.size());
    ASSERT_NE(icon, nullptr);
    Pixels p = iconPixels(icon);
    ASSERT_EQ(p.width, 2);
    EXPECT_EQ(p.alphaAt(0, 0), 128);
    EXPECT_EQ(p.alphaAt(1, 0), 255);
    EXPECT_EQ(p.alphaAt(0, 1), 255) << "the mask is not used";
    EXPECT_EQ(p.alphaAt(1, 1), 0);
    // Pixels are stored blue first, so the bytes 10, 20, 30 read as red 30, green 20, blue 10.
    EXPECT_EQ(p.colorAt(0, 1), RGB(30, 20, 10));
    // With alpha 128 each colour is scaled by 128 / 255: 30 becomes 0x0F, 20 becomes 0x0A and 10
    // becomes 0x05.
    EXPECT_EQ(p.argb[0], 0x800F0A05u) << "premultiplied";
    DestroyIcon(icon);
}

TEST(Icons, ResourceLookupServesLoadImageWithoutAFile) {
    Bytes ico = buildIco({{16, {1, 1, 1}}});
    setResourceImageLookup([&](HINSTANCE, LPCSTR name, UINT type) -> std::span<const std::byte> {
        // The name is a number carried in a pointer, so it is compared as an integer and must not
        // be read as text.
        if (type == IMAGE_ICON && reinterpret_cast<std::uintptr_t>(name) == 165)
            return {reinterpret_cast<const std::byte*>(ico.data()), ico.size()};
        return {};
    });
    auto icon = static_cast<HICON>(
        LoadImageA(nullptr, reinterpret_cast<LPCSTR>(165), IMAGE_ICON, 16, 16, 0));
    EXPECT_NE(icon, nullptr);
    EXPECT_EQ(LoadImageA(nullptr, reinterpret_cast<LPCSTR>(166), IMAGE_ICON, 16, 16, 0), nullptr);
    DestroyIcon(icon);
    // The lookup refers to the local "ico", so it is removed before the test ends.
    setResourceImageLookup(nullptr);
}

}  // namespace
