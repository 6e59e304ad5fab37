#include "masterdata/member_admin_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTreeWidget>

#include "core/database_connection.h"
#include "core/decimal.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/shared_services.h"
#include "core/text_cipher.h"
#include "core/user_rights.h"
#include "core/window_registry.h"
#include "masterdata/member_top_up.h"
#include "platform/controls.h"
#include "platform/ui.h"

namespace masterdata {

using core::Decimal;
using platform::DbParams;
using platform::DbValue;
using platform::qs;
using platform::ss;

namespace {

constexpr const char* members = "list_member";
constexpr const char* window_caption = "会员管理";
constexpr const char* top_up_title = "会员充值";

// The member's counters that a checkout writes too (MGRADE aside, which the
// form offers as a choice), and the stored value's place among them.
constexpr const char* checkout_counters[] = {"CONSUNUME", "TOTPOINT", "STOVAAMO", "TOTACONSU"};
// Index of STOVAAMO in the array above, counted from zero. Reordering the array means changing
// this too, or top_up would refresh the wrong counter.
constexpr std::size_t stored_value_counter = 2;

// The aliases 分类 and 等级 in these two queries are the column names that fill_categories and
// fill_grades ask for.
constexpr const char* category_query = "select [ID],[CATEGORY] as [分类] from list_member_cate order by [CATEGORY]";
constexpr const char* grade_query = "select [ID],[CATEGORY] as [等级] from list_member_grad order by [ID],[CRLOWER]";

// Ends inside the where clause so that fill_list can append further conditions and the order. The
// two placeholders are the first and last join date, both included, and must be bound before any
// others.
constexpr const char* list_select =
    "select [ID],[MEMNAME] as [会员名称],[GENDER] as [性别],[CATEGORY] as [会员分类],[CARDNUM] as [会员卡号],"
    "[MPHONE] as [电话],[MGRADE] as [会员等级],[MSTATUS] as [会员状态],[TOTPOINT] as [会员积分],"
    "[STOVAAMO] as [储值金额],[CONSUNUME] as [消费次数],[TOTACONSU] as [总消费额],[MDISCOUN] as [折扣] "
    "from list_member where [INDATE]>=? and [INDATE]<=?";

// Same order as the aliases in list_select after ID. The member name has to stay first, because
// loading and deleting read it from column 0.
const char* const list_titles[] = {"会员名称", "性别",     "会员分类", "会员卡号", "电话",     "会员等级",
                                   "会员状态", "会员积分", "储值金额", "消费次数", "总消费额", "折扣"};
constexpr int first_right_aligned = 7;  // the last five columns are numbers

// The plain decimal text of the number a box reads as (empty or unreadable: 0).
std::string plain_number(const QLineEdit* box) {
    // Spaces are dropped before parsing, so "1 200.5" is parsed as 1200.5.
    std::string text = ss(box->text());
    std::erase(text, ' ');
    return Decimal::parse(text).to_plain_text();
}

// Text that does not fit the pattern gives an invalid date.
QDate date_of(const std::string& text) { return QDate::fromString(qs(text), QStringLiteral("yyyy-M-d")); }

QLineEdit* add_edit(QWidget* parent, const char* name, const QRect& place) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromUtf8(name));
    edit->setGeometry(place);
    return edit;
}

QLineEdit* add_number(QWidget* parent, const char* name, const QRect& place) {
    QLineEdit* edit = add_edit(parent, name, place);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*\\.?[0-9]*")), edit));
    platform::take_whole_text_on_entry(edit);
    return edit;
}

QComboBox* add_combo(QWidget* parent, const char* name, const QRect& place) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromUtf8(name));
    combo->setGeometry(place);
    return combo;
}

QDateEdit* add_date(QWidget* parent, const char* name, const QRect& place) {
    auto* box = new QDateEdit(parent);
    box->setObjectName(QString::fromUtf8(name));
    box->setGeometry(place);
    box->setCalendarPopup(true);
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return box;
}

QPushButton* add_button(QWidget* parent, const char* name, const char* caption, const QRect& place) {
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromUtf8(name));
    button->setGeometry(place);
    platform::take_enter_only_when_focused(button);
    return button;
}

// The label belongs to its parent widget, so no pointer is kept.
void add_label(QWidget* parent, const char* text, const QRect& place) {
    (new QLabel(QString::fromUtf8(text), parent))->setGeometry(place);
}

