#include "app/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <cmath>
#include <map>

#include "core/database_connection.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/program_settings.h"
#include "core/shared_services.h"
#include "core/text_cipher.h"
#include "core/user_rights.h"
#include "core/window_registry.h"
#include "platform/ui.h"
#include "service/booking_activation.h"

namespace app {

using namespace core;
using platform::process_events;
using platform::qs;
using platform::ss;

namespace {

constexpr int design_width = 780;
constexpr int design_height = 588;
constexpr int banner_height = 66;
constexpr int toolbar_left = 200;
constexpr int refresh_interval_ms = 300000;
constexpr const char* settings_section = "poopendesk";
constexpr const char* auto_refresh_key = "autofresh";

std::map<MainWindow::Maintenance, MainWindow::MaintenanceHandler>& maintenance_handlers() {
    static std::map<MainWindow::Maintenance, MainWindow::MaintenanceHandler> handlers;
    return handlers;
}

QPixmap banner_picture(int width, int height) {
    QPixmap picture(width, height);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(150, 24, 24));
    gradient.setColorAt(1, QColor(232, 128, 36));
    painter.fillRect(picture.rect(), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 28));
    for (int x = width / 3; x < width + height; x += height) painter.drawEllipse(QPoint(x, height), height, height);
    return picture;
}

QPixmap logo_picture(int size) {
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(255, 250, 240));
    painter.setPen(QPen(QColor(120, 20, 20), std::max(1, size / 20)));
    painter.drawEllipse(QRectF(2, 2, size - 4, size - 4));
    painter.drawEllipse(QRectF(size * 0.25, size * 0.25, size * 0.5, size * 0.5));
    // Fork and knife beside the plate.
    painter.setPen(QPen(QColor(120, 20, 20), std::max(1, size / 16), Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(size * 0.14, size * 0.3), QPointF(size * 0.14, size * 0.7));
    painter.drawLine(QPointF(size * 0.86, size * 0.3), QPointF(size * 0.86, size * 0.7));
    return picture;
}

// Toolbar pictures: a coloured tile with a simple sign per task.
QIcon toolbar_picture(int kind) {
    constexpr int size = 32;
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    static const QColor colours[] = {QColor(52, 120, 200), QColor(200, 70, 50), QColor(60, 150, 80),
                                     QColor(150, 90, 180), QColor(220, 150, 30), QColor(90, 90, 90),
                                     QColor(180, 40, 40)};
    painter.setPen(Qt::NoPen);
    painter.setBrush(colours[kind % 7]);
    painter.drawRoundedRect(QRectF(2, 2, size - 4, size - 4), 6, 6);
    painter.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    switch (kind) {
        case 0:  // booking: a calendar
            painter.drawRect(QRectF(8, 10, 16, 14));
            painter.drawLine(QPointF(8, 15), QPointF(24, 15));
            break;
        case 1:  // open table: a plate
            painter.drawEllipse(QRectF(8, 8, 16, 16));
            break;
        case 2:  // purchase: a cart
            painter.drawLine(QPointF(7, 10), QPointF(24, 10));
            painter.drawLine(QPointF(10, 10), QPointF(12, 20));
            painter.drawLine(QPointF(12, 20), QPointF(22, 20));
            painter.drawEllipse(QPointF(13, 24), 1.5, 1.5);
            painter.drawEllipse(QPointF(21, 24), 1.5, 1.5);
            break;
        case 3:  // master data: a list
            for (int y = 10; y <= 22; y += 6) painter.drawLine(QPointF(9, y), QPointF(23, y));
            break;
        case 4:  // analysis: bars
            painter.drawLine(QPointF(10, 24), QPointF(10, 16));
            painter.drawLine(QPointF(16, 24), QPointF(16, 10));
            painter.drawLine(QPointF(22, 24), QPointF(22, 13));
            break;
        case 5:  // help: a question mark
        {
            QFont font = painter.font();
            font.setPixelSize(20);
            font.setBold(true);
            painter.setFont(font);
            painter.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, QStringLiteral("?"));
            break;
        }
        default:  // exit: a door arrow
            painter.drawLine(QPointF(9, 16), QPointF(23, 16));
            painter.drawLine(QPointF(18, 11), QPointF(23, 16));
            painter.drawLine(QPointF(18, 21), QPointF(23, 16));
            break;
    }
    return QIcon(picture);
}

