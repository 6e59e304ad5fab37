/*
 * Shows a dialog that creates or edits an account-set file, moving data between the form's boxes
 * and write_account_set_file or read_account_set_file. A file picked from the list or the browse
 * dialog fills the form and switches it to modify mode; typing a name or resetting returns it to
 * create mode. The mode is held only in which of two overlapping buttons is shown, while
 * remembered_path_ holds the file that a modification overwrites. Both saving paths check the
 * fields first and close the dialog only after a successful write. Loading the list also refills
 * the shared config_account_sets.
 */
#include "core/account_set_window.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "core/account_set_files.h"
#include "core/database_connection.h"
#include "core/login_window.h"
#include "core/messages.h"
#include "core/window_registry.h"
#include "platform/controls.h"
#include "platform/ui.h"

namespace core {

using platform::qs;
using platform::ss;

namespace {

// ";;" separates the two filter entries; the browse and save dialogs share this string.
constexpr const char* file_filter = "数据库连接(*.qcf);;所有文件(*)";

// The two-pixel shift centres a 20-high label beside a 24-high box: for y = 54 the label covers 56
// to 76 and the box 54 to 78. The parent owns the label and deletes it.
QLabel* make_label(QWidget* parent, const char* text, int x, int y, int w, int h = 20) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setGeometry(x, y + 2, w, h);
    return label;
}

QLabel* make_star(QWidget* parent, int x, int y) {
    QLabel* star = make_label(parent, "*", x, y, 10);
    star->setStyleSheet(QStringLiteral("color: red;"));
    return star;
}

QLineEdit* make_edit(QWidget* parent, const char* name, int x, int y, int w) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromUtf8(name));
    edit->setGeometry(x, y, w, 24);
    return edit;
}

QPushButton* make_button(QWidget* parent, const char* name, const char* caption, int x, int y, int w, int h = 28) {
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromUtf8(name));
    button->setGeometry(x, y, w, h);
    platform::take_enter_only_when_focused(button);
    return button;
}

void notice(QWidget* parent, const std::string& text) { platform::info_box(parent, system_title, text); }

}  // namespace

AccountSetWindow::AccountSetWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AccountSetWindow"));
    setWindowTitle(QStringLiteral("帐套配置"));
    setFixedSize(400, 332);

    分组框1 = new QGroupBox(this);
    分组框1->setObjectName(QStringLiteral("分组框1"));
    分组框1->setGeometry(8, 8, 384, 316);

    make_label(分组框1, "帐套名称：", 10, 22, 76);
    数据库_组合框 = new QComboBox(分组框1);
    数据库_组合框->setObjectName(QStringLiteral("数据库_组合框"));
    数据库_组合框->setGeometry(88, 22, 130, 24);
    // This has to precede the connections below: lineEdit() is null for a combo box that is not
    // editable.
    platform::make_editable_passing_enter(数据库_组合框);
    超级按钮4 = make_button(分组框1, "超级按钮4", "…", 220, 22, 22, 24);
    make_star(分组框1, 246, 22);
    make_label(分组框1, "数据库类型：", 10, 54, 76);
    数据库_类型 = new QComboBox(分组框1);
    数据库_类型->setObjectName(QStringLiteral("数据库_类型"));
    数据库_类型->setGeometry(88, 54, 154, 24);
    // The order of these items matters to stored files: a file keeps the chosen index as its type,
    // so reordering the products would change what existing files select.
    for (const auto& item : database_product_items()) 数据库_类型->addItem(qs(item));
    platform::clear_current_item(数据库_类型);  // the empty form names no product
    make_label(分组框1, "数据库：", 10, 86, 76);
    服务中心名称_编辑框 = make_edit(分组框1, "服务中心名称_编辑框", 88, 86, 154);
    make_star(分组框1, 246, 86);
    make_label(分组框1, "服务器：", 10, 118, 76);
    服务器地址_编辑框 = make_edit(分组框1, "服务器地址_编辑框", 88, 118, 154);
    make_label(分组框1, "端口：", 10, 150, 76);
    服务器端口_编辑框 = make_edit(分组框1, "服务器端口_编辑框", 88, 150, 154);
    make_star(分组框1, 246, 150);
    make_label(分组框1, "用户名：", 10, 182, 76);
    操作员_编辑框 = make_edit(分组框1, "操作员_编辑框", 88, 182, 154);
    make_star(分组框1, 246, 182);
    make_label(分组框1, "密码：", 10, 214, 76);
    操作密码_编辑框 = make_edit(分组框1, "操作密码_编辑框", 88, 214, 154);
    操作密码_编辑框->setEchoMode(QLineEdit::Password);
    QLabel* explanation = make_label(分组框1,
                                     "配置说明：\r\n\r\n帐套名：您可以按照习惯自由定义\r\n服务器：服务器主机名称或IP地址\r\n"
                                     "数据库：数据库帐套名称",
                                     258, 52, 120, 180);
    explanation->setWordWrap(true);
    explanation->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // This button and the next have the same rectangle, so set_modify_mode must keep exactly one
    // of them visible.
    配置确定_超级按钮 = make_button(分组框1, "配置确定_超级按钮", "确定(&O)", 158, 270, 68);
    配置修改_超级按钮 = make_button(分组框1, "配置修改_超级按钮", "修改(&M)", 158, 270, 68);
    配置重置_超级按钮 = make_button(分组框1, "配置重置_超级按钮", "重置(&R)", 232, 270, 68);
    配置返回_超级按钮 = make_button(分组框1, "配置返回_超级按钮", "返回(&C)", 306, 270, 68);

    // activated and textEdited fire only on user action. The setCurrentIndex and setEditText calls
    // in this class therefore neither load a file nor wipe the form that is being filled.
    connect(数据库_组合框, qOverload<int>(&QComboBox::activated), this, [this] { handle_name_selected(); });
    connect(数据库_组合框->lineEdit(), &QLineEdit::textEdited, this, [this] { handle_name_typed(); });
    for (QWidget* box : {static_cast<QWidget*>(数据库_组合框->lineEdit()), static_cast<QWidget*>(服务器地址_编辑框),
                         static_cast<QWidget*>(服务器端口_编辑框), static_cast<QWidget*>(操作员_编辑框),
                         static_cast<QWidget*>(操作密码_编辑框)})
        box->installEventFilter(this);
    connect(超级按钮4, &QPushButton::clicked, this, [this] { handle_browse_click(); });
    connect(配置确定_超级按钮, &QPushButton::clicked, this, [this] { handle_create_click(); });
    connect(配置修改_超级按钮, &QPushButton::clicked, this, [this] { handle_modify_click(); });
    connect(配置重置_超级按钮, &QPushButton::clicked, this, [this] { handle_reset_click(); });
    connect(配置返回_超级按钮, &QPushButton::clicked, this, [this] { handle_back_click(); });

    // Comes last because it uses the buttons and the name box created above.
    handle_created();
}

