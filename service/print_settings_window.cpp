/*
 * Lets the operator edit how the till receipt is printed: till number, paper width, margins, title
 * font, switches and the printed texts. The values live in two stores, settings sections for most
 * of them and the table list_system_info for the main title, the tail lines and the further lines.
 * Loading reads both and replaces unusable values by defaults. Saving checks the user's right and
 * the margins, writes the table in one transaction and then the settings; the dialog closes after
 * both have succeeded. The further lines are edited in one text box beside a list, and a tag on
 * that box remembers which list line is being changed.
 */
#include "service/print_settings_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QToolButton>
#include <utility>
#include <vector>

#include "core/database_connection.h"
#include "core/decimal.h"
#include "core/program_settings.h"
#include "core/shared_services.h"
#include "core/user_rights.h"
#include "core/window_registry.h"
#include "platform/controls.h"
#include "service/till_receipt.h"

namespace service {

using core::Decimal;
using platform::Database;
using platform::qs;
using platform::ss;

namespace {

constexpr const char* settings_file = "sysset.ini";
constexpr const char* sale_section = "possale";
constexpr const char* font_section = "pofonte";
constexpr const char* paper_section = "popapsize";
constexpr const char* system_info = "list_system_info";

// These strings are keys in the ULTEM column, so changing one cuts the dialog off from the rows
// already stored. The title and the tail items are kept as one row per key, while other_item has
// one row per further line.
constexpr const char* title_item = "小票主标题";
constexpr const char* tail_items[] = {"小票尾标一", "小票尾标二", "小票尾标三"};
constexpr const char* other_item = "小票其他信";

constexpr const char* default_font_face = "宋体";
constexpr int default_font_size = 11;

constexpr const char* texts_not_saved =
    "您好，小票的主标题、尾标题和其他信息未能保存到数据库，本次设置未做任何保存，\r\n"
    "窗口中的内容仍然保留，请稍后再按确定，谢谢！";

// Gives the form in which load_settings reads the switches back. The payment dialog writes
// prinposppa in the same section, also with "1" for printing and "0" for not printing.
const char* flag_text(const QCheckBox* box) { return box->isChecked() ? "1" : "0"; }

// Two of these, 12 pixels high each, stand one above the other beside a 24-pixel box, at y 78 and
// 90. Auto-repeat emits clicked again and again while the button is held down, so the margin keeps
// stepping. Without NoFocus, a click could take the focus out of the box being edited.
QToolButton* make_spin_button(QWidget* parent, const char* name, Qt::ArrowType arrow, int x, int y) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromUtf8(name));
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(x, y, 16, 12);
    return button;
}

QCheckBox* make_check_box(QWidget* parent, const char* name, const char* caption, int x, int y, int w) {
    auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QString::fromUtf8(name));
    box->setGeometry(x, y, w, 24);
    return box;
}

}  // namespace

