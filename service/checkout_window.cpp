#include "service/checkout_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "core/database_connection.h"
#include "core/decimal.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/program_settings.h"
#include "core/text_cipher.h"
#include "core/shared_services.h"
#include "core/user_rights.h"
#include "core/window_registry.h"
#include "platform/controls.h"
#include "platform/text_printer.h"
#include "platform/ui.h"
#include "service/member_card.h"
#include "service/seating_model.h"
#include "service/settlement.h"
#include "service/till_receipt.h"

namespace service {

using core::Decimal;
using platform::Database;
using platform::DbParams;
using platform::DbValue;
using platform::qs;
using platform::ss;

namespace {

// The static inside the function is built on first use, so a printer can be installed at any time,
// even while other globals are being initialised. Until then it is empty.
ReceiptPrinter& installed_receipt_printer() {
    static ReceiptPrinter printer;
    return printer;
}

constexpr const char* zero_question_title = "结帐收银";
constexpr const char* zero_question = "您好，实收金额为 0，是否继续结帐？";
constexpr const char* not_settled_message =
    "您好，结账时数据库操作失败，本次结账未做任何保存，请稍后再试，谢谢！";
constexpr const char* already_settled_message =
    "您好，该席桌的本次消费已在其他地方结账或已不在使用中，本次结账未做任何更改，谢谢！";

constexpr const char* bill_changed_message =
    "您好，该席桌的消费已在其他工作站变更（点单、退单、加桌或附加费用），本次结账未做任何更改。\r\n"
    "结账单已按最新消费重新显示，请核对金额后重新收款，谢谢！";

// Used when the member's part of the settlement fails; it also tells the operator that the card
// was not charged.
constexpr const char* member_changed_message =
    "您好，会员卡数据更新失败，本次结账未做任何保存（会员卡也未扣款），请稍后再试，谢谢！";

// The member options share one settings section. The fallback is given by the caller, as the
// options differ: "1" for comdiscoun, "0" for mcabackway.
std::string member_setting(const char* key, const char* fallback) {
    return core::read_setting("codrinkset", key, fallback);
}

// These must match the aliases of the bill query, and 品名 and 金额 are looked up by title for the fee
// row.
const char* const bill_titles[] = {"类别", "品名", "单价", "数量", "金额", "折后"};

// The four extra fees of the hand-over, exactly.
Decimal extra_fees() {
    // Each fee is parsed on its own and added as a decimal, so no binary rounding enters: 10.50 +
    // 2 + 3 + 0 gives exactly 15.50.
    return Decimal::parse(core::room_fee) + Decimal::parse(core::napkin_fee) + Decimal::parse(core::condiment_fee) +
           Decimal::parse(core::takeaway_amount);
}

QLabel* field_label(const char* text, int x, int y, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    // The label is 18 high and the field beside it 24, so an offset of (24 - 18) / 2 = 3 centres
    // the two on each other.
    label->setGeometry(x, y + 3, 56, 18);
    return label;
}

}  // namespace

// The installed printer replaces the built-in till receipt for every checkout after this call.
// Installing an empty one brings the built-in receipt back, because print_receipt tests it first.
void set_receipt_printer(ReceiptPrinter printer) { installed_receipt_printer() = std::move(printer); }

const ReceiptPrinter& receipt_printer() { return installed_receipt_printer(); }

CheckoutWindow::CheckoutWindow(QWidget* parent)
    : QDialog(parent), 外部数据库(std::make_unique<platform::Database>()) {
    setObjectName(QStringLiteral("CheckoutWindow"));
    setWindowTitle(QString::fromUtf8(caption));
    setFixedSize(466, 350);

    field_label("日  期：", 10, 10, this);
    结帐日期框 = new QDateTimeEdit(this);
    结帐日期框->setObjectName(QStringLiteral("结帐日期框"));
    结帐日期框->setGeometry(66, 10, 150, 24);
    结帐日期框->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    结帐日期框->setReadOnly(true);

    field_label("流水号：", 236, 10, this);
    流水编辑框 = new QLineEdit(this);
    流水编辑框->setObjectName(QStringLiteral("流水编辑框"));
    流水编辑框->setGeometry(292, 10, 164, 24);
    流水编辑框->setReadOnly(true);

    field_label("房桌号：", 10, 40, this);
    房桌编辑框 = new QLineEdit(this);
    房桌编辑框->setObjectName(QStringLiteral("房桌编辑框"));
    房桌编辑框->setGeometry(66, 40, 150, 24);
    房桌编辑框->setReadOnly(true);

    field_label("服务员：", 236, 40, this);
    服员组合框 = new QComboBox(this);
    服员组合框->setObjectName(QStringLiteral("服员组合框"));
    服员组合框->setGeometry(292, 40, 136, 24);
    // Editable: the opener's waiter is shown even when it is no staff name.
    platform::make_editable_passing_enter(服员组合框);
    按钮1 = new QPushButton(QStringLiteral("…"), this);
    按钮1->setObjectName(QStringLiteral("按钮1"));
    按钮1->setGeometry(430, 40, 26, 24);

    field_label("收银员：", 10, 70, this);
    收员编辑框 = new QLineEdit(this);
    收员编辑框->setObjectName(QStringLiteral("收员编辑框"));
    收员编辑框->setGeometry(66, 70, 150, 24);
    收员编辑框->setReadOnly(true);

    总账列表框 = new QTreeWidget(this);
    总账列表框->setObjectName(QStringLiteral("总账列表框"));

    platform::keep_without_current_row(总账列表框);

    platform::fit_columns_to_cells(总账列表框);
    总账列表框->setGeometry(10, 102, 446, 160);
    总账列表框->setRootIsDecorated(false);
    总账列表框->setUniformRowHeights(true);
    QStringList titles;
    for (const char* title : bill_titles) titles << QString::fromUtf8(title);
    总账列表框->setHeaderLabels(titles);
    // Every column beside the vertical scroll bar, the amounts whole.
    const int bill_widths[] = {60, 110, 60, 50, 70, 70};
    for (int c = 0; c < 6; ++c) 总账列表框->setColumnWidth(c, bill_widths[c]);

    field_label("金  额：", 10, 272, this);
    金额编辑框 = new QLabel(QStringLiteral("0.00"), this);
    金额编辑框->setObjectName(QStringLiteral("金额编辑框"));
    金额编辑框->setGeometry(66, 272, 80, 24);
    field_label("应  收：", 156, 272, this);
    应收编辑框 = new QLabel(QStringLiteral("0.00"), this);
    应收编辑框->setObjectName(QStringLiteral("应收编辑框"));
    应收编辑框->setGeometry(212, 272, 80, 24);
    field_label("实收：", 302, 272, this);
    实收编辑框 = new QLineEdit(this);
    实收编辑框->setObjectName(QStringLiteral("实收编辑框"));
    实收编辑框->setGeometry(356, 272, 100, 24);
    实收编辑框->installEventFilter(this);
    platform::take_whole_text_on_entry(实收编辑框);

    会员选择框 = new QCheckBox(QStringLiteral("会员"), this);
    会员选择框->setObjectName(QStringLiteral("会员选择框"));
    会员选择框->setGeometry(10, 312, 70, 26);
    设置打印 = new QPushButton(QStringLiteral("打印设置(&S)"), this);
    设置打印->setObjectName(QStringLiteral("设置打印"));
    设置打印->setGeometry(170, 310, 96, 30);
    确定按钮 = new QPushButton(QStringLiteral("确定(&O)"), this);
    确定按钮->setObjectName(QStringLiteral("确定按钮"));
    确定按钮->setGeometry(272, 310, 88, 30);
    返回按钮 = new QPushButton(QStringLiteral("返回(&R)"), this);
    返回按钮->setObjectName(QStringLiteral("返回按钮"));
    返回按钮->setGeometry(366, 310, 88, 30);
    // Enter confirms, wherever it is typed (the received amount above all);
    // a button that has the focus takes Enter for itself, as on any dialog.
    确定按钮->setDefault(true);

    connect(确定按钮, &QPushButton::clicked, this, [this] { confirm_checkout(); });
    connect(返回按钮, &QPushButton::clicked, this, [this] { handle_back_click(); });
    connect(设置打印, &QPushButton::clicked, this, [this] { handle_print_settings_click(); });
    connect(按钮1, &QPushButton::clicked, this, [this] { handle_edit_staff_click(); });
    connect(会员选择框, &QCheckBox::clicked, this, [this] { handle_member_box_click(); });

    handle_created();
}

CheckoutWindow::~CheckoutWindow() = default;

bool CheckoutWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == 实收编辑框 && event->type() == QEvent::FocusIn) handle_collected_amount_focus();
    // The event is passed on and not swallowed, so the field still handles its focus as usual.
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- creation

