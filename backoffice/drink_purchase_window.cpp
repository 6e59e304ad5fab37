/*
 * Runs the purchase dialog over one database connection that its lists, entry form and stock-in
 * share. Picking a drink loads its catalogue values into the form, hidden boxes included, and
 * leaving either quantity box recomputes the other one and the amount. Adding writes a registered
 * line, refills the lines list and resets the form, so the next line needs a new pick. The
 * stock-in copies the listed lines into plain values and hands them to a free function that marks
 * them, raises the stock and books the expense in one transaction. The list is then read again
 * from the database.
 */
#include "backoffice/drink_purchase_window.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <tuple>
#include <vector>

#include "backoffice/drinks_stock.h"
#include "core/database_connection.h"
#include "core/decimal.h"
#include "core/shared_services.h"
#include "core/user_rights.h"
#include "core/window_registry.h"
#include "platform/controls.h"
#include "platform/ui.h"

namespace backoffice {

using core::Decimal;
using platform::DbValue;
using platform::qs;
using platform::ss;

namespace {

using platform::make_list;
using platform::make_label;
using platform::make_edit;
using platform::make_button;

constexpr const char* window_caption = "酒水进货";
constexpr const char* purchase_lines_table = "list_drinks_buy";
constexpr const char* expenses_table = "list_buysh_opgi";
// The two values of HASTORAGE used here: a line is inserted with this one, and the stock-in moves
// it to the one below. The lines list and the stock-in's update both filter on it, so a line that
// has been moved drops out of both.
constexpr const char* registered = "N";
constexpr const char* stocked_in = "Y";

using Column = platform::GridColumn;

Decimal number_of(const QLineEdit* box) { return Decimal::parse(ss(box->text())); }

// Looks the column up by its title, so the titles given to make_list must stay the same as those
// asked for here. A title that isn't found gives an empty text, not an error.
std::string cell(const QTreeWidget* list, const QTreeWidgetItem* item, const char* title) {
    const int column = core::find_grid_column(list, title);
    return column < 0 ? std::string() : ss(item->text(column));
}

// Adds up the column over every row, ticked or not. A missing column gives the same zero as an
// empty list.
Decimal column_sum(const QTreeWidget* list, const char* title) {
    Decimal sum;
    const int column = core::find_grid_column(list, title);
    if (column < 0) return sum;
    for (int i = 0; i < list->topLevelItemCount(); ++i) sum += Decimal::parse(ss(list->topLevelItem(i)->text(column)));
    return sum;
}

// Read anew at each call, so the lines of one stock-in run can carry slightly different times.
DbValue clock_stamp() { return DbValue::timestamp(core::format_datetime(platform::now())); }

}  // namespace

// Builds the three groups, connects the signals and only then calls handle_created, which fills
// the lists and boxes and so needs all of them to exist. Widgets get a parent at creation, and Qt
// deletes them with the dialog; the database connection is held by the unique_ptr instead.
DrinkPurchaseWindow::DrinkPurchaseWindow(QWidget* parent)
    : QDialog(parent), 外部数据库(std::make_unique<platform::Database>()) {
    setObjectName(QStringLiteral("DrinkPurchaseWindow"));
    setWindowTitle(QString::fromUtf8(window_caption));
    setFixedSize(1012, 410);

    分组框1 = new QGroupBox(QStringLiteral("酒水列表"), this);
    分组框1->setObjectName(QStringLiteral("分组框1"));
    分组框1->setGeometry(8, 8, 316, 394);
    make_label(分组框1, "请选择酒水类别：", 8, 22, 100);
    酒水类别组合框 = new QComboBox(分组框1);
    酒水类别组合框->setObjectName(QStringLiteral("酒水类别组合框"));
    酒水类别组合框->setGeometry(110, 22, 140, 24);
    按钮1 = make_button(分组框1, "按钮1", "…", 256, 24, 20, 20);
    按钮2 = make_button(分组框1, "按钮2", "…", 280, 24, 20, 20);
    酒水超级列表框 =
        make_list(分组框1, "酒水超级列表框", {{"UNIT", 0}, {"UNNUBER", 0}, {"酒水名称", 150}, {"进价", 80}, {"单位", 60}});
    酒水超级列表框->setGeometry(8, 54, 300, 332);

    分组框2 = new QGroupBox(QStringLiteral("酒水进货流水"), this);
    分组框2->setObjectName(QStringLiteral("分组框2"));
    分组框2->setGeometry(332, 8, 672, 250);
    // 编号 has width 0 but must stay: the stock-in reads it from the row and uses it to find the
    // line in the table. The other titles read back by name are 类别, 酒水名称, 数量, 单位, 流水号 and 金额.
    酒水进货流水超级框 = make_list(分组框2, "酒水进货流水超级框",
                                   // The serial beside the row's check box.
                                   {{"流水号", 120},
                                    {"日期", 80},
                                    {"类别", 60},
                                    {"编号", 0},
                                    {"酒水名称", 120},
                                    {"数量", 70},
                                    {"单位", 40},
                                    {"金额", 70},
                                    {"已入库", 50}});
    酒水进货流水超级框->setGeometry(8, 20, 656, 222);

    分组框3 = new QGroupBox(QStringLiteral("酒水进货添加 -- [数量为负数时表示退货]"), this);
    分组框3->setObjectName(QStringLiteral("分组框3"));
    分组框3->setGeometry(332, 264, 672, 138);
    make_label(分组框3, "日期", 8, 24, 30);
    进货日期框 = new QDateEdit(分组框3);
    进货日期框->setObjectName(QStringLiteral("进货日期框"));
    进货日期框->setGeometry(40, 24, 110, 24);
    进货日期框->setCalendarPopup(true);
    进货日期框->setDisplayFormat(QStringLiteral("yyyy-M-d"));
    make_label(分组框3, "数量", 160, 24, 30);
    数量编辑框 = make_edit(分组框3, "数量编辑框", 192, 24, 70);
    大单位 = new QLabel(分组框3);
    大单位->setObjectName(QStringLiteral("大单位"));
    大单位->setGeometry(266, 27, 40, 18);
    入库编辑框 = make_edit(分组框3, "入库编辑框", 310, 24, 70);
    单位 = new QLabel(分组框3);
    单位->setObjectName(QStringLiteral("单位"));
    单位->setGeometry(384, 27, 40, 18);
    make_label(分组框3, "小计", 430, 24, 30);
    金额编辑框 = make_edit(分组框3, "金额编辑框", 462, 24, 90);
    make_label(分组框3, "备注", 8, 58, 30);
    备注编辑框 = make_edit(分组框3, "备注编辑框", 40, 58, 512);
    for (QLineEdit* box : {数量编辑框, 入库编辑框, 金额编辑框}) platform::take_whole_text_on_entry(box);

    添加按钮 = make_button(分组框3, "添加按钮", "添加(&A)", 40, 96, 100, 30);
    完成退出按钮 = make_button(分组框3, "完成退出按钮", "入库处理(&O)", 150, 96, 100, 30);
    打印按钮 = make_button(分组框3, "打印按钮", "打印(&P)", 260, 96, 100, 30);
    返回按钮 = make_button(分组框3, "返回按钮", "返回(&C)", 370, 96, 100, 30);

    // These six boxes share one place because none is ever seen. They hold the serial and the
    // picked drink's values between load_selected_drink, the conversions and add_purchase_line.
    编号编辑框 = make_edit(分组框3, "编号编辑框", 560, 58, 100);
    进价编辑框 = make_edit(分组框3, "进价编辑框", 560, 58, 100);
    瓶数编辑框 = make_edit(分组框3, "瓶数编辑框", 560, 58, 100);
    酒类编辑框 = make_edit(分组框3, "酒类编辑框", 560, 58, 100);
    酒编编辑框 = make_edit(分组框3, "酒编编辑框", 560, 58, 100);
    酒名编辑框 = make_edit(分组框3, "酒名编辑框", 560, 58, 100);
    for (QLineEdit* hidden : {编号编辑框, 进价编辑框, 瓶数编辑框, 酒类编辑框, 酒编编辑框, 酒名编辑框}) hidden->hide();

    // QComboBox emits activated only when the user chooses an entry. Refilling the box or
    // selecting an entry from code therefore neither resets the form nor filters the drinks.
    connect(酒水类别组合框, &QComboBox::activated, this, [this] { handle_category_changed(); });
    connect(酒水超级列表框, &QTreeWidget::currentItemChanged, this, [this] { handle_drink_row_change(); });
    // A change of row already loads the drink. Activation is handled as well because a row that is
    // already current sends no change, yet should be loadable again.
    platform::on_row_activated(酒水超级列表框, [this] { handle_drink_double_click(); });
    数量编辑框->installEventFilter(this);
    入库编辑框->installEventFilter(this);
    connect(添加按钮, &QPushButton::clicked, this, [this] { add_purchase_line(); });
    connect(完成退出按钮, &QPushButton::clicked, this, [this] { stock_in_checked_lines(); });
    connect(打印按钮, &QPushButton::clicked, this, [this] { print_purchase_lines(); });
    connect(按钮1, &QPushButton::clicked, this, [this] { open_drink_categories(); });
    connect(按钮2, &QPushButton::clicked, this, [this] { open_drink_admin(); });
    connect(返回按钮, &QPushButton::clicked, this, [this] { handle_return_click(); });

    handle_created();
}

DrinkPurchaseWindow::~DrinkPurchaseWindow() = default;

// Watches the two quantity boxes for focus changes. The event is passed on to the base class in
// each case, so the boxes still handle their focus themselves.
bool DrinkPurchaseWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == 数量编辑框) handle_quantity_got_focus();
        if (watched == 入库编辑框) handle_stock_in_got_focus();
    } else if (event->type() == QEvent::FocusOut) {
        if (watched == 数量编辑框) handle_quantity_lost_focus();
        if (watched == 入库编辑框) handle_stock_in_lost_focus();
    }
    return QDialog::eventFilter(watched, event);
}