AccountSetWindow::~AccountSetWindow() = default;

bool AccountSetWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        // Every box but the database box selects its text when it gets the focus.
        if (auto* edit = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
    }
    return QDialog::eventFilter(watched, event);
}

void AccountSetWindow::handle_created() {
    set_modify_mode(false);
    load_account_set_files(account_set_folder());
    // A combo box selects its first item when filled, so the selection is removed to open with an
    // empty name.
    数据库_组合框->setCurrentIndex(-1);
    数据库_组合框->clearEditText();
}

// Uses isHidden rather than isVisible: before the dialog is shown, isVisible is false for both
// buttons, while isHidden already reflects set_modify_mode.
bool AccountSetWindow::in_modify_mode() const { return !配置修改_超级按钮->isHidden(); }

void AccountSetWindow::set_modify_mode(bool modify) {
    配置确定_超级按钮->setVisible(!modify);
    配置修改_超级按钮->setVisible(modify);
}

// Forgets the remembered path along with the texts, so that a later modification cannot write to a
// file whose details have left the form.
void AccountSetWindow::clear_fields() {
    服务中心名称_编辑框->clear();
    服务器地址_编辑框->clear();
    服务器端口_编辑框->clear();
    操作员_编辑框->clear();
    操作密码_编辑框->clear();
    remembered_path_.clear();
}

// Rebuilds the list and config_account_sets together. Each list item shows the full path and
// carries the set's number as its data.
void AccountSetWindow::load_account_set_files(const std::string& folder) {
    platform::process_events();
    数据库_组合框->clear();
    config_account_sets.clear();
    std::string dir = folder;
    if (dir.empty() || dir.back() != '/') dir += '/';
    int number = 0;
    const QStringList files = QDir(qs(dir)).entryList({QStringLiteral("*.qcf")}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        const std::string path = dir + ss(file);
        config_account_set_scratch.clear();
        if (!read_account_set_file(path, config_account_set_scratch)) continue;  // unreadable files are left out
        // Counted only after a successful read, so numbers have no gaps: with three files and the
        // second unreadable, the others get 1 and 2.
        config_account_set_scratch.number = ++number;
        config_account_sets.push_back(config_account_set_scratch);
        数据库_组合框->addItem(qs(path), number);
    }
}

// Fills the form from one file. A failed read leaves the boxes, the mode and the remembered path
// as they were.
void AccountSetWindow::load_account_set_into_form(const std::string& path) {
    AccountSet set;
    if (!read_account_set_file(path, set)) {
        notice(this, "该帐套连接文件不正确！");
        return;
    }
    // Kept separately because the name box, which may hold the path until now, is overwritten with
    // the set's name on the next line.
    remembered_path_ = path;
    数据库_组合框->setEditText(qs(set.name));
    bool ok = false;
    // The type is text holding a product index: "1" or " 1.0 " selects the second product, while
    // "abc", "-1" or an index past the end selects none.
    const double type = QString::fromStdString(set.type).trimmed().toDouble(&ok);
    const int index = ok ? static_cast<int>(type) : -1;
    数据库_类型->setCurrentIndex(index >= 0 && index < 数据库_类型->count() ? index : -1);
    服务中心名称_编辑框->setText(qs(set.database));
    服务器地址_编辑框->setText(qs(set.server));
    服务器端口_编辑框->setText(qs(set.port));
    操作员_编辑框->setText(qs(set.user));
    操作密码_编辑框->setText(qs(set.password));
    set_modify_mode(true);
}