// The item with exactly this text becomes current; none: no current item.
void select_exact(QComboBox* combo, const std::string& text) { combo->setCurrentIndex(combo->findText(qs(text))); }

}  // namespace

MemberAdminWindow::MemberAdminWindow(QWidget* parent)
    : QDialog(parent), 外部数据库(std::make_unique<platform::Database>()) {
    setObjectName(QStringLiteral("MemberAdminWindow"));
    setWindowTitle(QString::fromUtf8(window_caption));
    setFixedSize(800, 509);

    // The list with its join-date range and keyword.
    add_label(this, "加入日期", QRect(10, 12, 52, 22));
    加入日期框1 = add_date(this, "加入日期框1", QRect(64, 10, 100, 24));
    add_label(this, "至", QRect(168, 12, 14, 22));
    加入日期框2 = add_date(this, "加入日期框2", QRect(184, 10, 100, 24));
    add_label(this, "关键字", QRect(292, 12, 40, 22));
    关键字 = add_edit(this, "关键字", QRect(334, 10, 110, 24));
    查询按钮 = add_button(this, "查询按钮", "查询", QRect(448, 8, 40, 28));
    打印按钮 = add_button(this, "打印按钮", "打印", QRect(490, 8, 40, 28));
    会员超级框 = new QTreeWidget(this);
    会员超级框->setObjectName(QStringLiteral("会员超级框"));
    platform::keep_without_current_row(会员超级框);
    platform::fit_columns_to_cells(会员超级框);
    会员超级框->setGeometry(10, 42, 520, 350);
    会员超级框->setRootIsDecorated(false);
    会员超级框->setUniformRowHeights(true);
    会员超级框->setAllColumnsShowFocus(true);
    会员超级框->setSelectionMode(QAbstractItemView::SingleSelection);
    QStringList titles;
    for (const char* title : list_titles) titles << QString::fromUtf8(title);
    会员超级框->setHeaderLabels(titles);
    for (int c = first_right_aligned; c < titles.size(); ++c)
        会员超级框->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    会员超级框->installEventFilter(this);

    // The member's form.
    auto* form = new QGroupBox(this);
    form->setGeometry(538, 4, 254, 458);
    struct Text {
        QLineEdit** box;
        const char* name;
        const char* label;
    };
    int top = 10;
    const auto row_label = [&](const char* label) { add_label(form, label, QRect(6, top + 2, 66, 20)); };
    const Text first[] = {{&会员编号, "会员编号", "会员编号*"}, {&会员名称, "会员名称", "会员名称*"}};
    for (const Text& t : first) {
        row_label(t.label);
        *t.box = add_edit(form, t.name, QRect(74, top, 172, 20));
        top += 22;
    }
    会员编号->setMaxLength(20);
    会员名称->setMaxLength(80);
    row_label("性别");
    会员性别 = add_combo(form, "会员性别", QRect(74, top, 172, 20));
    会员性别->addItems({QStringLiteral("男"), QStringLiteral("女"), QStringLiteral("未知")});
    top += 22;
    row_label("会员分类*");
    会员分类 = add_combo(form, "会员分类", QRect(74, top, 150, 20));
    按钮10 = add_button(form, "按钮10", "+", QRect(226, top + 1, 20, 20));
    top += 22;
    row_label("会员卡号");
    会员卡号 = add_edit(form, "会员卡号", QRect(74, top, 172, 20));
    top += 22;
    row_label("加入日期");
    加入日期 = add_date(form, "加入日期", QRect(74, top, 172, 20));
    top += 22;
    row_label("截止日期");
    截止日期 = add_date(form, "截止日期", QRect(74, top, 172, 20));
    top += 22;
    const Text second[] = {{&会员密码, "会员密码", "会员密码"}, {&确认密码, "确认密码", "确认密码"},
                           {&证件号码, "证件号码", "证件号码"}, {&通讯地址, "通讯地址", "通讯地址"},
                           {&电话, "电话", "电话"},             {&传真, "传真", "传真"}};
    for (const Text& t : second) {
        row_label(t.label);
        *t.box = add_edit(form, t.name, QRect(74, top, 172, 20));
        top += 22;
    }
    会员密码->setEchoMode(QLineEdit::Password);
    确认密码->setEchoMode(QLineEdit::Password);
    row_label("会员状态");
    会员状态 = add_combo(form, "会员状态", QRect(74, top, 172, 20));
    会员状态->addItems({QStringLiteral("正常"), QStringLiteral("锁定"), QStringLiteral("注销")});
    top += 22;
    row_label("会员等级");
    会员等级 = add_combo(form, "会员等级", QRect(74, top, 150, 20));
    按钮5 = add_button(form, "按钮5", "+", QRect(226, top + 1, 20, 20));
    top += 22;
    // The numbers: the counters and the discount two to a row, the points and
    // the amounts in boxes wide enough for a seven-digit amount; each label
    // as wide as its text.
    struct Number {
        QLineEdit** box;
        const char* name;
        int label_left, label_width, left, width;
        int row;
    };
    constexpr int narrow = 66, wide = 84;
    // In the order of the rows, so that Tab runs row by row.
    const Number numbers[] = {{&消费次数, "消费次数", 6, 48, 56, narrow, 0}, {&兑换次数, "兑换次数", 130, 48, 180, narrow, 0},
                              {&会员积分, "会员积分", 6, 48, 56, wide, 1},   {&折扣, "折扣", 154, 24, 180, narrow, 1},
                              {&储值金额, "储值金额", 6, 48, 56, wide, 2},   {&总消费额, "总消费额", 6, 48, 56, wide, 3},
                              {&消费满, "消费满", 6, 38, 46, wide, 4},       {&返现, "返现", 136, 26, 164, wide, 4}};
    for (const Number& n : numbers) {
        const int y = top + n.row * 22;
        add_label(form, n.name, QRect(n.label_left, y + 2, n.label_width, 20));
        *n.box = add_number(form, n.name, QRect(n.left, y, n.width, 22));
        if (n.box == &储值金额) 按钮9 = add_button(form, "按钮9", "充", QRect(n.left + n.width + 2, y + 1, 20, 20));
    }
    top += 5 * 22;
    // The three flags and the remark below the form.
    选择框3 = new QCheckBox(QStringLiteral("是否启用会员卡"), this);
    选择框3->setObjectName(QStringLiteral("选择框3"));
    选择框2 = new QCheckBox(QStringLiteral("该会员卡有截止日期"), this);
    选择框2->setObjectName(QStringLiteral("选择框2"));
    选择框1 = new QCheckBox(QStringLiteral("会员按积分自动升级"), this);
    选择框1->setObjectName(QStringLiteral("选择框1"));
    会员说明 = new QPlainTextEdit(this);
    会员说明->setObjectName(QStringLiteral("会员说明"));
    // The flags and the remark below the list.
    选择框3->setGeometry(10, 398, 130, 18);
    选择框2->setGeometry(150, 398, 150, 18);
    选择框1->setGeometry(310, 398, 160, 18);
    add_label(this, "会员说明", QRect(10, 422, 60, 18));
    会员说明->setGeometry(74, 420, 456, 80);

    继续按钮 = add_button(this, "继续按钮", "新建(&N)", QRect(540, 470, 80, 30));
    保存按钮 = add_button(this, "保存按钮", "保存(&S)", QRect(626, 470, 80, 30));
    取消按钮 = add_button(this, "取消按钮", "返回(&R)", QRect(712, 470, 80, 30));

    // Neither the design nor the program sets the range at first: it opens
    // from the start of the year 2000 to today so that every member shows.
    加入日期框1->setDate(QDate(2000, 1, 1));
    加入日期框2->setDate(platform::now().date());

    connect(会员超级框, &QTreeWidget::currentItemChanged, this, [this] { handle_grid_row_change(); });
    platform::on_row_activated(会员超级框, [this] { handle_grid_double_click(); });
    connect(继续按钮, &QPushButton::clicked, this, [this] { handle_continue_click(); });
    connect(保存按钮, &QPushButton::clicked, this, [this] { save(); });
    connect(按钮9, &QPushButton::clicked, this, [this] { top_up(); });
    connect(查询按钮, &QPushButton::clicked, this, [this] { handle_search_click(); });
    connect(打印按钮, &QPushButton::clicked, this, [this] { print_list(); });
    connect(按钮5, &QPushButton::clicked, this, [this] { edit_grades(); });
    connect(按钮10, &QPushButton::clicked, this, [this] { edit_categories(); });
    connect(取消按钮, &QPushButton::clicked, this, [this] { handle_cancel_click(); });
    关键字->installEventFilter(this);

    handle_created();
}

