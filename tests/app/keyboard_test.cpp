// The windows as an operator works them with the keyboard, shown and active,
// through key and mouse events on the real controls: Enter on a list row
// does what a double click on it does, Enter in the ordering windows'
// quantity box orders, only the Delete key deletes, an editable combo box
// never takes typed text as an item, and a box showing a default amount is
// replaced by what is typed into it after a click.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "core/globals.h"
#include "core/window_registry.h"
#include "tests/support/modal_driver.h"
#include "tests/support/seating_rows.h"
#include "tests/support/test_database.h"
#include "tests/support/window_test.h"

namespace {

using platform::DbValue;
using test::ModalDriver;

constexpr const char* serial = "201203050709";

std::string focus_name() {
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName().toStdString() : std::string();
}

// Everything the window shows the operator: its boxes, labels, check boxes
// and radios, the rows of its lists (shown columns) and their current row,
// where the focus is and whether the window is still open.
std::string shown_state(QWidget& window) {
    std::ostringstream out;
    out << "open " << window.isVisible() << "\n";
    out << "focus " << focus_name() << "\n";
    for (QWidget* w : window.findChildren<QWidget*>()) {
        const std::string name = w->objectName().toStdString();
        if (auto* box = qobject_cast<QLineEdit*>(w)) {
            if (!qobject_cast<QComboBox*>(box->parentWidget())) out << name << " = " << box->text().toStdString() << "\n";
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            out << name << " = " << combo->currentText().toStdString() << " of " << combo->count() << "\n";
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            if (!name.empty()) out << name << " = " << label->text().toStdString() << "\n";
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (button->isCheckable()) out << name << " checked " << button->isChecked() << "\n";
        } else if (auto* list = qobject_cast<QTreeWidget*>(w)) {
            out << name << " current " << list->indexOfTopLevelItem(list->currentItem()) << "\n";
            for (int r = 0; r < list->topLevelItemCount(); ++r) {
                out << "  ";
                for (int c = 0; c < list->columnCount(); ++c)
                    if (!list->isColumnHidden(c)) out << list->topLevelItem(r)->text(c).toStdString() << "|";
                out << "\n";
            }
        }
    }
    return out.str();
}

// Where the row of the report list (column titled title = text) is shown in
// its viewport: in its first shown column.
QPoint row_point(QWidget& window, const char* list_name, const char* title, const char* text) {
    auto* list = test::control<QTreeWidget>(window, list_name);
    if (!list) return {};
    const int row = test::find_row(*list, title, text);
    if (row < 0) {
        ADD_FAILURE() << "no row " << text << " in " << list_name;
        return {};
    }
    int column = 0;
    while (column < list->columnCount() - 1 && list->isColumnHidden(column)) ++column;
    const QModelIndex index = list->model()->index(row, column);
    list->scrollTo(index);
    QPoint at;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const QRect rect = list->visualRect(index);
        at = rect.center();
        return rect.isValid() && list->viewport()->rect().contains(at);
    })) << "row " << text << " not shown in " << list_name;
    return at;
}
void click_row(QWidget& window, const char* list, const char* title, const char* text) {
    const QPoint at = row_point(window, list, title, text);
    QTest::mouseClick(test::control<QTreeWidget>(window, list)->viewport(), Qt::LeftButton, {}, at);
}
// Press, release, the second press as a double click, and its release.
void double_click_row(QWidget& window, const char* list, const char* title, const char* text) {
    const QPoint at = row_point(window, list, title, text);
    QWidget* viewport = test::control<QTreeWidget>(window, list)->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
}

