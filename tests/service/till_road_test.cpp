// The till road as a cashier works it, through the windows' real modal loops
// and real key and mouse events: from a free table on the main window's
// board, ordering by double clicks, checkout and payment with Enter, to the
// board showing the table free again; with the payment paid, cancelled,
// failing in the database and retried, or void because another till settled
// the seating meanwhile. The same road by keyboard alone. Then the Enter and
// Esc keys of the checkout and payment windows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/decimal.h"
#include "core/globals.h"
#include "app/main_window.h"
#include "core/window_registry.h"
#include "service/seating_model.h"
#include "service/seating_rules.h"
#include "tests/service/orders_elsewhere.h"
#include "tests/support/modal_driver.h"
#include "tests/support/pdf_text.h"
#include "tests/support/recording_printer.h"
#include "tests/support/seating_rows.h"
#include "tests/support/test_database.h"
#include "tests/support/window_test.h"

namespace {

using core::Decimal;
using platform::DbValue;
using test::ModalDriver;
using test::click;
using test::control;
using test::press;
using test::type_into;

// The driver matches its steps to windows by these names; the checkout one is also the name passed
// to core::open_window.
constexpr const char* open_table_window = "OpenTableOrderWindow";
constexpr const char* checkout_window = "CheckoutWindow";
constexpr const char* payment_window = "PaymentWindow";

constexpr const char* free_table_question = "您好，席桌[A01]为空置状态！\r\n开台请单击[是]，预订请单击[否]！";
constexpr const char* settled_elsewhere_message =
    "您好，该席桌的本次消费已在其他地方结账或已不在使用中，本次结账未做任何更改，谢谢！";
constexpr const char* failed_message = "您好，结账时数据库操作失败，本次结账未做任何保存，请稍后再试，谢谢！";

std::string completion_message(const std::string& due, const std::string& paid, const std::string& change) {
    return "您好，顾客结账完成！结账付款情况：\r\n实收金额：￥" + due + "\r\n付款金额：￥" + paid + "\r\n找零金额：￥" +
           change + "\r\n谢谢！";
}

// A name can belong to a box or a label, so both kinds are tried. A control that is neither gives
// an empty text, which fails the caller's comparison instead of crashing.
std::string text_of(QWidget& window, const char* name) {
    if (auto* box = control<QLineEdit>(window, name)) return box->text().toStdString();
    if (auto* label = control<QLabel>(window, name)) return label->text().toStdString();
    return {};
}

// Enter (or Esc) in a box, after typing the amount into it over its
// selection; an empty amount leaves the box as it is.
void key_in(QWidget& window, const char* box, const char* amount, int key = Qt::Key_Return) {
    type_into(window, box, QString::fromUtf8(amount));
    press(window, box, key);
}

// Tabs (or Shift+Tabs) from the focus until the named control has it.
void tab_to(QWidget& window, const char* name, Qt::Key key = Qt::Key_Tab) {
    QWidget* target = test::find_control(window, name);
    for (int i = 0; target && !target->hasFocus() && i < 30; ++i) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus) break;
        QTest::keyClick(focus, key);
    }
    EXPECT_TRUE(target && target->hasFocus()) << "Tab does not reach " << name;
}

// A key pressed where the focus is, as the operator presses it.
void key(int key_code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "no focus for the key";
    QTest::keyClick(focus, static_cast<Qt::Key>(key_code), modifiers);
}
// Keys typed where the focus is.
void type(const QString& text) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "no focus for the typing";
    QTest::keyClicks(focus, text);
}
std::string focus_name() {
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName().toStdString() : std::string();
}
// Moves the focused list's current row down until its first column reads
// text, and selects it (Space) if the row became current unselected.
void arrow_down_to(const QString& text) {
    auto* list = qobject_cast<QTreeWidget*>(QApplication::focusWidget());
    ASSERT_NE(list, nullptr) << "the focus is in no list: " << focus_name();
    for (int i = 0; i < list->topLevelItemCount() + 1; ++i) {
        QTreeWidgetItem* current = list->currentItem();
        if (current && current->text(0) == text) {
            if (!current->isSelected()) QTest::keyClick(list, Qt::Key_Space);
            return;
        }
        QTest::keyClick(list, Qt::Key_Down);
    }
    FAIL() << "no row " << text.toStdString() << " in " << list->objectName().toStdString();
}

// The scripted message boxes, with the window under a box made active again
// once the box is answered, as a window system hands the activation back to
// the window under a closed dialog.
class ActivationBackDialogs final : public platform::Dialogs {
public:
    explicit ActivationBackDialogs(test::ScriptedDialogs& script) : script_(script) {
        platform::set_dialogs(this);
    }
    ~ActivationBackDialogs() override { platform::set_dialogs(&script_); }

