// "结账收银": settles one seating. The open-table window writes the seating's
// serial, main table, waiter and four extra fees into the globals, sets
// checkout_done to 0 and opens this window modally. It lists the seating's
// unsettled items, shows the gross, receivable and received amounts and, once
// the payment dialog accepts, settles the seating:
//
//   tables freed; seating, items and joined tables settled; drinks stock
//   lowered; the member card's counters updated and the checkout logged --
//   all in one transaction on the window's connection -- then the till
//   receipt, then the member's cash-back message. Where the receipt went
//   (a file, or not printed and written into a file instead) is left in
//   the global receipt_notice for the checkout's end.
//
// The settlement itself is settle_bill (settlement.h) on the window's
// connection. The transaction either commits as a whole or is rolled back and
// the operator told that nothing was settled; the receipt is printed only
// after the commit. When another workstation has settled or left the seating
// in the meantime, nothing is settled here (so the stock is never lowered
// twice) and the operator is told. When the seating's bill changed on another
// workstation after it was shown (an item ordered or returned, a fee or a
// joined table changed), nothing is settled either: the operator is told and
// the window shows the new bill, so that payment is taken for it.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "platform/database.h"
#include "service/settlement.h"

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace platform {
class TextPrinter;
}

namespace service {

class CheckoutWindow;

// The till receipt step of the settlement: by default the till receipt
// (print_till_receipt) of the window's bill list 总账列表框, the caption of
// 应收编辑框 and the texts of 实收编辑框 and 流水编辑框 on 小票打印机, with the
// payment amounts from the globals. A replacement installed here runs instead
// (given the window's connection and the window); nullptr restores the till
// receipt.
using ReceiptPrinter = std::function<void(platform::Database& db, CheckoutWindow& window)>;
void set_receipt_printer(ReceiptPrinter printer);
const ReceiptPrinter& receipt_printer();

class CheckoutWindow : public QDialog {
    Q_OBJECT
public:
    explicit CheckoutWindow(QWidget* parent = nullptr);
    ~CheckoutWindow() override;

    static constexpr const char* caption = "结账收银";

    QDateTimeEdit* 结帐日期框 = nullptr;
    QLineEdit* 流水编辑框 = nullptr;
    QLineEdit* 房桌编辑框 = nullptr;
    QComboBox* 服员组合框 = nullptr;
    QPushButton* 按钮1 = nullptr;
    QLineEdit* 收员编辑框 = nullptr;
    QTreeWidget* 总账列表框 = nullptr;
    QLabel* 金额编辑框 = nullptr;
    QLabel* 应收编辑框 = nullptr;
    QLineEdit* 实收编辑框 = nullptr;
    QCheckBox* 会员选择框 = nullptr;
    QPushButton* 设置打印 = nullptr;
    QPushButton* 确定按钮 = nullptr;
    QPushButton* 返回按钮 = nullptr;
    // The receipt printer; null: the receipt step uses the program's text
    // printer.
    platform::TextPrinter* 小票打印机 = nullptr;

    platform::Database& database() { return *外部数据库; }

    void handle_created();
    void confirm_checkout();
    void handle_back_click();
    void handle_print_settings_click();
    void handle_edit_staff_click();
    void handle_collected_amount_focus();
    void handle_member_box_click();

    // How the settlement ended.
    enum class Settlement {
        settled,          // committed; receipt and member step done
        already_settled,  // the seating was no longer open or booked: rolled back
        bill_changed,     // the bill changed elsewhere: rolled back, the new bill shown
        failed,           // a statement or the commit failed: rolled back
    };
    // Runs the settlement after an accepted payment and tells the operator
    // when it did not settle. Public so that the whole road can be driven
    // without the payment dialog.
    Settlement settle();

    void add_other_fees_row();
    void reset_fields();
    // Empties the payment hand-over and the member card of the bill.
    void clear_payment();
    // Fills the bill list and the three amounts from the seating's unsettled
    // items and the fees of the hand-over, and remembers the bill shown.
    void show_bill();
    // The bill as shown last: what the settlement settles.
    const Bill& shown_bill() const { return shown_bill_; }
    // The named field of the query's first record as text ("" when the set is
    // empty or the value is NULL). failed, when given, tells a failed
    // statement apart from an empty result.
    std::string query_text_value(const std::string& sql, const std::string& field,
                                 const platform::DbParams& params = {}, bool* failed = nullptr);
    // The till receipt (or the installed replacement of that step).
    void print_receipt();
    // The cash-back the settlement's member step granted, shown after the
    // receipt (settle_bill does the member step itself).
    void show_member_cash_back();
    // The card check and member price when 会员选择框 is ticked: asks for the
    // card (and its password), and on success sets the received amount to
    // the member price and returns the card number; "" when refused.
    std::string apply_member_card();

    // Closes the window with the result and ends its modal loop, also while
    // it is hidden for the payment dialog.
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Conditions and values of the seating's unsettled, listed items.
    std::string bill_condition() const;
    platform::DbParams bill_params() const;
    // Shows the window again after the payment dialog, with the received
    // amount selected.
    void show_again();
    void tell(const std::string& text);
    // After a bill changed elsewhere: the seating's saved fees become the
    // hand-over's, the new bill is shown with the received amount equal to
    // it, the member card and the payment are cleared, and the operator is
    // told.
    void show_changed_bill();

    std::unique_ptr<platform::Database> 外部数据库;
    // Hidden (by QWidget's own visibility) while the payment dialog is open.
    bool hidden_for_payment_ = false;
    // The cash-back of the member step, shown after the receipt.
    std::string member_cash_back_;
    Bill shown_bill_;
};

// Registers CheckoutWindow.
void register_checkout_windows();

}  // namespace service
