// The member card at checkout: the card check, the member price, and what a
// settled checkout adds to the member's counters (points, the spend that
// earned no points, the grade) and the cash-back it grants. The arithmetic is
// exact (core::Decimal); the window code reads and writes the rows.
#pragma once

#include <QDateTime>
#include <optional>
#include <string>
#include <vector>

#include "core/decimal.h"

namespace service {

// The received amount under the member card: gross x factor as two-decimal
// text; when never_above_receivable, the receivable text itself whenever the
// member price would exceed it by more than 0.0000001.
std::string member_received_amount(const std::string& gross, const std::string& factor,
                                   const std::string& receivable, bool never_above_receivable);

// The card as read for the check (texts as stored).
struct MemberCard {
    bool found = false;      // a row with the card number exists
    std::string number;      // NUMER
    std::string to_date;     // TODATE, year-month-day
    std::string password;    // MEMPASS, enciphered
    std::string status;      // MSTATUS
    std::string enabled;     // MECENABLE
    std::string has_to_date; // HAVETODA
    std::string stored_value;  // STOVAAMO
};

enum class CardRefusal { none, no_member, not_enabled, bad_status, expired };

// The checks before the password, in their order; none when they pass.
CardRefusal check_member_card(const MemberCard& card, const QDateTime& now);
// The operator's message for a refusal ("" for none), and for a wrong password.
const char* card_refusal_message(CardRefusal refusal);
extern const char* const wrong_password_message;

// True when a card with an expiry date counts as expired at that moment: the
// whole days from the expiry date's midnight to the moment are above 0, so
// the card is valid through its expiry date. An expiry date that is empty or
// no date counts as expired (the card was given an expiry date that cannot be
// honoured).
bool card_expired(const std::string& to_date, const QDateTime& now);

// What one checkout earns at a grade of each_spend per step and
// points_per_step points per step: whole steps x points, and the remainder
// of the amount that earned no points. A zero step earns nothing and leaves
// no remainder; so does an amount that is not positive.
struct PointsEarned {
    core::Decimal points;
    core::Decimal remainder;
};
PointsEarned points_earned(const core::Decimal& amount, const core::Decimal& each_spend,
                           const core::Decimal& points_per_step);

// The cash-back of one checkout: per_multiple, one back for each whole
// multiple of the threshold (none for a zero threshold or an amount that is
// not positive); otherwise one back when the amount reaches the threshold.
core::Decimal cash_back(const core::Decimal& amount, const core::Decimal& threshold, const core::Decimal& back,
                        bool per_multiple);

// One member grade (list_member_grad).
struct MemberGrade {
    std::string name;             // CATEGORY
    core::Decimal each_spend;     // EACHSPEND
    core::Decimal points_per_step;  // COINTEG
    core::Decimal lower;          // CRLOWER
    core::Decimal upper;          // CRUPPER
};

// The first grade (in the order given) named name; none when there is none.
std::optional<MemberGrade> grade_named(const std::vector<MemberGrade>& grades, const std::string& name);
// The first grade whose range holds the points, both bounds included; ""
// when none does.
std::string grade_for_points(const std::vector<MemberGrade>& grades, const core::Decimal& points);

}  // namespace service
