// Enter in every input box of every window that has one, as an operator
// presses it, through the window's real modal loop: it presses the window's
// main action, or nothing where the window has none, and never a small "…"
// or "+" button beside a box; no other window comes up (the modal driver
// fails the test on any). The operator may browse and query but not change
// data, so that a main action stops at its rights check and every box can be
// tried on the same data.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/window_registry.h"
#include "tests/support/modal_driver.h"
#include "tests/support/seating_rows.h"
#include "tests/support/window_test.h"

namespace {

using test::ModalDriver;

struct WindowCase {
    const char* window;
    // The button Enter presses in a box; nullptr: none.
    const char* main_action;
    // Boxes whose Enter has an action of its own (a search) and presses no
    // button.
    std::vector<std::string> own_action_boxes = {};
};

// The inputs an operator can type Enter into: edit boxes, combo boxes and
// date pickers that are shown and enabled (the edit box inside a combo box
// or a date picker counts as that control).
std::vector<QWidget*> input_boxes(QWidget& window) {
    std::vector<QWidget*> boxes;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        const bool input = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                           qobject_cast<QAbstractSpinBox*>(w);
        if (!input || !w->isVisible() || !w->isEnabled() || w->focusPolicy() == Qt::NoFocus) continue;
        QWidget* parent = w->parentWidget();
        if (qobject_cast<QLineEdit*>(w) && (qobject_cast<QComboBox*>(parent) || qobject_cast<QAbstractSpinBox*>(parent)))
            continue;
        boxes.push_back(w);
    }
    return boxes;
}

std::string name_of(const QWidget* box) {
    return box->objectName().isEmpty() ? std::string(box->metaObject()->className()) : box->objectName().toStdString();
}

class EnterKeyTest : public test::WindowTest {
protected:
    void SetUp() override {
        test::WindowTest::SetUp();
        if (HasFatalFailure()) return;
        test::add_dining_table(db(), {.name = "A01", .number = "201200000007"});
        test::add_dining_table(db(), {.name = "A02", .number = "201200000008"});
        exec("insert into list_maninfo ([NUMER],[MNAME]) values (?,?);", {"201200000009", "张三"});
        exec("insert into list_buyshop_cate ([NUMER],[CATEGORY]) values (?,?);", {"201200000010", "大米"});
        exec("insert into list_dishes_unit ([NUMER],[UNITNAME]) values (?,?);", {"201200000011", "袋"});
        exec("insert into list_member_grad ([NUMER],[CATEGORY]) values (?,?);", {"201200000012", "普通"});
        add_user_type("只看", "YNYNN");
        log_in_as("只看", "前台");
    }
    void exec(const std::string& sql, const platform::DbParams& params) {
        ASSERT_TRUE(db().execute(sql, params)) << sql << ": " << db().last_error();
    }
    // The hand-over every window may read at opening: a seating on A01.
    static void hand_over() {
        core::current_table = "";
        core::seating_serial = "201203050709";
        core::seating_table = "A01";
        core::seating_date = "2012-3-5";
        core::seating_period = "中午";
        core::seating_waiter = "张三";
        core::amount_due = "0.00";
        for (std::string* fee : {&core::room_fee, &core::napkin_fee, &core::condiment_fee, &core::takeaway_amount})
            *fee = "0";
    }

    // Opens the window and runs act on it; closes it afterwards when act
    // left it open.
    void with_window(const char* name, const std::function<void(QWidget&)>& act) {
        hand_over();
        ModalDriver driver;
        driver.on(name, [&](QWidget& w) {
            act(w);
            if (w.isVisible())
                if (auto* dialog = qobject_cast<QDialog*>(&w)) dialog->reject();
        });
        driver.run([&] { core::open_window(name, nullptr); });
        EXPECT_FALSE(driver.gave_up()) << name;
    }
};

