// Rows and items the operator never chose are never taken: in shown, active
// windows, driven by mouse and keyboard, a list that is filled or takes the
// focus has no current row, and a combo box that is filled has no current
// item, unless the window makes one current on purpose.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/all_windows.h"
#include "app/main_window.h"
#include "backoffice/drink_purchase_window.h"
#include "core/account_set_files.h"
#include "core/account_set_window.h"
#include "core/globals.h"
#include "core/login_window.h"
#include "core/shared_services.h"
#include "core/text_cipher.h"
#include "core/window_registry.h"
#include "masterdata/dish_admin_window.h"
#include "masterdata/drink_admin_window.h"
#include "service/add_table_window.h"
#include "service/open_table_order_window.h"
#include "tests/support/modal_driver.h"
#include "tests/support/seating_rows.h"
#include "tests/support/test_database.h"
#include "tests/support/window_test.h"

namespace {

using platform::DbValue;
using platform::MessageAnswer;
using platform::qs;
using platform::ss;

// ---------------------------------------------------------------- by mouse and keyboard

QTreeWidgetItem* row_with_text(QTreeWidget* list, const std::string& text) {
    // Only top-level rows are searched, from the top down and each from left to right. The whole
    // cell must equal the text, and the first match wins whatever its column.
    for (int r = 0; r < list->topLevelItemCount(); ++r)
        for (int c = 0; c < list->columnCount(); ++c)
            if (ss(list->topLevelItem(r)->text(c)) == text) return list->topLevelItem(r);
    // A null result means no cell matched, so a caller has to test it before using the row.
    return nullptr;
}

// Clicks the row of the list that shows the text.
void click_row(QTreeWidget* list, const std::string& text) {
    QTreeWidgetItem* row = row_with_text(list, text);
    // A failed ASSERT leaves only this helper. The calling test is marked as failed but runs on
    // with nothing clicked.
    ASSERT_NE(row, nullptr) << "no row " << text;
    // A row scrolled out of sight has a rectangle outside the viewport, and a click at its centre
    // would miss it.
    list->scrollToItem(row);
    // Item views take their mouse events on the viewport, and visualItemRect gives viewport
    // coordinates, so the click is sent there and not to the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(row).center());
    QApplication::processEvents();
}

// Presses and releases at the widget's centre, then handles pending events, so that work the click
// has queued is done before the caller checks anything.
void click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton);
    QApplication::processEvents();
}

// Clicks into a box and types the text at its end, as an input method
// hands Chinese text over.
void type_into(QLineEdit* box, const std::string& text) {
    click(box);
    // The click may have put the cursor in the middle of existing text. Passing false moves it
    // without selecting; text that was selected would be replaced by the commit below.
    box->end(false);
    QInputMethodEvent typed;
    typed.setCommitString(qs(text));
    // sendEvent delivers at once and does not take ownership, so the event may live on the stack.
    QApplication::sendEvent(box, &typed);
}

// Picks the combo box's item by the arrow keys, from no current item.
void key_to_item(QComboBox* combo, const std::string& text) {
    combo->setFocus(Qt::TabFocusReason);
    // findText gives -1 for a missing text. Without the check that follows, an empty choice of -1
    // would equal the wanted index and pass as a successful pick.
    const int wanted = combo->findText(qs(text));
    ASSERT_GE(wanted, 0) << "no item " << text;
    // Each Down moves one item on, so from index -1 an item at index 2 takes three presses. The
    // loop only goes down and cannot reach an item above the current one; the limit of 50 ends it
    // if the index stops moving.
    for (int i = 0; i < 50 && combo->currentIndex() != wanted; ++i) QTest::keyClick(combo, Qt::Key_Down);
    ASSERT_EQ(combo->currentIndex(), wanted);
    QApplication::processEvents();
}

// Adds nothing to the base; it gives the single-window tests below a common suite name.
class UnchosenRows : public test::WindowTest {};

