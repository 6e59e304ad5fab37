/*
 * Settings are read from and written to sysset.ini on demand, and this code keeps no copy. The
 * container password and the cipher key differ: load_program_settings() hands them to the modules
 * that use them, so it has to run before anything is deciphered with a key set in the file.
 */
#include "core/program_settings.h"

#include "core/account_set_files.h"
#include "core/decimal.h"
#include "core/text_cipher.h"
#include "platform/ini_file.h"
#include "platform/ui.h"

namespace core {

namespace {
constexpr const char* section = "system";
constexpr const char* default_home_page = "https://www.mirvane.example/";

std::string settings_file_path() { return platform::program_path("sysset.ini"); }
}  // namespace

std::string read_setting(const std::string& section, const std::string& key, const std::string& fallback) {
    return platform::ini_read(settings_file_path(), section, key, fallback);
}

bool write_setting(const std::string& section, const std::string& key, const std::string& value) {
    return platform::ini_write(settings_file_path(), section, key, value);
}

bool setting_counts_as_one(const std::string& text) { return Decimal::parse(text) == Decimal(1); }

void load_program_settings() {
    // Both fallbacks apply when the file lacks the setting. The cipher key's fallback equals the
    // cipher's built-in default, so keep the two the same.
    set_container_password(read_setting(section, "container_password", "tam3864@wexa71309452mintgrove"));
    set_text_cipher_key(read_setting(section, "text_cipher_key", "ruk4602@ven83170945ruk4602"));
}

std::string vendor_home_page() { return read_setting(section, "homepage", default_home_page); }

std::string initial_admin_password() {
    return read_setting(section, "initial_admin_password", "");
}

}  // namespace core
