// Operators and user types: enciphered passwords that log in, the five
// rights that apply at the next check, duplicate type names, the built-in
// administrator rows that cannot be deleted, and the orders of the lists.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "core/account_set_files.h"
#include "core/globals.h"
#include "core/login_window.h"
#include "app/main_window.h"
#include "core/text_cipher.h"
#include "core/user_rights.h"
#include "masterdata/user_admin_window.h"
#include "tests/masterdata/catalogue_test_support.h"
#include "tests/support/test_database.h"
#include "tests/support/window_test.h"

namespace {

using masterdata::UserAdminWindow;

// Before each test this fixture puts one user type and one operator, both 管理员, into the database;
// its helpers write rows straight into the tables, past the window under test. A test then drives
// the window's fields and buttons and compares the tables, the lists and the recorded dialogs with
// what it expects. Rights travel as a five-character string of Y and N whose order the helpers
// share. The global edit modes show whether the window is entering a new record (0) or changing a
// chosen one (1).
class UserAdminWindowTest : public test::WindowTest {
protected:
    // The base set-up comes first because the rows need db(). Expected counts in the tests include
    // these two rows: a test that adds two types ends with three.
    void SetUp() override {
        test::WindowTest::SetUp();
        add_type("201200000000", "管理员", "YYYYY");
        add_operator("201200000000", "管理员", "", "管理员");
    }
    // The rights string must hold at least five characters, since each position is indexed
    // directly, in the order UVIELY, UEDGE, UFIND, UDATAOS, UMAUSER. "YNNYN" therefore grants
    // UVIELY and UDATAOS.
    void add_type(const std::string& number, const std::string& name, const std::string& rights) {
        auto f = [&](int i) { return std::string(1, rights[i]); };
        // A failed ASSERT in a helper returns from the helper alone; the test is marked as failed
        // but its body goes on.
        ASSERT_TRUE(db().execute("insert into list_user_type ([NUMER],[CATEGORY],[UVIELY],[UEDGE],[UFIND],[UDATAOS],"
                                 "[UMAUSER]) values (?,?,?,?,?,?,?);",
                                 {number, name, f(0), f(1), f(2), f(3), f(4)}));
    }
    // The password is passed in plain text and stored enciphered, with the key the tests also use
    // for their comparisons. The type is linked by its name, not by its number.
    void add_operator(const std::string& number, const std::string& name, const std::string& password,
                      const std::string& type) {
        ASSERT_TRUE(db().execute("insert into list_user_info ([NUMER],[USERNAME],[USERPASS],[USERTYPE]) values (?,?,?,?);",
                                 {number, name, core::encipher_text(password, core::text_cipher_key()), type}));
    }
    // Sets all five boxes, so no tick from an earlier selection survives; a character other than
    // 'Y' clears its box.
    static void tick(UserAdminWindow& w, const std::string& rights) {
        // The boxes must stand in the same order as the columns in add_type and rights_of, or a
        // saved string would come back rearranged.
        QCheckBox* boxes[] = {w.浏览信息选择框, w.编辑信息选择框, w.查询统计选择框, w.数据操作选择框, w.管理用户选择框};
        for (int i = 0; i < 5; ++i) boxes[i]->setChecked(rights[i] == 'Y');
    }
    // Looks the type up by name and joins the five columns into the form that add_type takes, so
    // input and result compare directly.
    std::string rights_of(const std::string& type) {
        std::string rights;
        for (const char* column : {"UVIELY", "UEDGE", "UFIND", "UDATAOS", "UMAUSER"})
            rights += test::field_of(db(), "list_user_type", "CATEGORY", type, column);
        return rights;
    }
    // The windows are collected before the first one is deleted, because deleting changes the
    // top-level list. The QPointers turn null if one deletion takes another window with it, and
    // deleting null does nothing.
    static void close_main_windows() {
        QList<QPointer<app::MainWindow>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* main = qobject_cast<app::MainWindow*>(w)) windows.append(main);
        for (auto& main : windows) delete main.data();
    }
    // Main windows go first, while everything the base class tears down still exists.
    void TearDown() override {
        close_main_windows();
        test::WindowTest::TearDown();
    }
};

