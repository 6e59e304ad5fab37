/*
 * Does decimal arithmetic on signed 128-bit counts of a fixed small unit, holding results at a
 * limit where they would overflow. Multiplication, division and rounding work on the unsigned
 * magnitude with the saturating helpers and put the sign back through signed_units. Text and
 * doubles both enter through parse, which rounds half away from zero, as multiplication and
 * rounded do; whole_quotient cuts off instead. Zero tests and comparisons allow a tolerance of
 * 0.0000001, so two numbers with different units can compare equal.
 */
#include "core/decimal.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <ostream>

namespace core {

namespace {

using u128 = unsigned __int128;

// The limit is used with either sign, so it is symmetric. The lowest __int128 lies one unit below
// -max_units and has no positive counterpart, which magnitude and negation allow for.
constexpr __int128 max_units = std::numeric_limits<__int128>::max();
constexpr u128 max_magnitude = static_cast<u128>(max_units);

// Exact up to 10^38, the largest power of ten that fits in 128 bits. An exponent of zero or less
// gives 1.
constexpr u128 power_of_ten(int exponent) {
    u128 value = 1;
    for (int i = 0; i < exponent; ++i) value *= 10;
    return value;
}

constexpr u128 scale = power_of_ten(Decimal::places);
// 0.0000001 in units.
constexpr u128 tolerance_units = power_of_ten(Decimal::places - 7);

// Negating the lowest __int128 directly would overflow. Adding 1 first brings it into range, and
// the 1 is put back after the change to unsigned.
u128 magnitude(__int128 units) { return units < 0 ? static_cast<u128>(-(units + 1)) + 1 : static_cast<u128>(units); }

// Signed units of a magnitude, held at the limit when too large.
__int128 signed_units(u128 mag, bool negative) {
    // Cut down before the cast, because a larger magnitude would turn negative in the signed type.
    if (mag > max_magnitude) mag = max_magnitude;
    const auto value = static_cast<__int128>(mag);
    return negative ? -value : value;
}

// a * b, or the limit when it overflows.
u128 saturating_mul(u128 a, u128 b) {
    u128 result = 0;
    // Two cases meet here: a product too large for 128 unsigned bits, and one that fits there but
    // not in the signed units.
    if (__builtin_mul_overflow(a, b, &result) || result > max_magnitude) return max_magnitude;
    return result;
}

u128 saturating_add(u128 a, u128 b) {
    u128 result = 0;
    if (__builtin_add_overflow(a, b, &result) || result > max_magnitude) return max_magnitude;
    return result;
}

// Digits of a magnitude in base 10.
std::string digits_of(u128 value) {
    if (value == 0) return "0";
    std::string text;
    while (value > 0) {
        text.insert(text.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
        value /= 10;
    }
    return text;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

Decimal::Decimal(long long whole) {
    const bool negative = whole < 0;
    // The same step as in magnitude: it avoids negating the lowest long long, whose positive value
    // does not fit.
    const u128 mag = negative ? static_cast<u128>(-(whole + 1)) + 1 : static_cast<u128>(whole);
    units_ = signed_units(saturating_mul(mag, scale), negative);
}

// " 12.5kg" gives "12.5", "2e" gives "2" and "." gives an empty view. The result points into the
// caller's characters and is valid only as long as they are.
std::string_view leading_number(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
    std::size_t i = start;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    bool any_digit = false;
    while (i < text.size() && is_digit(text[i])) {
        ++i;
        any_digit = true;
    }
    if (i < text.size() && text[i] == '.') {
        std::size_t j = i + 1;
        while (j < text.size() && is_digit(text[j])) ++j;
        // A point counts when a digit stands on at least one side of it, so "5." and ".5" are both
        // taken whole.
        if (any_digit || j > i + 1) {
            any_digit = true;
            i = j;
        }
    }
    if (!any_digit) return {};
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && is_digit(text[j])) {
            while (j < text.size() && is_digit(text[j])) ++j;
            i = j;
        }
    }
    return text.substr(start, i - start);
}

// The number becomes a string of digits and a power of ten, so no binary rounding takes place.
// "12.5" is read as the digits 125 with one fraction digit. A text without a number at its front
// gives a default Decimal.
Decimal Decimal::parse(std::string_view whole_text) {
    // The number at the front, leading blanks already left out.
    const std::string_view text = leading_number(whole_text);
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Mantissa digits: the whole part, then the fraction.
    std::string digits;
    digits.reserve(text.size());
    int fraction_digits = 0;
    bool any_digit = false;
    while (i < text.size() && is_digit(text[i])) {
        digits += text[i++];
        any_digit = true;
    }
    if (i < text.size() && text[i] == '.') {
        std::size_t j = i + 1;
        std::string fraction;
        while (j < text.size() && is_digit(text[j])) fraction += text[j++];
        if (any_digit || !fraction.empty()) {
            digits += fraction;
            fraction_digits = static_cast<int>(fraction.size());
            any_digit = true;
            i = j;
        }
    }
    if (!any_digit) return {};
    // An exponent counts only when digits follow it ("2e" reads as 2).
    long long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        bool exponent_negative = false;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            exponent_negative = text[j] == '-';
            ++j;
        }
        if (j < text.size() && is_digit(text[j])) {
            while (j < text.size() && is_digit(text[j])) {
                // The exponent stops growing once it reaches six digits, so a long run of digits
                // cannot overflow it. The remaining digits are still stepped over.
                if (exponent < 100000) exponent = exponent * 10 + (text[j] - '0');
                ++j;
            }
            if (exponent_negative) exponent = -exponent;
        }
    }
    // The digits stand for digits x 10^shift units.
    const long long shift = static_cast<long long>(places) - fraction_digits + exponent;
    // Leading zeros go in one cut, so that a text of a million zeros is read
    // in linear time.
    const std::size_t first_significant = digits.find_first_not_of('0');
    // Only zeros were read. Leaving here also matters for the scaling loop below, which stops
    // early by reaching the limit; a zero would never get there.
    if (first_significant == std::string::npos) return {};
    digits.erase(0, first_significant);

