/*
 * Compares sales with purchases over a range of dates: two totals, their difference and a list of
 * the rows behind each total. Opening the window, changing either date and the OK button all lead
 * to run_statistics, which reads both date fields, has the database add up the totals and then
 * starts filling the lists. The totals come first because the list queries use the serial ranges
 * found with them. Printing hands a list to the report together with the dates and the total
 * currently shown.
 */
#include "backoffice/profit_loss_window.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>

#include "backoffice/report_support.h"
#include "core/database_connection.h"
#include "core/shared_services.h"
#include "core/user_rights.h"
#include "platform/controls.h"
#include "platform/ui.h"

namespace backoffice {

using platform::DbValue;
using platform::qs;
using platform::ss;

ProfitLossWindow::ProfitLossWindow(QWidget* parent)
    : QDialog(parent), 外部数据库(std::make_unique<platform::Database>()) {
    setObjectName(QStringLiteral("ProfitLossWindow"));
    setWindowTitle(QStringLiteral("盈亏盘点"));
    resize(1030, 562);

    起止时间框 = new QGroupBox(QStringLiteral("起止时间"), this);
    起止时间框->setObjectName(QStringLiteral("起止时间框"));
    起止时间框->setGeometry(8, 4, 470, 56);
    auto* from = new QLabel(QStringLiteral("从"), 起止时间框);
    from->setGeometry(12, 24, 20, 20);
    日期框开始时间 = make_date_picker(起止时间框, "日期框开始时间");
    日期框开始时间->setGeometry(34, 22, 150, 24);
    auto* to = new QLabel(QStringLiteral("到"), 起止时间框);
    to->setGeometry(192, 24, 20, 20);
    日期框结束时间 = make_date_picker(起止时间框, "日期框结束时间");
    日期框结束时间->setGeometry(214, 22, 150, 24);
    按钮1 = new QPushButton(QStringLiteral("确定"), 起止时间框);
    按钮1->setObjectName(QStringLiteral("按钮1"));
    按钮1->setGeometry(376, 20, 80, 28);

    总计金额框 = new QGroupBox(QStringLiteral("总计金额"), this);
    总计金额框->setObjectName(QStringLiteral("总计金额框"));
    总计金额框->setGeometry(486, 4, 536, 56);
    // Ties each total's member pointer to its object name and label, so that one loop can create
    // the boxes and store them in the members.
    struct Total {
        QLineEdit** box;
        const char* name;
        const char* label;
    };
    const Total totals[] = {{&销售总额编辑框, "销售总额编辑框", "销售总额："},
                            {&进货总额编辑框, "进货总额编辑框", "进货总额："},
                            {&盈亏总额编辑框, "盈亏总额编辑框", "盈亏总额："}};
    // Each label takes 64 and each box 100, with a gap of 10, hence the step of 174. The labels
    // start at 10, 184 and 358, and the last box ends at 522, inside the group's width of 536. A
    // fourth total would need a wider group.
    int left = 10;
    for (const Total& total : totals) {
        auto* label = new QLabel(QString::fromUtf8(total.label), 总计金额框);
        label->setGeometry(left, 24, 64, 20);
        auto* box = new QLineEdit(总计金额框);
        box->setObjectName(QString::fromUtf8(total.name));
        box->setGeometry(left + 64, 22, 100, 24);
        // The boxes show results only; run_statistics writes them and later reads two of them
        // back.
        box->setReadOnly(true);
        *total.box = box;
        left += 174;
    }

    销售分类统计框 = new QGroupBox(QStringLiteral("销售分类统计"), this);
    销售分类统计框->setObjectName(QStringLiteral("销售分类统计框"));
    销售分类统计框->setGeometry(8, 64, 1014, 276);
    // These titles return as the column aliases of the query in run_statistics, so a title and its
    // alias are to be changed together.
    销售统计超级框 = make_report_list(销售分类统计框, "销售统计超级框",
                                      {{"流水号", 100}, {"日期", 80}, {"席桌", 80}, {"服务员", 60}, {"收银员", 60},
                                       {"菜品", 60}, {"酒水", 50}, {"雅室", 50}, {"纸巾", 50}, {"味碟", 50},
                                       {"外卖", 50}, {"合计", 80}, {"实收", 80}});
    销售统计超级框->setGeometry(8, 20, 998, 248);

    进货分类统计框 = new QGroupBox(QStringLiteral("进货分类统计"), this);
    进货分类统计框->setObjectName(QStringLiteral("进货分类统计框"));
    进货分类统计框->setGeometry(8, 344, 560, 210);
    进货统计超级框 = make_report_list(进货分类统计框, "进货统计超级框",
                                      {{"流水号", 100}, {"日期", 126}, {"类别", 80}, {"金额", 120}});
    进货统计超级框->setGeometry(8, 20, 544, 182);

    打印销售按钮 = new QPushButton(QStringLiteral("打印销售统计"), this);
    打印销售按钮->setObjectName(QStringLiteral("打印销售按钮"));
    打印销售按钮->setGeometry(600, 510, 120, 32);
    打印进货按钮 = new QPushButton(QStringLiteral("打印进货统计"), this);
    打印进货按钮->setObjectName(QStringLiteral("打印进货按钮"));
    打印进货按钮->setGeometry(740, 510, 120, 32);
    返回总计按钮 = new QPushButton(QStringLiteral("返回"), this);
    返回总计按钮->setObjectName(QStringLiteral("返回总计按钮"));
    返回总计按钮->setGeometry(900, 510, 100, 32);
    for (QPushButton* button : {按钮1, 打印销售按钮, 打印进货按钮, 返回总计按钮})
        platform::take_enter_only_when_focused(button);
    // Enter runs the statistics of the range typed.
    按钮1->setDefault(true);

    // A date change runs the statistics at once, without waiting for the button. This keeps the
    // lists in step with the dates that print_list puts in the subtitle.
    connect(日期框开始时间, &QDateEdit::dateChanged, this, [this] { handle_start_date_changed(); });
    connect(日期框结束时间, &QDateEdit::dateChanged, this, [this] { handle_end_date_changed(); });
    connect(按钮1, &QPushButton::clicked, this, [this] { handle_ok_click(); });
    connect(打印销售按钮, &QPushButton::clicked, this, [this] { print_sales(); });
    connect(打印进货按钮, &QPushButton::clicked, this, [this] { print_purchases(); });
    connect(返回总计按钮, &QPushButton::clicked, this, [this] { handle_return_click(); });

    // Comes last, as it sets the date fields and fills the boxes and lists created above.
    handle_created();
}

ProfitLossWindow::~ProfitLossWindow() = default;

// If the database does not open, neither the date range is set nor the statistics run, and the
// totals stay empty.
void ProfitLossWindow::handle_created() {
    if (!core::open_window_database(*外部数据库)) return;
    init_date_range();
    run_statistics();
}

// Presets the range from the first day of the current month to today. The signals are blocked
// until the method returns; otherwise each setDate could run the statistics, the first time with
// only one end of the range set. handle_created then runs them once for the finished range.
void ProfitLossWindow::init_date_range() {
    const QSignalBlocker start_blocker(日期框开始时间);
    const QSignalBlocker end_blocker(日期框结束时间);
    日期框开始时间->setDate(core::first_day_of_current_month().date());
    日期框结束时间->setDate(platform::now().date());
}

// The picker holds a bare date, while format_shifted_date takes a date with a time. startOfDay
// supplies one even on days when the clock change skips midnight. The shift of 0 keeps the day
// itself.
std::string ProfitLossWindow::start_text() const {
    return core::format_shifted_date(日期框开始时间->date().startOfDay(), 0);
}

std::string ProfitLossWindow::end_text() const {
    return core::format_shifted_date(日期框结束时间->date().startOfDay(), 0);
}

void ProfitLossWindow::run_statistics() {
    const std::string start = start_text(), end = end_text();
    // The values stand in the order of the question marks in the conditions below: the status
    // letter, the first day, the last day.
    const platform::DbParams sales_params = {"W", DbValue::date(start), DbValue::date(end)};
    const platform::DbParams purchase_params = {"Y", DbValue::date(start), DbValue::date(end)};
    const std::string sales_table = "[list_booking_desk]", purchase_table = "[list_drinks_buy]";
    // Both ends are included, so the same date in both fields covers that one day. A start later
    // than the end matches no row.
    const std::string sales_condition = "[STATUS]=? and [BODATE]>=? and [BODATE]<=?";
    const std::string purchase_condition = "[HASTORAGE]=? and [SERIDATE]>=? and [SERIDATE]<=?";
    // The lists are built from the same conditions as the totals, so a total and its list cover
    // the same rows. A filter added to one condition reaches both.
    const std::string sales_rows = " from " + sales_table + " where " + sales_condition;
    const std::string purchase_rows = " from " + purchase_table + " where " + purchase_condition;
    // The totals are the sums of the 实收 and 金额 columns over every row,
    // added up by the database; the lists show their first rows and the
    // rest as they are scrolled to. The serial numbers are ordered further
    // by table and ID so that the pages of a list follow each other exactly.
    const ReportTotal sales =
        report_total(*外部数据库, sales_table, "[PAIDUP]", sales_condition, sales_params,
                     RangeHint::engines_without_statistics);
    const ReportTotal purchases =
        report_total(*外部数据库, purchase_table, "[MONEYSUM]", purchase_condition, purchase_params,
                     RangeHint::every_engine);
    // The page queries get parameter lists of their own, since serial_range_condition is handed
    // them along with the serials found by report_total. Its text is placed behind the shared
    // condition, so a value belonging to it has to follow the three already there.
    platform::DbParams sales_page_params = sales_params, purchase_page_params = purchase_params;
    const std::string sales_range = serial_range_condition(sales.serials, sales_page_params);
    const std::string purchase_range = serial_range_condition(purchases.serials, purchase_page_params);
    // The aliases match the list's titles but stand in a different order from its header: 席桌 comes
    // before 日期 here. ID has no column title and serves as the last sort key.
    PagedListFill::of(销售统计超级框)->start(
        *外部数据库,
        "select [ID],[SERIALNUM] as [流水号],[CATEGORY] as [席桌],[BODATE] as [日期],[WAITER] as [服务员],"
        "[CASHIER] as [收银员],[DISHESCO] as [菜品],[BEVERACO] as [酒水],[YCOSTFEEA] as [雅室],"
        "[ZCOSTFEEB] as [纸巾],[WCOSTFEEC] as [味碟],[MCOSTFEED] as [外卖],[TOTALCO] as [合计],"
        "[PAIDUP] as [实收]" + sales_rows + sales_range + " order by [SERIALNUM],[CATEGORY],[ID]",
        sales_page_params);
    PagedListFill::of(进货统计超级框)->start(
        *外部数据库,
        "select [ID],[SERIALNUM] as [流水号],[SERIDATE] as [日期],[CATEGORY] as [类别],[MONEYSUM] as [金额]" +
            purchase_rows + purchase_range + " order by [SERIALNUM],[ID]",
        purchase_page_params);
    // A total beyond the largest amount is refused: its box stays empty, and
    // so does the difference, rather than show a number that wrapped round.
    销售总额编辑框->setText(qs(format_amount_or_empty(sales.sum)));
    进货总额编辑框->setText(qs(format_amount_or_empty(purchases.sum)));
    // The difference of the two totals as shown.
    std::optional<AmountUnits> difference;
    // Subtracting the amounts read back from the boxes keeps the three figures consistent to the
    // last digit shown. Sales of 1250.00 and purchases of 980.50 give 269.50; larger purchases
    // give a negative result. If a total is missing or its text does not read as an amount, the
    // difference stays unset and its box empty.
    if (sales.sum && purchases.sum) {
        const auto shown_sales = amount_of_text(ss(销售总额编辑框->text()));
        const auto shown_purchases = amount_of_text(ss(进货总额编辑框->text()));
        if (shown_sales && shown_purchases) difference = subtract_amounts(*shown_sales, *shown_purchases);
    }
    盈亏总额编辑框->setText(qs(format_amount_or_empty(difference)));
}

void ProfitLossWindow::handle_start_date_changed() { run_statistics(); }
void ProfitLossWindow::handle_end_date_changed() { run_statistics(); }
void ProfitLossWindow::handle_ok_click() { run_statistics(); }
void ProfitLossWindow::handle_return_click() { close(); }

// Shared by both print buttons; the caller supplies the list, its button, the title and the total.
// Nothing happens without the browse right or when the list has no rows.
void ProfitLossWindow::print_list(QTreeWidget* list, QPushButton* button, const std::string& title,
                                  const std::string& total) {
    if (!core::check_current_right(*外部数据库, core::right_browse, this)) return;
    if (list->topLevelItemCount() == 0) return;
    // Joins the group's title, the two dates and the total, as in 起止时间：start - end：total. The
    // total is the text of its box, so a refused total leaves the end of the line blank.
    const std::string subtitle =
        ss(起止时间框->title()) + "：" + start_text() + " - " + end_text() + "：" + total;
    // The button stays disabled while open_report_print runs, so that a second click cannot start
    // the same report again, and is enabled once the call returns.
    button->setEnabled(false);
    core::open_report_print(title, subtitle, this, list);
    button->setEnabled(true);
}

// The title joins the window's and the group's captions, here 盈亏盘点-销售分类统计, so changing either
// caption changes the printed heading too.
void ProfitLossWindow::print_sales() {
    print_list(销售统计超级框, 打印销售按钮, ss(windowTitle()) + "-" + ss(销售分类统计框->title()),
               ss(销售总额编辑框->text()));
}

void ProfitLossWindow::print_purchases() {
    print_list(进货统计超级框, 打印进货按钮, ss(windowTitle()) + "-" + ss(进货分类统计框->title()),
               ss(进货总额编辑框->text()));
}

}  // namespace backoffice
