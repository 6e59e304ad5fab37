/*
 * Builds a frameless payment dialog in code, fills it from the payment globals, and turns the
 * typed amounts into a change figure and a decision to accept. The constructor connects the
 * signals before the fields are filled, so core::payment_initialising is 1 during the filling and
 * makes the text and focus handlers leave the amounts alone. After that, an edit in one of the
 * four amount boxes leads to one shared sum, whose result is kept in the change label. Paying
 * copies label and boxes into the globals, checks them and closes the dialog if they suffice.
 * Focus and mouse events come in through a single event filter.
 */
#include "service/payment_window.h"

#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QWindow>

#include "core/database_connection.h"
#include "core/decimal.h"
#include "core/globals.h"
#include "core/program_settings.h"
#include "core/window_registry.h"
#include "platform/controls.h"
#include "platform/ui.h"

namespace service {

using core::Decimal;
using platform::qs;
using platform::ss;

namespace {

const char* const sale_section = "possale";
const char* const currency = "￥";

// Removes the sign wherever it stands, not just at the front. The result is still free text:
// "￥12.5" gives "12.5", and an empty box gives an empty string.
std::string without_currency(const QString& text) {
    QString plain = text;
    plain.remove(QString::fromUtf8(currency));
    return ss(plain);
}

// An amount box or label: every "￥" removed, the rest read leniently.
Decimal read_amount(const QString& text) { return Decimal::parse(without_currency(text)); }

QString amount_text(const Decimal& value) { return QString::fromUtf8(currency) + qs(value.to_amount_text()); }

void write_sale_setting(const std::string& key, const std::string& value) {
    core::write_setting(sale_section, key, value);
}

QLabel* make_label(const char* name, const char* caption, QWidget* parent, int x, int y, int width) {
    auto* label = new QLabel(QString::fromUtf8(caption), parent);
    label->setObjectName(QString::fromUtf8(name));
    label->setGeometry(x, y, width, 22);
    return label;
}

// The starting text is the same "￥0.00" that select_pay_way writes as a reset. Qt emits
// textChanged only when the text differs, so resetting an untouched box starts no new sum.
QLineEdit* make_amount_box(const char* name, QWidget* parent, int x, int y) {
    auto* box = new QLineEdit(QString::fromUtf8("￥0.00"), parent);
    box->setObjectName(QString::fromUtf8(name));
    box->setGeometry(x, y, 160, 24);
    platform::take_whole_text_on_entry(box);
    return box;
}

}  // namespace

// The order matters: widgets are created, then connected, then filled, because handle_created
// writes into them through the member pointers. The background label is the ancestor of the
// visible parts, and their positions are relative to their direct parent, so moving a frame
// carries its labels and boxes along.
PaymentWindow::PaymentWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), 外部数据库(std::make_unique<platform::Database>()) {
    setObjectName(QStringLiteral("PaymentWindow"));
    setWindowTitle(QString());
    setFixedSize(382, 238);

    背景图片框1 = new QLabel(this);
    背景图片框1->setObjectName(QStringLiteral("背景图片框1"));
    背景图片框1->setGeometry(0, 0, 382, 238);
    背景图片框1->setAutoFillBackground(true);
    背景图片框1->setFrameShape(QFrame::Box);
    背景图片框1->installEventFilter(this);

    付款结帐分组框1 = new QGroupBox(QStringLiteral("付款结帐"), 背景图片框1);
    付款结帐分组框1->setObjectName(QStringLiteral("付款结帐分组框1"));
    付款结帐分组框1->setGeometry(8, 4, 366, 120);
    销售付款标签1 = make_label("销售付款标签1", "应付金额：", 付款结帐分组框1, 24, 22, 80);
    销售付款标签3 = make_label("销售付款标签3", "", 付款结帐分组框1, 110, 22, 160);
    销售付款标签2 = make_label("销售付款标签2", "付款金额：", 付款结帐分组框1, 24, 50, 80);
    销售付款编辑框1 = make_amount_box("销售付款编辑框1", 付款结帐分组框1, 110, 49);

    联合结帐外形框1 = new QFrame(付款结帐分组框1);
    联合结帐外形框1->setObjectName(QStringLiteral("联合结帐外形框1"));
    联合结帐外形框1->setFrameShape(QFrame::Box);
    联合结帐外形框1->setGeometry(8, 110, 350, 88);
    销售付款标签9 = make_label("销售付款标签9", "代金券额：", 联合结帐外形框1, 16, 4, 80);
    销售付款编辑框2 = make_amount_box("销售付款编辑框2", 联合结帐外形框1, 102, 3);
    销售付款标签6 = make_label("销售付款标签6", "储值卡额：", 联合结帐外形框1, 16, 32, 80);
    销售付款编辑框3 = make_amount_box("销售付款编辑框3", 联合结帐外形框1, 102, 31);
    销售付款标签7 = make_label("销售付款标签7", "银行卡额：", 联合结帐外形框1, 16, 60, 80);
    销售付款编辑框4 = make_amount_box("销售付款编辑框4", 联合结帐外形框1, 102, 59);
    联合结帐外形框1->hide();

    找零金额外形框1 = new QFrame(付款结帐分组框1);
    找零金额外形框1->setObjectName(QStringLiteral("找零金额外形框1"));
    找零金额外形框1->setFrameShape(QFrame::Box);
    找零金额外形框1->setGeometry(8, 80, 350, 32);
    销售付款标签4 = make_label("销售付款标签4", "找零金额：", 找零金额外形框1, 16, 5, 80);
    销售付款标签5 = make_label("销售付款标签5", "￥0.00", 找零金额外形框1, 102, 5, 160);

    销售付款分组框2 = new QGroupBox(QStringLiteral("请选择支付方式"), 背景图片框1);
    销售付款分组框2->setObjectName(QStringLiteral("销售付款分组框2"));
    销售付款分组框2->setGeometry(8, 130, 366, 60);
    // The three arrays are matched by index, so a further way needs an entry in each, a longer
    // loop and its own connect. Index 2 is 储值卡, the button that handle_pay_click tests. Its x
    // position is 12 + 2 * 68 = 148.
    const char* const way_names[] = {"销售付款单选框1", "销售付款单选框2", "销售付款单选框3", "销售付款单选框4",
                                     "销售付款单选框5"};
    const char* const way_captions[] = {"现金", "代金券", "储值卡", "银行卡", "联合结帐"};
    QRadioButton** way_buttons[] = {&销售付款单选框1, &销售付款单选框2, &销售付款单选框3, &销售付款单选框4,
                                    &销售付款单选框5};
    for (int i = 0; i < 5; ++i) {
        auto* button = new QRadioButton(QString::fromUtf8(way_captions[i]), 销售付款分组框2);
        button->setObjectName(QString::fromUtf8(way_names[i]));
        button->setGeometry(12 + i * 68, 26, i == 4 ? 84 : 64, 24);
        *way_buttons[i] = button;
    }
    销售付款单选框1->setChecked(true);

    付款取消外形框1 = new QFrame(背景图片框1);
    付款取消外形框1->setObjectName(QStringLiteral("付款取消外形框1"));
    付款取消外形框1->setGeometry(8, 196, 366, 36);
    销售付款选择框1 = new QCheckBox(QStringLiteral("不打印小票"), 付款取消外形框1);
    销售付款选择框1->setObjectName(QStringLiteral("销售付款选择框1"));
    销售付款选择框1->setGeometry(8, 6, 120, 24);
    付款按钮 = new QPushButton(QStringLiteral("付款(&O)"), 付款取消外形框1);
    付款按钮->setObjectName(QStringLiteral("付款按钮"));
    付款按钮->setGeometry(186, 3, 80, 28);
    取消按钮 = new QPushButton(QStringLiteral("取消(&C)"), 付款取消外形框1);
    取消按钮->setObjectName(QStringLiteral("取消按钮"));
    取消按钮->setGeometry(276, 3, 80, 28);
    // Enter pays, wherever it is typed; a button that has the focus takes
    // Enter for itself.
    付款按钮->setDefault(true);

    connect(销售付款单选框1, &QRadioButton::clicked, this, [this] { handle_cash_chosen(); });
    connect(销售付款单选框2, &QRadioButton::clicked, this, [this] { handle_voucher_chosen(); });
    connect(销售付款单选框3, &QRadioButton::clicked, this, [this] { handle_stored_value_chosen(); });
    connect(销售付款单选框4, &QRadioButton::clicked, this, [this] { handle_bank_card_chosen(); });
    connect(销售付款单选框5, &QRadioButton::clicked, this, [this] { handle_combined_chosen(); });
    connect(销售付款编辑框1, &QLineEdit::textChanged, this, [this] { handle_paid_amount_changed(); });
    connect(销售付款编辑框2, &QLineEdit::textChanged, this, [this] { handle_voucher_amount_changed(); });
    connect(销售付款编辑框3, &QLineEdit::textChanged, this, [this] { handle_stored_value_amount_changed(); });
    connect(销售付款编辑框4, &QLineEdit::textChanged, this, [this] { handle_bank_card_amount_changed(); });
    for (auto* box : {销售付款编辑框1, 销售付款编辑框2, 销售付款编辑框3, 销售付款编辑框4}) box->installEventFilter(this);
    connect(付款按钮, &QPushButton::clicked, this, [this] { handle_pay_click(); });
    connect(取消按钮, &QPushButton::clicked, this, [this] { handle_cancel_click(); });
    // clicked does not fire for the setChecked call in init_fields, so loading the stored choice
    // does not write it back.
    connect(销售付款选择框1, &QCheckBox::clicked, this, [this] { handle_no_receipt_click(); });

    handle_created();
}