QLabel* make_link_label(QWidget* parent, const char* name, const char* caption) {
    auto* label = new QLabel(QString::fromUtf8(caption), parent);
    label->setObjectName(QString::fromUtf8(name));
    label->setStyleSheet(QStringLiteral("color: white; text-decoration: underline;"));
    label->setCursor(Qt::PointingHandCursor);
    label->setAlignment(Qt::AlignCenter);
    label->setFixedSize(60, 18);
    return label;
}

// Gives the menu shortcuts of a main window precedence over the focus
// widget's own keys. A text box announces Ctrl+X, Ctrl+C, Ctrl+A or Ctrl+Z
// as cut, copy, select all and undo (a shortcut override), which would
// swallow the menu items 退出系统, 初始数据, 关于软件 and 席桌管理 while the
// focus is in the search box. Only widgets of that main window are affected;
// text boxes of other windows keep their editing keys.
class MenuShortcutGuard final : public QObject {
public:
    explicit MenuShortcutGuard(QMainWindow* window) : QObject(window), window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != window_) return false;
        const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
        for (QAction* menu : window_->menuBar()->actions()) {
            if (!menu->menu()) continue;
            for (QAction* item : menu->menu()->actions()) {
                if (!item->shortcut().isEmpty() && item->shortcut() == pressed && item->isEnabled()) {
                    event->ignore();  // not the widget's: the shortcut runs
                    return true;
                }
            }
        }
        return false;
    }

private:
    QMainWindow* window_;
};

// A toolbar button whose drop-down menu was used must be drawn normally
// again once the menu has closed. The press on its arrow runs the menu, and
// while the menu holds the pointer the button never learns that the pointer
// has left it; when the press ends, the window system enters it again as if
// the pointer were still there. The button would stay drawn hovered (raised,
// its white caption on a light panel) until the pointer happened to cross it
// again. This watcher clears that state when the menu closes and ignores the
// stale entry that follows.
class DropDownSettler final : public QObject {
public:
    DropDownSettler(QToolButton* tool, QMenu* menu) : QObject(tool), tool_(tool) {
        tool->installEventFilter(this);
        connect(menu, &QMenu::aboutToHide, this, [this] {
            if (!pressed_) return;  // the menu was opened elsewhere (the menu bar)
            menu_closed_ = true;
            settle();
        });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
                pressed_ = true;
                menu_closed_ = false;
                break;
            case QEvent::MouseButtonRelease:
            case QEvent::MouseMove:  // the pointer really is on the button
                pressed_ = false;
                menu_closed_ = false;
                break;
            case QEvent::Enter:
                if (menu_closed_) {
                    pressed_ = false;
                    menu_closed_ = false;
                    settle();
                    return true;
                }
                break;
            default:
                break;
        }
        return false;
    }

private:
    void settle() {
        if (tool_->isDown()) tool_->setDown(false);
        tool_->setAttribute(Qt::WA_UnderMouse, false);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(tool_, &leave);
        tool_->update();
    }

    QToolButton* tool_;
    bool pressed_ = false;
    bool menu_closed_ = false;
};

}  // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent), 外部数据库(std::make_unique<platform::Database>()) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Mirvane餐饮收银管理系统"));
    window_opener_ = [](const std::string& name, QWidget* owner) { return open_window(name, owner); };
    build_status_pictures();
    build_shell();
    build_menus();
    build_toolbar();
    build_board();
    build_status_bar();
    qApp->installEventFilter(new MenuShortcutGuard(this));
    resize(design_width, design_height);
    handle_resized();
    handle_created();
}