// List items are full paths, so the chosen text is itself the file to load; text that names no
// existing file loads nothing.
void AccountSetWindow::handle_name_selected() {
    if (数据库_组合框->currentIndex() < 0) return;
    const std::string path = ss(数据库_组合框->currentText());
    if (QFileInfo(qs(path)).isFile()) load_account_set_into_form(path);
}

// Typing a name starts a new account set, even after a file was loaded: the form drops that file's
// details and offers creation again.
void AccountSetWindow::handle_name_typed() {
    set_modify_mode(false);
    数据库_类型->setCurrentIndex(-1);
    clear_fields();
}

void AccountSetWindow::handle_browse_click() {
    const auto file = platform::dialogs().choose_open_file(this, "请选择帐套连接文件", account_set_folder(), file_filter);
    if (!file || !QFileInfo(qs(*file)).isFile()) return;
    数据库_组合框->setEditText(qs(*file));
    load_account_set_into_form(*file);
}

// Stops at the first missing entry, tells the user and puts the focus there. The prompt texts
// compared with the name count as no name; the password and product are not checked.
bool AccountSetWindow::check_fields(bool create) {
    const std::string name = ss(数据库_组合框->currentText());
    if (name.empty() || name == (create ? "请选择帐套名称！" : "请选择数据库！")) {
        notice(this, create ? "服务中心信息配置不完整，请输入帐套名称！" : "服务中心信息配置不完整，请选择帐套名称！");
        数据库_组合框->setFocus();
        return false;
    }
    const struct {
        QLineEdit* box;
        const char* message;
    } checks[] = {{服务中心名称_编辑框, "服务中心信息配置不完整，请输入数据库名称！"},
                  {服务器地址_编辑框, "服务中心信息配置不完整，请输入服务器地址！"},
                  {服务器端口_编辑框, "服务中心信息配置不完整，请输入服务器端口！"},
                  {操作员_编辑框, "服务中心信息配置不完整，请输入操作员用户名！"}};
    for (const auto& check : checks) {
        if (check.box->text().isEmpty()) {
            notice(this, check.message);
            check.box->setFocus();
            return false;
        }
    }
    return true;
}

AccountSet AccountSetWindow::form_account_set() const {
    AccountSet set;
    set.name = ss(数据库_组合框->currentText());
    set.server = ss(服务器地址_编辑框->text());
    set.database = ss(服务中心名称_编辑框->text());
    set.user = ss(操作员_编辑框->text());
    set.password = ss(操作密码_编辑框->text());
    set.port = ss(服务器端口_编辑框->text());
    // With no product chosen this stores "-1", which loads back as no selection.
    set.type = std::to_string(数据库_类型->currentIndex());
    return set;
}

void AccountSetWindow::handle_create_click() {
    platform::process_events();
    if (!check_fields(true)) return;
    const std::string folder = account_set_folder();
    // Creates the folder if needed, so the save dialog has an existing place to start in.
    QDir().mkpath(qs(folder));
    auto file = platform::dialogs().choose_save_file(this, "保存帐套连接文件",
                                                     folder + ss(数据库_组合框->currentText()), file_filter);
    if (!file) return;
    // A name without a suffix gets one, so "main" becomes "main.qcf" and the folder listing finds
    // it; "main.dat" stays as typed.
    if (QFileInfo(qs(*file)).suffix().isEmpty()) *file += ".qcf";
    if (!write_account_set_file(*file, form_account_set())) {
        notice(this, "帐套创建失败！");
        return;
    }
    notice(this, "帐套创建成功！");
    accept();
}

void AccountSetWindow::handle_modify_click() {
    platform::process_events();
    if (!check_fields(false)) return;
    // Writes back to the loaded file without asking for a place. An empty path short-circuits
    // before any write and gives the same failure notice.
    if (remembered_path_.empty() || !write_account_set_file(remembered_path_, form_account_set())) {
        notice(this, "帐套编辑修改失败！");
        return;
    }
    notice(this, "帐套编辑修改成功！谢谢！");
    accept();
}

void AccountSetWindow::handle_reset_click() {
    set_modify_mode(false);
    数据库_组合框->setCurrentIndex(-1);
    数据库_组合框->clearEditText();
    clear_fields();
}

void AccountSetWindow::handle_back_click() { reject(); }

// Makes the dialog available by name and lets the login window open it through the registry; both
// strings must match for the lookup to succeed.
void register_account_set_windows() {
    register_window("AccountSetWindow", modal_opener<AccountSetWindow>());
    LoginWindow::set_configuration_opener([](QWidget* parent) { open_window("AccountSetWindow", parent); });
}

}  // namespace core