    platform::MessageAnswer message_box(QWidget* parent, const std::string& title, const std::string& text,
                                        platform::MessageIcon icon, platform::MessageButtons buttons) override {
        const platform::MessageAnswer answer = script_.message_box(parent, title, text, icon, buttons);
        if (parent && parent->window()->isVisible()) test::show_active(*parent->window());
        return answer;
    }
    std::optional<std::string> input_text(QWidget* parent, const std::string& title, const std::string& prompt,
                                          const std::string& initial, bool masked) override {
        return script_.input_text(parent, title, prompt, initial, masked);
    }
    std::optional<double> input_number(QWidget* parent, const std::string& title, const std::string& prompt,
                                       double initial, int decimals) override {
        return script_.input_number(parent, title, prompt, initial, decimals);
    }
    std::optional<std::string> choose_folder(QWidget* parent, const std::string& title,
                                             const std::string& start_folder) override {
        return script_.choose_folder(parent, title, start_folder);
    }
    std::optional<std::string> choose_open_file(QWidget* parent, const std::string& title,
                                                const std::string& start_folder, const std::string& filter) override {
        return script_.choose_open_file(parent, title, start_folder, filter);
    }
    std::optional<std::string> choose_save_file(QWidget* parent, const std::string& title,
                                                const std::string& start_folder, const std::string& filter) override {
        return script_.choose_save_file(parent, title, start_folder, filter);
    }
    std::optional<platform::FontChoice> choose_font(QWidget* parent, const platform::FontChoice& initial) override {
        return script_.choose_font(parent, initial);
    }

private:
    test::ScriptedDialogs& script_;
};

class TillRoadTest : public test::WindowTest {
protected:
    void SetUp() override {
        test::WindowTest::SetUp();
        // A fatal failure in the base set-up returns from that function alone, so it is checked
        // here before the database is used.
        if (HasFatalFailure()) return;
        seed();
    }
    void TearDown() override {
        put_stock_table_back();
        test::WindowTest::TearDown();
    }

    void exec(const std::string& sql, const platform::DbParams& params = {}) {
        ASSERT_TRUE(db().execute(sql, params)) << sql << ": " << db().last_error();
    }
    // The restaurant every road starts from: two free tables, two dishes, a
    // drink with 24 in stock, a waiter, and the cashier logged in.
    void seed() {
        ui.clock.moment = QDateTime(QDate(2012, 3, 5), QTime(18, 7, 9));
        ui.dialogs.clear();
        core::init_globals();
        log_in_as("管理员", "收银一");
        test::add_till_menu(db());
        exec("insert into list_drinks ([NUMER],[CATEGORY],[DRINKNAME],[UNSALES],[UNIT]) values (?,?,?,?,?);",
             {"201200000003", "啤酒", "青岛啤酒", DbValue::decimal("8.5"), "瓶"});
        exec("insert into list_drinks_num ([NUMER],[CATEGORY],[DRINKNAME],[AMOUNT],[UNIT],[SERIALNUM]) "
             "values (?,?,?,?,?,?);",
             {"201200000003", "啤酒", "青岛啤酒", DbValue::decimal("24"), "瓶", "201203010000"});
        for (const char* table : {"A01", "A02"})
            test::add_dining_table(db(), {.name = table, .number = "201200000007"});
    }
    void start_over() {
        put_stock_table_back();
        test::clear_tables(db());
        seed();
    }

    // An open seating on A01 with one dish, handed to checkout as the
    // open-table window hands it.
    void open_seating_handed_to_checkout() {
        exec("update list_xedesk_cate set [STATUS]=?,[SERIALNUM]=? where [CATEGORY]=?;", {"O", serial, "A01"});
        exec("insert into list_booking_desk ([SERIALNUM],[CATEGORY],[STATUS],[BODATE],[NOONCAT],[WAITER]) "
             "values (?,?,?,?,?,?);",
             {serial, "A01", "O", DbValue::date("2012-3-5"), "晚上", "张三"});
        test::add_seating_item(db(), {.serial = serial,
                                      .table = "A01",
                                      .waiter = "张三",
                                      .category = "热菜",
                                      .name = "红烧肉",
                                      .price = "38",
                                      .quantity = "1",
                                      .total = "38",
                                      .discount = "1",
                                      .discounted = "38"});
        core::seating_serial = serial;
        core::seating_table = "A01";
        core::seating_waiter = "张三";
        for (std::string* fee : {&core::room_fee, &core::napkin_fee, &core::condiment_fee, &core::takeaway_amount})
            *fee = "0";
        core::checkout_done = 0;
    }

    // Another till settles A01's seating on its own connection.
    void settle_elsewhere() {
        exec("update list_xedesk_cate set [STATUS]=?,[SERIALNUM]=? where [CATEGORY]=?;", {"K", "", "A01"});
        exec("update list_booking_desk set [STATUS]=?,[CASHIER]=? where [CATEGORY]=? and [STATUS]=?;",
             {"W", "收银二", "A01", "O"});
        exec("update list_booking_desk_grd set [STATUS]=?,[CHECKOUT]=? where [CATEGORY]=?;", {"W", "Y", "A01"});
    }
    // The stock table out of reach, so that the settlement fails midway.
    void take_stock_table_away() { stock_table_away_.emplace(db(), "list_drinks_num"); }
    void put_stock_table_back() { stock_table_away_.reset(); }

