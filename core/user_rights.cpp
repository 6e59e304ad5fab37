/*
 * Grants the administrator type every right without a query and otherwise looks up the user type's
 * row in list_user_type. A refusal is announced here, so callers just stop on false.
 */
#include "core/user_rights.h"

#include "core/globals.h"
#include "core/messages.h"
#include "platform/ui.h"

namespace core {

bool check_user_right(platform::Database& db, const std::string& user_type, int right, QWidget* parent) {
    platform::process_events();
    if (user_type == administrator_type) return true;
    // Indexed by the right's number, so the order must match UserRight.
    static const char* const columns[] = {"UVIELY", "UEDGE", "UFIND", "UDATAOS", "UMAUSER"};
    bool passes = false;
    // Any other number skips the query and is refused.
    if (right >= 0 && right <= 4) {
        auto rs = db.query(
            "select [UVIELY],[UEDGE],[UFIND],[UDATAOS],[UMAUSER] from list_user_type where [CATEGORY]=? order by "
            "[CATEGORY];",
            {user_type});
        passes = rs->read_field(columns[right]).text() == "Y";
        rs->close_recordset();
    }
    if (!passes) platform::info_box(parent, system_title, "无操作权限！");
    return passes;
}

bool check_current_right(platform::Database& db, int right, QWidget* parent) {
    return check_user_right(db, current_user_type, right, parent);
}

}  // namespace core