std::string CheckoutWindow::bill_condition() const {
    // Used by both the item list and the sums, so the two cover the same rows. The quantity test
    // leaves out rows whose quantity is zero or below.
    return "[CHECKOUT]=? and [CATEGORY]=? and [SERIALNUM]=? and [BNUMER]>?";
}

DbParams CheckoutWindow::bill_params() const {
    // The order follows the markers in bill_condition; a condition added there needs its value at
    // the same place here.
    return {flag_no, core::seating_table, core::seating_serial, DbValue::integer(0)};
}

void CheckoutWindow::handle_created() {
    if (!core::open_window_database(*外部数据库)) return;
    core::fill_combo_from_query(*外部数据库, 服员组合框, "select [ID],[MNAME] as [姓名] from list_maninfo order by [MNAME];",
                                {}, "姓名");
    show_bill();
    reset_fields();
}

void CheckoutWindow::show_bill() {
    Database& db = *外部数据库;
    core::fill_grid_from_query(db, 总账列表框,
                               "select [ID],[SERIALNUM],[CATEGORY],[BTYPE] as [类别],[BNAME] as [品名],"
                               "[BPRICE] as [单价],[BNUMER] as [数量],[BTOTAL] as [金额],[BPRICEAD] as [折后] from " +
                                   std::string(order_items) + " where " + bill_condition() +
                                   " order by [SERIALNUM],[ID];",
                               bill_params());
    // The gross and the discounted sum of the same rows, in one statement.
    platform::process_events();
    std::string gross_sum, discounted_sum;
    {
        auto rs = db.query("select sum([BTOTAL]) as [总额],sum([BPRICEAD]) as [折后总额] from " +
                               std::string(order_items) + " where " + bill_condition() + ";",
                           bill_params());
        gross_sum = rs->read_field("总额").text();
        discounted_sum = rs->read_field("折后总额").text();
        rs->close_recordset();
    }
    const Decimal fees = extra_fees();
    const Decimal gross = Decimal::parse(gross_sum) + fees;
    金额编辑框->setText(qs(gross.to_amount_text()));
    const Decimal receivable = Decimal::parse(discounted_sum) + fees;
    应收编辑框->setText(qs(receivable.to_amount_text()));
    实收编辑框->setText(应收编辑框->text());
    core::amount_due = ss(实收编辑框->text());

    // The bill as listed: its items, the fees of the hand-over and the
    // seating's joins, which the settlement frees and settles with it.
    shown_bill_ = Bill{};
    const int quantity = core::find_grid_column(总账列表框, "数量");
    const int total = core::find_grid_column(总账列表框, "金额");
    const int discounted = core::find_grid_column(总账列表框, "折后");
    for (int i = 0; i < 总账列表框->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = 总账列表框->topLevelItem(i);
        shown_bill_.items.push_back({row->data(0, core::row_data_role).toLongLong(),
                                     Decimal::parse(ss(row->text(quantity))), Decimal::parse(ss(row->text(total))),
                                     Decimal::parse(ss(row->text(discounted)))});
    }
    std::sort(shown_bill_.items.begin(), shown_bill_.items.end(),
              [](const BilledItem& a, const BilledItem& b) { return a.id < b.id; });
    shown_bill_.room_fee = Decimal::parse(core::room_fee);
    shown_bill_.napkin_fee = Decimal::parse(core::napkin_fee);
    shown_bill_.condiment_fee = Decimal::parse(core::condiment_fee);
    shown_bill_.takeaway_amount = Decimal::parse(core::takeaway_amount);
    // Unread joins leave the bill unlike any seating's: the settlement then
    // refuses and the bill is read again.
    const std::optional<std::vector<long long>> joins = read_bill_joins(db, core::seating_serial, core::seating_table);
    shown_bill_.joins = joins ? *joins : std::vector<long long>{-1};
    add_other_fees_row();
}

