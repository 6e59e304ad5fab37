/*
 * Joins further tables to one seating and releases them again. The constructor builds the controls
 * and hands over to handle_created, which copies the seating from the globals, opens the window's
 * own connection and fills the list and the combo box. Adding and removing follow one path: let
 * pending events run, read the selection, check the user's right, write, then bring the widgets in
 * line with the database. The decision whether a table can be joined lies with join_table, not
 * with what the combo box offers.
 */
#include "service/add_table_window.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include "core/database_connection.h"
#include "core/globals.h"
#include "core/shared_services.h"
#include "core/user_rights.h"
#include "core/window_registry.h"
#include "platform/controls.h"
#include "platform/ui.h"
#include "service/order_lists.h"
#include "service/seating_model.h"
#include "service/seating_rules.h"

namespace service {

using platform::qs;
using platform::ss;

namespace {
constexpr const char* window_caption = "席桌增加";
}  // namespace

AddTableWindow::AddTableWindow(QWidget* parent)
    : QDialog(parent), 外部数据库(std::make_unique<platform::Database>()) {
    setObjectName(QStringLiteral("AddTableWindow"));
    setWindowTitle(QString::fromUtf8(window_caption));
    setFixedSize(356, 290);

    点菜品点席桌分组框 = new QGroupBox(QStringLiteral("已加席桌浏览区"), this);
    点菜品点席桌分组框->setObjectName(QStringLiteral("点菜品点席桌分组框"));
    点菜品点席桌分组框->setGeometry(8, 6, 340, 212);

    房桌超级框 = new QTreeWidget(点菜品点席桌分组框);
    房桌超级框->setObjectName(QStringLiteral("房桌超级框"));

    platform::keep_without_current_row(房桌超级框);

    platform::fit_columns_to_cells(房桌超级框);
    房桌超级框->setGeometry(10, 20, 320, 182);
    房桌超级框->setRootIsDecorated(false);
    房桌超级框->setHeaderLabels({QStringLiteral("席桌")});
    房桌超级框->setColumnWidth(0, 260);

    标签1 = new QLabel(QStringLiteral("席桌"), this);
    标签1->setObjectName(QStringLiteral("标签1"));
    标签1->setGeometry(12, 231, 32, 18);
    房桌组合框 = new QComboBox(this);
    房桌组合框->setObjectName(QStringLiteral("房桌组合框"));
    房桌组合框->setGeometry(46, 228, 160, 24);
    按钮1 = platform::make_button(this, "按钮1", "…", 208, 230, 20, 20);

    添加按钮 = platform::make_button(this, "添加按钮", "添加(&A)", 170, 256, 84, 28);
    删除按钮 = platform::make_button(this, "删除按钮", "删除(&D)", 262, 256, 84, 28);
    // Enter adds the table chosen in the combo box.
    添加按钮->setDefault(true);

    connect(添加按钮, &QPushButton::clicked, this, [this] { add_table(); });
    connect(删除按钮, &QPushButton::clicked, this, [this] { remove_table(); });
    connect(按钮1, &QPushButton::clicked, this, [this] { open_table_admin(); });

    // Must stay last, because it fills the widgets created above.
    handle_created();
}

AddTableWindow::~AddTableWindow() = default;

void AddTableWindow::handle_created() {
    // Copied into members so that later changes of the globals, by another window for instance,
    // cannot switch this window to a different seating.
    serial_ = core::seating_serial;
    main_table_ = core::seating_table;
    date_ = core::seating_date;
    period_ = core::seating_period;
    // Without a connection the list and the combo box stay empty, and add_table and remove_table
    // then stop at their selection tests.
    if (!core::open_window_database(*外部数据库)) return;
    fill_joined_tables();
    fill_table_combo();
    show_parent_in_caption();
}

void AddTableWindow::show_parent_in_caption() {
    // Puts the main table before the existing title: table 8 gives "[8]-已加席桌浏览区". A second call
    // would add the prefix again, so it runs once, at opening.
    点菜品点席桌分组框->setTitle(qs("[" + main_table_ + "]-") + 点菜品点席桌分组框->title());
}

// Shows only joins of this seating that are still active. remove_table depends on the rows made
// here: it takes the table's name from column 0 and the id from core::row_data_role.
void AddTableWindow::fill_joined_tables() {
    core::fill_grid_from_query(*外部数据库, 房桌超级框,
                               "select [ID],[SOCATEGORY] as [席桌] from list_booking_desk_add "
                               "where [SERIALNUM]=? and [PACATEGORY]=? and [STATUS]=? order by [ID]",
                               {serial_, main_table_, join_active});
}

// Leaves out only the main table. Tables that are occupied or already joined are offered too;
// join_table turns them down when needed.
void AddTableWindow::fill_table_combo() {
    core::fill_combo_from_query(*外部数据库, 房桌组合框,
                                "select [ID],[CATEGORY] as [席桌] from list_xedesk_cate where [CATEGORY]<>? "
                                "order by [ID]",
                                {main_table_}, "席桌");
}

void AddTableWindow::add_table() {
    // Runs before the selection is read, so that a pending click or reload is taken into account.
    platform::process_events();
    // The index is -1 when the combo box is empty or nothing is chosen.
    if (房桌组合框->currentIndex() < 0) return;
    const std::string joined = ss(房桌组合框->currentText());
    if (!core::check_current_right(*外部数据库, core::right_data_operation, this)) return;
    // Only done reaches the reloads at the end; the other results explain themselves and return,
    // leaving the list of joined tables as it was.
    switch (join_table(*外部数据库, serial_, main_table_, joined, date_, period_)) {
        case Claim::done:
            break;
        case Claim::table_taken:
            show_table_taken(this, window_caption, joined, date_, period_);
            房桌组合框->setFocus();
            return;
        case Claim::table_gone:
            platform::info_box(this, window_caption, table_gone_message(joined));
            // The entry just refused no longer matches the database, so the choices are read again
            // before the focus returns to them.
            fill_table_combo();
            房桌组合框->setFocus();
            return;
        // Here the seating is the obstacle and not the chosen table, so the focus is not sent back
        // for another choice.
        case Claim::seating_ended:
            platform::info_box(this, window_caption, seating_ended_text(main_table_));
            return;
        default:
            platform::info_box(this, window_caption,
                               "您好，席桌[" + joined + "]未能加入，请核对后再继续，谢谢！");
            房桌组合框->setFocus();
            return;
    }
    // Read back from the database instead of appending a row by hand, so that the new row carries
    // the id that remove_table needs.
    fill_joined_tables();
    fill_table_combo();
}

void AddTableWindow::remove_table() {
    platform::process_events();
    // Fetched after the event pass, because a handler run there could rebuild the list and delete
    // its items.
    QTreeWidgetItem* row = 房桌超级框->currentItem();
    if (row == nullptr) return;
    const std::string joined = ss(row->text(0));
    const long long id = row->data(0, core::row_data_role).toLongLong();
    if (!core::check_current_right(*外部数据库, core::right_data_operation, this)) return;
    if (!platform::ask_yes_no(this, window_caption, "您好，是否确定删除当前选中席桌？",
                              platform::MessageIcon::Exclamation))
        return;
    // Ending the join comes first; the table is freed only after that succeeded, so a failed
    // removal leaves it with the seating.
    if (!cancel_join(*外部数据库, serial_, main_table_, joined, id)) {
        // The join was not ended (the statement failed, or another
        // workstation changed it meanwhile): its table is left as it is and
        // the list shows what the database holds.
        platform::info_box(this, window_caption,
                           "您好，席桌[" + joined + "]未能删除，请核对后再继续，谢谢！");
        fill_joined_tables();
        fill_table_combo();
        return;
    }
    // Only a table still joined to this seating is freed.
    free_joined_table(*外部数据库, joined, serial_, main_table_);
    fill_table_combo();
    // Takes out the one row without a new query, unlike the failure branch, which reloads the
    // list.
    platform::remove_list_row(房桌超级框, row);
}

void AddTableWindow::open_table_admin() {
    // The text is remembered and not the index, since the table list may have changed: if the
    // first entry is deleted, the third becomes the second.
    const std::string remembered = ss(房桌组合框->currentText());
    core::open_window("TableAdminWindow", this);
    fill_table_combo();
    core::select_combo_item_by_text(房桌组合框, remembered);
}

// Makes the window available by name, the way open_table_admin opens TableAdminWindow.
void register_add_table_windows() {
    core::register_window("AddTableWindow", core::modal_opener<AddTableWindow>());
}

}  // namespace service
