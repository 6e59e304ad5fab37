#include "core/login_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <cmath>
#include <cstdlib>

#include "core/account_set_files.h"
#include "core/database_connection.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/program_settings.h"
#include "core/shared_services.h"
#include "core/text_cipher.h"
#include "platform/controls.h"
#include "platform/translations.h"
#include "platform/ui.h"

namespace core {

using platform::info_box;
using platform::process_events;
using platform::qs;
using platform::ss;

namespace {

// Stays null until set_configuration_opener is called; until then the configure button only
// reloads the account sets.
void (*configuration_opener)(QWidget*) = nullptr;

QPixmap banner_picture(int width, int height) {
    QPixmap picture(width, height);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(178, 34, 34));
    gradient.setColorAt(1, QColor(235, 140, 40));
    painter.fillRect(picture.rect(), gradient);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(std::max(12, height / 3));
    font.setBold(true);
    painter.setFont(font);
    // The 56-pixel indent keeps the title clear of the logo, which both windows lay over the left
    // end of the banner.
    painter.drawText(picture.rect().adjusted(56, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                     QStringLiteral("Mirvane餐饮收银管理系统"));
    return picture;
}

QPixmap logo_picture(int size) {
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(255, 250, 240));
    painter.setPen(QPen(QColor(120, 20, 20), 2));
    painter.drawEllipse(2, 2, size - 4, size - 4);
    painter.drawEllipse(size / 4, size / 4, size / 2, size / 2);
    return picture;
}

}  // namespace

LoginWindow::LoginWindow(QWidget* parent) : QDialog(parent), 外部数据库(std::make_unique<platform::Database>()) {
    setObjectName(QStringLiteral("LoginWindow"));
    setWindowTitle(QStringLiteral("用户登录"));
    setFixedSize(350, 238);

    auto* banner = new QLabel(this);
    banner->setObjectName(QStringLiteral("图片框1"));
    banner->setGeometry(0, 0, 350, 60);
    banner->setPixmap(banner_picture(350, 60));
    auto* logo = new QLabel(this);
    logo->setGeometry(10, 10, 40, 40);
    logo->setPixmap(logo_picture(40));

    struct Row {
        const char* label;
        int top;
    };
    const Row rows[] = {{"帐套名称", 78}, {"用户姓名", 112}, {"用户密码", 146}};
    for (const auto& row : rows) {
        auto* label = new QLabel(QString::fromUtf8(row.label), this);
        label->setGeometry(40, row.top, 70, 24);
    }
    帐套组合框 = new QComboBox(this);
    帐套组合框->setObjectName(QStringLiteral("帐套组合框"));
    帐套组合框->setGeometry(115, 78, 195, 24);
    姓名组合框 = new QComboBox(this);
    姓名组合框->setObjectName(QStringLiteral("姓名组合框"));
    姓名组合框->setGeometry(115, 112, 195, 24);
    密码编辑框 = new QLineEdit(this);
    密码编辑框->setObjectName(QStringLiteral("密码编辑框"));
    密码编辑框->setGeometry(115, 146, 195, 24);
    密码编辑框->setEchoMode(QLineEdit::Password);

    登录按钮 = new QPushButton(QStringLiteral("登录(&L)"), this);
    登录按钮->setObjectName(QStringLiteral("登录按钮"));
    登录按钮->setGeometry(40, 190, 80, 28);
    取消按钮 = new QPushButton(QStringLiteral("取消(&C)"), this);
    取消按钮->setObjectName(QStringLiteral("取消按钮"));
    取消按钮->setGeometry(135, 190, 80, 28);
    配置按钮 = new QPushButton(QStringLiteral("配置(&S)"), this);
    配置按钮->setObjectName(QStringLiteral("配置按钮"));
    配置按钮->setGeometry(230, 190, 80, 28);
    for (auto* button : {登录按钮, 取消按钮, 配置按钮}) platform::take_enter_only_when_focused(button);

    connect(帐套组合框, qOverload<int>(&QComboBox::activated), this, [this] { handle_account_set_changed(); });
    connect(姓名组合框, qOverload<int>(&QComboBox::activated), this, [this] { handle_operator_selected(); });
    connect(密码编辑框, &QLineEdit::returnPressed, this, [this] { handle_password_key(); });
    connect(登录按钮, &QPushButton::clicked, this, [this] { handle_login_click(); });
    connect(取消按钮, &QPushButton::clicked, this, [this] { handle_cancel_click(); });
    connect(配置按钮, &QPushButton::clicked, this, [this] { handle_configure_click(); });

    handle_created();
}

LoginWindow::~LoginWindow() = default;

