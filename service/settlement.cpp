#include "service/settlement.h"

#include <map>
#include <utility>
#include <vector>

// The drinks stock rule of the back office serves the settlement: an
// accepted payment lowers the stock of every drink sold, in the settlement's
// own transaction, by the rule that the purchase's stock-in raises it by.
#include "backoffice/drinks_stock.h"
#include "core/decimal.h"
#include "core/globals.h"
#include "core/shared_services.h"
#include "platform/ui.h"
#include "service/member_card.h"

namespace service {

using core::Decimal;
using platform::DbValue;

namespace {

// The sum of the seating's unsettled, listed items of one kind (BTOTAL), or
// nullopt when the statement failed.
std::optional<std::string> bill_total(Database& db, const std::string& serial, const std::string& table,
                                      const std::string& kind) {
    auto rs = db.query("select sum([BTOTAL]) as [总额] from " + std::string(order_items) +
                           " where [CHECKOUT]=? and [CATEGORY]=? and [SERIALNUM]=? and [BNUMER]>? and "
                           "[BILLINGVAR]=?;",
                       {flag_no, table, serial, DbValue::integer(0), kind});
    if (rs->failed()) return std::nullopt;
    const std::string total = Decimal::parse(rs->read_field("总额").text()).to_amount_text();
    rs->close_recordset();
    return total;
}

// Fees as the database keeps them.
Decimal stored_fee(const Decimal& fee) { return fee.rounded(4); }

}  // namespace

std::optional<Bill> read_bill(Database& db, const std::string& serial, const std::string& table) {
    Bill bill;
    {
        auto rs = db.query("select [ID],[BNUMER],[BTOTAL],[BPRICEAD] from " + std::string(order_items) +
                               " where [CHECKOUT]=? and [CATEGORY]=? and [SERIALNUM]=? and [BNUMER]>? order by [ID];",
                           {flag_no, table, serial, DbValue::integer(0)});
        if (rs->failed()) return std::nullopt;
        for (; !rs->is_after_last(); rs->move_next())
            bill.items.push_back({std::stoll(rs->read_field("ID").text()),
                                  Decimal::parse(rs->read_field("BNUMER").text()),
                                  Decimal::parse(rs->read_field("BTOTAL").text()),
                                  Decimal::parse(rs->read_field("BPRICEAD").text())});
        rs->close_recordset();
    }
    {
        auto rs = db.query("select [YCOSTFEEA],[ZCOSTFEEB],[WCOSTFEEC],[MCOSTFEED] from " + std::string(seatings) +
                               " where [CATEGORY]=? and [SERIALNUM]=? and [STATUS] in (?,?);",
                           {table, serial, seating_booked, seating_open});
        if (rs->failed()) return std::nullopt;
        bill.room_fee = Decimal::parse(rs->read_field("YCOSTFEEA").text());
        bill.napkin_fee = Decimal::parse(rs->read_field("ZCOSTFEEB").text());
        bill.condiment_fee = Decimal::parse(rs->read_field("WCOSTFEEC").text());
        bill.takeaway_amount = Decimal::parse(rs->read_field("MCOSTFEED").text());
        rs->close_recordset();
    }
    std::optional<std::vector<long long>> joins = read_bill_joins(db, serial, table);
    if (!joins) return std::nullopt;
    bill.joins = std::move(*joins);
    return bill;
}

std::optional<std::vector<long long>> read_bill_joins(Database& db, const std::string& serial,
                                                      const std::string& table) {
    auto rs = db.query("select [ID] from " + std::string(joined_tables) +
                           " where [SERIALNUM]=? and [PACATEGORY]=? and [STATUS]=? order by [ID];",
                       {serial, table, join_active});
    if (rs->failed()) return std::nullopt;
    std::vector<long long> joins;
    for (; !rs->is_after_last(); rs->move_next()) joins.push_back(std::stoll(rs->read_field("ID").text()));
    rs->close_recordset();
    return joins;
}

bool same_bill(const Bill& a, const Bill& b) {
    if (a.items.size() != b.items.size() || a.joins != b.joins) return false;
    for (std::size_t i = 0; i < a.items.size(); ++i) {
        const BilledItem& x = a.items[i];
        const BilledItem& y = b.items[i];
        if (x.id != y.id || x.quantity != y.quantity || x.total != y.total || x.discounted != y.discounted)
            return false;
    }
    return stored_fee(a.room_fee) == stored_fee(b.room_fee) && stored_fee(a.napkin_fee) == stored_fee(b.napkin_fee) &&
           stored_fee(a.condiment_fee) == stored_fee(b.condiment_fee) &&
           stored_fee(a.takeaway_amount) == stored_fee(b.takeaway_amount);
}

bool deduct_drinks_stock(Database& db, const std::string& serial, const std::string& table) {
    // Every settled drink item lowers the stock of its name and category.
    // The quantities of one drink are added up first and the stock lowered
    // once by their sum: the same amount as one deduction after the other,
    // with a third of the statements per item. The drinks are taken in the
    // order of their category and name, so that two settlements lock the
    // stock rows they share in the same order.
    std::map<std::pair<std::string, std::string>, Decimal> sold;
    auto rs = db.query("select [BTYPE],[BNAME],[BNUMER] from " + std::string(order_items) +
                           " where [STATUS]=? and [CHECKOUT]=? and [BILLINGVAR]=? and [CATEGORY]=? and "
                           "[SERIALNUM]=? order by [ID];",
                       {item_settled, flag_yes, kind_drink, table, serial});
    if (rs->failed()) return false;
    for (; !rs->is_after_last(); rs->move_next())
        sold[{rs->read_field("BTYPE").text(), rs->read_field("BNAME").text()}] +=
            Decimal::parse(rs->read_field("BNUMER").text());
    rs->close_recordset();
    // The record set is closed before the updates run on the same connection.
    for (const auto& [drink, quantity] : sold) {
        if (backoffice::lower_drink_stock(db, drink.first, drink.second, quantity.to_plain_text(), serial) ==
            backoffice::StockChange::failed)
            return false;
    }
    return true;
}

MemberChargeOutcome charge_member_card(Database& db, const MemberCharge& charge) {
    MemberChargeOutcome outcome;
    auto failed = [&] {
        outcome.result = MemberChargeResult::failed;
        return outcome;
    };

    // The first member holding exactly this card number, as at the check.
    std::optional<DbValue> member_key;
    {
        auto found =
            db.query("select [ID],[CARDNUM] from list_member where [CARDNUM]=? order by [ID];", {charge.card_number});
        if (found->failed()) return failed();
        for (; !found->is_after_last() && !member_key; found->move_next())
            if (found->read_field("CARDNUM").text() == charge.card_number)
                member_key = DbValue::integer(std::stoll(found->read_field("ID").text()));
        found->close_recordset();
    }
    // The visit count is raised in place first: the statement locks the
    // member's row until the settlement ends, so what is read next cannot
    // be overwritten by another checkout with the same card.
    if (member_key &&
        !db.execute("update list_member set [CONSUNUME]=coalesce([CONSUNUME],0)+1 where [ID]=?;", {*member_key}))
        return failed();

    std::string number, name, grade, auto_grade;
    Decimal total_points, stored_value, total_consumption, threshold, back, unpointed;
    if (member_key) {
        auto rs = db.query(
            "select [NUMER],[MEMNAME],[MGRADE],[TOTPOINT],[STOVAAMO],[TOTACONSU],[MSPENDIN],"
            "[MCABACK],[APOINTER],[AUTOUPAD] from list_member where [ID]=?;",
            {*member_key});
        if (rs->failed()) return failed();
        number = rs->read_field("NUMER").text();
        name = rs->read_field("MEMNAME").text();
        grade = rs->read_field("MGRADE").text();
        total_points = Decimal::parse(rs->read_field("TOTPOINT").text());
        stored_value = Decimal::parse(rs->read_field("STOVAAMO").text());
        total_consumption = Decimal::parse(rs->read_field("TOTACONSU").text());
        threshold = Decimal::parse(rs->read_field("MSPENDIN").text());
        back = Decimal::parse(rs->read_field("MCABACK").text());
        unpointed = Decimal::parse(rs->read_field("APOINTER").text());
        auto_grade = rs->read_field("AUTOUPAD").text();
        rs->close_recordset();
    }

    std::vector<MemberGrade> grades;
    auto rs = db.query(
        "select [CATEGORY],[EACHSPEND],[COINTEG],[CRLOWER],[CRUPPER] from list_member_grad "
        "order by [ID];");
    if (rs->failed()) return failed();
    for (; !rs->is_after_last(); rs->move_next())
        grades.push_back({rs->read_field("CATEGORY").text(), Decimal::parse(rs->read_field("EACHSPEND").text()),
                          Decimal::parse(rs->read_field("COINTEG").text()),
                          Decimal::parse(rs->read_field("CRLOWER").text()),
                          Decimal::parse(rs->read_field("CRUPPER").text())});
    rs->close_recordset();

    const Decimal amount = Decimal::parse(charge.received);
    const Decimal stored_part = Decimal::parse(charge.stored_value_payment);
    const std::optional<MemberGrade> held = grade_named(grades, grade);
    const PointsEarned earned = held ? points_earned(amount, held->each_spend, held->points_per_step) : PointsEarned{};
    if (member_key) {
        // Another workstation may have spent the card between the card
        // check and now: the card never goes below zero.
        const Decimal stored_left = stored_value - stored_part;
        if (stored_part.is_positive() && stored_left.is_negative()) {
            outcome.result = MemberChargeResult::short_of_balance;
            outcome.balance_left = stored_value.to_amount_text();
            return outcome;
        }
        total_points += earned.points;
        const std::string reached = grade_for_points(grades, total_points);
        if (auto_grade == "Y" && !platform::qs(reached).trimmed().isEmpty()) grade = reached;
        if (!core::update_rows(db, "list_member",
                               {{"MGRADE", grade},
                                {"MEMPOINT", DbValue::decimal(earned.points.to_plain_text())},
                                {"TOTPOINT", DbValue::decimal(total_points.to_plain_text())},
                                {"STOVAAMO", DbValue::decimal(stored_left.to_plain_text())},
                                {"TOTACONSU", DbValue::decimal((total_consumption + amount).to_plain_text())},
                                {"APOINTER", DbValue::decimal((unpointed + earned.remainder).to_plain_text())}},
                               "[ID]=?", {*member_key}))
            return failed();
    }

    const Decimal granted = cash_back(amount, threshold, back, charge.cash_back_per_multiple);
    if (!core::insert_row(db, "list_member_grd",
                          {{"NUMER", number},
                           {"MEMNAME", name},
                           {"CARDNUM", charge.card_number},
                           {"SERIALNUM", charge.serial},
                           {"MAMOUNT", DbValue::decimal(amount.to_amount_text())},
                           {"MCABACK", DbValue::decimal(granted.to_amount_text())},
                           {"CREATER", core::current_operator_name()},
                           {"CREATETIME", DbValue::timestamp(core::format_datetime(platform::now()))}}))
        return failed();
    if (granted.is_positive()) outcome.cash_back = granted.to_amount_text();
    return outcome;
}

SettlementResult settle_bill(Database& db, const SettlementRequest& r) {
    using Outcome = SettlementOutcome;
    SettlementResult result;
    result.outcome = platform::in_one_transaction(db, Outcome::settled, Outcome::failed, [&]() -> Outcome {
        result.member = {};
        // The seating's dining tables come first in the lock order.
        if (!lock_tables_of_seating(db, r.serial, r.table)) return Outcome::failed;
        // The seating's row is locked first, then its unsettled items: an
        // order or a return on another till waits until this settlement has
        // ended, so the totals read next are those of exactly the items
        // settled below. A seating that is no longer open or booked was
        // settled or left elsewhere, and nothing of this settlement may stand
        // (the stock would be lowered a second time).
        if (!lock_live_seating(db, r.serial, r.table))
            return refused_or_failed(db, Outcome::already_settled, Outcome::failed);
        if (!lock_unsettled_items(db, r.serial, r.table)) return Outcome::failed;

        // Exactly the bill the cashier was shown, or nothing.
        const std::optional<Bill> standing = read_bill(db, r.serial, r.table);
        if (!standing) return Outcome::failed;
        if (!same_bill(*standing, r.bill)) return Outcome::bill_changed;

        const std::optional<std::string> dishes = bill_total(db, r.serial, r.table, kind_dish);
        const std::optional<std::string> drinks = bill_total(db, r.serial, r.table, kind_drink);
        if (!dishes || !drinks) return Outcome::failed;

        if (transition_failed(db, free_seating_tables(db, r.serial, r.table))) return Outcome::failed;

        SettlementAmounts amounts = r.amounts;
        amounts.dishes_total = *dishes;
        amounts.drinks_total = *drinks;
        if (!settle_seating(db, r.serial, r.table, amounts))
            return refused_or_failed(db, Outcome::already_settled, Outcome::failed);

        if (transition_failed(db, settle_items(db, r.serial, r.table))) return Outcome::failed;
        if (transition_failed(db, settle_joins(db, r.serial, r.table))) return Outcome::failed;
        // A table joined meanwhile takes no lock of the seating: its join is
        // not settled with a bill that did not know it.
        if (db.affected_rows() >= 0 && static_cast<std::size_t>(db.affected_rows()) != r.bill.joins.size())
            return Outcome::bill_changed;
        if (!deduct_drinks_stock(db, r.serial, r.table)) return Outcome::failed;
        if (r.member) {
            result.member = charge_member_card(db, *r.member);
            switch (result.member.result) {
                case MemberChargeResult::done:
                    break;
                case MemberChargeResult::failed:
                    return Outcome::member_failed;
                case MemberChargeResult::short_of_balance:
                    return Outcome::member_short;
            }
        }
        return Outcome::settled;
    });
    return result;
}

}  // namespace service