    u128 mag = 0;
    if (shift >= 0) {
        for (char c : digits) mag = saturating_add(saturating_mul(mag, 10), static_cast<u128>(c - '0'));
        // The magnitude is at least 1 and grows tenfold each turn, so even a huge exponent reaches
        // the limit within some forty turns.
        for (long long k = 0; k < shift && mag != max_magnitude; ++k) mag = saturating_mul(mag, 10);
    } else {
        // Drop the last -shift digits, rounding half away from zero.
        const long long dropped = -shift;
        // The first dropped digit decides the rounding. With kept at 0 that is the very first
        // digit, so the result is 0 or 1 unit. Below 0 the number is less than a tenth of a unit
        // and becomes zero.
        const long long kept = static_cast<long long>(digits.size()) - dropped;
        for (long long k = 0; k < kept; ++k)
            mag = saturating_add(saturating_mul(mag, 10), static_cast<u128>(digits[static_cast<std::size_t>(k)] - '0'));
        if (kept >= 0 && digits[static_cast<std::size_t>(kept)] >= '5') mag = saturating_add(mag, 1);
    }
    Decimal result;
    result.units_ = signed_units(mag, negative);
    return result;
}

Decimal Decimal::from_double(double value) {
    // Infinity and NaN give a default Decimal.
    if (!std::isfinite(value)) return {};
    // Seventeen significant digits reproduce the double; parse rounds them.
    // Written with a decimal point whatever the system's locale.
    char buffer[64];
    // 0.1 is written as 0.10000000000000001, and parse rounds the tail away. Large and tiny values
    // may come out with an exponent, which parse reads too.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
    if (written.ec != std::errc()) return {};
    return parse(std::string_view(buffer, static_cast<std::size_t>(written.ptr - buffer)));
}

Decimal Decimal::operator-() const {
    Decimal result;
    // A sum can reach the lowest __int128 without overflowing, for instance -max_units less one
    // unit; its negation is held at the limit.
    result.units_ = units_ == -max_units - 1 ? max_units : -units_;
    return result;
}

Decimal Decimal::operator+(const Decimal& other) const {
    Decimal result;
    // A sum overflows only when both operands have the same sign, so the sign of this one tells
    // which limit applies.
    if (__builtin_add_overflow(units_, other.units_, &result.units_))
        result.units_ = units_ < 0 ? -max_units : max_units;
    return result;
}

Decimal Decimal::operator-(const Decimal& other) const { return *this + (-other); }