void LoginWindow::set_configuration_opener(void (*opener)(QWidget*)) { configuration_opener = opener; }

void LoginWindow::handle_created() {
    process_events();
    load_account_sets(account_set_folder());
    if (帐套组合框->count() > 0) 帐套组合框->setCurrentIndex(0);
    connect_account_set();
    select_first_operator();
}

void LoginWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!activated_once_) {
        activated_once_ = true;
        // The zero timer lets the show event finish before the splash starts its own modal loop.
        QTimer::singleShot(0, this, [this] { handle_first_activated(); });
    }
}

void LoginWindow::handle_first_activated() {
    SplashWindow splash(this);
    splash.exec();
}

void LoginWindow::closeEvent(QCloseEvent* event) {
    if (logged_in_) {
        QDialog::closeEvent(event);
        return;
    }
    // Closing the login window any other way ends the program.
    event->accept();
    platform::exit_program(0);
}

void LoginWindow::handle_cancel_click() { platform::exit_program(0); }

void LoginWindow::handle_account_set_changed() { connect_account_set(); }

void LoginWindow::handle_operator_selected() {
    密码编辑框->clear();
    密码编辑框->setFocus();
}

void LoginWindow::handle_password_key() { log_in(); }

void LoginWindow::handle_login_click() { log_in(); }

void LoginWindow::handle_configure_click() {
    if (configuration_opener) configuration_opener(this);
    load_account_sets(account_set_folder());
    // Refilling the empty list makes its first entry current. Clearing the selection forces a new
    // choice, and that choice connects and fills the operator list, which the reload has emptied.
    帐套组合框->setCurrentIndex(-1);
}

void LoginWindow::load_account_sets(const std::string& folder) {
    process_events();
    帐套组合框->clear();
    姓名组合框->clear();
    密码编辑框->clear();
    login_account_sets.clear();
    int number = 0;
    std::string unreadable;
    for (const auto& file : list_account_set_files(folder)) {
        process_events();
        login_account_set_scratch.clear();
        if (!read_account_set_file(file, login_account_set_scratch)) {
            unreadable += "\r\nqcf/" + ss(QFileInfo(qs(file)).fileName());
            continue;
        }
        login_account_set_scratch.number = ++number;
        login_account_sets.push_back(login_account_set_scratch);
        帐套组合框->addItem(qs(login_account_set_scratch.name + "<" + login_account_set_scratch.server + "> "),
                            number);
    }
    // The readable account sets are listed; the operator hears once per
    // opening of this window which files are left out, so that an
    // administrator can replace them.
    if (!unreadable.empty() && !unreadable_files_reported_) {
        unreadable_files_reported_ = true;
        info_box(this, system_title,
                 "您好，以下帐套文件无法读取，未列入帐套名称：" + unreadable +
                     "\r\n请系统管理员用完好的帐套文件替换它，或在“配置”中重新保存该帐套，谢谢！");
    }
}

void LoginWindow::connect_account_set() {
    process_events();
    const int index = 帐套组合框->currentIndex();
    if (index < 0) return;
    const int value = 帐套组合框->itemData(index).toInt();
    if (value == -1) {
        帐套组合框->setCurrentIndex(-1);
        return;
    }
    const AccountSet* chosen = nullptr;
    for (const auto& set : login_account_sets)
        if (set.number == value) chosen = &set;
    if (!chosen || chosen->server.empty()) {
        info_box(this, system_title, "帐套连接文件错误！");
        return;
    }
    // A copy is needed: process_events may run a handler that refills login_account_sets, and
    // chosen would then dangle.
    const AccountSet set = *chosen;
    process_events();
    // Emptied before the attempt, so a failed connection leaves no operators of the former
    // database to choose.
    姓名组合框->clear();
    const std::string server = platform::convert_host_name(set.server);
    // open_account_database is handed only the connection object, so the chosen set is written to
    // the connection file first.
    if (!update_connection_file({std::nullopt, server, set.database, set.user, set.password, set.port, set.type}))
        return;  // the program is ending
    process_events();
    姓名组合框->setEnabled(true);
    密码编辑框->setEnabled(true);
    外部数据库->close();
    if (open_account_database(*外部数据库)) {
        fill_combo_from_query(*外部数据库, 姓名组合框,
                              "select [ID],[USERNAME] as [用户姓名] from list_user_info order by [USERNAME]", {},
                              "用户姓名");
        // Set only after a successful open; a failure leaves the previous type and name in place.
        current_database_type = static_cast<int>(std::trunc(text_to_number(set.type)));
        current_database_name = set.database;
    } else {
        info_box(this, system_title, "数据库连接文件错误！conn");
    }
}

