/*
 * Builds a dialog that lists the rows of list_booking_desk_grd between two dates, narrowed by one
 * table, one waiter or a typed text. The constructor creates and connects the controls, and
 * handle_created then opens the window's own connection and fills the two choosers. Each filter
 * handler ends in run_query, which adds the date range to whatever condition it is given and
 * starts the paged list on that connection. Conditions are not combined across controls, so the
 * control used last decides what is listed. Printing works from the list as it stands, and the
 * closing function registers this window and two others by name.
 */
#include "backoffice/detail_query_window.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTreeWidget>

#include "backoffice/drink_stocktake_window.h"
#include "backoffice/profit_loss_window.h"
#include "backoffice/report_support.h"
#include "core/database_connection.h"
#include "core/shared_services.h"
#include "core/user_rights.h"
#include "core/window_registry.h"
#include "platform/controls.h"
#include "platform/ui.h"

namespace backoffice {

using platform::DbValue;
using platform::qs;
using platform::ss;

namespace {

// A LIKE pattern matching the text anywhere, with "!" escaping the
// pattern's own wildcards so that the text is matched as typed.
std::string contains_pattern(const std::string& text) {
    // The result relies on the "escape '!'" clause that run_search writes beside each placeholder.
    // For example, "5%_a" becomes "%5!%!_a%", so only the outer percent signs act as wildcards.
    // "!" must be escaped too, or a typed "!" would be taken as the escape of the character after
    // it.
    std::string pattern = "%";
    for (char c : text) {
        if (c == '!' || c == '%' || c == '_') pattern += '!';
        pattern += c;
    }
    return pattern + "%";
}

}  // namespace

// handle_created comes last because it uses the choosers, the date pickers and the search box. The
// signals are already connected by then, which is why reset_filters has to block those of the date
// pickers.
DetailQueryWindow::DetailQueryWindow(QWidget* parent)
    : QDialog(parent), 外部数据库(std::make_unique<platform::Database>()) {
    setObjectName(QStringLiteral("DetailQueryWindow"));
    setWindowTitle(QStringLiteral("查询明细——[不含雅室费、纸巾费、外卖金额]"));
    resize(960, 444);

    查询条件框 = new QGroupBox(QStringLiteral("查询条件"), this);
    查询条件框->setObjectName(QStringLiteral("查询条件框"));
    查询条件框->setGeometry(8, 4, 944, 76);

    时间框 = new QGroupBox(QStringLiteral("时间"), 查询条件框);
    时间框->setObjectName(QStringLiteral("时间框"));
    时间框->setGeometry(8, 18, 276, 52);
    日期框开始时间 = make_date_picker(时间框, "日期框开始时间");
    日期框开始时间->setGeometry(8, 20, 116, 24);
    auto* to = new QLabel(QStringLiteral("到"), 时间框);
    to->setGeometry(130, 22, 16, 20);
    日期框结束时间 = make_date_picker(时间框, "日期框结束时间");
    日期框结束时间->setGeometry(150, 20, 116, 24);

    房桌框 = new QGroupBox(QStringLiteral("房桌"), 查询条件框);
    房桌框->setObjectName(QStringLiteral("房桌框"));
    房桌框->setGeometry(290, 18, 140, 52);
    房桌组合框 = new QComboBox(房桌框);
    房桌组合框->setObjectName(QStringLiteral("房桌组合框"));
    房桌组合框->setGeometry(8, 20, 124, 24);

    服务员框 = new QGroupBox(QStringLiteral("服务员"), 查询条件框);
    服务员框->setObjectName(QStringLiteral("服务员框"));
    服务员框->setGeometry(436, 18, 130, 52);
    服员组合框 = new QComboBox(服务员框);
    服员组合框->setObjectName(QStringLiteral("服员组合框"));
    服员组合框->setGeometry(8, 20, 114, 24);

    自定义查询框 = new QGroupBox(QStringLiteral("自定义查询"), 查询条件框);
    自定义查询框->setObjectName(QStringLiteral("自定义查询框"));
    自定义查询框->setGeometry(572, 18, 270, 52);
    查询编辑框 = new QLineEdit(自定义查询框);
    查询编辑框->setObjectName(QStringLiteral("查询编辑框"));
    查询编辑框->setGeometry(8, 20, 170, 24);
    查询按钮 = new QPushButton(QStringLiteral("查询(&F)"), 自定义查询框);
    查询按钮->setObjectName(QStringLiteral("查询按钮"));
    查询按钮->setGeometry(184, 18, 78, 28);

    打印按钮 = new QPushButton(QStringLiteral("打印(&P)"), 查询条件框);
    打印按钮->setObjectName(QStringLiteral("打印按钮"));
    打印按钮->setGeometry(852, 32, 82, 32);
    // Enter in the search box searches (its own handler); elsewhere it
    // presses nothing.
    for (QPushButton* button : {查询按钮, 打印按钮}) platform::take_enter_only_when_focused(button);

    流水明细框 = new QGroupBox(QStringLiteral("流水明细"), this);
    流水明细框->setObjectName(QStringLiteral("流水明细框"));
    流水明细框->setGeometry(8, 84, 944, 352);
    // Each heading is also a column alias in the select of run_query, which lists them in another
    // order and adds [ID], so change a heading and its alias together. The width 0 keeps 是否结账 in
    // the list without showing it.
    消费菜品超级框 = make_report_list(流水明细框, "消费菜品超级框",
                                      {{"流水号", 110}, {"日期", 90}, {"席桌", 80}, {"服务员", 60}, {"类别", 60},
                                       {"酒菜名称", 120}, {"单价", 50}, {"数量", 50}, {"金额", 70}, {"折扣", 40},
                                       {"折后价", 70}, {"是否结账", 0}});
    消费菜品超级框->setGeometry(8, 20, 928, 324);

    connect(日期框开始时间, &QDateEdit::dateChanged, this, [this] { handle_start_date_changed(); });
    connect(日期框结束时间, &QDateEdit::dateChanged, this, [this] { handle_end_date_changed(); });
    // activated is emitted only when the user picks an entry, so filling the choosers in
    // handle_created runs no query. Picking the same entry again does run it again.
    connect(房桌组合框, &QComboBox::activated, this, [this] { handle_table_changed(); });
    connect(服员组合框, &QComboBox::activated, this, [this] { handle_waiter_changed(); });
    connect(查询按钮, &QPushButton::clicked, this, [this] { handle_search_click(); });
    connect(查询编辑框, &QLineEdit::returnPressed, this, [this] { handle_search_key_down(); });
    查询编辑框->installEventFilter(this);
    connect(打印按钮, &QPushButton::clicked, this, [this] { print_details(); });

    handle_created();
}

DetailQueryWindow::~DetailQueryWindow() = default;

// QLineEdit has no signal for gaining focus, so the event is watched here. The event is still
// handed on, so the box takes the focus in the usual way.
bool DetailQueryWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == 查询编辑框 && event->type() == QEvent::FocusIn) handle_search_got_focus();
    return QDialog::eventFilter(watched, event);
}