PaymentWindow::~PaymentWindow() = default;

// If the database does not open, the fields are not filled: the amount due stays blank, the boxes
// keep ￥0.00 and the flag stays as it was. Otherwise the flag goes up before init_fields, which
// lowers it as its last step.
void PaymentWindow::handle_created() {
    if (!core::open_window_database(*外部数据库)) return;
    core::payment_initialising = 1;
    init_fields();
}

void PaymentWindow::init_fields() {
    const std::string print_setting =
        core::read_setting(sale_section, "prinposppa", "1");
    // The box means "do not print" while the setting means "print", hence the inversion: "1" is
    // not zero and leaves the box clear, "0" ticks it.
    销售付款选择框1->setChecked(Decimal::parse(print_setting).is_zero());
    const QString due = QString::fromUtf8(currency) + qs(core::amount_due);
    销售付款标签3->setText(due);
    // This emits textChanged, but the flag makes amount_changed return at once. The change label
    // keeps the ￥0.00 it was built with, which fits a paid amount equal to the amount due.
    销售付款编辑框1->setText(due);
    select_pay_way("现金");
    focus_whole_text(销售付款编辑框1);
    // A dialog that is not yet shown cannot hold the focus, so the real FocusIn comes after the
    // flag below is back to 0. The pending mark lets eventFilter recognise that late event and
    // keep the sign in the box, where amount_focus would strip it.
    opening_focus_pending_ = !销售付款编辑框1->hasFocus();
    core::payment_initialising = 0;
}

