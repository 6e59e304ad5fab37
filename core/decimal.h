// An exact decimal number for amounts, quantities, discounts and counters.
//
// Numbers travel through the program as texts (edit boxes, list cells,
// globals, settings and columns). Doing the arithmetic in binary floating
// point would write 3 x 0.1 as "0.30000000000000004"; this type keeps ten
// decimal places exactly (a 128-bit integer of ten-thousand-millionths), so
// 2 x 10 x 0.8 gives "16" and 3 x 0.1 gives "0.3".
//
// Texts are read leniently: leading blanks are skipped, then the longest
// number at the front is read ("12abc" gives 12, "1e2" gives 100); an empty
// or unparsable text counts 0. Digits beyond the tenth decimal place are
// rounded half away from zero; results beyond about 1.7e28 are held at that
// limit.
//
// Comparisons use the program's tolerance: two numbers count as equal when
// they differ by at most 0.0000001, and a number counts as zero when its
// absolute value is at most 0.0000001.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace core {

class Decimal {
public:
    // Decimal places held exactly.
    static constexpr int places = 10;

    Decimal() = default;  // 0
    explicit Decimal(long long whole);

    // Lenient reading of a number text (see above).
    static Decimal parse(std::string_view text);
    // A binary floating-point value rounded to ten places (0 when not finite).
    static Decimal from_double(double value);

    Decimal operator-() const;
    Decimal operator+(const Decimal& other) const;
    Decimal operator-(const Decimal& other) const;
    // The exact product rounded to ten places, half away from zero.
    Decimal operator*(const Decimal& other) const;
    Decimal& operator+=(const Decimal& other) { return *this = *this + other; }
    Decimal& operator-=(const Decimal& other) { return *this = *this - other; }
    Decimal& operator*=(const Decimal& other) { return *this = *this * other; }

    // |value| <= 0.0000001.
    bool is_zero() const;
    // value > 0.0000001 / value < -0.0000001.
    bool is_positive() const;
    bool is_negative() const;

    // -1, 0 or 1; 0 when the two differ by at most 0.0000001.
    static int compare(const Decimal& a, const Decimal& b);
    friend bool operator==(const Decimal& a, const Decimal& b) { return compare(a, b) == 0; }
    friend bool operator!=(const Decimal& a, const Decimal& b) { return compare(a, b) != 0; }
    friend bool operator<(const Decimal& a, const Decimal& b) { return compare(a, b) < 0; }
    friend bool operator<=(const Decimal& a, const Decimal& b) { return compare(a, b) <= 0; }
    friend bool operator>(const Decimal& a, const Decimal& b) { return compare(a, b) > 0; }
    friend bool operator>=(const Decimal& a, const Decimal& b) { return compare(a, b) >= 0; }

    // The whole-number part of a / b, cut toward zero (95 / 10 gives 9,
    // -95 / 10 gives -9); 0 when b counts as zero.
    static Decimal whole_quotient(const Decimal& a, const Decimal& b);

    // Rounded to that many decimal places (0..10), half away from zero.
    Decimal rounded(int decimals) const;
    // True when the number counts as zero once kept at the four decimals of
    // the database's decimal columns (0.00004 is kept as 0): a quantity or
    // amount that would be stored so is no quantity or amount at all.
    bool stores_as_zero() const { return rounded(stored_decimals).is_zero(); }
    static constexpr int stored_decimals = 4;

    // Plain decimal text without trailing zeros or separators: "16", "0.3",
    // "-2.5", "0". This is the form written back to columns and globals.
    std::string to_plain_text() const;
    // Two decimals, half away from zero, no separators: "12.50", "0.00".
    // This is the form shown to the operator.
    std::string to_amount_text() const;
    double to_double() const;

private:
    __int128 units_ = 0;  // value x 10^places
};

std::ostream& operator<<(std::ostream& out, const Decimal& value);

// The number at the front of a text as the lenient reading takes it: after
// leading blanks, an optional sign, digits with an optional fraction and an
// exponent when digits follow it ("  -12.5e1元" gives "-12.5e1", "1,5" gives
// "1", "abc" gives ""). Every lenient reading of the program goes through
// this, and it never depends on the system's locale.
std::string_view leading_number(std::string_view text);

// The whole-number part of a number text read leniently, cut toward zero
// and held within the range of int ("11.9" gives 11, "" gives 0).
int whole_number_part(std::string_view text);

}  // namespace core
