/*
 * Tops up one member's stored value inside a single transaction, with every failure after the
 * start leaving through one rollback path.
 */
#include "masterdata/member_top_up.h"

#include "core/shared_services.h"

namespace masterdata {

using platform::DbParams;
using platform::DbValue;

std::optional<std::string> top_up_stored_value(platform::Database& db, long long id, const std::string& name,
                                               const core::Decimal& amount) {
    const DbParams key = {DbValue::integer(id), DbValue(name)};
    // Shared failure exit. The in_transaction test lets it also serve a failed begin, when there
    // may be nothing to roll back.
    auto give_up = [&]() -> std::optional<std::string> {
        if (db.in_transaction()) db.rollback();
        return std::nullopt;
    };
    if (!db.begin_transaction()) return give_up();
    if (!db.execute("update list_member set [STOVAAMO]=[STOVAAMO] where [ID]=? and [MEMNAME]=?;", key) ||
        db.affected_rows() == 0)
        return give_up();
    const core::Decimal stored =
        core::Decimal::parse(core::read_field_value(db, "list_member", "STOVAAMO", "[ID]=? and [MEMNAME]=?", key));
    const std::string balance = (stored + amount).to_plain_text();
    // The commit stands last in the chain, so it is reached only after the update has changed a
    // row.
    if (!core::update_rows(db, "list_member", {{"STOVAAMO", DbValue::decimal(balance)}}, "[ID]=? and [MEMNAME]=?",
                           key) ||
        db.affected_rows() == 0 || !db.commit())
        return give_up();
    return balance;
}

}  // namespace masterdata