void CheckoutWindow::add_other_fees_row() {
    const Decimal fees = extra_fees();
    // Without fees there is no row, so the list shows the ordered items alone.
    if (fees.is_zero()) return;
    auto* row = new QTreeWidgetItem(总账列表框);
    row->setText(0, QStringLiteral("其他"));
    const int name_column = core::find_grid_column(总账列表框, "品名");
    if (name_column >= 0) row->setText(name_column, QStringLiteral("其他费用"));
    const int amount_column = core::find_grid_column(总账列表框, "金额");
    if (amount_column >= 0) row->setText(amount_column, qs(fees.to_amount_text()));
}

void CheckoutWindow::clear_payment() {
    core::amount_paid.clear();
    core::stored_value_payment.clear();
    core::voucher_payment.clear();
    core::change_amount.clear();
    core::bank_card_payment.clear();
    core::member_card_number.clear();
    core::member_card_balance.clear();
    会员选择框->setChecked(false);
}

void CheckoutWindow::reset_fields() {
    clear_payment();
    流水编辑框->setText(qs(core::seating_serial));
    房桌编辑框->setText(qs(core::seating_table));
    服员组合框->setEditText(qs(core::seating_waiter));
    结帐日期框->setDateTime(platform::now());
    收员编辑框->setText(qs(core::current_operator_name()));
    实收编辑框->selectAll();
    实收编辑框->setFocus();
}