MemberAdminWindow::~MemberAdminWindow() = default;

// Receives the keys of the list and of the keyword box before those widgets do. Other keys go on
// to their normal handling.
bool MemberAdminWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == 会员超级框) {
            handle_grid_key_down(key);
            // Delete is consumed once it has been handled; the list still receives its other keys,
            // such as the arrows.
            if (key == Qt::Key_Delete) return true;
        } else if (watched == 关键字 && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            handle_keyword_key_down(key);
            // Consuming Enter keeps it from reaching the dialog, which could otherwise press its
            // default button in addition to the search.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The order matters: expired cards are locked before the list is read, so that it shows their new
// status, and the combo boxes are filled before reset_form selects their first items.
void MemberAdminWindow::handle_created() {
    if (!core::open_window_database(*外部数据库)) return;  // the program is ending
    fill_categories();
    fill_grades();
    lock_expired_cards();
    fill_list_by_dates();
    reset_form();
}

void MemberAdminWindow::fill_categories() {
    core::fill_combo_from_query(*外部数据库, 会员分类, category_query, {}, "分类");
}

void MemberAdminWindow::fill_grades() { core::fill_combo_from_query(*外部数据库, 会员等级, grade_query, {}, "等级"); }

// Sets members with an end date (HAVETODA is Y) to 锁定 once TODATE lies before the comparison date;
// a card ending on that very date is left as it is. Runs once, when the window opens.
void MemberAdminWindow::lock_expired_cards() {
    core::update_rows(*外部数据库, members, {{"MSTATUS", DbValue("锁定")}}, "[HAVETODA]=? and [TODATE]<?",
                      {DbValue("Y"), DbValue::date(core::format_shifted_date(platform::now()))});
}

std::string MemberAdminWindow::from_date_text() const { return core::format_date(加入日期框1->date()); }
std::string MemberAdminWindow::to_date_text() const { return core::format_date(加入日期框2->date()); }

// Shows the members within the join-date range who also meet condition, which is either empty or
// starts with " and". params must follow the order of the placeholders in condition.
void MemberAdminWindow::fill_list(const std::string& condition, const DbParams& params) {
    // The dates go first because their placeholders stand first in list_select.
    DbParams all = {DbValue::date(from_date_text()), DbValue::date(to_date_text())};
    all.insert(all.end(), params.begin(), params.end());
    const QSignalBlocker blocker(会员超级框);  // filling loads no member
    core::fill_grid_from_query(*外部数据库, 会员超级框,
                               std::string(list_select) + condition + " order by [ID]", all);
    // Alignment is a property of each item, so columns 7 to 11 are set for every new row.
    const int columns = 会员超级框->columnCount();
    for (int r = 0; r < 会员超级框->topLevelItemCount(); ++r)
        for (int c = first_right_aligned; c < columns; ++c)
            会员超级框->topLevelItem(r)->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
}

// Called with nothing added, so the join-date range alone selects the members.
void MemberAdminWindow::fill_list_by_dates() { fill_list({}, {}); }

// Empties the form for a new member and forgets the loaded one. loaded_counters_ is left alone,
// since it is read in edit mode 1 and every load refills it.
void MemberAdminWindow::reset_form() {
    core::member_edit_mode = 0;
    loaded_id_ = 0;
    loaded_name_.clear();
    // A top-up needs a stored member, so the button stays off until one is loaded.
    按钮9->setEnabled(false);
    {
        // Keeps the deselection from calling load_selected through currentItemChanged.
        const QSignalBlocker blocker(会员超级框);
        会员超级框->setCurrentItem(nullptr);
        会员超级框->clearSelection();
    }
    for (QLineEdit* box : {会员名称, 会员卡号, 会员密码, 确认密码, 证件号码, 通讯地址, 电话, 传真}) box->clear();
    会员说明->clear();
    for (QLineEdit* box : {消费次数, 兑换次数, 会员积分, 储值金额, 总消费额, 消费满, 返现})
        box->setText(QStringLiteral("0.00"));
    // Selects the first item, or none when the box has no items.
    for (QComboBox* combo : {会员性别, 会员分类, 会员状态, 会员等级}) combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
    for (QCheckBox* box : {选择框1, 选择框2, 选择框3}) box->setChecked(false);
    // For a new member the opening balance may be typed in; after loading, the box is locked and
    // the balance is changed by top_up.
    储值金额->setEnabled(true);
    const QDate today = platform::now().date();
    加入日期->setDate(today);
    截止日期->setDate(today);
    // Proposes a fresh number, which the user may replace before saving.
    会员编号->setText(qs(core::make_serial_number()));
    折扣->setText(QStringLiteral("1.00"));
}

void MemberAdminWindow::handle_continue_click() { reset_form(); }

void MemberAdminWindow::handle_grid_row_change() { load_selected(); }

void MemberAdminWindow::handle_grid_double_click() {
    // The click that made the row current has loaded it already: a
    // double-click on the loaded member does not ask for its password again.
    const QTreeWidgetItem* row = 会员超级框->currentItem();
    // The row counts as loaded when the form is in edit mode and the ID kept in the row equals
    // loaded_id_.
    if (row && core::member_edit_mode == 1 && row->data(0, core::row_data_role).toLongLong() == loaded_id_) return;
    load_selected();
}

void MemberAdminWindow::handle_grid_key_down(int key) {
    if (key == Qt::Key_Delete) delete_selected();
}

// Reads the current row's member from the database and fills the form. The password is checked
// before any box is touched, and the edit state is set at the very end, so a return on the way
// leaves the form and its mode as they were.
void MemberAdminWindow::load_selected() {
    platform::process_events();
    const QTreeWidgetItem* row = 会员超级框->currentItem();
    // There is no current row after a deselection, so nothing is loaded.
    if (row == nullptr) return;
    // Column 0 holds the name and the row data the ID; the query needs both to match.
    const std::string name = ss(row->text(0));
    const long long id = row->data(0, core::row_data_role).toLongLong();
    auto record = 外部数据库->query(
        "select [NUMER],[MEMNAME],[GENDER],[CATEGORY],[CARDNUM],[INDATE],[TODATE],[MEMPASS],[CIDMUM],[TADDRESS],"
        "[MPHONE],[MFAX],[MSTATUS],[MGRADE],[CONSUNUME],[EXCHNUME],[TOTPOINT],[STOVAAMO],[TOTACONSU],[MDISCOUN],"
        "[MSPENDIN],[MCABACK],[MECENABLE],[HAVETODA],[AUTOUPAD],[REMARK] from list_member where [MEMNAME]=? and [ID]=?;",
        {DbValue(name), DbValue::integer(id)});
    const auto field = [&](const char* column) { return record->read_field(column).text(); };
    const std::string password = core::decipher_text(field("MEMPASS"), core::text_cipher_key());
    // A member without a password opens at once, and so does any member when the user type is 管理员.
    if (!password.empty() && core::current_user_type != "管理员") {
        const auto typed = platform::dialogs().input_text(this, "会员密码", "请输入会员密码", "", true);
        // An empty optional means that the input was cancelled, which is treated like a wrong
        // password.
        if (!typed || *typed != password) {
            // Nothing of the picked member reaches the form, and the form
            // keeps everything it held, its password box included: a save
            // afterwards writes the member shown (or the new one being typed)
            // as it stood, never an emptied password over it.
            record->close_recordset();
            // Takes the selection off the refused row, so the list does not point to a member
            // other than the one in the form. The signals are blocked to avoid another load.
            const QSignalBlocker blocker(会员超级框);
            会员超级框->setCurrentItem(nullptr);
            会员超级框->clearSelection();
            return;
        }
    }
    // The password goes into the first box alone. 确认密码 is not filled, so saving needs the same
    // text entered there.
    会员密码->setText(qs(password));
    会员编号->setText(qs(field("NUMER")));
    会员名称->setText(qs(field("MEMNAME")));
    会员卡号->setText(qs(field("CARDNUM")));
    证件号码->setText(qs(field("CIDMUM")));
    通讯地址->setText(qs(field("TADDRESS")));
    电话->setText(qs(field("MPHONE")));
    传真->setText(qs(field("MFAX")));
    const std::pair<QLineEdit*, const char*> numbers[] = {
        {消费次数, "CONSUNUME"}, {兑换次数, "EXCHNUME"}, {会员积分, "TOTPOINT"}, {储值金额, "STOVAAMO"},
        {总消费额, "TOTACONSU"}, {折扣, "MDISCOUN"},     {消费满, "MSPENDIN"},   {返现, "MCABACK"}};
    for (const auto& [box, column] : numbers) box->setText(qs(field(column)));
    // Keeps the counters as the database returned them, in the order of checkout_counters, before
    // save rewrites the boxes as plain numbers. An empty text stands for a null column.
    loaded_counters_.clear();
    for (const char* column : checkout_counters) loaded_counters_.push_back(field(column));
    会员说明->setPlainText(qs(field("REMARK")));
    select_exact(会员性别, field("GENDER"));
    select_exact(会员状态, field("MSTATUS"));
    // A category that is no longer in the list leaves the box without a selection rather than
    // showing the previous member's category.
    if (core::select_combo_item_by_text(会员分类, field("CATEGORY")) < 0) 会员分类->setCurrentIndex(-1);
    // With no grade selected, save asks for one before it writes.
    if (core::select_combo_item_by_text(会员等级, field("MGRADE")) < 0) 会员等级->setCurrentIndex(-1);
    加入日期->setDate(date_of(field("INDATE")));
    截止日期->setDate(date_of(field("TODATE")));
    选择框3->setChecked(field("MECENABLE") == "Y");
    选择框2->setChecked(field("HAVETODA") == "Y");
    选择框1->setChecked(field("AUTOUPAD") == "Y");
    record->close_recordset();
    会员名称->setFocus();
    // The balance of a stored member changes through top_up, which works on the database row, and
    // not by typing.
    储值金额->setEnabled(false);
    按钮9->setEnabled(true);
    // From here on save and top_up address this member. The name is kept as loaded, because the
    // box may be edited while the row still carries the old name.
    loaded_id_ = id;
    loaded_name_ = name;
    core::member_edit_mode = 1;
}

// Checks the form, builds one set of columns for both cases, then updates or inserts according to
// the edit mode. On success the list is read again and the form is cleared; on any failure the
// typed values remain.
void MemberAdminWindow::save() {
    platform::process_events();
    if (!core::check_current_right(*外部数据库, core::right_data_operation, this)) return;
    if (会员编号->text().isEmpty() || 会员名称->text().isEmpty()) {
        platform::info_box(this, core::system_title, "会员编号与名称不能为空，请重新输入！");
        return;
    }
    // The boxes can be without a selection after loading a member whose status or grade is not
    // among the items.
    if (会员状态->currentText().isEmpty() || 会员等级->currentText().isEmpty()) {
        platform::info_box(this, core::system_title, "会员状态或等级不能为空，请重新输入！");
        return;
    }
    // Writes the parsed numbers back into the boxes, so the form shows what is stored; an empty
    // box becomes 0. 折扣 is left out because its empty value is 1.00.
    for (QLineEdit* box : {消费次数, 兑换次数, 会员积分, 储值金额, 总消费额, 消费满, 返现})
        box->setText(qs(plain_number(box)));
    // Has to happen before number() reads the box, which would turn an empty discount into 0.
    if (折扣->text().isEmpty()) 折扣->setText(QStringLiteral("1.00"));
    // Compared before anything is written; the second box is cleared and takes the focus for
    // retyping.
    if (确认密码->text() != 会员密码->text()) {
        platform::info_box(this, core::system_title, "两次会员密码输入不相同，请重新输入！");
        确认密码->clear();
        确认密码->setFocus();
        return;
    }
    // These three turn a box into a database value: text unchanged, numbers as plain decimals, and
    // flags as Y or N, which load_selected compares with Y.
    const auto text = [](const QLineEdit* box) { return DbValue(ss(box->text())); };
    const auto number = [](const QLineEdit* box) { return DbValue::decimal(plain_number(box)); };
    const auto flag = [](const QCheckBox* box) { return DbValue(box->isChecked() ? "Y" : "N"); };
    // Common to insert and update; the author and time columns are added below depending on the
    // case.
    core::ColumnValues columns = {
        {"NUMER", text(会员编号)},
        {"MEMNAME", text(会员名称)},
        {"GENDER", DbValue(ss(会员性别->currentText()))},
        {"CATEGORY", DbValue(ss(会员分类->currentText()))},
        {"CARDNUM", text(会员卡号)},
        {"INDATE", DbValue::date(core::format_date(加入日期->date()))},
        {"TODATE", DbValue::date(core::format_date(截止日期->date()))},
        {"MEMPASS", DbValue(core::encipher_text(ss(会员密码->text()), core::text_cipher_key()))},
        {"CIDMUM", text(证件号码)},
        {"TADDRESS", text(通讯地址)},
        {"MPHONE", text(电话)},
        {"MFAX", text(传真)},
        {"MSTATUS", DbValue(ss(会员状态->currentText()))},
        {"MGRADE", DbValue(ss(会员等级->currentText()))},
        {"CONSUNUME", number(消费次数)},
        {"EXCHNUME", number(兑换次数)},
        {"TOTPOINT", number(会员积分)},
        {"STOVAAMO", number(储值金额)},
        {"TOTACONSU", number(总消费额)},
        {"MDISCOUN", number(折扣)},
        {"MSPENDIN", number(消费满)},
        {"MCABACK", number(返现)},
        {"MECENABLE", flag(选择框3)},
        {"HAVETODA", flag(选择框2)},
        {"AUTOUPAD", flag(选择框1)},
        {"REMARK", DbValue(ss(会员说明->toPlainText()))}};
    const std::string stamp = core::format_datetime(platform::now());
    bool written = false;
    if (core::member_edit_mode == 1) {
        columns.push_back({"MODIFIEDER", DbValue(core::current_operator_name())});
        columns.push_back({"MODIFIETIME", DbValue::timestamp(stamp)});
        // A checkout or a top-up on another workstation since the load has
        // changed counters that this form would write back as loaded: then
        // nothing is saved and the operator is told.
        std::string condition = "[ID]=? and [MEMNAME]=?";
        // Uses the name as loaded, so that renaming a member still finds the old row.
        DbParams key = {DbValue::integer(loaded_id_), DbValue(loaded_name_)};
        // Adds one comparison per counter. If TOTPOINT was 120 at loading and a checkout has made
        // it 135, the condition [TOTPOINT]=120 finds no row and nothing is overwritten.
        for (std::size_t i = 0; i < loaded_counters_.size(); ++i) {
            const std::string column = std::string("[") + checkout_counters[i] + "]";
            // In SQL a comparison with null is not true, so a counter that was null needs its own
            // test.
            if (loaded_counters_[i].empty()) {
                condition += " and " + column + " is null";
            } else {
                condition += " and " + column + "=?";
                key.push_back(DbValue::decimal(loaded_counters_[i]));
            }
        }
        // An update that matches no row can still succeed as a statement, so the number of
        // affected rows is checked too.
        written = core::update_rows(*外部数据库, members, columns, condition, key) && 外部数据库->affected_rows() > 0;
    } else {
        columns.push_back({"CREATER", DbValue(core::current_operator_name())});
        columns.push_back({"CREATETIME", DbValue::timestamp(stamp)});
        written = core::insert_row(*外部数据库, members, columns);
    }
    if (!written) {
        // Nothing was stored (the statement failed, or the member was
        // removed or renamed elsewhere): the form stays as it is.
        platform::info_box(this, window_caption, "您好，会员信息未能保存，请核对后再继续，谢谢！");
        return;
    }
    // The list returns to the date range even if a keyword search was shown before, then the form
    // is ready for the next new member.
    fill_list_by_dates();
    reset_form();
}

void MemberAdminWindow::top_up() {
    platform::process_events();
    if (core::member_edit_mode != 1) return;
    if (!core::check_current_right(*外部数据库, core::right_data_operation, this)) return;
    const auto typed = platform::dialogs().input_number(this, top_up_title, "请输入会员充值金额", 0.0, 2);
    if (!typed) return;
    // The amount as the operator typed it (two decimals), added exactly.
    const Decimal amount = Decimal::from_double(*typed).rounded(2);
    const DbParams key = {DbValue::integer(loaded_id_), DbValue(loaded_name_)};
    if (!core::rows_exist(*外部数据库, members, "[ID]=? and [MEMNAME]=?", key)) {
        platform::info_box(this, top_up_title,
                           "您好，会员[" + ss(会员名称->text()) + "]已不存在，本次充值未执行，谢谢！");
        return;
    }
    // The balance is taken from the member's row, not from the box, so that a
    // checkout charging the card meanwhile on another workstation is neither
    // overwritten nor overwrites the top-up.
    const std::optional<std::string> balance = top_up_stored_value(*外部数据库, loaded_id_, loaded_name_, amount);
    if (!balance) {
        platform::info_box(this, top_up_title,
                           "您好，会员[" + ss(会员名称->text()) + "]充值未能写入，帐户金额未改变，谢谢！");
        return;
    }
    储值金额->setText(qs(*balance));
    if (loaded_counters_.size() > stored_value_counter) loaded_counters_[stored_value_counter] = *balance;
    // The confirmation of a top-up is a plain notice, without an icon.
    platform::message_box(this, top_up_title,
                          "会员[" + ss(会员名称->text()) + "]充值成功，谢谢！\r\n充值金额：" + amount.to_plain_text() +
                              "\r\n帐户金额：" + ss(储值金额->text()),
                          platform::MessageIcon::None, platform::MessageButtons::Ok);
}

void MemberAdminWindow::handle_search_click() { search(); }

void MemberAdminWindow::handle_keyword_key_down(int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) search();
}

