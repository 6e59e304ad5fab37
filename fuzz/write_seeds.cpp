// Writes seed files into the folder given: an account-set file and a
// connection file as the program writes them.
#include <cstdio>
#include <string>

#include "core/account_set_files.h"
#include "core/text_cipher.h"
#include "platform/file_container.h"

// Exit codes: 2 for a wrong argument count, 1 when a file could not be written, 0 when all three
// were.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_write_seeds <folder>\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    const core::AccountSet demo{"演示餐厅", "localhost", "data/plattero.db", "", "", "", "4", 0};
    const core::AccountSet server{"总店", "192.168.1.10", "plattero", "plattero", "secret", "5432", "7", 0};
    // The && chain stops at the first failure, so the later files are then not attempted.
    bool written = core::write_account_set_file(folder + "demo.qcf", demo) &&
                   core::write_account_set_file(folder + "server.qcf", server);
    const std::string key = core::text_cipher_key();
    // Seven entries: the connection string and the host are enciphered with the same key, while
    // the five unused ones go in as plain empty strings.
    written = written && platform::container_write(folder + "Connect.dat", core::container_password(),
                                                   {core::encipher_text("DRIVER=SQLite3;Database=data/plattero.db;", key),
                                                    core::encipher_text("localhost", key), "", "", "", "", ""});
    return written ? 0 : 1;
}