// Returns one field of the first row as text. The optional flag lets a caller tell a failed query
// from a field that is merely empty; with a null pointer that difference is lost.
std::string CheckoutWindow::query_text_value(const std::string& sql, const std::string& field,
                                             const DbParams& params, bool* failed) {
    platform::process_events();
    auto rs = 外部数据库->query(sql, params);
    if (failed) *failed = rs->failed();
    std::string value = rs->read_field(field).text();
    rs->close_recordset();
    return value;
}

// ---------------------------------------------------------------- handlers

void CheckoutWindow::handle_back_click() {
    // The opener reads this flag, so leaving without paying must set it to 0 explicitly; a 1 from
    // an earlier checkout would otherwise remain.
    core::checkout_done = 0;
    reject();
}

void CheckoutWindow::handle_print_settings_click() { core::open_window("PrintSettingsWindow", this); }

void CheckoutWindow::handle_edit_staff_click() {
    // The name is kept because refilling the combo replaces its text.
    const std::string waiter = ss(服员组合框->currentText());
    core::open_window("StaffWindow", this);
    core::fill_combo_from_query(*外部数据库, 服员组合框,
                                "select [ID],[MNAME] as [姓名] from list_maninfo order by [MNAME];", {}, "姓名");
    // A waiter who is no staff name (or was renamed) stays as written rather
    // than silently becoming the first name of the list.
    if (core::select_combo_item_by_text(服员组合框, waiter) < 0) 服员组合框->setEditText(qs(waiter));
}

void CheckoutWindow::handle_collected_amount_focus() {
    实收编辑框->selectAll();
    // A mouse press that gave the focus would clear the selection again.
    QTimer::singleShot(0, 实收编辑框, &QLineEdit::selectAll);
}

// Ticking the box asks for a card at once. A refusal returns an empty number and unticks the box
// again, so the global never names a card that was turned down.
void CheckoutWindow::handle_member_box_click() {
    core::member_card_balance.clear();
    if (会员选择框->isChecked())
        core::member_card_number = apply_member_card();
    else
        core::member_card_number.clear();
}