PrintSettingsWindow::PrintSettingsWindow(QWidget* parent)
    : QDialog(parent), 外部数据库(std::make_unique<platform::Database>()) {
    setObjectName(QStringLiteral("PrintSettingsWindow"));
    setWindowTitle(QString::fromUtf8(caption));
    setFixedSize(318, 376);

    打印设置分组框1 = new QGroupBox(QStringLiteral("POS设置(所设置选项若留空,则不打印相关项.)"), this);
    打印设置分组框1->setObjectName(QStringLiteral("打印设置分组框1"));
    打印设置分组框1->setGeometry(6, 4, 306, 334);
    QWidget* group = 打印设置分组框1;

    platform::make_label(group, "收银机台号：", 8, 22, 80);
    编辑框_收银机台号 = platform::make_edit(group, "编辑框_收银机台号", 88, 22, 60);

    platform::make_label(group, "打印机横向打印最大长度：", 8, 50, 152);
    编辑框_横打长度 = platform::make_edit(group, "编辑框_横打长度", 160, 50, 60);

    platform::make_label(group, "左边距：", 8, 78, 54);
    编辑框_左边距 = platform::make_edit(group, "编辑框_左边距", 62, 78, 64);
    左边距上调按钮 = make_spin_button(group, "左边距上调按钮", Qt::UpArrow, 126, 78);
    左边距下调按钮 = make_spin_button(group, "左边距下调按钮", Qt::DownArrow, 126, 90);
    platform::make_label(group, "顶边距：", 154, 78, 54);
    编辑框_顶边距 = platform::make_edit(group, "编辑框_顶边距", 208, 78, 64);
    顶边距上调按钮 = make_spin_button(group, "顶边距上调按钮", Qt::UpArrow, 272, 78);
    顶边距下调按钮 = make_spin_button(group, "顶边距下调按钮", Qt::DownArrow, 272, 90);

    打印设置选择框2 = make_check_box(group, "打印设置选择框2", "打印收银小票", 8, 106, 136);
    打印设置选择框3 = make_check_box(group, "打印设置选择框3", "自动打开钱箱", 154, 106, 136);

    platform::make_label(group, "主标题：", 8, 134, 62);
    编辑框_主标题 = platform::make_edit(group, "编辑框_主标题", 70, 134, 226);
    platform::make_label(group, "副标题：", 8, 162, 62);
    编辑框_副标题 = platform::make_edit(group, "编辑框_副标题", 70, 162, 226);
    platform::make_label(group, "尾标题1：", 8, 190, 62);
    编辑框_尾标题1 = platform::make_edit(group, "编辑框_尾标题1", 70, 190, 226);
    platform::make_label(group, "尾标题2：", 8, 218, 62);
    编辑框_尾标题2 = platform::make_edit(group, "编辑框_尾标题2", 70, 218, 226);
    platform::make_label(group, "尾标题3：", 8, 246, 62);
    编辑框_尾标题3 = platform::make_edit(group, "编辑框_尾标题3", 70, 246, 226);
    // The further line is as long as the receipt is wide: its box takes the
    // whole row beside a label as wide as its text.
    platform::make_label(group, "其他：", 8, 274, 38);
    编辑框_其他 = platform::make_edit(group, "编辑框_其他", other_line_hint, 46, 274, 250);
    // An empty tag means that no list line is being edited, so the first text entered becomes a
    // new line.
    set_other_line_tag({});

    组合框1 = new QComboBox(group);
    组合框1->setObjectName(QStringLiteral("组合框1"));
    组合框1->setGeometry(70, 302, 170, 24);
    按钮1 = platform::make_button(group, "按钮1", "+", 244, 302, 25, 24);
    按钮4 = platform::make_button(group, "按钮4", "-", 271, 302, 25, 24);

    按钮2 = platform::make_button(this, "按钮2", "主标题字体", 8, 342, 96, 28);
    保存 = platform::make_button(this, "保存", "确定(&O)", 138, 342, 84, 28);
    // Enter saves and closes (except in 其他, where it adds the line); "+"
    // adds a line only when it is pressed.
    保存->setDefault(true);
    按钮3 = platform::make_button(this, "按钮3", "取消(&C)", 226, 342, 84, 28);

    connect(保存, &QPushButton::clicked, this, [this] { handle_ok_click(); });
    connect(按钮3, &QPushButton::clicked, this, [this] { handle_cancel_click(); });
    connect(按钮2, &QPushButton::clicked, this, [this] { choose_title_font(); });
    connect(按钮1, &QPushButton::clicked, this, [this] { handle_add_line_click(); });
    connect(按钮4, &QPushButton::clicked, this, [this] { remove_other_line(); });
    // activated comes from the operator's choice and not from setCurrentIndex, so the code can
    // change the selection without overwriting the text box. It also fires when the current line
    // is picked again, which lets the same line be edited twice in a row.
    connect(组合框1, &QComboBox::activated, this, [this](int index) { handle_other_line_selected(index); });
    connect(左边距上调按钮, &QToolButton::clicked, this, [this] { handle_left_margin_spin(+1); });
    connect(左边距下调按钮, &QToolButton::clicked, this, [this] { handle_left_margin_spin(-1); });
    connect(顶边距上调按钮, &QToolButton::clicked, this, [this] { handle_top_margin_spin(+1); });
    connect(顶边距下调按钮, &QToolButton::clicked, this, [this] { handle_top_margin_spin(-1); });
    编辑框_左边距->installEventFilter(this);
    编辑框_顶边距->installEventFilter(this);
    编辑框_其他->installEventFilter(this);

    handle_created();
}

PrintSettingsWindow::~PrintSettingsWindow() = default;

