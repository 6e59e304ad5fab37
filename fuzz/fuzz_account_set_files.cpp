// Account-set files (qcf/*.qcf) and the connection file lib/Connect.dat:
// the container, the deciphering of its seven fields and the connection
// texts made of them.
#include <cstdint>
#include <string>
#include <vector>

#include "core/account_set_files.h"
#include "core/database_connection.h"
#include "core/globals.h"
#include "core/text_cipher.h"
#include "fuzz/fuzz_support.h"
#include "platform/file_container.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::write_input("set.qcf", data, size);
    core::AccountSet set;
    if (core::read_account_set_file(path, set)) {
        const core::ConnectionFields fields{set.server, set.database, set.user, set.password, set.port, {}};
        for (int product = 0; product <= 7; ++product)
            core::connection_texts(product, fields, fuzz::scratch_folder());
        core::product_from_type_text(set.type);
    }
    // The connection file: the same container, its fields kept enciphered.
    std::vector<std::string> record;
    if (platform::container_read(path, core::container_password(), record))
        for (const std::string& field : record) core::decipher_text(field, core::text_cipher_key());
    // A field's text itself, as the decipherer meets it.
    core::decipher_text(std::string(reinterpret_cast<const char*>(data), size), core::text_cipher_key());
    return 0;
}