// Asks for the card number, finds the member, checks the card and its password, and proposes the
// member's amount. It returns the card number, or an empty string as soon as one step fails; only
// the last steps change the balance and the received amount.
std::string CheckoutWindow::apply_member_card() {
    // The common way out: it shows a message if there is one, unticks the box and returns the
    // empty number. An empty message serves the cases where the operator simply gave up.
    auto refuse = [this](const std::string& message) {
        if (!message.empty()) platform::info_box(this, core::system_title, message);
        会员选择框->setChecked(false);
        return std::string();
    };
    core::member_card_balance.clear();
    if (!会员选择框->isChecked()) return refuse({});
    const std::optional<std::string> typed =
        platform::dialogs().input_text(this, "会员信息", "请输入会员卡号：", "", false);
    if (!typed || qs(*typed).trimmed().isEmpty()) return refuse({});
    const std::string card_number = *typed;

    // The first member holding the card number; the update after the
    // payment takes the same member.
    MemberCard card;
    auto rs = 外部数据库->query(
        "select [ID],[CARDNUM],[NUMER],[TODATE],[MEMPASS],[MSTATUS],[MDISCOUN],[MECENABLE],[HAVETODA],[STOVAAMO] "
        "from list_member where [CARDNUM]=? order by [ID];",
        {card_number});
    if (rs->failed()) return refuse("您好，会员信息读取失败，请稍后再试，谢谢！");
    // The card number is compared exactly, also where the database's
    // collation ignores case or trailing spaces.
    while (!rs->is_after_last() && rs->read_field("CARDNUM").text() != card_number) rs->move_next();
    // False when no row has exactly the typed number; the card check below decides what the
    // operator is told.
    card.found = !rs->is_after_last();
    card.number = rs->read_field("NUMER").text();
    card.to_date = rs->read_field("TODATE").text();
    card.password = rs->read_field("MEMPASS").text();
    card.status = rs->read_field("MSTATUS").text();
    card.enabled = rs->read_field("MECENABLE").text();
    card.has_to_date = rs->read_field("HAVETODA").text();
    card.stored_value = rs->read_field("STOVAAMO").text();
    const std::string factor = rs->read_field("MDISCOUN").text();
    rs->close_recordset();

    const CardRefusal refusal = check_member_card(card, platform::now());
    if (refusal != CardRefusal::none) return refuse(card_refusal_message(refusal));
    const std::string password = core::decipher_text(card.password, core::text_cipher_key());
    // A card with a blank password is accepted without asking for one. Otherwise the input must
    // match exactly, and closing the input box counts as a wrong password.
    if (!qs(password).trimmed().isEmpty()) {
        const std::optional<std::string> typed_password =
            platform::dialogs().input_text(this, "会员密码", "请输入会员密码", "", true);
        if (!typed_password || *typed_password != password) return refuse(wrong_password_message);
    }

    // An empty stored value becomes "0", so a card in use is distinguishable from the cleared
    // balance that means no card.
    core::member_card_balance = card.stored_value.empty() ? "0" : card.stored_value;
    // Only the received field changes. The factor is the member's own, the gross and the
    // receivable are passed along with it, and the comdiscoun option is given as a flag. The
    // payment window later gets this new amount through core::amount_due.
    实收编辑框->setText(qs(member_received_amount(ss(金额编辑框->text()), factor, ss(应收编辑框->text()),
                                                  core::setting_counts_as_one(member_setting("comdiscoun", "1")))));
    实收编辑框->selectAll();
    实收编辑框->setFocus();
    return card_number;
}

void CheckoutWindow::show_again() {
    // Selection and focus are set before the window appears, so the operator can type a new amount
    // straight away.
    实收编辑框->selectAll();
    实收编辑框->setFocus();
    // QWidget's own visibility: QDialog::setVisible(false) would end exec().
    QWidget::setVisible(true);
    hidden_for_payment_ = false;
}

// accept() and reject() both end here, so the hidden state is undone on every way out, after a
// settlement as well as after a refusal.
void CheckoutWindow::done(int result) {
    // Hidden through QWidget's own visibility, the window counts as closed
    // already for QDialog, which then neither hides it nor ends its exec()
    // loop: it is shown again and closed as a shown window, both within this
    // event, before anything is painted.
    if (hidden_for_payment_) {
        hidden_for_payment_ = false;
        QWidget::setVisible(true);
    }
    QDialog::done(result);
}

void CheckoutWindow::tell(const std::string& text) { platform::info_box(this, caption, text); }

void CheckoutWindow::confirm_checkout() {
    if (!core::check_user_right(*外部数据库, core::current_user_type, core::right_data_operation, this)) return;
    core::payment_accepted = 0;
    core::amount_due = ss(实收编辑框->text());
    if (Decimal::parse(core::amount_due).is_zero() &&
        !platform::ask_yes_no(this, zero_question_title, zero_question, platform::MessageIcon::Information)) {
        实收编辑框->selectAll();
        实收编辑框->setFocus();
        return;
    }
    // Hidden while the payment dialog is open, without ending the modal loop
    // (QDialog::hide would end exec()); done() and show_again() undo it.
    hidden_for_payment_ = isVisible();
    if (hidden_for_payment_) QWidget::setVisible(false);
    core::open_window("PaymentWindow", this);
    if (core::payment_accepted != 1) {
        if (hidden_for_payment_) show_again();
        return;
    }
    switch (settle()) {
        case Settlement::settled:
            break;  // closed by the settlement
        case Settlement::bill_changed:
            break;  // the new bill is shown
        case Settlement::already_settled:
            // Nothing is left to settle here: the opener reloads what it shows.
            core::checkout_done = 0;
            reject();
            break;
        case Settlement::failed:
            // Everything as before: the operator may confirm again.
            if (hidden_for_payment_) show_again();
            break;
    }
}