void DetailQueryWindow::handle_created() {
    // Without a connection the choosers stay empty and the dates keep their initial values.
    if (!core::open_window_database(*外部数据库)) return;
    core::fill_combo_from_query(*外部数据库, 房桌组合框,
                                "select [ID],[CATEGORY] as [席桌] from [list_xedesk_cate] order by [CATEGORY]", {},
                                "席桌");
    core::fill_combo_from_query(*外部数据库, 服员组合框,
                                "select [ID],[MNAME] as [姓名] from [list_maninfo] order by [MNAME]", {}, "姓名");
    reset_filters();
}

// Sets the range from the first of the current month to today, for example 1 May to 17 May. No
// query is started here, so the list stays empty until the user works a filter.
void DetailQueryWindow::reset_filters() {
    查询编辑框->clear();
    {
        // Unblocked, each setDate that changes a date would run a query, the first of them with
        // only one end of the range set.
        const QSignalBlocker start_blocker(日期框开始时间);
        const QSignalBlocker end_blocker(日期框结束时间);
        日期框开始时间->setDate(core::first_day_of_current_month().date());
        日期框结束时间->setDate(platform::now().date());
    }
    查询编辑框->selectAll();
    查询编辑框->setFocus();
}

std::string DetailQueryWindow::start_text() const {
    return core::format_shifted_date(日期框开始时间->date().startOfDay(), 0);
}

std::string DetailQueryWindow::end_text() const {
    return core::format_shifted_date(日期框结束时间->date().startOfDay(), 0);
}

// The condition must hold one "?" for each entry of params, in the same order, because its values
// are appended after the three fixed ones. An empty condition lists the whole date range.
void DetailQueryWindow::run_query(const std::string& condition, const platform::DbParams& params) {
    // Both dates are included, and rows with a quantity of zero or less are left out.
    std::string rows = "[BNUMER]>? and [BODATE]>=? and [BODATE]<=?";
    platform::DbParams all = {DbValue::decimal("0"), DbValue::date(start_text()), DbValue::date(end_text())};
    if (!condition.empty()) {
        // The parentheses matter because run_search joins its tests with "or". Without them, "and"
        // would bind first and a match on a later test would bring in rows outside the dates.
        rows += " and (" + condition + ")";
        all.insert(all.end(), params.begin(), params.end());
    }
    // The first rows are listed now, the rest as the list is scrolled to or
    // printed; table and ID order the items of one serial number so that
    // the pages follow each other exactly.
    platform::DbParams page_params = all;
    // The range text follows rows in the statement, so its values have to follow those copied from
    // all. This must be finished before page_params is handed to the list.
    const std::string range = serial_range_condition(
        serial_range_for_first_page(*外部数据库, "[list_booking_desk_grd]", rows, all), page_params);
    PagedListFill::of(消费菜品超级框)->start(
        *外部数据库,
        "select [ID],[SERIALNUM] as [流水号],[CATEGORY] as [席桌],[BODATE] as [日期],[WAITER] as [服务员],"
        "[BTYPE] as [类别],[BNAME] as [酒菜名称],[BPRICE] as [单价],[BNUMER] as [数量],[BTOTAL] as [金额],"
        "[BREBATE] as [折扣],[BPRICEAD] as [折后价],[CHECKOUT] as [是否结账] from [list_booking_desk_grd] where " +
            rows + range + " order by [SERIALNUM],[CATEGORY],[ID]",
        page_params);
}