TEST_F(UserAdminWindowTest, AnOperatorsPasswordIsStoredEncipheredAndLogsIn) {
    // Added before the window is built, so that the type is in the drop-down list when findText
    // looks for it; a missing text would give index -1.
    add_type("201200000001", "收银员", "YNNYN");
    {
        test::Shown<UserAdminWindow> w;
        EXPECT_EQ(platform::ss(w.windowTitle()), "用户管理");
        EXPECT_EQ(w.size(), QSize(750, 450));
        EXPECT_EQ(w.密码编辑框->echoMode(), QLineEdit::Password);
        EXPECT_EQ(core::user_edit_mode, 0);
        // The CREATETIME expected below is 2012-03-05 14:07:09; the number carries that date
        // followed by 07 and 09, without the hour 14.
        EXPECT_EQ(platform::ss(w.用户编辑框->text()), "201203050709") << "a fresh record number";
        w.姓名编辑框->setText("张三");
        // The apostrophe and the Chinese characters have to survive the enciphering, the insert
        // and the later log-in.
        w.密码编辑框->setText("密码'1");
        w.类型组合框->setCurrentIndex(w.类型组合框->findText("收银员"));
        w.保存按钮->click();
        EXPECT_TRUE(ui.dialogs.messages.empty());
        // The list runs by number: 201200000000 stands before the new 201203050709.
        EXPECT_EQ(test::list_column(w.用户信息超级框, 1), (std::vector<std::string>{"管理员", "张三"}));
        EXPECT_EQ(core::user_edit_mode, 0);
    }
    // Comparing enciphered texts works because the same text and key give the same result each
    // time.
    EXPECT_EQ(test::field_of(db(), "list_user_info", "USERNAME", "张三", "USERPASS"),
              core::encipher_text("密码'1", core::text_cipher_key()));
    EXPECT_EQ(test::field_of(db(), "list_user_info", "USERNAME", "张三", "USERTYPE"), "收银员");
    EXPECT_EQ(test::field_of(db(), "list_user_info", "USERNAME", "张三", "CREATETIME"), "2012-03-05 14:07:09");

    // Written before the login window is created, so that there is an account set leading to the
    // test database.
    ASSERT_TRUE(core::write_account_set_file(folder() + "qcf/a.qcf",
                                             {"总店", "localhost", test::test_connection_text(), "", "", "", "4", 0}));
    // Allocated on the heap because the window is expected to delete itself after a successful
    // log-in, which an object on the stack must not do.
    auto* login = new test::Shown<core::LoginWindow>();
    QPointer<core::LoginWindow> guard(login);
    login->姓名组合框->setCurrentIndex(login->姓名组合框->findText("张三"));
    login->密码编辑框->setText("密码'1");
    login->登录按钮->click();
    // No event loop runs here, so a pending deleteLater is carried out by hand; the guard turns
    // null only when the window is really gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull()) << "logged in";
    EXPECT_EQ(core::current_user_name, "张三");
    EXPECT_EQ(core::current_user_type, "收银员");
    // Frees the window if the log-in failed; after a success the guard is null and this does
    // nothing.
    delete guard.data();
}

TEST_F(UserAdminWindowTest, EditingAnOperatorAndTheBuiltInAdministrator) {
    add_operator("201101010101", "李四", "旧", "管理员");
    add_operator("201101010102", "李四", "", "管理员");  // the same name twice is accepted
    test::Shown<UserAdminWindow> w;
    ASSERT_EQ(w.用户信息超级框->topLevelItemCount(), 3);
    // By number, 201101010101 is row 0, 201101010102 is row 1 and the administrator's 201200000000
    // is row 2.
    w.用户信息超级框->setCurrentItem(w.用户信息超级框->topLevelItem(0));
    EXPECT_EQ(platform::ss(w.密码编辑框->text()), "旧");
    EXPECT_TRUE(w.姓名编辑框->isEnabled());
    EXPECT_EQ(core::user_edit_mode, 1);
    // Two rows are named 李四 and just the chosen one may change, so the save cannot find its row by
    // name alone.
    w.姓名编辑框->setText("李四改");
    w.保存按钮->click();
    EXPECT_EQ(test::column_texts(db(), "list_user_info", "USERNAME"),
              (std::vector<std::string>{"管理员", "李四改", "李四"}));

    // The administrator: name and type locked, password changeable, never deleted.
    w.用户信息超级框->setCurrentItem(w.用户信息超级框->topLevelItem(2));
    ASSERT_EQ(platform::ss(w.用户编辑框->text()), "201200000000");
    EXPECT_FALSE(w.姓名编辑框->isEnabled());
    EXPECT_FALSE(w.类型组合框->isEnabled());
    // None of the three attempts may even raise the question, which is why the recorded messages
    // must stay empty.
    w.删除按钮->click();
    w.用户编辑框->setText("1");  // a changed number box does not make it deletable
    w.删除按钮->click();
    QTest::keyClick(w.用户信息超级框, Qt::Key_Delete);
    EXPECT_TRUE(ui.dialogs.messages.empty());
    EXPECT_EQ(test::row_count(db(), "list_user_info"), 3);
    w.用户信息超级框->setCurrentItem(w.用户信息超级框->topLevelItem(2));
    w.密码编辑框->setText("新密码");
    w.保存按钮->click();
    // Looking the row up by NUMER shows that the new password reached the administrator's own row.
    EXPECT_EQ(test::field_of(db(), "list_user_info", "NUMER", "201200000000", "USERPASS"),
              core::encipher_text("新密码", core::text_cipher_key()));
}

