/*
 * Checks the GIF parser on hand-written blocks and on whole pictures from buildGif. The block
 * tests set the parser's fields directly through parserAt, so one block can be classified,
 * measured and skipped without a header around it. The group and frame tests go through parserFor,
 * which fills in what the header tells and rewinds to the first block. The parser keeps a position
 * that a successful skip or extraction moves on, so the order of calls within a test matters.
 */
#include "monitor/gif_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/win32/global_memory.h"
#include "tests/platform/gdi/image_builders.h"

using namespace skyglass::testing;

namespace {

// The parser gets a bare pointer into data, so the bytes must outlive it and must not be resized
// while it is in use.
CGifParser parserAt(const Bytes& data, DWORD pos) {
    CGifParser p;
    p.m_pData = data.data();
    p.m_nDataLen = static_cast<DWORD>(data.size());
    p.m_nParsePos = pos;
    return p;
}

TEST(GifBlocks, ClassificationAndLengths) {
    // A length of 0 means the block cannot be measured, even where its kind is known from the
    // first bytes. The local table case adds up as 10 descriptor bytes, 12 for the table (flags
    // 0x81 give 4 colours of 3 bytes), 1 code size, a sub-block of 1 + 1 and the terminator: 26.
    struct Case {
        const char* what;
        Bytes block;
        int kind;
        LONG length;
    } cases[] = {
        {"application",
         {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0},
         1,
         19},
        {"comment", {0x21, 0xFE, 2, 'h', 'i', 1, '!', 0}, 2, 8},
        {"empty comment", {0x21, 0xFE, 0}, 2, 3},
        {"graphic control", {0x21, 0xF9, 4, 0x08, 10, 0, 0, 0}, 3, 8},
        {"plain text", {0x21, 0x01, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 'x', 0}, 4, 18},
        {"image", {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x00, 8, 2, 0x4C, 0x01, 0}, 5, 15},
        {"image with local table of 4",
         {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x81, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 8, 1, 0, 0},
         5,
         26},
        {"trailer", {0x3B}, 6, 1},
        {"unknown extension label", {0x21, 0x02, 0}, 0, 0},
        {"other byte", {0x00}, 0, 0},
        {"lone extension introducer", {0x21}, 0, 0},
        {"comment chain past the end", {0x21, 0xFE, 5, 'a', 'b'}, 2, 0},
        {"comment without terminator", {0x21, 0xFE, 1, 'a'}, 2, 0},
        {"image chain past the end", {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x00, 8, 200, 1}, 5, 0},
        {"image descriptor cut short", {0x2C, 0, 0, 0}, 5, 0},
        {"image local table past the end", {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x87, 8}, 5, 0},
    };
    for (const auto& c : cases) {
        Bytes data(5, 0xEE);  // the block sits behind some bytes
        data.insert(data.end(), c.block.begin(), c.block.end());
        CGifParser p = parserAt(data, 5);
        EXPECT_EQ(p.ClassifyBlock(), c.kind) << c.what;
        EXPECT_EQ(p.BlockLength(), c.length) << c.what;
        // A failed skip must leave the position at 5; a good one moves it by exactly the length,
        // so the 8-byte comment ends at 13.
        EXPECT_EQ(p.SkipBlock(), c.length > 0 ? TRUE : FALSE) << c.what;
        EXPECT_EQ(p.m_nParsePos, 5u + (c.length > 0 ? static_cast<DWORD>(c.length) : 0u)) << c.what;
    }
}

TEST(GifBlocks, AGraphicControlBlockCutShortCannotBeSkipped) {
    // Half of the 8 bytes are there: enough to name the kind, too few to step over.
    Bytes data{0x21, 0xF9, 4, 0};
    CGifParser p = parserAt(data, 0);
    EXPECT_EQ(p.ClassifyBlock(), CGifParser::kGraphicControl);
    EXPECT_FALSE(p.SkipBlock());
    EXPECT_EQ(p.m_nParsePos, 0u);
    CGifParser none;
    EXPECT_FALSE(none.SkipBlock()) << "no data";
}

TEST(GifBlocks, ColourTableLength) {
    // Bit 7 says whether there is a table, and the low three bits n give its size as 3 * 2^(n+1)
    // bytes. For 0x92 n is 2, so 3 * 8 = 24; 0x07 lacks bit 7 and yields 0.
    EXPECT_EQ(CGifParser::ColorTableLength(0x00), 0u);
    EXPECT_EQ(CGifParser::ColorTableLength(0x07), 0u);
    EXPECT_EQ(CGifParser::ColorTableLength(0x80), 6u);
    EXPECT_EQ(CGifParser::ColorTableLength(0xF7), 768u);
    EXPECT_EQ(CGifParser::ColorTableLength(0x92), 24u);
}

TEST(GifBlocks, Signature) {
    // strlen leaves the terminator out, so "GIF89" is offered as 5 bytes, one short of a
    // signature.
    auto sig = [](const char* s) {
        return CGifParser::IsGifSignature(reinterpret_cast<const BYTE*>(s),
                                          static_cast<DWORD>(std::strlen(s)));
    };
    EXPECT_TRUE(sig("GIF89a"));
    EXPECT_TRUE(sig("GIF87a......"));
    EXPECT_FALSE(sig("GIF90a"));
    EXPECT_FALSE(sig("GIF89"));
    EXPECT_FALSE(sig("gif89a"));
}

// Flags sit at offset 10, width and height at 6 and 8 with the low byte first. The offsets are not
// checked, so gif needs at least 11 bytes. The table length is set before rewinding because the
// first block lies behind the 13 header bytes and that table.
CGifParser parserFor(const Bytes& gif) {
    CGifParser p = parserAt(gif, 0);
    p.m_nColorTableLen = CGifParser::ColorTableLength(gif[10]);
    p.m_sizePicture = {gif[6] | (gif[7] << 8), gif[8] | (gif[9] << 8)};
    p.RewindToFirstBlock();
    return p;
}

// Leaves the caller's parser where the skip failed, which the trailer check below relies on.
int countImages(CGifParser& p) {
    p.RewindToFirstBlock();
    int n = 0;
    while (p.SkipGraphicGroup()) ++n;
    return n;
}

TEST(GifGroups, SkipGraphicGroupCountsImagesWithTheirExtensions) {
    GifFrame a;
    a.width = a.height = 2;
    GifFrame b = a;
    b.control = false;
    GifFrame c = a;
    c.commentAfterControl = "made here";
    Bytes gif = buildGif(4, 4, {{0, 0, 0}}, {a, b, c}, "89a", true);
    CGifParser p = parserFor(gif);
    EXPECT_EQ(countImages(p), 3);
    EXPECT_EQ(p.ClassifyBlock(), CGifParser::kTrailer);

    Bytes cut(gif.begin(), gif.end() - 5);  // the last image runs past the end
    CGifParser q = parserFor(cut);
    EXPECT_EQ(countImages(q), 2);

    // A control extension with nothing after it.
    Bytes dangling(gif.begin(), gif.begin() + 13 + 768);
    // A whole control block followed by the trailer: a group counts only once its image has been
    // passed.
    dangling.insert(dangling.end(), {0x21, 0xF9, 4, 0, 0, 0, 0, 0, 0x3B});
    CGifParser r = parserFor(dangling);
    EXPECT_EQ(countImages(r), 0);
}

// Takes over the block and frees it, so the handle is dead afterwards. info must come from the
// same extraction, since nBytes sets how much is copied.
Bytes frameBytes(HGLOBAL block, const GifFrameInfo& info) {
    auto* p = static_cast<const std::uint8_t*>(GlobalLock(block));
    Bytes out(p, p + info.nBytes);
    GlobalUnlock(block);
    GlobalFree(block);
    return out;
}

TEST(GifFrames, EachFrameIsAStandAloneGifWithItsValues) {
    GifFrame a;
    a.left = 1;
    a.top = 2;
    a.width = 3;
    a.height = 2;
    a.delay = 7;
    a.disposal = 2;
    GifFrame b;
    b.width = 4;
    b.height = 4;
    b.control = false;
    GifFrame c;
    c.width = 1;
    c.height = 1;
    c.delay = 300;
    c.disposal = 3;
    c.commentAfterControl = "inside";
    Bytes gif = buildGif(4, 4, {{9, 9, 9}}, {a, b, c}, "89a", true);
    CGifParser p = parserFor(gif);
    std::size_t before = skyglass::platform::liveGlobalBlocks();

    GifFrameInfo info;
    HGLOBAL first = p.ExtractNextFrame(&info);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(info.nDelay, 7u);
    EXPECT_EQ(info.nDisposal, 2u);
    EXPECT_EQ(info.offset.x, 1);
    EXPECT_EQ(info.offset.y, 2);
    EXPECT_EQ(info.size.cx, 3);
    EXPECT_EQ(info.size.cy, 2);
    Bytes f1 = frameBytes(first, info);
    ASSERT_GT(f1.size(), 13u + 768u + 8u);
    EXPECT_TRUE(std::equal(gif.begin(), gif.begin() + 13 + 768, f1.begin()))
        << "header and table copied";
    EXPECT_EQ(f1[13 + 768], 0x21);
    EXPECT_EQ(f1[13 + 768 + 1], 0xF9) << "starts at its control block, after the loop extension";
    EXPECT_EQ(f1.back(), 0x3B);
    CGifParser again = parserFor(f1);
    EXPECT_EQ(countImages(again), 1);

    // The same info is passed again, so the delay of 7 and disposal of 2 from the first frame must
    // be overwritten although this frame has no control block.
    HGLOBAL second = p.ExtractNextFrame(&info);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(info.nDelay, CGifParser::kNoDelay);
    EXPECT_EQ(info.nDisposal, 0u);
    Bytes f2 = frameBytes(second, info);
    EXPECT_EQ(f2[13 + 768], 0x2C) << "the image alone";

    HGLOBAL third = p.ExtractNextFrame(&info);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(info.nDelay, 300u);
    EXPECT_EQ(info.nDisposal, 3u);
    Bytes f3 = frameBytes(third, info);
    const char* comment = "inside";
    EXPECT_NE(std::search(f3.begin(), f3.end(), comment, comment + 6), f3.end())
        << "the comment stays inside its frame";
    CGifParser third_ = parserFor(f3);
    EXPECT_EQ(countImages(third_), 1);

    EXPECT_EQ(p.ExtractNextFrame(&info), nullptr) << "the trailer ends it";
    EXPECT_EQ(skyglass::platform::liveGlobalBlocks(), before);
}

TEST(GifFrames, AFrameRunningPastTheEndYieldsNothing) {
    GifFrame a;
    a.width = a.height = 3;
    Bytes gif = buildGif(3, 3, {{1, 1, 1}}, {a});
    gif.resize(gif.size() - 3);
    CGifParser p = parserFor(gif);
    GifFrameInfo info;
    EXPECT_EQ(p.ExtractNextFrame(&info), nullptr);
    // The header and table lie before the bytes cut off above, so they can be reused here.
    Bytes bare(gif.begin(), gif.begin() + 13 + 768);
    bare.insert(bare.end(), {0x21, 0xF9, 4});  // control block cut short
    CGifParser q = parserFor(bare);
    EXPECT_EQ(q.ExtractNextFrame(&info), nullptr);
}

}  // namespace