void LoginWindow::select_first_operator() {
    if (姓名组合框->count() > 0) 姓名组合框->setCurrentIndex(0);
    密码编辑框->setFocus();
}

void LoginWindow::log_in() {
    const int index = 姓名组合框->currentIndex();
    if (index < 0) {
        info_box(this, "用户登录", "请选择登录用户，谢谢！");
        return;
    }
    // An operator whose ID was beyond the range of long long has no item
    // data: the record cannot be told apart, so it counts as unreadable.
    const bool id_read = 姓名组合框->itemData(index).isValid();
    auto rs = 外部数据库->query(
        "select [NUMER],[USERNAME],[USERPASS],[USERTYPE] from list_user_info where [USERNAME]=? and [ID]=?;",
        {ss(姓名组合框->itemText(index)), DbValue::integer(combo_item_id(姓名组合框, index))});
    if (!id_read || rs->failed() || rs->is_after_last()) {
        // The operator was deleted after the list was filled, or the query
        // failed: without a record there is nobody to log in, and an empty
        // stored password must not open the main window.
        rs->close_recordset();
        current_user_type.clear();
        current_user_name.clear();
        current_user_number.clear();
        info_box(this, "用户登录", "您好，未能读取所选用户的信息（该用户可能已被删除），请重新选择登录用户，谢谢！");
        return;
    }
    current_user_type = rs->read_field("USERTYPE").text();
    current_user_name = rs->read_field("USERNAME").text();
    current_user_number = rs->read_field("NUMER").text();
    const std::string stored = rs->read_field("USERPASS").text();
    rs->close_recordset();
    if (ss(密码编辑框->text()) == decipher_text(stored, text_cipher_key())) {
        logged_in_ = true;
        open_main_window();
        accept();
        deleteLater();
        return;
    }
    info_box(this, "用户登录", "您好，密码输入错误，请核对后再试，谢谢！");
    密码编辑框->clear();
}

SplashWindow::SplashWindow(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog) {
    setObjectName(QStringLiteral("SplashWindow"));
    setFixedSize(400, 82);
    auto* picture = new QLabel(this);
    picture->setGeometry(0, 0, 400, 82);
    picture->setPixmap(banner_picture(400, 82));
    auto* logo = new QLabel(this);
    logo->setGeometry(8, 21, 40, 40);
    logo->setPixmap(logo_picture(40));
    handle_created();
}

void SplashWindow::handle_created() { process_events(); }

void SplashWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!activated_once_) {
        activated_once_ = true;
        QTimer::singleShot(0, this, [this] { handle_first_activated(); });
    }
}

void SplashWindow::handle_first_activated() {
    process_events();
    // The splash stays for two seconds, then accept ends the exec call in
    // LoginWindow::handle_first_activated.
    platform::delay_ms(2000);
    accept();
}

namespace {
MainWindowMaker& main_window_maker() {
    static MainWindowMaker maker;
    return maker;
}
// The main window the last correct password opened, while it exists.
QPointer<QWidget>& opened_main_window() {
    static QPointer<QWidget> window;
    return window;
}
bool main_window_opened() { return opened_main_window() && opened_main_window()->isVisible(); }
}  // namespace

void set_main_window_maker(MainWindowMaker maker) { main_window_maker() = std::move(maker); }

void open_main_window() {
    if (!main_window_maker()) return;
    QWidget* window = main_window_maker()();
    window->setAttribute(Qt::WA_DeleteOnClose);
    opened_main_window() = window;
}

int start_application() {
    auto* login = new LoginWindow();
    // The window is deleted below, so closing must not delete it while exec is still running.
    login->setAttribute(Qt::WA_DeleteOnClose, false);
    QPointer<LoginWindow> guard(login);
    login->exec();
    // The QPointer turns null if the deleteLater from log_in has already been carried out, which
    // prevents a second delete.
    if (guard) delete guard.data();
    return 0;
}

int program_entry(int argc, char** argv, const std::function<void()>& register_windows) {
    QApplication app(argc, argv);
    platform::use_c_number_format();
    // Standard dialogs (the folder chooser of backup and restore among them)
    // and text-box menus speak the program's language.
    platform::install_qt_translations(QStringLiteral("zh_CN"));
    // Calendars, sizes and dates in standard dialogs: Chinese (China).
    platform::use_default_locale(QStringLiteral("zh_CN"));
    // The mnemonic of a disabled button types nothing into the focused box.
    platform::keep_unused_mnemonics_out_of_widgets();
    init_globals();
    std::atexit(free_globals);
    load_program_settings();
    register_windows();
    const int result = start_application();
    if (!main_window_opened()) return result;
    app.exec();
    return result;
}

}  // namespace core
