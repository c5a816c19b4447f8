#pragma once
// The programs' character set: UTF-8.
//
// Every text of the suite (window texts, language files, registry strings, the driver's
// network names) is a byte string in UTF-8, as SSIDs on real networks mostly are. The
// original platform's multi-byte code pages had the same shape (a character of one or
// more bytes in a byte string), and its rules carry over: lengths and limits count bytes,
// positions are byte offsets that never fall inside a character, and the caret, Backspace
// and Delete step over a whole character.
//
// A character is one well-formed UTF-8 sequence (shortest form, no surrogates, at most
// U+10FFFF); every byte that does not start one is a character of its own (text from a
// driver or a file may hold such bytes, and they must still be edited and shown).

#include <cstddef>
#include <string>
#include <string_view>

namespace skyglass::platform::charset {

// Bytes of the character that starts at `at` (0 at or past the end).
std::size_t charBytes(std::string_view text, std::size_t at);
// The bytes a complete character that starts with byte `lead` has: 1 for ASCII and for a
// byte that starts no sequence, 2 to 4 for a lead byte.
std::size_t sequenceLength(unsigned char lead);
// True when `at` is the start of a character or the end of the text.
bool isBoundary(std::string_view text, std::size_t at);
// The start of the character holding byte `at` (`at` itself on a boundary; clamped to
// the text's length).
std::size_t boundaryBefore(std::string_view text, std::size_t at);
// The first boundary at or after `at`.
std::size_t boundaryAfter(std::string_view text, std::size_t at);
// The start of the character before `at` (0 at 0), and of the one after it.
std::size_t previousChar(std::string_view text, std::size_t at);
std::size_t nextChar(std::string_view text, std::size_t at);
// How many characters the text holds, and the characters before byte `at` (a byte inside
// a character counts that character as before it only once it ends).
std::size_t charCount(std::string_view text);
std::size_t charsBefore(std::string_view text, std::size_t at);
// The byte offset of character `index` (the text's length past the last one).
std::size_t byteOffset(std::string_view text, std::size_t index);
// The longest prefix of at most `maxBytes` bytes that ends on a boundary.
std::size_t fitBytes(std::string_view text, std::size_t maxBytes);
// The text with every byte that starts no character replaced by U+FFFD, so that a toolkit
// that needs valid UTF-8 shows it with one character per character of the text.
std::string validUtf8(std::string_view text);
// True when the text is well-formed UTF-8 throughout.
bool isValidUtf8(std::string_view text);

}  // namespace skyglass::platform::charset