MainWindow::~MainWindow() = default;

void MainWindow::set_window_opener(WindowOpener opener) { window_opener_ = std::move(opener); }

void MainWindow::set_maintenance_handler(Maintenance operation, MaintenanceHandler handler) {
    maintenance_handlers()[operation] = std::move(handler);
}

MainWindow::MaintenanceHandler MainWindow::maintenance_handler(Maintenance operation) {
    auto it = maintenance_handlers().find(operation);
    return it == maintenance_handlers().end() ? MaintenanceHandler{} : it->second;
}

void MainWindow::build_shell() {
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("主窗体客户区"));
    setCentralWidget(client);

    宽顶横条 = new QLabel(client);
    宽顶横条->setObjectName(QStringLiteral("宽顶横条"));
    宽顶横条->setGeometry(0, 0, design_width, banner_height);
    宽顶横条->setAutoFillBackground(true);
    {
        QPalette palette = 宽顶横条->palette();
        palette.setBrush(QPalette::Window, QBrush(banner_picture(1600, banner_height)));
        宽顶横条->setPalette(palette);
    }

    标志图片 = new QLabel(宽顶横条);
    标志图片->setObjectName(QStringLiteral("标志图片"));
    标志图片->setGeometry(8, 8, 50, 50);
    标志图片->setPixmap(logo_picture(50));

    标题标签 = new QLabel(QStringLiteral("Mirvane餐饮"), 宽顶横条);
    标题标签->setObjectName(QStringLiteral("标题标签"));
    标题标签->setGeometry(64, 10, 134, 26);
    标题标签->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: 18px;"));

    标语标签 = new QLabel(QStringLiteral("收银管理 · 用心待客"), 宽顶横条);
    标语标签->setObjectName(QStringLiteral("标语标签"));
    标语标签->setGeometry(64, 38, 134, 18);
    标语标签->setStyleSheet(QStringLiteral("color: #fff3d6; font-size: 11px;"));

    主_帮助_标签 = make_link_label(宽顶横条, "主_帮助_标签", "关于软件");
    主_公司主页_标签 = make_link_label(宽顶横条, "主_公司主页_标签", "公司主页");
    主_帮助_标签->installEventFilter(this);
    主_公司主页_标签->installEventFilter(this);

    工作选择_工具条1 = new QToolBar(宽顶横条);
    工作选择_工具条1->setObjectName(QStringLiteral("工作选择_工具条1"));
    工作选择_工具条1->setGeometry(toolbar_left, 2, 300, 62);
    工作选择_工具条1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    工作选择_工具条1->setIconSize(QSize(32, 32));
    工作选择_工具条1->setMovable(false);
    工作选择_工具条1->setFloatable(false);
    // The captions are white on the banner: hovered and pressed buttons get
    // a tinted panel of their own instead of the style's light one, on which
    // a white caption could not be read.
    工作选择_工具条1->setStyleSheet(QStringLiteral(
        "QToolBar { background: transparent; border: none; }"
        "QToolButton { color: white; background: transparent; border: 1px solid transparent; border-radius: 4px; }"
        "QToolButton:hover { background: rgba(255, 255, 255, 40); border-color: rgba(255, 255, 255, 120); }"
        "QToolButton:pressed, QToolButton:checked { background: rgba(0, 0, 0, 60); "
        "border-color: rgba(255, 255, 255, 120); }"
        "QToolButton[popupMode=\"1\"] { padding-right: 12px; }"
        "QToolButton::menu-button { border: none; width: 12px; }"));

    主细分界_外形框 = new QFrame(client);
    主细分界_外形框->setObjectName(QStringLiteral("主细分界_外形框"));
    主细分界_外形框->setFrameShape(QFrame::HLine);
    主细分界_外形框->setFrameShadow(QFrame::Sunken);
    主细分界_外形框->setGeometry(0, banner_height, design_width, 2);

    刷新时钟 = new QTimer(this);
    刷新时钟->setObjectName(QStringLiteral("刷新时钟"));
    刷新时钟->setInterval(refresh_interval_ms);
    connect(刷新时钟, &QTimer::timeout, this, [this] { handle_refresh_timer(); });
}

