#pragma once
// The texts the About page makes of what it reads: the driver's date, the program's build
// date and the hardware revision.
//
// The page's formats are "%03s. %02s, %04s" (driver date) and "%03s.%02s, %04s" (build
// date): a text shorter than its width is padded on the left with zeros, as the
// runtime library the monitor was first built with did, so month 13 (no name) shows
// "000".

#include <optional>
#include <string>
#include <string_view>

// `text` padded on the left with '0' to `width` characters; a longer text is kept whole.
std::string ZeroPadded(std::string_view text, std::size_t width);

// "Jan" to "Dec" for 1 to 12; "" for any other number.
const char* MonthName(int month);

// The driver date of a "Date" value: month number in characters 0 and 1, day in 2 and 3,
// year in the last four. "05032002" gives "May. 03, 2002", "13032002" "000. 03, 2002".
// Takes the first eight characters; a text shorter than eight gives nullopt.
std::optional<std::string> FormatDriverDate(std::string_view date);

// The build date of a build-date text such as "May  3 2002": month = the first three
// characters, day part = the four starting at index 3 (the blanks around the day
// included), year = the last four. "May  3 2002" gives "May.  3 , 2002".
std::string FormatBuildDate(std::string_view buildDateText);

// "Rev. A" for a device identifier ending in "4100", "Rev. B" for "4102"; nullopt for
// any other ending (the field keeps its text).
std::optional<std::string> HardwareRevision(std::string_view matchingDeviceId);
