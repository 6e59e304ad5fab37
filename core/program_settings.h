// The program folder's settings file sysset.ini: reading and writing its
// values, the rule by which a value counts as on, and the settings that take
// the place of built-in values (the container password and cipher key of the
// account-set files, the vendor's home page and the initial administrator
// password).
#pragma once

#include <string>

namespace core {

// Reads the settings of the program folder's sysset.ini (section "system").
void load_program_settings();
std::string vendor_home_page();
std::string initial_admin_password();

// A value of sysset.ini; the fallback when the file or the key is missing.
std::string read_setting(const std::string& section, const std::string& key, const std::string& fallback);
// Writes a value of sysset.ini; false when the file could not be written.
bool write_setting(const std::string& section, const std::string& key, const std::string& value);
// A setting counts as on when its number is within 0.0000001 of 1; an empty
// or unparsable text counts 0.
bool setting_counts_as_one(const std::string& text);

}  // namespace core