void DrinkPurchaseWindow::tell(const std::string& text) { platform::info_box(this, window_caption, text); }

// ---------------------------------------------------------------- lists

void DrinkPurchaseWindow::fill_category_combo() {
    core::fill_combo_from_query(*外部数据库, 酒水类别组合框,
                                "select [ID],[CATEGORY] as [类别] from list_drinks_cate order by [CATEGORY];", {},
                                "类别");
}

void DrinkPurchaseWindow::fill_drinks(const std::string& category) {
    const std::string columns =
        "select [ID],[UNIT],[UNNUBER],[DRINKNAME] as [酒水名称],[UNBUY] as [进价],[BIGUNIT] as [单位] from list_drinks";
    // An empty category means no filter, not drinks with an empty category. A given one is bound
    // as a parameter, so quotes in its name can't break the statement.
    if (category.empty())
        core::fill_grid_from_query(*外部数据库, 酒水超级列表框, columns + " order by [DRINKNAME];", {});
    else
        core::fill_grid_from_query(*外部数据库, 酒水超级列表框, columns + " where [CATEGORY]=? order by [DRINKNAME];",
                                   {category});
}

void DrinkPurchaseWindow::fill_purchase_lines() {
    core::fill_grid_from_query(*外部数据库, 酒水进货流水超级框,
                               "select [ID],[SERIALNUM] as [流水号],[SERIDATE] as [日期],[CATEGORY] as [类别],"
                               "[NUMER] as [编号],[DRINKNAME] as [酒水名称],[AMOUNT] as [数量],[UNIT] as [单位],"
                               "[MONEYSUM] as [金额],[HASTORAGE] as [已入库] from list_drinks_buy where [HASTORAGE]=? "
                               "order by [SERIALNUM];",
                               {registered}, false, true);
}