// Runs from the search button and from Enter in the keyword box. The join-date range applies in
// both cases, and an empty keyword adds no further condition.
void MemberAdminWindow::search() {
    platform::process_events();
    if (!core::check_current_right(*外部数据库, core::right_query, this)) return;
    const std::string keyword = ss(关键字->text());
    if (keyword.empty()) {
        fill_list_by_dates();
        return;
    }
    std::string condition;
    DbParams params;
    // Builds "[NUMER] like ? or [MEMNAME] like ?" and so on, with one parameter per column, so a
    // member is found when any of the nine columns contains the keyword.
    for (const char* column :
         {"NUMER", "MEMNAME", "GENDER", "CATEGORY", "CARDNUM", "MPHONE", "MGRADE", "CIDMUM", "TADDRESS"}) {
        condition += std::string(condition.empty() ? "" : " or ") + "[" + column + "] like ?";
        params.push_back(DbValue("%" + keyword + "%"));
    }
    // The parentheses are needed because and binds more tightly than or; without them a match in a
    // later column would ignore the date range.
    fill_list(" and (" + condition + ")", params);
}

// Deletes the current row's member after a check of the right and a confirmation. The row leaves
// the list only when the database has accepted the deletion.
void MemberAdminWindow::delete_selected() {
    platform::process_events();
    QTreeWidgetItem* row = 会员超级框->currentItem();
    if (row == nullptr) return;
    if (!core::check_current_right(*外部数据库, core::right_data_operation, this)) return;
    if (!platform::ask_yes_no(this, window_caption, "您好，是否确定删除当前选中会员信息？",
                              platform::MessageIcon::Exclamation))
        return;
    // Name and ID must both match, as they do when loading.
    if (!core::delete_rows(*外部数据库, members, "[MEMNAME]=? and [ID]=?",
                           {DbValue(ss(row->text(0))), DbValue::integer(row->data(0, core::row_data_role).toLongLong())})) {
        platform::info_box(this, window_caption, "您好，会员信息未能删除，请稍后再试，谢谢！");
        return;
    }
    {
        // Deleting the item takes it out of the tree and makes another row current. Without the
        // blocker that would load the neighbouring member and might ask for its password.
        const QSignalBlocker blocker(会员超级框);
        delete row;
    }
    // The form may still show the deleted member, so it goes back to a new, empty one.
    reset_form();
}

