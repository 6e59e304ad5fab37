/*
 * Shows the goods store's stock and registers goods that come in or go out. The constructor builds
 * and connects the controls, then handle_created opens the database and fills the combos and the
 * stock list; picking a stock row loads its movements into the lower list. add_stock_movement
 * checks the entry, leaves the writing to record_goods_movement and then reads the stock list
 * afresh. Goods number and name together tie a stock row to its movements, so both travel through
 * the entry and the queries. The methods share one database connection, which has to be open
 * before they query it.
 */
#include "backoffice/goods_stock_window.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "backoffice/goods_stock.h"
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

using platform::make_label;
using platform::make_edit;
using platform::make_button;

constexpr const char* message_title = "货品库管";
// The alias is the column title that fill_goods_combo passes along with this query, so the two
// have to be changed together. The ID comes back later through combo_item_id, to find the chosen
// row again.
constexpr const char* goods_query = "select [ID],[CATEGORY] as [类别] from list_buyshop_cate order by [CATEGORY];";
constexpr const char* unit_query = "select [ID],[UNITNAME] as [单位] from list_dishes_unit order by [UNITNAME];";

// Builds a read-only list from pairs of title and width. The titles matter beyond display: cell
// and print_stock find their columns by them, so a title changed in the constructor has to be
// changed in those lookups too.
QTreeWidget* make_list(QWidget* parent, const char* name, const std::vector<std::pair<const char*, int>>& columns,
                       const QRect& geometry) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QString::fromUtf8(name));
    platform::keep_without_current_row(list);
    platform::fit_columns_to_cells(list);
    list->setGeometry(geometry);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QStringList titles;
    for (const auto& c : columns) titles << QString::fromUtf8(c.first);
    list->setHeaderLabels(titles);
    // Widths come after the labels, because setting the labels is what creates the columns; before
    // that a new tree widget has a single one.
    for (size_t i = 0; i < columns.size(); ++i) list->setColumnWidth(static_cast<int>(i), columns[i].second);
    return list;
}

QComboBox* make_combo(QWidget* parent, const char* name, int x, int y, int w) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromUtf8(name));
    combo->setGeometry(x, y, w, 24);
    platform::make_editable_passing_enter(combo);
    return combo;
}

// Text of a row's cell, looked up by column title so that reordering the columns does not matter.
// An unknown title or a null row gives an empty string.
std::string cell(const QTreeWidget* list, const QTreeWidgetItem* row, const char* title) {
    const int column = core::find_grid_column(list, title);
    return column < 0 || !row ? std::string() : ss(row->text(column));
}

}  // namespace

GoodsStockWindow::GoodsStockWindow(QWidget* parent)
    : QDialog(parent), 外部数据库(std::make_unique<platform::Database>()) {
    setObjectName(QStringLiteral("GoodsStockWindow"));
    setWindowTitle(QStringLiteral("货品出入库"));
    setFixedSize(680, 490);

    分组框1 = new QGroupBox(QStringLiteral("提示 -- [添加库存时录入数量为负数时表示货品出库]"), this);
    分组框1->setObjectName(QStringLiteral("分组框1"));
    分组框1->setGeometry(8, 8, 664, 370);
    // The serial and goods numbers are twelve-digit record numbers: their
    // columns show them whole, the movements' remark gives up the room.
    货品库存超级框 = make_list(分组框1, "货品库存超级框",
                               {{"编号", 100}, {"货品", 160}, {"数量", 80}, {"单位", 60}, {"备注", 160}},
                               QRect(8, 20, 648, 166));
    库存流水超级框 = make_list(分组框1, "库存流水超级框",
                               {{"流水", 100}, {"日期", 80}, {"编号", 100}, {"货品", 100}, {"入库", 60}, {"出库", 60},
                                {"单位", 40}, {"备注", 60}},
                               QRect(8, 194, 648, 168));

    make_label(this, "编号", 12, 390, 30);
    编号编辑框 = make_edit(this, "编号编辑框", 44, 390, 110);
    // The number is not typed: it comes from the goods item chosen, or is generated when the
    // movement is registered.
    编号编辑框->setEnabled(false);
    make_label(this, "货品", 166, 390, 30);
    货品组合框 = make_combo(this, "货品组合框", 198, 390, 130);
    按钮1 = make_button(this, "按钮1", "…", 330, 392, 20, 20);
    make_label(this, "数量", 360, 390, 30);
    数量编辑框 = make_edit(this, "数量编辑框", 392, 390, 80);
    platform::take_whole_text_on_entry(数量编辑框);
    数量单位框 = make_combo(this, "数量单位框", 474, 390, 70);
    按钮2 = make_button(this, "按钮2", "…", 546, 392, 20, 20);
    make_label(this, "备注", 12, 424, 30);
    备注编辑框 = make_edit(this, "备注编辑框", 44, 424, 500);

    添加按钮 = make_button(this, "添加按钮", "添加(&A)", 584, 388, 80, 28);
    // Enter registers the movement typed.
    添加按钮->setDefault(true);
    打印按钮 = make_button(this, "打印按钮", "打印(&P)", 584, 422, 80, 28);

    // Qt emits activated when the user picks an item, not when code sets the index, so reset_entry
    // and the refills do not look up a number or move the focus.
    connect(货品组合框, qOverload<int>(&QComboBox::activated), this, [this] { handle_goods_changed(); });
    connect(货品库存超级框, &QTreeWidget::currentItemChanged, this, [this] { show_movements_of_selected(); });
    connect(添加按钮, &QPushButton::clicked, this, [this] { add_stock_movement(); });
    connect(打印按钮, &QPushButton::clicked, this, [this] { print_stock(); });
    connect(按钮1, &QPushButton::clicked, this, [this] { open_expense_categories(); });
    connect(按钮2, &QPushButton::clicked, this, [this] { open_unit_list(); });

    // Runs last, since it fills the controls created above and relies on the connections already
    // being in place.
    handle_created();
}

