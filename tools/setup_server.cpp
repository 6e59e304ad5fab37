// Sets up a restaurant's database on a PostgreSQL or MariaDB/MySQL server
// for tills that share it: creates the tables of db/schema/ in an existing
// empty database, writes the built-in administrator (and, with --demo, the
// demo restaurant's rows), and writes an account set for that database into
// a program folder's qcf/, so that the program offers it at the next login.
//
// Usage: plattero_setup_server <postgresql|mariadb> --server HOST --port N
//            --database NAME --user USER [--password TEXT] --program-folder DIR
//            [--name ACCOUNT-SET-NAME] [--demo] --source SOURCE-FOLDER
//
//        plattero_setup_server <postgresql|mariadb> --add-indexes --server HOST
//            --port N --database NAME --user USER [--password TEXT] --source SOURCE-FOLDER
//        plattero_setup_server sqlite --add-indexes --database FILE --source SOURCE-FOLDER
//
// With --add-indexes it works on a restaurant's existing database instead:
// it creates the indexes of db/schema/ that the database lacks, and nothing
// else (no table, no row, no account set); run again, it finds them all and
// creates none. It refuses when the database lacks the program's tables.
//
// The account set's name is what the login window lists, so it is refused
// when any account-set file of the folder's qcf/ holds that name already,
// whatever the file is called; the new file is named after the account set,
// with "-2", "-3", ... added when a file of that name exists.
//
// It changes nothing when it refuses: when the program folder has no
// lib/Connect.dat or already holds an account set of that name, when the server
// cannot be reached (the driver's message is shown), when the database
// already holds any of the program's tables, or when a statement fails
// (whatever it created is rolled back or dropped again).
#include <QCommandLineParser>
#include <QCoreApplication>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "backoffice/data_maintenance.h"
#include "core/account_set_files.h"
#include "core/database_connection.h"
#include "core/globals.h"
#include "core/program_settings.h"
#include "platform/database.h"
#include "platform/ui.h"
#include "tools/restaurant_database.h"