// ---------------------------------------------------------------- opening and the entry

void DrinkPurchaseWindow::handle_created() {
    // Without a connection the remaining steps are skipped: the lists stay empty and the entry
    // keeps its blank boxes.
    if (!core::open_window_database(*外部数据库)) return;
    fill_category_combo();
    fill_drinks({});
    fill_purchase_lines();
    reset_entry();
}

// Brings the form back to no drink picked, with quantity 1.00 and amount 0.00. The price and units
// boxes keep their old values, but the conversions don't use them while the drinks list has no
// current row. Clearing that row can trigger load_selected_drink, which returns at once when there
// is none.
void DrinkPurchaseWindow::reset_entry() {
    单位->clear();
    大单位->clear();
    酒类编辑框->clear();
    酒编编辑框->clear();
    酒名编辑框->clear();
    备注编辑框->clear();
    数量编辑框->setText(QStringLiteral("1.00"));
    金额编辑框->setText(QStringLiteral("0.00"));
    入库编辑框->setText(QStringLiteral("1.00"));
    进货日期框->setDate(platform::now().date());
    编号编辑框->setText(qs(core::make_serial_number()));
    drink_picked_ = false;
    // No row stays marked in the drinks list, so that picking the same drink
    // again is a change of row and loads it.
    酒水超级列表框->setCurrentItem(nullptr);
    酒水超级列表框->clearSelection();
    数量编辑框->setFocus();
}

