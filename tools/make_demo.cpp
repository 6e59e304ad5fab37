// Creates the embedded demo restaurant beside the program: an SQLite
// database in data/ with the schema, the built-in administrator rows and the
// demo catalogues, the demo account set in qcf/ and lib/Connect.dat.
//
// Usage: plattero_make_demo <program folder> <source folder>
#include <QCoreApplication>
#include <cstdio>
#include <filesystem>

#include "core/account_set_files.h"
#include "core/globals.h"
#include "core/program_settings.h"
#include "core/text_cipher.h"
#include "platform/database.h"
#include "platform/file_container.h"
#include "platform/ui.h"
#include "tools/restaurant_database.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <program folder> <source folder>\n", argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    const std::string folder = fs::absolute(argv[1]).string() + "/";
    const std::string source = fs::absolute(argv[2]).string() + "/";
    platform::set_program_folder(folder);
    core::load_program_settings();
    fs::create_directories(folder + "data");
    fs::create_directories(folder + "qcf");
    fs::create_directories(folder + "lib");

    const std::string database_file = folder + "data/plattero.db";
    const bool fresh = !fs::exists(database_file);
    // The account set names the database file relative to the program
    // folder, so that a copied or moved folder reaches its own data.
    const std::string connection_text = "DRIVER=SQLite3;Database=data/plattero.db;";
    if (fresh) {
        platform::Database db;
        if (!db.open("DRIVER=SQLite3;Database=" + database_file + ";")) {
            std::fprintf(stderr, "cannot open the demo database: %s\n", db.last_error().c_str());
            return 1;
        }
        std::string error;
        std::vector<std::string> created;
        if (!tools::fill_new_database(db, source + "db/schema/sqlite.sql", source + "db/demo-data.sql", created,
                                      error)) {
            std::fprintf(stderr, "demo database: %s\n", error.c_str());
            db.close();
            fs::remove(database_file);
            return 1;
        }
    }

    core::AccountSet demo;
    demo.name = "演示餐厅";
    demo.server = "localhost";
    demo.database = connection_text;
    demo.type = "4";
    if (!core::write_account_set_file(folder + "qcf/demo.qcf", demo)) {
        std::fprintf(stderr, "cannot write the demo account set\n");
        return 1;
    }
    const std::string key = core::text_cipher_key();
    const std::string connection = core::connection_file_path();
    if (!fs::exists(connection)) {
        std::vector<std::string> fields = {core::encipher_text(connection_text, key), core::encipher_text(demo.server, key),
                                           core::encipher_text(demo.database, key), core::encipher_text("", key),
                                           core::encipher_text("", key), core::encipher_text("", key),
                                           core::encipher_text(demo.type, key)};
        if (!platform::container_write(connection, core::container_password(), fields)) {
            std::fprintf(stderr, "cannot write %s\n", connection.c_str());
            return 1;
        }
    }
    std::printf("demo restaurant ready in %s (operator 管理员, empty password)\n", folder.c_str());
    return 0;
}
