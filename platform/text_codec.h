// The text codec of the database layer: reads the dates, stamps, decimals and
// floating-point numbers that drivers and the program write, in any of their
// usual forms, and writes them in the forms the database object hands out
// (dates unpadded "2012-3-5", stamps padded "2012-03-05 14:07:09", numbers
// in plain decimal form "-12.5", "16", "0.3"). Nothing here depends on the C
// locale, so values read and write the same under a decimal-comma locale.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::text_codec {

// ASCII digit; ASCII white space.
bool is_digit(char c);
bool is_blank(char c);
// The text without leading and trailing white space.
std::string_view trim(std::string_view s);
// ASCII letters in lower case; other bytes unchanged.
char lower_char(char c);
std::string lower_ascii(std::string s);
// Equal ignoring the case of ASCII letters (other characters compare as bytes).
bool equal_ignoring_case(std::string_view a, std::string_view b);

// Reads an unsigned number of at most max_digits digits at s[pos].
bool read_number(std::string_view s, size_t& pos, int max_digits, int& out);
// A calendar date of the years 1 to 9999.
bool valid_date(int y, int m, int d);
// Parses "2012-3-5", "2012-03-05" or "2012/3/5" at s[pos]; pos is left after
// the day.
bool parse_date_part(std::string_view s, size_t& pos, int& y, int& m, int& d);
// Parses a date with an optional time "h:m[:s[.fraction]]" after a blank or a
// "T" into year, month, day, hour, minute, second.
bool parse_stamp(std::string_view text, int parts[6]);

// A number text in plain decimal form: no exponent, no leading "+", no
// superfluous leading zeros, no trailing fraction zeros, no trailing ".",
// and "0" for negative zero. False when the text is no number.
bool plain_decimal(std::string_view s, std::string& out);
// The general form of plain_decimal: signs, blanks, leading zeros and
// exponents.
bool plain_decimal_general(std::string_view text, std::string& out);
// A double rounded to the given number of significant digits, in plain
// decimal form; "0" when it is not finite.
void format_double(double value, int significant, std::string& out);
// A floating-point text from the driver in plain decimal form, rounded to
// the given number of significant digits when it carries more.
bool plain_float(std::string_view s, int significant, std::string& out);

// Appends n as at least width digits.
void append_number(std::string& out, int n, int width);
// The date of the parts as "2012-3-5"; the stamp as "2012-03-05 14:07:09".
void format_date(const int p[6], std::string& out);
void format_stamp(const int p[6], std::string& out);

}  // namespace platform::text_codec