bool PrintSettingsWindow::eventFilter(QObject* watched, QEvent* event) {
    // Enter in 其他 finishes the line being typed: it is added (or replaces
    // the selected line) as "+" does, and the window stays open, so the line
    // is neither lost nor saved unseen.
    if (watched == 编辑框_其他 && event->type() == QEvent::KeyPress) {
        if (platform::is_plain_enter(static_cast<QKeyEvent*>(event))) {
            add_or_replace_other_line();
            return true;
        }
    }
    // Up and Down step the margin just as the arrow buttons do. The event ends here, while other
    // keys go on to the box as normal typing.
    if ((watched == 编辑框_左边距 || watched == 编辑框_顶边距) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            const int direction = key == Qt::Key_Up ? +1 : -1;
            if (watched == 编辑框_左边距)
                handle_left_margin_spin(direction);
            else
                handle_top_margin_spin(direction);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The tag is a dynamic Qt property of the text box, holding the 1-based position of the edited
// line as text. A property that was never set reads as an empty string, the same as no line.
std::string PrintSettingsWindow::other_line_tag() const { return ss(编辑框_其他->property("tag").toString()); }

void PrintSettingsWindow::set_other_line_tag(const std::string& tag) { 编辑框_其他->setProperty("tag", qs(tag)); }

// ---------------------------------------------------------------- loading

void PrintSettingsWindow::handle_created() {
    // Without a database nothing is loaded, not even the values from the settings file.
    if (!core::open_window_database(*外部数据库)) return;
    load_settings();
}

void PrintSettingsWindow::load_settings() {
    platform::process_events();
    编辑框_收银机台号->setText(qs(core::read_setting(sale_section, "comuputer", "1")));
    打印设置选择框2->setChecked(core::setting_counts_as_one(core::read_setting(sale_section, "prinposppa", "1")));
    打印设置选择框3->setChecked(core::setting_counts_as_one(core::read_setting(sale_section, "openmonbox", "1")));

    // A width or margin that reads as 0 (also one typed as text) is shown as
    // its default.
    const std::string width = core::read_setting(paper_section, "pahexasize", "30");
    // So does a width the receipt would not use (negative or wider than the
    // widest paper): the receipt prints those at 30 bytes too.
    const int whole_width = core::whole_number_part(width);
    // The zero test uses the parsed value and the range test the whole-number part. A stored "0",
    // "-5" or a number above widest_paper is shown as 30; a usable width is shown exactly as it
    // was stored.
    const bool width_unusable =
        Decimal::parse(width).is_zero() || whole_width < 0 || whole_width > service::widest_paper;
    编辑框_横打长度->setText(qs(width_unusable ? std::string("30") : width));
    // A margin below 0 (a damaged file) is shown as 0.00, the margin the
    // receipt prints with.
    const std::string left = core::read_setting(paper_section, "paleftsize", "0");
    const Decimal left_value = Decimal::parse(left);
    编辑框_左边距->setText(qs(left_value.is_zero() || left_value.is_negative() ? std::string("0.00") : left));
    const std::string top = core::read_setting(paper_section, "patopusize", "0");
    const Decimal top_value = Decimal::parse(top);
    编辑框_顶边距->setText(qs(top_value.is_zero() || top_value.is_negative() ? std::string("0.00") : top));

    const int size = core::whole_number_part(core::read_setting(font_section, "fontsize", "11"));
    // A size the receipt would not use (above its largest title size) shows
    // this window's default, as 0 does.
    通用对话框1.size = size == 0 || size > service::largest_title_font_size ? default_font_size : size;
    // The default passed here does not help when the stored name is empty, so the next line
    // catches that case too.
    const std::string face = core::read_setting(font_section, "fontname", default_font_face);
    通用对话框1.face = face.empty() ? std::string(default_font_face) : face;

    Database& db = *外部数据库;
    // The main title comes from the table, but the subtitle below it comes from the settings file.
    // save_settings keeps the same split, so moving one of them means changing both methods.
    编辑框_主标题->setText(qs(core::read_field_value(db, system_info, "VULTEMALUE", "[ULTEM]=?", {title_item})));
    编辑框_副标题->setText(qs(core::read_setting(sale_section, "subheading", "")));
    QLineEdit* const tails[] = {编辑框_尾标题1, 编辑框_尾标题2, 编辑框_尾标题3};
    for (int i = 0; i < 3; ++i)
        tails[i]->setText(qs(core::read_field_value(db, system_info, "VULTEMALUE", "[ULTEM]=?", {tail_items[i]})));
    load_other_lines();
}

void PrintSettingsWindow::load_other_lines() {
    组合框1->clear();
    // Read back in the order they were saved (the list's order).
    auto rs = 外部数据库->query("select [VULTEMALUE] from list_system_info where [ULTEM]=? order by [ID];",
                                {other_item});
    QStringList lines;
    // Without a result the list simply stays empty.
    if (rs) {
        for (; !rs->is_after_last(); rs->move_next()) lines << qs(rs->read_field("VULTEMALUE").text());
        rs->close_recordset();
    }
    组合框1->addItems(lines);
    // Qt selects the first item when an empty combo box is filled. Clearing the selection makes
    // "-" do nothing until the operator has picked a line.
    组合框1->setCurrentIndex(-1);
}

// ---------------------------------------------------------------- editing

void PrintSettingsWindow::choose_title_font() {
    // A cancelled font dialog returns nothing and leaves the current font in place. The chosen
    // font is held in memory until save_settings writes it.
    if (auto chosen = platform::dialogs().choose_font(this, 通用对话框1)) 通用对话框1 = *chosen;
}

void PrintSettingsWindow::handle_add_line_click() { add_or_replace_other_line(); }

// Decides by the tag between replacing and appending. With the tag "2" and three lines in the
// list, item index 1 gets the new text; without a tag the position is 0, which fails the range
// test, and the text is appended. An empty text is ignored and leaves the tag alone. Clearing the
// tag at the end finishes the edit, so the next text is a new line.
void PrintSettingsWindow::add_or_replace_other_line() {
    const QString text = 编辑框_其他->text();
    if (text.isEmpty()) return;
    const std::string tag = other_line_tag();
    const int position = tag.empty() ? 0 : core::whole_number_part(tag);
    if (!tag.empty() && position >= 1 && position <= 组合框1->count()) {
        组合框1->setItemText(position - 1, text);
    } else {
        // No line edited, or none left at the tagged position (the line was
        // removed): the text becomes a new last line. Adding to an empty
        // list must not select the new line.
        const int selected = 组合框1->currentIndex();
        组合框1->addItem(text);
        组合框1->setCurrentIndex(selected);
    }
    if (!tag.empty()) set_other_line_tag({});
}

void PrintSettingsWindow::remove_other_line() {
    const int selected = 组合框1->currentIndex();
    if (selected < 0) return;
    组合框1->removeItem(selected);
    // Nothing is selected afterwards, so that a second "-" does not remove a
    // line the operator did not pick.
    组合框1->setCurrentIndex(-1);
}

// Stores the index as a 1-based position, which add_or_replace_other_line turns back by
// subtracting 1: index 2 becomes the tag "3" and leads to item 2 again.
void PrintSettingsWindow::handle_other_line_selected(int index) {
    if (index < 0 || index >= 组合框1->count()) return;
    set_other_line_tag(std::to_string(index + 1));
    编辑框_其他->setText(组合框1->itemText(index));
}

// Shared by the arrow buttons and the arrow keys. From 0.25, a step up gives 0.26; from 0.00, a
// step down gives -0.01, which is cut back to 0. The step is parsed once and kept for later calls.
void PrintSettingsWindow::step_margin(QLineEdit* box, int direction) {
    static const Decimal step = Decimal::parse("0.01");
    const Decimal value = Decimal::parse(ss(box->text()));
    Decimal stepped = direction >= 0 ? value + step : value - step;
    // A margin does not go below 0.
    if (stepped.is_negative()) stepped = Decimal();
    box->setText(qs(stepped.to_amount_text()));
}

// Needed because typing can enter a negative margin even though stepping cannot. It stops at the
// first bad box, names it and selects its text for retyping; a bad top margin is therefore
// reported after the left one has been corrected. Zero is allowed.
bool PrintSettingsWindow::margins_valid() {
    const std::pair<QLineEdit*, const char*> margins[] = {{编辑框_左边距, "左边距"}, {编辑框_顶边距, "顶边距"}};
    for (const auto& [box, name] : margins) {
        if (!Decimal::parse(ss(box->text())).is_negative()) continue;
        platform::info_box(this, caption,
                           "您好，" + std::string(name) + "不能小于 0（负的边距会把小票移出纸外），请重新输入，谢谢！");
        box->selectAll();
        box->setFocus();
        return false;
    }
    return true;
}

void PrintSettingsWindow::handle_left_margin_spin(int direction) { step_margin(编辑框_左边距, direction); }

void PrintSettingsWindow::handle_top_margin_spin(int direction) { step_margin(编辑框_顶边距, direction); }

// ---------------------------------------------------------------- saving

void PrintSettingsWindow::handle_ok_click() { save_settings(); }

void PrintSettingsWindow::handle_cancel_click() { reject(); }

// Updates the row of an item if there is one and inserts it otherwise. The count and the write are
// separate statements, so this must run under the lock taken in save_receipt_texts; otherwise two
// tills could both count 0 and both insert. An empty text is stored as an empty value and does not
// remove the row.
bool PrintSettingsWindow::write_item(const std::string& item, const std::string& text) {
    Database& db = *外部数据库;
    const auto rs = db.query("select count([ID]) from " + std::string(system_info) + " where [ULTEM]=?;", {item});
    if (rs->failed()) return false;
    // The count is read as a floating-point number, so the comparison with a tiny value stands for
    // "at least one row".
    const bool exists = rs->read_field(1).number() > 0.0000001;
    rs->close_recordset();
    if (exists) return core::update_rows(db, system_info, {{"VULTEMALUE", text}}, "[ULTEM]=?", {item});
    return core::insert_row(db, system_info, {{"ULTEM", item}, {"VULTEMALUE", text}});
}

// Copies the texts out of the widgets first, then writes them in one transaction, so the title,
// tail lines and further lines change together. A step that fails makes the lambda return false at
// once, and the later steps are skipped. The lock works by its name, so it holds back just those
// writers that ask for the same name.
bool PrintSettingsWindow::save_receipt_texts() {
    Database& db = *外部数据库;
    const std::string title = ss(编辑框_主标题->text());
    const std::string tails[] = {ss(编辑框_尾标题1->text()), ss(编辑框_尾标题2->text()), ss(编辑框_尾标题3->text())};
    std::vector<std::string> others;
    for (int i = 0; i < 组合框1->count(); ++i) others.push_back(ss(组合框1->itemText(i)));
    return platform::in_one_transaction(db, true, false, [&] {
        // An item that no row holds yet has no row to lock: the texts'
        // writers take the table's lock by name, so that two saves at once
        // make one row per item.
        if (!db.lock_name("named rows of " + std::string(system_info))) return false;
        if (!write_item(title_item, title)) return false;
        for (int i = 0; i < 3; ++i)
            if (!write_item(tail_items[i], tails[i])) return false;
        // The further lines are replaced as a whole: the old rows go, one row
        // per list line follows in list order (their keys keep that order).
        if (!core::delete_rows(db, system_info, "[ULTEM]=?", {other_item})) return false;
        // load_other_lines sorts by ID, so the insertion order here becomes the order of the list
        // at the next opening.
        for (const std::string& other : others)
            if (!core::insert_row(db, system_info, {{"ULTEM", other_item}, {"VULTEMALUE", other}})) return false;
        return true;
    });
}

// The order of steps limits what a failure can leave behind. A missing right or a negative margin
// stops before anything is written, and a failed transaction stops before the settings file is
// touched. The return value is true only when the dialog has been accepted.
bool PrintSettingsWindow::save_settings() {
    platform::process_events();
    if (!core::check_current_right(*外部数据库, core::right_data_operation, this)) return false;
    if (!margins_valid()) return false;

    if (!save_receipt_texts()) {
        platform::info_box(this, caption, texts_not_saved);
        return false;
    }

    // Each section and key must match the one load_settings reads, or a value would be saved and
    // not found again. The width and margins are stored as typed; an unusable width is replaced
    // when it is loaded, not here.
    const std::pair<const char*, std::pair<const char*, std::string>> values[] = {
        {sale_section, {"comuputer", ss(编辑框_收银机台号->text())}},
        {sale_section, {"prinposppa", flag_text(打印设置选择框2)}},
        {sale_section, {"openmonbox", flag_text(打印设置选择框3)}},
        {paper_section, {"pahexasize", ss(编辑框_横打长度->text())}},
        {paper_section, {"paleftsize", ss(编辑框_左边距->text())}},
        {paper_section, {"patopusize", ss(编辑框_顶边距->text())}},
        {font_section, {"fontsize", std::to_string(通用对话框1.size)}},
        {font_section, {"fontname", 通用对话框1.face}},
        {sale_section, {"subheading", ss(编辑框_副标题->text())}},
    };
    std::string failed;
    // A failed entry does not stop the loop, so the remaining settings are still tried. If
    // paleftsize and fontname fail, the message lists "paleftsize、fontname".
    for (const auto& [section, entry] : values) {
        if (core::write_setting(section, entry.first, entry.second)) continue;
        if (!failed.empty()) failed += "、";
        failed += entry.first;
    }
    // By now the texts are already in the database, and the message says so. Pressing OK again
    // repeats the whole save without doubling rows, because existing items are updated and the
    // further lines are deleted before they are inserted.
    if (!failed.empty()) {
        platform::info_box(this, caption,
                           "您好，小票文字已保存，但设置文件 " + std::string(settings_file) +
                               " 未能写入，以下设置未保存：" + failed +
                               "。\r\n窗口中的内容仍然保留，请检查该文件可否写入后再按确定，谢谢！");
        return false;
    }
    accept();
    return true;
}

// Makes the dialog available from the window registry under this exact name; it has to run before
// the window is asked for.
void register_print_settings_windows() {
    core::register_window("PrintSettingsWindow", core::modal_opener<PrintSettingsWindow>());
}

}  // namespace service
