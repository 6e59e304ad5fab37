// The login window: pick an account set (which connects to its database and
// lists its operators), check the operator's password, open the main window.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "platform/database.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QLabel;

namespace core {

class LoginWindow : public QDialog {
    Q_OBJECT
public:
    explicit LoginWindow(QWidget* parent = nullptr);
    ~LoginWindow() override;

    QComboBox* 帐套组合框 = nullptr;
    QComboBox* 姓名组合框 = nullptr;
    QLineEdit* 密码编辑框 = nullptr;
    QPushButton* 登录按钮 = nullptr;
    QPushButton* 取消按钮 = nullptr;
    QPushButton* 配置按钮 = nullptr;

    platform::Database& database() { return *外部数据库; }

    void handle_created();
    void handle_first_activated();
    void handle_cancel_click();
    void handle_account_set_changed();
    void handle_operator_selected();
    void handle_password_key();
    void handle_login_click();
    void handle_configure_click();

    // The account-set configuration window registers its opener here.
    static void set_configuration_opener(void (*opener)(QWidget* parent));

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void load_account_sets(const std::string& folder);
    void connect_account_set();
    void select_first_operator();
    void log_in();

    std::unique_ptr<platform::Database> 外部数据库;
    bool activated_once_ = false;
    bool logged_in_ = false;
    bool unreadable_files_reported_ = false;
};

// The start-up picture shown over the login window for 2000 ms.
class SplashWindow : public QDialog {
    Q_OBJECT
public:
    explicit SplashWindow(QWidget* parent = nullptr);
    void handle_created();
    void handle_first_activated();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool activated_once_ = false;
};

// The main window that a correct password opens. The main window lives at
// the program's top, above this folder, which installs its maker at
// start-up; without one a correct password opens nothing.
using MainWindowMaker = std::function<QWidget*()>;
void set_main_window_maker(MainWindowMaker maker);
// Makes the main window (deleted when it closes) and shows nothing itself:
// the window shows itself when created.
void open_main_window();

// Program start: globals, their release at exit, the window registrations
// of the program's top (register_windows), the login window, the message
// loop. Gives the exit code.
int program_entry(int argc, char** argv, const std::function<void()>& register_windows);
int start_application();

}  // namespace core
