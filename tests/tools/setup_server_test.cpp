// The server set-up command on the test's PostgreSQL and MariaDB server:
// on an empty database it gives a restaurant that a copied program folder
// logs in to through the written account set and settles a seating on; two
// program folders on that database see each other's tables; and each
// refusal leaves the database, and the program folder, as they were. On
// every engine, --add-indexes gives an existing restaurant database the
// schema's indexes it lacks without changing a row, and nothing on a second
// run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/account_set_files.h"
#include "core/database_connection.h"
#include "core/decimal.h"
#include "core/globals.h"
#include "core/login_window.h"
#include "app/main_window.h"
#include "platform/ui.h"
#include "tests/support/modal_driver.h"
#include "tests/support/recording_printer.h"
#include "tests/support/seating_rows.h"
#include "tests/support/test_database.h"
#include "tests/support/window_test.h"

namespace {

namespace fs = std::filesystem;
using core::Decimal;
using test::ModalDriver;
using test::click;
using test::press;
using test::type_into;

// The exit code stays -1 for a command that timed out or crashed, so a test that expects 0 or 1
// fails in both cases.
struct CommandRun {
    int exit_code = -1;
    std::string out, err;
};

// Serves both as the --name argument and as the stem of the file the tests expect in qcf/, here
// 分店.qcf.
constexpr const char* account_set_name = "分店";

// A command run to its end with the build folder handed to the scripts.
CommandRun run_command(const std::string& program, const std::vector<std::string>& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PLATTERO_BUILD_DIR", PLATTERO_BUILD_FOLDER);
    process.setProcessEnvironment(environment);
    QStringList list;
    for (const std::string& a : arguments) list << QString::fromStdString(a);
    process.start(QString::fromStdString(program), list);
    CommandRun result;
    // Two minutes is the bound. A command that could not be started also ends up here, since
    // waitForFinished returns false for it too. After a timeout the child is killed and waited
    // for, so that it no longer works on the database while the test goes on.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << program << " did not finish";
        return result;
    }
    // After a crash exitCode() has no meaning, so -1 stands in for it.
    result.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput().toStdString();
    result.err = process.readAllStandardError().toStdString();
    return result;
}

