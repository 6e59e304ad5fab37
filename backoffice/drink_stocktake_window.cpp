/*
 * Builds the stocktake dialog and fills its list by joining the stock with the purchases and
 * settled sales of the chosen dates. The constructor lays out the controls, connects them and then
 * opens the window's own database connection, which the category box, the rights checks and the
 * query share. A change of either date or of the category ends in run_stocktake, which rebuilds
 * the whole list and derives both subtotals from the cells it has just filled. Printing takes the
 * list and the subtotal boxes as they stand.
 */
#include "backoffice/drink_stocktake_window.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <algorithm>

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

// The signals are connected before handle_created runs, so that step has to keep its own filter
// changes from starting a query. Nothing is listed when the window opens; the first filter change
// by the user fills the list.
DrinkStocktakeWindow::DrinkStocktakeWindow(QWidget* parent)
    : QDialog(parent), 外部数据库(std::make_unique<platform::Database>()) {
    setObjectName(QStringLiteral("DrinkStocktakeWindow"));
    setWindowTitle(QStringLiteral("酒水盘点"));
    resize(788, 410);

    时间框 = new QGroupBox(QStringLiteral("时间"), this);
    时间框->setObjectName(QStringLiteral("时间框"));
    时间框->setGeometry(8, 4, 300, 56);
    日期框开始时间 = make_date_picker(时间框, "日期框开始时间");
    日期框开始时间->setGeometry(10, 22, 126, 24);
    auto* to = new QLabel(QStringLiteral("到"), 时间框);
    to->setGeometry(142, 24, 20, 20);
    日期框结束时间 = make_date_picker(时间框, "日期框结束时间");
    日期框结束时间->setGeometry(164, 22, 126, 24);

    类别框 = new QGroupBox(QStringLiteral("类别"), this);
    类别框->setObjectName(QStringLiteral("类别框"));
    类别框->setGeometry(314, 4, 150, 56);
    类别组合框 = new QComboBox(类别框);
    类别组合框->setObjectName(QStringLiteral("类别组合框"));
    类别组合框->setGeometry(10, 22, 130, 24);

    盈利小计框 = new QGroupBox(QStringLiteral("盈利小计"), this);
    盈利小计框->setObjectName(QStringLiteral("盈利小计框"));
    盈利小计框->setGeometry(470, 4, 120, 56);
    小计金额编辑框 = new QLineEdit(盈利小计框);
    小计金额编辑框->setObjectName(QStringLiteral("小计金额编辑框"));
    小计金额编辑框->setGeometry(10, 22, 100, 24);
    小计金额编辑框->setReadOnly(true);
    瓶盖小计框 = new QGroupBox(QStringLiteral("瓶盖小计"), this);
    瓶盖小计框->setObjectName(QStringLiteral("瓶盖小计框"));
    瓶盖小计框->setGeometry(596, 4, 100, 56);
    小计瓶盖编辑框 = new QLineEdit(瓶盖小计框);
    小计瓶盖编辑框->setObjectName(QStringLiteral("小计瓶盖编辑框"));
    小计瓶盖编辑框->setGeometry(10, 22, 80, 24);
    小计瓶盖编辑框->setReadOnly(true);

    打印按钮 = new QPushButton(QStringLiteral("打印(&P)"), this);
    打印按钮->setObjectName(QStringLiteral("打印按钮"));
    打印按钮->setGeometry(704, 20, 76, 32);
    platform::take_enter_only_when_focused(打印按钮);

    信息浏览框 = new QGroupBox(QStringLiteral("信息浏览"), this);
    信息浏览框->setObjectName(QStringLiteral("信息浏览框"));
    信息浏览框->setGeometry(8, 64, 772, 338);
    酒水超级列表框 = make_report_list(信息浏览框, "酒水超级列表框",
                                      {{"酒水名称", 110}, {"进价", 50}, {"大单位", 50}, {"卖价", 50}, {"单位", 40},
                                       {"进货总量", 60}, {"进货总额", 60}, {"销货总量", 60}, {"销货总额", 60},
                                       {"库存总量", 60}, {"盈利", 60}, {"瓶盖", 44}});
    酒水超级列表框->setGeometry(8, 20, 756, 310);

    // dateChanged also reacts to dates set by code, while activated reacts only to a choice made
    // by the user, even of the entry already shown. Picking the current category again therefore
    // works as a refresh.
    connect(日期框开始时间, &QDateEdit::dateChanged, this, [this] { handle_start_date_changed(); });
    connect(日期框结束时间, &QDateEdit::dateChanged, this, [this] { handle_end_date_changed(); });
    connect(类别组合框, &QComboBox::activated, this, [this] { handle_category_changed(); });
    connect(打印按钮, &QPushButton::clicked, this, [this] { print_stocktake(); });

    handle_created();
}

DrinkStocktakeWindow::~DrinkStocktakeWindow() = default;