// Prints the rows now in the list, so a preceding search limits the printout, and the total in the
// heading counts those rows. An empty list prints nothing.
void MemberAdminWindow::print_list() {
    if (会员超级框->topLevelItemCount() == 0) return;
    if (!core::check_current_right(*外部数据库, core::right_browse, this)) return;
    core::open_report_print("会员信息表",
                            "日期：" + from_date_text() + " - " + to_date_text() + " --- 会员总数：" +
                                core::format_amount(会员超级框->topLevelItemCount()),
                            this, 会员超级框);
}

// Both + buttons open MemberGradeWindow; grades_first decides which box is refilled first. The two
// selections are remembered as texts, because refilling replaces the items.
void MemberAdminWindow::edit_lists(bool grades_first) {
    const std::string grade = ss(会员等级->currentText());
    const std::string category = ss(会员分类->currentText());
    core::open_window("MemberGradeWindow", this);
    if (grades_first) {
        fill_grades();
        fill_categories();
    } else {
        fill_categories();
        fill_grades();
    }
    // A grade or category that was renamed or removed in the window cannot be found again, and its
    // box is then left without a selection.
    if (core::select_combo_item_by_text(会员等级, grade) < 0) 会员等级->setCurrentIndex(-1);
    if (core::select_combo_item_by_text(会员分类, category) < 0) 会员分类->setCurrentIndex(-1);
}

void MemberAdminWindow::edit_grades() { edit_lists(true); }
void MemberAdminWindow::edit_categories() { edit_lists(false); }

// Closes without saving and without asking, so unsaved input is dropped.
void MemberAdminWindow::handle_cancel_click() { close(); }

// Must run before MemberAdminWindow is opened by name.
void register_member_admin_windows() {
    core::register_window("MemberAdminWindow", core::modal_opener<MemberAdminWindow>());
}

}  // namespace masterdata