void MainWindow::build_menus() {
    struct Item {
        const char* caption;  // nullptr: separator
        const char* shortcut;
        std::function<void()> action;
    };
    auto add_menu = [this](const char* title, const char* name, const std::vector<Item>& items) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(title));
        menu->setObjectName(QString::fromUtf8(name));
        for (const Item& item : items) {
            if (!item.caption) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(QString::fromUtf8(item.caption));
            action->setObjectName(QString::fromUtf8(item.caption));
            if (item.shortcut) action->setShortcut(QKeySequence(QString::fromUtf8(item.shortcut)));
            // Shortcuts work wherever the focus is inside the main window.
            action->setShortcutContext(Qt::WindowShortcut);
            connect(action, &QAction::triggered, this, item.action);
        }
        return menu;
    };
    auto window = [this](const char* name, bool reload) {
        return [this, name, reload] { open_child_window(name, reload); };
    };
    auto with_right = [this](const char* name, int right) {
        return [this, name, right] { open_child_window_with_right(name, right); };
    };

    营业操作菜单 = add_menu("&Y.营业操作", "营业操作菜单",
                            {{"预订席桌", "F2", window("BookingWindow", true)},
                             {"开台点菜", "F3", window("OpenTableOrderWindow", true)},
                             {nullptr, nullptr, {}},
                             {"暂离锁定", "F4", [this] { lock_until_password(); }},
                             {"退出系统", "Ctrl+X", [this] { confirm_exit(); }}});
    支出登记菜单 = add_menu("&C.支出登记", "支出登记菜单",
                            {{"酒水进货", "F5", window("DrinkPurchaseWindow", false)},
                             {"进货支出", "F6", window("PurchaseExpenseWindow", false)},
                             {nullptr, nullptr, {}},
                             {"货品库管", "Ctrl+S", window("GoodsStockWindow", false)}});
    基本资料菜单 = add_menu("&B.基本资料", "基本资料菜单",
                            {{"席桌管理", "Ctrl+Z", window("TableAdminWindow", true)},
                             {nullptr, nullptr, {}},
                             {"菜品管理", "Ctrl+Q", window("DishAdminWindow", false)},
                             {"酒水管理", "Ctrl+D", window("DrinkAdminWindow", false)},
                             {nullptr, nullptr, {}},
                             {"员工信息", "Ctrl+E", window("StaffWindow", false)},
                             {"用户管理", "Ctrl+F", with_right("UserAdminWindow", right_manage_users)},
                             {"企业信息", nullptr, window("CompanyInfoWindow", false)},
                             {nullptr, nullptr, {}},
                             {"会员管理", "Ctrl+M", window("MemberAdminWindow", false)},
                             {"等级分类", "Ctrl+L", window("MemberGradeWindow", false)}});
    数据管理菜单 = add_menu("&D.数据管理", "数据管理菜单",
                            {{"明细查询", "F7", with_right("DetailQueryWindow", right_query)},
                             {"盈亏盘点", "F8", with_right("ProfitLossWindow", right_query)},
                             {"酒水盘点", "F9", with_right("DrinkStocktakeWindow", right_query)},
                             {nullptr, nullptr, {}},
                             {"备份数据", "Ctrl+B", [this] { handle_backup_menu(); }},
                             {"恢复数据", "Ctrl+R", [this] { handle_restore_menu(); }},
                             {"初始数据", "Ctrl+C", [this] { handle_initialise_menu(); }}});
    帮助系统菜单 = add_menu("&H.帮助系统", "帮助系统菜单",
                            {{"帮助主题", "F1", [this] { open_help_page(); }},
                             {"关于软件", "Ctrl+A", [this] { handle_about_label(); }}});
}