// The set-up command as the README gives it.
CommandRun run_setup_script(const std::vector<std::string>& arguments) {
    // The script is handed to bash as an argument, so it needs no execute permission of its own.
    std::vector<std::string> command = {std::string(PLATTERO_SOURCE_DIR) + "/scripts/setup-server.sh"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return run_command("bash", command);
}

// Fixture that starts with none of the program's tables in the server's database. It runs the
// set-up command on copies of the program folder, then works the program through its own windows:
// log_in_from opens a main window, open_table_and_order and settle act on its board, and
// picture_of reads the result. The program folder is a process-wide setting, so the helpers that
// act for a till set it first.
class ServerSetupTest : public test::WindowTest {
protected:
    void SetUp() override {
        test::WindowTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone; without this check
        // the code below would use a connection that may not be open.
        if (HasFatalFailure()) return;
        // The skip leaves SetUp at once, but TearDown still runs. emptied_ is false then, so the
        // schema is not loaded again.
        if (engine() == "sqlite") GTEST_SKIP() << "the set-up command is for database servers";
        ASSERT_TRUE(place_.isValid());
        for (const std::string& table : test::program_tables())
            ASSERT_TRUE(db().execute("DROP TABLE IF EXISTS [" + table + "]")) << db().last_error();
        // Tells TearDown to load the schema again. ensure_schema does its work once per run and
        // would not bring the dropped tables back for later tests.
        emptied_ = true;
    }
    void TearDown() override {
        // The windows go first, while the test's connection and the program folders they were
        // opened from still exist.
        close_main_windows();
        // The other tests find the schema as the test run loaded it.
        if (emptied_) {
            // load_schema reports by throwing. The exception is turned into a test failure here so
            // that the base TearDown still runs.
            try {
                test::load_schema(db());
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
        }
        test::WindowTest::TearDown();
    }

    std::string engine() const { return test::test_engine(); }
    // The number the program uses for the engine in an account set's type and in
    // current_database_type. MariaDB goes by the MySQL one.
    int product() const { return engine() == "postgresql" ? core::product_postgresql : core::product_mysql; }

    // A copy of the built program folder, as a till gets it.
    std::string program_folder(const std::string& name) {
        // The copy lies under place_, apart from the program folder of WindowTest. A name can be
        // used once per test, since fs::copy throws on a file that exists already. The returned
        // path ends in "/" because callers append names such as "qcf/" to it.
        const fs::path copy = fs::path(place_.path().toStdString()) / name;
        fs::copy(PLATTERO_PROGRAM_FOLDER, copy, fs::copy_options::recursive);
        return copy.string() + "/";
    }
    // The positions matter to the tests: the engine comes first and the account-set name last, and
    // two tests replace them through front() and back().
    std::vector<std::string> server_arguments(const std::string& folder, const std::string& password) {
        const test::TestServer s = test::test_server();
        return {engine(),  "--server", s.server, "--port",           s.port,  "--database", s.database,
                "--user",  s.user,     "--password", password, "--program-folder", folder, "--name", account_set_name};
    }
    std::vector<std::string> server_arguments(const std::string& folder) {
        return server_arguments(folder, test::test_server().password);
    }
    // The set-up command as the README gives it.
    CommandRun run_script(const std::vector<std::string>& arguments) { return run_setup_script(arguments); }
    // The tool itself, on db/ files of a source folder of the test's own.
    CommandRun run_tool(std::vector<std::string> arguments, const std::string& source) {
        // The tool is started directly, without the script, so that --source can point at db/
        // files the test has prepared.
        arguments.push_back("--source");
        arguments.push_back(source);
        return run(std::string(PLATTERO_BUILD_FOLDER) + "/plattero_setup_server", arguments);
    }
    CommandRun run(const std::string& program, const std::vector<std::string>& arguments) {
        return run_command(program, arguments);
    }

    // The program's tables the database holds, by trying each.
    std::vector<std::string> tables_present() {
        std::vector<std::string> present;
        for (const std::string& table : test::program_tables()) {
            // A query that fails counts as an absent table. The names come out in the order of
            // program_tables(), so a test can compare the two lists directly.
            auto rs = db().query("select count(*) from [" + table + "]");
            if (!rs->failed()) present.push_back(table);
        }
        return present;
    }
    // Returns the first column of the first row as text; columns are counted from 1. A failed
    // query is reported with its statement, and the test goes on.
    std::string value(const std::string& sql, const platform::DbParams& params = {}) {
        auto rs = db().query(sql, params);
        EXPECT_FALSE(rs->failed()) << sql << ": " << db().last_error();
        return rs->read_field(1).text();
    }

    // Logs in from the program folder through the login window: the account
    // set chosen in 帐套组合框, then its only operator chosen in 姓名组合框
    // (a refilled operator list has none chosen), an empty password, 登录.
    app::MainWindow* log_in_from(const std::string& folder, const std::string& name = account_set_name) {
        // Must come before the window is built, because the window finds its account sets in the
        // program folder set at that time.
        platform::set_program_folder(folder);
        auto* login = new test::Shown<core::LoginWindow>();
        // The login window is expected to delete itself after a login. The guard turns null when
        // it does, which tells the two outcomes apart further down.
        QPointer<core::LoginWindow> guard(login);
        // The text has to match the combo box exactly, with the server in angle brackets and a
        // blank at the end: 分店 on the server db1 is offered as "分店<db1> ".
        const QString item =
            QString::fromStdString(name) + "<" + QString::fromStdString(test::test_server().server) + "> ";
        const int index = login->帐套组合框->findText(item);
        EXPECT_GE(index, 0) << "the login window does not offer " << item.toStdString();
        if (index < 0) {
            delete login;
            return nullptr;
        }
        login->帐套组合框->setCurrentIndex(index);
        // Qt sends activated for a user's choice but not for setCurrentIndex, so it is emitted by
        // hand to run what the window does on a choice.
        emit login->帐套组合框->activated(index);
        EXPECT_EQ(login->姓名组合框->count(), 1);
        EXPECT_EQ(login->姓名组合框->currentIndex(), -1);
        login->姓名组合框->setCurrentIndex(0);
        emit login->姓名组合框->activated(0);
        EXPECT_EQ(login->姓名组合框->currentText().toStdString(), "管理员");
        login->登录按钮->click();
        // deleteLater takes effect in an event loop, and none is running here. Sending the
        // deferred deletions by hand lets the closed login window go before the guard is looked
        // at.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(guard.isNull()) << "the login window is still open";
        // Does nothing when the window is gone already; otherwise it removes the leftover window,
        // so that it does not reach into later steps.
        delete guard.data();
        app::MainWindow* opened = nullptr;
        // Windows of earlier logins are still open when a test works with two tills, so the new
        // one is recognised by not being in known_ yet.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* main = qobject_cast<app::MainWindow*>(w); main && !known_.contains(main)) opened = main;
        EXPECT_NE(opened, nullptr) << "no main window after the login";
        if (opened) known_.append(opened);
        return opened;
    }
    void close_main_windows() {
        // A window that was destroyed in the meantime has left a null pointer here, and deleting
        // that is harmless.
        for (auto& main : known_) delete main.data();
        known_.clear();
    }

    // The board item of a table: its name with the table's description.
    static QListWidgetItem* board_item(app::MainWindow& window, const char* table) {
        // The bracket belongs to the search: "A01(" finds the item of table A01 but not that of a
        // table A012. No match and several matches both give nullptr.
        const auto found = window.超级图表框->findItems(QString::fromUtf8(table) + "(", Qt::MatchStartsWith);
        return found.size() == 1 ? found.front() : nullptr;
    }
    // The status picture of a table on the board: 0 free, 2 in use.
    static int picture_of(app::MainWindow& window, const char* table) {
        QListWidgetItem* item = board_item(window, table);
        if (!item) return -1;
        // Copies of one QIcon share their cache key, so comparing keys tells which of the four
        // status pictures the item carries. -1 means that the table is not on the board or shows
        // none of them.
        for (int i = 0; i < 4; ++i)
            if (item->icon().cacheKey() == window.status_picture(i).cacheKey()) return i;
        return -1;
    }
    static void double_click_table(app::MainWindow& window, const char* table) {
        QListWidgetItem* item = board_item(window, table);
        ASSERT_NE(item, nullptr) << "no table " << table << " on the board";
        test::double_click_item(*window.超级图表框, item->text());
    }

    // At the board of a program folder: a double click on the free table,
    // Yes, a dish and a drink ordered by double clicks, the open-table
    // window closed.
    void open_table_and_order(const std::string& folder, app::MainWindow& main, const char* table) {
        // Two main windows can be open in this one process, so the folder is switched to the till
        // that acts before its board is touched.
        platform::set_program_folder(folder);
        ModalDriver driver;
        // Registered before the double click that opens the window. The rows are found by the text
        // of a column, not by their position.
        driver.on("OpenTableOrderWindow", [&](QWidget& w) {
            test::double_click_row(w, "点菜品超级列表框", "菜品名称", "红烧肉");
            test::double_click_row(w, "点酒水超级列表框", "酒水名称", "纯生啤酒");
            click(w, "按钮3");
        });
        driver.run([&] { double_click_table(main, table); });
        EXPECT_FALSE(driver.gave_up());
    }
    // At the board of a program folder: the table in use double-clicked,
    // its seating checked out and paid with 100.
    void settle(const std::string& folder, app::MainWindow& main, const char* table) {
        platform::set_program_folder(folder);
        ModalDriver driver;
        // OpenTableOrderWindow is registered twice because it is met twice: the first handler
        // selects the table and starts the checkout, the last one closes the window after the
        // payment. The checkout and payment handlers belong between them in that order.
        driver.on("OpenTableOrderWindow", [&](QWidget& w) {
                  test::click_row(w, "房桌超级框", "席桌", table);
                  click(w, "结账按钮");
              })
            .on("CheckoutWindow",
                [](QWidget& w) {
                    type_into(w, "实收编辑框", "");
                    press(w, "实收编辑框", Qt::Key_Return);
                })
            .on("PaymentWindow",
                [](QWidget& w) {
                    type_into(w, "销售付款编辑框1", "100");
                    press(w, "销售付款编辑框1", Qt::Key_Return);
                })
            .on("OpenTableOrderWindow", [](QWidget& w) { click(w, "按钮3"); });
        driver.run([&] { double_click_table(main, table); });
        EXPECT_FALSE(driver.gave_up());
    }

    // An account set of the given name on some other database.
    static void write_account_set(const std::string& path, const std::string& name) {
        // Name and path are independent, so a test can store the name 分店 in a file called 总店.qcf.
        // The connection values are mere filler, and the type is PostgreSQL's whichever engine is
        // under test.
        core::AccountSet set;
        set.name = name;
        set.server = "192.168.1.20";
        set.database = "other";
        set.user = "other";
        set.port = "5432";
        set.type = std::to_string(core::product_postgresql);
        ASSERT_TRUE(core::write_account_set_file(path, set)) << path;
    }
    // The files of a program folder's qcf/ with their bytes.
    static std::map<std::string, std::string> account_set_files(const std::string& folder) {
        // Keyed by file name, so comparing two of these maps finds an added, a missing and a
        // changed file alike. The files are opened in binary mode to get their bytes unchanged.
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(folder + "qcf")) {
            std::ifstream in(entry.path(), std::ios::binary);
            files[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
        }
        return files;
    }
    // The account-set name the file holds, read as the login window reads it.
    static std::string name_in(const std::string& path) {
        core::AccountSet set;
        // The text in brackets stands for a file that is no account set, so a comparison fails
        // with a readable message.
        if (!core::read_account_set_file(path, set)) return "(unreadable)";
        return set.name;
    }

    // Holds the copied program folders and the prepared source folders. As a member it lasts until
    // the fixture is destroyed, which is after TearDown has closed the windows.
    QTemporaryDir place_;
    bool emptied_ = false;
    // The main windows opened by log_in_from, which close_main_windows deletes. They are guarded
    // pointers because a window may be destroyed by other means first.
    QList<QPointer<app::MainWindow>> known_;
};

// Follows the whole way of a new till: set-up with demo rows, the rows and the account-set file it
// leaves, the login through that file, and one seating from the order to the payment.
TEST_F(ServerSetupTest, AnEmptyDatabaseBecomesARestaurantThatTheWrittenAccountSetLogsInToAndSettlesIn) {
    const std::string till = program_folder("收银一");
    std::vector<std::string> arguments = server_arguments(till);
    arguments.push_back("--demo");
    const CommandRun run = run_script(arguments);
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;

    EXPECT_EQ(tables_present(), test::program_tables());
    // The set-up leaves exactly one operator, on which log_in_from relies when it takes the first
    // entry of the operator list.
    EXPECT_EQ(value("select count(*) from list_user_info"), "1");
    EXPECT_EQ(value("select [USERNAME] from list_user_info"), "管理员");
    EXPECT_EQ(value("select [UMAUSER] from list_user_type where [CATEGORY]=?", {"管理员"}), "Y");
    EXPECT_EQ(value("select count(*) from list_xedesk_cate"), "12");
    EXPECT_EQ(value("select [VULTEMALUE] from list_system_info where [ULTEM]=?", {"企业名称"}), "Mirvane餐饮示范店");

    platform::set_program_folder(till);
    core::AccountSet written;
    // Read back with the program's own reader, so the test checks what a till will see and not
    // merely that a file exists.
    ASSERT_TRUE(core::read_account_set_file(till + "qcf/" + account_set_name + ".qcf", written));
    const test::TestServer s = test::test_server();
    EXPECT_EQ(written.name, account_set_name);
    EXPECT_EQ(written.server, s.server);
    EXPECT_EQ(written.database, s.database);
    EXPECT_EQ(written.user, s.user);
    EXPECT_EQ(written.password, s.password);
    EXPECT_EQ(written.port, s.port);
    EXPECT_EQ(written.type, std::to_string(product()));

    app::MainWindow* main = log_in_from(till);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(core::current_database_type, product());
    EXPECT_EQ(core::current_user_name, "管理员");
    EXPECT_EQ(picture_of(*main, "A01"), 0);

    // Has to exist before the settlement, so that the bill goes to the recorder. The last check of
    // the test expects exactly one print job from the whole seating.
    test::ScopedRecordingPrinter printer;
    open_table_and_order(till, *main, "A01");
    EXPECT_EQ(picture_of(*main, "A01"), 2);
    settle(till, *main, "A01");
    EXPECT_EQ(picture_of(*main, "A01"), 0);
    EXPECT_EQ(value("select [STATUS] from list_booking_desk where [CATEGORY]=?", {"A01"}), "W");
    // Compared as a number, because engines may write the same amount with different decimals,
    // such as 56 and 56.00. The drink stock below is compared in the same way.
    EXPECT_EQ(Decimal::parse(value("select [TOTALCO] from list_booking_desk")), Decimal(56));
    EXPECT_EQ(value("select [CASHIER] from list_booking_desk"), "管理员");
    EXPECT_EQ(value("select [STATUS] from list_xedesk_cate where [CATEGORY]=?", {"A01"}), "K");
    EXPECT_EQ(Decimal::parse(value("select [AMOUNT] from list_drinks_num where [DRINKNAME]=?", {"纯生啤酒"})),
              Decimal(95));
    EXPECT_EQ(printer.printer.started, 1);
}

// Opens a seating at one till and settles it at the other. The board that did not act must keep
// its old picture until it is refreshed, in both directions.
TEST_F(ServerSetupTest, TwoProgramFoldersOnOneDatabaseSeeEachOthersTablesAfterABoardReload) {
    const std::string first = program_folder("收银一");
    const std::string second = program_folder("前台");
    std::vector<std::string> arguments = server_arguments(first);
    arguments.push_back("--demo");
    const CommandRun run = run_script(arguments);
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    // The further till gets the account-set file copied into its qcf/.
    const std::string file = std::string("qcf/") + account_set_name + ".qcf";
    // Running the set-up command for the second folder would be refused, because the database
    // holds the program's tables by now.
    fs::copy_file(first + file, second + file);

    // Both tills log in before the seating is opened, so both boards start with B01 free and a
    // later difference comes from the missing reload.
    app::MainWindow* at_first = log_in_from(first);
    app::MainWindow* at_second = log_in_from(second);
    ASSERT_TRUE(at_first && at_second);
    EXPECT_EQ(picture_of(*at_second, "B01"), 0);

    test::ScopedRecordingPrinter printer;
    open_table_and_order(first, *at_first, "B01");
    EXPECT_EQ(picture_of(*at_first, "B01"), 2);
    EXPECT_EQ(picture_of(*at_second, "B01"), 0);  // not yet reloaded
    // The refresh runs for the second till, so its folder has to be the current one.
    platform::set_program_folder(second);
    at_second->handle_refresh_click();
    EXPECT_EQ(picture_of(*at_second, "B01"), 2);

    settle(second, *at_second, "B01");
    EXPECT_EQ(picture_of(*at_second, "B01"), 0);
    EXPECT_EQ(picture_of(*at_first, "B01"), 2);
    platform::set_program_folder(first);
    at_first->handle_refresh_click();
    EXPECT_EQ(picture_of(*at_first, "B01"), 0);
    EXPECT_EQ(value("select [STATUS] from list_booking_desk where [CATEGORY]=?", {"B01"}), "W");
}

// Runs one refusal after another, each on an emptied database and a fresh program folder. It then
// compares the tables and the list of account sets with the state just before the command.
TEST_F(ServerSetupTest, EveryRefusalLeavesTheDatabaseAndTheProgramFolderAsTheyWere) {
    // A source folder whose demo rows end in a statement that fails, after
    // every table and row before it has been written.
    const fs::path source = fs::path(place_.path().toStdString()) / "source";
    fs::create_directories(source);
    // "source" keeps the db/ files as they are, for the refusals that do not depend on them;
    // "broken" is a copy of it that gets the failing row.
    fs::copy(fs::path(PLATTERO_SOURCE_DIR) / "db", source / "db", fs::copy_options::recursive);
    fs::path broken = fs::path(place_.path().toStdString()) / "broken";
    fs::copy(source, broken, fs::copy_options::recursive);
    {
        // The stream is closed at the end of this block, so the added line is on disk before the
        // tool reads the file.
        std::ofstream rows(broken / "db" / "demo-data.sql", std::ios::app);
        // The invented column name comes back in the error message, which is where the case looks
        // for it.
        rows << "INSERT INTO [list_xedesk_cate] ([NOSUCHCOLUMN]) VALUES ('x');\n";
    }
    const std::string account_set = std::string("qcf/") + account_set_name + ".qcf";

    // Preparation and command are functions because they need the path of the program folder,
    // which is made inside the loop.
    struct Case {
        const char* what;
        std::function<void(const std::string& folder)> before;  // prepares database and folder
        std::function<CommandRun(const std::string& folder)> command;
        std::string says;                 // in the command's messages
        std::vector<std::string> tables;  // present afterwards
    };
    // The refusal of a wrong password is worded by the server, so the expected text depends on the
    // engine.
    const std::string postgresql_denied = "password authentication failed";
    const std::string mariadb_denied = "Access denied";
    const std::vector<Case> cases = {
        {"the database holds one of the tables",
         [this](const std::string&) {
             // A table of the same name with a single column and a row of its own. If the command
             // dropped, recreated or cleared it, the row "own" would be gone at the end of the
             // case.
             ASSERT_TRUE(db().execute("CREATE TABLE [list_member] ([NUMER] VARCHAR(20))"));
             ASSERT_TRUE(db().execute("INSERT INTO [list_member] ([NUMER]) VALUES (?)", {"own"}));
         },
         [&](const std::string& folder) { return run_script(server_arguments(folder)); }, "list_member",
         {"list_member"}},
        {"the server refuses the password", [](const std::string&) {},
         [&](const std::string& folder) { return run_script(server_arguments(folder, "wrong")); },
         engine() == "postgresql" ? postgresql_denied : mariadb_denied, {}},
        {"a demo row fails after everything else was written", [](const std::string&) {},
         [&](const std::string& folder) {
             // The expected table list of this case is empty, so the tables created before the
             // failing row have to be gone again. On MariaDB a rollback alone would not do that,
             // since CREATE TABLE commits at once there.
             std::vector<std::string> arguments = server_arguments(folder);
             arguments.push_back("--demo");
             return run_tool(arguments, broken.string());
         },
         "NOSUCHCOLUMN", {}},
        {"an account-set file of another name holds the name already",
         [&](const std::string& folder) { write_account_set(folder + "qcf/总店.qcf", account_set_name); },
         [&](const std::string& folder) { return run_tool(server_arguments(folder), source.string()); },
         "总店.qcf", {}},
        {"the folder is no program folder",
         [](const std::string& folder) { fs::remove(folder + "lib/Connect.dat"); },
         [&](const std::string& folder) { return run_tool(server_arguments(folder), source.string()); },
         "lib/Connect.dat", {}},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before may have left a table behind, as the one with list_member does, and the
        // expected lists count on an empty start.
        for (const std::string& table : test::program_tables())
            ASSERT_TRUE(db().execute("DROP TABLE IF EXISTS [" + table + "]"));
        const std::string folder = program_folder("till" + std::to_string(++number));
        c.before(folder);
        const bool had_file = fs::exists(folder + account_set);
        // Taken after the preparation, so a file that the case itself put there or removed belongs
        // to the state to be kept.
        const auto files_before = core::list_account_set_files(folder + "qcf");

        const CommandRun run = c.command(folder);
        EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        // Checked besides the specific text, so that a command that merely broke off with the same
        // words does not pass as a refusal.
        EXPECT_NE(run.err.find("refused"), std::string::npos) << run.err;
        EXPECT_EQ(tables_present(), c.tables);
        EXPECT_EQ(core::list_account_set_files(folder + "qcf"), files_before);
        if (had_file) {
            std::ifstream in(folder + account_set);
            std::string kept;
            in >> kept;
            EXPECT_EQ(kept, "kept");
        }
        if (!c.tables.empty()) EXPECT_EQ(value("select [NUMER] from [list_member]"), "own");
    }
}

// The name inside an account-set file decides whether a name is taken, while the file name decides
// where the new set can be written. The cases set the two against each other, and an accepted set
// must also log in.
TEST_F(ServerSetupTest, AnAccountSetNameIsTakenWhenAnyFileHoldsItWhateverTheFileIsCalled) {
    const std::string demo_name = "演示餐厅";
    struct Case {
        const char* what;
        std::string name;                                       // --name
        std::function<void(const std::string& folder)> before;  // prepares the folder's qcf/
        bool accepted;
        std::string file;  // accepted: the new set's file in qcf/; refused: named in the message
    };
    // In the third case --name is demo. demo.qcf exists but holds the name 演示餐厅, so the name is
    // free and the file name is not, and the new set goes into demo-2.qcf. In the fourth, 分店.qcf
    // holds no account set, so the set goes into 分店-2.qcf.
    const std::vector<Case> cases = {
        {"the demo's set in demo.qcf holds the name", demo_name, [](const std::string&) {}, false, "demo.qcf"},
        {"a file of another name holds the name", account_set_name,
         [](const std::string& folder) { write_account_set(folder + "qcf/总店.qcf", account_set_name); }, false,
         "总店.qcf"},
        {"no set is named demo, though the demo's file is", "demo", [](const std::string&) {}, true, "demo-2.qcf"},
        {"the file named after the set holds no account set", account_set_name,
         [](const std::string& folder) { std::ofstream(folder + "qcf/" + account_set_name + ".qcf") << "kept"; },
         true, std::string(account_set_name) + "-2.qcf"},
        {"no file has the name", account_set_name, [](const std::string&) {}, true,
         std::string(account_set_name) + ".qcf"},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Main windows of the case before still belong to the restaurant whose tables are dropped
        // next.
        close_main_windows();
        for (const std::string& table : test::program_tables())
            ASSERT_TRUE(db().execute("DROP TABLE IF EXISTS [" + table + "]"));
        const std::string folder = program_folder("till" + std::to_string(++number));
        c.before(folder);
        platform::set_program_folder(folder);
        // The first and third cases build on the demo set that the copied program folder brings
        // along, so this is made sure of before the command runs.
        ASSERT_EQ(name_in(folder + "qcf/demo.qcf"), demo_name);
        const auto files_before = account_set_files(folder);

        std::vector<std::string> arguments = server_arguments(folder);
        // Replaces the value of --name, which server_arguments puts last.
        arguments.back() = c.name;
        const CommandRun run = run_script(arguments);

        auto files_after = account_set_files(folder);
        if (!c.accepted) {
            EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
            // A refusal has to name both the wanted name and the file that holds it, so that the
            // reader can find the cause.
            EXPECT_NE(run.err.find("refused, nothing changed"), std::string::npos) << run.err;
            EXPECT_NE(run.err.find(c.name), std::string::npos) << run.err;
            EXPECT_NE(run.err.find(c.file), std::string::npos) << run.err;
            EXPECT_EQ(tables_present(), std::vector<std::string>{});
            EXPECT_EQ(files_after, files_before);
            continue;
        }
        ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
        EXPECT_EQ(tables_present(), test::program_tables());
        // Every file that was there is kept byte for byte; one is added.
        ASSERT_EQ(files_after.count(c.file), 1u) << run.out;
        EXPECT_EQ(files_before.count(c.file), 0u);
        // With the new file taken out, the map must equal the earlier one. That shows in one
        // comparison that the old files kept their bytes and that no second file was added.
        files_after.erase(c.file);
        EXPECT_EQ(files_after, files_before);
        platform::set_program_folder(folder);
        EXPECT_EQ(name_in(folder + "qcf/" + c.file), c.name);
        app::MainWindow* main = log_in_from(folder, c.name);
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(core::current_database_type, product());
    }
}

// Sets up one engine, then repeats the command for the other engine into the same program folder.
// The name is taken there, so the folder and the first database must stay as the first run left
// them.
TEST_F(ServerSetupTest, TheSameAccountSetNameOnASecondEngineIsRefused) {
    const std::string till = program_folder("收银一");
    const CommandRun first = run_script(server_arguments(till));
    ASSERT_EQ(first.exit_code, 0) << first.out << first.err;
    const auto files_before = account_set_files(till);
    const std::string administrators = value("select count(*) from list_user_info");

    // The same command for the other engine, with the same account-set name.
    std::vector<std::string> arguments = server_arguments(till);
    // Only the engine changes; server, port and password remain those of the first. Since the
    // message must name the account-set file, a mere connection error would not satisfy the
    // checks.
    arguments.front() = engine() == "postgresql" ? "mariadb" : "postgresql";
    const CommandRun second = run_script(arguments);
    EXPECT_EQ(second.exit_code, 1) << second.out << second.err;
    EXPECT_NE(second.err.find("refused, nothing changed"), std::string::npos) << second.err;
    EXPECT_NE(second.err.find(std::string(account_set_name) + ".qcf"), std::string::npos) << second.err;
    EXPECT_EQ(account_set_files(till), files_before);
    EXPECT_EQ(tables_present(), test::program_tables());
    // An unchanged count shows that no further operator was written into the first database.
    EXPECT_EQ(value("select count(*) from list_user_info"), administrators);
}

// ---------------------------------------------------------------- --add-indexes

class IndexAdditionTest : public test::DatabaseTest {
protected:
    void TearDown() override {
        // The other tests find the schema as the test run loaded it.
        if (changed_) {
            // Caught so that a failed reload is reported and the base TearDown still runs.
            try {
                test::load_schema(db());
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
        }
        test::DatabaseTest::TearDown();
    }

    // The connection options of the test's database, as the README gives
    // them: the server's, or the SQLite file.
    std::vector<std::string> arguments() {
        if (engine() == "sqlite") {
            const std::string text = test::test_connection_text();
            // Takes the value between "Database=", which is nine characters long, and the next
            // semicolon: "Database=/tmp/t.db;X=1" gives /tmp/t.db. Without a semicolon the rest of
            // the text is taken.
            const auto start = text.find("Database=") + 9;
            return {"sqlite", "--add-indexes", "--database", text.substr(start, text.find(';', start) - start)};
        }
        const test::TestServer s = test::test_server();
        return {engine(), "--add-indexes", "--server", s.server,     "--port",     s.port,
                "--database", s.database,  "--user",   s.user,       "--password", s.password};
    }

    // The names of the indexes db/schema/ creates for the engine.
    std::set<std::string> schema_indexes() {
        std::ifstream in(std::string(PLATTERO_SOURCE_DIR) + "/db/schema/" + engine() + ".sql");
        std::set<std::string> names;
        for (std::string line; std::getline(in, line);) {
            // "CREATE INDEX " is 13 characters long, so the name starts at position 13 and ends
            // before the next blank. The first and last character of that word are its quotes and
            // are cut off. The search goes line by line, so a statement counts when its line
            // begins with exactly these words.
            if (line.rfind("CREATE INDEX ", 0) != 0) continue;
            std::string name = line.substr(13, line.find(' ', 13) - 13);
            names.insert(name.substr(1, name.size() - 2));
        }
        return names;
    }
    // The indexes the database holds that the schema names.
    std::set<std::string> indexes_present() {
        // The engines list their indexes in different places. PostgreSQL and MariaDB are limited
        // to the current schema or database, as a server may hold others with the same index
        // names.
        const std::string sql =
            engine() == "sqlite"       ? "select [name] from [sqlite_master] where [type]='index'"
            : engine() == "postgresql" ? "select [indexname] from [pg_indexes] where [schemaname]=current_schema()"
                                       : "select [index_name] from [information_schema].[statistics] where "
                                         "[table_schema]=database()";
        const std::set<std::string> schema = schema_indexes();
        std::set<std::string> present;
        auto rs = db().query(sql);
        EXPECT_FALSE(rs->failed()) << db().last_error();
        for (; !rs->is_after_last(); rs->move_next())
            if (schema.count(rs->read_field(1).text())) present.insert(rs->read_field(1).text());
        return present;
    }
    void drop_index(const std::string& name, const std::string& table) {
        // Set before the statement runs, so that the schema is loaded again even when the drop
        // fails.
        changed_ = true;
        // MariaDB wants the table named in DROP INDEX; the other two engines find the index by its
        // name alone.
        ASSERT_TRUE(db().execute(engine() == "mariadb" ? "DROP INDEX [" + name + "] ON [" + table + "]"
                                                       : "DROP INDEX [" + name + "]"))
            << db().last_error();
    }
    // Every row of the tables the test writes, as text.
    std::string rows() {
        std::string text;
        for (const char* table : {"list_booking_desk", "list_booking_desk_grd", "list_member"}) {
            // The fixed order makes the texts of two calls comparable: they differ when a row or a
            // value was changed, added or removed, not because the engine returned the rows in
            // another order.
            auto rs = db().query(std::string("select * from [") + table + "] order by [ID]");
            EXPECT_FALSE(rs->failed()) << db().last_error();
            for (; !rs->is_after_last(); rs->move_next()) {
                text += table;
                for (int c = 1; c <= rs->column_count(); ++c) text += "|" + rs->read_field(c).text();
                text += "\n";
            }
        }
        return text;
    }
    void write_rows() {
        // The last digit of the serial number chooses the status below: 201203040900 ends in 0 and
        // gets W, 201203051002 ends in 2 and gets O, so both kinds of seating are in the table.
        for (const char* serial : {"201203040900", "201203051002"}) {
            ASSERT_TRUE(db().execute("insert into list_booking_desk ([SERIALNUM],[CATEGORY],[BODATE],[NOONCAT],"
                                     "[STATUS],[WAITER]) values (?,?,?,?,?,?);",
                                     {serial, "O1", platform::DbValue::date("2012-3-5"), "晚上",
                                      serial[11] == '0' ? "W" : "O", "阿明"}))
                << db().last_error();
            test::add_seating_item(db(), {.serial = serial, .table = "O1", .name = "宫保鸡丁", .price = "18",
                                          .quantity = "2", .total = "36", .discounted = "36"});
        }
        ASSERT_TRUE(db().execute("insert into list_member ([NUMER],[CARDNUM],[MSTATUS]) values (?,?,?);",
                                 {"1001", "M0001", "正常"}))
            << db().last_error();
    }

    bool changed_ = false;
};

// Drops two indexes from a database with rows and runs the command twice. The first run must add
// just those two and the second none, and the rows must read the same after both.
TEST_F(IndexAdditionTest, AddsTheMissingIndexesWithoutChangingARowAndNothingTheSecondTime) {
    write_rows();
    const std::string before = rows();
    const std::set<std::string> all = schema_indexes();
    ASSERT_TRUE(all.count("ix_booking_desk_status_serialnum"));
    // Makes sure that the start is complete; otherwise an index missing from the beginning would
    // upset the counts expected below.
    ASSERT_EQ(indexes_present(), all);
    drop_index("ix_booking_desk_status_serialnum", "list_booking_desk");
    drop_index("ix_member_cardnum", "list_member");
    std::set<std::string> lacking = all;
    lacking.erase("ix_booking_desk_status_serialnum");
    lacking.erase("ix_member_cardnum");
    // Confirms that the drops took effect, so that the first run really has something to add.
    ASSERT_EQ(indexes_present(), lacking);

    struct Run {
        const char* name;
        std::string added;  // the tool's report
    };
    // The counts follow from the schema file, so a new index there needs no change here. With 10
    // indexes in the schema, the first run reports 2 added and 8 present, the second 0 added and
    // 10 present.
    const Run runs[] = {
        {"first run", "2 indexes added: ix_booking_desk_status_serialnum ix_member_cardnum, " +
                          std::to_string(all.size() - 2) + " present already"},
        {"second run", "0 indexes added, " + std::to_string(all.size()) + " present already"},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        const CommandRun result = run_setup_script(arguments());
        EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
        EXPECT_NE(result.out.find(run.added), std::string::npos) << result.out << result.err;
        EXPECT_EQ(indexes_present(), all);
        EXPECT_EQ(rows(), before);
    }
}

// One index is dropped so that the command has something it could add, and one table is missing so
// that it must refuse. An unchanged index list shows that nothing was added before the refusal.
TEST_F(IndexAdditionTest, ADatabaseWithoutTheProgramsTablesIsRefusedAndGetsNoIndex) {
    drop_index("ix_booking_desk_status_serialnum", "list_booking_desk");
    // The indexes of list_member go with the table, so the list is read after this. drop_index has
    // already set changed_, and the reload in TearDown brings the table back too.
    ASSERT_TRUE(db().execute("DROP TABLE [list_member]")) << db().last_error();
    const std::set<std::string> before = indexes_present();
    const CommandRun result = run_setup_script(arguments());
    EXPECT_EQ(result.exit_code, 1) << result.out << result.err;
    EXPECT_NE(result.err.find("refused, nothing changed"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("list_member"), std::string::npos) << result.err;
    EXPECT_EQ(indexes_present(), before);
}

}  // namespace