Decimal Decimal::operator*(const Decimal& other) const {
    const bool negative = (units_ < 0) != (other.units_ < 0);
    const u128 a = magnitude(units_);
    const u128 b = magnitude(other.units_);
    // (qa*S + ra)(qb*S + rb) / S = qa*qb*S + qa*rb + ra*qb + ra*rb/S
    const u128 qa = a / scale, ra = a % scale;
    const u128 qb = b / scale, rb = b % scale;
    const u128 low = ra * rb;  // below 10^20: no overflow
    u128 mag = saturating_mul(saturating_mul(qa, qb), scale);
    mag = saturating_add(mag, saturating_mul(qa, rb));
    mag = saturating_add(mag, saturating_mul(ra, qb));
    mag = saturating_add(mag, low / scale);
    // The other three parts are whole units, so rounding depends only on what the division of low
    // leaves over.
    if (low % scale >= scale / 2) mag = saturating_add(mag, 1);
    Decimal result;
    result.units_ = signed_units(mag, negative);
    return result;
}

// Cuts toward zero: 7.5 by -2 gives -3. A divisor within the tolerance of zero counts as zero and
// gives a default Decimal rather than a huge quotient.
Decimal Decimal::whole_quotient(const Decimal& a, const Decimal& b) {
    Decimal result;
    if (b.is_zero()) return result;
    const bool negative = (a.units_ < 0) != (b.units_ < 0);
    // Both carry the same scale, so the integer quotient of the units is the
    // whole-number part of the quotient of the numbers.
    const u128 whole = magnitude(a.units_) / magnitude(b.units_);
    result.units_ = signed_units(saturating_mul(whole, scale), negative);
    return result;
}

bool Decimal::is_zero() const { return magnitude(units_) <= tolerance_units; }
bool Decimal::is_positive() const { return units_ > 0 && !is_zero(); }
bool Decimal::is_negative() const { return units_ < 0 && !is_zero(); }

// Numbers up to 0.0000001 apart count as equal, so a result of 0 does not mean the same units.
int Decimal::compare(const Decimal& a, const Decimal& b) {
    const Decimal difference = a - b;
    if (difference.is_zero()) return 0;
    return difference.units_ < 0 ? -1 : 1;
}

// Half goes away from zero on both sides: to two decimals 1.005 gives 1.01 and -1.005 gives -1.01.
// A negative decimals is taken as 0, and one at or above places changes nothing.
Decimal Decimal::rounded(int decimals) const {
    if (decimals >= places) return *this;
    if (decimals < 0) decimals = 0;
    const u128 step = power_of_ten(places - decimals);
    u128 mag = magnitude(units_);
    const u128 remainder = mag % step;
    mag -= remainder;
    if (remainder >= step / 2) mag = saturating_add(mag, step);
    Decimal result;
    result.units_ = signed_units(mag, units_ < 0);
    return result;
}

std::string Decimal::to_plain_text() const {
    const u128 mag = magnitude(units_);
    if (mag == 0) return "0";
    std::string text = units_ < 0 ? "-" : "";
    text += digits_of(mag / scale);
    std::string fraction = digits_of(mag % scale);
    // Restores the zeros that digits_of leaves out at the front; without them 0.05 would read as
    // 0.5. The zeros at the end are then cut, and a whole number is written without a point.
    fraction.insert(fraction.begin(), static_cast<std::size_t>(places) - fraction.size(), '0');
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (!fraction.empty()) text += "." + fraction;
    return text;
}

std::string Decimal::to_amount_text() const {
    const Decimal cents = rounded(2);
    const u128 mag = magnitude(cents.units_);
    // The sign is decided after rounding, so -0.004 is written as 0.00 and not as -0.00.
    std::string text = cents.units_ < 0 && mag != 0 ? "-" : "";
    text += digits_of(mag / scale);
    const u128 hundredths = (mag % scale) / power_of_ten(places - 2);
    text += '.';
    text += static_cast<char>('0' + static_cast<int>(hundredths / 10));
    text += static_cast<char>('0' + static_cast<int>(hundredths % 10));
    return text;
}

double Decimal::to_double() const {
    const u128 mag = magnitude(units_);
    // Whole part and fraction are converted separately and then added; the result is the nearby
    // double and may not hold every digit of a large number.
    const double value =
        static_cast<double>(mag / scale) + static_cast<double>(mag % scale) / static_cast<double>(scale);
    return units_ < 0 ? -value : value;
}

std::ostream& operator<<(std::ostream& out, const Decimal& value) { return out << value.to_plain_text(); }

// "12.9abc" gives 12 and "-3.7" gives -3; a text without a number follows parse. The bounds are
// checked before the cast, because casting a double outside the range of int is undefined.
int whole_number_part(std::string_view text) {
    const double value = std::trunc(Decimal::parse(text).to_double());
    if (value >= INT_MAX) return INT_MAX;
    if (value <= INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace core