GoodsStockWindow::~GoodsStockWindow() = default;

void GoodsStockWindow::fill_goods_combo() { core::fill_combo_from_query(*外部数据库, 货品组合框, goods_query, {}, "类别"); }

void GoodsStockWindow::fill_unit_combo() { core::fill_combo_from_query(*外部数据库, 数量单位框, unit_query, {}, "单位"); }

void GoodsStockWindow::fill_stock_list() {
    core::fill_grid_from_query(*外部数据库, 货品库存超级框,
                               "select [ID],[NUMER] as [编号],[SHOPNAME] as [货品],[AMOUNT] as [数量],[UNIT] as [单位],"
                               "[REMARK] as [备注] from list_shopgi_num order by [NUMER];",
                               {});
}

// When the database does not open, the window still appears, with its combos and lists unfilled.
void GoodsStockWindow::handle_created() {
    if (!core::open_window_database(*外部数据库)) return;
    fill_goods_combo();
    fill_unit_combo();
    fill_stock_list();
    reset_entry();
}

void GoodsStockWindow::reset_entry() {
    编号编辑框->clear();
    备注编辑框->clear();
    数量编辑框->setText(QStringLiteral("0.00"));
    // Preselects the first unit, or nothing when the unit list is empty.
    数量单位框->setCurrentIndex(数量单位框->count() > 0 ? 0 : -1);
    // The combo is editable and may hold a typed name that is no item, so the text is cleared as
    // well as the index.
    货品组合框->setCurrentIndex(-1);
    货品组合框->setEditText(QString());
}

void GoodsStockWindow::handle_goods_changed() {
    const int index = 货品组合框->currentIndex();
    if (index >= 0) {
        // Name and ID must both match. The combo holds the names as they were when it was filled,
        // so a category renamed since then is not found under its old name.
        编号编辑框->setText(qs(core::read_field_value(*外部数据库, "list_buyshop_cate", "NUMER", "[CATEGORY]=? and [ID]=?",
                                                      {ss(货品组合框->itemText(index)),
                                                       DbValue::integer(core::combo_item_id(货品组合框, index))})));
    }
    // With the old quantity selected, the next key typed replaces it.
    数量编辑框->selectAll();
    数量编辑框->setFocus();
}

