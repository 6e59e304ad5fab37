// The settings files (sysset.ini, tableprintset.ini): reading, and writing
// one key into a damaged file, which must read back as written.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::write_input("settings.ini", data, size);
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const char* section : {"possale", "popapsize", "pofonte", "ReportPrintSet", "system", ""})
        for (const char* key : {"comuputer", "pahexasize", "fontsize", "PrintScale", "Topem", ""})
            platform::ini_read(path, section, key, "default");
    // A section and key named by the input itself.
    const std::size_t cut = text.find('\n');
    if (cut != std::string::npos) platform::ini_read(path, text.substr(0, cut), text.substr(cut + 1, 16), "");
    if (platform::ini_write(path, "possale", "comuputer", "7号机") &&
        platform::ini_read(path, "possale", "comuputer", "") != "7号机")
        std::abort();  // a written value must read back
    return 0;
}
