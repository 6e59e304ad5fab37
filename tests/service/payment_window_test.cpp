/*
 * Drives the payment dialog through real clicks, key presses and focus moves, and checks what it
 * shows, what it writes to sysset.ini and what it leaves in the globals of core. Those globals
 * carry the data both ways: a test sets the amount due and the card balance before it builds the
 * window, and reads the change, the paid amounts and the accepted flag after the press. The
 * fixture's helpers make the window active first, because the boxes strip and add the currency
 * sign on focus moves. The tests cover opening, single and combined ways of payment, layout, the
 * receipt box and dragging.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "core/decimal.h"
#include "core/globals.h"
#include "platform/ini_file.h"
#include "service/payment_window.h"
#include "tests/support/window_test.h"

namespace {

using service::PaymentWindow;

class PaymentWindowTest : public test::WindowTest {
protected:
    // Reads the file afresh on each call, so a check sees what the dialog has really written. The
    // fallback "<missing>" keeps an absent key apart from an empty value.
    std::string setting(const std::string& key) {
        return platform::ini_read(folder() + "sysset.ini", "possale", key, "<missing>");
    }
    // Shows the dialog and makes it the active window, so that focus moves
    // between its boxes raise focus events as when the cashier works in it.
    void show_active(PaymentWindow& window) {
        window.show();
        QApplication::setActiveWindow(&window);
        window.activateWindow();
        // A failed ASSERT leaves only this helper, not the test that called it; the caller runs on
        // with an inactive window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QApplication::processEvents();
    }
    // Tabs into the box, types the text over its selection and tabs out.
    void type_into(PaymentWindow& window, QLineEdit* box, const std::string& text, bool leave = true) {
        box->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(box->hasFocus());
        box->selectAll();
        // del() removes the selection, so nothing prefilled is left in front of the typed text.
        box->del();
        QTest::keyClicks(box, QString::fromStdString(text));
        // Without leaving, the box keeps the raw text, because the two-decimal form is applied
        // only when focus goes out.
        if (!leave) return;
        // Focus on the pay button does not press it; it only takes the focus out of the box.
        window.付款按钮->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    // toStdString gives UTF-8, so the results can be compared directly with the Chinese and ￥
    // literals.
    std::string text(QLabel* label) { return label->text().toStdString(); }
    std::string text(QLineEdit* box) { return box->text().toStdString(); }
};

TEST_F(PaymentWindowTest, OpensWithAmountDueCashAndNoChange) {
    // Starts from another way of payment, so that 现金 found in the setting below proves that
    // opening writes it.
    set_setting("possale", "copaywayer", "银行卡");
    core::amount_due = "128.00";
    test::Shown<PaymentWindow> window;
    EXPECT_EQ(window.size(), QSize(382, 238));
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window.windowTitle().isEmpty());
    EXPECT_EQ(text(window.销售付款标签3), "￥128.00");
    EXPECT_EQ(text(window.销售付款编辑框1), "￥128.00");
    EXPECT_EQ(text(window.销售付款标签5), "￥0.00");
    EXPECT_EQ(text(window.销售付款标签2), "付款金额：");
    EXPECT_TRUE(window.销售付款单选框1->isChecked());
    EXPECT_TRUE(window.联合结帐外形框1->isHidden());
    EXPECT_EQ(core::payment_initialising, 0);
    EXPECT_EQ(setting("copaywayer"), "现金");
    EXPECT_FALSE(window.销售付款选择框1->isChecked());

    show_active(window);
    EXPECT_EQ(text(window.销售付款编辑框1), "￥128.00") << "activating the dialog is no focus move";
    EXPECT_TRUE(window.销售付款编辑框1->hasFocus());
    EXPECT_EQ(window.销售付款编辑框1->selectedText(), QStringLiteral("￥128.00"));
}

TEST_F(PaymentWindowTest, SingleWaysOfPayment) {
    // change has no currency sign: it is compared with the global as it stands and with the label
    // after ￥ is put in front.
    struct Case {
        const char* name;
        QRadioButton* PaymentWindow::*way;
        const char* way_caption;
        const char* due;
        const char* typed;  // nullptr: pay the prefilled amount
        bool leave;         // the cashier leaves the box before paying
        const char* balance;
        bool accepted;
        const char* change;       // change_amount after the press
        const char* paid;         // amount_paid after the press
        const char* message;      // nullptr: none
        const char* shown_paid;   // the paid box after the cashier left it
        const char* stored = "0.00";  // stored_value_payment after the press
    };
    // Change is paid less due: 200 - 128.00 gives 72.00. A shortage of 0.00000005 passes as no
    // change, one of 0.01 is refused. The message drops closing zeros, -12.5 where the change is
    // -12.50. For the stored value card the message gives balance less charge, and an empty
    // balance counts as 0: 0 - 30.10 gives -30.1, although the paid box covers the amount due.
    const Case cases[] = {
        {"cash prefilled", &PaymentWindow::销售付款单选框1, "现金", "128.00", nullptr, true, "", true, "0.00", "128.00",
         nullptr, "￥128.00"},
        {"due as typed at checkout", &PaymentWindow::销售付款单选框1, "现金", "100", nullptr, true, "", true, "0.00", "100",
         nullptr, "￥100"},
        {"cash with change", &PaymentWindow::销售付款单选框1, "现金", "128.00", "200", true, "", true, "72.00", "200.00",
         nullptr, "￥200.00"},
        {"short within tolerance", &PaymentWindow::销售付款单选框1, "现金", "128.00", "127.99999995", false, "", true,
         "0.00", "127.99999995", nullptr, "127.99999995"},
        {"short by a cent", &PaymentWindow::销售付款单选框1, "现金", "128.00", "127.99", true, "", false, "-0.01", "127.99",
         "付款金额不能小于应付金额！差额为：-0.01", "￥127.99"},
        {"short by 12.50", &PaymentWindow::销售付款单选框1, "现金", "100.5", "88", true, "", false, "-12.50", "88.00",
         "付款金额不能小于应付金额！差额为：-12.5", "￥88.00"},
        {"voucher", &PaymentWindow::销售付款单选框2, "代金券", "50", "60", true, "", true, "10.00", "60.00", nullptr,
         "￥60.00"},
        // By card alone the card pays the amount due, within its balance.
        {"stored value without a card is refused", &PaymentWindow::销售付款单选框3, "储值卡", "30.10", nullptr,
         true, "", false, "0.00", "30.10", "当前储值卡金额小于储值卡付款金额！差额为：-30.1", "￥30.10", "30.10"},
        {"stored value within the balance charges the due amount", &PaymentWindow::销售付款单选框3, "储值卡", "30.1",
         "40", true, "50", true, "9.90", "40.00", nullptr, "￥40.00", "30.10"},
        {"stored value exactly the balance", &PaymentWindow::销售付款单选框3, "储值卡", "0.3", nullptr, true, "0.30",
         true, "0.00", "0.3", nullptr, "￥0.3", "0.30"},
        {"bank card", &PaymentWindow::销售付款单选框4, "银行卡", "0.30", "0.1", true, "", false, "-0.20", "0.10",
         "付款金额不能小于应付金额！差额为：-0.2", "￥0.10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.dialogs.clear();
        // The globals outlive each window, so every case starts from a reset. The due amount and
        // balance follow it and must be set before the window is built, since the paid box is
        // prefilled from the due amount on opening.
        core::init_globals();
        core::amount_due = c.due;
        core::member_card_balance = c.balance;
        core::payment_accepted = 0;
        test::Shown<PaymentWindow> window;
        show_active(window);
        (window.*c.way)->click();
        // The way is stored at the click, before anything is paid.
        EXPECT_EQ(setting("copaywayer"), c.way_caption);
        if (c.typed) type_into(window, window.销售付款编辑框1, c.typed, c.leave);
        // Any change not wrongly applied until the box was left is in the label.
        EXPECT_EQ(text(window.销售付款标签5), std::string("￥") + c.change);
        // A prefilled box is not left before the press, so its shown_paid is not compared.
        if (c.typed) {
            EXPECT_EQ(text(window.销售付款编辑框1), c.shown_paid);
        }
        window.付款按钮->click();
        EXPECT_EQ(core::payment_accepted, c.accepted ? 1 : 0);
        // QDialog::Rejected is also the result of a dialog that has not finished, so the
        // visibility check below is what tells a refusal from a closed window.
        EXPECT_EQ(window.result(), c.accepted ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(core::change_amount, c.change);
        // The voucher and bank card globals hold parts of a combined payment only. A voucher of 60
        // paid alone leaves "0.00" here and puts "60.00" in amount_paid.
        EXPECT_EQ(core::voucher_payment, "0.00");
        EXPECT_EQ(core::stored_value_payment, c.stored);
        EXPECT_EQ(core::bank_card_payment, "0.00");
        if (c.message) {
            // ASSERT rather than EXPECT, since messages[0] is read next and must exist.
            ASSERT_EQ(ui.dialogs.messages.size(), 1u);
            EXPECT_EQ(ui.dialogs.messages[0].text, c.message);
            EXPECT_EQ(ui.dialogs.messages[0].title, "付款提示");
            EXPECT_EQ(ui.dialogs.messages[0].icon, platform::MessageIcon::Information);
            EXPECT_EQ(ui.dialogs.messages[0].buttons, platform::MessageButtons::Ok);
            EXPECT_TRUE(window.isVisible());
            EXPECT_TRUE(window.销售付款编辑框1->hasFocus());
        } else {
            EXPECT_TRUE(ui.dialogs.messages.empty());
        }
        // Set on refusals too. A box that was left gives two decimals, 88 becoming "88.00", while
        // a prefilled amount keeps its digits, "100" staying "100".
        EXPECT_EQ(core::amount_paid, c.paid);
    }
}

TEST_F(PaymentWindowTest, CombinedPayments) {
    struct Case {
        const char* name;
        const char* due;
        const char* balance;
        const char* cash;
        const char* voucher;
        const char* stored;
        const char* bank;
        bool accepted;
        const char* change;
        const char* message;
        QLineEdit* PaymentWindow::*focused;  // after a refusal
    };
    // Change is the sum of the four parts less the amount due: 10 + 0 + 0 + 95 - 100 gives 5.00.
    // The card check comes first and refuses even when the sum is ample: 500 + 50 + 30 - 10 leaves
    // 570.00, but a balance of 20 less 30 gives -10. In the last case 40.5 equals the balance and
    // passes, then 99.99 against 100 is short by 0.01.
    const Case cases[] = {
        {"four parts balance exactly", "100.30", "50", "0.10", "50", "30.10", "20.10", true, "0.00", nullptr, nullptr},
        {"cash part gives change", "100", "", "10", "0", "0", "95", true, "5.00", nullptr, nullptr},
        {"stored value above the balance", "10", "20", "500", "50", "30", "0", false, "570.00",
         "当前储值卡金额小于储值卡付款金额！差额为：-10", &PaymentWindow::销售付款编辑框3},
        {"stored value without a card", "10", "", "0", "0", "10", "0", false, "0.00",
         "当前储值卡金额小于储值卡付款金额！差额为：-10", &PaymentWindow::销售付款编辑框3},
        {"stored value within the balance but short", "100", "40.5", "10", "20", "40.5", "29.49", false, "-0.01",
         "付款金额不能小于应付金额！差额为：-0.01", &PaymentWindow::销售付款编辑框1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.dialogs.clear();
        core::init_globals();
        core::amount_due = c.due;
        core::member_card_balance = c.balance;
        test::Shown<PaymentWindow> window;
        show_active(window);
        // The way is chosen before the parts are typed, because their frame is hidden until then.
        window.销售付款单选框5->click();
        EXPECT_EQ(setting("copaywayer"), "联合结帐");
        EXPECT_EQ(text(window.销售付款标签2), "现金金额：");
        EXPECT_TRUE(window.联合结帐外形框1->isVisible());
        type_into(window, window.销售付款编辑框1, c.cash);
        type_into(window, window.销售付款编辑框2, c.voucher);
        type_into(window, window.销售付款编辑框3, c.stored);
        type_into(window, window.销售付款编辑框4, c.bank);
        EXPECT_EQ(text(window.销售付款标签5), std::string("￥") + c.change);
        window.付款按钮->click();
        EXPECT_EQ(core::payment_accepted, c.accepted ? 1 : 0);
        EXPECT_EQ(core::change_amount, c.change);
        // The voucher part is recorded with two decimals whether or not the payment goes through,
        // "50" as "50.00".
        EXPECT_EQ(core::voucher_payment, core::Decimal::parse(c.voucher).to_amount_text());
        if (c.message) {
            ASSERT_EQ(ui.dialogs.messages.size(), 1u);
            EXPECT_EQ(ui.dialogs.messages[0].text, c.message);
            EXPECT_EQ(ui.dialogs.messages[0].title, "付款提示");
            // focused is nullptr in the accepted cases, so it may be followed only in this branch.
            // The wrong part gets the focus with its whole text selected, ready to be typed over.
            EXPECT_TRUE((window.*c.focused)->hasFocus());
            EXPECT_EQ((window.*c.focused)->selectedText(), (window.*c.focused)->text());
        } else {
            EXPECT_TRUE(ui.dialogs.messages.empty());
        }
    }
}

TEST_F(PaymentWindowTest, LayoutFollowsTheWayAndSwitchingBackResetsTheParts) {
    core::amount_due = "100";
    test::Shown<PaymentWindow> window;
    show_active(window);
    window.销售付款单选框5->click();
    // The combined way adds 90 to each height and moves what lies below the parts down by 90: 238
    // to 328 for the window, 80 to 170 for the change frame. The parts' frame takes the place at
    // 80.
    EXPECT_EQ(window.height(), 328);
    EXPECT_EQ(window.背景图片框1->height(), 328);
    EXPECT_EQ(window.付款结帐分组框1->height(), 210);
    EXPECT_EQ(window.联合结帐外形框1->y(), 80);
    EXPECT_EQ(window.找零金额外形框1->y(), 170);
    EXPECT_EQ(window.销售付款分组框2->y(), 220);
    EXPECT_EQ(window.付款取消外形框1->y(), 286);
    type_into(window, window.销售付款编辑框2, "30");
    type_into(window, window.销售付款编辑框4, "20.5");
    // The cash box still holds the prefilled 100, so 100 + 30 + 20.5 - 100 gives 50.50.
    EXPECT_EQ(text(window.销售付款标签5), "￥50.50");
    EXPECT_EQ(text(window.销售付款编辑框4), "￥20.50");

    // Leaving the combined way must clear the parts, or their 50.50 would go on counting in the
    // change of a single payment.
    window.销售付款单选框4->click();
    EXPECT_EQ(setting("copaywayer"), "银行卡");
    for (auto* box : {window.销售付款编辑框2, window.销售付款编辑框3, window.销售付款编辑框4})
        EXPECT_EQ(text(box), "￥0.00");
    EXPECT_EQ(text(window.销售付款标签5), "￥0.00");
    EXPECT_EQ(text(window.销售付款标签2), "付款金额：");
    EXPECT_TRUE(window.联合结帐外形框1->isHidden());
    EXPECT_EQ(window.height(), 238);
    EXPECT_EQ(window.付款结帐分组框1->height(), 120);
    EXPECT_EQ(window.找零金额外形框1->y(), 80);
    EXPECT_EQ(window.销售付款分组框2->y(), 130);
    EXPECT_EQ(window.付款取消外形框1->y(), 196);
    EXPECT_TRUE(window.销售付款编辑框1->hasFocus());
}

TEST_F(PaymentWindowTest, FocusStripsTheCurrencyAndLeavingReformats) {
    core::amount_due = "128.00";
    test::Shown<PaymentWindow> window;
    show_active(window);
    // The box already has the focus from opening, and setting it again would raise no event; it
    // has to be left first.
    window.付款按钮->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(text(window.销售付款编辑框1), "￥128.00");
    window.销售付款编辑框1->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(text(window.销售付款编辑框1), "128.00");
    EXPECT_EQ(window.销售付款编辑框1->selectedText(), QStringLiteral("128.00"));
    EXPECT_EQ(text(window.销售付款标签5), "￥0.00");
    // The label follows each change of the text without waiting for the box to be left. Text that
    // is no number counts as 0, and 0 - 128.00 gives -128.00.
    window.销售付款编辑框1->setText(QStringLiteral("abc"));
    EXPECT_EQ(text(window.销售付款标签5), "￥-128.00");
    window.付款按钮->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(text(window.销售付款编辑框1), "￥0.00");
}

TEST_F(PaymentWindowTest, NoReceiptBoxIsWrittenAtOnceAndKeptForTheNextDialog) {
    struct Case {
        const char* stored;
        bool ticked;
    };
    // The box is ticked when the stored value reads as 0, which takes in unreadable text and
    // 0.00000001; a missing key leaves it unticked. The missing case must stay first, because a
    // value once set remains in the file for the cases after it.
    const Case start_cases[] = {{nullptr, false}, {"1", false}, {"0", true}, {"abc", true}, {"0.00000001", true},
                                {"2", false}};
    for (const auto& c : start_cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(missing)");
        if (c.stored) set_setting("possale", "prinposppa", c.stored);
        test::Shown<PaymentWindow> window;
        EXPECT_EQ(window.销售付款选择框1->isChecked(), c.ticked);
    }

    // The loop above left "2" in the file, so a known unticked start is set here.
    set_setting("possale", "prinposppa", "1");
    core::amount_due = "10";
    {
        test::Shown<PaymentWindow> window;
        show_active(window);
        window.销售付款选择框1->click();
        EXPECT_EQ(setting("prinposppa"), "0");
        EXPECT_TRUE(window.销售付款编辑框1->hasFocus());
        // Set to 1 beforehand, so that the 0 below shows that cancelling clears it.
        core::payment_accepted = 1;
        window.取消按钮->click();
        EXPECT_EQ(core::payment_accepted, 0);
        EXPECT_EQ(window.result(), QDialog::Rejected);
    }
    EXPECT_EQ(setting("prinposppa"), "0") << "cancelling keeps the choice";
    test::Shown<PaymentWindow> next;
    EXPECT_TRUE(next.销售付款选择框1->isChecked());
    // Unticking writes "1": the setting is the reverse of the tick.
    next.销售付款选择框1->click();
    EXPECT_EQ(setting("prinposppa"), "1");
}

TEST_F(PaymentWindowTest, PressOnTheBackgroundDragsTheDialog) {
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        SCOPED_TRACE(button == Qt::LeftButton ? "left" : "right");
        core::amount_due = "10";
        test::Shown<PaymentWindow> window;
        show_active(window);
        window.move(100, 100);
        QApplication::processEvents();
        const QPoint start = window.pos();
        QWidget* background = window.背景图片框1;
        const QPoint local(370, 5);  // outside every container
        // The global position is worked out at each send from where the window is at that moment.
        // As in Qt's own events, a move names no changed button and carries the pressed one among
        // those held.
        auto send = [&](QEvent::Type type, const QPoint& at, Qt::MouseButton changed, Qt::MouseButtons held) {
            QMouseEvent event(type, QPointF(at), QPointF(background->mapToGlobal(at)), changed, held, Qt::NoModifier);
            QApplication::sendEvent(background, &event);
        };
        send(QEvent::MouseButtonPress, local, button, button);
        send(QEvent::MouseMove, local + QPoint(40, 25), Qt::NoButton, button);
        send(QEvent::MouseButtonRelease, local + QPoint(40, 25), button, Qt::NoButton);
        QApplication::processEvents();
        // The window moves by as much as the mouse did since the press, whichever button is held.
        EXPECT_EQ(window.pos(), start + QPoint(40, 25));
        // After the release moving the mouse moves nothing.
        send(QEvent::MouseMove, local + QPoint(80, 80), Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(window.pos(), start + QPoint(40, 25));
    }
}

}  // namespace
