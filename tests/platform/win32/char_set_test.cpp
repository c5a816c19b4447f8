// The programs' character set, UTF-8: where characters start and end, in well-formed
// text and in text with bytes that start no character.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/char_set.h"

namespace {

namespace cs = skyglass::platform::charset;

// A byte that is part of no well-formed character counts as a character of its own, so the cut
// "\xF0\x9F\x93" has the starts 0, 1 and 2, not just 0. The end of the text is not listed.
struct Case {
    const char* name;
    std::string text;
    std::vector<std::size_t> starts;  // every character's first byte
};

const std::vector<Case>& cases() {
    // Some literals are split after an escape, as in "\xC3" "a": the next letter is a hex digit,
    // and the escape would otherwise take it in.
    static const std::vector<Case> all = {
        {"ascii", "Kovix", {0, 1, 2, 3, 4}},
        {"two-byte", "Caf\xC3\xA9", {0, 1, 2, 3}},
        {"three-byte", "\xE2\x82\xAC" "1", {0, 3}},
        {"four-byte", "a\xF0\x9F\x93\xB6" "b", {0, 1, 5}},
        {"mixed", "Caf\xC3\xA9 \xC3\x91" "and\xC3\xBA", {0, 1, 2, 3, 5, 6, 8, 9, 10, 11}},
        // The corrupted name: one stray continuation byte after a whole "é".
        {"stray continuation", "Caf\xC3\xA9\xA9", {0, 1, 2, 3, 5}},
        {"lone lead at the end", "ab\xC3", {0, 1, 2}},
        {"lead without its continuation", "\xC3" "a", {0, 1}},
        {"latin-1 byte", "Caf\xE9", {0, 1, 2, 3}},
        {"overlong", "\xC0\xAF", {0, 1}},
        {"surrogate", "\xED\xA0\x80", {0, 1, 2}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {0, 1, 2, 3}},
        {"cut four-byte", "\xF0\x9F\x93", {0, 1, 2}},
        {"empty", "", {}},
    };
    return all;
}

TEST(CharSet, CharactersStartWhereTheyShould) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        std::vector<std::size_t> starts;
        // The walk ends only if nextChar moves forward from every start, stray bytes included.
        for (std::size_t i = 0; i < c.text.size(); i = cs::nextChar(c.text, i)) starts.push_back(i);
        EXPECT_EQ(starts, c.starts);
        EXPECT_EQ(cs::charCount(c.text), c.starts.size());
        // Backwards the same way.
        std::vector<std::size_t> back;
        // previousChar is also asked from the end of the text, which is no character's start.
        // Inserting at the front gives ascending order, comparable with starts.
        for (std::size_t i = c.text.size(); i > 0;) {
            i = cs::previousChar(c.text, i);
            back.insert(back.begin(), i);
        }
        EXPECT_EQ(back, c.starts);
        for (std::size_t k = 0; k < c.starts.size(); ++k) {
            EXPECT_EQ(cs::byteOffset(c.text, k), c.starts[k]);
            EXPECT_EQ(cs::charsBefore(c.text, c.starts[k]), k);
        }
        EXPECT_EQ(cs::byteOffset(c.text, c.starts.size()), c.text.size());
        // An index past the last character is clamped to the text's size.
        EXPECT_EQ(cs::byteOffset(c.text, c.starts.size() + 5), c.text.size());
    }
}

TEST(CharSet, BytesInsideACharacterSnapToItsEdges) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        for (std::size_t at = 0; at <= c.text.size(); ++at) {
            std::size_t before = 0, after = c.text.size();
            for (std::size_t s : c.starts) {
                // Derives the expected edges from starts. In "Caf\xC3\xA9\xA9" at byte 4, before
                // becomes 3 and after becomes 5. The text's size marks after as not yet found,
                // which works because no start equals it.
                if (s <= at) before = s;
                if (s >= at && after == c.text.size()) after = s;
            }
            // The end is a boundary although starts leaves it out. The empty text runs through
            // here once, with at = 0.
            if (at == c.text.size()) before = after = at;
            bool boundary = at == c.text.size() || before == at;
            EXPECT_EQ(cs::isBoundary(c.text, at), boundary) << "at " << at;
            EXPECT_EQ(cs::boundaryBefore(c.text, at), before) << "at " << at;
            EXPECT_EQ(cs::boundaryAfter(c.text, at), boundary ? at : after) << "at " << at;
            EXPECT_TRUE(cs::isBoundary(c.text, cs::fitBytes(c.text, at)));
            EXPECT_LE(cs::fitBytes(c.text, at), at);
        }
    }
}

TEST(CharSet, ShownTextIsValidWithOneCharacterPerCharacter) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        std::string shown = cs::validUtf8(c.text);
        EXPECT_TRUE(cs::isValidUtf8(shown));
        EXPECT_EQ(cs::charCount(shown), c.starts.size());
    }
    // The whole "é" stays and the stray byte becomes U+FFFD, three bytes long: 6 bytes grow to 8,
    // but the count stays at 5 characters.
    EXPECT_EQ(cs::validUtf8("Caf\xC3\xA9\xA9"), "Caf\xC3\xA9\xEF\xBF\xBD");
    EXPECT_TRUE(cs::isValidUtf8("Caf\xC3\xA9 \xC3\x91" "and\xC3\xBA"));
    EXPECT_FALSE(cs::isValidUtf8("Caf\xE9"));
}

TEST(CharSet, A32ByteFieldKeepsWholeCharacters) {
    // 31 ASCII letters and an "é": the "é" does not fit in 32 bytes.
    std::string name = std::string(31, 'a') + "\xC3\xA9";
    // The name has 31 + 2 = 33 bytes, so a cut at 32 would separate \xC3 from \xA9.
    EXPECT_EQ(cs::fitBytes(name, 32), 31u);
    EXPECT_EQ(cs::fitBytes(name, 33), 33u);
}

}  // namespace