// The first column of every record of the query, as texts.
std::vector<std::string> column_of(platform::Database& db, const std::string& sql) {
    std::vector<std::string> texts;
    auto rs = db.query(sql);
    // Fields are read by number, with 1 for the first column. A query without records yields an
    // empty vector, which the tests compare with directly.
    for (; !rs->is_after_last(); rs->move_next()) texts.push_back(rs->read_field(1).text());
    return texts;
}

// ---------------------------------------------------------------- the dish and drink catalogues

// A catalogue window with a category list: clicking a category lists its
// rows with none of them current and the form empty; a new name saved then
// is a new row, not the first row of the category renamed.
struct CatalogueCase {
    // Used only as the suffix of the test's name, so it must be unique among the cases and made of
    // characters that a test name allows.
    const char* window;
    // A function and not a window, because the case values are built before SetUp has put the rows
    // into the database that the window reads.
    std::function<std::unique_ptr<QWidget>()> open;
    // This and the next three are object names for findChild, which matches the name and the
    // widget type together.
    const char* category_list;
    const char* item_list;
    const char* name_field;
    const char* save_button;
    const char* names_query;  // names in name order
    // The full expected result of names_query after the save: the two names from SetUp and the new
    // one, in the query's order.
    std::vector<std::string> after;
};

// Runs the same steps on both catalogues, so SetUp gives dishes and drinks the same categories and
// the same names.
class CatalogueWindows : public test::WindowTest, public ::testing::WithParamInterface<CatalogueCase> {
protected:
    void SetUp() override {
        test::WindowTest::SetUp();
        // Only 凉菜 gets items below; 热菜 stays empty, so the category list has more than one row to
        // choose from.
        for (const char* category : {"凉菜", "热菜"}) {
            ASSERT_TRUE(db().execute("insert into list_dishes_cate ([NUMER],[CATEGORY]) values (?,?);", {"1", category}));
            ASSERT_TRUE(db().execute("insert into list_drinks_cate ([NUMER],[CATEGORY]) values (?,?);", {"1", category}));
        }
        ASSERT_TRUE(db().execute("insert into list_dishes_unit ([NUMER],[UNITNAME]) values (?,?);", {"1", "份"}));
        // Both items share one category. Clicking it therefore lists two rows, and a row taken
        // unasked would have a name that the save could overwrite.
        for (const char* name : {"宫保鸡丁", "拍黄瓜"}) {
            ASSERT_TRUE(db().execute("insert into list_dishes ([NUMER],[CATEGORY],[DISHESNAME],[UNPRICE],[UNIT]) "
                                     "values (?,?,?,?,?);",
                                     {"201101010101", "凉菜", name, DbValue::decimal("8"), "份"}));
            ASSERT_TRUE(db().execute("insert into list_drinks ([NUMER],[CATEGORY],[DRINKNAME],[UNBUY],[BIGUNIT],"
                                     "[UNNUBER],[UNIT],[UNSALES]) values (?,?,?,?,?,?,?,?);",
                                     {"201101010101", "凉菜", name, DbValue::decimal("8"), "份", DbValue::decimal("1"),
                                      "份", DbValue::decimal("9")}));
        }
    }
};

