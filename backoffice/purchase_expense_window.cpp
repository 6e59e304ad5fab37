/*
 * Builds a fixed-size dialog over one expense table, with a list of stored rows above and an entry
 * line below. The constructor lays out the controls, then handle_created opens the window's own
 * database, and each later query, rights check and insert goes through that connection. A new
 * entry goes from the input fields into the table, and the list is then read back from the
 * database rather than patched in place. Printing works the other way round: it takes the rows and
 * the total from the list on screen.
 */
#include "backoffice/purchase_expense_window.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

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
using platform::make_button;

constexpr const char* window_caption = "进货支出 -- [要登记酒水进货支出,请使用<酒水进货>;在这里可以看到酒水进货支出]";
// Messages of this window carry the short name of the register.
constexpr const char* message_title = "进货支出";
// Used by the insert in add_expense. The query in fill_expense_list spells the same table name
// out, so the two must change together or new entries would not show in the list.
constexpr const char* expenses_table = "list_buysh_opgi";

// The exact sum of a list column's cells (an empty cell counts 0).
Decimal column_sum(const QTreeWidget* list, const char* title) {
    // Cells "12.50", "-2.50" and "" add up to 10.00; refunds are negative and so lower the total.
    // Decimal keeps the cents exact where a double could drift.
    Decimal sum;
    const int column = core::find_grid_column(list, title);
    // A title that matches no column gives the untouched starting sum instead of reading a wrong
    // column.
    if (column < 0) return sum;
    for (int i = 0; i < list->topLevelItemCount(); ++i) sum += Decimal::parse(ss(list->topLevelItem(i)->text(column)));
    return sum;
}

}  // namespace

// Creates the controls first and loads data last, because handle_created writes into the list, the
// combo box and the entry fields.
PurchaseExpenseWindow::PurchaseExpenseWindow(QWidget* parent)
    : QDialog(parent), 外部数据库(std::make_unique<platform::Database>()) {
    setObjectName(QStringLiteral("PurchaseExpenseWindow"));
    setWindowTitle(QString::fromUtf8(window_caption));
    setFixedSize(680, 390);

    分组框1 = new QGroupBox(QStringLiteral("提示 -- [金额为负数时表示退货收入]"), this);
    分组框1->setObjectName(QStringLiteral("分组框1"));
    分组框1->setGeometry(8, 8, 664, 270);
    进货支出超级框 = new QTreeWidget(分组框1);
    进货支出超级框->setObjectName(QStringLiteral("进货支出超级框"));
    platform::keep_without_current_row(进货支出超级框);
    platform::fit_columns_to_cells(进货支出超级框);
    进货支出超级框->setGeometry(8, 20, 648, 242);
    进货支出超级框->setRootIsDecorated(false);
    进货支出超级框->setUniformRowHeights(true);
    进货支出超级框->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // print_expenses finds the amount column by its title 金额, so a renamed header here needs the
    // same change there. The titles also equal the column aliases in fill_expense_list; the ID
    // selected there has no column of its own.
    进货支出超级框->setHeaderLabels({QStringLiteral("流水号"), QStringLiteral("日期"), QStringLiteral("类别"),
                                     QStringLiteral("金额"), QStringLiteral("备注")});
    // 流水号 wide enough for a whole twelve-digit record number.
    const int widths[] = {100, 100, 80, 90, 160};
    // The count 5 must match both the widths array and the header labels. The widths add up to
    // 530, which fits the list's 648 without a horizontal scroll bar.
    for (int i = 0; i < 5; ++i) 进货支出超级框->setColumnWidth(i, widths[i]);

    make_label(this, "日期", 12, 290, 30);
    日期框 = new QDateEdit(this);
    日期框->setObjectName(QStringLiteral("日期框"));
    日期框->setGeometry(44, 290, 110, 24);
    日期框->setCalendarPopup(true);
    日期框->setDisplayFormat(QStringLiteral("yyyy-M-d"));
    make_label(this, "类别", 166, 290, 30);
    类别组合框 = new QComboBox(this);
    类别组合框->setObjectName(QStringLiteral("类别组合框"));
    类别组合框->setGeometry(198, 290, 120, 24);
    platform::make_editable_passing_enter(类别组合框);
    按钮1 = make_button(this, "按钮1", "…", 320, 292, 20, 20);
    make_label(this, "金额", 352, 290, 30);
    金额编辑框 = new QLineEdit(this);
    金额编辑框->setObjectName(QStringLiteral("金额编辑框"));
    金额编辑框->setGeometry(384, 290, 100, 24);
    platform::take_whole_text_on_entry(金额编辑框);
    make_label(this, "备注", 12, 324, 30);
    备注编辑框 = new QLineEdit(this);
    备注编辑框->setObjectName(QStringLiteral("备注编辑框"));
    备注编辑框->setGeometry(44, 324, 440, 24);

    添加按钮 = make_button(this, "添加按钮", "添加(&A)", 500, 288, 80, 28);
    // Enter adds the expense typed.
    添加按钮->setDefault(true);
    打印按钮 = make_button(this, "打印按钮", "打印(&P)", 590, 288, 80, 28);
    库管按钮 = make_button(this, "库管按钮", "库管(&K)", 500, 322, 80, 28);

    connect(添加按钮, &QPushButton::clicked, this, [this] { add_expense(); });
    connect(打印按钮, &QPushButton::clicked, this, [this] { print_expenses(); });
    connect(按钮1, &QPushButton::clicked, this, [this] { open_expense_categories(); });
    connect(库管按钮, &QPushButton::clicked, this, [this] { open_goods_stock(); });

    handle_created();
}