void DrinkPurchaseWindow::handle_category_changed() { filter_drinks_by_category(); }

void DrinkPurchaseWindow::filter_drinks_by_category() {
    if (酒水类别组合框->currentIndex() < 0) return;
    // The reset comes before the refill, so values of a drink from the previous category don't
    // stay in the form. It leaves the focus in the quantity box, hence the move to the list at the
    // end.
    reset_entry();
    fill_drinks(ss(酒水类别组合框->currentText()));
    酒水超级列表框->setFocus();
}

void DrinkPurchaseWindow::handle_drink_row_change() { load_selected_drink(); }

void DrinkPurchaseWindow::handle_drink_double_click() { load_selected_drink(); }

void DrinkPurchaseWindow::load_selected_drink() {
    QTreeWidgetItem* row = 酒水超级列表框->currentItem();
    if (row == nullptr) return;
    const long long id = core::grid_row_id(酒水超级列表框, 酒水超级列表框->indexOfTopLevelItem(row));
    // The drink is read afresh, so the form gets the current price and units, not those listed
    // earlier. Both name and ID must match: a drink renamed since the list was filled is not found
    // either.
    auto rs = 外部数据库->query(
        "select [ID],[NUMER],[CATEGORY],[DRINKNAME],[UNIT],[UNBUY],[BIGUNIT],[UNNUBER] from list_drinks "
        "where [DRINKNAME]=? and [ID]=? order by [DRINKNAME];",
        {cell(酒水超级列表框, row, "酒水名称"), DbValue::integer(id)});
    if (rs->is_after_last()) {
        // Deleted from the catalogue since the list was filled: nothing picked.
        rs->close_recordset();
        return;
    }
    单位->setText(qs(rs->read_field("UNIT").text()));
    大单位->setText(qs(rs->read_field("BIGUNIT").text()));
    进价编辑框->setText(qs(rs->read_field("UNBUY").text()));
    酒编编辑框->setText(qs(rs->read_field("NUMER").text()));
    瓶数编辑框->setText(qs(rs->read_field("UNNUBER").text()));
    酒类编辑框->setText(qs(rs->read_field("CATEGORY").text()));
    酒名编辑框->setText(qs(rs->read_field("DRINKNAME").text()));
    rs->close_recordset();
    // The quantity already in the box is kept and the other two follow from it. With 2 typed, 12
    // units per purchase unit and a price of 30, the stock-in box shows 24 and the amount 60.
    const Decimal quantity = number_of(数量编辑框);
    入库编辑框->setText(qs((quantity * number_of(瓶数编辑框)).to_plain_text()));
    金额编辑框->setText(qs((quantity * number_of(进价编辑框)).to_plain_text()));
    drink_picked_ = true;
    数量编辑框->setFocus();
}

