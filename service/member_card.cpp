/*
 * Decides whether a member card is accepted and computes its price, points, cash-back and grade.
 * The functions share no changing state: the caller passes in the card, the moment or the grades
 * and gets a value back. check_member_card yields a CardRefusal, which card_refusal_message turns
 * into the operator's text. A MemberGrade carries the step and points values that points_earned
 * takes as arguments.
 */
#include "service/member_card.h"

#include <QDate>
#include <QString>

namespace service {

using core::Decimal;

namespace {

QString trimmed(const std::string& text) { return QString::fromStdString(text).trimmed(); }

}  // namespace

const char* const wrong_password_message = "此会员卡所属会员密码输入不正确，暂时不能作为消费使用，谢谢！";

// The price is turned into amount text before the comparison, so the cap is tested on the figure
// that would be returned. With 88.00 x 0.9 the price is 79.20; against a receivable of 79.00 the
// capped result is the receivable's own text, not reformatted.
std::string member_received_amount(const std::string& gross, const std::string& factor,
                                   const std::string& receivable, bool never_above_receivable) {
    const std::string price = (Decimal::parse(gross) * Decimal::parse(factor)).to_amount_text();
    if (never_above_receivable && (Decimal::parse(price) - Decimal::parse(receivable)).is_positive())
        return receivable;
    return price;
}

bool card_expired(const std::string& to_date, const QDateTime& now) {
    const QDate date = QDate::fromString(trimmed(to_date), QStringLiteral("yyyy-M-d"));
    if (!date.isValid()) return true;
    // Whole days from the expiry date's midnight: 0 all through that day.
    const qint64 seconds = QDateTime(date, QTime(0, 0)).secsTo(now);
    // Integer division drops the part day: 23:59:59 on the expiry date gives 86399 / 86400 = 0,
    // the next midnight gives 1. A future date gives zero or less.
    return seconds / 86400 > 0;
}

CardRefusal check_member_card(const MemberCard& card, const QDateTime& now) {
    if (!card.found || trimmed(card.number).isEmpty()) return CardRefusal::no_member;
    if (trimmed(card.enabled) != QStringLiteral("Y")) return CardRefusal::not_enabled;
    if (trimmed(card.status) != QStringLiteral("正常")) return CardRefusal::bad_status;
    // The date is looked at only when the flag is Y, so an unreadable date does not refuse a card
    // without expiry.
    if (trimmed(card.has_to_date) == QStringLiteral("Y") && card_expired(card.to_date, now))
        return CardRefusal::expired;
    return CardRefusal::none;
}

const char* card_refusal_message(CardRefusal refusal) {
    switch (refusal) {
        case CardRefusal::none: return "";
        case CardRefusal::no_member: return "此会员卡所属会员不存在，不能作为消费使用，谢谢！";
        case CardRefusal::not_enabled: return "此会员卡还没有被启用，暂时不能作为消费使用，谢谢！";
        case CardRefusal::bad_status: return "此会员卡所属会员状态不正常，暂时不能作为消费使用，谢谢！";
        case CardRefusal::expired: return "此会员卡所属会员已过期，暂时不能作为消费使用，谢谢！";
    }
    return "";
}

PointsEarned points_earned(const Decimal& amount, const Decimal& each_spend, const Decimal& points_per_step) {
    PointsEarned earned;
    // The zero test also guards the division below. Example past it: 250 at 100 per step and 2
    // points gives 2 steps, 4 points and remainder 50.
    if (each_spend.is_zero() || !amount.is_positive() || each_spend.is_negative()) return earned;
    const Decimal steps = Decimal::whole_quotient(amount, each_spend);
    earned.points = steps * points_per_step;
    earned.remainder = amount - steps * each_spend;
    return earned;
}

// For 250 against a threshold of 100 with back 10, per_multiple gives 20, otherwise 10.
Decimal cash_back(const Decimal& amount, const Decimal& threshold, const Decimal& back, bool per_multiple) {
    if (per_multiple) {
        if (threshold.is_zero() || !amount.is_positive() || threshold.is_negative()) return Decimal();
        return Decimal::whole_quotient(amount, threshold) * back;
    }
    return Decimal::compare(amount, threshold) >= 0 ? back : Decimal();
}

std::optional<MemberGrade> grade_named(const std::vector<MemberGrade>& grades, const std::string& name) {
    for (const MemberGrade& grade : grades)
        if (grade.name == name) return grade;
    return std::nullopt;
}

std::string grade_for_points(const std::vector<MemberGrade>& grades, const Decimal& points) {
    // Order decides shared bounds: with 0-100 before 100-200, 100 takes the first. Points in a gap
    // between ranges get "".
    for (const MemberGrade& grade : grades)
        if (grade.lower <= points && grade.upper >= points) return grade.name;
    return {};
}

}  // namespace service
