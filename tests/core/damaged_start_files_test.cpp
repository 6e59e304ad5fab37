// Damaged files that a till reads at its start: account-set files in qcf/
// and the connection file lib/Connect.dat, each empty, cut, garbled or not
// a file, through the login window as the program opens it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "app/main_window.h"
#include "core/account_set_files.h"
#include "core/globals.h"
#include "core/login_window.h"
#include "core/text_cipher.h"
#include "platform/file_container.h"
#include "tests/support/modal_driver.h"
#include "tests/support/test_database.h"
#include "tests/support/unprivileged_run.h"
#include "tests/support/window_test.h"

namespace {

std::string bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// One way a container file is found damaged; `make` turns the good file at
// the path into the damaged one.
struct Damage {
    const char* what;
    std::function<void(const std::string& path)> make;
    bool binds_root;  // false: file permissions, which do not bind root
};

// Whether this process runs the case: as root only the cases that bind root
// (the others run as an ordinary user afterwards); in that user's run only
// the others.
bool runs_here(bool binds_root) {
    if (test::in_unprivileged_run()) return !binds_root;
    return binds_root || !test::running_as_root();
}

const std::vector<Damage>& unreadable_contents() {
    static const std::vector<Damage> damages = {
        {"empty", [](const std::string& path) { write_bytes(path, ""); }, true},
        {"cut to half",
         [](const std::string& path) {
             const std::string bytes = bytes_of(path);
             write_bytes(path, bytes.substr(0, bytes.size() / 2));
         },
         true},
        {"garbage", [](const std::string& path) { write_bytes(path, std::string("\x89PNG\r\n\x1a\n\0\0garbage", 18)); },
         true},
        {"its bytes altered",
         [](const std::string& path) {
             std::string bytes = bytes_of(path);
             bytes[bytes.size() - 3] = static_cast<char>(bytes[bytes.size() - 3] ^ 0x5A);
             write_bytes(path, bytes);
         },
         true},
        {"a container of no texts",
         [](const std::string& path) { ASSERT_TRUE(platform::container_write(path, core::container_password(), {})); },
         true},
        {"a container of three texts",
         [](const std::string& path) {
             ASSERT_TRUE(platform::container_write(path, core::container_password(), {"a", "b", "c"}));
         },
         true},
        {"no read permission", [](const std::string& path) { ASSERT_EQ(chmod(path.c_str(), 0), 0); }, false},
    };
    return damages;
}

class DamagedStartFilesTest : public test::WindowTest {
protected:
    void SetUp() override {
        test::WindowTest::SetUp();
        ASSERT_TRUE(db().execute(
            "insert into list_user_info ([NUMER],[USERNAME],[USERPASS],[USERTYPE]) values (?,?,?,?);",
            {"201200000000", "管理员", core::encipher_text("", core::text_cipher_key()), "管理员"}))
            << db().last_error();
    }
    void TearDown() override {
        platform::file_replace_testing::set_before_rename_hook(nullptr);
        close_main_windows();
        test::WindowTest::TearDown();
    }

    std::string qcf(const std::string& file) const { return folder() + "qcf/" + file; }
    std::string connection_file() const { return folder() + "lib/Connect.dat"; }
    void write_account_set(const std::string& file, const std::string& name) {
        ASSERT_TRUE(core::write_account_set_file(
            qcf(file), {name, "localhost", test::test_connection_text(), "", "", "", "4", 0}));
    }
    static bool main_window_open() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<app::MainWindow*>(w)) return true;
        return false;
    }
    static void close_main_windows() {
        QList<QPointer<app::MainWindow>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* main = qobject_cast<app::MainWindow*>(w)) windows.append(main);
        for (auto& main : windows) delete main.data();
    }
    // Runs the program's start routine; the operator waits for the start-up
    // picture to go and then acts on the login window.
    void start(const std::function<void(QWidget& login)>& act) {
        test::ModalDriver driver;
        driver.lets_pass("SplashWindow").on("LoginWindow", [&](QWidget& login) {
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return !ui.system.delays.empty() && QApplication::activeModalWidget() == &login; }))
                << "the start-up picture did not go";
            act(login);
        });
        driver.run([] { EXPECT_EQ(core::start_application(), 0); });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// A damaged account-set file is left out of the login list, and the