class KeyboardTest : public test::WindowTest {
protected:
    void SetUp() override {
        test::WindowTest::SetUp();
        if (HasFatalFailure()) return;
        seed();
    }
    void exec(const std::string& sql, const platform::DbParams& params = {}) {
        ASSERT_TRUE(db().execute(sql, params)) << sql << ": " << db().last_error();
    }
    // A free table A02, A01 in use by a seating with a dish and a drink, a
    // reservation of A02, two dish categories, a drink, a waiter and an
    // operator.
    void seed() {
        ui.clock.moment = QDateTime(QDate(2012, 3, 5), QTime(18, 7, 9));
        ui.dialogs.clear();
        core::init_globals();
        log_in_as("管理员", "收银一");
        core::current_user_number = "201200000000";
        test::add_till_menu(db());
        exec("insert into list_drinks ([NUMER],[CATEGORY],[DRINKNAME],[UNSALES],[UNBUY],[UNIT],[UNNUBER]) "
             "values (?,?,?,?,?,?,?);",
             {"201200000003", "啤酒", "青岛啤酒", DbValue::decimal("8.5"), DbValue::decimal("4"), "瓶",
              DbValue::decimal("1")});
        test::add_dining_table(db(), {.name = "A01", .status = "O", .serial = serial, .number = "201200000007"});
        test::add_dining_table(db(), {.name = "A02", .number = "201200000006"});
        exec("insert into list_booking_desk ([SERIALNUM],[CATEGORY],[STATUS],[BODATE],[NOONCAT],[WAITER]) "
             "values (?,?,?,?,?,?);",
             {serial, "A01", "O", DbValue::date("2012-3-5"), "晚上", "张三"});
        for (const auto& [kind, category, name, price] :
             {std::tuple{"A", "热菜", "红烧肉", "38"}, std::tuple{"B", "啤酒", "青岛啤酒", "8.5"}})
            test::add_seating_item(db(), {.serial = serial,
                                          .table = "A01",
                                          .kind = kind,
                                          .waiter = "张三",
                                          .category = category,
                                          .name = name,
                                          .price = price,
                                          .quantity = "2",
                                          .total = "2",
                                          .discount = "1",
                                          .discounted = "2"});
        exec("insert into list_booking_desk ([SERIALNUM],[CATEGORY],[BODATE],[NOONCAT],[BOOTIME],[MANNUM],[LANAME],"
             "[PHONE],[AUTOCAN],[CMINUTE],[STATUS]) values (?,?,?,?,?,?,?,?,?,?,?);",
             {"201203060001", "A02", DbValue::date("2012-3-6"), "晚上", "18:30", "6", "王", "13800000000", "N", "10",
              "D"});
        add_user_type("前台", "YYYYN");
        exec("insert into list_user_info ([NUMER],[USERNAME],[USERPASS],[USERTYPE]) values (?,?,?,?);",
             {"201200000005", "收银一", "", "前台"});
    }
    void start_over() {
        test::clear_tables(db());
        seed();
    }
};

// ---------------------------------------------------------------- Enter on a list

struct ListCase {
    const char* window;  // opened by name; "MainWindow": the board
    const char* list;
    const char* title;   // the column that finds the row
    const char* row;
    // After the row was clicked: what the operator changes before the row
    // is activated, so that an activation that reloads the row shows.
    std::function<void(QWidget&)> before = {};
    std::string current_table = {};  // handed to the window at opening
};

enum class Way { click, double_click, enter };

