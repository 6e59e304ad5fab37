// The built program folder is self-contained: a copy or a moved folder
// reaches its own demo database, and account sets that name a database file
// by its absolute path keep working.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTemporaryDir>
#include <filesystem>

#include "core/account_set_files.h"
#include "core/database_connection.h"
#include "core/login_window.h"
#include "platform/ui.h"
#include "tests/support/window_test.h"

namespace {

namespace fs = std::filesystem;

TEST(EmbeddedDatabasePath, RelativeFilesAreTakenInsideTheProgramFolder) {
    struct Case {
        std::string text, expected;
    };
    const std::string folder = "/opt/店/plattero/";
    const Case cases[] = {
        {"DRIVER=SQLite3;Database=data/plattero.db;", "DRIVER=SQLite3;Database=/opt/店/plattero/data/plattero.db;"},
        {"DRIVER=SQLite3;Database=./data/x.db;Timeout=5000;",
         "DRIVER=SQLite3;Database=/opt/店/plattero/data/x.db;Timeout=5000;"},
        {"Driver={SQLite3 ODBC Driver};database=data/x.db", "Driver={SQLite3 ODBC Driver};database=/opt/店/plattero/data/x.db;"},
        // A braced value stays braced; a ';' in the folder is braced on the way out.
        {"DRIVER=SQLite3;Database={data/a;b.db};", "DRIVER=SQLite3;Database={/opt/店/plattero/data/a;b.db};"},
        // Absolute paths, the in-memory database and URIs stand as written.
        {"DRIVER=SQLite3;Database=/srv/resto.db;", "DRIVER=SQLite3;Database=/srv/resto.db;"},
        {"DRIVER=SQLite3;Database=:memory:;", "DRIVER=SQLite3;Database=:memory:;"},
        {"DRIVER=SQLite3;Database=file:x.db?mode=ro;", "DRIVER=SQLite3;Database=file:x.db?mode=ro;"},
        // Server databases are names, not files.
        {"DRIVER={PostgreSQL ANSI};DATABASE=plattero;SERVER=127.0.0.1;",
         "DRIVER={PostgreSQL ANSI};DATABASE=plattero;SERVER=127.0.0.1;"},
        {"DRIVER={MySQL ODBC 3.51 Driver};DATABASE=data/x;", "DRIVER={MySQL ODBC 3.51 Driver};DATABASE=data/x;"},
        {"DSN=resto;", "DSN=resto;"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(core::with_program_folder_database(c.text, folder), c.expected) << c.text;
    EXPECT_EQ(core::connection_texts(core::product_custom, {"", "DRIVER=SQLite3;Database=data/p.db;", "", "", ""},
                                     folder)[0],
              "DRIVER=SQLite3;Database=/opt/店/plattero/data/p.db;");
}

class ProgramFolderCopy : public test::WindowTest {
protected:
    void TearDown() override {
        platform::set_program_folder(folder());
        test::WindowTest::TearDown();
    }
    // Logs in through the demo account set of the program folder at path the
    // way the login window does, and gives the operators it lists.
    std::vector<std::string> operators_listed_from(const std::string& path) {
        platform::set_program_folder(path);
        test::Shown<core::LoginWindow> login;
        std::vector<std::string> names;
        for (int i = 0; i < login.姓名组合框->count(); ++i) names.push_back(platform::ss(login.姓名组合框->itemText(i)));
        return names;
    }
    // A connection through the account set chosen at login.
    void add_operator_through_account_set(const std::string& path, const std::string& name) {
        platform::set_program_folder(path);
        { core::LoginWindow login; }
        platform::Database db;
        ASSERT_TRUE(core::open_account_database(db));
        ASSERT_TRUE(db.execute("insert into list_user_info ([NUMER],[USERNAME],[USERPASS],[USERTYPE]) values (?,?,?,?);",
                               {"201299999999", name, "", "管理员"}))
            << db.last_error();
    }
};

TEST_F(ProgramFolderCopy, ACopiedFolderUsesItsOwnDemoDatabase) {
    const fs::path built = PLATTERO_PROGRAM_FOLDER;
    ASSERT_TRUE(fs::exists(built / "qcf") && fs::exists(built / "data")) << built;
    QTemporaryDir place;
    const fs::path original = fs::path(place.path().toStdString()) / "原件";
    const fs::path copy = fs::path(place.path().toStdString()) / "副本";
    fs::copy(built, original, fs::copy_options::recursive);
    fs::copy(original, copy, fs::copy_options::recursive);
    const std::string original_folder = original.string() + "/";
    const std::string copy_folder = copy.string() + "/";

    const auto before = operators_listed_from(original_folder);
    ASSERT_FALSE(before.empty());
    add_operator_through_account_set(copy_folder, "只在副本");
    const auto in_copy = operators_listed_from(copy_folder);
    EXPECT_NE(std::find(in_copy.begin(), in_copy.end(), "只在副本"), in_copy.end());
    EXPECT_EQ(operators_listed_from(original_folder), before);

    // Moved away from where it was made, with the original gone, the copy
    // still reaches its own data.
    fs::remove_all(original);
    const fs::path moved = fs::path(place.path().toStdString()) / "搬走" / "plattero";
    fs::create_directories(moved.parent_path());
    fs::rename(copy, moved);
    EXPECT_EQ(operators_listed_from(moved.string() + "/"), in_copy);
    EXPECT_FALSE(fs::exists(original));
}

TEST_F(ProgramFolderCopy, AnAbsoluteDatabasePathKeepsWorking) {
    QTemporaryDir place;
    const fs::path elsewhere = fs::path(place.path().toStdString()) / "共享" / "resto.db";
    fs::create_directories(elsewhere.parent_path());
    fs::copy_file(fs::path(PLATTERO_PROGRAM_FOLDER) / "data" / "plattero.db", elsewhere);
    const std::string program = place.path().toStdString() + "/prog/";
    fs::create_directories(program + "qcf");
    fs::create_directories(program + "lib");
    fs::copy_file(fs::path(folder()) / "lib" / "Connect.dat", program + "lib/Connect.dat");
    ASSERT_TRUE(core::write_account_set_file(
        program + "qcf/shop.qcf", {"店", "localhost", "DRIVER=SQLite3;Database=" + elsewhere.string() + ";", "", "", "",
                                   "4", 0}));
    add_operator_through_account_set(program, "绝对路径");
    const auto names = operators_listed_from(program);
    EXPECT_NE(std::find(names.begin(), names.end(), "绝对路径"), names.end());
    EXPECT_FALSE(fs::exists(program + "data"));
}

}  // namespace