    // Reads the first column of the first row; fields count from 1. A failed query is reported but
    // does not stop the test.
    std::string value(const std::string& sql, const platform::DbParams& params = {}) {
        auto rs = db().query(sql, params);
        EXPECT_FALSE(rs->failed()) << sql << ": " << db().last_error();
        return rs->read_field(1).text();
    }
    std::string table_status() { return value("select [STATUS] from list_xedesk_cate where [CATEGORY]=?;", {"A01"}); }
    std::string seating_status() {
        return value("select [STATUS] from list_booking_desk where [CATEGORY]=? order by [ID];", {"A01"});
    }
    std::vector<std::string> unsettled_items() {
        std::vector<std::string> names;
        auto rs = db().query("select [BNAME] from list_booking_desk_grd where [CHECKOUT]=? order by [ID];", {"N"});
        for (; !rs->is_after_last(); rs->move_next()) names.push_back(rs->read_field(1).text());
        return names;
    }
    Decimal stock() { return Decimal::parse(value("select [AMOUNT] from list_drinks_num;")); }

    // The status picture of the board item: 0 free, 1 booked, 2 in use, 3 joined.
    static int picture_of(app::MainWindow& window, const QString& caption) {
        const QList<QListWidgetItem*> found = window.超级图表框->findItems(caption, Qt::MatchExactly);
        if (found.isEmpty()) return -1;
        for (int i = 0; i < 4; ++i)
            if (found.front()->icon().cacheKey() == window.status_picture(i).cacheKey()) return i;
        return -1;
    }
    static bool lists_table(QWidget& open_table, const std::string& table) {
        auto* list = control<QTreeWidget>(open_table, "房桌超级框");
        return list && test::find_row(*list, "席桌", table) >= 0;
    }

    static constexpr const char* serial = "201203050709";
    std::optional<test::TableOutOfReach> stock_table_away_;
};

// At the open-table window of the free table: two dishes and a drink ordered
// by double clicks, the seating picked in the list of tables in use, 结账.
void order_and_check_out(QWidget& w) {
    EXPECT_EQ(text_of(w, "房桌编辑框"), "A01");
    test::double_click_row(w, "点菜品超级列表框", "菜品名称", "红烧肉");
    test::double_click_row(w, "点菜品超级列表框", "菜品名称", "拍黄瓜");
    test::double_click_row(w, "点酒水超级列表框", "酒水名称", "青岛啤酒");
    test::click_row(w, "房桌超级框", "席桌", "A01");
    // Comes last, as the checkout and payment windows run their modal loops inside this click.
    click(w, "结账按钮");
}