TEST_F(EnterKeyTest, EnterInABoxPressesTheMainActionOrNothing) {
    const std::vector<WindowCase> cases = {
        {"BookingWindow", "确定订座"},
        {"AddTableWindow", "添加按钮"},
        {"OpenTableOrderWindow", nullptr},
        {"BookingOrderWindow", nullptr},
        {"CheckoutWindow", "确定按钮"},
        {"PaymentWindow", "付款按钮"},
        // Enter in 其他 adds its line and keeps the window open.
        {"PrintSettingsWindow", "保存", {"编辑框_其他"}},
        {"CompanyInfoWindow", "按钮1"},
        {"GoodsStockWindow", "添加按钮"},
        {"PurchaseExpenseWindow", "添加按钮"},
        // A line's stock quantity and amount follow the quantity when the
        // box is left, which Enter does not do: adding stays a button press.
        {"DrinkPurchaseWindow", nullptr},
        {"ProfitLossWindow", "按钮1"},
        {"DrinkStocktakeWindow", nullptr},
        {"DetailQueryWindow", nullptr, {"查询编辑框"}},
        {"MemberAdminWindow", nullptr, {"关键字"}},
        {"MemberGradeWindow", nullptr},
        {"UserAdminWindow", nullptr},
        {"AccountSetWindow", nullptr},
        {"TableAdminWindow", nullptr},
        {"DishAdminWindow", nullptr},
        {"DrinkAdminWindow", nullptr},
        {"StaffWindow", nullptr},
        {"UnitWindow", nullptr},
        {"DishCategoryWindow", nullptr},
        {"DrinkCategoryWindow", nullptr},
        {"ExpenseCategoryWindow", nullptr},
        {"PostWindow", nullptr},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.window);
        ASSERT_TRUE(core::is_window_registered(c.window));
        int box_count = 0;
        with_window(c.window, [&](QWidget& w) { box_count = static_cast<int>(input_boxes(w).size()); });
        EXPECT_GT(box_count, 0) << "no input box";
        for (int i = 0; i < box_count; ++i) {
            std::string box_name;
            bool editable_combo = false;
            std::vector<std::string> pressed;
            with_window(c.window, [&](QWidget& w) {
                const std::vector<QWidget*> boxes = input_boxes(w);
                ASSERT_LT(i, static_cast<int>(boxes.size()));
                QWidget* box = boxes[i];
                box_name = name_of(box);
                auto* combo = qobject_cast<QComboBox*>(box);
                editable_combo = combo && combo->isEditable();
                for (QAbstractButton* button : w.findChildren<QAbstractButton*>())
                    QObject::connect(button, &QAbstractButton::clicked, &w,
                                     [&pressed, button] { pressed.push_back(name_of(button)); });
                box->setFocus(Qt::TabFocusReason);
                QWidget* focus = QApplication::focusWidget();
                ASSERT_NE(focus, nullptr);
                QTest::keyClick(focus, Qt::Key_Return);
            });
            const bool own = std::find(c.own_action_boxes.begin(), c.own_action_boxes.end(), box_name) !=
                             c.own_action_boxes.end();
            const std::vector<std::string> expected =
                c.main_action && !own ? std::vector<std::string>{c.main_action} : std::vector<std::string>{};
            EXPECT_EQ(pressed, expected) << "Enter in " << box_name << (editable_combo ? " (editable)" : "");
        }
        ui.dialogs.clear();
    }
}

// Enter on a button that has the focus presses that button, a small one too.
TEST_F(EnterKeyTest, EnterOnAFocusedButtonPressesIt) {
    std::vector<std::string> pressed;
    // The "+" of the print settings adds the 其他 box's text as a line.
    with_window("PrintSettingsWindow", [&](QWidget& w) {
        auto* plus = test::control<QAbstractButton>(w, "按钮1");
        ASSERT_NE(plus, nullptr);
        QObject::connect(plus, &QAbstractButton::clicked, &w, [&] { pressed.push_back("按钮1"); });
        plus->setFocus(Qt::TabFocusReason);
        QTest::keyClick(plus, Qt::Key_Return);
        auto* lines = test::control<QComboBox>(w, "组合框1");
        ASSERT_NE(lines, nullptr);
        EXPECT_EQ(lines->count(), 1);
    });
    EXPECT_EQ(pressed, std::vector<std::string>{"按钮1"});
}

}  // namespace
