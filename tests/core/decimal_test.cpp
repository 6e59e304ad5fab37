/*
 * Reads numbers from text with core::Decimal, works on them and compares the texts it writes back,
 * so the tests also pin the exact output format. Most tests run a table of cases and name the
 * failing row in the message. Two precisions meet here: values keep ten decimals, while
 * comparisons and sign checks treat a difference of up to 0.0000001 as none. Results are therefore
 * mostly checked as text, where a small residue shows that == would pass over.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/decimal.h"

namespace {

using core::Decimal;

// Serves two writers: plain is the expected to_plain_text() in one test and the expected
// to_amount_text() in another.
struct TextCase {
    const char* text;
    const char* plain;
};

// Parsing skips leading blanks, reads the longest number at the start and gives 0 when there is
// none. An exponent without digits is dropped, so "2e" is 2. The eleventh decimal is rounded half
// away from zero: 0.12345678905 becomes 0.1234567891, and the negative mirrors it. A zero is
// written without a sign.
TEST(DecimalTest, ParsesLenientlyAndWritesPlainText) {
    const TextCase cases[] = {
        {"", "0"},
        {"abc", "0"},
        {"   ", "0"},
        {"-", "0"},
        {".", "0"},
        {"16", "16"},
        {"1.00", "1"},
        {"0.80", "0.8"},
        {"  12.5", "12.5"},
        {"12abc", "12"},
        {"5.50元", "5.5"},
        {"+3", "3"},
        {"-2.50", "-2.5"},
        {"-0", "0"},
        {"-0.00", "0"},
        {".5", "0.5"},
        {"5.", "5"},
        {"1e2", "100"},
        {"2.5E-1", "0.25"},
        {"2e", "2"},
        {"007", "7"},
        {"0.12345678904", "0.123456789"},
        {"0.12345678905", "0.1234567891"},
        {"-0.12345678905", "-0.1234567891"},
        {"0.00000000004", "0"},
        {"123456789012345.6789", "123456789012345.6789"},
    };
    for (const auto& c : cases) EXPECT_EQ(Decimal::parse(c.text).to_plain_text(), c.plain) << "text: " << c.text;
}

struct ProductCase {
    const char* a;
    const char* b;
    const char* c;
    const char* product;  // a x b x c
};

// Exact as far as ten decimals reach: 0.00001 x 0.000015 is 0.00000000015 and rounds to
// 0.0000000002, while 0.000001 x 0.00001 is 0.00000000001 and rounds to 0. The third factor is 1
// in those rows and does not disturb the rounding.
TEST(DecimalTest, ProductsAreExact) {
    const ProductCase cases[] = {
        {"10", "2", "0.8", "16"},     {"0.1", "3", "1", "0.3"},      {"19.9", "3", "1.00", "59.7"},
        {"1.1", "1.1", "1", "1.21"},  {"-2.5", "4", "1", "-10"},     {"-0.5", "-0.5", "1", "0.25"},
        {"33.33", "3", "0.9", "89.991"}, {"0", "5", "1", "0"},       {"12.5", "0", "0.8", "0"},
        {"0.00001", "0.00001", "1", "0.0000000001"}, {"0.00001", "0.000015", "1", "0.0000000002"},
        {"0.000001", "0.00001", "1", "0"}, {"-0.00001", "0.000015", "1", "-0.0000000002"},
        {"123456789", "1000", "10", "1234567890000"},
    };
    for (const auto& c : cases) {
        const Decimal product = Decimal::parse(c.a) * Decimal::parse(c.b) * Decimal::parse(c.c);
        EXPECT_EQ(product.to_plain_text(), c.product) << c.a << " x " << c.b << " x " << c.c;
    }
}

TEST(DecimalTest, SumsAndDifferencesAreExact) {
    Decimal sum;
    // The same ten additions in binary doubles end at 0.9999999999999999.
    for (int i = 0; i < 10; ++i) sum += Decimal::parse("0.1");
    EXPECT_EQ(sum.to_plain_text(), "1");
    EXPECT_EQ((Decimal::parse("1.1") - Decimal::parse("1.1")).to_plain_text(), "0");
    EXPECT_EQ((Decimal::parse("2") - Decimal::parse("2.1")).to_plain_text(), "-0.1");
    EXPECT_EQ((Decimal::parse("0.3") - Decimal::parse("0.1") * Decimal(3)).to_plain_text(), "0");
    EXPECT_EQ((-Decimal::parse("4.5")).to_plain_text(), "-4.5");
    EXPECT_EQ(Decimal(-7).to_plain_text(), "-7");
}

struct CompareCase {
    const char* a;
    const char* b;
    int expected;
};

// The tolerance includes its limit: 1 and 1.0000001 are equal, 1 and 1.0000002 are not.
TEST(DecimalTest, ComparisonsUseTheTolerance) {
    const CompareCase cases[] = {
        {"1", "1.00", 0},         {"1", "1.0000001", 0},   {"1", "1.0000002", -1}, {"1.0000002", "1", 1},
        {"0", "-0.0000001", 0},   {"2.1", "2", 1},         {"-3", "2", -1},        {"abc", "0", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Decimal::compare(Decimal::parse(c.a), Decimal::parse(c.b)), c.expected) << c.a << " vs " << c.b;
        // The operators must agree with compare(), or sorting and equality tests would treat the
        // same pair differently.
        EXPECT_EQ(Decimal::parse(c.a) == Decimal::parse(c.b), c.expected == 0) << c.a << " vs " << c.b;
        EXPECT_EQ(Decimal::parse(c.a) < Decimal::parse(c.b), c.expected < 0) << c.a << " vs " << c.b;
        EXPECT_EQ(Decimal::parse(c.a) > Decimal::parse(c.b), c.expected > 0) << c.a << " vs " << c.b;
    }
    // The sign checks share the tolerance, so exactly one of zero, positive and negative holds for
    // these values: 0.0000001 is zero and not positive, 0.0000002 is positive.
    EXPECT_TRUE(Decimal::parse("0.0000001").is_zero());
    EXPECT_FALSE(Decimal::parse("0.0000002").is_zero());
    EXPECT_TRUE(Decimal::parse("0.0000002").is_positive());
    EXPECT_FALSE(Decimal::parse("0.0000001").is_positive());
    EXPECT_TRUE(Decimal::parse("-0.0000002").is_negative());
    EXPECT_FALSE(Decimal::parse("-0.0000001").is_negative());
}

// Half up means away from zero here, as -2.675 gives -2.68. An amount that rounds to zero loses
// its minus sign.
TEST(DecimalTest, AmountTextHasTwoDecimalsRoundedHalfUp) {
    const TextCase cases[] = {
        {"0", "0.00"},       {"", "0.00"},          {"5.5", "5.50"},      {"2.675", "2.68"},
        {"2.674999", "2.67"}, {"-2.675", "-2.68"},  {"-0.004", "0.00"},   {"1234567.005", "1234567.01"},
        {"16", "16.00"},     {"0.995", "1.00"},
    };
    for (const auto& c : cases) EXPECT_EQ(Decimal::parse(c.text).to_amount_text(), c.plain) << "text: " << c.text;
}

TEST(DecimalTest, DoublesConvertBothWays) {
    EXPECT_EQ(Decimal::from_double(0.1).to_plain_text(), "0.1");
    // The double sum is 0.30000000000000004; rounding to ten decimals removes the tail.
    EXPECT_EQ(Decimal::from_double(0.1 + 0.2).to_plain_text(), "0.3");
    EXPECT_EQ(Decimal::from_double(-12.25).to_plain_text(), "-12.25");
    EXPECT_DOUBLE_EQ(Decimal::parse("-12.25").to_double(), -12.25);
    EXPECT_EQ(Decimal::parse("2.3456").rounded(2).to_plain_text(), "2.35");
    EXPECT_EQ(Decimal::parse("2.3456").rounded(0).to_plain_text(), "2");
}

// Values beyond the range stay very large and keep their sign instead of wrapping round. The
// checks only ask for more than 1e27 and leave the limit itself open.
TEST(DecimalTest, HugeValuesAreHeldAtTheLimit) {
    const Decimal huge = Decimal::parse("1e40");
    EXPECT_GT(huge, Decimal::parse("1e27"));
    EXPECT_GT(huge * huge, Decimal::parse("1e27"));
    EXPECT_LT(-huge * huge, Decimal::parse("-1e27"));
    EXPECT_EQ(Decimal::parse("1e-40").to_plain_text(), "0");
}

TEST(DecimalTest, WholeQuotientCutsTowardZero) {
    struct Case {
        const char* a;
        const char* b;
        const char* whole;
    };
    // -95 / 10 is -9.5 and gives -9, where rounding down would give -10. 0.3 / 0.1 gives 3, which
    // a cut double quotient would miss. A divisor of 0, or one within the comparison tolerance
    // such as 0.00000001, gives 0.
    const Case cases[] = {
        {"95", "10", "9"},   {"100", "10", "10"}, {"99.99", "100", "0"}, {"0.3", "0.1", "3"},
        {"-95", "10", "-9"}, {"95", "-10", "-9"}, {"5", "0", "0"},        {"5", "0.00000001", "0"},
        {"1", "0.5", "2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decimal::whole_quotient(Decimal::parse(c.a), Decimal::parse(c.b)).to_plain_text(), c.whole)
            << c.a << " / " << c.b;
}

// What the database's decimal columns keep at four decimals as 0.
TEST(DecimalTest, StoresAsZeroAtFourDecimals) {
    struct Case {
        const char* value;
        bool zero;
    };
    // The border is 0.00005, which rounds up to 0.0001. This is coarser than is_zero(): 0.00004
    // lies above the comparison tolerance and still stores as zero.
    const Case cases[] = {{"0", true},       {"0.00004", true},  {"-0.00004", true}, {"0.000049999", true},
                          {"0.00005", false}, {"0.0001", false},  {"-0.00005", false}, {"1", false},
                          {"0.00000001", true}};
    for (const auto& c : cases) EXPECT_EQ(Decimal::parse(c.value).stores_as_zero(), c.zero) << c.value;
}

}  // namespace
