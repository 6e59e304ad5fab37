// The main window: banner, toolbar, menus, status bar, screen lock, exit,
// help and vendor pages, and the live table board with its search strip and
// consumption list. Every other window opens modally from here.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/database.h"

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTimer;
class QToolBar;
class QTreeWidget;

namespace app {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Opens a window by name and gives false when none is registered. The
    // default is core::open_window; tests put a recorder in its place.
    using WindowOpener = std::function<bool(const std::string& name, QWidget* parent)>;
    void set_window_opener(WindowOpener opener);

    // The three data-maintenance items of the menu "数据管理" run operations
    // of the back office, installed here with every window of the program
    // (app::register_all_windows).
    enum class Maintenance { backup, restore, initialise };
    using MaintenanceHandler = std::function<void(MainWindow& window)>;
    static void set_maintenance_handler(Maintenance operation, MaintenanceHandler handler);
    static MaintenanceHandler maintenance_handler(Maintenance operation);

    platform::Database& database() { return *外部数据库; }

    // Shell.
    QWidget* 宽顶横条 = nullptr;
    QLabel* 标志图片 = nullptr;
    QLabel* 标题标签 = nullptr;
    QLabel* 标语标签 = nullptr;
    QLabel* 主_帮助_标签 = nullptr;
    QLabel* 主_公司主页_标签 = nullptr;
    QToolBar* 工作选择_工具条1 = nullptr;
    QFrame* 主细分界_外形框 = nullptr;
    QStatusBar* 状态条1 = nullptr;
    std::array<QLabel*, 4> 状态条1_面板{};
    QCheckBox* 选择框1 = nullptr;
    QTimer* 刷新时钟 = nullptr;

    QMenu* 营业操作菜单 = nullptr;
    QMenu* 支出登记菜单 = nullptr;
    QMenu* 基本资料菜单 = nullptr;
    QMenu* 数据管理菜单 = nullptr;
    QMenu* 帮助系统菜单 = nullptr;
    // Toolbar positions 0..9, separators included.
    std::vector<QAction*> 工具条按钮;

    // Board.
    QWidget* 销货_底图片框1 = nullptr;
    QLineEdit* 销货_关键字 = nullptr;
    QPushButton* 查询按钮 = nullptr;
    QPushButton* 刷新按钮 = nullptr;
    QWidget* 会员_底图片框4 = nullptr;
    QLabel* 会员_人数标签1 = nullptr;
    QLabel* 会员_消费标签1 = nullptr;
    QTabWidget* 选择夹1 = nullptr;
    QListWidget* 超级图表框 = nullptr;
    QTreeWidget* 消费菜品超级框 = nullptr;

    // Shell handlers.
    void handle_created();
    void handle_resized();
    void handle_auto_refresh_click();
    void handle_about_label();
    void handle_home_page_label();
    void handle_toolbar_button(int position);
    void handle_backup_menu();
    void handle_restore_menu();
    void handle_initialise_menu();
    // True when the operator chose to quit (the program is ending).
    bool confirm_exit();
    void lock_until_password();
    void open_help_page();
    void open_vendor_page();
    void load_settings_and_status_bar();
    void activate_todays_bookings();

    // Board handlers.
    void load_table_board();
    void pick_table(int act);
    void search_table(const std::string& text);
    void handle_refresh_click();
    void handle_refresh_timer();
    void show_booking_contact(const std::string& table);

    // The loading flag: the refresh button's tag, "Y" while the board loads.
    bool board_loading() const;
    // Status pictures of the board: 0 free, 1 booked, 2 in use, 3 joined.
    static int status_picture_index(const std::string& status);
    const QIcon& status_picture(int index) const { return status_pictures_.at(index); }

    // The width every status-bar panel takes at a window width.
    static int status_panel_width(int window_width, int panels);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_shell();
    void build_menus();
    void build_toolbar();
    void build_status_bar();
    void build_board();
    void build_status_pictures();
    // Opens a window by name over this one; reloads the board afterwards when asked.
    void open_child_window(const std::string& name, bool reload_board);
    void open_child_window_with_right(const std::string& name, int right);
    void run_maintenance(Maintenance operation);
    void fill_board_once();
    void show_open_table_consumption(const std::string& table);
    void ask_booked_table(const std::string& asked_table);
    void ask_free_table(const std::string& table);
    std::string system_info_item(const std::string& item);
    void set_loading_tag(const char* tag);

    std::unique_ptr<platform::Database> 外部数据库;
    WindowOpener window_opener_;
    std::array<QIcon, 4> status_pictures_;
    bool reload_requested_ = false;
};

// "关于软件": the program's version, closed by its button.
class AboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* parent = nullptr);

    QLabel* 横幅图片 = nullptr;
    QLabel* 图标图片 = nullptr;
    QLabel* 版本标签 = nullptr;
    QFrame* 分界线 = nullptr;
    QPushButton* 按钮1 = nullptr;
};

}  // namespace app