void DrinkPurchaseWindow::handle_quantity_got_focus() {
    // Selecting is put off until the event loop runs again, because the mouse press that brings
    // the focus would otherwise place the cursor and drop the selection. The box is the timer's
    // context object, so nothing runs if it is destroyed first.
    QTimer::singleShot(0, 数量编辑框, [box = 数量编辑框] { box->selectAll(); });
}

void DrinkPurchaseWindow::handle_stock_in_got_focus() {
    QTimer::singleShot(0, 入库编辑框, [box = 入库编辑框] { box->selectAll(); });
}

// The quantity leads here: the selling units and the amount are computed from it, overwriting what
// was typed in those boxes. An amount adjusted by hand is therefore lost when the quantity box is
// left again.
void DrinkPurchaseWindow::handle_quantity_lost_focus() {
    if (酒水超级列表框->currentItem() == nullptr) return;
    const Decimal quantity = number_of(数量编辑框);
    入库编辑框->setText(qs((quantity * number_of(瓶数编辑框)).to_plain_text()));
    金额编辑框->setText(qs((quantity * number_of(进价编辑框)).to_plain_text()));
}

// The reverse conversion, from selling units back to purchase units. With 12 units per purchase
// unit and a price of 30, typing 18 gives a quantity of 1.5 and an amount of 45.
void DrinkPurchaseWindow::handle_stock_in_lost_focus() {
    if (酒水超级列表框->currentItem() == nullptr) return;
    const Decimal units = number_of(瓶数编辑框);
    // A drink without units per purchase unit gives no quantity to convert
    // to: the quantity and amount stay as they were.
    if (units.is_zero()) return;
    // The division is done in floating point, so 10 units at 3 per purchase unit give a quantity
    // that is not exact. The stock-in box keeps the 10 as typed, and that is the figure a purchase
    // line stores.
    const Decimal quantity = Decimal::from_double(number_of(入库编辑框).to_double() / units.to_double());
    数量编辑框->setText(qs(quantity.to_plain_text()));
    金额编辑框->setText(qs((quantity * number_of(进价编辑框)).to_plain_text()));
}

// ---------------------------------------------------------------- purchase lines

void DrinkPurchaseWindow::add_purchase_line() {
    if (!core::check_current_right(*外部数据库, core::right_data_operation, this)) return;
    // Both conditions are needed: a row can be current although its drink was not found in the
    // catalogue, and then no values were loaded for it.
    if (酒水超级列表框->currentItem() == nullptr || !drink_picked_) {
        tell("您好，请选择要进货的酒水项目，谢谢！");
        酒水超级列表框->setFocus();
        return;
    }
    // A quantity the database would keep as 0 (0.00004) is no quantity.
    if (number_of(数量编辑框).stores_as_zero()) {
        tell("您好，请输入进货的酒水项目数量，谢谢！");
        数量编辑框->setFocus();
        return;
    }
    // A new serial is drawn at the moment of saving. The one set by the last reset may be old by
    // now if the form was left open.
    编号编辑框->setText(qs(core::make_serial_number()));
    // AMOUNT takes the stock-in box, in selling units, with UNIT to match; the quantity in
    // purchase units is not stored. For 2 purchase units of 12, the line says 24. Category, number
    // and name come from the hidden boxes, so they are those of the drink last loaded.
    const bool stored =
        core::insert_row(*外部数据库, purchase_lines_table,
                         {{"SERIALNUM", ss(编号编辑框->text())},
                          {"SERIDATE", DbValue::date(core::format_date(进货日期框->date()))},
                          {"CATEGORY", ss(酒类编辑框->text())},
                          {"NUMER", ss(酒编编辑框->text())},
                          {"DRINKNAME", ss(酒名编辑框->text())},
                          {"AMOUNT", DbValue::decimal(number_of(入库编辑框).to_plain_text())},
                          {"UNIT", ss(单位->text())},
                          {"MONEYSUM", DbValue::decimal(number_of(金额编辑框).to_plain_text())},
                          {"CREATER", core::current_operator_name()},
                          {"CREATETIME", clock_stamp()},
                          {"HASTORAGE", registered},
                          {"REMARK", ss(备注编辑框->text())}});
    if (!stored) {
        // The entry stays as typed so that the line can be added again.
        tell("您好，酒水进货项目未能保存，请稍后重试，谢谢！");
        return;
    }
    // The refill comes from the database, so it also shows lines registered elsewhere in the
    // meantime.
    fill_purchase_lines();
    reset_entry();
}