// ---------------------------------------------------------------- settlement

CheckoutWindow::Settlement CheckoutWindow::settle() {
    SettlementRequest request;
    request.bill = shown_bill_;
    request.serial = core::seating_serial;
    request.table = core::seating_table;
    request.amounts.waiter = ss(服员组合框->currentText());
    request.amounts.cashier = core::current_operator_name();
    request.amounts.receivable = Decimal::parse(ss(应收编辑框->text())).to_plain_text();
    // The received amount as typed is read the way the confirmation read it
    // (the number at its front), and that number is what the seating keeps.
    request.amounts.received = Decimal::parse(ss(实收编辑框->text())).to_plain_text();
    if (会员选择框->isChecked())
        request.member = MemberCharge{core::member_card_number, request.amounts.received, core::stored_value_payment,
                                      ss(流水编辑框->text()),
                                      core::setting_counts_as_one(member_setting("mcabackway", "0"))};

    const SettlementResult result = settle_bill(*外部数据库, request);
    switch (result.outcome) {
        case SettlementOutcome::settled:
            break;
        case SettlementOutcome::already_settled:
            tell(already_settled_message);
            return Settlement::already_settled;
        case SettlementOutcome::bill_changed:
            show_changed_bill();
            return Settlement::bill_changed;
        case SettlementOutcome::failed:
            tell(not_settled_message);
            return Settlement::failed;
        case SettlementOutcome::member_failed:
            tell(member_changed_message);
            return Settlement::failed;
        case SettlementOutcome::member_short:
            tell("您好，该会员卡的储值余额（" + result.member.balance_left +
                 "）已不足以支付储值卡付款金额，本次结账未做任何保存，请重新付款，谢谢！");
            return Settlement::failed;
    }

    member_cash_back_ = result.member.cash_back;
    print_receipt();
    show_member_cash_back();
    core::member_card_number.clear();
    core::member_card_balance.clear();
    core::checkout_done = 1;
    accept();
    return Settlement::settled;
}

void CheckoutWindow::show_changed_bill() {
    // The fees now saved on the seating are the bill's: another workstation
    // may have handed the seating to checkout with other fees.
    if (const std::optional<Bill> standing = read_bill(*外部数据库, core::seating_serial, core::seating_table)) {
        core::room_fee = standing->room_fee.to_plain_text();
        core::napkin_fee = standing->napkin_fee.to_plain_text();
        core::condiment_fee = standing->condiment_fee.to_plain_text();
        core::takeaway_amount = standing->takeaway_amount.to_plain_text();
    }
    show_bill();
    // A member price and a payment were made for the old bill.
    clear_payment();
    if (hidden_for_payment_)
        show_again();
    else {
        实收编辑框->selectAll();
        实收编辑框->setFocus();
    }
    tell(bill_changed_message);
}

void CheckoutWindow::print_receipt() {
    core::receipt_notice.clear();
    if (const ReceiptPrinter& replacement = receipt_printer()) {
        replacement(*外部数据库, *this);
        return;
    }
    ReceiptBill bill;
    bill.bill_list = 总账列表框;
    bill.receivable = ss(应收编辑框->text());
    bill.received = ss(实收编辑框->text());
    bill.serial = ss(流水编辑框->text());
    // The settlement stands whatever the printer does; the checkout's end
    // tells the cashier where a receipt in a file went, or that it was not
    // printed.
    core::receipt_notice =
        receipt_notice(print_till_receipt(*外部数据库, bill, 小票打印机 ? *小票打印机 : platform::text_printer()));
}

void CheckoutWindow::show_member_cash_back() {
    // Without cash back the text is empty and no message appears. It is cleared after showing, so
    // it is announced once.
    if (member_cash_back_.empty()) return;
    platform::info_box(this, "会员返现", "当前会员消费返现金额：" + member_cash_back_);
    member_cash_back_.clear();
}

void register_checkout_windows() {
    // Callers open the window by this name; it has to match the string they pass to
    // core::open_window.
    core::register_window("CheckoutWindow", core::modal_opener<CheckoutWindow>());
}

}  // namespace service