void GoodsStockWindow::show_movements_of_selected() {
    const QTreeWidgetItem* row = 货品库存超级框->currentItem();
    // Without a current row the movement list keeps what it shows.
    if (!row) return;
    // Filters by the same pair of number and name that record_goods_movement uses as the key of
    // the stock row, so two goods sharing a number keep their movements apart.
    core::fill_grid_from_query(*外部数据库, 库存流水超级框,
                               "select [ID],[SERIALNUM] as [流水],[SERIDATE] as [日期],[NUMER] as [编号],"
                               "[SHOPNAME] as [货品],[INAMOUNT] as [入库],[OUTAMOUNT] as [出库],[UNIT] as [单位],"
                               "[REMARK] as [备注] from list_shopgi_num_grd where [NUMER]=? and [SHOPNAME]=? "
                               "order by [SERIALNUM];",
                               {cell(货品库存超级框, row, "编号"), cell(货品库存超级框, row, "货品")});
}

void GoodsStockWindow::add_stock_movement() {
    if (!core::check_current_right(*外部数据库, core::right_data_operation, this)) return;
    const QString goods = 货品组合框->currentText();
    if (goods.trimmed().isEmpty()) {
        platform::info_box(this, message_title, "您好，请选择要登记的货品项目，谢谢！");
        货品组合框->setFocus();
        return;
    }
    // The sign decides the direction: 3 is a movement in, -3 a movement out. The 0.00 left by
    // reset_entry is refused below.
    const Decimal quantity = Decimal::parse(ss(数量编辑框->text()));
    // A quantity the database would keep as 0 (0.00004) is no quantity.
    if (quantity.stores_as_zero()) {
        platform::info_box(this, message_title, "您好，请输入要登记的货品数量，谢谢！");
        数量编辑框->selectAll();
        数量编辑框->setFocus();
        return;
    }
    // Kept so that a number generated for a failed attempt can be taken out of the field again.
    const QString number_before = 编号编辑框->text();
    if (编号编辑框->text().trimmed().isEmpty()) 编号编辑框->setText(qs(core::make_serial_number()));

    // Read only after the field has been completed. This is the goods number; the movement gets a
    // serial of its own in the call below. With 10.00 in stock, a quantity of -2.5 leaves 7.50 and
    // adds a movement row with 0.00 in and -2.50 out, the minus sign kept.
    const std::string number = ss(编号编辑框->text());
    // The stock row and its movement are written together or not at all.
    const bool ok = record_goods_movement(
        *外部数据库, {number, ss(goods), quantity, ss(数量单位框->currentText()), ss(备注编辑框->text()),
                   core::make_serial_number()});
    if (!ok) {
        // The entry stays as typed so that it can be registered again.
        编号编辑框->setText(number_before);
        platform::info_box(this, message_title, "您好，货品出入库未能登记，请稍后重试，谢谢！");
        return;
    }
    // The amounts are read from the database instead of being adjusted in the list, so movements
    // registered on other workstations appear too.
    fill_stock_list();
    reset_entry();
}

void GoodsStockWindow::print_stock() {
    if (!core::check_current_right(*外部数据库, core::right_browse, this)) return;
    if (货品库存超级框->topLevelItemCount() == 0) return;
    // The total is added up from the amounts shown in the list, so it agrees with the rows handed
    // to the report: 10.00 and 7.50 give 17.50, whatever their units.
    Decimal sum;
    const int column = core::find_grid_column(货品库存超级框, "数量");
    for (int i = 0; i < 货品库存超级框->topLevelItemCount(); ++i)
        sum += Decimal::parse(ss(货品库存超级框->topLevelItem(i)->text(column)));
    core::open_report_print("货品库存-货品出入库", "库存： - 合计：" + sum.to_amount_text(), this, 货品库存超级框);
}

void GoodsStockWindow::open_expense_categories() {
    // Refilling the combo replaces its items, so the choice is remembered by its text and looked
    // up again afterwards. If that text is gone, for instance after a rename, no item stays
    // selected.
    const std::string remembered = ss(货品组合框->currentText());
    core::open_window("ExpenseCategoryWindow", this);
    fill_goods_combo();
    if (core::select_combo_item_by_text(货品组合框, remembered) < 0) 货品组合框->setCurrentIndex(-1);
}

// Works like open_expense_categories, for the units.
void GoodsStockWindow::open_unit_list() {
    const std::string remembered = ss(数量单位框->currentText());
    core::open_window("UnitWindow", this);
    fill_unit_combo();
    if (core::select_combo_item_by_text(数量单位框, remembered) < 0) 数量单位框->setCurrentIndex(-1);
}

void register_goods_stock_windows() {
    core::register_window("GoodsStockWindow", core::modal_opener<GoodsStockWindow>());
}

}  // namespace backoffice
