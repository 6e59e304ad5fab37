// The member card's rules, directly: the member price under both settings,
// the card checks in their order with the expiry through its last day, the
// points and unpointed remainder of a checkout, the two cash-back rules and
// the grade whose range holds a points total.
#include "service/member_card.h"

#include <gtest/gtest.h>

#include <vector>

using core::Decimal;
using namespace service;

namespace {

// Each row multiplies gross by factor and rounds to two decimals, so 33.33 x 0.3 = 9.999 becomes
// 10.00. With lower set, the smaller of that product and the receivable is taken: 90.00 against
// 85.00 gives 85.00, while 80.00 stays 80.00. An empty factor counts as zero.
TEST(MemberCardTest, MemberPriceTakesTheLowerAmountOnlyWhenAsked) {
    struct Case {
        const char* gross;
        const char* factor;
        const char* receivable;
        bool lower;
        const char* received;
    };
    const Case cases[] = {
        {"100.00", "0.90", "85.00", true, "85.00"},   // member price above the discounted bill
        {"100.00", "0.80", "85.00", true, "80.00"},   // below it
        {"100.00", "0.90", "85.00", false, "90.00"},  // taken unchanged
        {"100.00", "", "85.00", true, "0.00"},        // no factor: nothing to pay
        {"100.00", "0", "85.00", false, "0.00"},
        {"33.33", "0.3", "40", true, "10.00"},        // 9.999 to two decimals
        {"85.00", "1", "85.00000005", true, "85.00"},  // equal within the tolerance
    };
    for (const auto& c : cases)
        EXPECT_EQ(member_received_amount(c.gross, c.factor, c.receivable, c.lower), c.received)
            << c.gross << " x " << c.factor << " vs " << c.receivable;
}

TEST(MemberCardTest, CardChecksRunInOrderAndTheCardIsValidThroughItsLastDay) {
    // The last second of the card's last day. An expiry compared with the start of that day would
    // already refuse the first case here.
    const QDateTime now(QDate(2026, 12, 21), QTime(23, 59, 59));
    MemberCard good;
    good.found = true;
    good.number = "M001";
    good.to_date = "2026-12-21";
    good.status = "正常";
    good.enabled = "Y";
    good.has_to_date = "Y";
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing; each one
        // changes only the card it is given.
        void (*change)(MemberCard&);
        CardRefusal refusal;
    };
    // The cases that break two things at once fix the order of the checks: enabled comes before
    // status, and status before expiry. An expiry date that cannot be read counts as expired
    // unless has_to_date is "N".
    const Case cases[] = {
        {"valid on its last day", [](MemberCard&) {}, CardRefusal::none},
        {"no row", [](MemberCard& c) { c.found = false; }, CardRefusal::no_member},
        {"blank member number", [](MemberCard& c) { c.number = "  "; }, CardRefusal::no_member},
        {"not enabled", [](MemberCard& c) { c.enabled = "N"; }, CardRefusal::not_enabled},
        {"enabled with spaces", [](MemberCard& c) { c.enabled = " Y "; }, CardRefusal::none},
        {"status not normal", [](MemberCard& c) { c.status = "挂失"; }, CardRefusal::bad_status},
        {"expired yesterday", [](MemberCard& c) { c.to_date = "2026-12-20"; }, CardRefusal::expired},
        {"no expiry date kept", [](MemberCard& c) { c.has_to_date = "N", c.to_date = "2000-1-1"; },
         CardRefusal::none},
        {"expiry date unreadable", [](MemberCard& c) { c.to_date = ""; }, CardRefusal::expired},
        {"disabled before bad status", [](MemberCard& c) { c.enabled = "", c.status = ""; },
         CardRefusal::not_enabled},
        {"bad status before expiry", [](MemberCard& c) { c.status = "", c.to_date = "2000-1-1"; },
         CardRefusal::bad_status},
    };
    for (const auto& c : cases) {
        // Each case changes its own copy, so no change carries over into the next case.
        MemberCard card = good;
        c.change(card);
        EXPECT_EQ(check_member_card(card, now), c.refusal) << c.name;
    }
    EXPECT_STREQ(card_refusal_message(CardRefusal::expired), "此会员卡所属会员已过期，暂时不能作为消费使用，谢谢！");
    EXPECT_FALSE(card_expired("2026-12-21", QDateTime(QDate(2026, 12, 21), QTime(0, 0))));
    // Midnight after the last day is the first moment at which the card counts as expired. The
    // date below has an unpadded month and day, which must be read as well.
    EXPECT_TRUE(card_expired("2026-12-21", QDateTime(QDate(2026, 12, 22), QTime(0, 0))));
    EXPECT_FALSE(card_expired("2027-1-5", now));
}