void MainWindow::build_toolbar() {
    struct Button {
        const char* caption;  // nullptr: separator
        const char* tooltip;
        int picture;
        QMenu* dropdown;
    };
    const Button buttons[] = {
        {nullptr, nullptr, 0, nullptr},
        {"预订席桌", "客户预订席桌", 0, nullptr},
        {"开台结帐", "客户开台点菜与结帐收银", 1, nullptr},
        {nullptr, nullptr, 0, nullptr},
        {"进货登记", "菜品酒水进货支出登记", 2, 支出登记菜单},
        {"资料配置", "对象资料数据管理", 3, 基本资料菜单},
        {"管理分析", "经营业务统计分析", 4, 数据管理菜单},
        {nullptr, nullptr, 0, nullptr},
        {"软件帮助", "软件帮助", 5, nullptr},
        {"退出系统", "退出系统", 6, nullptr},
    };
    int position = 0;
    for (const Button& button : buttons) {
        if (!button.caption) {
            工具条按钮.push_back(工作选择_工具条1->addSeparator());
            ++position;
            continue;
        }
        QAction* action = 工作选择_工具条1->addAction(toolbar_picture(button.picture), QString::fromUtf8(button.caption));
        action->setObjectName(QStringLiteral("工具条按钮%1").arg(position));
        action->setToolTip(QString::fromUtf8(button.tooltip));
        connect(action, &QAction::triggered, this, [this, position] { handle_toolbar_button(position); });
        if (button.dropdown) {
            // A separate arrow beside the button pops its menu up.
            if (auto* tool = qobject_cast<QToolButton*>(工作选择_工具条1->widgetForAction(action))) {
                tool->setPopupMode(QToolButton::MenuButtonPopup);
                tool->setMenu(button.dropdown);
                new DropDownSettler(tool, button.dropdown);
            }
        }
        工具条按钮.push_back(action);
        ++position;
    }
}

void MainWindow::build_status_bar() {
    状态条1 = new QStatusBar(this);
    状态条1->setObjectName(QStringLiteral("状态条1"));
    状态条1->setSizeGripEnabled(false);
    状态条1->setFixedHeight(22);
    setStatusBar(状态条1);
    // The panels stand at fixed positions of their own so that their widths
    // follow the window width exactly, without taking part in the layout.
    for (int i = 0; i < 4; ++i) {
        auto* panel = new QLabel(状态条1);
        panel->setObjectName(QStringLiteral("状态条1_面板%1").arg(i + 1));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setGeometry(i * 193, 1, 193, 20);
        状态条1_面板[i] = panel;
    }
}

int MainWindow::status_panel_width(int window_width, int panels) {
    if (panels <= 0) return 0;
    const double width = static_cast<double>(window_width - design_width) / panels + 193.5;
    return std::max(0, static_cast<int>(std::trunc(width)));
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    handle_resized();
}

