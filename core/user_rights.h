// The five rights of a user type and the check every protected action makes.
#pragma once

#include <string>

#include "platform/database.h"

class QWidget;

namespace core {

enum UserRight {
    right_browse = 0,          // UVIELY
    right_edit = 1,            // UEDGE
    right_query = 2,           // UFIND
    right_data_operation = 3,  // UDATAOS
    right_manage_users = 4,    // UMAUSER
};

inline constexpr const char* administrator_type = "管理员";

// True when the user type holds the right ("Y" exactly; the administrator
// type passes always). On a refusal "无操作权限！" has been shown.
bool check_user_right(platform::Database& db, const std::string& user_type, int right, QWidget* parent = nullptr);

// The same check for the logged-in operator.
bool check_current_right(platform::Database& db, int right, QWidget* parent = nullptr);

}  // namespace core
