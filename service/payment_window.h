// The payment dialog: how the received amount of a checkout is paid (cash,
// voucher, stored-value card, bank card, or a cash part combined with the
// three others). It shows the change as amounts are typed, refuses a
// stored-value part above the member card's balance and a payment short of
// the amount due, and hands the accepted amounts back through the globals
// (amount_due, member_card_balance in; payment_accepted, amount_paid,
// change_amount and the three part globals out). The chosen way of payment
// and the "do not print the receipt" choice go to sysset.ini at once.
//
// The dialog has no title bar; a press on its background drags it.
#pragma once

#include <QDialog>
#include <QPoint>
#include <memory>
#include <string>

#include "platform/database.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace service {

class PaymentWindow : public QDialog {
    Q_OBJECT
public:
    explicit PaymentWindow(QWidget* parent = nullptr);
    ~PaymentWindow() override;

    QLabel* 背景图片框1 = nullptr;
    QGroupBox* 付款结帐分组框1 = nullptr;
    QLabel* 销售付款标签1 = nullptr;
    QLabel* 销售付款标签3 = nullptr;
    QLabel* 销售付款标签2 = nullptr;
    QLineEdit* 销售付款编辑框1 = nullptr;
    QFrame* 找零金额外形框1 = nullptr;
    QLabel* 销售付款标签4 = nullptr;
    QLabel* 销售付款标签5 = nullptr;
    QFrame* 联合结帐外形框1 = nullptr;
    QLabel* 销售付款标签9 = nullptr;
    QLineEdit* 销售付款编辑框2 = nullptr;
    QLabel* 销售付款标签6 = nullptr;
    QLineEdit* 销售付款编辑框3 = nullptr;
    QLabel* 销售付款标签7 = nullptr;
    QLineEdit* 销售付款编辑框4 = nullptr;
    QGroupBox* 销售付款分组框2 = nullptr;
    QRadioButton* 销售付款单选框1 = nullptr;
    QRadioButton* 销售付款单选框2 = nullptr;
    QRadioButton* 销售付款单选框3 = nullptr;
    QRadioButton* 销售付款单选框4 = nullptr;
    QRadioButton* 销售付款单选框5 = nullptr;
    QFrame* 付款取消外形框1 = nullptr;
    QCheckBox* 销售付款选择框1 = nullptr;
    QPushButton* 付款按钮 = nullptr;
    QPushButton* 取消按钮 = nullptr;

    void handle_created();
    void handle_cash_chosen();
    void handle_voucher_chosen();
    void handle_stored_value_chosen();
    void handle_bank_card_chosen();
    void handle_combined_chosen();

    void handle_paid_amount_focus();
    void handle_paid_amount_changed();
    void handle_paid_amount_blur();
    void handle_voucher_amount_focus();
    void handle_voucher_amount_changed();
    void handle_voucher_amount_blur();
    void handle_stored_value_amount_focus();
    void handle_stored_value_amount_changed();
    void handle_stored_value_amount_blur();
    void handle_bank_card_amount_focus();
    void handle_bank_card_amount_changed();
    void handle_bank_card_amount_blur();

    void handle_pay_click();
    void handle_cancel_click();
    void handle_no_receipt_click();
    // global_position: where the press happened, in screen coordinates.
    void handle_background_left_down(const QPoint& global_position);
    void handle_background_right_down(const QPoint& global_position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void init_fields();
    void select_pay_way(const std::string& way);

    // The shared bodies of the amount-box family.
    void amount_focus(QLineEdit* box);
    void amount_changed();
    void amount_blur(QLineEdit* box);
    void focus_whole_text(QLineEdit* box);
    void begin_drag(const QPoint& global_position);

    std::unique_ptr<platform::Database> 外部数据库;
    // Set while the background is being dragged by hand (when the window
    // system cannot move the window itself).
    bool dragging_ = false;
    // The focus given to the paid box at creation has not arrived yet.
    bool opening_focus_pending_ = false;
    QPoint drag_offset_;
};

void register_payment_windows();

}  // namespace service