// operator is told once which file it is; the readable account set is
// listed, numbered 1, connected, and logs in.
TEST_F(DamagedStartFilesTest, ADamagedAccountSetFileIsNamedOnceAndTheOthersAreListed) {
    const std::string told =
        "您好，以下帐套文件无法读取，未列入帐套名称：\r\nqcf/demo.qcf\r\n"
        "请系统管理员用完好的帐套文件替换它，或在“配置”中重新保存该帐套，谢谢！";
    for (const Damage& damage : unreadable_contents()) {
        SCOPED_TRACE(damage.what);
        if (!runs_here(damage.binds_root)) continue;
        ui.dialogs.clear();
        std::filesystem::remove_all(folder() + "qcf");
        std::filesystem::create_directories(folder() + "qcf");
        write_account_set("demo.qcf", "演示餐厅");
        write_account_set("总店.qcf", "总店");
        damage.make(qcf("demo.qcf"));

        auto* login = new test::Shown<core::LoginWindow>();
        QPointer<core::LoginWindow> guard(login);
        EXPECT_EQ(ui.dialogs.texts(), std::vector<std::string>{told});
        if (!ui.dialogs.messages.empty()) EXPECT_EQ(ui.dialogs.messages[0].title, "Mirvane餐饮");
        ASSERT_EQ(login->帐套组合框->count(), 1);
        EXPECT_EQ(login->帐套组合框->itemText(0), QStringLiteral("总店<localhost> "));
        EXPECT_EQ(login->帐套组合框->itemData(0).toInt(), 1);
        EXPECT_EQ(login->姓名组合框->count(), 1);

        // Listing again after the configuration tells nothing more.
        {
            test::StandInWindow configuration("AccountSetWindow", [] {});
            test::click(*login, "配置按钮");
        }
        EXPECT_EQ(ui.dialogs.messages.size(), 1u);
        ASSERT_EQ(login->帐套组合框->count(), 1);

        // The operator chooses the readable account set and logs in.
        test::press(*login, "帐套组合框", Qt::Key_Down);
        ASSERT_EQ(login->姓名组合框->count(), 1);
        login->姓名组合框->setCurrentIndex(0);
        test::click(*login, "登录按钮");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(guard.isNull()) << "logged in";
        EXPECT_TRUE(main_window_open());
        EXPECT_EQ(ui.dialogs.messages.size(), 1u);
        EXPECT_TRUE(ui.system.exit_codes.empty());
        close_main_windows();
        delete guard.data();
        chmod(qcf("demo.qcf").c_str(), 0600);
    }
    if (test::running_as_root()) test::run_current_test_as_unprivileged_user();
}

// A folder holding only a damaged account-set file lists nothing and still
// names the file, so that 登录 saying "请选择登录用户" is not all the
// operator learns.
TEST_F(DamagedStartFilesTest, AnEmptyListStillNamesTheDamagedFile) {
    write_account_set("demo.qcf", "演示餐厅");
    const std::string bytes = bytes_of(qcf("demo.qcf"));
    write_bytes(qcf("demo.qcf"), bytes.substr(0, bytes.size() / 2));
    test::Shown<core::LoginWindow> login;
    EXPECT_EQ(login.帐套组合框->count(), 0);
    ASSERT_EQ(ui.dialogs.messages.size(), 1u);
    EXPECT_NE(ui.dialogs.messages[0].text.find("qcf/demo.qcf"), std::string::npos);
}