TEST_F(KeyboardTest, EnterOnAListRowDoesWhatADoubleClickOnItDoes) {
    auto type_into = [](const char* box, const char* text) {
        return [box, text](QWidget& w) {
            auto* edit = test::control<QLineEdit>(w, box);
            ASSERT_NE(edit, nullptr) << box;
            edit->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(edit, QString::fromUtf8(text));
        };
    };
    auto click = [](const char* button) { return [button](QWidget& w) { test::click(w, button); }; };
    const std::vector<ListCase> cases = {
        {"MainWindow", "超级图表框", "", "A02"},
        {"SelectTableWindow", "席桌类别超级列表框", "席桌", "A02"},
        {"BookingWindow", "预订席桌超级框", "流水号", "201203060001", type_into("姓氏编辑框", "Zhao")},
        {"OpenTableOrderWindow", "房桌超级框", "席桌", "A01", type_into("数量编辑框", "3")},
        {"OpenTableOrderWindow", "点菜类别超级列表框", "类别", "热菜", {}, "A01"},
        {"OpenTableOrderWindow", "点菜品超级列表框", "菜品名称", "拍黄瓜", {}, "A01"},
        {"OpenTableOrderWindow", "点酒类别超级列表框", "类别", "啤酒", {}, "A01"},
        {"OpenTableOrderWindow", "点酒水超级列表框", "酒水名称", "青岛啤酒", {}, "A01"},
        {"OpenTableOrderWindow", "消费菜品超级列表框", "菜品名称", "红烧肉", click("退单单选框"), "A01"},
        {"OpenTableOrderWindow", "消费酒水超级列表框", "酒水名称", "青岛啤酒", click("退单单选框"), "A01"},
        {"UserAdminWindow", "用户信息超级框", "用户姓名", "收银一", type_into("姓名编辑框", "x")},
        {"UserAdminWindow", "权限超级框", "用户类型", "前台", type_into("类型编辑框", "x")},
        {"DishAdminWindow", "菜品超级列表框", "菜品名称", "红烧肉", type_into("菜名编辑框", "x")},
        {"DishAdminWindow", "菜品类别超级列表框", "类别", "热菜",
         [](QWidget& w) { click_row(w, "菜品超级列表框", "菜品名称", "红烧肉"); }},
        {"TableAdminWindow", "席桌类别超级列表框", "席桌", "A02", type_into("席桌编辑框", "x")},
        {"DrinkPurchaseWindow", "酒水超级列表框", "酒水名称", "青岛啤酒", type_into("金额编辑框", "9")},
    };
    // (会员超级框 acts on a double click only on a row that is current but
    // not loaded, which the operator cannot reach: the click that makes a
    // row current loads it.)
    for (const ListCase& c : cases) {
        SCOPED_TRACE(std::string(c.window) + " " + c.list);
        std::string shown[3];
        for (Way way : {Way::click, Way::double_click, Way::enter}) {
            start_over();
            if (c.window == std::string("OpenTableOrderWindow")) {
                // The list of tables in use lists A01; the item lists order
                // onto its seating.
                core::current_table = c.current_table;
            } else if (c.window == std::string("SelectTableWindow")) {
                core::current_table.clear();
            }
            std::vector<std::string> opened;
            std::string state;
            auto act = [&](QWidget& w) {
                click_row(w, c.list, c.title, c.row);
                if (c.before) c.before(w);
                auto* list = test::control<QTreeWidget>(w, c.list);
                if (way == Way::double_click) {
                    double_click_row(w, c.list, c.title, c.row);
                } else {
                    // The focus back in the list, on its current row.
                    click_row(w, c.list, c.title, c.row);
                    if (way == Way::enter) {
                        ASSERT_EQ(focus_name(), c.list);
                        QTest::keyClick(list, Qt::Key_Return);
                    }
                }
                QApplication::processEvents();
                state = shown_state(w) + "current_table " + core::current_table + "\n";
            };
            ModalDriver driver;
            if (c.window == std::string("MainWindow")) {
                test::Shown<app::MainWindow> main;
                main.set_window_opener([&](const std::string& name, QWidget*) {
                    opened.push_back(name);
                    return true;
                });
                auto* board = main.超级图表框;
                QListWidgetItem* item = board->findItems(QString::fromUtf8(c.row), Qt::MatchExactly).value(0);
                ASSERT_NE(item, nullptr);
                QPoint at;
                EXPECT_TRUE(QTest::qWaitFor([&] {
                    at = board->visualItemRect(item).center();
                    return board->visualItemRect(item).isValid() && board->viewport()->rect().contains(at);
                }));
                QTest::mouseClick(board->viewport(), Qt::LeftButton, {}, at);
                if (way == Way::double_click) {
                    test::double_click_item(*board, QString::fromUtf8(c.row));
                } else {
                    QTest::mouseClick(board->viewport(), Qt::LeftButton, {}, at);
                    if (way == Way::enter) {
                        ASSERT_EQ(focus_name(), c.list);
                        QTest::keyClick(board, Qt::Key_Return);
                    }
                }
                QListWidgetItem* current = board->currentItem();
                state = "board current " + (current ? current->text().toStdString() : std::string("none")) + "\n";
            } else {
                driver.on(c.window, [&](QWidget& w) {
                    act(w);
                    if (w.isVisible())
                        if (auto* dialog = qobject_cast<QDialog*>(&w)) dialog->reject();
                });
                driver.run([&] { core::open_window(c.window, nullptr); });
                EXPECT_FALSE(driver.gave_up());
            }
            for (const std::string& name : opened) state += "opened " + name + "\n";
            for (const std::string& text : ui.dialogs.texts()) state += "message " + text + "\n";
            shown[static_cast<int>(way)] = state;
        }
        // The activation did something a click alone does not, and Enter did
        // exactly that, once.
        EXPECT_NE(shown[static_cast<int>(Way::double_click)], shown[static_cast<int>(Way::click)]);
        EXPECT_EQ(shown[static_cast<int>(Way::enter)], shown[static_cast<int>(Way::double_click)]);
    }
}

}  // namespace

