// The account-set window: account sets created, listed, loaded and modified
// as files of qcf/, the field checks, the modes, and the opening from the
// login window.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <fstream>

#include "core/account_set_files.h"
#include "core/account_set_window.h"
#include "core/database_connection.h"
#include "core/globals.h"
#include "core/login_window.h"
#include "core/window_registry.h"
#include "tests/support/test_database.h"
#include "tests/support/window_test.h"

namespace {

using core::AccountSetWindow;

// Drives the real window through its widgets, while the inherited ui object supplies the answers
// to file dialogs and records the messages shown. The window is expected to have its list filled
// as soon as it is constructed, so a test that needs listed files writes them under qcf/ first.
class AccountSetWindowTest : public test::WindowTest {
protected:
    std::string qcf(const std::string& file) const { return folder() + "qcf/" + file; }
    // ASSERT_TRUE leaves only this helper when the write fails. The calling test is marked as
    // failed but goes on running.
    void write_set(const std::string& file, const core::AccountSet& set) {
        ASSERT_TRUE(core::write_account_set_file(qcf(file), set));
    }
    // Sets the widgets directly instead of typing. Qt's setText and setEditText do not raise
    // textEdited, so a window in modify mode can be filled without the return to create mode that
    // a key press causes. A product of -1 leaves the type box with nothing selected.
    static void fill(AccountSetWindow& w, const std::string& name, int product, const std::string& database,
                     const std::string& server = "localhost", const std::string& port = "5432",
                     const std::string& user = "sa", const std::string& password = "pw") {
        w.数据库_组合框->setEditText(platform::qs(name));
        w.数据库_类型->setCurrentIndex(product);
        w.服务中心名称_编辑框->setText(platform::qs(database));
        w.服务器地址_编辑框->setText(platform::qs(server));
        w.服务器端口_编辑框->setText(platform::qs(port));
        w.操作员_编辑框->setText(platform::qs(user));
        w.操作密码_编辑框->setText(platform::qs(password));
    }
    // Chooses a listed file as the operator does (the item-selected event).
    static void choose(AccountSetWindow& w, const std::string& path) {
        // Entries are found by file path, not by account name. findText gives -1 for a file that
        // is not listed, and the assertion stops before that index is used.
        const int index = w.数据库_组合框->findText(platform::qs(path));
        ASSERT_GE(index, 0) << path;
        w.数据库_组合框->setCurrentIndex(index);
        // QComboBox raises activated when a user picks an item but not on setCurrentIndex, so the
        // signal has to be sent by hand.
        emit w.数据库_组合框->activated(index);
    }
};

TEST_F(AccountSetWindowTest, ANewAccountSetIsWrittenListedAtLoginAndConnects) {
    test::Shown<AccountSetWindow> w;
    EXPECT_EQ(platform::ss(w.windowTitle()), "帐套配置");
    EXPECT_EQ(w.size(), QSize(400, 332));
    EXPECT_FALSE(w.in_modify_mode());
    ASSERT_EQ(w.数据库_类型->count(), 8);
    EXPECT_EQ(platform::ss(w.数据库_类型->itemText(7)), "7-PostgreSQL");
    fill(w, "新店", core::product_custom, test::test_connection_text());
    ui.dialogs.file_answers.push_back(qcf("新店"));  // the default extension is added
    w.配置确定_超级按钮->click();
    EXPECT_EQ(ui.dialogs.texts(), std::vector<std::string>{"帐套创建成功！"});
    EXPECT_EQ(ui.dialogs.messages[0].title, "Mirvane餐饮");
    EXPECT_EQ(w.result(), QDialog::Accepted);

    core::AccountSet stored;
    ASSERT_TRUE(core::read_account_set_file(qcf("新店.qcf"), stored));
    EXPECT_EQ(stored.name, "新店");
    EXPECT_EQ(stored.database, test::test_connection_text());
    EXPECT_EQ(stored.server, "localhost");
    EXPECT_EQ(stored.port, "5432");
    EXPECT_EQ(stored.user, "sa");
    EXPECT_EQ(stored.password, "pw");
    EXPECT_EQ(stored.type, "4");

    ASSERT_TRUE(db().execute("insert into list_user_info ([NUMER],[USERNAME],[USERPASS],[USERTYPE]) values (?,?,?,?);",
                             {"1", "张三", "", "管理员"}));
    ui.dialogs.clear();
    test::Shown<core::LoginWindow> login;
    ASSERT_EQ(login.帐套组合框->count(), 1);
    EXPECT_EQ(platform::ss(login.帐套组合框->itemText(0)), "新店<localhost> ");
    EXPECT_EQ(login.姓名组合框->count(), 1) << "connected and listed the operators";
    EXPECT_TRUE(ui.dialogs.messages.empty());
}

TEST_F(AccountSetWindowTest, APostgreSqlAccountSetConnectsThroughItsProduct) {
    if (test::test_engine() != "postgresql") GTEST_SKIP() << "needs the PostgreSQL server";
    const auto server = test::test_server();
    test::Shown<AccountSetWindow> w;
    fill(w, "总店", core::product_postgresql, server.database, server.server, server.port, server.user,
         server.password);
    ui.dialogs.file_answers.push_back(qcf("总店.qcf"));
    w.配置确定_超级按钮->click();
    ui.dialogs.clear();
    test::Shown<core::LoginWindow> login;
    EXPECT_EQ(core::current_database_type, core::product_postgresql);
    EXPECT_TRUE(ui.dialogs.messages.empty());
}

TEST_F(AccountSetWindowTest, FieldChecksInOrderWriteNothing) {
    struct Case {
        const char* what;
        std::string name, database, server, port, user;
        bool modify;
        const char* message;
    };
    for (const Case& c :
         {Case{"name", "", "d", "s", "1", "u", false, "服务中心信息配置不完整，请输入帐套名称！"},
          Case{"prompt name", "请选择帐套名称！", "d", "s", "1", "u", false, "服务中心信息配置不完整，请输入帐套名称！"},
          Case{"database", "店", "", "s", "1", "u", false, "服务中心信息配置不完整，请输入数据库名称！"},
          Case{"server", "店", "d", "", "1", "u", false, "服务中心信息配置不完整，请输入服务器地址！"},
          Case{"port", "店", "d", "s", "", "u", false, "服务中心信息配置不完整，请输入服务器端口！"},
          Case{"user", "店", "d", "s", "1", "", false, "服务中心信息配置不完整，请输入操作员用户名！"},
          Case{"modify name", "请选择数据库！", "d", "s", "1", "u", true, "服务中心信息配置不完整，请选择帐套名称！"},
          Case{"modify server", "店", "d", "", "1", "u", true, "服务中心信息配置不完整，请输入服务器地址！"}}) {
        SCOPED_TRACE(c.what);
        ui.dialogs.clear();
        write_set("old.qcf", {"旧店", "s", "d", "u", "", "1", "4", 0});
        test::Shown<AccountSetWindow> w;
        if (c.modify) choose(w, qcf("old.qcf"));
        fill(w, c.name, 4, c.database, c.server, c.port, c.user);
        ui.dialogs.file_answers.push_back(qcf("x.qcf"));
        (c.modify ? w.配置修改_超级按钮 : w.配置确定_超级按钮)->click();
        EXPECT_EQ(ui.dialogs.texts(), std::vector<std::string>{c.message});
        EXPECT_FALSE(QFileInfo::exists(platform::qs(qcf("x.qcf"))));
        core::AccountSet old;
        ASSERT_TRUE(core::read_account_set_file(qcf("old.qcf"), old));
        EXPECT_EQ(old.server, "s");
    }
}

TEST_F(AccountSetWindowTest, BlanksPassAndNoProductStoresMinusOne) {
    test::Shown<AccountSetWindow> w;
    fill(w, "  ", -1, " ", " ", " ", " ");
    ui.dialogs.file_answers.push_back(qcf("blank.qcf"));
    w.配置确定_超级按钮->click();
    EXPECT_EQ(ui.dialogs.texts(), std::vector<std::string>{"帐套创建成功！"});
    core::AccountSet stored;
    ASSERT_TRUE(core::read_account_set_file(qcf("blank.qcf"), stored));
    EXPECT_EQ(stored.name, "  ");
    EXPECT_EQ(stored.type, "-1");
}

TEST_F(AccountSetWindowTest, ModifyingKeepsTheFilesPath) {
    write_set("a.qcf", {"总店", "s1", "d1", "u1", "p1", "3306", "7", 0});
    write_set("b.qcf", {"分店", "s2", "d2", "u2", "", "3306", "0", 0});
    test::Shown<AccountSetWindow> w;
    ASSERT_EQ(w.数据库_组合框->count(), 2);
    EXPECT_EQ(core::config_account_sets.size(), 2u);
    EXPECT_EQ(core::config_account_sets[1].number, 2);
    choose(w, qcf("a.qcf"));
    EXPECT_TRUE(w.in_modify_mode());
    EXPECT_EQ(platform::ss(w.数据库_组合框->currentText()), "总店");
    EXPECT_EQ(w.数据库_类型->currentIndex(), 7);
    EXPECT_EQ(platform::ss(w.操作密码_编辑框->text()), "p1");
    w.数据库_组合框->setEditText("总店改名");
    w.服务器地址_编辑框->setText("s9");
    w.配置修改_超级按钮->click();
    EXPECT_EQ(ui.dialogs.texts(), std::vector<std::string>{"帐套编辑修改成功！谢谢！"});
    EXPECT_EQ(w.result(), QDialog::Accepted);
    core::AccountSet stored;
    ASSERT_TRUE(core::read_account_set_file(qcf("a.qcf"), stored));
    EXPECT_EQ(stored.name, "总店改名");
    EXPECT_EQ(stored.server, "s9");
    EXPECT_EQ(stored.type, "7");
}

TEST_F(AccountSetWindowTest, TypingAndResetReturnToCreateMode) {
    write_set("a.qcf", {"总店", "s1", "d1", "u1", "p1", "3306", "7", 0});
    test::Shown<AccountSetWindow> w;
    choose(w, qcf("a.qcf"));
    ASSERT_TRUE(w.in_modify_mode());
    w.数据库_组合框->lineEdit()->setFocus();
    QTest::keyClick(w.数据库_组合框->lineEdit(), Qt::Key_X);
    EXPECT_FALSE(w.in_modify_mode());
    EXPECT_EQ(w.数据库_类型->currentIndex(), -1);
    EXPECT_TRUE(w.服务器地址_编辑框->text().isEmpty());
    EXPECT_TRUE(w.remembered_path().empty());

    choose(w, qcf("a.qcf"));
    w.配置重置_超级按钮->click();
    EXPECT_FALSE(w.in_modify_mode());
    EXPECT_EQ(w.数据库_类型->currentIndex(), 7) << "the reset keeps the product";
    EXPECT_TRUE(w.数据库_组合框->currentText().isEmpty());
    EXPECT_TRUE(w.操作员_编辑框->text().isEmpty());
}

TEST_F(AccountSetWindowTest, BrowsingToAnUnreadableFileSaysSo) {
    const std::string bad = folder() + "bad.qcf";
    std::ofstream(bad) << "not an account set";
    test::Shown<AccountSetWindow> w;
    ui.dialogs.file_answers.push_back(bad);
    w.超级按钮4->click();
    EXPECT_EQ(ui.dialogs.texts(), std::vector<std::string>{"该帐套连接文件不正确！"});
    EXPECT_FALSE(w.in_modify_mode());
    EXPECT_EQ(w.数据库_组合框->count(), 0) << "an unreadable file in qcf is not listed either";
}

TEST_F(AccountSetWindowTest, OnlyTheButtonsOfItsDesign) {
    write_set("a.qcf", {"总店", "s1", "d1", "u1", "p1", "3306", "7", 0});
    test::Shown<AccountSetWindow> w;
    const auto captions = [&w] {
        std::vector<std::string> shown;
        for (const QPushButton* button : w.findChildren<QPushButton*>())
            if (!button->isHidden()) shown.push_back(platform::ss(button->text()));
        std::sort(shown.begin(), shown.end());
        return shown;
    };
    EXPECT_EQ(captions(), (std::vector<std::string>{"…", "确定(&O)", "返回(&C)", "重置(&R)"}));
    choose(w, qcf("a.qcf"));
    EXPECT_EQ(captions(), (std::vector<std::string>{"…", "修改(&M)", "返回(&C)", "重置(&R)"}));
}

TEST_F(AccountSetWindowTest, TheLoginWindowsConfigureButtonOpensIt) {
    int opened = 0;
    core::register_window("AccountSetWindow", [&](QWidget*) {
        ++opened;
        write_set("new.qcf", {"新店", "localhost", test::test_connection_text(), "", "", "", "4", 0});
    });
    test::Shown<core::LoginWindow> login;
    login.配置按钮->click();
    core::register_account_set_windows();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(login.帐套组合框->count(), 1) << "listed again after the window closed";
}

}  // namespace
