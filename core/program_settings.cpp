#include "core/program_settings.h"

#include "core/account_set_files.h"
#include "core/text_cipher.h"
#include "platform/ini_file.h"
#include "platform/ui.h"

namespace core {

namespace {
constexpr const char* section = "system";
constexpr const char* default_home_page = "https://www.mirvane.example/";
}  // namespace

std::string settings_file_path() { return platform::program_path("sysset.ini"); }

void load_program_settings() {
    const std::string path = settings_file_path();
    set_container_password(platform::ini_read(path, section, "container_password", "tam3864@wexa71309452mintgrove"));
    set_text_cipher_key(platform::ini_read(path, section, "text_cipher_key", "ruk4602@ven83170945ruk4602"));
}

std::string vendor_home_page() { return platform::ini_read(settings_file_path(), section, "homepage", default_home_page); }

std::string initial_admin_password() {
    return platform::ini_read(settings_file_path(), section, "initial_admin_password", "");
}

}  // namespace core