// Stores the way, then lays out the dialog for it. The combined form is 90 pixels taller
// throughout: change frame 80 to 170, choice group 130 to 220, bottom row 196 to 286, window 238
// to 328. No layout manages these widgets, so a new height for the combined frame has to be
// carried through all of these numbers.
void PaymentWindow::select_pay_way(const std::string& way) {
    write_sale_setting("copaywayer", way);
    // The sum and the payment read these three boxes even while they are hidden, so amounts left
    // from a combined payment would still be counted without this reset. The paid box is not
    // reset; its figure survives a change of way.
    for (auto* box : {销售付款编辑框2, 销售付款编辑框3, 销售付款编辑框4}) box->setText(QStringLiteral("￥0.00"));
    const bool combined = way == "联合结帐";
    联合结帐外形框1->setVisible(combined);
    联合结帐外形框1->move(联合结帐外形框1->x(), combined ? 80 : 110);
    找零金额外形框1->move(找零金额外形框1->x(), combined ? 170 : 80);
    const int height = combined ? 328 : 238;
    setFixedSize(width(), height);
    背景图片框1->resize(背景图片框1->width(), height);
    付款结帐分组框1->resize(付款结帐分组框1->width(), combined ? 210 : 120);
    销售付款分组框2->move(销售付款分组框2->x(), combined ? 220 : 130);
    付款取消外形框1->move(付款取消外形框1->x(), combined ? 286 : 196);
    销售付款标签2->setText(combined ? QStringLiteral("现金金额：") : QStringLiteral("付款金额："));
    focus_whole_text(销售付款编辑框1);
}

void PaymentWindow::handle_cash_chosen() { select_pay_way("现金"); }
void PaymentWindow::handle_voucher_chosen() { select_pay_way("代金券"); }
void PaymentWindow::handle_stored_value_chosen() { select_pay_way("储值卡"); }
void PaymentWindow::handle_bank_card_chosen() { select_pay_way("银行卡"); }
void PaymentWindow::handle_combined_chosen() { select_pay_way("联合结帐"); }