TEST_P(CatalogueWindows, ClickingACategoryTakesNoRowAndANewNameIsANewRow) {
    const CatalogueCase& c = GetParam();
    auto window = c.open();
    auto* categories = window->findChild<QTreeWidget*>(c.category_list);
    auto* items = window->findChild<QTreeWidget*>(c.item_list);
    auto* name = window->findChild<QLineEdit*>(c.name_field);
    // findChild returns null when nothing matches, so the test stops here before a null pointer is
    // used.
    ASSERT_TRUE(categories && items && name);

    click_row(categories, "凉菜");
    // Two rows prove that the click did fill the list; with an empty list the next check would
    // hold without meaning anything.
    EXPECT_EQ(items->topLevelItemCount(), 2);
    EXPECT_EQ(items->currentItem(), nullptr);
    EXPECT_EQ(name->text(), QString());

    // The answers are queued before the click, because the save handler, and any question it asks,
    // runs while the click is being delivered.
    ui.dialogs.answers = {MessageAnswer::Yes, MessageAnswer::Yes, MessageAnswer::Yes};
    // Text is added at the end of the box. Had the first row been loaded into the form, the box
    // would now hold something like 宫保鸡丁鱼香肉丝 and not the new name alone.
    type_into(name, "鱼香肉丝");
    click(window->findChild<QPushButton*>(c.save_button));
    // Renaming a row would leave two names here, and a new row makes three, so comparing the whole
    // list tells the two outcomes apart.
    EXPECT_EQ(column_of(db(), c.names_query), c.after);
    EXPECT_EQ(items->currentItem(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Catalogues, CatalogueWindows,
    ::testing::Values(
        CatalogueCase{"DishAdminWindow",
                      [] { return std::make_unique<test::Shown<masterdata::DishAdminWindow>>(); },
                      "菜品类别超级列表框", "菜品超级列表框", "菜名编辑框", "保存按钮",
                      "select [DISHESNAME] from list_dishes order by [DISHESNAME];",
                      {"宫保鸡丁", "拍黄瓜", "鱼香肉丝"}},
        CatalogueCase{"DrinkAdminWindow",
                      [] { return std::make_unique<test::Shown<masterdata::DrinkAdminWindow>>(); },
                      "酒水类别超级框", "酒水超级列表框", "酒水编辑框", "保存按钮",
                      "select [DRINKNAME] from list_drinks order by [DRINKNAME];",
                      {"宫保鸡丁", "拍黄瓜", "鱼香肉丝"}}),
    [](const auto& info) { return std::string(info.param.window); });

// ---------------------------------------------------------------- joined tables

class AddTableUnchosen : public test::WindowTest {
protected:
    // Provides three tables and a current seating at A01, so that A02 and A03 can be joined to it.
    void SetUp() override {
        test::WindowTest::SetUp();
        for (const char* name : {"A01", "A02", "A03"})
            test::add_dining_table(db(), {.name = name, .status = "K", .number = "1"});
        // The seating is handed over in globals, since the window is constructed without
        // arguments. They must be set before a test creates it.
        core::seating_serial = "S1";
        core::seating_table = "A01";
        core::seating_date = "2012-3-5";
        core::seating_period = "晚上";
    }
    // The globals outlive the test, so they are emptied here; a later test in the same process
    // would otherwise start with seating S1.
    void TearDown() override {
        core::seating_serial.clear();
        core::seating_table.clear();
        core::seating_date.clear();
        core::seating_period.clear();
        test::WindowTest::TearDown();
    }
    // Reads the joined tables from the database in the order they were added, whatever their
    // status, so a check does not depend on what the window displays.
    std::vector<std::string> joined() {
        return column_of(db(), "select [SOCATEGORY] from list_booking_desk_add order by [ID];");
    }
};

// 添加 with no table chosen joins nothing: at opening, after an add, after a
// remove.
TEST_F(AddTableUnchosen, AddWithoutAChosenTableJoinsNothing) {
    test::Shown<service::AddTableWindow> window;
    // QComboBox makes its first item current when items are added to an empty one, so -1 after
    // filling holds only if the window resets the index.
    EXPECT_EQ(window.房桌组合框->currentIndex(), -1);
    click(window.添加按钮);
    EXPECT_TRUE(joined().empty());

    key_to_item(window.房桌组合框, "A03");
    click(window.添加按钮);
    EXPECT_EQ(joined(), std::vector<std::string>{"A03"});
    // The box must be back at -1 after an add as well. If it settled on its first remaining item,
    // the next click on 添加 would join that table and joined() would return two names.
    EXPECT_EQ(window.房桌组合框->currentIndex(), -1);
    click(window.添加按钮);
    EXPECT_EQ(joined(), std::vector<std::string>{"A03"});

    // 删除 asks before it removes a table; this is the answer it will get.
    ui.dialogs.answers = {MessageAnswer::Yes};
    click_row(window.房桌超级框, "A03");
    click(window.删除按钮);
    EXPECT_EQ(window.房桌超级框->topLevelItemCount(), 0);
    EXPECT_EQ(window.房桌组合框->currentIndex(), -1);
    click(window.添加按钮);
    // Counts only rows with STATUS 'A', unlike joined(), so a row that stays in the table under
    // another status is not taken for a joined one.
    EXPECT_EQ(column_of(db(), "select [SOCATEGORY] from list_booking_desk_add where [STATUS]='A';"),
              std::vector<std::string>{});
}

// Removing the chosen joined table leaves no row current: a second 删除
// asks nothing and leaves the other table joined.
TEST_F(AddTableUnchosen, RemovingAJoinedTableLeavesNoRowChosen) {
    test::Shown<service::AddTableWindow> window;
    for (const char* table : {"A02", "A03"}) {
        // Works for the second table too, because the box has returned to -1 after the first add
        // and the arrow keys start from the top again.
        key_to_item(window.房桌组合框, table);
        click(window.添加按钮);
    }
    ASSERT_EQ(window.房桌超级框->topLevelItemCount(), 2);
    ui.dialogs.answers = {MessageAnswer::Yes, MessageAnswer::Yes};
    click_row(window.房桌超级框, "A02");
    click(window.删除按钮);
    ASSERT_EQ(window.房桌超级框->topLevelItemCount(), 1);
    // When the current row is removed, Qt's item views can move on to a neighbour. Here that would
    // make A03 current, and the next 删除 would be aimed at a table nobody clicked.
    EXPECT_EQ(window.房桌超级框->currentItem(), nullptr);
    // Drops the question asked by the first 删除, so the check for no messages below judges the
    // second click alone.
    ui.dialogs.clear();
    click(window.删除按钮);
    EXPECT_TRUE(ui.dialogs.messages.empty());
    EXPECT_EQ(window.房桌超级框->topLevelItemCount(), 1);
    EXPECT_EQ(column_of(db(), "select [SOCATEGORY] from list_booking_desk_add where [STATUS]='A';"),
              std::vector<std::string>{"A03"});
}

// ---------------------------------------------------------------- drinks purchasing

TEST_F(UnchosenRows, DrinkPurchaseCategoryChoiceTakesNoDrink) {
    for (const char* category : {"啤酒", "白酒"})
        ASSERT_TRUE(db().execute("insert into list_drinks_cate ([NUMER],[CATEGORY]) values (?,?);", {"1", category}));
    // One 啤酒 and two 白酒: after the choice a count of 2 shows that the filter worked, as 3 would
    // mean every drink and 1 the wrong category.
    for (const auto& [name, category] :
         std::vector<std::pair<const char*, const char*>>{{"青岛啤酒", "啤酒"}, {"二锅头", "白酒"}, {"汾酒", "白酒"}})
        ASSERT_TRUE(db().execute("insert into list_drinks ([NUMER],[CATEGORY],[DRINKNAME],[UNBUY],[BIGUNIT],[UNNUBER],"
                                 "[UNIT]) values (?,?,?,?,?,?,?);",
                                 {"J001", category, name, DbValue::decimal("60"), "箱", DbValue::decimal("12"), "瓶"}));
    test::Shown<backoffice::DrinkPurchaseWindow> window;
    key_to_item(window.酒水类别组合框, "白酒");
    EXPECT_EQ(window.酒水超级列表框->topLevelItemCount(), 2);
    EXPECT_EQ(window.酒水超级列表框->currentItem(), nullptr);
    EXPECT_EQ(window.酒名编辑框->text(), QString());
    // With no drink current the window has nothing to add, so the click must end in exactly one
    // message and no line in the purchase list.
    click(window.添加按钮);
    EXPECT_EQ(ui.dialogs.texts(), std::vector<std::string>{"您好，请选择要进货的酒水项目，谢谢！"});
    EXPECT_EQ(window.酒水进货流水超级框->topLevelItemCount(), 0);
}

// ---------------------------------------------------------------- ordering

// Tabbing once round the whole window passes the category lists without
// taking a category: the dish list still lists every dish.
TEST_F(UnchosenRows, OpenTableTabbingRoundTheWindowFiltersNothing) {
    ASSERT_TRUE(db().execute("insert into list_maninfo ([NUMER],[MNAME],[POST]) values (?,?,?);", {"1", "张三", "服务员"}));
    for (const char* category : {"热菜", "凉菜"})
        ASSERT_TRUE(db().execute("insert into list_dishes_cate ([NUMER],[CATEGORY]) values (?,?);", {"1", category}));
    // One dish in each category, so taking either category by accident would shrink the dish list
    // from 2 rows to 1.
    for (const auto& [name, category] : std::vector<std::pair<const char*, const char*>>{{"红烧肉", "热菜"}, {"拍黄瓜", "凉菜"}})
        ASSERT_TRUE(db().execute("insert into list_dishes ([NUMER],[CATEGORY],[DISHESNAME],[UNPRICE],[UNIT]) values "
                                 "(?,?,?,?,?);",
                                 {"201203050001", category, name, DbValue::decimal("10"), "份"}));
    test::Shown<service::OpenTableOrderWindow> window;
    auto* dishes = window.findChild<QTreeWidget*>("点菜品超级列表框");
    auto* categories = window.findChild<QTreeWidget*>("点菜类别超级列表框");
    ASSERT_TRUE(dishes && categories);
    ASSERT_EQ(dishes->topLevelItemCount(), 2);
    std::vector<QWidget*> passed;
    for (int i = 0; i < 80; ++i) {
        // The focus is looked up again at each step, because the key has to go to the widget that
        // the previous Tab reached.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        passed.push_back(focus);
        QTest::keyClick(focus, Qt::Key_Tab);
        QApplication::processEvents();
    }
    // Shows that the focus really went through the category list; otherwise the checks below could
    // pass without the list ever being visited.
    EXPECT_NE(std::find(passed.begin(), passed.end(), categories), passed.end()) << "the tab chain missed the list";
    EXPECT_EQ(categories->currentItem(), nullptr);
    EXPECT_EQ(dishes->topLevelItemCount(), 2);
    EXPECT_EQ(dishes->currentItem(), nullptr);
}

// ---------------------------------------------------------------- login

class LoginUnchosen : public test::WindowTest {
protected:
    // Sets up one operator and two account sets that share the test connection, so whichever set
    // is chosen leads to the same single operator.
    void SetUp() override {
        test::WindowTest::SetUp();
        ASSERT_TRUE(db().execute(
            "insert into list_user_info ([NUMER],[USERNAME],[USERPASS],[USERTYPE]) values (?,?,?,?);",
            {"201200000000", "张三", core::encipher_text("", core::text_cipher_key()), "管理员"}));
        for (const auto& [file, name] : std::vector<std::pair<const char*, const char*>>{{"a.qcf", "总店"}, {"b.qcf", "分店"}})
            ASSERT_TRUE(core::write_account_set_file(folder() + "qcf/" + file,
                                                     {name, "localhost", test::test_connection_text(), "", "", "", "4", 0}));
    }
};

// After another account set is chosen no operator is current: 登录 and Enter
// in the password box ask for one, nobody is logged in.
TEST_F(LoginUnchosen, AnotherAccountSetLeavesNoOperatorChosen) {
    // Both ways of logging in must refuse, so each is run against a fresh window.
    const std::function<void(core::LoginWindow&)> ways[] = {
        [](core::LoginWindow& login) { click(login.登录按钮); },
        [](core::LoginWindow& login) {
            click(login.密码编辑框);
            QTest::keyClick(login.密码编辑框, Qt::Key_Return);
        }};
    for (const auto& log_in : ways) {
        ui.dialogs.clear();
        // Created on the heap because a successful login may lead to the window being deleted. The
        // QPointer turns null when that happens, while the plain pointer would dangle.
        auto* login = new test::Shown<core::LoginWindow>();
        QPointer<core::LoginWindow> guard(login);
        ASSERT_EQ(login->帐套组合框->count(), 2);
        // Index 1 is the second account set, which the Down key reaches whether the box starts
        // with no item or on the first one.
        key_to_item(login->帐套组合框, ss(login->帐套组合框->itemText(1)));
        // One operator is on offer, so the -1 below means that he was not chosen, not that the box
        // is empty.
        ASSERT_EQ(login->姓名组合框->count(), 1);
        EXPECT_EQ(login->姓名组合框->currentIndex(), -1);
        log_in(*login);
        // An object passed to deleteLater is destroyed only when its deferred event is handled,
        // which processEvents does not do here. Sending those events now makes the guard tell the
        // truth.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(guard.isNull()) << "logged in as an operator nobody chose";
        EXPECT_EQ(ui.dialogs.texts(), std::vector<std::string>{"请选择登录用户，谢谢！"});
        // Reached only if the window still exists, so it is not deleted twice.
        delete login;
    }
}

// ---------------------------------------------------------------- account sets

TEST_F(UnchosenRows, AccountSetWindowOpensWithNoProductChosen) {
    test::Shown<core::AccountSetWindow> window;
    EXPECT_EQ(window.数据库_类型->currentIndex(), -1);
    EXPECT_EQ(window.数据库_类型->currentText(), QString());
    // Shows that the box is filled; an empty box would have index -1 anyway.
    EXPECT_EQ(window.数据库_类型->count(), 8);
}

// ---------------------------------------------------------------- every window

// The lists of a window (not the drop-down lists of its combo boxes, nor
// the column headers) and
// whether each has a current row.
std::map<QAbstractItemView*, bool> lists_of(QWidget& window) {
    // A snapshot keyed by bare pointers; it is valid only as long as the window keeps its lists
    // alive.
    std::map<QAbstractItemView*, bool> lists;
    for (auto* view : window.findChildren<QAbstractItemView*>()) {
        // In a grid that moves between its cells by Tab (the report preview)
        // Tab is the operator's move, as an arrow key is.
        if (qobject_cast<QHeaderView*>(view) || view->tabKeyNavigation()) continue;
        bool in_combo = false;
        // Climbs the whole parent chain, since a drop-down list sits in a container inside its
        // combo box and the combo box need not be its direct parent.
        for (QObject* up = view->parent(); up && up != &window; up = up->parent())
            if (qobject_cast<QComboBox*>(up)) in_combo = true;
        if (!in_combo) lists[view] = view->currentIndex().isValid();
    }
    return lists;
}

// Tabs once round the window's whole focus chain (and a little further),
// then finds every list that had no current row still without one.
void tab_round_and_check(QWidget& window) {
    // Taken before the first Tab. A Qt item view without a current index normally makes its first
    // item current when it gets the focus other than by mouse, which is the change this function
    // looks for.
    const auto before = lists_of(window);
    int focusable = 0;
    for (auto* widget : window.findChildren<QWidget*>())
        if (widget->isVisibleTo(&window) && (widget->focusPolicy() & Qt::TabFocus)) ++focusable;
    bool reached = false;
    // With 12 such widgets this makes up to 17 presses: one full round and five more, so the place
    // where the chain starts does not matter.
    for (int i = 0; i < focusable + 5; ++i) {
        QWidget* focus = QApplication::focusWidget();
        // Ends the round when the focus is lost or passes to another window, so that no key is
        // sent outside the window being checked.
        if (focus == nullptr || focus->window() != &window) break;
        if (qobject_cast<QAbstractItemView*>(focus)) reached = true;
        QTest::keyClick(focus, Qt::Key_Tab);
        QApplication::processEvents();
    }
    for (const auto& [list, had_row] : before)
        if (!had_row) EXPECT_FALSE(list->currentIndex().isValid()) << ss(list->objectName()) << " took a row";
    // Guards against passing without a real visit: a window that has lists must have had the focus
    // on one. A window without lists is exempt.
    if (!before.empty()) EXPECT_TRUE(reached) << "the focus never reached a list";
}

// Gives the tables at least one row each, so that the lists and boxes they feed have something
// that could be taken by accident.
class EveryWindow : public test::WindowTest {
protected:
    void SetUp() override {
        test::WindowTest::SetUp();
        const std::vector<std::pair<std::string, std::vector<platform::DbValue>>> rows = {
            {"insert into list_dishes_cate ([NUMER],[CATEGORY]) values (?,?);", {"1", "热菜"}},
            {"insert into list_drinks_cate ([NUMER],[CATEGORY]) values (?,?);", {"1", "啤酒"}},
            {"insert into list_dishes_unit ([NUMER],[UNITNAME]) values (?,?);", {"1", "份"}},
            {"insert into list_post_cate ([NUMER],[CATEGORY]) values (?,?);", {"1", "服务员"}},
            {"insert into list_buyshop_cate ([NUMER],[CATEGORY]) values (?,?);", {"1", "蔬菜"}},
            {"insert into list_maninfo ([NUMER],[MNAME],[POST]) values (?,?,?);", {"1", "张三", "服务员"}},
            {"insert into list_dishes ([NUMER],[CATEGORY],[DISHESNAME],[UNPRICE],[UNIT]) values (?,?,?,?,?);",
             {"201203050001", "热菜", "红烧肉", DbValue::decimal("10"), "份"}},
            {"insert into list_drinks ([NUMER],[CATEGORY],[DRINKNAME],[UNBUY],[BIGUNIT],[UNNUBER],[UNIT],[UNSALES]) "
             "values (?,?,?,?,?,?,?,?);",
             {"201203050002", "啤酒", "青岛啤酒", DbValue::decimal("60"), "箱", DbValue::decimal("12"), "瓶",
              DbValue::decimal("8")}},
            {"insert into list_member_cate ([NUMER],[CATEGORY]) values (?,?);", {"1", "普通"}},
            {"insert into list_user_type ([NUMER],[CATEGORY],[UVIELY],[UEDGE],[UFIND],[UDATAOS],[UMAUSER]) values "
             "(?,?,?,?,?,?,?);",
             {"1", "收银员", "Y", "Y", "Y", "Y", "N"}},
        };
        for (const auto& [sql, params] : rows) ASSERT_TRUE(db().execute(sql, params)) << sql << db().last_error();
        // Free tables need a row of their own kind, so they go in through the shared helper and
        // not as plain statements.
        for (const char* name : {"A01", "A02"}) test::add_dining_table(db(), {.name = name, .status = "K"});
    }
};

TEST_F(EveryWindow, TabbingRoundAWindowMakesNoRowCurrent) {
    // Must come before the loop, which goes through the names that have been registered.
    app::register_all_windows();
    for (const std::string& name : core::registered_window_names()) {
        // Adds the window's name to each failure message, as the checks themselves name only the
        // list.
        SCOPED_TRACE(name);
        test::ModalDriver driver;
        // The handler is set before the window opens, because opening a modal dialog does not
        // return until the dialog is closed. Rejecting it after the checks lets the loop go on to
        // the next name.
        driver.on(name, [&](QWidget& window) {
            tab_round_and_check(window);
            if (auto* dialog = qobject_cast<QDialog*>(&window)) dialog->reject();
        });
        driver.run([&] { core::open_window(name, nullptr); });
        EXPECT_FALSE(driver.gave_up());
    }
}

TEST_F(EveryWindow, TabbingRoundTheMainWindowTakesNoTable) {
    test::Shown<app::MainWindow> window;
    auto* board = window.findChild<QAbstractItemView*>("超级图表框");
    ASSERT_NE(board, nullptr);
    // Puts the focus on the board directly, so the check does not depend on where the Tab chain
    // begins.
    board->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    // Has to be checked before tabbing: tab_round_and_check takes its snapshot afterwards, and
    // would accept a row made current by this focus change as one that was there from the start.
    EXPECT_FALSE(board->currentIndex().isValid());
    tab_round_and_check(window);
}

}  // namespace
