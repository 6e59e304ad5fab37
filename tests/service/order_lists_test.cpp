#include <gtest/gtest.h>

#include "service/order_lists.h"

namespace {

using core::Decimal;

// The discount box is read by the lenient rule of every number box (the
// number at the front of the text), and the value is then checked: a factor
// above 0 and at most 1 that the database does not keep as 0, or 0 for a
// dish given free when the box holds nothing but a zero.
TEST(DiscountTest, TheNumberAtTheFrontIsTakenWhenItIsAFactorAboveZeroUpToOne) {
    struct Case {
        const char* typed;
        const char* taken;  // nullptr: refused
    };
    const Case cases[] = {
        {"1", "1"},           {"1.00", "1"},      {"1.0", "1"},         {"0.9", "0.9"},       {".85", "0.85"},
        {" 0.8 ", "0.8"},     {"\t0.75", "0.75"}, {"+0.5", "0.5"},      {"0.05", "0.05"},     {"1.", "1"},
        {"0.8折", "0.8"},     {"0.8x", "0.8"},    {"1e-1", "0.1"},      {"0.9.1", "0.9"},     {"0.0001", "0.0001"},
        {"0", "0"},           {"0.00", "0"},      {" 0 ", "0"},         {"0.", "0"},          {".0", "0"},
        {"+0", "0"},          {"00", "0"},        {"0e3", "0"},         {"\t0\t", "0"},
        {"0x", nullptr},      {"0折", nullptr},   {"0 0", nullptr},     {"-0.0", nullptr},
        {"-0.5", nullptr},    {"-0", nullptr},    {"5", nullptr},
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

// An order's quantity is read leniently; one not above 0 orders 1, one the
// database would keep as 0 at four decimals is refused.
TEST(OrderQuantityTest, AQuantityKeptAsZeroIsRefused) {
    struct Case {
        const char* typed;
        const char* taken;  // nullptr: refused
    };
    const Case cases[] = {{"2", "2"},           {"1.5份", "1.5"},     {"0.0001", "0.0001"}, {"0.00005", "0.00005"},
                          {"0", "1"},           {"", "1"},            {"x", "1"},           {"-2", "1"},
                          {"0.00000001", "1"},  {"0.00004", nullptr}, {"0.00001", nullptr}, {" 0.000049", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.typed + "\"");
        const auto quantity = service::read_order_quantity(c.typed);
        if (!c.taken) {
            EXPECT_FALSE(quantity.has_value());
            continue;
        }
        ASSERT_TRUE(quantity.has_value());
        EXPECT_EQ(quantity->to_plain_text(), c.taken);
    }
}

// A return leaves what the item held less what was returned, unless the
// return or its rest is something the database would keep as 0.
TEST(ReturnQuantityTest, AReturnOrARestKeptAsZeroIsRefused) {
    struct Case {
        const char* held;
        const char* returned;
        const char* left;  // nullptr: refused
    };
    const Case cases[] = {{"2", "1", "1"},           {"2", "2", "0"},          {"1.1", "1.1", "0"},
                          {"1", "0.9999", "0.0001"}, {"2", "2.1", nullptr},    {"2", "0", nullptr},
                          {"2", "-1", nullptr},      {"1", "0.00004", nullptr}, {"1", "0.99996", nullptr},
                          {"0.00004", "0.00004", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.held) + " - " + c.returned);
        const auto left = service::quantity_left_after_return(Decimal::parse(c.held), Decimal::parse(c.returned));
        if (!c.left) {
            EXPECT_FALSE(left.has_value());
            continue;
        }
        ASSERT_TRUE(left.has_value());
        EXPECT_EQ(left->to_plain_text(), c.left);
    }
}

}  // namespace
