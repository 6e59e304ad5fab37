// The texts of values that cross the database layer: dates, stamps,
// decimals and floating-point numbers read from any of the forms the
// drivers and the program write, and written back in the program's forms
// (dates unpadded "2012-3-5", stamps padded "2012-03-05 14:07:09", numbers
// in plain decimal form). None of it looks at the C locale.
#include "platform/text_codec.h"

#include <charconv>
#include <cmath>

namespace platform::text_codec {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && is_blank(s[b])) ++b;
    while (e > b && is_blank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

char lower_char(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lower_ascii(std::string s) {
    for (char& c : s) c = lower_char(c);
    return s;
}

// Equal ignoring the case of ASCII letters (other characters compare as bytes).
bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (lower_char(a[i]) != lower_char(b[i])) return false;
    }
    return true;
}

// Reads an unsigned number of at most max_digits digits at s[pos].
bool read_number(std::string_view s, size_t& pos, int max_digits, int& out) {
    size_t start = pos;
    int value = 0;
    while (pos < s.size() && is_digit(s[pos]) && static_cast<int>(pos - start) < max_digits) {
        value = value * 10 + (s[pos] - '0');
        ++pos;
    }
    if (pos == start) return false;
    out = value;
    return true;
}

bool valid_date(int y, int m, int d) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    int limit = days[m - 1] + (m == 2 && leap ? 1 : 0);
    return d <= limit;
}

// Parses "2012-3-5", "2012-03-05" or "2012/3/5" at s[pos]; pos is left after
// the day.
bool parse_date_part(std::string_view s, size_t& pos, int& y, int& m, int& d) {
    if (!read_number(s, pos, 4, y)) return false;
    if (pos >= s.size() || (s[pos] != '-' && s[pos] != '/')) return false;
    char sep = s[pos++];
    if (!read_number(s, pos, 2, m)) return false;
    if (pos >= s.size() || s[pos] != sep) return false;
    ++pos;
    if (!read_number(s, pos, 2, d)) return false;
    return valid_date(y, m, d);
}

// Parses a date with an optional time "h:m[:s[.fraction]]" after a blank or a
// "T" into year, month, day, hour, minute, second.
bool parse_stamp(std::string_view text, int parts[6]) {
    std::string_view s = trim(text);
    size_t pos = 0;
    for (int i = 0; i < 6; ++i) parts[i] = 0;
    if (!parse_date_part(s, pos, parts[0], parts[1], parts[2])) return false;
    if (pos == s.size()) return true;
    if (s[pos] != ' ' && s[pos] != 'T') return false;
    while (pos < s.size() && (s[pos] == ' ' || s[pos] == 'T')) ++pos;
    if (pos == s.size()) return true;
    if (!read_number(s, pos, 2, parts[3])) return false;
    if (pos >= s.size() || s[pos] != ':') return false;
    ++pos;
    if (!read_number(s, pos, 2, parts[4])) return false;
    if (pos < s.size() && s[pos] == ':') {
        ++pos;
        if (!read_number(s, pos, 2, parts[5])) return false;
        if (pos < s.size() && s[pos] == '.') {
            ++pos;
            while (pos < s.size() && is_digit(s[pos])) ++pos;
        }
    }
    if (pos != s.size()) return false;
    return parts[3] <= 23 && parts[4] <= 59 && parts[5] <= 60;
}

// The general form of plain_decimal below: signs, blanks, leading zeros and
// exponents.
bool plain_decimal_general(std::string_view text, std::string& out) {
    std::string_view s = trim(text);
    size_t pos = 0;
    bool negative = false;
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
        negative = s[pos] == '-';
        ++pos;
    }
    std::string digits;    // all digits, integer and fraction part together
    long long point = -1;  // number of integer digits
    for (; pos < s.size(); ++pos) {
        char c = s[pos];
        if (is_digit(c)) {
            digits += c;
        } else if (c == '.' && point < 0) {
            point = static_cast<long long>(digits.size());
        } else {
            break;
        }
    }
    if (digits.empty()) return false;
    if (point < 0) point = static_cast<long long>(digits.size());
    if (pos < s.size() && (s[pos] == 'e' || s[pos] == 'E')) {
        ++pos;
        bool exp_negative = false;
        if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
            exp_negative = s[pos] == '-';
            ++pos;
        }
        long long exponent = 0;
        size_t exp_start = pos;
        while (pos < s.size() && is_digit(s[pos])) {
            if (exponent < 100000) exponent = exponent * 10 + (s[pos] - '0');
            ++pos;
        }
        if (pos == exp_start) return false;
        point += exp_negative ? -exponent : exponent;
    }
    if (pos != s.size()) return false;
    if (point > 400 || point < -400) return false;  // beyond any column's range
    // Pad so that the point lies within or at the ends of the digits.
    if (point < 0) {
        digits.insert(0, static_cast<size_t>(-point), '0');
        point = 0;
    }
    if (point > static_cast<long long>(digits.size())) digits.append(static_cast<size_t>(point) - digits.size(), '0');
    std::string_view all(digits);
    std::string_view integer_part = all.substr(0, static_cast<size_t>(point));
    std::string_view fraction = all.substr(static_cast<size_t>(point));
    size_t first = integer_part.find_first_not_of('0');
    integer_part = first == std::string_view::npos ? std::string_view("0") : integer_part.substr(first);
    size_t last = fraction.find_last_not_of('0');
    fraction = last == std::string_view::npos ? std::string_view() : fraction.substr(0, last + 1);
    out.clear();
    if (negative && !(integer_part == "0" && fraction.empty())) out = "-";
    out += integer_part;
    if (!fraction.empty()) {
        out += '.';
        out += fraction;
    }
    return true;
}