// 95.00 at 10 per step holds 9 whole steps, which earn 9 x 2 = 18 points and leave 5 unpointed.
// The 0.3 by 0.1 row needs decimal arithmetic: in binary floating point the quotient falls just
// below 3 and a step would be lost.
TEST(MemberCardTest, PointsCountWholeStepsAndKeepTheRemainderExactly) {
    struct Case {
        const char* amount;
        const char* each_spend;
        const char* points_per_step;
        const char* points;
        const char* remainder;
    };
    const Case cases[] = {
        {"95.00", "10", "2", "18", "5"},
        {"100", "10", "2", "20", "0"},
        {"85.2", "10", "1", "8", "5.2"},
        {"0.3", "0.1", "1.5", "4.5", "0"},
        {"9.99", "10", "2", "0", "9.99"},
        {"95", "0", "2", "0", "0"},            // no step: nothing earned, nothing kept
        {"95", "0.00000001", "2", "0", "0"},   // zero within the tolerance
        {"0", "10", "2", "0", "0"},
        {"-95", "10", "2", "0", "0"},          // a negative amount earns nothing
    };
    for (const auto& c : cases) {
        const PointsEarned earned =
            points_earned(Decimal::parse(c.amount), Decimal::parse(c.each_spend), Decimal::parse(c.points_per_step));
        // Comparing texts also checks the form of the number: 95.00 leaves "5", without trailing
        // zeros.
        EXPECT_EQ(earned.points.to_plain_text(), c.points) << c.amount << " at " << c.each_spend;
        EXPECT_EQ(earned.remainder.to_plain_text(), c.remainder) << c.amount << " at " << c.each_spend;
    }
}

// Per multiple, 250.00 holds the threshold of 100 twice and gives 2 x 10 = 20; once gives 10
// however far the amount exceeds it. A zero threshold gives nothing per multiple, yet the full 10
// under the other rule.
TEST(MemberCardTest, CashBackPerMultipleOrOnceAtTheThreshold) {
    struct Case {
        const char* amount;
        const char* threshold;
        const char* back;
        bool per_multiple;
        const char* cash_back;
    };
    const Case cases[] = {
        {"250.00", "100", "10", true, "20"}, {"99.99", "100", "10", true, "0"},  {"250", "0", "10", true, "0"},
        {"250.00", "100", "10", false, "10"}, {"100.00", "100", "10", false, "10"}, {"99.99", "100", "10", false, "0"},
        {"99.99999995", "100", "10", false, "10"},  // reached within the tolerance
        {"0", "0", "10", false, "10"},              // a zero threshold is reached by any amount
        {"300", "100", "2.5", true, "7.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cash_back(Decimal::parse(c.amount), Decimal::parse(c.threshold), Decimal::parse(c.back),
                            c.per_multiple)
                      .to_plain_text(),
                  c.cash_back)
            << c.amount << " / " << c.threshold << (c.per_multiple ? " per multiple" : " once");
}

// The last two grades share one range, so 100 shows that the earlier entry wins. Both ends of a
// range belong to it, and 99.5 falls between two ranges and gets an empty name.
TEST(MemberCardTest, TheGradeIsTheFirstWhoseRangeHoldsThePoints) {
    const std::vector<MemberGrade> grades = {
        {"普通", Decimal(10), Decimal(1), Decimal(0), Decimal(99)},
        {"银卡", Decimal(10), Decimal(2), Decimal(100), Decimal(999)},
        {"银卡二", Decimal(10), Decimal(3), Decimal(100), Decimal(999)},
    };
    const std::pair<const char*, const char*> cases[] = {{"0", "普通"},    {"99", "普通"},  {"99.5", ""},
                                                         {"100", "银卡"}, {"999", "银卡"}, {"1000", ""}};
    for (const auto& [points, grade] : cases) EXPECT_EQ(grade_for_points(grades, Decimal::parse(points)), grade) << points;
    ASSERT_TRUE(grade_named(grades, "银卡").has_value());
    // 2 and not 3 proves that the name is matched whole: 银卡二 begins with the same characters but
    // carries 3 points per step.
    EXPECT_EQ(grade_named(grades, "银卡")->points_per_step, Decimal(2));
    EXPECT_FALSE(grade_named(grades, "金卡").has_value());
}

}  // namespace