namespace {

namespace fs = std::filesystem;

struct Engine {
    const char* name;
    int product;
    const char* list_tables;  // the tables of the connection's own schema
};

const Engine engines[] = {
    {"postgresql", core::product_postgresql,
     "select [table_name] from [information_schema].[tables] where [table_schema] = current_schema()"},
    {"mariadb", core::product_mysql,
     "select [table_name] from [information_schema].[tables] where [table_schema] = database()"},
};

void say(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }

int refuse(const std::string& text) {
    say("refused, nothing changed: " + text);
    return 1;
}

// Which driver said it, without the password the connection text carries.
std::string driver_message(const std::string& connection_text, std::string message) {
    const auto driver = connection_text.find("DRIVER={");
    const auto end = connection_text.find('}', driver);
    while (!message.empty() && std::isspace(static_cast<unsigned char>(message.back()))) message.pop_back();
    if (driver != std::string::npos && end != std::string::npos)
        message = connection_text.substr(driver + 8, end - driver - 8) + ": " + message;
    return message;
}

// Connects as the program will: the product's connection texts in order.
// False with the drivers' messages in error.
bool connect_to_server(platform::Database& db, const Engine& engine, const core::AccountSet& set,
                       const std::string& folder, std::string& error) {
    std::vector<std::string> driver_messages;
    for (const std::string& connection_text : core::connection_texts(
             engine.product, {set.server, set.database, set.user, set.password, set.port, {}}, folder)) {
        if (db.open(connection_text)) return true;
        driver_messages.push_back(driver_message(connection_text, db.last_error()));
    }
    error = "cannot connect to database " + set.database + " on " + set.server + ":" + set.port + " as " + set.user +
            ":";
    for (const std::string& message : driver_messages) error += "\n  " + message;
    return false;
}

// --add-indexes: the schema's missing indexes added to an existing database.
int add_indexes(platform::Database& db, const std::string& engine, const std::string& schema_file,
                const std::string& database) {
    std::vector<std::string> added, present;
    std::string error;
    if (!tools::add_missing_indexes(db, engine, schema_file, added, present, error))
        return refuse("database " + database + ": " + error);
    std::string names;
    for (const std::string& name : added) names += " " + name;
    std::printf("database %s: %zu indexes added%s%s, %zu present already; no row changed\n", database.c_str(),
                added.size(), added.empty() ? "" : ":", names.c_str(), present.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Creates a restaurant database on a PostgreSQL or MariaDB server and writes its account set.");
    parser.addHelpOption();
    parser.addPositionalArgument("engine", "postgresql or mariadb");
    const QCommandLineOption server_option("server", "database server host name or address", "host");
    const QCommandLineOption port_option("port", "database server port", "port");
    const QCommandLineOption database_option("database", "an existing, empty database", "name");
    const QCommandLineOption user_option("user", "database user", "user");
    const QCommandLineOption password_option("password", "database user's password (default: empty)", "password");
    const QCommandLineOption folder_option("program-folder", "program folder whose qcf/ gets the account set",
                                           "folder");
    const QCommandLineOption name_option("name", "account-set name shown at login (default: the database name)",
                                         "name");
    const QCommandLineOption demo_option("demo", "also write the demo restaurant's rows");
    const QCommandLineOption source_option("source", "source folder holding db/", "folder");
    const QCommandLineOption add_indexes_option(
        "add-indexes", "on an existing restaurant database: create the schema's indexes it lacks, nothing else");
    parser.addOptions({server_option, port_option, database_option, user_option, password_option, folder_option,
                       name_option, demo_option, source_option, add_indexes_option});
    parser.process(app);

    auto text = [&](const QCommandLineOption& option) { return parser.value(option).toStdString(); };
    // Names the first of the options that was not given; false when all were.
    auto missing = [&](const std::vector<const QCommandLineOption*>& required) {
        for (const auto* option : required) {
            if (text(*option).empty()) {
                say("--" + option->names().front().toStdString() + " is missing (see --help)");
                return true;
            }
        }
        return false;
    };
    // The server's account set as the options give it.
    auto server_account_set = [&] {
        core::AccountSet set;
        set.server = text(server_option);
        set.port = text(port_option);
        set.database = text(database_option);
        set.user = text(user_option);
        set.password = text(password_option);
        return set;
    };
    const QStringList positional = parser.positionalArguments();
    const std::string engine_name = positional.size() == 1 ? positional.front().toStdString() : "";
    const bool adding_indexes = parser.isSet(add_indexes_option);
    const Engine* engine = nullptr;
    for (const Engine& e : engines)
        if (engine_name == e.name) engine = &e;

    if (adding_indexes && (engine || engine_name == "sqlite")) {
        std::vector<const QCommandLineOption*> required = {&database_option, &source_option};
        if (engine) required.insert(required.end(), {&server_option, &port_option, &user_option});
        if (missing(required)) return 2;
        const std::string schema_file = fs::absolute(text(source_option)).string() + "/db/schema/" + engine_name + ".sql";
        if (!fs::is_regular_file(schema_file)) return refuse("no file " + schema_file);
        platform::Database db;
        if (engine) {
            std::string error;
            if (!connect_to_server(db, *engine, server_account_set(), {}, error)) return refuse(error);
        } else {
            // The driver would create a database file that is not there.
            const std::string file = text(database_option);
            if (!fs::is_regular_file(file)) return refuse("no database file " + file);
            if (!db.open("DRIVER=SQLite3;Database=" + core::connection_value(file) + ";"))
                return refuse("cannot open " + file + ": " + db.last_error());
        }
        return add_indexes(db, engine_name, schema_file, text(database_option));
    }
    if (!engine) {
        say(adding_indexes ? "give the engine: sqlite, postgresql or mariadb (see --help)"
                           : "give the engine: postgresql or mariadb (see --help)");
        return 2;
    }
    if (missing({&server_option, &port_option, &database_option, &user_option, &folder_option, &source_option}))
        return 2;

    core::AccountSet set = server_account_set();
    set.type = std::to_string(engine->product);
    set.name = parser.isSet(name_option) ? text(name_option) : set.database;
    if (set.name.empty() || set.name.find('/') != std::string::npos)
        return refuse("the account-set name must be a non-empty text without \"/\"");

    const std::string source = fs::absolute(text(source_option)).string() + "/";
    const std::string schema_file = source + "db/schema/" + engine->name + ".sql";
    const std::string demo_file = parser.isSet(demo_option) ? source + "db/demo-data.sql" : "";
    for (const std::string& file : {schema_file, demo_file}) {
        if (!file.empty() && !fs::is_regular_file(file)) return refuse("no file " + file);
    }

    // The program folder's own settings (cipher key, container password,
    // initial administrator password) apply to what is written for it.
    const std::string folder = fs::absolute(text(folder_option)).lexically_normal().string() + "/";
    platform::set_program_folder(folder);
    core::load_program_settings();
    if (!fs::is_regular_file(core::connection_file_path()))
        return refuse(folder + " is not a program folder: it has no lib/Connect.dat");
    // The login window lists the account sets by the names inside the files,
    // so a name that any file of qcf/ holds already is taken, whatever that
    // file is called; the new file gets a file name of its own.
    const std::string account_set_folder = folder + "qcf";
    if (const auto holder = tools::account_set_file_holding(account_set_folder, set.name))
        return refuse("the program folder has an account set named \"" + set.name + "\" already, in " + *holder +
                      "; give the new one a name of its own with --name");
    const std::string account_set_file = tools::unused_account_set_file(account_set_folder, set.name);

    platform::Database db;
    std::string connect_error;
    if (!connect_to_server(db, *engine, set, folder, connect_error)) return refuse(connect_error);

    auto listed = db.query(engine->list_tables);
    if (listed->failed()) return refuse("cannot list the database's tables: " + db.last_error());
    std::set<std::string> existing;
    for (; !listed->is_after_last(); listed->move_next()) existing.insert(listed->read_field(1).text());
    listed->close_recordset();
    std::string present;
    for (const std::string& table : backoffice::maintenance_tables())
        if (existing.count(table)) present += " " + table;
    if (!present.empty()) return refuse("database " + set.database + " already holds the tables" + present);

    // One transaction where the server keeps table creation in it
    // (PostgreSQL); elsewhere every created table is dropped again on a
    // failure.
    std::vector<std::string> created;
    std::string error;
    bool done = db.begin_transaction() &&
                tools::fill_new_database(db, schema_file, demo_file, created, error);
    if (done) {
        std::error_code ignored;
        fs::create_directories(account_set_folder, ignored);
        // Another set-up may have written into qcf/ while this one worked on
        // the database.
        if (tools::account_set_file_holding(account_set_folder, set.name)) {
            error = "an account set named \"" + set.name + "\" appeared in " + account_set_folder + " meanwhile";
            done = false;
        } else if (fs::exists(fs::symlink_status(account_set_file, ignored))) {
            error = account_set_file + " appeared meanwhile";
            done = false;
        }
    }
    bool file_written = false;
    if (done && !(file_written = core::write_account_set_file(account_set_file, set))) {
        error = "cannot write " + account_set_file;
        done = false;
    }
    if (done && !db.commit()) {
        error = "commit: " + db.last_error();
        done = false;
    }
    if (!done) {
        if (error.empty()) error = db.last_error();
        if (db.in_transaction()) db.rollback();
        std::error_code ignored;
        if (file_written) fs::remove(account_set_file, ignored);
        const std::vector<std::string> left = tools::drop_tables(db, created);
        say("refused: " + error);
        if (left.empty()) {
            say("nothing changed: every table it created was removed again");
        } else {
            std::string names;
            for (const std::string& table : left) names += " " + table;
            say("these tables could not be dropped again; drop them by hand:" + names);
        }
        return 1;
    }
    std::printf("database %s on %s:%s set up: %zu tables, operator 管理员%s\n", set.database.c_str(),
                set.server.c_str(), set.port.c_str(), created.size(),
                demo_file.empty() ? "" : ", demo restaurant");
    std::printf("account set \"%s\" written to %s\n", set.name.c_str(), account_set_file.c_str());
    return 0;
}
