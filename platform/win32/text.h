#pragma once
// Small text helpers of the layer, written once: ASCII case folding as names are
// compared (only A-Z and a-z fold; other bytes, UTF-8 included, compare as they are), hex
// digits, and reading a whole file from its descriptor.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace skyglass::platform {

bool equalsNoCase(std::string_view a, std::string_view b);
// -1, 0 or 1: the order of the lower-cased texts (a shorter text first on a tie).
int compareNoCase(std::string_view a, std::string_view b);
std::string lowerCase(std::string_view text);
std::string upperCase(std::string_view text);

// 0-15 for a hex digit of either case, else -1.
int hexDigitValue(char c);
// Two upper-case hex digits a byte ("01AB").
std::string hexBytes(const std::uint8_t* bytes, std::size_t count);

// The whole content of the file open on `fd`, from its start (the offset is moved to the
// start first); what was read before an error or the end.
std::string readWholeFile(int fd);

}  // namespace skyglass::platform
