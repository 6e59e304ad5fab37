// Settings of sysset.ini that take the place of built-in values: the
// container password and cipher key of the account-set files, the vendor's
// home page and the initial administrator password.
#pragma once

#include <string>

namespace core {

// Reads the settings of the program folder's sysset.ini (section "system").
void load_program_settings();
std::string settings_file_path();
std::string vendor_home_page();
std::string initial_admin_password();

}  // namespace core