PurchaseExpenseWindow::~PurchaseExpenseWindow() = default;

// Runs at opening and again after the category window was called, so that categories edited there
// can be chosen here.
void PurchaseExpenseWindow::fill_category_combo() {
    core::fill_combo_from_query(*外部数据库, 类别组合框,
                                "select [ID],[CATEGORY] as [类别] from list_buyshop_cate order by [CATEGORY];", {},
                                "类别");
}

void PurchaseExpenseWindow::fill_expense_list() {
    core::fill_grid_from_query(*外部数据库, 进货支出超级框,
                               "select [ID],[SERIALNUM] as [流水号],[SERIDATE] as [日期],[CATEGORY] as [类别],"
                               "[MONEYSUM] as [金额],[REMARK] as [备注] from list_buysh_opgi order by [SERIALNUM];",
                               {});
}

// Without a database the window still opens, but with an empty list and an entry line that is not
// preset. The combo box has to be filled before reset_entry, which selects one of its items.
void PurchaseExpenseWindow::handle_created() {
    if (!core::open_window_database(*外部数据库)) return;
    fill_category_combo();
    fill_expense_list();
    reset_entry();
}

void PurchaseExpenseWindow::reset_entry() {
    备注编辑框->clear();
    金额编辑框->setText(QStringLiteral("0.00"));
    // Index 1 is the second entry, as Qt counts from 0. With fewer than two entries Qt leaves no
    // item selected, and add_expense then asks for a category.
    类别组合框->setCurrentIndex(1);
    日期框->setDate(platform::now().date());
    金额编辑框->setFocus();
}

// Checks the operator's right before anything is read or written, then stores one row and reloads
// the list. Both early exits after that check leave the typed entry in place.
void PurchaseExpenseWindow::add_expense() {
    if (!core::check_current_right(*外部数据库, core::right_data_operation, this)) return;
    // The combo box is editable, so this may be a typed text that is no item of its list. Trimming
    // serves the emptiness test alone; the category is stored as typed, spaces included.
    const QString category = 类别组合框->currentText();
    if (category.trimmed().isEmpty()) {
        platform::info_box(this, message_title, "您好，请选择要登记的进货支出项目，谢谢！");
        类别组合框->setFocus();
        return;
    }
    // SERIDATE is the day chosen in the date field, while CREATETIME is the moment of entry, so an
    // expense booked later keeps both. The amount goes from text through Decimal back to plain
    // text and does not pass through a binary double; a minus sign is not rejected here.
    const bool stored = core::insert_row(
        *外部数据库, expenses_table,
        {{"SERIALNUM", core::make_serial_number()},
         {"SERIDATE", DbValue::date(core::format_date(日期框->date()))},
         {"CATEGORY", ss(category)},
         {"MONEYSUM", DbValue::decimal(Decimal::parse(ss(金额编辑框->text())).to_plain_text())},
         {"CREATER", core::current_operator_name()},
         {"CREATETIME", DbValue::timestamp(core::format_datetime(platform::now()))},
         {"REMARK", ss(备注编辑框->text())}});
    if (!stored) {
        // The entry stays as typed so that it can be added again.
        platform::info_box(this, message_title, "您好，进货支出未能保存，请稍后重试，谢谢！");
        return;
    }
    // Reached after a successful insert. reset_entry also sets the date back to today, so a second
    // expense for an earlier day needs its date chosen again.
    fill_expense_list();
    reset_entry();
}

// An empty list prints nothing and shows no message. The total covers all rows of the list, while
// the date in the subtitle is the one in the entry field, which is today unless the operator
// changed it.
void PurchaseExpenseWindow::print_expenses() {
    if (!core::check_current_right(*外部数据库, core::right_browse, this)) return;
    if (进货支出超级框->topLevelItemCount() == 0) return;
    const std::string subtitle = "日期：" + core::format_date(日期框->date()) + " - 合计：" +
                                 column_sum(进货支出超级框, "金额").to_amount_text();
    core::open_report_print("经营业务-进货支出", subtitle, this, 进货支出超级框);
}

void PurchaseExpenseWindow::open_expense_categories() {
    // Kept before the refill, which rebuilds the combo box's items and could otherwise lose the
    // operator's choice.
    const QString remembered = 类别组合框->currentText();
    core::open_window("ExpenseCategoryWindow", this);
    fill_category_combo();
    // A typed category that is no item of the list stays typed.
    if (core::select_combo_item_by_text(类别组合框, ss(remembered)) < 0) 类别组合框->setEditText(remembered);
}

void PurchaseExpenseWindow::open_goods_stock() { core::open_window("GoodsStockWindow", this); }

// The name given here is the key for core::open_window, the same way this window reaches its
// category and stock windows.
void register_purchase_expense_windows() {
    core::register_window("PurchaseExpenseWindow", core::modal_opener<PurchaseExpenseWindow>());
}

}  // namespace backoffice