// If this moves the focus, the FocusIn handling strips the sign and selects again. If the box
// already has the focus, Qt sends no event, and the selectAll here does the work.
void PaymentWindow::focus_whole_text(QLineEdit* box) {
    box->selectAll();
    box->setFocus(Qt::OtherFocusReason);
}

void PaymentWindow::amount_focus(QLineEdit* box) {
    if (core::payment_initialising != 1) box->setText(qs(without_currency(box->text())));
    box->selectAll();
}

// Computes the four boxes minus the amount due. With 100 due, 60 cash and a 50 voucher show 10; 30
// cash alone shows -70, so a shortfall appears as negative change and is not refused until
// payment.
void PaymentWindow::amount_changed() {
    if (core::payment_initialising == 1) return;
    const Decimal change = read_amount(销售付款编辑框1->text()) + read_amount(销售付款编辑框2->text()) +
                           read_amount(销售付款编辑框3->text()) + read_amount(销售付款编辑框4->text()) -
                           Decimal::parse(core::amount_due);
    销售付款标签5->setText(amount_text(change));
}

// Replaces what was typed with the value read from it, sign included, so the cashier sees how the
// entry was understood.
void PaymentWindow::amount_blur(QLineEdit* box) {
    if (core::payment_initialising == 1) return;
    box->setText(amount_text(read_amount(box->text())));
}

void PaymentWindow::handle_paid_amount_focus() { amount_focus(销售付款编辑框1); }
void PaymentWindow::handle_paid_amount_changed() { amount_changed(); }
void PaymentWindow::handle_paid_amount_blur() { amount_blur(销售付款编辑框1); }
void PaymentWindow::handle_voucher_amount_focus() { amount_focus(销售付款编辑框2); }
void PaymentWindow::handle_voucher_amount_changed() { amount_changed(); }
void PaymentWindow::handle_voucher_amount_blur() { amount_blur(销售付款编辑框2); }
void PaymentWindow::handle_stored_value_amount_focus() { amount_focus(销售付款编辑框3); }
void PaymentWindow::handle_stored_value_amount_changed() { amount_changed(); }
void PaymentWindow::handle_stored_value_amount_blur() { amount_blur(销售付款编辑框3); }
void PaymentWindow::handle_bank_card_amount_focus() { amount_focus(销售付款编辑框4); }
void PaymentWindow::handle_bank_card_amount_changed() { amount_changed(); }
void PaymentWindow::handle_bank_card_amount_blur() { amount_blur(销售付款编辑框4); }

void PaymentWindow::handle_pay_click() {
    // The change comes from the label and is not computed again, which works because
    // amount_changed refreshes it on each edit. These globals are written before the checks, so
    // after a refusal they hold the refused figures; payment_accepted tells whether they count.
    core::change_amount = without_currency(销售付款标签5->text());
    core::amount_paid = without_currency(销售付款编辑框1->text());
    core::voucher_payment = without_currency(销售付款编辑框2->text());
    core::stored_value_payment = without_currency(销售付款编辑框3->text());
    core::bank_card_payment = without_currency(销售付款编辑框4->text());

    // Paying by stored-value card alone: the card pays the amount due (the
    // paid box holds what the cashier typed), so that the balance is checked
    // and the card is charged like the stored-value part of a combined
    // payment.
    const bool card_alone = 销售付款单选框3->isChecked();
    if (card_alone) core::stored_value_payment = Decimal::parse(core::amount_due).to_amount_text();
    const Decimal stored_value = Decimal::parse(core::stored_value_payment);
    const Decimal balance = Decimal::parse(core::member_card_balance);
    // An exact match passes. With 80 on the card, a part of 80 is accepted, while 100 is refused
    // and the message gives 80 - 100 = -20.
    if ((stored_value - balance).is_positive()) {
        platform::info_box(this, "付款提示",
                           "当前储值卡金额小于储值卡付款金额！差额为：" + (balance - stored_value).to_plain_text());
        // Paying by card alone, the stored-value box is hidden.
        focus_whole_text(card_alone ? 销售付款编辑框1 : 销售付款编辑框3);
        return;
    }
    // With the card alone, the paid box already stands for the same money, so adding the card part
    // would count it twice: 100 due and 100 in the box give 0 and pass, 60 in the box gives -40
    // and is refused. In a combined payment, 50 cash, 20 voucher and 30 card also give 0 and pass.
    const Decimal difference = Decimal::parse(core::amount_paid) + Decimal::parse(core::voucher_payment) +
                               (card_alone ? Decimal() : stored_value) + Decimal::parse(core::bank_card_payment) -
                               Decimal::parse(core::amount_due);
    if (!difference.is_negative()) {
        core::payment_accepted = 1;
        accept();
        return;
    }
    platform::info_box(this, "付款提示", "付款金额不能小于应付金额！差额为：" + difference.to_plain_text());
    focus_whole_text(销售付款编辑框1);
}