StockInRun stock_in_purchase_lines(platform::Database& db, const std::vector<ListedPurchaseLine>& lines,
                                   const std::string& purchase_date) {
    // The ticked lines in the order of their drink's category and name (then
    // their ID), the order in which a settlement locks the same drinks' stock
    // rows: the two never wait for each other crosswise.
    std::vector<const ListedPurchaseLine*> ticked;
    // The pointers refer to elements of the caller's vector, which must stay unchanged until the
    // run ends.
    for (const ListedPurchaseLine& line : lines)
        if (line.ticked) ticked.push_back(&line);
    // The ID comes last in the key, so two lines of the same drink keep a fixed order too. The
    // locking order rests on this comparison: changing the key here means changing it in the
    // settlement as well.
    std::stable_sort(ticked.begin(), ticked.end(), [](const ListedPurchaseLine* a, const ListedPurchaseLine* b) {
        return std::tie(a->stock.category, a->stock.drink_name, a->id) <
               std::tie(b->stock.category, b->stock.drink_name, b->id);
    });

    // The run stands or falls as a whole: the stock, the lines' marks and the
    // expense of their money always agree.
    StockInRun run;
    // Returning false from the body marks the run as failed, at whichever line it happens. The
    // count and the total start at zero inside the body, so running it again would not add to
    // earlier figures.
    run.done = platform::in_one_transaction(db, true, false, [&] {
        run.stocked_elsewhere = 0;
        Decimal total;
        for (const ListedPurchaseLine* line : ticked) {
            // Marked first, and only while still registered: a line that
            // another workstation has stocked in meanwhile is not counted twice.
            if (!core::update_rows(db, purchase_lines_table,
                                   {{"HASTORAGE", stocked_in},
                                    {"MODIFIEDER", core::current_operator_name()},
                                    {"MODIFIETIME", clock_stamp()}},
                                   "[HASTORAGE]=? and [NUMER]=? and [DRINKNAME]=? and [CATEGORY]=? and [ID]=?",
                                   {registered, line->stock.number, line->stock.drink_name, line->stock.category,
                                    DbValue::integer(line->id)}))
                return false;
            // The count belongs to the update just made, so it has to be read before another
            // statement runs on this connection. No row changed means that the line no longer
            // matches the condition; it is skipped and the run goes on.
            if (db.affected_rows() == 0) {
                ++run.stocked_elsewhere;
                continue;
            }
            // Any result other than changed ends the whole run, which also takes back the marks
            // already set on earlier lines.
            if (raise_drink_stock(db, line->stock) != StockChange::changed) return false;
            // Reached only by lines that were marked and stocked in this run. With lines of 100,
            // 50 and 30, the second already stocked in elsewhere, the expense is 130 and
            // stocked_elsewhere is 1. Returns count with their negative money and lower the sum.
            total += Decimal::parse(line->money);
        }
        return core::insert_row(db, expenses_table,
                                {{"SERIALNUM", core::make_serial_number()},
                                 {"SERIDATE", DbValue::date(purchase_date)},
                                 {"CATEGORY", "酒水"},
                                 {"MONEYSUM", DbValue::decimal(total.to_plain_text())},
                                 {"CREATER", core::current_operator_name()},
                                 {"CREATETIME", clock_stamp()},
                                 {"REMARK", "酒水进货支出"}});
    });
    // A failed run may have counted some lines before it stopped. The count is dropped so that it
    // doesn't describe work that was not kept.
    if (!run.done) run.stocked_elsewhere = 0;
    return run;
}

