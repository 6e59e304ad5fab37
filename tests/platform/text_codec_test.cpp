// The database layer's text codec on its own, without a connection: the
// forms of dates, stamps, decimals and floats that drivers send, and the
// forms the layer hands out.
#include "platform/text_codec.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace platform::text_codec;

// Each text is parsed into six numbers, which are then written in both forms, so one case checks
// reading and writing together. For a text that must be refused the two expected forms are left
// empty and are not compared.
TEST(TextCodec, StampsAndDatesReadInEveryDriverFormAndWriteInTheProgramsForm) {
    struct Case {
        const char* text;
        bool reads;
        const char* date;   // format_date of the parts
        const char* stamp;  // format_stamp of the parts
    };
    // Missing time parts become zero and fractions of a second are cut off. Both date separators
    // must be the same, the day must exist in that year (29 February in 2012 but not in 2011), and
    // hour 24 or trailing text is refused.
    const Case cases[] = {
        {"2012-3-5", true, "2012-3-5", "2012-03-05 00:00:00"},
        {"2012-03-05", true, "2012-3-5", "2012-03-05 00:00:00"},
        {"2012/3/5", true, "2012-3-5", "2012-03-05 00:00:00"},
        {" 2012-03-05 14:07:09 ", true, "2012-3-5", "2012-03-05 14:07:09"},
        {"2012-03-05T14:07", true, "2012-3-5", "2012-03-05 14:07:00"},
        {"2012-03-05 14:07:09.123456", true, "2012-3-5", "2012-03-05 14:07:09"},
        {"2012-2-29", true, "2012-2-29", "2012-02-29 00:00:00"},
        {"2011-2-29", false, "", ""},
        {"2012-13-1", false, "", ""},
        {"2012-3/5", false, "", ""},
        {"2012-03-05 24:00", false, "", ""},
        {"2012-03-05 14:07x", false, "", ""},
        {"", false, "", ""},
        {"十二", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int parts[6];
        // Stops at an unexpected refusal, because parts has no initial values and must not be
        // formatted then.
        ASSERT_EQ(parse_stamp(c.text, parts), c.reads);
        if (!c.reads) continue;
        std::string date, stamp;
        format_date(parts, date);
        format_stamp(parts, stamp);
        EXPECT_EQ(date, c.date);
        EXPECT_EQ(stamp, c.stamp);
    }
}

TEST(TextCodec, DecimalsBecomePlainDecimalTexts) {
    struct Case {
        const char* text;
        const char* plain;  // nullptr: no number
    };
    // Exponents are written out, needless zeros and a plus sign go, a bare point gains its leading
    // zero, and minus zero becomes 0. An exponent without digits is refused, and so is one as
    // large as 999.
    const Case cases[] = {
        {"16", "16"},          {"-12.5000", "-12.5"}, {"0.30", "0.3"},     {"16.", "16"},
        {"-0.000", "0"},       {"+7", "7"},           {"007.50", "7.5"},   {" 3.25 ", "3.25"},
        {"1.5e3", "1500"},     {"25E-2", "0.25"},     {".5", "0.5"},       {"-.5", "-0.5"},
        {"", nullptr},         {"abc", nullptr},      {"1.2.3", nullptr},  {"1e", nullptr},
        {"1,5", nullptr},      {"1e999", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string out = "unchanged";
        ASSERT_EQ(plain_decimal(c.text, out), c.plain != nullptr);
        if (c.plain) EXPECT_EQ(out, c.plain);
    }
}

TEST(TextCodec, FloatsAreRoundedToTheirSignificantDigits) {
    struct Case {
        const char* text;
        int significant;
        const char* plain;
    };
    // Rounding counts all digits, not only decimals: 1234.5678 at 7 digits keeps three decimals
    // and becomes 1234.568, while 1.0000001 has eight digits and ends as 1.
    const Case cases[] = {
        {"0.30000000000000004", 15, "0.3"}, {"0.1", 15, "0.1"},         {"1.0000001", 7, "1"},
        {"1234.5678", 7, "1234.568"},       {"2.5E+2", 15, "250"},      {"-1.25e-3", 15, "-0.00125"},
        {"0.3", 7, "0.3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string out;
        ASSERT_TRUE(plain_float(c.text, c.significant, out));
        EXPECT_EQ(out, c.plain);
    }
    std::string out;
    // The stray letter stands beyond the fifteenth digit, so the whole text has to be checked, not
    // just the digits that are kept.
    EXPECT_FALSE(plain_float("1.00000000000000000x", 15, out));
}

TEST(TextCodec, NamesCompareIgnoringTheCaseOfAsciiLettersOnly) {
    EXPECT_TRUE(equal_ignoring_case("SerialNum", "SERIALNUM"));
    // A name that is only the beginning of the other is not equal to it.
    EXPECT_FALSE(equal_ignoring_case("SERIAL", "SERIALNUM"));
    EXPECT_TRUE(equal_ignoring_case("席桌", "席桌"));
    EXPECT_EQ(lower_ascii("PostgreSQL 席桌"), "postgresql 席桌");
    // Only the ends are trimmed; the blank inside stays.
    EXPECT_EQ(trim(" \t x y \r\n"), "x y");
}

}  // namespace