// The flag is cleared before closing, so that a 1 left by an earlier payment is not taken for this
// one.
void PaymentWindow::handle_cancel_click() {
    core::payment_accepted = 0;
    reject();
}

void PaymentWindow::handle_no_receipt_click() {
    write_sale_setting("prinposppa", 销售付款选择框1->isChecked() ? "0" : "1");
    focus_whole_text(销售付款编辑框1);
}

void PaymentWindow::handle_background_left_down(const QPoint& global_position) { begin_drag(global_position); }
void PaymentWindow::handle_background_right_down(const QPoint& global_position) { begin_drag(global_position); }

void PaymentWindow::begin_drag(const QPoint& global_position) {
    // The window system moves the caption-less window with the mouse where it
    // can; elsewhere the dialog follows the mouse itself until the release.
    if (QWindow* handle = windowHandle(); handle && handle->startSystemMove()) return;
    dragging_ = true;
    // Remembers which point of the window was pressed. Pressed at (500, 300) with the frame at
    // (400, 200), the offset is (100, 100); a mouse move to (520, 310) then puts the frame at
    // (420, 210).
    drag_offset_ = global_position - frameGeometry().topLeft();
}

bool PaymentWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == 背景图片框1) {
        // The picture also receives other events (a child being added while
        // the dialog is built, paint, resize): only the three mouse events
        // below are mouse events.
        switch (event->type()) {
            // Qt hands a press that a child ignores up to its parent, so a press on a plain
            // caption also arrives here and starts a drag.
            case QEvent::MouseButtonPress: {
                auto* mouse = static_cast<QMouseEvent*>(event);
                if (mouse->button() == Qt::LeftButton) {
                    handle_background_left_down(mouse->globalPosition().toPoint());
                    return true;
                }
                if (mouse->button() == Qt::RightButton) {
                    handle_background_right_down(mouse->globalPosition().toPoint());
                    return true;
                }
                break;
            }
            case QEvent::MouseMove:
                if (dragging_) {
                    move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - drag_offset_);
                    return true;
                }
                break;
            case QEvent::MouseButtonRelease:
                if (dragging_) {
                    dragging_ = false;
                    return true;
                }
                break;
            default:
                break;
        }
        return QDialog::eventFilter(watched, event);
    }
    // Focus moving within the dialog counts; the window itself being
    // activated or deactivated does not move the focus between boxes.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        const bool in = event->type() == QEvent::FocusIn;
        // The paid box was focused while the dialog filled itself; the
        // window system delivers that focus only when the dialog is shown,
        // and it still belongs to the filling.
        const bool opening_focus = in && watched == 销售付款编辑框1 && opening_focus_pending_;
        if (in && watched == 销售付款编辑框1) opening_focus_pending_ = false;
        // Switching to another program and back therefore leaves a half-typed amount as it is,
        // neither stripped nor reformatted.
        if (reason == Qt::ActiveWindowFocusReason || opening_focus) {
            if (in) static_cast<QLineEdit*>(watched)->selectAll();
            return QDialog::eventFilter(watched, event);
        }
        if (watched == 销售付款编辑框1) in ? handle_paid_amount_focus() : handle_paid_amount_blur();
        else if (watched == 销售付款编辑框2) in ? handle_voucher_amount_focus() : handle_voucher_amount_blur();
        else if (watched == 销售付款编辑框3) in ? handle_stored_value_amount_focus() : handle_stored_value_amount_blur();
        else if (watched == 销售付款编辑框4) in ? handle_bank_card_amount_focus() : handle_bank_card_amount_blur();
    }
    return QDialog::eventFilter(watched, event);
}

// The dialog is registered under its class name; code that opens it through the registry must use
// exactly this string, after this function has run.
void register_payment_windows() { core::register_window("PaymentWindow", core::modal_opener<PaymentWindow>()); }

}  // namespace service
