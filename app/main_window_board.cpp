// The table-status board of the main window: one picture per dining table,
// the search strip, the detail labels of the picked table and the list of
// what an open table has consumed.
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <cmath>
#include <vector>

#include "app/main_window.h"
#include "core/globals.h"
#include "core/shared_services.h"
#include "core/user_rights.h"
#include "platform/controls.h"
#include "platform/ui.h"
#include "service/seating_model.h"

namespace app {

using namespace core;
using platform::process_events;
using platform::qs;
using platform::ss;

namespace {

// Draws the four status icons, builds the board's widgets and keeps them in step with the
// database. Loading reads list_xedesk_cate into memory and then rebuilds the icon list, tagging
// each item with its row ID; picks and searches use that ID to get from an item to its database
// row and back. Selecting an item, by hand or through the search, ends in pick_table, which reads
// the status afresh and shows either consumption or a booking contact in the same two labels. The
// icons have to be made before the first load, and the widgets before anything that touches the
// loading flag, which is stored on the refresh button.
constexpr int strip_top = 68;
constexpr int strip_height = 32;
constexpr int consumption_height = 150;
constexpr int picture_size = 128;

// Only spaces count as blank: an empty text gives true, while a tab or a line break gives false.
bool is_blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// The centre lies between head and shoulders: at scale 1 the head is a circle of radius 14 whose
// middle is 22 above it, and the body is 52 wide with its base 34 below. The painter is left
// without a pen and with the guest's brush, so a caller that draws lines or outlines afterwards
// must set its own.
void draw_guest(QPainter& painter, QPointF centre, double scale, const QColor& colour) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(centre + QPointF(0, -22 * scale), 14 * scale, 14 * scale);
    QPainterPath body;
    body.moveTo(centre + QPointF(-26 * scale, 34 * scale));
    body.cubicTo(centre + QPointF(-26 * scale, -4 * scale), centre + QPointF(26 * scale, -4 * scale),
                 centre + QPointF(26 * scale, 34 * scale));
    body.closeSubpath();
    painter.drawPath(body);
}

// All coordinates are written for a 128 pixel square and do not follow picture_size, so changing
// that constant alone would crop the drawing or leave it off centre. Later shapes cover earlier
// ones, which is why the table top comes first.
QIcon make_status_picture(int index) {
    QPixmap picture(picture_size, picture_size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The table top under the guests.
    painter.setPen(QPen(QColor(120, 80, 40), 2));
    painter.setBrush(QColor(222, 184, 135));
    painter.drawRoundedRect(QRectF(14, 92, 100, 22), 8, 8);
    switch (index) {
        case 0: {  // free: a guest crossed out
            draw_guest(painter, QPointF(64, 56), 1.0, QColor(170, 170, 170));
            painter.setPen(QPen(QColor(210, 30, 30), 7, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(30, 24), QPointF(98, 92));
            painter.drawLine(QPointF(98, 24), QPointF(30, 92));
            break;
        }
        case 1: {  // booked: a guest with a clock
            draw_guest(painter, QPointF(54, 58), 1.0, QColor(40, 110, 200));
            painter.setPen(QPen(QColor(60, 60, 60), 3));
            painter.setBrush(QColor(255, 248, 200));
            painter.drawEllipse(QPointF(96, 34), 22, 22);
            painter.drawLine(QPointF(96, 34), QPointF(96, 20));
            painter.drawLine(QPointF(96, 34), QPointF(107, 40));
            break;
        }
        case 2: {  // in use: two guests
            // At scale 0.9 each body is 46.8 wide, so the two reach from 20.6 to 67.4 and from
            // 60.6 to 107.4: they overlap slightly, with the second guest in front.
            draw_guest(painter, QPointF(44, 58), 0.9, QColor(200, 80, 40));
            draw_guest(painter, QPointF(84, 58), 0.9, QColor(230, 140, 40));
            break;
        }
        default: {  // joined: a guest with a small coloured emblem
            draw_guest(painter, QPointF(54, 58), 1.0, QColor(60, 150, 80));
            painter.setPen(QPen(Qt::white, 2));
            painter.setBrush(QColor(150, 60, 190));
            QPolygonF diamond;
            diamond << QPointF(98, 14) << QPointF(116, 32) << QPointF(98, 50) << QPointF(80, 32);
            painter.drawPolygon(diamond);
            break;
        }
    }
    return QIcon(picture);
}

}  // namespace

// The array position is the link to status_picture_index: position 0 has to hold the free picture,
// 3 the joined one. The board's items take their icons from here.
void MainWindow::build_status_pictures() {
    for (int i = 0; i < 4; ++i) status_pictures_[i] = make_status_picture(i);
}

// A status that matches none of the three comparisons counts as in use, so the result is within 0
// to 3 and can index status_pictures_ directly.
int MainWindow::status_picture_index(const std::string& status) {
    if (status == service::table_free) return 0;
    if (status == service::table_booked) return 1;
    if (status == service::table_joined) return 3;
    return 2;
}

// The central widget must exist before this runs, as it becomes the parent of the strip, the tabs
// and the consumption list. Qt's parent chain owns the widgets, so the member pointers are never
// deleted by hand. Positions are fixed: the strip covers 68 to 100, the tabs 100 to 390 and the
// consumption list 400 to 550.
void MainWindow::build_board() {
    QWidget* client = centralWidget();

    销货_底图片框1 = new QWidget(client);
    销货_底图片框1->setObjectName(QStringLiteral("销货_底图片框1"));
    销货_底图片框1->setGeometry(0, strip_top, 780, strip_height);

    auto* search_caption = new QLabel(QStringLiteral("席桌/客户："), 销货_底图片框1);
    search_caption->setObjectName(QStringLiteral("关键字标签"));
    search_caption->setGeometry(8, 7, 72, 18);

    销货_关键字 = new QLineEdit(销货_底图片框1);
    销货_关键字->setObjectName(QStringLiteral("销货_关键字"));
    销货_关键字->setGeometry(80, 5, 140, 22);
    // Events for the search field pass through MainWindow::eventFilter before the field itself
    // handles them.
    销货_关键字->installEventFilter(this);

    查询按钮 = new QPushButton(QStringLiteral("查询"), 销货_底图片框1);
    查询按钮->setObjectName(QStringLiteral("查询按钮"));
    查询按钮->setGeometry(226, 4, 60, 24);
    connect(查询按钮, &QPushButton::clicked, this, [this] { search_table(ss(销货_关键字->text())); });

    刷新按钮 = new QPushButton(QStringLiteral("刷新"), 销货_底图片框1);
    刷新按钮->setObjectName(QStringLiteral("刷新按钮"));
    刷新按钮->setGeometry(290, 4, 60, 24);
    set_loading_tag("");
    connect(刷新按钮, &QPushButton::clicked, this, [this] { handle_refresh_click(); });

    选择框1 = new QCheckBox(QStringLiteral("自动刷新"), 销货_底图片框1);
    选择框1->setObjectName(QStringLiteral("选择框1"));
    选择框1->setGeometry(362, 6, 90, 20);
    // The clicked signal comes from the operator's action and not from setChecked, so code that
    // sets the box does not run this handler.
    connect(选择框1, &QCheckBox::clicked, this, [this] { handle_auto_refresh_click(); });

    会员_底图片框4 = new QWidget(销货_底图片框1);
    会员_底图片框4->setObjectName(QStringLiteral("会员_底图片框4"));
    会员_底图片框4->setGeometry(780 - 240, 0, 240, strip_height);
    会员_人数标签1 = new QLabel(QStringLiteral("0"), 会员_底图片框4);
    会员_人数标签1->setObjectName(QStringLiteral("会员_人数标签1"));
    会员_人数标签1->setGeometry(4, 6, 108, 20);
    会员_消费标签1 = new QLabel(QStringLiteral("0.00"), 会员_底图片框4);
    会员_消费标签1->setObjectName(QStringLiteral("会员_消费标签1"));
    会员_消费标签1->setGeometry(118, 6, 118, 20);
    for (QLabel* label : {会员_人数标签1, 会员_消费标签1}) {
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setAlignment(Qt::AlignCenter);
    }

    选择夹1 = new QTabWidget(client);
    选择夹1->setObjectName(QStringLiteral("选择夹1"));
    选择夹1->setGeometry(0, strip_top + strip_height, 780, 290);
    // The page is created without a parent; addTab below hands it to the tab widget, which then
    // owns it.
    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("席桌状态页"));
    auto* page_layout = new QHBoxLayout(page);
    page_layout->setContentsMargins(0, 0, 0, 0);
    超级图表框 = new QListWidget(page);
    超级图表框->setObjectName(QStringLiteral("超级图表框"));
    platform::keep_without_current_row(超级图表框);
    超级图表框->setViewMode(QListView::IconMode);
    超级图表框->setIconSize(QSize(picture_size, picture_size));
    // Each cell is 160 by 168, leaving 32 pixels beside the picture and 40 in height for the
    // caption, which may wrap.
    超级图表框->setGridSize(QSize(picture_size + 32, picture_size + 40));
    超级图表框->setMovement(QListView::Static);
    超级图表框->setResizeMode(QListView::Adjust);
    超级图表框->setUniformItemSizes(true);
    超级图表框->setWordWrap(true);
    超级图表框->setSelectionMode(QAbstractItemView::SingleSelection);
    超级图表框->setLayoutMode(QListView::SinglePass);
    page_layout->addWidget(超级图表框);
    选择夹1->addTab(page, QStringLiteral("席桌状态"));
    // This fires for mouse, keyboard and setCurrentItem alike, and also when the list is cleared
    // while an item is current. In that last case pick_table finds no item and just empties the
    // details, so a reload leaves no stale ones behind.
    connect(超级图表框, &QListWidget::currentItemChanged, this, [this] { pick_table(0); });
    platform::on_row_activated(超级图表框, [this] { pick_table(1); });

    消费菜品超级框 = new QTreeWidget(client);
    消费菜品超级框->setObjectName(QStringLiteral("消费菜品超级框"));

    platform::keep_without_current_row(消费菜品超级框);

    platform::fit_columns_to_cells(消费菜品超级框);
    消费菜品超级框->setRootIsDecorated(false);
    消费菜品超级框->setUniformRowHeights(true);
    消费菜品超级框->header()->setStretchLastSection(false);
    // These titles equal the aliases selected in show_open_table_consumption, which also looks up
    // two of them by name for its totals, so a rename must be made in both places. The widths add
    // up to 690 of the list's 780 pixels; the last column is not stretched over the rest.
    const std::pair<const char*, int> columns[] = {{"席桌", 80},   {"服务员", 60}, {"类别", 60},  {"酒菜名称", 150},
                                                   {"单价", 50},   {"数量", 50},   {"金额", 70},  {"折扣", 40},
                                                   {"折后价", 70}, {"是否结帐", 60}};
    QStringList titles;
    for (const auto& column : columns) titles << QString::fromUtf8(column.first);
    消费菜品超级框->setHeaderLabels(titles);
    for (int c = 0; c < static_cast<int>(std::size(columns)); ++c)
        消费菜品超级框->setColumnWidth(c, columns[c].second);
    消费菜品超级框->setGeometry(0, 400, 780, consumption_height);
}

// A button that has no such property yet reads as an empty text and therefore as not loading.
bool MainWindow::board_loading() const { return 刷新按钮->property("tag").toString() == QStringLiteral("Y"); }

void MainWindow::set_loading_tag(const char* tag) { 刷新按钮->setProperty("tag", QString::fromUtf8(tag)); }

// Guards against re-entry, since fill_board_once lets events run and a timer tick or click among
// them can call this again. Such calls merge: three requests during one pass cause a single
// further pass.
void MainWindow::load_table_board() {
    if (board_loading()) {
        // A load is running (this request came from an event it let run): it
        // is not started inside the running one, but the running one starts
        // over once it has finished, so that the board ends up current.
        reload_requested_ = true;
        return;
    }
    set_loading_tag("Y");
    do {
        // Cleared before the pass, not after it, so that a request arriving while the rows are
        // read survives until the loop condition.
        reload_requested_ = false;
        fill_board_once();
    } while (reload_requested_);
    set_loading_tag("");
}

void MainWindow::fill_board_once() {
    // Pending events run before the load; a tick or a click among them finds
    // the loading flag set.
    process_events();
    struct BoardRow {
        QString caption;
        int picture;
        long long id;
    };
    std::vector<BoardRow> rows;
    {
        // While the rows are read, events still run now and then; the board
        // itself is rebuilt afterwards in one go, so that no event pass lays
        // it out or paints it half filled.
        platform::EventPacer pacer;
        // Ordering by ID keeps each table at the same place on the board from one load to the
        // next.
        auto rs = 外部数据库->query("select [ID],[STATUS],[CATEGORY],[DESKINFO] from list_xedesk_cate order by [ID];");
        for (; !rs->is_after_last(); rs->move_next()) {
            std::string caption = rs->read_field("CATEGORY").text();
            const std::string info = rs->read_field("DESKINFO").text();
            // A table "A1" with the note "window" is captioned "A1(window)"; with a blank note it
            // stays "A1".
            if (!is_blank(info)) caption += "(" + info + ")";
            rows.push_back({qs(caption), status_picture_index(rs->read_field("STATUS").text()),
                            core::row_id_of(rs->read_field("ID")).value_or(0)});
            pacer.tick();
        }
        rs->close_recordset();
    }
    // No events run while the items go in: the board is laid out and
    // painted once, when the load has returned to the event loop.
    超级图表框->clear();
    // The list takes ownership of each added item and deletes it on the next clear, so no item
    // pointer may be kept across a load.
    for (const BoardRow& row : rows) {
        auto* item = new QListWidgetItem(status_pictures_[row.picture], row.caption);
        item->setData(row_data_role, QVariant::fromValue<qlonglong>(row.id));
        超级图表框->addItem(item);
    }
}

// Bookings are activated first so that the load after it reads any status this changes. During a
// running load the second call only asks for another pass.
void MainWindow::handle_refresh_click() {
    activate_todays_bookings();
    load_table_board();
}

void MainWindow::handle_refresh_timer() {
    activate_todays_bookings();
    load_table_board();
}

void MainWindow::show_open_table_consumption(const std::string& table) {
    // The items of the table's open seatings, found from those seatings (by
    // their status) rather than by testing every item ever ordered: the
    // settled years of items are never read.
    fill_grid_from_query(
        *外部数据库, 消费菜品超级框,
        "select g.[ID],g.[SERIALNUM],g.[BODATE],g.[CATEGORY] as [席桌],g.[WAITER] as [服务员],g.[BTYPE] as [类别],"
        "g.[BNAME] as [酒菜名称],g.[BPRICE] as [单价],g.[BNUMER] as [数量],g.[BTOTAL] as [金额],"
        "g.[BREBATE] as [折扣],g.[BPRICEAD] as [折后价],g.[CHECKOUT] as [是否结帐] from list_booking_desk_grd g "
        "where g.[CATEGORY]=? and g.[SERIALNUM] in (select b.[SERIALNUM] from list_booking_desk b where "
        "b.[STATUS]=? and b.[CATEGORY]=?) order by g.[SERIALNUM],g.[ID];",
        {table, service::seating_open, table});
    // The totals are taken from the filled grid, not from a second query, so they agree with the
    // rows on display. Columns are found by name because the query selects three fields ahead of
    // the ten titled ones.
    会员_人数标签1->setText(qs(format_amount(sum_grid_column(消费菜品超级框, find_grid_column(消费菜品超级框, "数量")))));
    会员_消费标签1->setText(
        qs(format_amount(sum_grid_column(消费菜品超级框, find_grid_column(消费菜品超级框, "折后价")))));
}

// The two labels that otherwise carry quantity and amount show the customer's name and phone here,
// taken from the first matching booking.
void MainWindow::show_booking_contact(const std::string& table) {
    auto rs = 外部数据库->query(
        "select [LANAME],[PHONE] from list_booking_desk where [STATUS]=? and [CATEGORY]=? order by [CATEGORY];",
        {service::seating_booked, table});
    会员_人数标签1->setText(qs(rs->read_field("LANAME").text()));
    会员_消费标签1->setText(qs(rs->read_field("PHONE").text()));
    rs->close_recordset();
}

// The name asked about can differ from current_table. If T5 is joined to the booked T2, the
// question names T5, which the operator picked, while current_table already holds T2.
void MainWindow::ask_booked_table(const std::string& asked_table) {
    const bool open = platform::ask_yes_no(
        this, "开台退席 - [" + asked_table + "]",
        "您好，席桌[" + asked_table + "]为预订状态！\r\n开台请单击[是]，退订请单击[否]！",
        platform::MessageIcon::Information);
    open_child_window(open ? "OpenTableOrderWindow" : "BookingWindow", true);
}

void MainWindow::ask_free_table(const std::string& table) {
    const bool open = platform::ask_yes_no(this, "开台订席 - [" + table + "]",
                                           "您好，席桌[" + table + "]为空置状态！\r\n开台请单击[是]，预订请单击[否]！",
                                           platform::MessageIcon::Information);
    open_child_window(open ? "OpenTableOrderWindow" : "BookingWindow", true);
}

// With act 0 only the details are shown; with act 1 the matching window or question follows.
// open_child_window receives no table name, so the pick is carried by current_table, which is set
// before a window opens and emptied on every way out.
void MainWindow::pick_table(int act) {
    current_table.clear();
    消费菜品超级框->clear();
    会员_人数标签1->clear();
    会员_消费标签1->clear();
    QListWidgetItem* item = 超级图表框->currentItem();
    if (!item) return;

    // The status is read again by ID instead of being inferred from the icon, which may be out of
    // date if another workstation has changed the table since the last load.
    auto rs = 外部数据库->query("select [STATUS],[CATEGORY],[PACATEGORY] from list_xedesk_cate where [ID]=?;",
                                {DbValue::integer(item->data(row_data_role).toLongLong())});
    // Local copies are needed because opening a window below reloads the board, which deletes the
    // picked item.
    const std::string status = rs->read_field("STATUS").text();
    const std::string table = rs->read_field("CATEGORY").text();
    const std::string main_table = rs->read_field("PACATEGORY").text();
    rs->close_recordset();
    current_table = table;

    if (status == service::table_in_use) {
        show_open_table_consumption(table);
        if (act == 1) open_child_window("OpenTableOrderWindow", true);
    } else if (status == service::table_booked) {
        show_booking_contact(table);
        if (act == 1) ask_booked_table(table);
    } else if (status == service::table_joined) {
        // A joined table works through the seating of its main table.
        current_table = main_table;
        // The main table's status decides what happens. If it is neither in use nor booked, the
        // details stay empty and act 1 opens nothing.
        const std::string main_status =
            read_field_value(*外部数据库, "list_xedesk_cate", "STATUS", "[CATEGORY]=?", {main_table});
        if (main_status == service::table_in_use) {
            show_open_table_consumption(main_table);
            if (act == 1) open_child_window("OpenTableOrderWindow", true);
        } else if (main_status == service::table_booked) {
            show_booking_contact(main_table);
            if (act == 1) ask_booked_table(table);
        }
    } else if (act == 1) {
        ask_free_table(table);
    }
    current_table.clear();
}

// Looks for an exact table name, or for the customer name or phone of a booked or open seating.
// When several tables fit, the first by table name is taken. A blank text ends the search before
// the right is checked.
void MainWindow::search_table(const std::string& text) {
    if (is_blank(text)) return;
    if (!check_current_right(*外部数据库, right_query, this)) return;
    auto rs = 外部数据库->query(
        "select [ID],[CATEGORY] from list_xedesk_cate where [CATEGORY]=? or [CATEGORY] in (select [CATEGORY] from "
        "list_booking_desk where ([STATUS]=? or [STATUS]=?) and ([CATEGORY]=? or [LANAME]=? or [PHONE]=?)) "
        "order by [CATEGORY];",
        {text, service::seating_booked, service::seating_open, text, text, text});
    const bool found = !rs->is_after_last();
    // The ID falls back to 0, the same value fill_board_once gives a row without one, so found has
    // to be tested separately or an empty result could match such an item.
    const long long id = core::row_id_of(rs->read_field("ID")).value_or(0);
    rs->close_recordset();

    QListWidgetItem* match = nullptr;
    if (found) {
        // The board may be older than the query's answer: a table added since the last load has an
        // ID but no item, and is then treated like a search without a result.
        for (int row = 0; row < 超级图表框->count() && !match; ++row)
            if (超级图表框->item(row)->data(row_data_role).toLongLong() == id) match = 超级图表框->item(row);
    }
    if (!match) {
        // Dropping the current item triggers pick_table through the change signal, which empties
        // the details of the table picked before.
        超级图表框->setCurrentItem(nullptr);
        超级图表框->clearSelection();
        return;
    }
    if (超级图表框->currentItem() == match) {
        // Already current: no change event comes, so show its details afresh.
        match->setSelected(true);
        超级图表框->scrollToItem(match);
        pick_table(0);
        return;
    }
    // The change signal runs pick_table(0) within this call, so calling it here as well would
    // query everything twice.
    超级图表框->setCurrentItem(match);
    超级图表框->scrollToItem(match);
}

}  // namespace app
