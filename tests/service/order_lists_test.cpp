#include <gtest/gtest.h>

#include "service/order_lists.h"

namespace {

using core::Decimal;

// The discount box is read by the lenient rule of every number box (the
// number at the front of the text), and the value is then checked: a factor
// above 0 and at most 1 that the database does not keep as 0.
TEST(DiscountTest, TheNumberAtTheFrontIsTakenWhenItIsAFactorAboveZeroUpToOne) {
    struct Case {
        const char* typed;
        const char* taken;  // nullptr: refused
    };
    const Case cases[] = {
        {"1", "1"},           {"1.00", "1"},      {"1.0", "1"},         {"0.9", "0.9"},       {".85", "0.85"},
        {" 0.8 ", "0.8"},     {"\t0.75", "0.75"}, {"+0.5", "0.5"},      {"0.05", "0.05"},     {"1.", "1"},
        {"0.8折", "0.8"},     {"0.8x", "0.8"},    {"1e-1", "0.1"},      {"0.9.1", "0.9"},     {"0.0001", "0.0001"},
        {"0", nullptr},       {"0.00", nullptr},  {"-0.5", nullptr},    {"-0", nullptr},      {"5", nullptr},
        {"1.2", nullptr},     {"1.01", nullptr},  {"x", nullptr},       {"", nullptr},        {"   ", nullptr},
        {"0,9", nullptr},     {".", nullptr},     {"0 .8", nullptr},    {"折0.8", nullptr},   {"0.00004", nullptr},
        {"0.00000001", nullptr}, {"　0.8", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.typed + "\"");
        const auto discount = service::read_discount(c.typed);
        if (!c.taken) {
            EXPECT_FALSE(discount.has_value());
            continue;
        }
        ASSERT_TRUE(discount.has_value());
        EXPECT_EQ(discount->to_plain_text(), c.taken);
    }
}

}  // namespace