namespace {

// Opens the window by name, as its menu does, runs act on it while its modal
// loop runs, and closes it afterwards when act left it open.
// then_opens: a window that act opens (it is closed at once).
void with_window(const char* name, const std::function<void(QWidget&)>& act, const char* then_opens = nullptr) {
    ModalDriver driver;
    driver.on(name, [&](QWidget& w) {
        act(w);
        if (w.isVisible())
            if (auto* dialog = qobject_cast<QDialog*>(&w)) dialog->reject();
    });
    if (then_opens)
        driver.on(then_opens, [](QWidget& w) {
            if (auto* dialog = qobject_cast<QDialog*>(&w)) dialog->reject();
        });
    driver.run([&] { core::open_window(name, nullptr); });
    EXPECT_FALSE(driver.gave_up()) << name;
}

// Text typed as an input method hands it over (Chinese is typed so).
void type_chinese(QWidget* box, const QString& text) {
    QInputMethodEvent typed;
    typed.setCommitString(text);
    QApplication::sendEvent(box, &typed);
}

// ---------------------------------------------------------------- Enter in 数量

TEST_F(KeyboardTest, EnterInTheQuantityBoxOrdersThePickedDishOrDrinkOnce) {
    struct Case {
        const char* window;
        const char* list;    // the item list picked from; nullptr: none
        const char* title;
        const char* row;
        const char* ordered_list;  // where the order shows
    };
    const std::vector<Case> cases = {
        {"OpenTableOrderWindow", "点菜品超级列表框", "菜品名称", "拍黄瓜", "消费菜品超级列表框"},
        {"OpenTableOrderWindow", "点酒水超级列表框", "酒水名称", "青岛啤酒", "消费酒水超级列表框"},
        {"OpenTableOrderWindow", nullptr, nullptr, nullptr, nullptr},
        {"BookingOrderWindow", "点菜品超级列表框", "菜品名称", "拍黄瓜", "消费菜品超级列表框"},
        {"BookingOrderWindow", "点酒水超级列表框", "酒水名称", "青岛啤酒", "消费酒水超级列表框"},
        {"BookingOrderWindow", nullptr, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.window) + " " + (c.list ? c.list : "nothing picked"));
        start_over();
        // The open seating of A01, or the reservation of A02.
        const bool booking = c.window == std::string("BookingOrderWindow");
        core::current_table = booking ? "" : "A01";
        core::seating_serial = booking ? "201203060001" : "";
        core::seating_table = booking ? "A02" : "";
        core::seating_date = "2012-3-6";
        core::seating_period = "晚上";
        std::vector<std::string> before, after;
        with_window(c.window, [&](QWidget& w) {
            auto rows = [&] {
                std::vector<std::string> all;
                for (const char* name : {"消费菜品超级列表框", "消费酒水超级列表框"}) {
                    auto* list = test::control<QTreeWidget>(w, name);
                    for (int r = 0; list && r < list->topLevelItemCount(); ++r)
                        all.push_back(std::string(name) + " " + list->topLevelItem(r)->text(5).toStdString() + " " +
                                      list->topLevelItem(r)->text(7).toStdString());
                }
                return all;
            };
            before = rows();
            if (c.list) click_row(w, c.list, c.title, c.row);
            auto* quantity = test::control<QLineEdit>(w, "数量编辑框");
            ASSERT_NE(quantity, nullptr);
            quantity->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(quantity, QStringLiteral("3"));
            QTest::keyClick(quantity, Qt::Key_Return);
            after = rows();
        });
        std::vector<std::string> expected = before;
        if (c.list) expected.push_back(std::string(c.ordered_list) + " " + c.row + " 3");
        std::sort(after.begin(), after.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(after, expected);
    }
}

// ---------------------------------------------------------------- Delete

TEST_F(KeyboardTest, OnlyTheDeleteKeyDeletesARow) {
    exec("insert into list_user_info ([NUMER],[USERNAME],[USERPASS],[USERTYPE]) values (?,?,?,?);",
         {"201200000015", "收银二", "", "前台"});
    add_user_type("后厨", "YNNNN");
    struct Case {
        const char* window;
        const char* list;
        const char* title;
        const char* row;
        const char* table;   // where the row is kept
        const char* column;  // and the column naming it
    };
    const std::vector<Case> cases = {
        {"UserAdminWindow", "用户信息超级框", "用户姓名", "收银二", "list_user_info", "USERNAME"},
        {"UserAdminWindow", "权限超级框", "用户类型", "后厨", "list_user_type", "CATEGORY"},
        {"DishAdminWindow", "菜品超级列表框", "菜品名称", "拍黄瓜", "list_dishes", "DISHESNAME"},
    };
    auto kept = [&](const Case& c) {
        auto rs = db().query(std::string("select count(*) from ") + c.table + " where [" + c.column + "]=?;",
                             {DbValue(c.row)});
        return rs->read_field(1).text() != "0";
    };
    for (const Case& c : cases) {
        for (const Qt::Key key : {Qt::Key_Period, Qt::Key_Delete}) {
            SCOPED_TRACE(std::string(c.list) + (key == Qt::Key_Delete ? " Delete" : " ."));
            ui.dialogs.clear();
            with_window(c.window, [&](QWidget& w) {
                click_row(w, c.list, c.title, c.row);
                QTest::keyClick(test::control<QTreeWidget>(w, c.list), key);
            });
            // Yes to the question, when one is asked.
            EXPECT_EQ(ui.dialogs.messages.empty(), key != Qt::Key_Delete);
            EXPECT_EQ(kept(c), key != Qt::Key_Delete);
        }
    }
}

// ---------------------------------------------------------------- editable combo boxes

// Text typed into an editable combo box and Enter: the text stays in the
// box and becomes no item.
TEST_F(KeyboardTest, EnterInAnEditableComboBoxAddsNoItem) {
    core::seating_serial = serial;
    core::seating_table = "A01";
    core::seating_waiter = "张三";
    core::amount_due = "0.00";
    for (std::string* fee : {&core::room_fee, &core::napkin_fee, &core::condiment_fee, &core::takeaway_amount})
        *fee = "0";
    exec("insert into list_buyshop_cate ([NUMER],[CATEGORY]) values (?,?);", {"201200000010", "大米"});
    // Windows with editable combo boxes (at least one each), and the window
    // that Enter in them opens.
    const std::pair<const char*, const char*> windows[] = {
        {"GoodsStockWindow", nullptr},    {"PurchaseExpenseWindow", nullptr}, {"OpenTableOrderWindow", nullptr},
        {"BookingOrderWindow", nullptr},  {"CheckoutWindow", "PaymentWindow"}, {"DishAdminWindow", nullptr},
        {"DrinkAdminWindow", nullptr},    {"AccountSetWindow", nullptr}};
    for (const auto& [window, then_opens] : windows) {
        std::vector<std::string> names;
        with_window(window, [&](QWidget& w) {
            for (QComboBox* combo : w.findChildren<QComboBox*>())
                if (combo->isEditable() && combo->isVisible() && combo->isEnabled())
                    names.push_back(combo->objectName().toStdString());
        });
        EXPECT_FALSE(names.empty()) << window;
        for (const std::string& name : names) {
            SCOPED_TRACE(std::string(window) + " " + name);
            with_window(window, [&](QWidget& w) {
                auto* combo = test::control<QComboBox>(w, name.c_str());
                ASSERT_NE(combo, nullptr);
                QStringList items;
                for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
                combo->setFocus(Qt::TabFocusReason);
                combo->lineEdit()->selectAll();
                type_chinese(combo->lineEdit(), QStringLiteral("洗洁精"));
                EXPECT_EQ(combo->currentText(), QStringLiteral("洗洁精"));
                // (Enter may also press the window's main action.)
                QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
                QStringList after;
                for (int i = 0; i < combo->count(); ++i) after << combo->itemText(i);
                EXPECT_EQ(after, items);
            }, then_opens);
        }
    }
}

// ---------------------------------------------------------------- a default amount

// A box that shows a default amount or quantity, entered by a click or by
// Tab, or where the window puts the focus: what is typed replaces the
// default.
TEST_F(KeyboardTest, TypingIntoABoxThatShowsADefaultReplacesIt) {
    struct Case {
        const char* window;
        const char* box;
        // What makes the window put the focus into the box; none: nothing.
        std::function<void(QWidget&)> put_focus = {};
    };
    const std::vector<Case> cases = {
        // A seating loaded puts the focus into the quantity box.
        {"OpenTableOrderWindow", "数量编辑框",
         [](QWidget& w) { double_click_row(w, "房桌超级框", "席桌", "A01"); }},
        {"PurchaseExpenseWindow", "金额编辑框"}, {"GoodsStockWindow", "数量编辑框"},
        {"DrinkPurchaseWindow", "数量编辑框"},   {"OpenTableOrderWindow", "数量编辑框"},
        {"OpenTableOrderWindow", "折扣编辑框"},
        {"MemberAdminWindow", "储值金额"},       {"DishAdminWindow", "单价编辑框"},
        {"MemberGradeWindow", "下限编辑框"},
    };
    core::current_table = "A01";
    enum class Entry { put, click, tab };
    for (const Case& c : cases) {
        for (const Entry entry : {Entry::put, Entry::click, Entry::tab}) {
            if (entry == Entry::put && !c.put_focus) continue;
            SCOPED_TRACE(std::string(c.window) + " " + c.box +
                         (entry == Entry::put     ? " focus put there"
                          : entry == Entry::click ? " clicked"
                                                  : " tabbed"));
            std::string shown, typed;
            with_window(c.window, [&](QWidget& w) {
                auto* box = test::control<QLineEdit>(w, c.box);
                ASSERT_NE(box, nullptr);
                shown = box->text().toStdString();
                if (entry == Entry::put) {
                    c.put_focus(w);
                } else if (entry == Entry::click) {
                    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
                } else {
                    for (int i = 0; i < 80 && !box->hasFocus(); ++i)
                        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                }
                ASSERT_TRUE(box->hasFocus());
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5"));
                typed = box->text().toStdString();
            });
            EXPECT_FALSE(shown.empty()) << "no default shown";
            EXPECT_EQ(typed, "5") << "over " << shown;
        }
    }
}

}  // namespace