void DrinkStocktakeWindow::handle_created() {
    // Without a connection the category box stays empty and the date fields keep the values they
    // were created with, as init_filters is not reached.
    if (!core::open_window_database(*外部数据库)) return;
    core::fill_combo_from_query(*外部数据库, 类别组合框,
                                "select [ID],[CATEGORY] as [类别] from [list_drinks_cate] order by [CATEGORY]", {},
                                "类别");
    // The blank entry stands for no category filter. Index 0 is set explicitly because inserting
    // above the current entry leaves the selection on the old one.
    类别组合框->insertItem(0, QString());
    类别组合框->setCurrentIndex(0);
    init_filters();
}

void DrinkStocktakeWindow::init_filters() {
    {
        // Unblocked, each setDate could start run_stocktake through dateChanged, the first time
        // with the new start and the old end. The blockers end with this scope, before the user
        // can edit a date.
        const QSignalBlocker start_blocker(日期框开始时间);
        const QSignalBlocker end_blocker(日期框结束时间);
        日期框开始时间->setDate(core::first_day_of_current_month().date());
        日期框结束时间->setDate(platform::now().date());
    }
    类别组合框->setFocus();
}

std::string DrinkStocktakeWindow::start_text() const {
    return core::format_shifted_date(日期框开始时间->date().startOfDay(), 0);
}

std::string DrinkStocktakeWindow::end_text() const {
    return core::format_shifted_date(日期框结束时间->date().startOfDay(), 0);
}

