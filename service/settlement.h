// The settlement of one seating after an accepted payment, as a plain
// function of the connection it runs on (the checkout window calls it; the
// receipt and the messages stay the window's part).
//
// In one transaction: the seating's tables freed; the seating, its items and
// its joined tables settled; the drinks stock lowered by every settled drink;
// and, with a member card, the member's counters updated and the checkout
// logged. Either all of it commits or nothing is left written.
//
// The seating's dining tables (in name order) and then its row are locked
// before anything is read, then its unsettled items: a second settlement of the same seating waits and then finds it
// settled; an order or a return on another till waits and then finds it
// settled, or came first and is billed here. The totals written are those of
// exactly the items settled.
//
// A settlement settles exactly the bill the checkout window showed: with the
// seating and its unsettled items locked, the bill is read again and must
// be the one handed in (the same items with the same quantities and amounts,
// the same fees, the same joined tables). An item ordered, returned or
// changed, a fee or a joined table changed on another workstation in the
// meantime leaves everything unsettled (bill_changed), so that the cashier
// takes payment for the new bill.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/decimal.h"
#include "platform/database.h"
#include "service/seating_model.h"

namespace service {

// The member card part of a settlement.
struct MemberCharge {
    std::string card_number;
    std::string received;                 // the amount received (实收)
    std::string stored_value_payment;     // the part paid from the card's stored value
    std::string serial;                   // the seating's serial, logged with the checkout
    bool cash_back_per_multiple = false;  // codrinkset mcabackway counts as one
};

enum class MemberChargeResult {
    done,
    failed,            // a statement failed
    short_of_balance,  // the stored value no longer covers its part
};

struct MemberChargeOutcome {
    MemberChargeResult result = MemberChargeResult::done;
    std::string cash_back;     // granted cash-back as amount text, "" for none
    std::string balance_left;  // the stored value when it fell short
};

// Inside the caller's transaction: the first member holding exactly the card
// number has its row locked first (its visit count raised in place), then
// its points, stored value, total consumption, the spend that earned no
// points and its grade are read and written; the checkout is logged in
// list_member_grd. A card without a member is logged only.
MemberChargeOutcome charge_member_card(Database& db, const MemberCharge& charge);

// One item of a bill: an unsettled item of the seating with a quantity
// above 0.
struct BilledItem {
    long long id = 0;
    core::Decimal quantity;    // BNUMER
    core::Decimal total;       // BTOTAL
    core::Decimal discounted;  // BPRICEAD
};

// What a settlement of the seating settles and charges.
struct Bill {
    std::vector<BilledItem> items;  // by ID
    core::Decimal room_fee, napkin_fee, condiment_fee, takeaway_amount;
    std::vector<long long> joins;  // IDs of the seating's active joins, ascending
};

// The seating's bill as it stands: its unsettled items with a quantity above
// 0, the four fees saved on its live row (0 each when it is not live) and its
// active joins. nullopt when a statement failed.
std::optional<Bill> read_bill(Database& db, const std::string& serial, const std::string& table);
// The IDs of the seating's active joins, ascending (the joins of read_bill);
// nullopt when the statement failed.
std::optional<std::vector<long long>> read_bill_joins(Database& db, const std::string& serial,
                                                      const std::string& table);

// True when both bills hold the same items with the same quantities and
// amounts, the same fees as the database keeps them (four decimals) and the
// same joins.
bool same_bill(const Bill& a, const Bill& b);

struct SettlementRequest {
    std::string serial;
    std::string table;
    // The bill shown to the cashier; the settlement settles only this bill.
    Bill bill;
    // Waiter, cashier, receivable and received; the two totals are read by
    // the settlement itself.
    SettlementAmounts amounts;
    std::optional<MemberCharge> member;
};

enum class SettlementOutcome {
    settled,          // committed
    already_settled,  // the seating was no longer open or booked: nothing written
    bill_changed,     // the seating's bill is no longer the one shown: nothing written
    failed,           // a statement or the commit failed: nothing written
    member_failed,    // the member step failed: nothing written
    member_short,     // the card's stored value fell short: nothing written
};

struct SettlementResult {
    SettlementOutcome outcome = SettlementOutcome::failed;
    MemberChargeOutcome member;
};

SettlementResult settle_bill(Database& db, const SettlementRequest& request);

// Lowers the drinks stock by every settled drink item of the seating; false
// when a statement failed.
bool deduct_drinks_stock(Database& db, const std::string& serial, const std::string& table);

}  // namespace service