void DetailQueryWindow::handle_start_date_changed() { run_query({}); }
void DetailQueryWindow::handle_end_date_changed() { run_query({}); }
void DetailQueryWindow::handle_table_changed() { run_query("[CATEGORY]=?", {ss(房桌组合框->currentText())}); }
void DetailQueryWindow::handle_waiter_changed() { run_query("[WAITER]=?", {ss(服员组合框->currentText())}); }
void DetailQueryWindow::handle_search_click() { run_search(); }
void DetailQueryWindow::handle_search_key_down() { run_search(); }
void DetailQueryWindow::handle_search_got_focus() { 查询编辑框->selectAll(); }

// The trimmed text decides whether the search is blank and whether it is a date, while the pattern
// keeps spaces as typed. Blank input lists the whole date range.
void DetailQueryWindow::run_search() {
    const std::string typed = ss(查询编辑框->text());
    const QString trimmed = 查询编辑框->text().trimmed();
    if (trimmed.isEmpty()) {
        run_query({});
        return;
    }
    const std::string pattern = contains_pattern(typed);
    std::string condition;
    platform::DbParams params;
    // The same pattern is bound once per column, five times in all, before any date values,
    // matching the order of the placeholders.
    for (const char* column : {"SERIALNUM", "CATEGORY", "WAITER", "BTYPE", "BNAME"}) {
        if (!condition.empty()) condition += " or ";
        condition += std::string("[") + column + "] like ? escape '!'";
        params.push_back(pattern);
    }
    // The date column is a date, not a text, on most engines: a typed date
    // ("2012-3-5") finds that day, a typed month ("2012-3") that month.
    static const QRegularExpression day(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    static const QRegularExpression month(QStringLiteral("^(\\d{4})-(\\d{1,2})$"));
    if (const auto m = day.match(trimmed); m.hasMatch()) {
        const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        // An impossible day such as "2012-2-30" adds no date test, and the text search still runs.
        if (date.isValid()) {
            condition += " or [BODATE]=?";
            params.push_back(DbValue::date(core::format_date(date)));
        }
    } else if (const auto m = month.match(trimmed); m.hasMatch()) {
        const QDate first(m.captured(1).toInt(), m.captured(2).toInt(), 1);
        if (first.isValid()) {
            // The last day is found by going one month on and one day back: "2012-2" gives
            // 2012-02-01, then 2012-03-01, then 2012-02-29. The picked date range still applies,
            // so a month outside it finds nothing.
            condition += " or ([BODATE]>=? and [BODATE]<=?)";
            params.push_back(DbValue::date(core::format_date(first)));
            params.push_back(DbValue::date(core::format_date(first.addMonths(1).addDays(-1))));
        }
    }
    run_query(condition, params);
}

// The right is checked before anything else, and an empty list ends the call without a message.
void DetailQueryWindow::print_details() {
    if (!core::check_current_right(*外部数据库, core::right_browse, this)) return;
    if (消费菜品超级框->topLevelItemCount() == 0) return;
    const std::string title = "经营分析-" + ss(流水明细框->title());
    const std::string subtitle = ss(时间框->title()) + "：" + start_text() + " - " + end_text() + "：" +
                                 ss(房桌组合框->currentText()) + "/" + ss(服员组合框->currentText());
    // The button stays disabled until the call returns, so a second click cannot start another
    // print meanwhile.
    打印按钮->setEnabled(false);
    core::open_report_print(title, subtitle, this, 消费菜品超级框);
    打印按钮->setEnabled(true);
}

// Must run before any of the three windows is opened through the registry, and the names given
// here are the keys to use.
void register_business_report_windows() {
    core::register_window("DetailQueryWindow", core::modal_opener<DetailQueryWindow>());
    core::register_window("ProfitLossWindow", core::modal_opener<ProfitLossWindow>());
    core::register_window("DrinkStocktakeWindow", core::modal_opener<DrinkStocktakeWindow>());
}

}  // namespace backoffice