// A number text in plain decimal form: no exponent, no leading "+", no
// superfluous leading zeros, no trailing fraction zeros, no trailing ".",
// and "0" for negative zero. False when the text is no number. The usual
// driver forms ("-12.5000", "16") take the short way without allocating.
bool plain_decimal(std::string_view s, std::string& out) {
    size_t pos = 0;
    bool negative = false;
    if (!s.empty() && s[0] == '-') {
        negative = true;
        pos = 1;
    }
    size_t int_start = pos;
    while (pos < s.size() && is_digit(s[pos])) ++pos;
    size_t int_end = pos;
    size_t frac_start = pos, frac_end = pos;
    if (pos < s.size() && s[pos] == '.') {
        frac_start = ++pos;
        while (pos < s.size() && is_digit(s[pos])) ++pos;
        frac_end = pos;
    }
    bool leading_zero = int_end - int_start > 1 && s[int_start] == '0';
    if (pos != s.size() || int_end == int_start || leading_zero) return plain_decimal_general(s, out);
    while (frac_end > frac_start && s[frac_end - 1] == '0') --frac_end;
    bool zero = int_end - int_start == 1 && s[int_start] == '0' && frac_end == frac_start;
    out.clear();
    if (negative && !zero) out += '-';
    out.append(s.data() + int_start, int_end - int_start);
    if (frac_end > frac_start) {
        out += '.';
        out.append(s.data() + frac_start, frac_end - frac_start);
    }
    return true;
}

void format_double(double value, int significant, std::string& out) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, significant);
    if (!std::isfinite(value) || result.ec != std::errc() ||
        !plain_decimal(std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)), out)) {
        out = "0";
    }
}

// A floating-point text from the driver in plain decimal form, rounded to
// the given number of significant digits when it carries more (drivers print
// doubles with up to 17 digits: "0.30000000000000004" gives "0.3").
bool plain_float(std::string_view s, int significant, std::string& out) {
    int digits = 0;
    bool leading = true, exponent = false;
    for (char c : s) {
        if (is_digit(c)) {
            if (c != '0') leading = false;
            if (!leading) ++digits;
        } else if (c == 'e' || c == 'E') {
            exponent = true;
        }
    }
    if (digits <= significant && !exponent) return plain_decimal(s, out);
    std::string_view t = trim(s);
    if (!t.empty() && t[0] == '+') t.remove_prefix(1);
    double value = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (ec != std::errc() || end != t.data() + t.size()) return false;
    format_double(value, significant, out);
    return true;
}

// Appends n as at least width digits.
void append_number(std::string& out, int n, int width) {
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, n);
    for (int i = static_cast<int>(result.ptr - buffer); i < width; ++i) out += '0';
    out.append(buffer, result.ptr);
}

void format_date(const int p[6], std::string& out) {
    out.clear();
    append_number(out, p[0], 1);
    out += '-';
    append_number(out, p[1], 1);
    out += '-';
    append_number(out, p[2], 1);
}

void format_stamp(const int p[6], std::string& out) {
    out.clear();
    append_number(out, p[0], 4);
    out += '-';
    append_number(out, p[1], 2);
    out += '-';
    append_number(out, p[2], 2);
    out += ' ';
    append_number(out, p[3], 2);
    out += ':';
    append_number(out, p[4], 2);
    out += ':';
    append_number(out, p[5], 2);
}

}  // namespace platform::text_codec