void DrinkStocktakeWindow::run_stocktake() {
    if (!core::check_current_right(*外部数据库, core::right_browse, this)) return;
    // Pending events run once before the list is rebuilt; the rows, one per
    // stocked drink, are handed to the list together.
    platform::process_events();
    // Clearing has to follow process_events: a pending filter change can run this whole method
    // from inside that call, and its rows must go before this run adds its own. The filters are
    // read afterwards too, so they are the latest ones.
    酒水超级列表框->clear();
    const std::string start = start_text(), end = end_text();
    // Purchases and sales are summed per drink name over the range; the
    // profit and bottle-cap figures are worked out below in exact decimals
    // (a missing sum counts 0 there), so every engine gives the same digits.
    std::string query =
        "select distinct n.[ID],n.[DRINKNAME] as [酒水名称],n.[AMOUNT] as [库存总量],"
        "p.[BUYAMOUNT] as [进货总量],p.[BUYMONEY] as [进货总额],s.[SALEAMOUNT] as [销货总量],"
        "s.[SALEMONEY] as [销货总额],d.[UNBUY] as [进价],d.[BIGUNIT] as [大单位],d.[UNSALES] as [卖价],"
        "d.[UNIT] as [单位],d.[UNNUBER] as [UNNUBER],d.[UNGAIZ] as [UNGAIZ] "
        "from [list_drinks_num] n "
        "left join (select [DRINKNAME],sum([AMOUNT]) as [BUYAMOUNT],sum([MONEYSUM]) as [BUYMONEY] "
        "from [list_drinks_buy] where [HASTORAGE]=? and [SERIDATE]>=? and [SERIDATE]<=? group by [DRINKNAME]) p "
        "on p.[DRINKNAME]=n.[DRINKNAME] "
        "left join (select [BNAME],sum([BNUMER]) as [SALEAMOUNT],sum([BTOTAL]) as [SALEMONEY] "
        "from [list_booking_desk_grd] where [BILLINGVAR]=? and [CHECKOUT]=? and [BODATE]>=? and [BODATE]<=? "
        "group by [BNAME]) s on s.[BNAME]=n.[DRINKNAME] "
        "inner join [list_drinks] d on d.[DRINKNAME]=n.[DRINKNAME]";
    // The values follow the order of the question marks: purchases, sales, then the category if it
    // is added below. Both ends of the range are inclusive. A start after the end matches no
    // purchase and no sale, yet the left joins still list the drinks, with those sums empty.
    platform::DbParams params = {"Y", DbValue::date(start), DbValue::date(end),
                                 "B", "Y", DbValue::date(start), DbValue::date(end)};
    const std::string category = ss(类别组合框->currentText());
    // Trimming only decides whether there is a filter; the value bound is the entry's text with
    // its spaces.
    if (!ss(类别组合框->currentText().trimmed()).empty()) {
        query += " where n.[CATEGORY]=?";
        params.push_back(category);
    }
    query += " order by n.[DRINKNAME]";

    const int columns = 酒水超级列表框->columnCount();
    std::vector<std::string> titles;
    // The header titles double as field names: read_field(title) below finds its value through the
    // alias of the same text in the query, so a title and its alias must be renamed together. 盈利
    // and 瓶盖 have no alias and are computed.
    for (int c = 0; c < columns; ++c) titles.push_back(ss(酒水超级列表框->headerItem()->text(c)));
    // Amount cells are rewritten as plain decimals, so that a sum the
    // engine kept in binary floating point shows no rounding residue.
    // An amount beyond the largest amount (an engine that does not hold its
    // columns to their declared size may keep one) is listed as stored.
    auto amount_cell = [](const platform::FieldValue& field) {
        if (field.is_null()) return std::string();
        const auto amount = amount_of_text(field.text());
        return amount ? plain_amount_units(*amount) : field.text();
    };
    const std::vector<std::string> amount_titles = {"进价", "卖价", "进货总量", "进货总额",
                                                    "销货总量", "销货总额", "库存总量"};

    auto rs = 外部数据库->query(query, params);
    QList<QTreeWidgetItem*> rows;
    for (; !rs->is_after_last(); rs->move_next()) {
        // The item has no parent yet; the list takes ownership in addTopLevelItems.
        auto* item = new QTreeWidgetItem();
        item->setData(0, core::row_data_role, core::row_id_data(rs->read_field("ID")));
        const auto stock = amount_of_text(rs->read_field("库存总量").text());
        const auto buy_money = amount_of_text(rs->read_field("进货总额").text());
        const auto sale_money = amount_of_text(rs->read_field("销货总额").text());
        const auto sold = amount_of_text(rs->read_field("销货总量").text());
        const auto unit_price = amount_of_text(rs->read_field("进价").text());
        const auto per_big_unit = amount_of_text(rs->read_field("UNNUBER").text());
        const auto cap = amount_of_text(rs->read_field("UNGAIZ").text());
        // A figure computed from an amount beyond the largest amount, or
        // coming out beyond it, is left empty, as for a missing value.
        std::optional<AmountUnits> profit;
        // Stock 24, purchase price 60 per big unit, 12 selling units in it, sales 200 and
        // purchases 180 give 24 × 60 / 12 = 120, then 320, then a profit of 140. Price and factor
        // carry the same scale, which cancels in the division. A step without a result ends the
        // chain and leaves profit unset.
        if (stock && unit_price && per_big_unit && sale_money && buy_money)
            if (const auto stock_value = multiply_divide(*stock, *unit_price, *per_big_unit))
                if (const auto with_sales = add_amounts(*stock_value, *sale_money))
                    profit = subtract_amounts(*with_sales, *buy_money);
        std::optional<AmountUnits> caps;
        // Both factors are scaled, so one scale is divided out again: a cap value of 0.5 and 30
        // sold give 15.
        if (cap && sold) caps = multiply_divide(*cap, *sold, amount_scale);
        for (int c = 0; c < columns; ++c) {
            const std::string& title = titles[c];
            std::string text;
            if (title == "盈利") {
                // Stock valued at the purchase price per selling unit, plus
                // the sales, less the purchases; no figure without a
                // conversion factor.
                if (profit) text = plain_amount_units(*profit);
            } else if (title == "瓶盖") {
                if (caps) text = plain_amount_units(*caps);
            } else if (std::find(amount_titles.begin(), amount_titles.end(), title) != amount_titles.end()) {
                text = amount_cell(rs->read_field(title));
            } else {
                text = rs->read_field(title).text();
            }
            item->setText(c, qs(text));
        }
        rows.append(item);
    }
    rs->close_recordset();
    酒水超级列表框->addTopLevelItems(rows);
    // Laid out now rather than by the list's own deferred layout, which
    // would paint the rows a second time.
    酒水超级列表框->doItemsLayout();

    // A subtotal beyond the largest amount is refused: the box stays empty.
    小计金额编辑框->setText(
        qs(format_amount_or_empty(sum_list_column(酒水超级列表框, core::find_grid_column(酒水超级列表框, "盈利")))));
    // Both sums are taken from the list's cells, with the column found by its title, so the rows
    // must be in the list by now.
    小计瓶盖编辑框->setText(
        qs(format_amount_or_empty(sum_list_column(酒水超级列表框, core::find_grid_column(酒水超级列表框, "瓶盖")))));
}

void DrinkStocktakeWindow::handle_start_date_changed() { run_stocktake(); }
void DrinkStocktakeWindow::handle_end_date_changed() { run_stocktake(); }
void DrinkStocktakeWindow::handle_category_changed() { run_stocktake(); }

void DrinkStocktakeWindow::print_stocktake() {
    if (!core::check_current_right(*外部数据库, core::right_browse, this)) return;
    if (酒水超级列表框->topLevelItemCount() == 0) return;
    const std::string title = ss(windowTitle()) + "-盈利分析";
    const std::string subtitle = ss(时间框->title()) + "：" + start_text() + " - " + end_text() + "：" +
                                 ss(盈利小计框->title()) + "：" + ss(小计金额编辑框->text()) + " - " +
                                 ss(瓶盖小计框->title()) + "：" + ss(小计瓶盖编辑框->text());
    // The disabled button cannot start a second print before open_report_print returns.
    打印按钮->setEnabled(false);
    core::open_report_print(title, subtitle, this, 酒水超级列表框);
    打印按钮->setEnabled(true);
}

}  // namespace backoffice
