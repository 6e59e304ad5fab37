/*
 * Drives the login and splash windows against the test database and account set files written to
 * the qcf folder. The login window fills its lists while it is being built, so operators and files
 * must be in place before that. Messages, exits and delays are recorded in ui, so a test can go on
 * after the program would have ended. A successful login sets the current_user globals, opens a
 * main window and destroys the login window; tests that log in therefore create it on the heap and
 * watch it through a QPointer.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "core/account_set_files.h"
#include "core/account_set_window.h"
#include "core/window_registry.h"
#include "core/globals.h"
#include "core/login_window.h"
#include "app/main_window.h"
#include "core/shared_services.h"
#include "core/text_cipher.h"
#include <filesystem>
#include <fstream>
#include "tests/support/test_database.h"
#include "tests/support/window_test.h"

namespace {

// Adds account set files and operators to the window fixture and removes the main windows that
// logins leave behind.
class LoginWindowTest : public test::WindowTest {
protected:
    // With the default type "4" the database argument carries a whole connection text, which the
    // window hands on as current_database_name.
    void write_account_set(const std::string& file, const std::string& name, const std::string& server,
                           const std::string& database, const std::string& type = "4") {
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_TRUE(core::write_account_set_file(folder() + "qcf/" + file,
                                                 {name, server, database, "", "", "", type, 0}));
    }
    // The password is stored enciphered with the shared key, the form the login check works with.
    // Calls that pass no number all store the same one, so tests that identify an operator by
    // number must pass their own.
    void add_operator(const std::string& name, const std::string& password, const std::string& type = "管理员",
                      const std::string& number = "201200000000") {
        ASSERT_TRUE(db().execute(
            "insert into list_user_info ([NUMER],[USERNAME],[USERPASS],[USERTYPE]) values (?,?,?,?);",
            {number, name, core::encipher_text(password, core::text_cipher_key()), type}))
            << db().last_error();
    }
    void close_main_windows() {
        // The windows are gathered first and deleted afterwards. If deleting one takes another
        // with it, its QPointer turns null, and deleting null does nothing.
        QList<QPointer<app::MainWindow>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* main = qobject_cast<app::MainWindow*>(w)) windows.append(main);
        for (auto& main : windows) delete main.data();
    }
    void TearDown() override {
        // Main windows go while the base fixture is still set up.
        close_main_windows();
        test::WindowTest::TearDown();
    }
};

// With no operator to choose, the login button stops at a single message.
TEST_F(LoginWindowTest, NoAccountSetFilesLeavesBothListsEmpty) {
    test::Shown<core::LoginWindow> login;
    EXPECT_EQ(login.帐套组合框->count(), 0);
    EXPECT_EQ(login.姓名组合框->count(), 0);
    login.登录按钮->click();
    ASSERT_EQ(ui.dialogs.messages.size(), 1u);
    EXPECT_EQ(ui.dialogs.messages[0].text, "请选择登录用户，谢谢！");
    EXPECT_EQ(ui.dialogs.messages[0].title, "用户登录");
}

TEST_F(LoginWindowTest, FrameCaptionsAndSize) {
    test::Shown<core::LoginWindow> login;
    EXPECT_EQ(login.windowTitle(), QStringLiteral("用户登录"));
    EXPECT_EQ(login.size(), QSize(350, 238));
    // findChild looks the buttons up by object name, so the names are pinned along with the
    // captions. The & marks the shortcut letter and is part of text().
    EXPECT_EQ(login.findChild<QPushButton*>("登录按钮")->text(), QStringLiteral("登录(&L)"));
    EXPECT_EQ(login.findChild<QPushButton*>("取消按钮")->text(), QStringLiteral("取消(&C)"));
    EXPECT_EQ(login.findChild<QPushButton*>("配置按钮")->text(), QStringLiteral("配置(&S)"));
    EXPECT_EQ(login.findChild<QLineEdit*>("密码编辑框")->echoMode(), QLineEdit::Password);
}

// The first set is chosen and connected on opening. The second has an unusable connection text but
// is only listed, so no message may appear. The operators come back sorted by name, not in the
// order they were inserted.
TEST_F(LoginWindowTest, FirstAccountSetConnectsAndListsOperatorsByName) {
    add_operator("王五", "1");
    add_operator("李四", "2");
    add_operator("李四", "3");
    write_account_set("a.qcf", "总店", "localhost", test::test_connection_text());
    write_account_set("b.qcf", "分店", "db2", "whatever");
    test::Shown<core::LoginWindow> login;
    ASSERT_EQ(login.帐套组合框->count(), 2);
    // The blank after the closing bracket belongs to the entry.
    EXPECT_EQ(login.帐套组合框->itemText(0), QStringLiteral("总店<localhost> "));
    EXPECT_EQ(login.帐套组合框->currentIndex(), 0);
    ASSERT_EQ(login.姓名组合框->count(), 3);
    EXPECT_EQ(login.姓名组合框->itemText(0), QStringLiteral("李四"));
    EXPECT_EQ(login.姓名组合框->itemText(1), QStringLiteral("李四"));
    // Entries with the same name differ only in their item data, the row ID.
    EXPECT_NE(login.姓名组合框->itemData(0), login.姓名组合框->itemData(1));
    EXPECT_EQ(login.姓名组合框->currentIndex(), 0);
    EXPECT_EQ(core::current_database_type, 4);
    EXPECT_EQ(core::current_database_name, test::test_connection_text());
    EXPECT_TRUE(ui.dialogs.messages.empty());
}

TEST_F(LoginWindowTest, SameNameOperatorsAreToldApartByTheirId) {
    add_operator("李四", "first", "收银员", "1");
    add_operator("李四", "second", "领班", "2");
    write_account_set("a.qcf", "总店", "localhost", test::test_connection_text());
    auto* login = new test::Shown<core::LoginWindow>();
    QPointer<core::LoginWindow> guard(login);
    login->姓名组合框->setCurrentIndex(1);
    // The order of two equal names is not fixed, so the test asks the database which operator
    // stands behind the second entry and types that one's password. A lookup by name alone could
    // check it against the other record.
    const std::string number = core::read_field_value(
        db(), "list_user_info", "NUMER", "[ID]=?", {platform::DbValue::integer(core::combo_item_id(login->姓名组合框, 1))});
    login->密码编辑框->setText(number == "1" ? "first" : "second");
    login->登录按钮->click();
    // A window's deferred deletion waits for an event loop, which is not running here; sending the
    // posted events carries it out so that the guard can be checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(core::current_user_number, number);
    EXPECT_TRUE(ui.dialogs.messages.empty());
}

// Row IDs as a restore may leave them: every ID the column holds is read
// exactly (not through a binary floating-point number), so the operator
// of that row logs in.
TEST_F(LoginWindowTest, OperatorsWithIdsAtTheEndsOfTheRangeLogIn) {
    if (test::test_engine() != "sqlite") GTEST_SKIP() << "the ID columns of the server schemas hold 32 bits";
    // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold: it would come
    // back as 9007199254740992. The other large values are the limits of 32-bit and 64-bit
    // integers, and the largest but one.
    const std::vector<std::string> ids = {"2147483647", "1", "9223372036854775806", "9007199254740993",
                                          "-9223372036854775808", "9223372036854775807"};
    write_account_set("a.qcf", "总店", "localhost", test::test_connection_text());
    for (const std::string& id : ids) {
        SCOPED_TRACE(id);
        ui.dialogs.clear();
        ASSERT_TRUE(db().execute("delete from list_user_info;", {}));
        // The ID is written into the statement itself, so its digits reach the database without
        // passing through a bound parameter.
        ASSERT_TRUE(db().execute(
            "insert into list_user_info ([ID],[NUMER],[USERNAME],[USERPASS],[USERTYPE]) values (" + id + ",?,?,?,?);",
            {"201200000009", "赵六", core::encipher_text("pw", core::text_cipher_key()), "管理员"}))
            << db().last_error();
        auto* login = new test::Shown<core::LoginWindow>();
        QPointer<core::LoginWindow> guard(login);
        ASSERT_EQ(login->姓名组合框->count(), 1);
        EXPECT_EQ(std::to_string(core::combo_item_id(login->姓名组合框, 0)), id);
        login->密码编辑框->setText("pw");
        login->登录按钮->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(guard.isNull());
        EXPECT_EQ(core::current_user_number, "201200000009");
        EXPECT_TRUE(ui.dialogs.messages.empty()) << (ui.dialogs.messages.empty() ? "" : ui.dialogs.messages[0].text);
        // Does nothing after a successful login, since the guard is null by then; otherwise it
        // removes the window before the next ID is tried.
        delete guard.data();
        close_main_windows();
    }
    // The largest ID used up the key sequence: the next tests' inserts start
    // from the beginning again.
    ASSERT_TRUE(db().execute("delete from list_user_info;", {}));
    // Deleting the rows alone keeps the highest ID in sqlite_sequence, and after
    // 9223372036854775807 SQLite has no next automatic ID to give.
    ASSERT_TRUE(db().execute("delete from sqlite_sequence where name='list_user_info';", {})) << db().last_error();
}

// The refused login still leaves the operator's name in current_user_name, so that global alone
// does not show that somebody is logged in.
TEST_F(LoginWindowTest, WrongPasswordKeepsWindowAndClearsBox) {
    add_operator("张三", "secret");
    write_account_set("a.qcf", "总店", "localhost", test::test_connection_text());
    test::Shown<core::LoginWindow> login;
    login.密码编辑框->setText("wrong");
    login.登录按钮->click();
    ASSERT_EQ(ui.dialogs.messages.size(), 1u);
    EXPECT_EQ(ui.dialogs.messages[0].text, "您好，密码输入错误，请核对后再试，谢谢！");
    EXPECT_EQ(ui.dialogs.messages[0].title, "用户登录");
    EXPECT_TRUE(login.密码编辑框->text().isEmpty());
    EXPECT_EQ(core::current_user_name, "张三");  // set before the comparison
}

// When the chosen operator's record cannot be read (deleted after the list
// was filled, or the query fails), nobody is logged in, whatever the
// password box holds.
TEST_F(LoginWindowTest, AnOperatorWhoseRecordCannotBeReadIsRefused) {
    // One case removes the row, the other makes the query itself fail; both must end in the same
    // refusal.
    struct Case {
        const char* what;
        const char* before;  // run after the list was filled
        const char* after;   // undoes it
    };
    for (const Case& c : {Case{"deleted", "delete from list_user_info;", ""},
                          Case{"query fails", "alter table [list_user_info] rename to [list_user_info_away];",
                               "alter table [list_user_info_away] rename to [list_user_info];"}}) {
        SCOPED_TRACE(c.what);
        test::clear_tables(db());
        ui.dialogs.clear();
        // Emptied for each case, so that the check below shows this attempt left it alone and not
        // what an earlier login wrote.
        core::current_user_name.clear();
        add_operator("张三", "", "收银员", "2012");
        write_account_set("a.qcf", "总店", "localhost", test::test_connection_text());
        auto* login = new test::Shown<core::LoginWindow>();
        QPointer<core::LoginWindow> guard(login);
        ASSERT_EQ(login->姓名组合框->count(), 1);
        // Runs only once the list is filled: the entry can still be chosen although its record is
        // out of reach.
        ASSERT_TRUE(db().execute(c.before)) << db().last_error();
        login->登录按钮->click();
        // The table gets its name back before the next ASSERT can leave the test; otherwise a
        // failure here would take the table away from the tests that follow.
        if (*c.after) {
            EXPECT_TRUE(db().execute(c.after)) << db().last_error();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(guard.isNull()) << "the login window stays";
        bool main_open = false;
        // The login window hands out no pointer to the main window, so it is looked for by type
        // among the top-level widgets.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<app::MainWindow*>(w)) main_open = true;
        EXPECT_FALSE(main_open);
        EXPECT_EQ(ui.dialogs.texts(),
                  std::vector<std::string>{"您好，未能读取所选用户的信息（该用户可能已被删除），请重新选择登录用户，谢谢！"});
        EXPECT_EQ(ui.dialogs.messages[0].title, "用户登录");
        EXPECT_EQ(core::current_user_name, "");
        EXPECT_EQ(core::current_user_type, "");
        close_main_windows();
        // A refused login leaves its window alive, and the test has to delete it.
        delete guard.data();
    }
}

TEST_F(LoginWindowTest, EnterAndButtonLogInAlike) {
    for (bool use_enter : {false, true}) {
        // Without this the second round would find two operators of the same name in the list.
        test::clear_tables(db());
        add_operator("张三", "", "收银员", "2012");
        write_account_set("a.qcf", "总店", "localhost", test::test_connection_text());
        auto* login = new test::Shown<core::LoginWindow>();
        QPointer<core::LoginWindow> guard(login);
        login->show();
        if (use_enter)
            QTest::keyClick(login->密码编辑框, Qt::Key_Return);
        else
            login->登录按钮->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(guard.isNull()) << use_enter;  // the login window is destroyed
        EXPECT_EQ(core::current_user_type, "收银员");
        EXPECT_EQ(core::current_user_number, "2012");
        bool main_open = false;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<app::MainWindow*>(w)) main_open = true;
        EXPECT_TRUE(main_open);
        close_main_windows();
        delete guard.data();
    }
}

// The connection text is the one that works elsewhere, so the refusal comes from the server field.
// It is raised on opening, before any operator is listed.
TEST_F(LoginWindowTest, EmptyServerCannotBeUsed) {
    write_account_set("a.qcf", "无服务器", "", test::test_connection_text());
    test::Shown<core::LoginWindow> login;
    ASSERT_EQ(ui.dialogs.messages.size(), 1u);
    EXPECT_EQ(ui.dialogs.messages[0].text, "帐套连接文件错误！");
    EXPECT_EQ(login.姓名组合框->count(), 0);
}

TEST_F(LoginWindowTest, FailedConnectionShowsConnAndStaysOpen) {
    // No ODBC driver has this name, so connecting fails whatever database is under test. The
    // program goes on and another set can be chosen, unlike when the connection file is missing.
    write_account_set("a.qcf", "坏帐套", "localhost", "DRIVER={No Such Driver};");
    test::Shown<core::LoginWindow> login;
    ASSERT_EQ(ui.dialogs.messages.size(), 1u);
    EXPECT_EQ(ui.dialogs.messages[0].text, "数据库连接文件错误！conn");
    EXPECT_EQ(login.姓名组合框->count(), 0);
    EXPECT_FALSE(ui.system.exited());
}

TEST_F(LoginWindowTest, UnreadableFilesAreSkippedWithoutGap) {
    write_account_set("a.qcf", "一", "localhost", test::test_connection_text());
    std::ofstream(folder() + "qcf/b.qcf") << "not a container";
    write_account_set("c.qcf", "三", "localhost", test::test_connection_text());
    test::Shown<core::LoginWindow> login;
    ASSERT_EQ(login.帐套组合框->count(), 2);
    // The item data counts from 1 over the sets that could be read: with b.qcf skipped, c.qcf gets
    // 2 and not 3. A gap would make an entry point past the two loaded sets.
    EXPECT_EQ(login.帐套组合框->itemData(0).toInt(), 1);
    EXPECT_EQ(login.帐套组合框->itemData(1).toInt(), 2);
    EXPECT_EQ(core::login_account_sets.size(), 2u);
}

TEST_F(LoginWindowTest, ConfigureReloadsWithNoAccountSetChosen) {
    add_operator("张三", "");
    write_account_set("a.qcf", "总店", "localhost", test::test_connection_text());
    test::Shown<core::LoginWindow> login;
    login.密码编辑框->setText("x");
    // A stand-in for the configuration window, which would wait for input.
    bool configured = false;
    // Replaces the real window in the registry, which all tests share.
    core::register_window("AccountSetWindow", [&configured](QWidget*) { configured = true; });
    login.配置按钮->click();
    core::register_account_set_windows();
    EXPECT_TRUE(configured);
    EXPECT_EQ(login.帐套组合框->count(), 1);
    // Opening the window chooses the first set, but reloading chooses none, so the operator list
    // stays empty and the typed password is dropped.
    EXPECT_EQ(login.帐套组合框->currentIndex(), -1);
    EXPECT_EQ(login.姓名组合框->count(), 0);
    EXPECT_TRUE(login.密码编辑框->text().isEmpty());
}

TEST_F(LoginWindowTest, MissingConnectionFileEndsAtFirstChoice) {
    // Must happen before the window is built, because the first set is connected during
    // construction.
    std::filesystem::remove(folder() + "lib/Connect.dat");
    write_account_set("a.qcf", "总店", "localhost", test::test_connection_text());
    test::Shown<core::LoginWindow> login;
    ASSERT_FALSE(ui.dialogs.messages.empty());
    EXPECT_EQ(ui.dialogs.messages[0].text,
              "文件系统错误，请关闭后运行！错误代码：CONNO\r\n无法打开连接文件 lib/Connect.dat，"
              "请从安装的程序中恢复该文件（复制到本程序文件夹的 lib 文件夹中）后再运行，谢谢！");
    // The exit is only recorded and the code runs on, so further messages or exits may follow;
    // just the first of each is checked.
    EXPECT_EQ(ui.system.exit_codes.front(), 0);
}

TEST_F(LoginWindowTest, CancelAndCloseBoxEndTheProgram) {
    test::Shown<core::LoginWindow> login;
    login.取消按钮->click();
    EXPECT_EQ(ui.system.exit_codes, std::vector<int>{0});
    // The recorded exit leaves the window usable, so it is shown again and closed by its close
    // box, which must add a second exit with code 0.
    login.show();
    login.close();
    EXPECT_EQ(ui.system.exit_codes, (std::vector<int>{0, 0}));
}

TEST_F(LoginWindowTest, SplashWaitsTwoSecondsThenCloses) {
    core::SplashWindow splash;
    // Activation arrives as an event, so the test has to run the event loop until the window is
    // hidden.
    splash.show();
    // Its first activation waits and closes it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !splash.isVisible(); }));
    EXPECT_EQ(ui.system.delays, std::vector<int>{2000});
    EXPECT_EQ(splash.size(), QSize(400, 82));
    // Accepted shows that the splash ended by itself and was not dismissed, which would give
    // Rejected.
    EXPECT_EQ(splash.result(), QDialog::Accepted);
}

}  // namespace