void DrinkPurchaseWindow::stock_in_checked_lines() {
    if (!core::check_current_right(*外部数据库, core::right_data_operation, this)) return;
    if (酒水进货流水超级框->topLevelItemCount() == 0) {
        tell("您好，当前没有要进货入库的酒水项目，谢谢！");
        酒水超级列表框->setFocus();
        return;
    }
    // Every row is copied, with its tick as a flag; the run itself picks out the ticked ones.
    // Working on copies keeps it independent of the list widget.
    std::vector<ListedPurchaseLine> lines;
    for (int i = 0; i < 酒水进货流水超级框->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = 酒水进货流水超级框->topLevelItem(i);
        const auto c = [&](const char* title) { return cell(酒水进货流水超级框, item, title); };
        lines.push_back({item->checkState(0) == Qt::Checked, core::grid_row_id(酒水进货流水超级框, i),
                         StockInLine{c("编号"), c("类别"), c("酒水名称"), c("数量"), c("单位"), c("流水号")},
                         c("金额")});
    }

    // While the run goes on the window takes no input, so that nothing else
    // is written inside it.
    setEnabled(false);
    // The expense gets the date in the entry's date box, not the dates of the lines, which may
    // differ from it and from each other.
    const StockInRun run = stock_in_purchase_lines(*外部数据库, lines, core::format_date(进货日期框->date()));
    setEnabled(true);

    // Refilled whether the run succeeded or not: lines stocked in here or elsewhere disappear, and
    // after a failure the list shows what is really still registered.
    fill_purchase_lines();
    if (!run.done)
        tell("您好，酒水进货入库未能完成，本次入库未执行，请稍后重试，谢谢！");
    else if (run.stocked_elsewhere > 0)
        tell("您好，有" + std::to_string(run.stocked_elsewhere) + "项酒水进货已在其他位置入库，本次未重复入库，谢谢！");
}

void DrinkPurchaseWindow::print_purchase_lines() {
    // Printing asks for the browsing right, while adding and stocking in ask for the data
    // operation right.
    if (!core::check_current_right(*外部数据库, core::right_browse, this)) return;
    if (酒水进货流水超级框->topLevelItemCount() == 0) return;
    // The total covers all listed lines, as the printed list does, and not just the ticked ones.
    const std::string subtitle = "日期：" + core::format_date(进货日期框->date()) + " - 合计：" +
                                 column_sum(酒水进货流水超级框, "金额").to_amount_text();
    core::open_report_print("经营业务-酒水进货", subtitle, this, 酒水进货流水超级框);
}

// ---------------------------------------------------------------- side windows

void DrinkPurchaseWindow::open_drink_categories() {
    // The category is remembered by its text because its position in the box can change when
    // categories are added, renamed or removed.
    const std::string remembered = ss(酒水类别组合框->currentText());
    core::open_window("DrinkCategoryWindow", this);
    fill_category_combo();
    core::select_combo_item_by_text(酒水类别组合框, remembered);
}

void DrinkPurchaseWindow::open_drink_admin() {
    core::open_window("DrinkAdminWindow", this);
    // Reads all drinks again, so that changes made to the catalogue show up in the list.
    fill_drinks({});
}

void DrinkPurchaseWindow::handle_return_click() { close(); }

void register_drink_purchase_windows() {
    // The name is the key by which core::open_window finds a window, so it has to match the text
    // used by callers. This must have run before the first attempt to open the window.
    core::register_window("DrinkPurchaseWindow", core::modal_opener<DrinkPurchaseWindow>());
}

}  // namespace backoffice