// The connection file only caches the last choice and the last working
// connection text: an empty or damaged one is written afresh by the login's
// choice of an account set, and the till starts and logs in.
TEST_F(DamagedStartFilesTest, ADamagedConnectionFileIsWrittenAfreshAtLogin) {
    write_account_set("总店.qcf", "总店");
    const std::string key = core::text_cipher_key();
    for (const Damage& damage : unreadable_contents()) {
        if (!damage.binds_root) continue;  // a file that cannot be opened stops the till (below)
        SCOPED_TRACE(damage.what);
        ui.dialogs.clear();
        ui.system.exit_codes.clear();
        ui.system.delays.clear();
        test::write_connection_file_for(folder(), test::test_connection_text());
        damage.make(connection_file());

        int operators = -1;
        start([&](QWidget& login) {
            operators = test::control<QComboBox>(login, "姓名组合框")->count();
            test::click(login, "登录按钮");
        });
        EXPECT_EQ(operators, 1);
        EXPECT_TRUE(main_window_open());
        EXPECT_TRUE(ui.dialogs.messages.empty()) << ui.dialogs.messages[0].text;
        EXPECT_TRUE(ui.system.exit_codes.empty());
        std::vector<std::string> record;
        ASSERT_TRUE(platform::container_read(connection_file(), core::container_password(), record));
        ASSERT_EQ(record.size(), 7u);
        std::vector<std::string> plain;
        for (const std::string& field : record) plain.push_back(core::decipher_text(field, key));
        EXPECT_EQ(plain, (std::vector<std::string>{test::test_connection_text(), "localhost",
                                                    test::test_connection_text(), "", "", "", "4"}));
        close_main_windows();
    }
}

// Where the connection file cannot be opened or written at all, the till
// still stops, and the message names the file and how to restore it.
TEST_F(DamagedStartFilesTest, AConnectionFileThatCannotBeOpenedOrWrittenStopsTheTillNamingIt) {
    const std::string cannot_open =
        "文件系统错误，请关闭后运行！错误代码：CONNO\r\n无法打开连接文件 lib/Connect.dat，"
        "请从安装的程序中恢复该文件（复制到本程序文件夹的 lib 文件夹中）后再运行，谢谢！";
    const std::string cannot_write =
        "系统关键文件错误，请与技术人员联系！CONNW\r\n无法写入连接文件 lib/Connect.dat，"
        "请从安装的程序中恢复该文件（复制到本程序文件夹的 lib 文件夹中）后再运行，谢谢！";
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> make;
        bool binds_root;
        const std::string& told;
    };
    const Case cases[] = {
        {"missing", [](const std::string& path) { std::filesystem::remove(path); }, true, cannot_open},
        {"a folder in its place",
         [](const std::string& path) {
             std::filesystem::remove(path);
             std::filesystem::create_directory(path);
         },
         true, cannot_open},
        {"no read permission", [](const std::string& path) { ASSERT_EQ(chmod(path.c_str(), 0), 0); }, false,
         cannot_open},
        {"damaged, and its new record cannot be written",
         [](const std::string& path) {
             write_bytes(path, "garbage");
             // The new file is gone before it can take the old one's place.
             platform::file_replace_testing::set_before_rename_hook(
                 [](const std::string& temp) { std::filesystem::remove(temp); });
         },
         true, cannot_write},
    };
    write_account_set("总店.qcf", "总店");
    bool written_last = false;  // the last case ran
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        written_last = runs_here(c.binds_root);
        if (!written_last) continue;
        ui.dialogs.clear();
        ui.system.exit_codes.clear();
        ui.system.delays.clear();
        std::filesystem::remove_all(connection_file());
        test::write_connection_file_for(folder(), test::test_connection_text());
        c.make(connection_file());

        int operators = -1;
        std::vector<int> exits_before_closing;
        start([&](QWidget& login) {
            operators = test::control<QComboBox>(login, "姓名组合框")->count();
            exits_before_closing = ui.system.exit_codes;
            login.close();  // the program would have ended; the double let it go on
        });
        platform::file_replace_testing::set_before_rename_hook(nullptr);
        EXPECT_EQ(ui.dialogs.texts(), std::vector<std::string>{c.told});
        if (!ui.dialogs.messages.empty()) EXPECT_EQ(ui.dialogs.messages[0].title, "Mirvane餐饮");
        EXPECT_EQ(exits_before_closing, std::vector<int>{0});
        EXPECT_EQ(operators, 0);
        EXPECT_FALSE(main_window_open());
        chmod(connection_file().c_str(), 0600);
    }
    if (written_last) EXPECT_EQ(bytes_of(connection_file()), "garbage") << "nothing half-written";
    if (test::running_as_root()) test::run_current_test_as_unprivileged_user();
}

}  // namespace