TEST_F(UserAdminWindowTest, DeletingAnOperatorAsksFirst) {
    add_operator("201101010101", "李四", "", "管理员");
    test::Shown<UserAdminWindow> w;
    // First No, then Yes. The second question depends on the row having outlived the first round,
    // so the two recorded texts also show that No deleted nothing.
    for (auto answer : {platform::MessageAnswer::No, platform::MessageAnswer::Yes}) {
        // The answer is queued ahead of the click because the question is put and answered while
        // the click is being handled.
        ui.dialogs.answers.push_back(answer);
        test::pick_row(w.用户信息超级框, "201101010101");
        w.删除按钮->click();
    }
    EXPECT_EQ(ui.dialogs.texts(), (std::vector<std::string>{"您好，是否确定删除当前选中用户信息？",
                                                             "您好，是否确定删除当前选中用户信息？"}));
    EXPECT_EQ(ui.dialogs.messages[0].icon, platform::MessageIcon::Exclamation);
    EXPECT_EQ(test::column_texts(db(), "list_user_info", "USERNAME"), std::vector<std::string>{"管理员"});
    EXPECT_EQ(w.用户信息超级框->topLevelItemCount(), 1);
}

TEST_F(UserAdminWindowTest, OperatorChecksAndRights) {
    // This type has the first three rights and lacks UDATAOS and UMAUSER, so the refusal to add an
    // operator must come from one of those two.
    add_type("201200000001", "只看", "YYYNN");
    struct Case {
        const char* what;
        std::string user_type, name;
        bool type_chosen;
        std::string message;
    };
    // Each case breaks one condition and meets the others, so its message can have a single cause.
    // The blank name is three spaces, which shows that spaces alone do not count as a name.
    for (const Case& c : {Case{"no right", "只看", "王五", true, "无操作权限！"},
                          Case{"no type", "管理员", "王五", false, "您好，请选择用户类型，谢谢！"},
                          Case{"blank name", "管理员", "   ", true, "您好，请录入用户名称，谢谢！"}}) {
        SCOPED_TRACE(c.what);
        // Dialogs pile up across the loop; without clearing, the second case would also see the
        // first one's message.
        ui.dialogs.clear();
        log_in_as(c.user_type);
        test::Shown<UserAdminWindow> w;
        w.姓名编辑框->setText(platform::qs(c.name));
        if (!c.type_chosen) w.类型组合框->setCurrentIndex(-1);
        w.保存按钮->click();
        EXPECT_EQ(ui.dialogs.texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(test::row_count(db(), "list_user_info"), 1);
    }
}

TEST_F(UserAdminWindowTest, ATypesRightsSavedInTheWindowApplyAtTheNextCheck) {
    add_type("201200000001", "收银员", "YNNNN");
    test::Shown<UserAdminWindow> w;
    EXPECT_EQ(test::list_column(w.权限超级框, 0), (std::vector<std::string>{"管理员", "收银员"})) << "by number";
    test::pick_row(w.权限超级框, "收银员");
    EXPECT_EQ(core::user_type_edit_mode, 1);
    EXPECT_TRUE(w.浏览信息选择框->isChecked());
    EXPECT_FALSE(w.数据操作选择框->isChecked());
    // The same call is made before and after the save and must change from false to true with no
    // new log-in in between.
    EXPECT_FALSE(core::check_user_right(db(), "收银员", core::right_data_operation));
    // Drops whatever was recorded so far, so that the empty list expected below speaks for the
    // save alone.
    ui.dialogs.clear();
    tick(w, "YNNYN");
    w.权限保存->click();
    EXPECT_TRUE(ui.dialogs.messages.empty());
    EXPECT_EQ(rights_of("收银员"), "YNNYN");
    EXPECT_TRUE(core::check_user_right(db(), "收银员", core::right_data_operation));
    EXPECT_EQ(core::user_type_edit_mode, 0);
    EXPECT_EQ(w.类型组合框->currentIndex(), -1) << "the refilled drop-down list has no current item";

    // A new type, a duplicate name, and a rename onto another type's name.
    w.类型编辑框->setText("厨师");
    tick(w, "YYYYY");
    w.权限保存->click();
    // The save of 厨师 has put the window back into entry mode, so this name is tried as a new type;
    // the later attempt, with 厨师 picked, is a rename. Both end in the same message.
    w.类型编辑框->setText("收银员");
    w.权限保存->click();
    test::pick_row(w.权限超级框, "厨师");
    w.类型编辑框->setText("收银员");
    w.权限保存->click();
    EXPECT_EQ(ui.dialogs.texts(), (std::vector<std::string>{"您好，系统中存在相同名称的权限，不能重复添加，谢谢！",
                                                             "您好，系统中存在相同名称的权限，不能重复添加，谢谢！"}));
    EXPECT_EQ(ui.dialogs.messages[0].title, "用户权限");
    // 厨师 still exists under its own name with full rights, so the refused rename wrote nothing.
    EXPECT_EQ(rights_of("厨师"), "YYYYY");
    EXPECT_EQ(w.权限超级框->topLevelItemCount(), 3);
}

TEST_F(UserAdminWindowTest, TheBuiltInTypeIsLockedAndOthersAreDeletedByTheDeleteKey) {
    add_type("201200000001", "收银员", "YNNNN");
    test::Shown<UserAdminWindow> w;
    test::pick_row(w.权限超级框, "管理员");
    EXPECT_FALSE(w.类型编辑框->isEnabled());
    // Qt disables the children of a disabled group box along with it.
    EXPECT_FALSE(w.分组框2->isEnabled());
    QTest::keyClick(w.权限超级框, Qt::Key_Delete);
    EXPECT_TRUE(ui.dialogs.messages.empty());
    EXPECT_EQ(test::row_count(db(), "list_user_type"), 2);

    test::pick_row(w.权限超级框, "收银员");
    EXPECT_TRUE(w.类型编辑框->isEnabled());
    ui.dialogs.answers.push_back(platform::MessageAnswer::No);
    QTest::keyClick(w.权限超级框, Qt::Key_Delete);
    EXPECT_EQ(test::row_count(db(), "list_user_type"), 2);
    test::pick_row(w.权限超级框, "收银员");
    // No answer is queued for this press; the expected deletion relies on the test dialogs
    // agreeing when the queue is empty.
    QTest::keyClick(w.权限超级框, Qt::Key_Delete);
    EXPECT_EQ(ui.dialogs.texts(), (std::vector<std::string>{"您好，是否确定删除当前选中用户权限信息？",
                                                             "您好，是否确定删除当前选中用户权限信息？"}));
    EXPECT_EQ(test::column_texts(db(), "list_user_type", "CATEGORY"), std::vector<std::string>{"管理员"});
    // The drop-down list of the operator editor must lose the deleted type too, leaving 管理员.
    EXPECT_EQ(w.类型组合框->count(), 1);
}

TEST_F(UserAdminWindowTest, ATypeNeedsANameAndTheRightOfItsMode) {
    // The two types have opposite rights: 编辑员 may edit but not handle data, 操作员 the reverse. That
    // tells apart the right needed for a new type from the one needed for a change.
    add_type("201200000001", "编辑员", "YYNNN");
    add_type("201200000002", "操作员", "YNNYN");
    struct Case {
        const char* what;
        std::string user_type;
        bool edit_existing;
        std::string name;
        std::vector<std::string> messages;
    };
    // The order matters: the last case really renames 操作员, which the case before it logs in with
    // and picks.
    for (const Case& c : {Case{"blank name", "管理员", false, "  ", {"您好，请录入用户类型，谢谢！"}},
                          Case{"new needs data right", "编辑员", false, "新类型", {"无操作权限！"}},
                          Case{"edit needs edit right", "操作员", true, "改名", {"无操作权限！"}},
                          Case{"edit with edit right", "编辑员", true, "改名", {}}}) {
        SCOPED_TRACE(c.what);
        ui.dialogs.clear();
        log_in_as(c.user_type);
        test::Shown<UserAdminWindow> w;
        if (c.edit_existing) test::pick_row(w.权限超级框, "操作员");
        w.类型编辑框->setText(platform::qs(c.name));
        w.权限保存->click();
        EXPECT_EQ(ui.dialogs.texts(), c.messages);
    }
    EXPECT_EQ(test::row_count(db(), "list_user_type"), 3);
    EXPECT_EQ(rights_of("改名"), "YNNYN") << "the loaded rights were saved with the new name";
}

// An edit whose row is gone (deleted or renamed on another workstation since
// it was loaded, or no listed row is chosen any more) reaches no row: the
// window says so, stores nothing and keeps the form.
struct LostRowCase {
    // Becomes part of the test's name through the generator below, so it may hold only letters,
    // digits and underscores.
    const char* name;
    // True drives the editor of the types, false that of the operators.
    bool type_editor;
    const char* change_elsewhere;  // run after the load; empty: none
    bool unselect;                 // the list's current row is cleared after the load
};

class UserLostRowCases : public UserAdminWindowTest, public ::testing::WithParamInterface<LostRowCase> {};

// Loads a row for editing, takes it away, then saves. The refusal must leave both tables, the edit
// mode and the typed name as they were.
TEST_P(UserLostRowCases, AnEditThatReachesNoRowIsReported) {
    const LostRowCase& c = GetParam();
    add_type("201200000001", "收银员", "YNNNN");
    add_operator("201101010101", "李四", "", "收银员");
    test::Shown<UserAdminWindow> w;
    if (c.type_editor)
        test::pick_row(w.权限超级框, "收银员");
    else
        test::pick_row(w.用户信息超级框, "201101010101");
    ASSERT_EQ(c.type_editor ? core::user_type_edit_mode : core::user_edit_mode, 1);
    // The statement goes straight to the database, so the window still shows the row it loaded.
    if (*c.change_elsewhere) ASSERT_TRUE(db().execute(c.change_elsewhere)) << db().last_error();
    if (c.unselect) (c.type_editor ? w.权限超级框 : w.用户信息超级框)->setCurrentItem(nullptr);
    // Taken after the simulated change and before the save, so a difference found later can only
    // come from the save.
    const std::vector<std::string> types_before = test::column_texts(db(), "list_user_type", "CATEGORY");
    const std::vector<std::string> operators_before = test::column_texts(db(), "list_user_info", "USERNAME");
    if (c.type_editor) {
        w.类型编辑框->setText("收款员");
        w.权限保存->click();
    } else {
        w.姓名编辑框->setText("李四改");
        w.保存按钮->click();
    }
    EXPECT_EQ(ui.dialogs.texts(),
              std::vector<std::string>{c.type_editor
                                           ? "您好，保存失败：当前用户权限已被删除或更名，请重新选择后再保存，谢谢！"
                                           : "您好，保存失败：当前用户信息已被删除或更名，请重新选择后再保存，谢谢！"});
    EXPECT_EQ(ui.dialogs.messages[0].title, "用户管理");
    EXPECT_EQ(test::column_texts(db(), "list_user_type", "CATEGORY"), types_before);
    EXPECT_EQ(test::column_texts(db(), "list_user_info", "USERNAME"), operators_before);
    EXPECT_EQ(c.type_editor ? core::user_type_edit_mode : core::user_edit_mode, 1) << "the form is kept";
    if (c.type_editor)
        EXPECT_EQ(platform::ss(w.类型编辑框->text()), "收款员");
    else
        EXPECT_EQ(platform::ss(w.姓名编辑框->text()), "李四改");
}

// Operators lose their row through a changed NUMER and types through a changed CATEGORY, the other
// identifying column staying as it was; a save that searched by that one would still find the row
// and fail the test.
INSTANTIATE_TEST_SUITE_P(
    Cases, UserLostRowCases,
    ::testing::Values(
        LostRowCase{"OperatorDeleted", false, "delete from list_user_info where [USERNAME]='李四';", false},
        LostRowCase{"OperatorRenumbered", false, "update list_user_info set [NUMER]='9' where [USERNAME]='李四';",
                    false},
        LostRowCase{"NoOperatorChosen", false, "", true},
        LostRowCase{"TypeDeleted", true, "delete from list_user_type where [CATEGORY]='收银员';", false},
        LostRowCase{"TypeRenamed", true, "update list_user_type set [CATEGORY]='出纳' where [CATEGORY]='收银员';",
                    false},
        LostRowCase{"NoTypeChosen", true, "", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