void MainWindow::handle_resized() {
    process_events();
    QWidget* client = centralWidget();
    if (!client || !状态条1) return;
    const int client_width = client->width();
    const int gap = 2;

    宽顶横条->setGeometry(0, 0, client_width, banner_height);
    主细分界_外形框->setGeometry(0, banner_height, client_width, 2);

    const int about_left = 宽顶横条->width() - 主_帮助_标签->width() - gap;
    主_帮助_标签->move(about_left, 4);
    const int home_left = about_left - 主_公司主页_标签->width() - gap;
    主_公司主页_标签->move(home_left, 4);

    const int toolbar_width = std::max(0, home_left - 工作选择_工具条1->x() - gap);
    工作选择_工具条1->setGeometry(工作选择_工具条1->x(), 工作选择_工具条1->y(), toolbar_width, 62);

    const int panel_width = status_panel_width(width(), static_cast<int>(状态条1_面板.size()));
    int left = 0;
    for (QLabel* panel : 状态条1_面板) {
        panel->setFixedWidth(panel_width);
        panel->move(left, 1);
        left += panel_width;
    }

    // The client area ends where the status bar begins.
    const int status_top = client->height();
    const int list_height = 消费菜品超级框->height();
    消费菜品超级框->setGeometry(0, status_top - list_height, client_width, list_height);

    const int tab_top = 选择夹1->y();
    选择夹1->setGeometry(0, tab_top, client_width, std::max(0, 消费菜品超级框->y() - tab_top - 1));

    销货_底图片框1->setGeometry(0, 销货_底图片框1->y(), client_width, 销货_底图片框1->height());
    会员_底图片框4->move(销货_底图片框1->width() - 会员_底图片框4->width(), 0);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == 主_帮助_标签) {
            handle_about_label();
            return true;
        }
        if (watched == 主_公司主页_标签) {
            handle_home_page_label();
            return true;
        }
    }
    if (watched == 销货_关键字 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            search_table(ss(销货_关键字->text()));
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::handle_created() {
    process_events();
    if (!open_window_database(*外部数据库)) return;
    activate_todays_bookings();
    load_table_board();
    load_settings_and_status_bar();
    showMaximized();
}

void MainWindow::activate_todays_bookings() { service::activate_todays_bookings(*外部数据库); }

std::string MainWindow::system_info_item(const std::string& item) {
    return read_field_value(*外部数据库, "list_system_info", "VULTEMALUE", "[ULTEM]=?", {item});
}

void MainWindow::load_settings_and_status_bar() {
    const std::string setting =
        read_setting(settings_section, auto_refresh_key, "0");
    const bool on = std::fabs(text_to_number(setting) - 1) <= 0.0000001;
    选择框1->setChecked(on);
    if (on)
        刷新时钟->start(refresh_interval_ms);
    else
        刷新时钟->stop();

    状态条1_面板[0]->setText(qs("企业名称：" + system_info_item("企业名称")));
    状态条1_面板[1]->setText(qs("角色策略：" + current_user_type));
    状态条1_面板[2]->setText(qs("登录用户：" + current_user_name));
    状态条1_面板[3]->setText(qs("联系电话：" + system_info_item("企业电话")));
}

void MainWindow::handle_auto_refresh_click() {
    const bool on = 选择框1->isChecked();
    if (on)
        刷新时钟->start(refresh_interval_ms);
    else
        刷新时钟->stop();
    if (!write_setting(settings_section, auto_refresh_key, on ? "1" : "0"))
        platform::info_box(this, ss(windowTitle()),
                           "您好，自动刷新设置未能保存到配置文件，下次启动时将按原设置运行，谢谢！");
}

void MainWindow::handle_about_label() { open_child_window("AboutWindow", false); }

void MainWindow::handle_home_page_label() { open_vendor_page(); }

// A page that could not be opened (no browser, or no help file) is reported
// with its place, so that the operator can open it by hand.
void MainWindow::open_help_page() {
    const std::string page = platform::program_path("help/helpme.htm");
    if (platform::system().open_in_browser(page)) return;
    platform::info_box(this, ss(windowTitle()),
                       "您好，帮助主题未能打开：系统中没有可用的浏览器，或帮助文件不存在。\r\n帮助文件：" + page +
                           "\r\n请用浏览器打开该文件，谢谢！");
}

void MainWindow::open_vendor_page() {
    const std::string address = vendor_home_page();
    if (platform::system().open_in_browser(address)) return;
    platform::info_box(this, ss(windowTitle()),
                       "您好，公司主页未能打开：系统中没有可用的浏览器。\r\n网址：" + address + "\r\n谢谢！");
}

void MainWindow::handle_toolbar_button(int position) {
    switch (position) {
        case 1: open_child_window("BookingWindow", true); break;
        case 2: open_child_window("OpenTableOrderWindow", true); break;
        case 4: open_child_window("PurchaseExpenseWindow", false); break;
        case 5: open_child_window("TableAdminWindow", true); break;
        case 6: open_child_window_with_right("DetailQueryWindow", right_query); break;
        case 8: open_help_page(); break;
        case 9: confirm_exit(); break;
        default: break;
    }
}

void MainWindow::open_child_window(const std::string& name, bool reload_board) {
    process_events();
    window_opener_(name, this);
    if (reload_board) load_table_board();
}

void MainWindow::open_child_window_with_right(const std::string& name, int right) {
    if (!check_current_right(*外部数据库, right, this)) return;
    open_child_window(name, false);
}

void MainWindow::run_maintenance(Maintenance operation) {
    auto it = maintenance_handlers().find(operation);
    if (it != maintenance_handlers().end() && it->second) it->second(*this);
}

void MainWindow::handle_backup_menu() { run_maintenance(Maintenance::backup); }
void MainWindow::handle_restore_menu() { run_maintenance(Maintenance::restore); }
void MainWindow::handle_initialise_menu() { run_maintenance(Maintenance::initialise); }

bool MainWindow::confirm_exit() {
    if (!platform::ask_yes_no(this, system_title, "您好，感谢您的使用！\r\n您确定要退出系统吗？",
                              platform::MessageIcon::Question))
        return false;
    刷新时钟->stop();
    platform::exit_program(0);
    return true;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (confirm_exit())
        event->accept();
    else
        event->ignore();
}

void MainWindow::lock_until_password() {
    setEnabled(false);
    const std::string stored = read_field_value(*外部数据库, "list_user_info", "USERPASS", "[NUMER]=? and [USERNAME]=?",
                                                {current_user_number, current_user_name});
    const std::string password = decipher_text(stored, text_cipher_key());
    const std::string prompt = "您好，请输入操作员(管理员)密码：\r\n操作员(管理员)：" + current_user_name;
    for (;;) {
        const auto typed = platform::dialogs().input_text(this, "Mirvane餐饮 - 解除锁定：", prompt, "", true);
        if (typed && *typed == password) break;
    }
    setEnabled(true);
}

AboutWindow::AboutWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutWindow"));
    setWindowTitle(QStringLiteral("关于软件"));
    setFixedSize(400, 260);

    横幅图片 = new QLabel(this);
    横幅图片->setObjectName(QStringLiteral("横幅图片"));
    横幅图片->setGeometry(0, 0, 400, 82);
    {
        QPixmap banner = banner_picture(400, 82);
        QPainter painter(&banner);
        painter.setPen(Qt::white);
        QFont font = painter.font();
        font.setPixelSize(22);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(banner.rect().adjusted(16, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                         QStringLiteral("Mirvane餐饮收银管理系统"));
        painter.end();
        横幅图片->setPixmap(banner);
    }

    图标图片 = new QLabel(this);
    图标图片->setObjectName(QStringLiteral("图标图片"));
    图标图片->setGeometry(24, 104, 40, 40);
    图标图片->setPixmap(logo_picture(40));

    版本标签 = new QLabel(QStringLiteral("版本：2012 Build 22512"), this);
    版本标签->setObjectName(QStringLiteral("版本标签"));
    版本标签->setGeometry(80, 112, 290, 24);

    分界线 = new QFrame(this);
    分界线->setObjectName(QStringLiteral("分界线"));
    分界线->setFrameShape(QFrame::HLine);
    分界线->setFrameShadow(QFrame::Sunken);
    分界线->setGeometry(12, 190, 376, 2);

    按钮1 = new QPushButton(QStringLiteral("确定(&O)"), this);
    按钮1->setObjectName(QStringLiteral("按钮1"));
    按钮1->setGeometry(300, 210, 80, 28);
    按钮1->setDefault(true);
    connect(按钮1, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace app