TEST_F(TillRoadTest, FromAFreeTableOnTheBoardThroughCheckoutAndPaymentBackToTheBoard) {
    struct Case {
        const char* what;
        // The steps between 结账 and the return to the open-table window.
        std::function<void(ModalDriver&)> at_checkout;
        std::vector<std::string> messages;  // after the board's question
        std::string seating, table;         // statuses afterwards
        int receipts;
        std::string stock;
        std::optional<bool> still_listed;  // A01 in the open-table window's list afterwards
        int picture;                        // A01 on the board afterwards
    };
    const std::vector<Case> cases = {
        {"paid",
         [](ModalDriver& d) {
             d.on(checkout_window,
                  [](QWidget& w) {
                      EXPECT_EQ(text_of(w, "应收编辑框"), "58.50");
                      key_in(w, "实收编辑框", "58");
                  })
                 .on(payment_window, [](QWidget& w) {
                     EXPECT_EQ(text_of(w, "销售付款标签3"), "￥58");
                     key_in(w, "销售付款编辑框1", "100");
                 });
         },
         {completion_message("58", "100", "42.00")},
         "W",
         "K",
         1,
         "23",
         false,
         0},
        {"payment cancelled",
         [](ModalDriver& d) {
             d.on(checkout_window, [](QWidget& w) { key_in(w, "实收编辑框", "58"); })
                 .on(payment_window, [](QWidget& w) { click(w, "取消按钮"); })
                 .on(checkout_window, [](QWidget& w) {
                     EXPECT_TRUE(w.isVisible());
                     EXPECT_EQ(text_of(w, "实收编辑框"), "58");
                     click(w, "返回按钮");
                 });
         },
         {},
         "O",
         "O",
         0,
         "24",
         true,
         2},
        {"settled at another till meanwhile",
         [this](ModalDriver& d) {
             d.on(checkout_window,
                  [this](QWidget& w) {
                      settle_elsewhere();
                      key_in(w, "实收编辑框", "58");
                  })
                 .on(payment_window, [](QWidget& w) { key_in(w, "销售付款编辑框1", ""); });
         },
         {settled_elsewhere_message},
         "W",
         "K",
         0,
         "24",
         false,
         0},
        {"the database failing, then paid again",
         [this](ModalDriver& d) {
             d.on(checkout_window, [](QWidget& w) { key_in(w, "实收编辑框", "58"); })
                 .on(payment_window,
                     [this](QWidget& w) {
                         take_stock_table_away();
                         key_in(w, "销售付款编辑框1", "");
                     })
                 .on(checkout_window,
                     [this](QWidget& w) {
                         EXPECT_TRUE(w.isVisible());
                         put_stock_table_back();
                         key_in(w, "实收编辑框", "");
                     })
                 .on(payment_window, [](QWidget& w) { key_in(w, "销售付款编辑框1", ""); });
         },
         {failed_message, completion_message("58", "58", "0.00")},
         "W",
         "K",
         1,
         "23",
         false,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start_over();
        test::ScopedRecordingPrinter printer;
        test::Shown<app::MainWindow> main;
        ASSERT_EQ(picture_of(main, "A01"), 0);

        ModalDriver driver;
        driver.on(open_table_window, order_and_check_out);
        c.at_checkout(driver);
        driver.on(open_table_window, [&c](QWidget& w) {
            if (c.still_listed) {
                EXPECT_EQ(lists_table(w, "A01"), *c.still_listed);
                // Still listed: the form keeps the seating; else it was
                // reloaded as after a checkout.
                EXPECT_EQ(text_of(w, "房桌编辑框"), *c.still_listed ? "A01" : "");
                auto* checkout = control<QPushButton>(w, "结账按钮");
                ASSERT_TRUE(checkout);
                EXPECT_EQ(checkout->isEnabled(), *c.still_listed);
            }
            click(w, "按钮3");
        });
        driver.run([&] { test::double_click_item(*main.超级图表框, QStringLiteral("A01")); });
        EXPECT_FALSE(driver.gave_up());

        std::vector<std::string> messages = {free_table_question};
        messages.insert(messages.end(), c.messages.begin(), c.messages.end());
        EXPECT_EQ(ui.dialogs.texts(), messages);
        EXPECT_EQ(seating_status(), c.seating);
        EXPECT_EQ(table_status(), c.table);
        EXPECT_EQ(printer.printer.started, c.receipts);
        EXPECT_EQ(stock(), Decimal::parse(c.stock));
        // The board was reloaded when the open-table window closed.
        EXPECT_EQ(picture_of(main, "A01"), c.picture);
        EXPECT_EQ(picture_of(main, "A02"), 0);
        if (c.receipts == 0) continue;
        EXPECT_TRUE(unsettled_items().empty());
        EXPECT_EQ(Decimal::parse(value("select [TOTALCO] from list_booking_desk;")), Decimal::parse("58.5"));
        EXPECT_EQ(Decimal::parse(value("select [PAIDUP] from list_booking_desk;")), Decimal(58));
        EXPECT_EQ(value("select [CASHIER] from list_booking_desk;"), "收银一");
        std::string receipt;
        for (const std::string& line : printer.printer.texts()) receipt += line + "\n";
        for (const char* name : {"红烧肉", "拍黄瓜", "青岛啤酒"})
            EXPECT_NE(receipt.find(name), std::string::npos) << name << "\n" << receipt;
    }
}

// While the payment dialog is open, another till changes the seating's bill:
// it orders a dish, returns one, hands the seating to checkout with a fee,
// or joins a table. The payment then settles nothing: the cashier is told,
// the checkout window shows the new bill, and the payment taken for it
// settles exactly that bill, receipt included.
TEST_F(TillRoadTest, TheBillChangedAtAnotherTillWhileThePaymentDialogIsOpen) {
    constexpr const char* bill_changed_message =
        "您好，该席桌的消费已在其他工作站变更（点单、退单、加桌或附加费用），本次结账未做任何更改。\r\n"
        "结账单已按最新消费重新显示，请核对金额后重新收款，谢谢！";
    struct Case {
        const char* what;
        std::function<void(platform::Database& other)> elsewhere;
        std::string new_receivable;
        std::vector<std::string> new_bill;  // 品名 of the rows listed
        std::string settled_items;          // count of items settled at last
    };
    auto order_elsewhere = [](platform::Database& other) {
        test::order_dish_elsewhere(other, serial, "凉菜", "拍黄瓜", "12");
    };
    const std::vector<Case> cases = {
        {"an order", order_elsewhere, "50.00", {"红烧肉", "拍黄瓜"}, "2"},
        {"a return",
         [this](platform::Database& other) {
             const long long id = std::stoll(value("select [ID] from list_booking_desk_grd;"));
             EXPECT_TRUE(service::lower_item_quantity(other, id, serial, "A01", "A", "热菜", "红烧肉", "1", "0.5",
                                                      "19", "19"));
         },
         "19.00",
         {"红烧肉"},
         "1"},
        {"a fee",
         [](platform::Database& other) {
             EXPECT_TRUE(service::save_seating_fees(other, serial, "A01", "10", "0", "0", "0"));
         },
         "48.00",
         {"红烧肉", "其他费用"},
         "1"},
        {"a joined table",
         [](platform::Database& other) {
             EXPECT_EQ(service::join_table(other, serial, "A01", "A02", "2012-3-5", "晚上"), service::Claim::done);
         },
         "38.00",
         {"红烧肉"},
         "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start_over();
        test::ScopedRecordingPrinter printer;
        open_seating_handed_to_checkout();
        platform::Database other;
        ASSERT_TRUE(other.open(test::test_connection_text())) << other.last_error();
        std::vector<std::string> listed;
        ModalDriver driver;
        driver.on(checkout_window, [](QWidget& w) {
                  EXPECT_EQ(text_of(w, "应收编辑框"), "38.00");
                  key_in(w, "实收编辑框", "");
              })
            .on(payment_window,
                [&](QWidget& w) {
                    // The other till, while this dialog's loop runs.
                    c.elsewhere(other);
                    key_in(w, "销售付款编辑框1", "");
                })
            .on(checkout_window,
                [&](QWidget& w) {
                    EXPECT_TRUE(w.isVisible());
                    EXPECT_EQ(ui.dialogs.texts(), std::vector<std::string>{bill_changed_message});
                    ASSERT_TRUE(ui.dialogs.last());
                    EXPECT_EQ(ui.dialogs.last()->title, "结账收银");
                    EXPECT_EQ(ui.dialogs.last()->icon, platform::MessageIcon::Information);
                    // Nothing was settled.
                    EXPECT_EQ(seating_status(), "O");
                    EXPECT_EQ(table_status(), "O");
                    EXPECT_EQ(printer.printer.started, 0);
                    EXPECT_EQ(value("select count([ID]) from list_booking_desk_grd where [CHECKOUT]=?;", {"Y"}), "0");
                    // The new bill.
                    EXPECT_EQ(text_of(w, "应收编辑框"), c.new_receivable);
                    EXPECT_EQ(text_of(w, "实收编辑框"), c.new_receivable);
                    auto* bill = control<QTreeWidget>(w, "总账列表框");
                    ASSERT_TRUE(bill);
                    for (int i = 0; i < bill->topLevelItemCount(); ++i)
                        listed.push_back(bill->topLevelItem(i)->text(1).toStdString());
                    key_in(w, "实收编辑框", "");
                })
            .on(payment_window, [&](QWidget& w) {
                EXPECT_EQ(text_of(w, "销售付款标签3"), "￥" + c.new_receivable);
                key_in(w, "销售付款编辑框1", "");
            });
        driver.run([] { core::open_window("CheckoutWindow", nullptr); });
        EXPECT_FALSE(driver.gave_up());
        EXPECT_EQ(listed, c.new_bill);
        EXPECT_EQ(ui.dialogs.texts(), std::vector<std::string>{bill_changed_message});
        EXPECT_EQ(core::checkout_done, 1);
        EXPECT_EQ(seating_status(), "W");
        EXPECT_EQ(table_status(), "K");
        EXPECT_TRUE(unsettled_items().empty());
        EXPECT_EQ(value("select count([ID]) from list_booking_desk_grd where [CHECKOUT]=?;", {"Y"}), c.settled_items);
        EXPECT_EQ(Decimal::parse(value("select [TOTALCO] from list_booking_desk;")), Decimal::parse(c.new_receivable));
        EXPECT_EQ(Decimal::parse(value("select [PAIDUP] from list_booking_desk;")), Decimal::parse(c.new_receivable));
        EXPECT_EQ(value("select count([ID]) from list_booking_desk_add where [STATUS]=?;", {"A"}), "0");
        EXPECT_EQ(value("select [STATUS] from list_xedesk_cate where [CATEGORY]=?;", {"A02"}), "K");
        ASSERT_EQ(printer.printer.started, 1);
        std::string receipt;
        for (const std::string& line : printer.printer.texts()) receipt += line + "\n";
        for (const std::string& name : c.new_bill)
            EXPECT_NE(receipt.find(name), std::string::npos) << name << "\n" << receipt;
        EXPECT_NE(receipt.find(c.new_receivable), std::string::npos) << receipt;
    }
}

// The same road with the keyboard only: Enter on the board's table, the
// category, dish and quantity chosen with arrows and Tab, Enter in the
// quantity box orders, the seating picked in the list of tables in use,
// 结账 and the payment with Enter, and back to the board; no mouse click.
TEST_F(TillRoadTest, ByKeyboardAloneFromTheBoardBackToTheBoard) {
    test::ScopedRecordingPrinter printer;
    test::Shown<app::MainWindow> main;
    ASSERT_EQ(picture_of(main, "A01"), 0);
    tab_to(main, "超级图表框");
    key(Qt::Key_Home);
    ASSERT_TRUE(main.超级图表框->currentItem());
    ASSERT_EQ(main.超级图表框->currentItem()->text(), QStringLiteral("A01"));

    ModalDriver driver;
    driver.on(open_table_window, [](QWidget& w) {
              EXPECT_EQ(text_of(w, "房桌编辑框"), "A01");
              tab_to(w, "点菜类别超级列表框");
              arrow_down_to(QStringLiteral("热菜"));
              if (focus_name() != "点菜品超级列表框") tab_to(w, "点菜品超级列表框");
              arrow_down_to(QStringLiteral("红烧肉"));
              tab_to(w, "数量编辑框", Qt::Key_Backtab);
              type(QStringLiteral("2"));
              EXPECT_EQ(text_of(w, "数量编辑框"), "2");
              key(Qt::Key_Return);
              auto* ordered = control<QTreeWidget>(w, "消费菜品超级列表框");
              ASSERT_TRUE(ordered);
              ASSERT_EQ(ordered->topLevelItemCount(), 1);
              // The seating picked in the list of tables in use: loaded, with
              // the focus in the quantity box; Enter loads a row that was
              // current already.
              tab_to(w, "房桌超级框");
              arrow_down_to(QStringLiteral("A01"));
              if (focus_name() == "房桌超级框") key(Qt::Key_Return);
              EXPECT_EQ(focus_name(), "数量编辑框");
              tab_to(w, "结账按钮");
              key(Qt::Key_Return);
          })
        .on(checkout_window,
            [](QWidget& w) {
                EXPECT_EQ(text_of(w, "应收编辑框"), "76.00");
                EXPECT_EQ(focus_name(), "实收编辑框");
                key(Qt::Key_Return);
            })
        .on(payment_window,
            [](QWidget& w) {
                EXPECT_EQ(focus_name(), "销售付款编辑框1");
                type(QStringLiteral("100"));
                key(Qt::Key_Return);
            })
        .on(open_table_window, [](QWidget& w) {
            EXPECT_FALSE(lists_table(w, "A01"));
            tab_to(w, "按钮3");
            key(Qt::Key_Return);
        });
    driver.run([] { key(Qt::Key_Return); });
    EXPECT_FALSE(driver.gave_up());

    EXPECT_EQ(ui.dialogs.texts(), (std::vector<std::string>{free_table_question,
                                                            completion_message("76.00", "100", "24.00")}));
    EXPECT_EQ(seating_status(), "W");
    EXPECT_EQ(table_status(), "K");
    EXPECT_EQ(printer.printer.started, 1);
    EXPECT_EQ(value("select [BNUMER] from list_booking_desk_grd;"), "2");
    EXPECT_EQ(picture_of(main, "A01"), 0);
    // Back on the board, ready for the next table by keyboard: the board
    // keeps the focus of the main window (the window manager activates the
    // main window again; the offscreen platform activates none).
    EXPECT_EQ(main.focusWidget(), main.超级图表框);
}

// Back in the open-table window after the checkout, the form is reset for
// the next table with the focus in the quantity box: its "1.00" is selected
// as at the window's opening, so that the quantity typed replaces it;
// whether the box kept the focus through the checkout (结账 by its Alt+F
// from the quantity box) or 结账 took it (clicked). So too when the checkout
// found the seating settled at another till and the window reloaded.
TEST_F(TillRoadTest, AfterTheCheckoutTheQuantityTypedReplacesTheResetQuantity) {
    struct Case {
        const char* what;
        bool by_mnemonic;  // Alt+F in the quantity box, else a click on 结账
        bool elsewhere;    // settled at another till while the checkout was open
    };
    const std::vector<Case> cases = {
        {"结账 by Alt+F from the quantity box", true, false},
        {"结账 clicked", false, false},
        {"结账 by Alt+F, settled at another till meanwhile", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start_over();
        test::ScopedRecordingPrinter printer;
        ActivationBackDialogs boxes(ui.dialogs);
        test::Shown<app::MainWindow> main;
        std::string focus_before, focus, selected, typed;
        ModalDriver driver;
        driver
            .on(open_table_window,
                [&](QWidget& w) {
                    test::double_click_row(w, "点菜品超级列表框", "菜品名称", "红烧肉");
                    test::double_click_row(w, "点酒水超级列表框", "酒水名称", "青岛啤酒");
                    test::click_row(w, "房桌超级框", "席桌", "A01");
                    if (!c.by_mnemonic) {
                        click(w, "结账按钮");
                        return;
                    }
                    // The loaded seating put the focus into the quantity box.
                    focus_before = focus_name();
                    key(Qt::Key_F, Qt::AltModifier);
                    // The mnemonic clicks the button a moment later: the
                    // checkout runs inside this wait, until the form is reset.
                    EXPECT_TRUE(QTest::qWaitFor([&] { return text_of(w, "房桌编辑框").empty(); }, 15000));
                })
            .on(checkout_window,
                [&](QWidget& w) {
                    if (c.elsewhere) settle_elsewhere();
                    key_in(w, "实收编辑框", "");
                })
            .on(payment_window, [](QWidget& w) { key_in(w, "销售付款编辑框1", "100"); })
            .on(open_table_window, [&](QWidget& w) {
                focus = focus_name();
                auto* quantity = control<QLineEdit>(w, "数量编辑框");
                ASSERT_TRUE(quantity);
                selected = quantity->selectedText().toStdString();
                type(QStringLiteral("2"));
                typed = quantity->text().toStdString();
                click(w, "按钮3");
            });
        driver.run([&] { test::double_click_item(*main.超级图表框, QStringLiteral("A01")); });
        EXPECT_FALSE(driver.gave_up());
        EXPECT_EQ(seating_status(), "W");
        if (c.by_mnemonic) EXPECT_EQ(focus_before, "数量编辑框");
        EXPECT_EQ(focus, "数量编辑框");
        EXPECT_EQ(selected, "1.00");
        EXPECT_EQ(typed, "2");
    }
}

// Opens the checkout directly on a prepared seating of 38, without the board or the open-table
// window, to look at the keys alone.
TEST_F(TillRoadTest, EnterAndEscInTheCheckoutAndPaymentWindows) {
    struct Case {
        const char* what;
        std::function<void(ModalDriver&)> steps;
        bool settled;
        std::string paid, change;  // the payment hand-over when settled
    };
    const std::vector<Case> cases = {
        {"Enter in 实收 confirms, Esc in the payment dialog cancels it, Esc leaves the checkout",
         [](ModalDriver& d) {
             // 50 is not the 38 due, which shows that the payment window takes the amount typed.
             // After Esc the checkout still holds it.
             d.on(checkout_window, [](QWidget& w) { key_in(w, "实收编辑框", "50"); })
                 .on(payment_window,
                     [](QWidget& w) {
                         EXPECT_EQ(text_of(w, "销售付款标签3"), "￥50");
                         key_in(w, "销售付款编辑框1", "", Qt::Key_Escape);
                     })
                 .on(checkout_window, [](QWidget& w) {
                     EXPECT_TRUE(w.isVisible());
                     EXPECT_EQ(text_of(w, "实收编辑框"), "50");
                     key_in(w, "实收编辑框", "", Qt::Key_Escape);
                 });
         },
         false, "", ""},
        // The amounts are read from the boxes as they stand: the change
        // follows the typing, the paid box is not reformatted first.
        {"Enter in the paid box pays the amount typed",
         [](ModalDriver& d) {
             d.on(checkout_window, [](QWidget& w) { key_in(w, "实收编辑框", ""); })
                 .on(payment_window, [](QWidget& w) {
                     key_in(w, "销售付款编辑框1", "100");
                 });
         },
         true, "100", "62.00"},
        {"Enter on a button that has the focus presses that button",
         [](ModalDriver& d) {
             // In the boxes Enter confirms or pays. On a focused button it has to act as that
             // button, so this case ends with the seating unsettled.
             d.on(checkout_window, [](QWidget& w) { key_in(w, "实收编辑框", ""); })
                 .on(payment_window,
                     [](QWidget& w) {
                         tab_to(w, "取消按钮");
                         press(w, "取消按钮", Qt::Key_Return);
                     })
                 .on(checkout_window, [](QWidget& w) {
                     tab_to(w, "返回按钮");
                     press(w, "返回按钮", Qt::Key_Return);
                 });
         },
         false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start_over();
        test::ScopedRecordingPrinter printer;
        // Has to follow start_over, which clears the tables and resets the globals and would undo
        // this hand-over.
        open_seating_handed_to_checkout();
        ModalDriver driver;
        c.steps(driver);
        driver.run([] { core::open_window("CheckoutWindow", nullptr); });
        EXPECT_FALSE(driver.gave_up());
        // Holds for the settled case too: the completion message of the other test does not appear
        // when the checkout is opened without the open-table window.
        EXPECT_TRUE(ui.dialogs.messages.empty());
        EXPECT_EQ(core::checkout_done, c.settled ? 1 : 0);
        EXPECT_EQ(seating_status(), c.settled ? "W" : "O");
        EXPECT_EQ(printer.printer.started, c.settled ? 1 : 0);
        if (!c.settled) continue;
        // The globals are compared as text, 38.00 as the box showed it and 100 as typed, with the
        // change of 100 − 38 = 62.00. The database column is compared as a number.
        EXPECT_EQ(core::amount_due, "38.00");
        EXPECT_EQ(core::amount_paid, c.paid);
        EXPECT_EQ(core::change_amount, c.change);
        EXPECT_EQ(Decimal::parse(value("select [PAIDUP] from list_booking_desk;")), Decimal(38));
    }
}

// The checkout's end tells the cashier where the receipt went: nothing more
// when a printer took it (a queue that holds the job, stopped, took it too);
// the file's name when it went into a file. A receipt the printer refuses,
// that the print server could not take or that the device failed on is
// written into receipts/ instead and the cashier is told it was not printed
// and why; the settlement stands.
TEST_F(TillRoadTest, TheCheckoutsEndTellsWhereTheReceiptWent) {
    struct Case {
        const char* what;
        bool recording;                // a recording printer, else the program's own printer
        std::string refusal;           // the printer's or the queue's refusal
        std::string queue;             // the default queue of the program's printer ("" none)
        bool into_file;                // the receipt is in receipts/ afterwards
        std::string notice;            // before the file's name, "" no notice
        std::string unreachable = {};  // why the print server answers no look-up
        std::string device_failure = {};  // why a taken job was not printed
    };
    const std::string refused = "打印机“收银小票机”未接受打印任务：lp: 目标打印机不接受打印任务。";
    const std::vector<Case> cases = {
        {"a printer took it", true, "", "", false, ""},
        {"a queue took it (a stopped queue holds it)", false, "", "收银小票机", false, ""},
        {"no printer queue: into a file", false, "", "", true, "小票已保存为文件："},
        {"the queue refuses the job", false, refused, "收银小票机", true,
         "小票未能打印（" + refused + "）。\r\n小票已改为保存为文件："},
        {"the printer fails", true, "打印机没有回应", "", true, "小票未能打印（打印机没有回应）。\r\n小票已改为保存为文件："},
        {"the print server cannot be reached", false, "", "收银小票机", true,
         "小票未能打印（无法连接打印服务，打印机无法使用）。\r\n小票已改为保存为文件：",
         "无法连接打印服务，打印机无法使用"},
        {"the device fails on the job", false, "", "收银小票机", true,
         "小票未能打印（打印机“收银小票机”已停止，未能打印）。\r\n小票已改为保存为文件：", "",
         "打印机“收银小票机”已停止，未能打印"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start_over();
        std::filesystem::remove_all(folder() + "receipts");
        std::optional<test::ScopedRecordingPrinter> recording;
        if (c.recording) {
            recording.emplace();
            recording->printer.refusal = c.refusal;
        }
        test::ScopedQueue queue;
        queue.devices.name = c.queue;
        queue.devices.refusal = c.recording ? std::string() : c.refusal;
        queue.devices.unreachable = c.unreachable;
        queue.devices.device_failure = c.device_failure;
        app::MainWindow main;
        ModalDriver driver;
        driver.on(open_table_window, order_and_check_out)
            .on(checkout_window, [](QWidget& w) { key_in(w, "实收编辑框", "58"); })
            .on(payment_window, [](QWidget& w) { key_in(w, "销售付款编辑框1", "100"); })
            .on(open_table_window, [](QWidget& w) { click(w, "按钮3"); });
        driver.run([&] { test::double_click_item(*main.超级图表框, QStringLiteral("A01")); });
        EXPECT_FALSE(driver.gave_up());

        const QStringList files = QDir(QString::fromStdString(folder() + "receipts"))
                                      .entryList({QStringLiteral("receipt-*.pdf")}, QDir::Files);
        std::string file;
        if (c.into_file) {
            ASSERT_EQ(files.size(), 1) << "the receipt is in receipts/";
            file = folder() + "receipts/" + files.front().toStdString();
            const std::string text = test::pdf_text(file, true);
            for (const char* printed : {"红烧肉", "拍黄瓜", "青岛啤酒", "58.50", "100.00", "42.00"})
                EXPECT_NE(text.find(printed), std::string::npos) << printed << "\n" << text;
        } else {
            EXPECT_TRUE(files.isEmpty());
        }
        std::string completion = completion_message("58", "100", "42.00");
        if (!c.notice.empty())
            completion.insert(completion.size() - std::string("谢谢！").size(), c.notice + file + "\r\n");
        EXPECT_EQ(ui.dialogs.texts(), (std::vector<std::string>{free_table_question, completion}));
        // The settlement stands whatever became of the receipt.
        EXPECT_EQ(seating_status(), "W");
        EXPECT_EQ(table_status(), "K");
        EXPECT_EQ(queue.devices.jobs.size(),
                  !c.recording && !c.queue.empty() && c.refusal.empty() && c.unreachable.empty() ? 1u : 0u);
        if (recording) EXPECT_EQ(recording->printer.started, 1);
        EXPECT_EQ(core::receipt_notice, "") << "the notice is told once";
    }
}

}  // namespace
