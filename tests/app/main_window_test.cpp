/*
 * Builds the real main window over a test database and checks its board, menus, toolbar, status
 * bar, refresh timer, layout, exit question, screen lock and drawing. Rows and settings that the
 * window must find at creation are written before make_window(); rows added later show only after
 * a board reload. Side windows go through the fixture's opener, which records the name in opened
 * and runs on_open, so a test can change data while a window counts as open. Message boxes, input
 * boxes, program exits and opened pages land in ui, whose scripted answers must be set before the
 * action, because the action runs to its end inside trigger().
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <memory>

#include "core/globals.h"
#include "app/main_window.h"
#include "core/text_cipher.h"
#include "platform/ini_file.h"
#include "tests/support/seating_rows.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/window_test.h"

namespace {

using platform::MessageAnswer;
using platform::qs;
using platform::ss;

using test::OpenedWindow;

class MainWindowTest : public test::MainWindowFixture {
protected:
    // Writes the row straight into the database and tells no window. A board loaded earlier keeps
    // its old count until something makes it reload, which is how the tests below tell a reload
    // from none.
    void add_table(const std::string& name) {
        test::add_dining_table(db(), {.name = name, .info = ""});
    }
    // Inserts and never replaces, so a second call with the same item leaves two rows. The ASSERT
    // inside leaves only this helper when it fails; the calling test is marked failed but runs on.
    void add_system_info(const std::string& item, const std::string& value) {
        ASSERT_TRUE(db().execute("insert into list_system_info ([ULTEM],[VULTEMALUE]) values (?,?);", {item, value}))
            << db().last_error();
    }
    // The password is given in plain text and stored enciphered with text_cipher_key(), the same
    // form the screen lock test writes when it changes a password. The number, not the name, tells
    // operators apart, since two may share a name.
    void add_operator(const std::string& name, const std::string& number, const std::string& password) {
        ASSERT_TRUE(db().execute(
            "insert into list_user_info ([NUMER],[USERNAME],[USERPASS],[USERTYPE]) values (?,?,?,?);",
            {number, name, core::encipher_text(password, core::text_cipher_key()), "管理员"}))
            << db().last_error();
    }
    static QAction* menu_item(QMenu* menu, const char* caption) {
        for (QAction* action : menu->actions())
            if (action->text() == QString::fromUtf8(caption)) return action;
        return nullptr;
    }
    // Searches the five menus in menu bar order and returns the first exact match, or null when
    // none has the caption. This works only while captions are unique across the menus, as they
    // are in the list that MenusListEveryItemWithItsShortcut checks.
    static QAction* any_menu_item(app::MainWindow& window, const char* caption) {
        for (QMenu* menu : {window.营业操作菜单, window.支出登记菜单, window.基本资料菜单, window.数据管理菜单,
                            window.帮助系统菜单})
            if (QAction* action = menu_item(menu, caption)) return action;
        return nullptr;
    }
    // Joined without a separator, so folder() has to end in one.
    std::string settings_path() const { return folder() + "sysset.ini"; }

};

TEST_F(MainWindowTest, CreationConnectsLoadsAndShowsMaximised) {
    // Added before the window is made, because the count of 1 below has to come from the load at
    // creation.
    add_table("大厅1");
    auto window = make_window();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Mirvane餐饮收银管理系统"));
    EXPECT_TRUE(window->isMaximized());
    EXPECT_TRUE(window->database().is_open());
    EXPECT_EQ(window->超级图表框->count(), 1);
    EXPECT_FALSE(ui.system.exited());
    EXPECT_EQ(window->主_帮助_标签->text(), QStringLiteral("关于软件"));
    EXPECT_EQ(window->主_公司主页_标签->text(), QStringLiteral("公司主页"));
    EXPECT_EQ(window->宽顶横条->height(), 66);
    EXPECT_EQ(window->标志图片->size(), QSize(50, 50));
    EXPECT_EQ(window->选择框1->text(), QStringLiteral("自动刷新"));
    // Looks the controls up by object name and compares them with the members, so that a control
    // whose name was lost or given to another one is noticed. The keyboard tests find their
    // controls by these names.
    EXPECT_EQ(window->findChild<QListWidget*>("超级图表框"), window->超级图表框);
    EXPECT_EQ(window->findChild<QToolBar*>("工作选择_工具条1"), window->工作选择_工具条1);
    EXPECT_EQ(window->findChild<QStatusBar*>("状态条1"), window->状态条1);
}

TEST_F(MainWindowTest, WindowEndsTheProgramWhenItCannotConnect) {
    // Has to come before the construction below, which is where the connection is tried.
    test::write_connection_file_for(folder(), "DRIVER={No Such Driver};DATABASE=nowhere");
    // Not shown: its creation ends the program, so it never is.
    app::MainWindow window;
    // The exit is recorded in ui.system and does not end the test process, so the test can go on
    // to look at the code. The assertion also guards front(), which needs a non-empty list.
    ASSERT_FALSE(ui.system.exit_codes.empty());
    EXPECT_EQ(ui.system.exit_codes.front(), 0);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(ui.dialogs.messages.empty());
}

TEST_F(MainWindowTest, MenusListEveryItemWithItsShortcut) {
    struct MenuCase {
        const char* title;
        std::vector<std::pair<const char*, const char*>> items;  // caption ("-" separator), shortcut
    };
    const std::vector<MenuCase> cases = {
        {"&Y.营业操作", {{"预订席桌", "F2"}, {"开台点菜", "F3"}, {"-", ""}, {"暂离锁定", "F4"}, {"退出系统", "Ctrl+X"}}},
        {"&C.支出登记", {{"酒水进货", "F5"}, {"进货支出", "F6"}, {"-", ""}, {"货品库管", "Ctrl+S"}}},
        {"&B.基本资料",
         {{"席桌管理", "Ctrl+Z"},
          {"-", ""},
          {"菜品管理", "Ctrl+Q"},
          {"酒水管理", "Ctrl+D"},
          {"-", ""},
          {"员工信息", "Ctrl+E"},
          {"用户管理", "Ctrl+F"},
          {"企业信息", ""},
          {"-", ""},
          {"会员管理", "Ctrl+M"},
          {"等级分类", "Ctrl+L"}}},
        {"&D.数据管理",
         {{"明细查询", "F7"},
          {"盈亏盘点", "F8"},
          {"酒水盘点", "F9"},
          {"-", ""},
          {"备份数据", "Ctrl+B"},
          {"恢复数据", "Ctrl+R"},
          {"初始数据", "Ctrl+C"}}},
        {"&H.帮助系统", {{"帮助主题", "F1"}, {"关于软件", "Ctrl+A"}}},
    };
    auto window = make_window();
    const QList<QAction*> menus = window->menuBar()->actions();
    // Fatal, because the loop below indexes menus by the position in cases; a differing count
    // would read past the end. The same holds for the item count inside the loop.
    ASSERT_EQ(menus.size(), static_cast<qsizetype>(cases.size()));
    for (size_t m = 0; m < cases.size(); ++m) {
        SCOPED_TRACE(cases[m].title);
        EXPECT_EQ(menus[m]->text(), QString::fromUtf8(cases[m].title));
        QMenu* menu = menus[m]->menu();
        ASSERT_NE(menu, nullptr);
        const QList<QAction*> items = menu->actions();
        ASSERT_EQ(items.size(), static_cast<qsizetype>(cases[m].items.size()));
        for (qsizetype i = 0; i < items.size(); ++i) {
            const auto& [caption, shortcut] = cases[m].items[i];
            SCOPED_TRACE(caption);
            // Made a std::string so that the text is compared; two const char pointers would be
            // compared by address.
            if (std::string(caption) == "-") {
                EXPECT_TRUE(items[i]->isSeparator());
                continue;
            }
            EXPECT_EQ(items[i]->text(), QString::fromUtf8(caption));
            // Compared as key sequences and not as text, so only the keys matter and not how they
            // are spelled.
            EXPECT_EQ(items[i]->shortcut(), QKeySequence(QString::fromUtf8(shortcut)));
        }
    }
}

TEST_F(MainWindowTest, MenuItemsOpenTheirWindowsAndReloadTheBoardWhereDue) {
    struct Case {
        const char* item;
        const char* window;
        bool reloads;
    };
    const Case cases[] = {
        {"预订席桌", "BookingWindow", true},         {"开台点菜", "OpenTableOrderWindow", true},
        {"酒水进货", "DrinkPurchaseWindow", false},  {"进货支出", "PurchaseExpenseWindow", false},
        {"货品库管", "GoodsStockWindow", false},     {"席桌管理", "TableAdminWindow", true},
        {"菜品管理", "DishAdminWindow", false},      {"酒水管理", "DrinkAdminWindow", false},
        {"员工信息", "StaffWindow", false},          {"用户管理", "UserAdminWindow", false},
        {"企业信息", "CompanyInfoWindow", false},    {"会员管理", "MemberAdminWindow", false},
        {"等级分类", "MemberGradeWindow", false},    {"明细查询", "DetailQueryWindow", false},
        {"盈亏盘点", "ProfitLossWindow", false},     {"酒水盘点", "DrinkStocktakeWindow", false},
        {"关于软件", "AboutWindow", false},
    };
    auto window = make_window();
    int tables = 0;
    // Each opened window adds a dining table, as the table editor would.
    on_open = [&] { add_table("桌" + std::to_string(++tables)); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        opened.clear();
        // Worked through: the first two items reload, so the board shows 1 and then 2 tables. The
        // next three add tables 3 to 5 while the board stays at 2. 席桌管理 then adds the sixth and
        // reloads, and the count jumps from 2 to 6. A reload that is missing or not due therefore
        // shows in the count.
        const int before = window->超级图表框->count();
        QAction* action = any_menu_item(*window, c.item);
        ASSERT_NE(action, nullptr);
        action->trigger();
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].name, c.window);
        EXPECT_EQ(window->超级图表框->count(), c.reloads ? tables : before);
    }
    EXPECT_TRUE(ui.dialogs.messages.empty());
}

TEST_F(MainWindowTest, ProtectedItemsNeedTheirRight) {
    struct Case {
        const char* rights;  // UVIELY UEDGE UFIND UDATAOS UMAUSER
        const char* item;    // menu item, or "toolbar" for the button 管理分析
        bool opens;
    };
    // The third right guards the query and stocktaking items and the toolbar button, the fifth
    // guards 用户管理. The rows give either all rights but the needed one (YYNYY) or the needed one
    // alone (NNYNN), so a check of the wrong position fails. The last row shows that a lower-case
    // y grants nothing.
    const Case cases[] = {
        {"YYYYN", "用户管理", false}, {"NNNNY", "用户管理", true},  {"YYNYY", "明细查询", false},
        {"YYNYY", "盈亏盘点", false}, {"YYNYY", "酒水盘点", false}, {"YYNYY", "toolbar", false},
        {"NNYNN", "明细查询", true},  {"NNYNN", "toolbar", true},   {"yyyyy", "明细查询", false},
    };
    auto window = make_window();
    int type_number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rights) + " " + c.item);
        // A fresh type per case keeps the rights rows apart. The window was built before any of
        // these logins, so the right has to be judged when the item is triggered, not when the
        // menu is made.
        const std::string type = "类型" + std::to_string(++type_number);
        add_user_type(type, c.rights);
        log_in_as(type);
        opened.clear();
        ui.dialogs.clear();
        // Toolbar positions count the separators: 0 and 3 are separators, 1 and 2 the table
        // buttons, 4 and 5 purchases and master data, which makes 管理分析 number 6.
        if (std::string(c.item) == "toolbar")
            window->工具条按钮[6]->trigger();
        else
            any_menu_item(*window, c.item)->trigger();
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u);
        if (c.opens) {
            EXPECT_TRUE(ui.dialogs.messages.empty());
        } else {
            ASSERT_EQ(ui.dialogs.messages.size(), 1u);
            EXPECT_EQ(ui.dialogs.messages[0].text, "无操作权限！");
            EXPECT_EQ(ui.dialogs.messages[0].title, "Mirvane餐饮");
        }
    }
}

TEST_F(MainWindowTest, ToolbarButtonsInOrderWithTheirTipsMenusAndActions) {
    struct Case {
        const char* caption;  // nullptr: separator
        const char* tooltip;
        const char* window;  // opened on a click ("" none)
        bool reloads;
        // A pointer to a member of the window and not to a menu, because the table of cases is
        // written before the window exists. It is resolved against the window with .* in the loop.
        QMenu* app::MainWindow::*dropdown;
    };
    const Case cases[] = {
        {nullptr, nullptr, "", false, nullptr},
        {"预订席桌", "客户预订席桌", "BookingWindow", true, nullptr},
        {"开台结帐", "客户开台点菜与结帐收银", "OpenTableOrderWindow", true, nullptr},
        {nullptr, nullptr, "", false, nullptr},
        {"进货登记", "菜品酒水进货支出登记", "PurchaseExpenseWindow", false, &app::MainWindow::支出登记菜单},
        {"资料配置", "对象资料数据管理", "TableAdminWindow", true, &app::MainWindow::基本资料菜单},
        {"管理分析", "经营业务统计分析", "DetailQueryWindow", false, &app::MainWindow::数据管理菜单},
        {nullptr, nullptr, "", false, nullptr},
        {"软件帮助", "软件帮助", "", false, nullptr},
    };
    auto window = make_window();
    const QList<QAction*> actions = window->工作选择_工具条1->actions();
    // Nine positions are described in cases; the tenth, the exit button, is checked after the loop
    // because it asks a question instead of opening a window.
    ASSERT_EQ(actions.size(), 10);
    ASSERT_EQ(window->工具条按钮.size(), 10u);
    int tables = 0;
    on_open = [&] { add_table("桌" + std::to_string(++tables)); };
    for (int position = 0; position < static_cast<int>(std::size(cases)); ++position) {
        const Case& c = cases[position];
        SCOPED_TRACE(position);
        QAction* action = actions[position];
        EXPECT_EQ(window->工具条按钮[position], action);
        if (!c.caption) {
            EXPECT_TRUE(action->isSeparator());
            continue;
        }
        EXPECT_EQ(action->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(action->toolTip(), QString::fromUtf8(c.tooltip));
        auto* button = qobject_cast<QToolButton*>(window->工作选择_工具条1->widgetForAction(action));
        ASSERT_NE(button, nullptr);
        if (c.dropdown) {
            EXPECT_EQ(button->menu(), (*window).*(c.dropdown));
            // In this mode a click on the button proper triggers its action and only the arrow
            // opens the menu, so these buttons have both a window of their own and a menu.
            EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup);
        } else {
            EXPECT_EQ(button->menu(), nullptr);
        }
        opened.clear();
        const int before = window->超级图表框->count();
        action->trigger();
        if (*c.window) {
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened[0].name, c.window);
        } else {
            EXPECT_TRUE(opened.empty());
        }
        EXPECT_EQ(window->超级图表框->count(), c.reloads ? tables : before);
    }
    EXPECT_EQ(actions[9]->text(), QStringLiteral("退出系统"));
    EXPECT_EQ(actions[9]->toolTip(), QStringLiteral("退出系统"));
    // Queued before the trigger, since the question is asked and answered within it. With No the
    // exit must not be recorded.
    ui.dialogs.answers = {MessageAnswer::No};
    actions[9]->trigger();
    ASSERT_EQ(ui.dialogs.messages.size(), 1u);
    EXPECT_EQ(ui.dialogs.messages[0].text, "您好，感谢您的使用！\r\n您确定要退出系统吗？");
    EXPECT_FALSE(ui.system.exited());
}

TEST_F(MainWindowTest, StatusBarShowsCompanyOperatorAndTelephone) {
    struct Case {
        bool with_company;
        std::vector<std::string> panels;
    };
    const Case cases[] = {
        {true, {"企业名称：海滨酒楼", "角色策略：前台", "登录用户：小王", "联系电话：0755-8888"}},
        {false, {"企业名称：", "角色策略：前台", "登录用户：小王", "联系电话："}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.with_company);
        // Clears what the previous round left, including the 新名称 row added at its end; otherwise
        // the round without company details would find a name.
        db().execute("delete from list_system_info;");
        if (c.with_company) {
            add_system_info("企业名称", "海滨酒楼");
            add_system_info("企业电话", "0755-8888");
        }
        log_in_as("前台", "小王");
        auto window = make_window();
        for (int i = 0; i < 4; ++i) EXPECT_EQ(ss(window->状态条1_面板[i]->text()), c.panels[i]) << i;
        // A later change of the company details shows at the next start only.
        add_system_info("企业名称", "新名称");
        // Holds in both rounds: a name already shown is not replaced, and a panel without a name
        // does not gain one while the window lives.
        EXPECT_EQ(ss(window->状态条1_面板[0]->text()), c.panels[0]);
    }
}

TEST_F(MainWindowTest, AutoRefreshSettingTurnsTheTimerOnOrOff) {
    struct Case {
        std::optional<std::string> setting;
        bool on;
    };
    // The setting counts as a number compared with some tolerance: 1.0 and 1.00000001, which is
    // off by 0.00000001, still turn the refresh on, while 2, 0 and abc leave it off. In the
    // nullopt case nothing is written, so the window finds no settings file entry at all.
    const Case cases[] = {{"1", true}, {"1.0", true}, {"1.00000001", true}, {"2", false},
                          {"", false}, {"0", false},  {"abc", false},       {std::nullopt, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting.value_or("(none)"));
        // Each round starts without the file, so that the value of the round before cannot stand
        // in for a missing one. The result is ignored because there may be no file to remove yet.
        std::remove(settings_path().c_str());
        if (c.setting) set_setting("poopendesk", "autofresh", *c.setting);
        auto window = make_window();
        EXPECT_EQ(window->选择框1->isChecked(), c.on);
        EXPECT_EQ(window->刷新时钟->isActive(), c.on);
        if (c.on) {
            // In milliseconds, so five minutes.
            EXPECT_EQ(window->刷新时钟->interval(), 300000);
        }
    }
}

TEST_F(MainWindowTest, CheckBoxClickWritesTheSettingAndSwitchesTheTimer) {
    auto window = make_window();
    ASSERT_FALSE(window->选择框1->isChecked());
    // Each step is one click, starting from the unchecked box asserted above, so the states
    // alternate on, off, on. The last step leaves 1 in the file, which the second window made
    // after the loop must pick up.
    const std::pair<const char*, bool> steps[] = {{"1", true}, {"0", false}, {"1", true}};
    for (const auto& [written, on] : steps) {
        QTest::mouseClick(window->选择框1, Qt::LeftButton);
        // The fallback "?" differs from both written values, so a key that was never written is
        // not mistaken for 0.
        EXPECT_EQ(platform::ini_read(settings_path(), "poopendesk", "autofresh", "?"), written);
        EXPECT_EQ(window->刷新时钟->isActive(), on);
        EXPECT_EQ(window->刷新时钟->interval(), 300000);
    }
    auto next = make_window();
    EXPECT_TRUE(next->选择框1->isChecked());
}

// A booking for this evening made after the window opened: the tick marks
// its table booked and the reloaded board shows the table with the booked
// picture.
TEST_F(MainWindowTest, TimerTickActivatesBookingsAndReloadsTheBoard) {
    // Made before the tables and the booking are inserted, so the board starts empty and both rows
    // can only reach it through the timer.
    auto window = make_window();
    add_table("大厅1");
    add_table("大厅2");
    ASSERT_TRUE(db().execute(
        "insert into list_booking_desk ([SERIALNUM],[CATEGORY],[BODATE],[NOONCAT],[BOOTIME],[STATUS],[AUTOCAN],"
        "[CMINUTE]) values (?,?,?,?,?,?,?,?);",
        {"201203050701", "大厅2", platform::DbValue::date("2012-3-5"), "晚上", "18:30", "D", "N", "10"}))
        << db().last_error();
    ASSERT_EQ(window->超级图表框->count(), 0);
    // Restarts the window's own timer with an interval of 1 ms, so the real tick handler runs
    // without the five-minute wait.
    window->刷新时钟->start(1);
    // Waits for the reloaded board, at most five seconds. The timer is stopped straight after it,
    // so that no further tick changes the board or the tables while they are compared.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->超级图表框->count() == 2; }, 5000));
    window->刷新时钟->stop();
    // Ordered by ID to get the tables in the order they were added. Each entry is name, status and
    // serial joined by blanks; 大厅1 has no serial, so its entry ends in a blank.
    auto rs = db().query("select [CATEGORY],[STATUS],[SERIALNUM] from list_xedesk_cate order by [ID];");
    std::vector<std::string> tables;
    for (; !rs->is_after_last(); rs->move_next())
        tables.push_back(rs->read_field("CATEGORY").text() + " " + rs->read_field("STATUS").text() + " " +
                         rs->read_field("SERIALNUM").text());
    EXPECT_EQ(tables, (std::vector<std::string>{"大厅1 K ", "大厅2 D 201203050701"}));
    // Icons cannot be compared with each other, so both sides are drawn at the same 128 by 128
    // size and compared as images. Picture 0 is expected on the free table, picture 1 on the
    // booked one.
    const QImage booked = window->status_picture(1).pixmap(128, 128).toImage();
    const QImage free = window->status_picture(0).pixmap(128, 128).toImage();
    ASSERT_EQ(window->超级图表框->count(), 2);
    EXPECT_EQ(window->超级图表框->item(0)->icon().pixmap(128, 128).toImage(), free);
    EXPECT_EQ(window->超级图表框->item(1)->icon().pixmap(128, 128).toImage(), booked);
}

TEST_F(MainWindowTest, LayoutFollowsTheWindowWidth) {
    struct Case {
        int width;
        int height;
        int panel;
    };
    // The panel widths fit (width - 8) / 4 rounded down: 780 gives 772 / 4 = 193, 781 gives 193.25
    // and so still 193, 784 gives 194, and 1024 gives 254. The widths 781 and 784 are there to pin
    // the rounding.
    const Case cases[] = {{780, 588, 193}, {1024, 700, 254}, {781, 588, 193}, {784, 588, 194}, {900, 600, 223}};
    auto window = make_window();
    // The window comes up maximised, and a maximised window need not take the size it is given.
    window->showNormal();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        window->resize(c.width, c.height);
        QApplication::processEvents();
        // Fatal, because the expected panel width belongs to exactly this window width; had the
        // resize been limited or not yet arrived, the checks below would mean nothing.
        ASSERT_EQ(window->width(), c.width);
        for (QLabel* panel : window->状态条1_面板) EXPECT_EQ(panel->width(), c.panel);
        for (int i = 1; i < 4; ++i)
            EXPECT_EQ(window->状态条1_面板[i]->x(), window->状态条1_面板[i - 1]->x() + c.panel);

        const int client_width = window->centralWidget()->width();
        const int client_height = window->centralWidget()->height();
        EXPECT_EQ(window->宽顶横条->width(), client_width);
        EXPECT_EQ(window->主细分界_外形框->width(), client_width);
        // The top row is laid out from the right edge inwards: the help label ends 2 pixels before
        // the edge, the home page label 2 before the help label, and the toolbar fills the space
        // from x = 200 to 2 before the home page label. A wider label therefore shortens the
        // toolbar.
        EXPECT_EQ(window->主_帮助_标签->x(), client_width - window->主_帮助_标签->width() - 2);
        EXPECT_EQ(window->主_公司主页_标签->x(), window->主_帮助_标签->x() - window->主_公司主页_标签->width() - 2);
        EXPECT_EQ(window->工作选择_工具条1->x(), 200);
        EXPECT_EQ(window->工作选择_工具条1->width(), window->主_公司主页_标签->x() - 200 - 2);
        EXPECT_EQ(window->消费菜品超级框->width(), client_width);
        EXPECT_EQ(window->消费菜品超级框->height(), 150);
        // The list keeps 150 pixels at the bottom and the tabs take the rest down to 1 pixel above
        // it. With a client height of 500 the list starts at 350 and the tabs end at 349.
        EXPECT_EQ(window->消费菜品超级框->y() + 150, client_height);
        EXPECT_EQ(window->选择夹1->width(), client_width);
        EXPECT_EQ(window->选择夹1->y() + window->选择夹1->height(), window->消费菜品超级框->y() - 1);
        EXPECT_EQ(window->销货_底图片框1->width(), client_width);
        EXPECT_EQ(window->会员_底图片框4->x() + window->会员_底图片框4->width(), client_width);
    }
    EXPECT_EQ(app::MainWindow::status_panel_width(780, 4), 193);
    EXPECT_EQ(app::MainWindow::status_panel_width(1024, 4), 254);
    // A width too small for the margin has to give 0 and not a negative panel width.
    EXPECT_EQ(app::MainWindow::status_panel_width(0, 4), 0);
}

TEST_F(MainWindowTest, ExitQuestionFromMenuToolbarAndCloseBox) {
    struct Case {
        const char* way;
        MessageAnswer answer;
        bool exits;
    };
    const Case cases[] = {{"menu", MessageAnswer::No, false},    {"menu", MessageAnswer::Yes, true},
                          {"toolbar", MessageAnswer::No, false}, {"toolbar", MessageAnswer::Yes, true},
                          {"close", MessageAnswer::No, false},   {"close", MessageAnswer::Yes, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.way) + (c.exits ? " yes" : " no"));
        // A new window for each case, so that one whose exit was confirmed is not used again. The
        // recorded dialogs and exit codes are cleared after it is made, so only the exit itself is
        // counted.
        auto window = make_window();
        ui.dialogs.clear();
        ui.system.exit_codes.clear();
        ui.dialogs.answers = {c.answer};
        const std::string way = c.way;
        if (way == "menu")
            any_menu_item(*window, "退出系统")->trigger();
        else if (way == "toolbar")
            window->工具条按钮[9]->trigger();
        else
            window->close();
        // Exactly one question, whichever way is taken: closing must not ask once for the close
        // and again for the exit.
        ASSERT_EQ(ui.dialogs.messages.size(), 1u);
        EXPECT_EQ(ui.dialogs.messages[0].text, "您好，感谢您的使用！\r\n您确定要退出系统吗？");
        EXPECT_EQ(ui.dialogs.messages[0].title, "Mirvane餐饮");
        EXPECT_EQ(ui.dialogs.messages[0].icon, platform::MessageIcon::Question);
        EXPECT_EQ(ui.dialogs.messages[0].buttons, platform::MessageButtons::YesNo);
        EXPECT_EQ(ui.system.exit_codes, c.exits ? std::vector<int>{0} : std::vector<int>{});
        if (!c.exits) {
            // For the close way this shows that the refused question also cancelled the close
            // itself.
            EXPECT_TRUE(window->isVisible());
        }
    }
}

// Answers the screen lock's password box and notes whether the main window
// was disabled while it asked.
class LockDialogs final : public platform::Dialogs {
public:
    // Keeps a reference and a pointer without owning either, so the scripted dialogs and the
    // window must outlive this object.
    LockDialogs(test::ScriptedDialogs& messages, QWidget* window, std::string right_password)
        : messages_(messages), window_(window), right_password_(std::move(right_password)) {}
    // Taken from the front, one per question. A nullopt returns no text, as a box left without an
    // entry does.
    std::deque<std::optional<std::string>> answers;
    // This list and titles, prompts and masked gain one entry per question, so the same index in
    // all four belongs to the same question.
    std::vector<bool> enabled_while_asking;
    std::vector<std::string> titles, prompts;
    std::vector<bool> masked;

    platform::MessageAnswer message_box(QWidget* parent, const std::string& title, const std::string& text,
                                        platform::MessageIcon icon, platform::MessageButtons buttons) override {
        // Passed on, so that a message shown during the lock is still recorded in ui.dialogs.
        return messages_.message_box(parent, title, text, icon, buttons);
    }
    std::optional<std::string> input_text(QWidget*, const std::string& title, const std::string& prompt,
                                          const std::string&, bool is_masked) override {
        // Has to be noted at the moment of asking, because the window is enabled again once the
        // lock has returned.
        enabled_while_asking.push_back(window_->isEnabled());
        titles.push_back(title);
        prompts.push_back(prompt);
        masked.push_back(is_masked);
        if (answers.empty()) {
            ADD_FAILURE() << "the lock asked more often than scripted";
            // The lock asks again after a wrong answer, so any other reply here could keep it
            // asking forever. The right password ends it, and the failure added above still marks
            // the test.
            return right_password_;
        }
        // Copied before pop_front(), which destroys the element.
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::optional<double> input_number(QWidget*, const std::string&, const std::string&, double, int) override {
        return std::nullopt;
    }
    std::optional<std::string> choose_folder(QWidget*, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> choose_open_file(QWidget*, const std::string&, const std::string&,
                                                const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> choose_save_file(QWidget*, const std::string&, const std::string&,
                                                const std::string&) override {
        return std::nullopt;
    }
    std::optional<platform::FontChoice> choose_font(QWidget*, const platform::FontChoice&) override {
        return std::nullopt;
    }

private:
    test::ScriptedDialogs& messages_;
    QWidget* window_;
    std::string right_password_;
};

TEST_F(MainWindowTest, ScreenLockAsksUntilThePasswordIsRight) {
    struct Case {
        const char* stored;  // the operator's password before enciphering
        std::vector<std::optional<std::string>> answers;
    };
    // In each case only the last answer is right and all before it must be refused. For abc, a
    // different letter (abd), different case (ABC) and a trailing blank are each wrong, so the
    // four answers need four questions. The last case does the same for a Chinese password that is
    // cut short.
    const Case cases[] = {
        {"abc", {"abc"}},
        {"abc", {std::nullopt, "abc"}},
        {"abc", {"abd", "ABC", "abc ", "abc"}},
        {"abc", {"", std::nullopt, "abc"}},
        {"", {""}},
        {"", {std::nullopt, "x", ""}},
        {"密码1", {"密码", "密码1"}},
    };
    add_operator("收银员", "201203050101", "");
    core::current_user_name = "收银员";
    core::current_user_number = "201203050101";
    auto window = make_window();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " / " + std::to_string(c.answers.size()));
        // Changes the stored password while the window already exists, so the lock has to read it
        // from the database when it starts. The number picks the one operator to change.
        db().execute("update list_user_info set [USERPASS]=? where [NUMER]=?;",
                     {core::encipher_text(c.stored, core::text_cipher_key()), "201203050101"});
        LockDialogs dialogs(ui.dialogs, window.get(), c.stored);
        dialogs.answers.assign(c.answers.begin(), c.answers.end());
        // Installed just around the trigger, which returns only once the lock has accepted an
        // answer. The usual dialogs are put back before this local object goes out of scope, so no
        // pointer to it is left behind.
        platform::set_dialogs(&dialogs);
        any_menu_item(*window, "暂离锁定")->trigger();
        platform::set_dialogs(&ui.dialogs);
        // Together with the empty answer list this shows that the lock asked once per scripted
        // answer: it neither accepted a wrong one early nor asked again after the right one.
        EXPECT_EQ(dialogs.prompts.size(), c.answers.size());
        EXPECT_TRUE(dialogs.answers.empty());
        for (size_t i = 0; i < dialogs.prompts.size(); ++i) {
            EXPECT_FALSE(dialogs.enabled_while_asking[i]);
            EXPECT_TRUE(dialogs.masked[i]);
            EXPECT_EQ(dialogs.titles[i], "Mirvane餐饮 - 解除锁定：");
            EXPECT_EQ(dialogs.prompts[i], "您好，请输入操作员(管理员)密码：\r\n操作员(管理员)：收银员");
        }
        EXPECT_TRUE(window->isEnabled());
    }
    EXPECT_EQ(core::encipher_text("", core::text_cipher_key()), "");
}

TEST_F(MainWindowTest, ScreenLockReadsThePasswordOfTheLoggedInOperatorOnly) {
    // Another operator of the same name but another number does not count.
    add_operator("收银员", "201203050101", "right");
    add_operator("收银员", "201203050102", "other");
    core::current_user_name = "收银员";
    core::current_user_number = "201203050101";
    auto window = make_window();
    LockDialogs dialogs(ui.dialogs, window.get(), "right");
    // The first answer is the password of the namesake with the number ending in 102. Were the
    // lock to look the operator up by name alone, it might accept it after one question; two
    // questions show that it was refused.
    dialogs.answers = {"other", "right"};
    platform::set_dialogs(&dialogs);
    window->lock_until_password();
    platform::set_dialogs(&ui.dialogs);
    EXPECT_EQ(dialogs.prompts.size(), 2u);
    EXPECT_TRUE(window->isEnabled());
}

TEST_F(MainWindowTest, HelpVendorAndAboutPages) {
    auto window = make_window();
    any_menu_item(*window, "帮助主题")->trigger();
    window->工具条按钮[8]->trigger();
    ASSERT_EQ(ui.system.opened.size(), 2u);
    EXPECT_EQ(ui.system.opened[0], folder() + "help/helpme.htm");
    EXPECT_EQ(ui.system.opened[1], folder() + "help/helpme.htm");

    QTest::mouseClick(window->主_公司主页_标签, Qt::LeftButton);
    ASSERT_EQ(ui.system.opened.size(), 3u);
    EXPECT_EQ(ui.system.opened[2], "https://www.mirvane.example/");
    // Set while the window is open: the next click must already use it, so the address has to be
    // read at the click and not kept from creation.
    set_setting("system", "homepage", "https://example.org/shop");
    QTest::mouseClick(window->主_公司主页_标签, Qt::LeftButton);
    ASSERT_EQ(ui.system.opened.size(), 4u);
    EXPECT_EQ(ui.system.opened[3], "https://example.org/shop");

    QTest::mouseClick(window->主_帮助_标签, Qt::LeftButton);
    QTest::mouseClick(window->主_帮助_标签, Qt::RightButton);
    // Still one after both clicks, so the right button opens nothing.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].name, "AboutWindow");
}

TEST_F(MainWindowTest, AboutWindowShowsTheVersionAndClosesOnItsButton) {
    auto window = make_window();
    // Created directly, because the main window's opener in this fixture records a name and opens
    // no window.
    test::Shown<app::AboutWindow> about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("关于软件"));
    EXPECT_EQ(about.size(), QSize(400, 260));
    EXPECT_EQ(about.版本标签->text(), QStringLiteral("版本：2012 Build 22512"));
    EXPECT_EQ(about.图标图片->size(), QSize(40, 40));
    EXPECT_EQ(about.findChild<QPushButton*>("按钮1"), about.按钮1);
    EXPECT_EQ(about.按钮1->text(), QStringLiteral("确定(&O)"));
    about.show();
    QTest::mouseClick(about.按钮1, Qt::LeftButton);
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

TEST_F(MainWindowTest, DataMaintenanceItemsRunTheRegisteredOperations) {
    std::vector<std::string> runs;
    using M = app::MainWindow::Maintenance;
    // The handlers are kept by the class and not by a window, so they outlast this test. They are
    // saved here and put back at the end; otherwise later callers would run lambdas that refer to
    // the runs of a finished test.
    const auto registered = {app::MainWindow::maintenance_handler(M::backup),
                             app::MainWindow::maintenance_handler(M::restore),
                             app::MainWindow::maintenance_handler(M::initialise)};
    app::MainWindow::set_maintenance_handler(M::backup, [&](app::MainWindow&) { runs.push_back("backup"); });
    app::MainWindow::set_maintenance_handler(M::restore, [&](app::MainWindow&) { runs.push_back("restore"); });
    app::MainWindow::set_maintenance_handler(M::initialise, [&](app::MainWindow&) { runs.push_back("initialise"); });
    auto window = make_window();
    for (const char* item : {"备份数据", "恢复数据", "初始数据"}) any_menu_item(*window, item)->trigger();
    EXPECT_EQ(runs, (std::vector<std::string>{"backup", "restore", "initialise"}));
    M operation = M::backup;
    // Goes through the saved handlers in the order they were listed, with operation stepping from
    // backup to restore to initialise. The step after the third handler is not used.
    for (const auto& handler : registered) {
        app::MainWindow::set_maintenance_handler(operation, handler);
        operation = operation == M::backup ? M::restore : M::initialise;
    }
}

// Right after login the focus is in the search box. Every shortcut of the
// menus acts from there, also those a text box knows as its own editing keys
// (Ctrl+X cut, Ctrl+C copy, Ctrl+A select all, Ctrl+Z undo), and the box's
// text stays as it was.
TEST_F(MainWindowTest, MenuShortcutsActWhileTheFocusIsInTheSearchBox) {
    struct Case {
        const char* keys;
        const char* effect;  // the window opened, or what else the item does
    };
    const Case cases[] = {
        {"F2", "BookingWindow"},          {"F3", "OpenTableOrderWindow"},  {"F4", "lock"},
        {"Ctrl+X", "exit"},               {"F5", "DrinkPurchaseWindow"},   {"F6", "PurchaseExpenseWindow"},
        {"Ctrl+S", "GoodsStockWindow"},   {"Ctrl+Z", "TableAdminWindow"},  {"Ctrl+Q", "DishAdminWindow"},
        {"Ctrl+D", "DrinkAdminWindow"},   {"Ctrl+E", "StaffWindow"},       {"Ctrl+F", "UserAdminWindow"},
        {"Ctrl+M", "MemberAdminWindow"},  {"Ctrl+L", "MemberGradeWindow"}, {"F7", "DetailQueryWindow"},
        {"F8", "ProfitLossWindow"},       {"F9", "DrinkStocktakeWindow"},  {"Ctrl+B", "backup"},
        {"Ctrl+R", "restore"},            {"Ctrl+C", "initialise"},        {"F1", "help"},
        {"Ctrl+A", "AboutWindow"},
    };
    std::vector<std::string> runs;
    using M = app::MainWindow::Maintenance;
    const std::pair<M, const char*> operations[] = {
        {M::backup, "backup"}, {M::restore, "restore"}, {M::initialise, "initialise"}};
    std::vector<app::MainWindow::MaintenanceHandler> registered;
    for (const auto& [operation, name] : operations) {
        registered.push_back(app::MainWindow::maintenance_handler(operation));
        // Each handler holds its own copy of the name, since the loop variable is gone when it
        // runs, but refers to the shared runs, which is cleared for each shortcut.
        app::MainWindow::set_maintenance_handler(
            operation, [&runs, name = std::string(name)](app::MainWindow&) { runs.push_back(name); });
    }
    auto window = make_window();
    QApplication::setActiveWindow(window.get());
    window->activateWindow();
    // Shortcuts are matched only in the active window, so the keys must not be sent before it has
    // become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QLineEdit* search = window->销货_关键字;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        opened.clear();
        runs.clear();
        ui.dialogs.clear();
        ui.dialogs.input_titles.clear();
        // Both answers are set in every round, though only Ctrl+X and F4 ask for them. Answering
        // No keeps the program running for the shortcuts that follow.
        ui.dialogs.answers = {MessageAnswer::No};  // the exit question
        ui.dialogs.text_answers = {""};            // the screen lock: no password stored
        ui.system.opened.clear();
        search->setFocus();
        search->setText(QStringLiteral("K1"));
        // With all of the text selected, a Ctrl+X handled by the box would cut K1 away, which the
        // text check below would notice.
        search->selectAll();
        ASSERT_EQ(QApplication::focusWidget(), search);

        QTest::keySequence(search, QKeySequence(QString::fromUtf8(c.keys)));

        // Collects everything the keys caused, from all the recorders, into one list. Comparing it
        // with a single entry shows that the item acted once and that nothing else happened. A
        // message other than the exit question goes in under its own text and so appears in the
        // failure.
        std::vector<std::string> effects;
        for (const OpenedWindow& w : opened) effects.push_back(w.name);
        effects.insert(effects.end(), runs.begin(), runs.end());
        for (size_t i = 0; i < ui.system.opened.size(); ++i) effects.push_back("help");
        for (size_t i = 0; i < ui.dialogs.input_titles.size(); ++i) effects.push_back("lock");
        for (const std::string& text : ui.dialogs.texts())
            effects.push_back(text == "您好，感谢您的使用！\r\n您确定要退出系统吗？" ? "exit" : text);
        EXPECT_EQ(effects, std::vector<std::string>{c.effect});
        EXPECT_EQ(search->text(), QStringLiteral("K1"));
        EXPECT_FALSE(ui.system.exited());
    }
    // registered was filled in the order of operations, so the same index pairs a handler with its
    // operation.
    for (size_t i = 0; i < registered.size(); ++i)
        app::MainWindow::set_maintenance_handler(operations[i].first, registered[i]);
}

// The toolbar buttons with a drop-down arrow: after an item of the menu was
// chosen, the pointer is over the menu, not over the button. The button is
// then drawn exactly as before it was used (not pressed, not hovered, its
// caption on the banner as usual).
TEST_F(MainWindowTest, ToolbarButtonLooksAsBeforeOnceItsMenuWasUsed) {
    struct Case {
        int position;
        const char* item;
        const char* window;
    };
    // Buttons 4 and 5 open PurchaseExpenseWindow and TableAdminWindow when clicked themselves, so
    // the different windows expected here show that the menu item acted and not the button.
    const Case cases[] = {{6, "明细查询", "DetailQueryWindow"},
                          {4, "酒水进货", "DrinkPurchaseWindow"},
                          {5, "菜品管理", "DishAdminWindow"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        opened.clear();
        auto window = make_window();
        QApplication::setActiveWindow(window.get());
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        auto* button =
            qobject_cast<QToolButton*>(window->工作选择_工具条1->widgetForAction(window->工具条按钮[c.position]));
        ASSERT_NE(button, nullptr);
        // Grabbed from the window and not from the button, so that the banner behind the button is
        // part of the picture.
        auto looks = [&] { return window->grab(QRect(button->mapTo(window.get(), QPoint()), button->size())).toImage(); };
        // Moves the pointer off the button first, so that the picture to compare with is not a
        // hovered one.
        QTest::mouseMove(window->超级图表框);
        const QImage before = looks();

        // The pointer comes to the arrow, presses it, and picks the item in
        // the menu that pops up.
        const QPoint arrow(button->width() - 4, button->height() / 2);
        QTest::mouseMove(button, arrow);
        bool picked = false;
        // Set up before the press, because pressing the arrow opens the menu in an event loop of
        // its own and mousePress() returns only when the menu has closed. The timer fires inside
        // that loop. If no menu is up, picked stays false and the test fails below.
        QTimer::singleShot(0, button, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            for (QAction* item : menu->actions()) {
                if (item->text() != QString::fromUtf8(c.item)) continue;
                const QPoint at = menu->actionGeometry(item).center();
                QTest::mouseMove(menu, at);
                QTest::mouseClick(menu, Qt::LeftButton, {}, at);
                picked = true;
            }
            // A menu left open, for instance because the item was not found, would keep the press
            // from ever returning.
            if (menu->isVisible()) menu->close();
        });
        QTest::mousePress(button, Qt::LeftButton, {}, arrow);
        QApplication::processEvents();

        ASSERT_TRUE(picked);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].name, c.window);
        EXPECT_FALSE(button->isDown());
        EXPECT_FALSE(button->isChecked());
        EXPECT_FALSE(button->underMouse());
        EXPECT_TRUE(looks() == before);
    }
}

// How well a white caption reads on the typical colour of an area: the
// contrast ratio of white against the median luminance of its pixels (1 to
// 21; text needs about 3 and more).
double white_caption_contrast(const QImage& area) {
    std::vector<double> luminances;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x) {
            const QColor c = area.pixelColor(x, y);
            // Turns an sRGB channel from 0 to 1 into linear light, which the weights below need;
            // they add up to 1, so white has luminance 1 and black 0.
            auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            luminances.push_back(0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF()));
        }
    // Only the middle element is needed, so a full sort is spared. The median ignores the
    // caption's own white pixels as long as they cover less than half of the area. The area must
    // hold at least one pixel.
    std::nth_element(luminances.begin(), luminances.begin() + luminances.size() / 2, luminances.end());
    // 1.05 is the luminance of white plus the 0.05 that the ratio adds on both sides. Black gives
    // 1.05 / 0.05 = 21, white gives 1, and the limit of 3 used below is reached at a median of
    // 0.30 or darker.
    return 1.05 / (luminances[luminances.size() / 2] + 0.05);
}

// The toolbar captions are white on the banner; they stay readable while the
// pointer is on a button and while it is pressed.
TEST_F(MainWindowTest, ToolbarCaptionsReadOnTheirButtonInEveryState) {
    auto window = make_window();
    QApplication::setActiveWindow(window.get());
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The window-opening and help buttons; 0, 3 and 7 are separators and 9 is the exit button.
    for (int position : {1, 2, 4, 5, 6, 8}) {
        SCOPED_TRACE(position);
        auto* button =
            qobject_cast<QToolButton*>(window->工作选择_工具条1->widgetForAction(window->工具条按钮[position]));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());
        // The caption line under the icon.
        const QRect caption(button->mapTo(window.get(), QPoint(4, button->height() - 18)),
                            QSize(button->width() - 20, 14));
        // Grabs afresh at each call, so it measures the state the button is in at that moment. The
        // strip stops 16 pixels short of the right edge, which keeps it off the drop-down arrow.
        auto contrast = [&] { return white_caption_contrast(window->grab(caption).toImage()); };
        QTest::mouseMove(window->超级图表框);
        EXPECT_GE(contrast(), 3.0) << "normal";
        QTest::mouseMove(button, QPoint(10, 10));
        EXPECT_GE(contrast(), 3.0) << "pointer on it";
        // The point lies in the main part of the button. A press on the arrow would open the menu
        // and hold the test there, as in the test above.
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_GE(contrast(), 3.0) << "pressed";
        // Released away from the button: nothing is opened.
        QTest::mouseMove(window->超级图表框);
        QTest::mouseRelease(window->超级图表框, Qt::LeftButton);
        // The release went to the board, so the button is raised by hand. This emits no click, and
        // the next position starts with no button held down.
        button->setDown(false);
    }
}

}  // namespace
