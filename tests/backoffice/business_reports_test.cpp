/*
 * Runs the profit-and-loss, stocktake and item detail windows against a test database and compares
 * the rows, totals and print requests they produce with worked figures. The fixture swaps the
 * report opener for a recorder, so a print click ends as an entry in the fixture's list; a test
 * that wants the real report window opens it from a callback during that click. The recorder is a
 * plain function and reaches the running test through globals, which are valid only between SetUp
 * and TearDown. Tests insert rows first and then open a window, change its dates or press its
 * button to make it query. The last test checks the amount arithmetic alone, without the fixture.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrinter>
#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <functional>
#include <set>

#include "backoffice/detail_query_window.h"
#include "backoffice/drink_stocktake_window.h"
#include "backoffice/profit_loss_window.h"
#include "backoffice/report_print_window.h"
#include "backoffice/report_support.h"
#include "core/globals.h"
#include "core/shared_services.h"
#include "platform/table_printer.h"
#include "tests/support/seating_rows.h"
#include "tests/support/test_database.h"
#include "tests/support/window_test.h"

namespace {

using backoffice::DetailQueryWindow;
using backoffice::DrinkStocktakeWindow;
using backoffice::ProfitLossWindow;
using platform::DbValue;

// Report requests handed to open_report_print, with what the opener saw.
struct HandOver {
    // Copied during the call, because the globals they come from are shared by all report requests
    // and hold only the latest one.
    std::string title, subtitle;
    QWidget* window = nullptr;
    QTreeWidget* grid = nullptr;
    // State of watched_button during the call. It stays true when no button is watched, so a test
    // that expects false has to set watched_button before the click.
    bool button_enabled = true;
};
// Points at the recorded list of the running fixture and is null outside SetUp and TearDown.
// record_hand_over uses it unchecked, so the recorder may only be installed while it is set.
std::vector<HandOver>* hand_overs = nullptr;
QPushButton* watched_button = nullptr;
// Runs inside the print click, while the source window and its list still exist. Tests capture
// locals by reference in it, so these must outlive the click.
std::function<void()> on_hand_over;

void record_hand_over(QWidget*) {
    // The values follow the order of HandOver's members; reordering the struct means reordering
    // them here.
    hand_overs->push_back({core::report_title, core::report_subtitle, core::report_source_window,
                           core::report_source_grid, watched_button ? watched_button->isEnabled() : true});
    // Comes after the push_back, so the callback already finds its request recorded.
    if (on_hand_over) on_hand_over();
}

// Takes the place of the machine's printers: no default printer, a preview that does nothing, and
// a pre_print that agrees at once, so no dialog stops a test. The PDF test gets its output file
// under these conditions.
struct NoPrinter final : platform::PrintDevices {
    std::string default_printer() override { return {}; }
    void preview(QWidget*, QPrinter&, const std::function<void(QPrinter*)>&) override {}
    bool pre_print(QWidget*, QPrinter&) override { return true; }
};

// Finds the column by its title, so the tests do not depend on the column order. Only rows the
// list holds at this moment are returned; a paged list has to be scrolled to its end first.
std::vector<std::string> column_texts(const QTreeWidget* list, const std::string& title) {
    const int column = core::find_grid_column(list, title);
    std::vector<std::string> texts;
    for (int r = 0; r < list->topLevelItemCount(); ++r) texts.push_back(list->topLevelItem(r)->text(column).toStdString());
    return texts;
}

// The row counts from 0 and has to exist: topLevelItem gives null beyond the last row and the
// result is used unchecked. Assert the row count before calling this where a row might be missing.
std::string cell(const QTreeWidget* list, int row, const std::string& title) {
    return list->topLevelItem(row)->text(core::find_grid_column(list, title)).toStdString();
}

// Scrolls a shown list to its last row again and again until scrolling
// brings no further rows.
void scroll_to_end(QTreeWidget* list) {
    // The bound ends the loop even if a list kept growing, so a test fails on its counts instead
    // of hanging.
    for (int guard = 0; guard < 10000; ++guard) {
        // Pending layout work is done before the scroll bar is read; otherwise maximum() could
        // still belong to the list before its last rows came in.
        QApplication::processEvents();
        const int before = list->topLevelItemCount();
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        QApplication::processEvents();
        // A full round without a new row means the end is reached. The count is taken after the
        // events are processed, so rows added in answer to the scrolling are included.
        if (list->topLevelItemCount() == before) return;
    }
}

class BusinessReportsTest : public test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The fixed day makes the windows open on 2012-10-1 to 2012-10-15. Expected rows and
        // subtitles of tests that do not set a range depend on it.
        ui.clock.moment = QDateTime(QDate(2012, 10, 15), QTime(14, 0, 0));
        // Set before the opener is installed, since the recorder writes through this pointer.
        hand_overs = &recorded;
        core::set_report_print_opener(&record_hand_over);
        platform::set_print_devices(&no_printer);
    }
    void TearDown() override {
        // The print devices and the opener outlive a single test, while no_printer and recorded
        // belong to this fixture. They are taken out here, before the members are destroyed, so
        // the next test cannot reach into them.
        platform::set_print_devices(nullptr);
        backoffice::register_report_print_windows();  // the real opener again
        hand_overs = nullptr;
        watched_button = nullptr;
        on_hand_over = nullptr;
        WindowTest::TearDown();
    }

    // One bill. The expected results count only status W as settled; O and T stay out of lists and
    // totals. The paid amount goes into both TOTALCO and PAIDUP, while the dish and drink parts
    // are always 80 and 20 and need not add up to it.
    void seating(const std::string& serial, const std::string& table, const std::string& date,
                 const std::string& status, const std::string& paid, const std::string& waiter = "张三") {
        // An ASSERT in a helper leaves only the helper: the failure is recorded, but the calling
        // test goes on without the row. The database's own message is added to tell why the insert
        // failed.
        ASSERT_TRUE(db().execute(
            "insert into [list_booking_desk] ([SERIALNUM],[CATEGORY],[BODATE],[STATUS],[WAITER],[CASHIER],"
            "[DISHESCO],[BEVERACO],[YCOSTFEEA],[ZCOSTFEEB],[WCOSTFEEC],[MCOSTFEED],[TOTALCO],[PAIDUP]) "
            "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
            {serial, table, DbValue::date(date), status, waiter, "管理员", DbValue::decimal("80"),
             DbValue::decimal("20"), DbValue::decimal("0"), DbValue::decimal("0"), DbValue::decimal("0"),
             DbValue::decimal("0"), DbValue::decimal(paid), DbValue::decimal(paid)}))
            << db().last_error();
    }
    // One drink purchase. Rows whose stored flag is N are left out of the lists and sums. Negative
    // amounts are taken as they are and lower the total, as with the -5.5 in sales_fixture.
    void purchase(const std::string& serial, const std::string& date, const std::string& drink,
                  const std::string& amount, const std::string& money, const std::string& stored,
                  const std::string& category = "酒类") {
        ASSERT_TRUE(db().execute(
            "insert into [list_drinks_buy] ([SERIALNUM],[SERIDATE],[CATEGORY],[DRINKNAME],[AMOUNT],[MONEYSUM],"
            "[HASTORAGE]) values (?,?,?,?,?,?,?)",
            {serial, DbValue::date(date), category, drink, DbValue::decimal(amount), DbValue::decimal(money),
             stored}))
            << db().last_error();
    }
    // One item of a bill. The kind is B for a drink line, which the stocktake counts as a sale;
    // items of kind A do not count there even if they carry a drink's name.
    void item(const std::string& serial, const std::string& table, const std::string& date,
              const std::string& kind, const std::string& name, const std::string& price,
              const std::string& quantity, const std::string& checkout, const std::string& waiter = "张三",
              const std::string& category = "热菜") {
        // Works out the line total with the program's amount arithmetic. Amounts are whole
        // ten-thousandths, so the product is divided by the scale once: 18 × 2 is 180000 × 20000 /
        // 10000 = 360000, which is 36. The results are dereferenced unchecked, so price and
        // quantity must lie within the amount range.
        const std::string total = backoffice::plain_amount_units(
            *backoffice::multiply_divide(*backoffice::amount_of_text(price), *backoffice::amount_of_text(quantity),
                                         backoffice::amount_scale));
        // The bill status follows from checkout: Y gives W, anything else O. The discount is 1, so
        // the discounted amount equals the total.
        test::add_seating_item(db(), {.serial = serial,
                                      .table = table,
                                      .status = checkout == "Y" ? "W" : "O",
                                      .date = date,
                                      .kind = kind,
                                      .waiter = waiter,
                                      .category = category,
                                      .name = name,
                                      .price = price,
                                      .quantity = quantity,
                                      .total = total,
                                      .discount = "1",
                                      .discounted = total,
                                      .checkout = checkout});
    }
    // One catalogue entry. unbuy is the purchase price of a big unit, per_big_unit the bottles in
    // it, cap the cap money per bottle sold and sales the selling price of a bottle. Every entry
    // gets the same NUMER, so drinks differ by category and name only.
    void drink(const std::string& category, const std::string& name, const std::string& unbuy,
               const std::string& per_big_unit, const std::string& cap, const std::string& sales) {
        ASSERT_TRUE(db().execute(
            "insert into [list_drinks] ([NUMER],[CATEGORY],[DRINKNAME],[UNBUY],[BIGUNIT],[UNNUBER],[UNIT],[UNGAIZ],"
            "[UNSALES]) values (?,?,?,?,?,?,?,?,?)",
            {"201200000010", category, name, DbValue::decimal(unbuy), "箱", DbValue::decimal(per_big_unit), "瓶",
             DbValue::decimal(cap), DbValue::decimal(sales)}))
            << db().last_error();
    }
    // Bottles in stock, kept apart from the catalogue. The stocktake lists a drink only when both
    // have it, so a test needs drink() as well as stock() to see a row.
    void stock(const std::string& category, const std::string& name, const std::string& amount) {
        ASSERT_TRUE(db().execute(
            "insert into [list_drinks_num] ([NUMER],[CATEGORY],[DRINKNAME],[AMOUNT],[UNIT]) values (?,?,?,?,?)",
            {"201200000010", category, name, DbValue::decimal(amount), "瓶"}))
            << db().last_error();
    }
    void lookup(const std::string& table, const std::string& column, const std::string& text) {
        // Table and column names are joined into the statement because placeholders can stand only
        // for values; the text itself is bound.
        ASSERT_TRUE(db().execute("insert into [" + table + "] ([NUMER],[" + column + "]) values (?,?)",
                                 {"201200000011", text}))
            << db().last_error();
    }

    // Settled bills across two months, one unsettled, and bills outside the range.
    void sales_fixture() {
        // The dates sit on and beside the limits of the main range 9-5 to 10-15: both end days
        // count, 8-31 and 10-16 do not. The settled bills inside it give 100.10 + 200.20 + 50.05 =
        // 350.35.
        seating("201208310001", "A1", "2012-8-31", "W", "11.11");
        seating("201209050001", "A1", "2012-9-5", "W", "100.10");
        seating("201210010001", "A2", "2012-10-1", "W", "200.20");
        // The 999 on the bills with status O and T is large enough to stand out if one of them
        // slipped into a total.
        seating("201210020001", "A2", "2012-10-2", "O", "999");
        seating("201210030001", "A3", "2012-10-3", "T", "999");
        seating("201210150001", "A1", "2012-10-15", "W", "50.05");
        seating("201210160001", "A1", "2012-10-16", "W", "7");
        // In the main range the purchases come to 30.1 - 5.5 = 24.60. The one of 9-11 lies inside
        // it too, but its N keeps it out.
        purchase("201208200001", "2012-8-20", "啤酒", "24", "48", "Y");
        purchase("201209100001", "2012-9-10", "啤酒", "24", "30.1", "Y");
        purchase("201209110001", "2012-9-11", "啤酒", "24", "48", "N");
        purchase("201210030002", "2012-10-3", "啤酒", "-2", "-5.5", "Y");
        purchase("201210200001", "2012-10-20", "啤酒", "24", "48", "Y");
    }

    // The windows query again when a date changes, so after the first setDate a list may briefly
    // show a mixed range. Look at results only after both calls. A date that is already set causes
    // no change signal and therefore no query.
    static void set_range(QDateEdit* start, QDateEdit* end, QDate from, QDate to) {
        start->setDate(from);
        end->setDate(to);
    }

    // Starts empty in every test, since the test framework builds a new fixture object for each
    // one.
    std::vector<HandOver> recorded;
    NoPrinter no_printer;
};

TEST_F(BusinessReportsTest, ProfitLossOverARangeAcrossMonths) {
    sales_fixture();
    test::Shown<ProfitLossWindow> window;
    EXPECT_EQ(window.windowTitle().toStdString(), "盈亏盘点");
    // Opens on this month so far.
    EXPECT_EQ(window.start_text(), "2012-10-1");
    EXPECT_EQ(window.end_text(), "2012-10-15");
    EXPECT_EQ(column_texts(window.销售统计超级框, "流水号"),
              (std::vector<std::string>{"201210010001", "201210150001"}));
    // 200.20 + 50.05: the two settled October bills up to the fixed day. The bills of 10-2 and
    // 10-3 are not settled.
    EXPECT_EQ(window.销售总额编辑框->text().toStdString(), "250.25");

    struct Case {
        QDate from, to;
        std::vector<std::string> sales, purchases;
        std::string sales_total, purchase_total, difference;
    };
    // The second range has purchases but no sales, so the difference is negative. The third adds
    // the rows outside the main range: 11.11 + 350.35 + 7 = 368.46 in sales and 48 + 24.60 + 48 =
    // 120.60 in purchases, which leaves 247.86. The last range is reversed: both lists stay empty
    // and the boxes show 0.00 rather than nothing.
    const Case cases[] = {
        {QDate(2012, 9, 5), QDate(2012, 10, 15), {"201209050001", "201210010001", "201210150001"},
         {"201209100001", "201210030002"}, "350.35", "24.60", "325.75"},
        {QDate(2012, 9, 6), QDate(2012, 9, 30), {}, {"201209100001"}, "0.00", "30.10", "-30.10"},
        {QDate(2012, 8, 1), QDate(2012, 12, 31),
         {"201208310001", "201209050001", "201210010001", "201210150001", "201210160001"},
         {"201208200001", "201209100001", "201210030002", "201210200001"}, "368.46", "120.60", "247.86"},
        {QDate(2012, 10, 15), QDate(2012, 9, 5), {}, {}, "0.00", "0.00", "0.00"},
    };
    // One window goes through the cases in turn, so each case also shows that the rows and totals
    // of the one before are replaced.
    for (const Case& c : cases) {
        set_range(window.日期框开始时间, window.日期框结束时间, c.from, c.to);
        window.按钮1->click();
        EXPECT_EQ(column_texts(window.销售统计超级框, "流水号"), c.sales) << window.start_text();
        EXPECT_EQ(column_texts(window.进货统计超级框, "流水号"), c.purchases) << window.start_text();
        EXPECT_EQ(window.销售总额编辑框->text().toStdString(), c.sales_total) << window.start_text();
        EXPECT_EQ(window.进货总额编辑框->text().toStdString(), c.purchase_total) << window.start_text();
        EXPECT_EQ(window.盈亏总额编辑框->text().toStdString(), c.difference) << window.start_text();
    }
    // Dates come back unpadded; amounts as plain decimals.
    set_range(window.日期框开始时间, window.日期框结束时间, QDate(2012, 9, 5), QDate(2012, 9, 5));
    // No button is pressed here. The last case left the list empty, so this row can only come from
    // the change of dates.
    ASSERT_EQ(window.销售统计超级框->topLevelItemCount(), 1);
    EXPECT_EQ(cell(window.销售统计超级框, 0, "日期"), "2012-9-5");
    EXPECT_EQ(cell(window.销售统计超级框, 0, "实收"), "100.1");
    EXPECT_EQ(cell(window.销售统计超级框, 0, "席桌"), "A1");
    EXPECT_TRUE(ui.dialogs.messages.empty());
}

TEST_F(BusinessReportsTest, ProfitLossPrintsBothListsWithTheirSubtitles) {
    sales_fixture();
    test::Shown<ProfitLossWindow> window;
    set_range(window.日期框开始时间, window.日期框结束时间, QDate(2012, 9, 5), QDate(2012, 10, 15));
    // Set anew before each click, as the recorder reads the button's state during the click. The
    // button is disabled while the report is open and enabled again afterwards.
    watched_button = window.打印销售按钮;
    window.打印销售按钮->click();
    watched_button = window.打印进货按钮;
    window.打印进货按钮->click();
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0].title, "盈亏盘点-销售分类统计");
    EXPECT_EQ(recorded[0].subtitle, "起止时间：2012-9-5 - 2012-10-15：350.35");
    EXPECT_EQ(recorded[0].grid, window.销售统计超级框);
    EXPECT_EQ(recorded[0].window, &window);
    EXPECT_FALSE(recorded[0].button_enabled);
    EXPECT_EQ(recorded[1].title, "盈亏盘点-进货分类统计");
    EXPECT_EQ(recorded[1].subtitle, "起止时间：2012-9-5 - 2012-10-15：24.60");
    EXPECT_EQ(recorded[1].grid, window.进货统计超级框);
    EXPECT_TRUE(window.打印销售按钮->isEnabled());
    EXPECT_TRUE(window.打印进货按钮->isEnabled());

    // An empty list is not printed and nothing is said.
    set_range(window.日期框开始时间, window.日期框结束时间, QDate(2013, 1, 1), QDate(2013, 1, 2));
    window.打印销售按钮->click();
    EXPECT_EQ(recorded.size(), 2u);
    EXPECT_TRUE(ui.dialogs.messages.empty());
}

TEST_F(BusinessReportsTest, PrintingNeedsTheBrowseRight) {
    sales_fixture();
    item("201210010001", "A1", "2012-10-1", "A", "鱼香肉丝", "18", "1", "Y");
    // A user type whose rights do not include browsing; the stocktake test uses another such set.
    add_user_type("查询员", "NNYNN");
    log_in_as("查询员");
    test::Shown<ProfitLossWindow> profit;
    profit.打印销售按钮->click();
    test::Shown<DetailQueryWindow> detail;
    detail.查询按钮->click();
    // The list must hold a row, because an empty list is silently not printed and the refusal
    // would never show. The row also proves that the query itself works without the right.
    ASSERT_EQ(detail.消费菜品超级框->topLevelItemCount(), 1);
    detail.打印按钮->click();
    EXPECT_TRUE(recorded.empty());
    // One refusal from each window.
    ASSERT_EQ(ui.dialogs.messages.size(), 2u);
    for (const auto& shown : ui.dialogs.messages) {
        EXPECT_EQ(shown.text, "无操作权限！");
        EXPECT_EQ(shown.title, "Mirvane餐饮");
    }
}

class StocktakeTest : public BusinessReportsTest {
protected:
    // For 9-5 to 10-15 the beer is left with purchases of 24 + 48 = 72 bottles for 48 + 96 = 144,
    // and one sale of 6 × 5 = 30. Each other beer row breaks exactly one condition: before the
    // range, flagged N, not settled, not a drink line, or after the range. Changing a row here
    // shifts the figures in several tests.
    void stock_fixture() {
        lookup("list_drinks_cate", "CATEGORY", "酒类");
        lookup("list_drinks_cate", "CATEGORY", "饮料");
        drink("酒类", "啤酒", "48", "24", "0.5", "5");
        drink("饮料", "可乐", "30", "12", "0.1", "3");
        stock("酒类", "啤酒", "30");
        stock("饮料", "可乐", "10");
        stock("酒类", "果汁", "5");  // no longer in the catalogue
        purchase("201208010001", "2012-8-1", "啤酒", "24", "48", "Y");
        purchase("201209200001", "2012-9-20", "啤酒", "24", "48", "Y");
        purchase("201210020001", "2012-10-2", "啤酒", "48", "96", "Y");
        purchase("201210030001", "2012-10-3", "啤酒", "24", "48", "N");
        item("201210050001", "A1", "2012-10-5", "B", "啤酒", "5", "6", "Y", "张三", "酒类");
        item("201210060001", "A1", "2012-10-6", "B", "啤酒", "5", "4", "N", "张三", "酒类");   // not settled
        item("201210070001", "A1", "2012-10-7", "A", "啤酒", "5", "9", "Y", "张三", "酒类");   // not a drink line
        item("201210200001", "A1", "2012-10-20", "B", "啤酒", "5", "2", "Y", "张三", "酒类");  // after the range
    }
};

TEST_F(StocktakeTest, StockPurchasesSalesAndProfitPerDrink) {
    stock_fixture();
    test::Shown<DrinkStocktakeWindow> window;
    EXPECT_EQ(window.windowTitle().toStdString(), "酒水盘点");
    EXPECT_EQ(window.酒水超级列表框->topLevelItemCount(), 0);  // opens empty
    // A blank entry that stands for every category, then the two from the fixture.
    ASSERT_EQ(window.类别组合框->count(), 3);
    EXPECT_EQ(window.类别组合框->itemText(0).toStdString(), "");
    EXPECT_EQ(window.类别组合框->itemText(1).toStdString(), "酒类");

    set_range(window.日期框开始时间, window.日期框结束时间, QDate(2012, 9, 5), QDate(2012, 10, 15));
    const QTreeWidget* list = window.酒水超级列表框;
    // The juice has stock but no catalogue entry and so is missing. The row numbers in the table
    // of expectations follow this order: 0 is 可乐, 1 is 啤酒.
    ASSERT_EQ(column_texts(list, "酒水名称"), (std::vector<std::string>{"可乐", "啤酒"}));
    struct Expect {
        int row;
        const char* title;
        const char* text;
    };
    const Expect expected[] = {
        // 啤酒: 30 × 48/24 + 30 − 144 = −54; caps 0.5 × 6.
        {1, "进货总量", "72"}, {1, "进货总额", "144"}, {1, "销货总量", "6"}, {1, "销货总额", "30"},
        {1, "库存总量", "30"}, {1, "盈利", "-54"},     {1, "瓶盖", "3"},     {1, "进价", "48"},
        {1, "大单位", "箱"},   {1, "卖价", "5"},       {1, "单位", "瓶"},
        // 可乐: nothing bought or sold; the missing sums count 0: 10 × 30/12.
        {0, "进货总量", ""},   {0, "销货总额", ""},    {0, "盈利", "25"},    {0, "瓶盖", "0"},
    };
    for (const Expect& e : expected) EXPECT_EQ(cell(list, e.row, e.title), e.text) << e.row << " " << e.title;
    // The subtotals add up the listed rows: 25 - 54 = -29 for the profit, and 0 + 3 for the caps.
    EXPECT_EQ(window.小计金额编辑框->text().toStdString(), "-29.00");
    EXPECT_EQ(window.小计瓶盖编辑框->text().toStdString(), "3.00");

    // One category.
    window.类别组合框->setCurrentIndex(2);
    // Qt sends activated only when the user picks an entry, not on setCurrentIndex, so the tests
    // emit it themselves to start the query.
    emit window.类别组合框->activated(2);
    EXPECT_EQ(column_texts(list, "酒水名称"), (std::vector<std::string>{"可乐"}));
    EXPECT_EQ(window.小计金额编辑框->text().toStdString(), "25.00");
    window.类别组合框->setCurrentIndex(0);
    emit window.类别组合框->activated(0);
    EXPECT_EQ(list->topLevelItemCount(), 2);

    // A reversed range lists every stock row without sums.
    set_range(window.日期框开始时间, window.日期框结束时间, QDate(2012, 10, 15), QDate(2012, 9, 5));
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(cell(list, 1, "进货总额"), "");
    // Without purchases or sales the profit is the value of the stock alone: 30 × 48/24 = 60.
    // Stock rows carry no date, so unlike the bills of the profit window they stay listed when the
    // range is reversed.
    EXPECT_EQ(cell(list, 1, "盈利"), "60");
    EXPECT_TRUE(ui.dialogs.messages.empty());
}

// A stock amount beyond what the program computes with (only an engine that
// does not hold its columns to their declared size keeps one) is listed as
// the database holds it; the figures computed from it stay empty, as for
// a missing value.
TEST_F(StocktakeTest, AmountsBeyondTheRangeAreListedAsStoredAndNotComputedWith) {
    // Returns from the test at once, so on other engines the oversized rows are never inserted.
    if (test::test_engine() != "sqlite") GTEST_SKIP() << "the column holds no such amount";
    drink("酒类", "啤酒", "48", "24", "0.5", "5");
    drink("酒类", "黄酒", "48", "24", "0.5", "5");
    drink("酒类", "白酒", "48", "24", "0.5", "5");
    stock("酒类", "啤酒", "1000000000000000");
    // One ten-thousandth below the lowest amount the program accepts, where the beer's stock lies
    // far above the highest. The third drink has an ordinary stock, so one row can still be
    // computed.
    stock("酒类", "黄酒", "-922337203685477.5808");
    stock("酒类", "白酒", "2");
    test::Shown<DrinkStocktakeWindow> window;
    set_range(window.日期框开始时间, window.日期框结束时间, QDate(2012, 9, 5), QDate(2012, 10, 15));
    const QTreeWidget* list = window.酒水超级列表框;
    ASSERT_EQ(column_texts(list, "酒水名称"), (std::vector<std::string>{"啤酒", "白酒", "黄酒"}));
    EXPECT_EQ(cell(list, 0, "库存总量"), "1000000000000000");
    EXPECT_EQ(cell(list, 0, "盈利"), "");
    // Tests that the text begins with these 14 digits. The rest is left open, as the full 19
    // digits are more than a double can hold.
    EXPECT_EQ(cell(list, 2, "库存总量").rfind("-92233720368547", 0), 0u) << cell(list, 2, "库存总量");
    EXPECT_EQ(cell(list, 2, "盈利"), "");
    // 2 × 48/24 = 4, with nothing bought or sold.
    EXPECT_EQ(cell(list, 1, "盈利"), "4");
    // The two empty figures are passed over, so they do not empty the subtotal as well.
    EXPECT_EQ(window.小计金额编辑框->text().toStdString(), "4.00");
}

TEST_F(StocktakeTest, DrinksOfOneNameShareTheirSums) {
    stock_fixture();
    drink("饮料", "雪碧", "24", "24", "0", "3");
    drink("酒类", "雪碧", "24", "24", "0", "3");
    stock("饮料", "雪碧", "1");
    stock("酒类", "雪碧", "2");
    // The two purchases differ in category and are both dated inside the range. Since sums are
    // kept by drink name alone, each row shows 10 + 5 = 15, not its own category's share.
    purchase("201210080001", "2012-10-8", "雪碧", "10", "10", "Y", "饮料");
    purchase("201210080002", "2012-10-8", "雪碧", "5", "5", "Y", "酒类");
    test::Shown<DrinkStocktakeWindow> window;
    set_range(window.日期框开始时间, window.日期框结束时间, QDate(2012, 10, 1), QDate(2012, 10, 14));
    std::vector<std::string> sums;
    for (int r = 0; r < window.酒水超级列表框->topLevelItemCount(); ++r)
        if (cell(window.酒水超级列表框, r, "酒水名称") == "雪碧") sums.push_back(cell(window.酒水超级列表框, r, "进货总额"));
    ASSERT_FALSE(sums.empty());
    EXPECT_EQ(sums.size(), 2u);  // one row per stock row; identical catalogue rows fold into one
    for (const auto& s : sums) EXPECT_EQ(s, "15");
}

TEST_F(StocktakeTest, WithoutTheBrowseRightTheListKeepsItsContents) {
    stock_fixture();
    add_user_type("收银", "NNYYN");
    test::Shown<DrinkStocktakeWindow> window;
    // The list is filled while the user still has the right, so there are contents to keep.
    set_range(window.日期框开始时间, window.日期框结束时间, QDate(2012, 9, 5), QDate(2012, 10, 15));
    ASSERT_EQ(window.酒水超级列表框->topLevelItemCount(), 2);
    // The user changes while the window is open. The refusal below therefore shows that the right
    // is checked when the query runs and not just when the window opens.
    log_in_as("收银");
    window.类别组合框->setCurrentIndex(2);
    emit window.类别组合框->activated(2);
    EXPECT_EQ(window.酒水超级列表框->topLevelItemCount(), 2);
    // Exactly one message: setCurrentIndex alone starts no query, only the emitted signal does.
    ASSERT_EQ(ui.dialogs.messages.size(), 1u);
    EXPECT_EQ(ui.dialogs.messages[0].text, "无操作权限！");
    window.打印按钮->click();
    EXPECT_TRUE(recorded.empty());
}

TEST_F(StocktakeTest, PrintHandsOverTitleAndSubtotals) {
    stock_fixture();
    test::Shown<DrinkStocktakeWindow> window;
    watched_button = window.打印按钮;
    window.打印按钮->click();  // empty list: nothing
    EXPECT_TRUE(recorded.empty());
    // Changing the dates fills the list, so the same button now has something to print.
    set_range(window.日期框开始时间, window.日期框结束时间, QDate(2012, 9, 5), QDate(2012, 10, 15));
    window.打印按钮->click();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].title, "酒水盘点-盈利分析");
    EXPECT_EQ(recorded[0].subtitle, "时间：2012-9-5 - 2012-10-15：盈利小计：-29.00 - 瓶盖小计：3.00");
    EXPECT_EQ(recorded[0].grid, window.酒水超级列表框);
    EXPECT_FALSE(recorded[0].button_enabled);
    EXPECT_TRUE(window.打印按钮->isEnabled());
}

class DetailQueryTest : public BusinessReportsTest {
protected:
    // Three items remain for 9-5 to 10-15: the range cuts off the last two, and the one with
    // quantity 0 is dropped although its date fits. The unsettled beer is listed, as this window
    // does not ask for settled bills.
    void detail_fixture() {
        lookup("list_xedesk_cate", "CATEGORY", "A1");
        lookup("list_xedesk_cate", "CATEGORY", "A2");
        lookup("list_maninfo", "MNAME", "张三");
        lookup("list_maninfo", "MNAME", "李四");
        item("201209050001", "A1", "2012-9-5", "A", "鱼香肉丝", "18", "2", "Y", "张三");
        item("201210010001", "A2", "2012-10-1", "B", "啤酒", "5", "3", "N", "李四", "酒类");
        item("201210020001", "A1", "2012-10-2", "A", "宫保鸡丁", "22", "0", "Y", "张三");  // returned to zero
        // The name contains % and _, which a LIKE pattern would treat as wildcards. No other item
        // name has either of them, so a search that takes them literally finds this item alone.
        item("201210150001", "A1", "2012-10-15", "A", "100%果汁_鲜榨", "12", "1", "Y", "李四", "饮品");
        item("201210160001", "A2", "2012-10-16", "A", "鱼香肉丝", "18", "1", "Y", "张三");  // after the range
        item("201208310001", "A1", "2012-8-31", "A", "鱼香肉丝", "18", "1", "Y", "张三");   // before
    }
};

TEST_F(DetailQueryTest, ItemsOfTheRangeWithTheirFilters) {
    detail_fixture();
    test::Shown<DetailQueryWindow> window;
    EXPECT_EQ(window.windowTitle().toStdString(), "查询明细——[不含雅室费、纸巾费、外卖金额]");
    EXPECT_EQ(window.消费菜品超级框->topLevelItemCount(), 0);
    // Two entries each, straight from the lookup tables; there is no blank one here as in the
    // stocktake's category box.
    EXPECT_EQ(window.房桌组合框->count(), 2);
    EXPECT_EQ(window.服员组合框->count(), 2);
    set_range(window.日期框开始时间, window.日期框结束时间, QDate(2012, 9, 5), QDate(2012, 10, 15));
    const QTreeWidget* list = window.消费菜品超级框;
    EXPECT_EQ(column_texts(list, "流水号"),
              (std::vector<std::string>{"201209050001", "201210010001", "201210150001"}));
    EXPECT_EQ(cell(list, 1, "是否结账"), "N");
    // The column is hidden but filled, so its text can be read here and also turns up as the last
    // column of the report.
    EXPECT_TRUE(list->isColumnHidden(core::find_grid_column(list, "是否结账")));
    EXPECT_EQ(cell(list, 0, "金额"), "36");
    EXPECT_EQ(cell(list, 0, "日期"), "2012-9-5");

    // The cases run in this order on one window, and each starts from the filter the last one
    // left. The expected rows show that a new filter replaces the old one: the search for 肉丝 finds
    // an item of 张三 although 李四 was picked before, and the table choice then lists items the
    // search had excluded.
    struct Case {
        const char* name;
        std::function<void()> act;
        std::vector<std::string> serials;
    };
    // A typed date stands for that day: 2012-10-1 finds 1 October only, although 2012-10-15 begins
    // with the same characters. A year and month find the whole month, and 0905 is found in the
    // middle of a serial number.
    const Case cases[] = {
        {"waiter",
         [&] {
             const int index = window.服员组合框->findText(QStringLiteral("李四"));
             window.服员组合框->setCurrentIndex(index);
             emit window.服员组合框->activated(index);
         },
         {"201210010001", "201210150001"}},
        {"search by name", [&] { window.查询编辑框->setText(QStringLiteral("肉丝")); window.查询按钮->click(); },
         {"201209050001"}},
        {"table after a search",
         [&] {
             const int index = window.房桌组合框->findText(QStringLiteral("A1"));
             window.房桌组合框->setCurrentIndex(index);
             emit window.房桌组合框->activated(index);
         },
         {"201209050001", "201210150001"}},
        {"wildcards are matched as typed",
         [&] {
             window.查询编辑框->setText(QStringLiteral("100%果汁_"));
             // Return in the search box has to start the search just as the button does.
             QTest::keyClick(window.查询编辑框, Qt::Key_Return);
         },
         {"201210150001"}},
        {"a percent sign alone", [&] { window.查询编辑框->setText(QStringLiteral("%")); window.查询按钮->click(); },
         {"201210150001"}},
        {"search by a typed date",
         [&] { window.查询编辑框->setText(QStringLiteral("2012-10-1")); window.查询按钮->click(); },
         {"201210010001"}},
        {"search by a typed month",
         [&] { window.查询编辑框->setText(QStringLiteral("2012-10")); window.查询按钮->click(); },
         {"201210010001", "201210150001"}},
        {"search by serial part", [&] { window.查询编辑框->setText(QStringLiteral("0905")); window.查询按钮->click(); },
         {"201209050001"}},
        {"blank search lists all", [&] { window.查询编辑框->setText(QStringLiteral("   ")); window.查询按钮->click(); },
         {"201209050001", "201210010001", "201210150001"}},
        {"a changed date drops the filters",
         [&] {
             // The search narrows the list to one item first. The later end date must then bring
             // back the others and also the item of 10-16, which was out of range until now.
             window.查询编辑框->setText(QStringLiteral("肉丝"));
             window.查询按钮->click();
             window.日期框结束时间->setDate(QDate(2012, 10, 16));
         },
         {"201209050001", "201210010001", "201210150001", "201210160001"}},
    };
    // The actions run here and not when the table is built, so each result is compared before the
    // next action changes the window.
    for (const Case& c : cases) {
        c.act();
        EXPECT_EQ(column_texts(list, "流水号"), c.serials) << c.name;
    }
    EXPECT_TRUE(ui.dialogs.messages.empty());
}

TEST_F(DetailQueryTest, PrintPutsBothFiltersIntoTheSubtitle) {
    detail_fixture();
    test::Shown<DetailQueryWindow> window;
    watched_button = window.打印按钮;
    window.打印按钮->click();
    EXPECT_TRUE(recorded.empty());  // nothing listed yet
    set_range(window.日期框开始时间, window.日期框结束时间, QDate(2012, 9, 5), QDate(2012, 10, 15));
    window.查询编辑框->setText(QStringLiteral("啤酒"));
    window.查询按钮->click();
    window.打印按钮->click();
    // Only the second click counts; the first met an empty list.
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].title, "经营分析-流水明细");
    // The subtitle takes the texts of the two boxes as they stand and not the search text, so the
    // expectation is put together from the window itself.
    EXPECT_EQ(recorded[0].subtitle, "时间：2012-9-5 - 2012-10-15：" + window.房桌组合框->currentText().toStdString() +
                                        "/" + window.服员组合框->currentText().toStdString());
    EXPECT_EQ(recorded[0].grid, window.消费菜品超级框);
    EXPECT_FALSE(recorded[0].button_enabled);
    EXPECT_TRUE(window.打印按钮->isEnabled());
}

TEST_F(DetailQueryTest, TheReportWindowPrintsTheHandedOverListToPdf) {
    detail_fixture();
    // Puts the grid template into this test's own folder. copy_file throws if the target already
    // exists or its directory is missing, and folder() has to end with a separator because the
    // name is appended directly.
    std::filesystem::copy_file(std::string(PLATTERO_SOURCE_DIR) + "/resources/program/Repfor/wisemodel.grd",
                               folder() + "Repfor/wisemodel.grd");
    std::string printed_file;
    std::vector<std::string> heading, last_row;
    std::string title_cell;
    // Opens the real report window during the print click, when the globals in core name the
    // source list. What the test checks later is copied into locals, because the report window is
    // destroyed when the callback returns.
    on_hand_over = [&] {
        test::Shown<backoffice::ReportPrintWindow> report(core::report_source_window);
        const auto& t = report.表;
        // The report grid counts rows and columns from 1. Row head_row_count() is therefore the
        // last heading row, with the column titles, and row_count() is the last row of data.
        for (int c = 1; c <= t.column_count(); ++c) {
            heading.push_back(t.cell_text(t.head_row_count(), c));
            last_row.push_back(t.cell_text(t.row_count(), c));
        }
        title_cell = t.cell_text(1, 1);
        report.按钮1->click();
        // Read after the click, which is what produces the file.
        printed_file = t.last_output_file();
    };
    test::Shown<DetailQueryWindow> window;
    set_range(window.日期框开始时间, window.日期框结束时间, QDate(2012, 9, 5), QDate(2012, 10, 15));
    window.打印按钮->click();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(title_cell, "经营分析-流水明细");
    // The hidden settled column is printed too, which makes twelve. The count is asserted first
    // because fixed positions are read next.
    ASSERT_EQ(heading.size(), 12u);
    EXPECT_EQ(heading[0], "流水号");
    EXPECT_EQ(heading[11], "是否结账");
    EXPECT_EQ(last_row[0], "201210150001");
    EXPECT_EQ(last_row[5], "100%果汁_鲜榨");
    ASSERT_FALSE(printed_file.empty());
    EXPECT_GT(QFileInfo(QString::fromStdString(printed_file)).size(), 0);
    ASSERT_FALSE(ui.dialogs.messages.empty());
    EXPECT_EQ(ui.dialogs.messages.back().title, "报表打印");
}

// Amounts whose decimal sums binary floating point gets wrong, ties at the
// shown two decimals, negatives, large values and missing amounts, on more
// rows than the first page lists.
TEST_F(BusinessReportsTest, ProfitLossTotalsAreTheSumsOfEveryListedRow) {
    struct Case {
        std::vector<const char*> paid;  // nullptr: no amount
        // How often the amounts above are inserted; rows = copies × amounts, and a missing amount
        // still makes a row.
        int copies;
        std::string total;
        // Every other copy is also a purchase of the same amounts; the
        // profit is the difference of the two totals as shown.
        std::string purchases;
        std::string profit;
    };
    // Worked totals: 90 × 1.0 = 90.00. For the second case 125 × 0.005 = 0.625, shown as 0.63;
    // copies 0 to 124 contain 63 even ones, so purchases are 63 × 0.005 = 0.315, shown as 0.32,
    // and the profit is 0.63 - 0.32 = 0.31. In the third the large amounts cancel out and leave 70
    // × 0.005 = 0.35. In the fourth the missing amount adds nothing: 80 × 12.34 = 987.20.
    const Case cases[] = {
        {{"0.1", "0.2", "0.7"}, 90, "90.00", "45.00", "45.00"},  // 0.1 + 0.2 is not 0.3 in floating point
        {{"0.0001", "0.0049"}, 125, "0.63", "0.32", "0.31"},     // 0.625 and 0.315 round away from zero
        // 0.35 - 0.175 would round to 0.18; the boxes show 0.35 and 0.18.
        {{"99999999.9999", "-99999999.9999", "0.005"}, 70, "0.35", "0.18", "0.17"},
        {{"12.3456", nullptr, "-0.0056"}, 80, "987.20", "493.60", "493.60"},
    };
    test::Shown<ProfitLossWindow> window;
    window.show();
    for (const Case& c : cases) {
        // Both tables are emptied, as rows of the previous case would count towards the totals and
        // its serial numbers are used again.
        ASSERT_TRUE(db().execute("delete from [list_booking_desk]"));
        ASSERT_TRUE(db().execute("delete from [list_drinks_buy]"));
        int serial = 0;
        for (int copy = 0; copy < c.copies; ++copy) {
            for (const char* paid : c.paid) {
                // Starting from 10000 keeps the numbers equally long, so that their order as text
                // is their order as numbers. The sort check further down relies on this.
                const std::string number = "2012100" + std::to_string(10000 + serial++);
                if (paid) {
                    // The day runs from 1 to 15, so every bill falls inside the range the window
                    // opened on.
                    seating(number, "A1", "2012-10-" + std::to_string(1 + serial % 15), "W", paid);
                } else {  // neither serial number nor amounts
                    // Date and status put the row into the listed range; everything else is null.
                    // It has to appear in the list without changing the total.
                    ASSERT_TRUE(db().execute("insert into [list_booking_desk] ([BODATE],[STATUS]) values (?,?)",
                                             {DbValue::date("2012-10-3"), "W"}))
                        << db().last_error();
                }
                if (copy % 2 == 0 && paid) purchase(number, "2012-10-2", "啤酒", "1", paid, "Y");
            }
        }
        // The window was opened before these rows existed and its dates do not change, so the
        // button has to run the query.
        window.按钮1->click();
        QApplication::processEvents();
        const int rows = serial;
        // With no more rows than one page, the paging checks below would prove nothing.
        ASSERT_GT(rows, backoffice::PagedListFill::first_page_rows);
        // The first page is listed at once, the rest as the list is scrolled.
        EXPECT_EQ(window.销售统计超级框->topLevelItemCount(), backoffice::PagedListFill::first_page_rows);
        // Checked while only the first page is listed: the total must cover the rows that are not
        // listed yet.
        EXPECT_EQ(window.销售总额编辑框->text().toStdString(), c.total);
        scroll_to_end(window.销售统计超级框);
        scroll_to_end(window.进货统计超级框);
        ASSERT_EQ(window.销售统计超级框->topLevelItemCount(), rows) << c.total;
        std::vector<std::string> serials;
        std::set<long long> ids;
        for (int r = 0; r < rows; ++r) {
            // As many different ids as rows means that no row was listed twice or lost where one
            // page joins the next.
            ids.insert(core::grid_row_id(window.销售统计超级框, r));
            if (!cell(window.销售统计超级框, r, "流水号").empty()) serials.push_back(cell(window.销售统计超级框, r, "流水号"));
        }
        EXPECT_EQ(ids.size(), static_cast<size_t>(rows));
        EXPECT_TRUE(std::is_sorted(serials.begin(), serials.end()));
        // Adds up the texts in the list itself, as a check on the box independent of the query. It
        // matches only after the list has been scrolled to its end.
        const auto listed = [](const QTreeWidget* list, const char* title) {
            return backoffice::format_amount_or_empty(
                backoffice::sum_list_column(list, core::find_grid_column(list, title)));
        };
        EXPECT_EQ(listed(window.销售统计超级框, "实收"), window.销售总额编辑框->text().toStdString()) << c.total;
        EXPECT_EQ(listed(window.进货统计超级框, "金额"), window.进货总额编辑框->text().toStdString()) << c.total;
        EXPECT_EQ(window.进货总额编辑框->text().toStdString(), c.purchases) << c.total;
        EXPECT_EQ(window.盈亏总额编辑框->text().toStdString(), c.profit) << c.total;
    }
    EXPECT_TRUE(ui.dialogs.messages.empty());
}

// Totals beyond what an amount can hold (about 9.2 × 10^14) are refused:
// the box stays empty rather than show a wrapped number, and so does the
// difference that would be computed from it.
TEST_F(BusinessReportsTest, ProfitLossTotalsBeyondTheAmountRangeAreRefused) {
    // Ten such bills come to 999999999999999.999, above the limit of 922337203685477.5807; nine
    // would still fit. Each single amount is valid, so only the sum is refused.
    for (int s = 0; s < 10; ++s)
        seating("20121001" + std::to_string(1000 + s), "A1", "2012-10-1", "W", "99999999999999.9999");
    purchase("201210010001", "2012-10-2", "啤酒", "1", "12.5", "Y");
    test::Shown<ProfitLossWindow> window;
    window.按钮1->click();
    QApplication::processEvents();
    // The rows are listed all the same, and the purchase total below is not affected by the
    // refused sales total.
    EXPECT_EQ(window.销售统计超级框->topLevelItemCount(), 10);
    EXPECT_EQ(window.销售总额编辑框->text().toStdString(), "");
    EXPECT_EQ(window.进货总额编辑框->text().toStdString(), "12.50");
    EXPECT_EQ(window.盈亏总额编辑框->text().toStdString(), "");
    EXPECT_TRUE(ui.dialogs.messages.empty());
}

TEST_F(BusinessReportsTest, ProfitLossPrintsRowsNotYetScrolledTo) {
    // 150 × 1.5 gives the 225.00 of the subtitle. The serial numbers run from 201210011000 to
    // 201210011149, and the last one identifies the last printed row.
    for (int s = 0; s < 150; ++s) seating("20121001" + std::to_string(1000 + s), "A1", "2012-10-1", "W", "1.5");
    std::vector<std::string> printed_last_row;
    int printed_rows = 0;
    on_hand_over = [&] {
        test::Shown<backoffice::ReportPrintWindow> report(core::report_source_window);
        const auto& t = report.表;
        // row_count() includes the heading rows, so they are subtracted to get the rows of data.
        printed_rows = t.row_count() - t.head_row_count();
        for (int c = 1; c <= t.column_count(); ++c) printed_last_row.push_back(t.cell_text(t.row_count(), c));
    };
    test::Shown<ProfitLossWindow> window;
    ASSERT_EQ(window.销售统计超级框->topLevelItemCount(), backoffice::PagedListFill::first_page_rows);
    window.打印销售按钮->click();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].subtitle, "起止时间：2012-10-1 - 2012-10-15：225.00");
    EXPECT_EQ(printed_rows, 150);
    ASSERT_FALSE(printed_last_row.empty());
    EXPECT_EQ(printed_last_row[0], "201210011149");
    // Printing loads the remaining rows into the window's list, which therefore stays complete
    // afterwards.
    EXPECT_EQ(window.销售统计超级框->topLevelItemCount(), 150);
}

TEST_F(DetailQueryTest, EveryItemIsReachedOnceByScrollingAndPrinting) {
    // Many items share a serial number and a table; some have no table.
    for (int s = 0; s < 9; ++s)
        for (int i = 0; i < 27; ++i)
            item("20121001000" + std::to_string(s), i % 4 == 0 ? "A2" : "A1", "2012-10-1", "A",
                 "菜" + std::to_string(s * 100 + i), "1.25", "1", "Y");
    // The names end in s × 100 + i, so the pattern meets i = 7 and 17 in each of the nine bills:
    // 18 items without a table. Sorting and paging must not lose them.
    ASSERT_TRUE(db().execute("update [list_booking_desk_grd] set [CATEGORY]=null where [BNAME] like ?", {"%7"}));
    std::set<long long> expected;
    {
        // The expected ids come straight from the table and not through the window. The enclosing
        // block ends the result set before the window runs queries of its own.
        auto rs = db().query("select [ID] from [list_booking_desk_grd]");
        for (; !rs->is_after_last(); rs->move_next())
            expected.insert(static_cast<long long>(rs->read_field("ID").number()));
    }
    // 9 bills × 27 items; it also confirms that the inserts in the helper succeeded.
    ASSERT_EQ(expected.size(), 243u);
    int printed_rows = 0;
    on_hand_over = [&] {
        test::Shown<backoffice::ReportPrintWindow> report(core::report_source_window);
        printed_rows = report.表.row_count() - report.表.head_row_count();
    };

    test::Shown<DetailQueryWindow> window;
    window.show();
    window.查询按钮->click();
    QTreeWidget* list = window.消费菜品超级框;
    EXPECT_EQ(list->topLevelItemCount(), backoffice::PagedListFill::first_page_rows);
    window.打印按钮->click();  // prints every item, the unlisted ones too
    EXPECT_EQ(printed_rows, 243);

    // The query is run again so that the scrolling starts from a fresh list and not from the one
    // just printed.
    window.查询按钮->click();
    scroll_to_end(list);
    // A multiset keeps repeated ids. Equality as sets shows that no item is missing, and the equal
    // sizes show that none is listed twice.
    std::multiset<long long> listed;
    for (int r = 0; r < list->topLevelItemCount(); ++r) listed.insert(core::grid_row_id(list, r));
    EXPECT_EQ(std::set<long long>(listed.begin(), listed.end()), expected);
    EXPECT_EQ(listed.size(), expected.size());
    const auto serials = column_texts(list, "流水号");
    EXPECT_TRUE(std::is_sorted(serials.begin(), serials.end()));
    EXPECT_EQ(cell(list, 0, "金额"), "1.25");
}

// Damaged amount texts as the reports read them back: an amount beyond the
// largest amount is refused, never wrapped round, and the arithmetic on
// amounts refuses what it cannot hold.
TEST(AmountTexts, DamagedAmountsAreRefusedNotWrapped) {
    using backoffice::AmountUnits;
    struct Case {
        std::string text;
        // Whole ten-thousandths. nullopt means refused, which differs from the 0 expected for
        // texts that hold no number.
        std::optional<AmountUnits> units;
    };
    // 12.5 stands for 125000 units. The limits are symmetric, so the lowest 64-bit value is
    // refused. A fifth decimal rounds away from zero at 5: -0.00005 gives -1. An exponent is
    // applied before rounding: 12345678901234567890e-10 is 1234567890.123456789, or 12345678901235
    // units. Leading zeros do not count towards the size, however many there are.
    const Case cases[] = {
        {"922337203685477.5807", 9223372036854775807LL},
        {"-922337203685477.5807", -9223372036854775807LL},
        {"-922337203685477.5808", std::nullopt},  // its negation would be undefined
        {"922337203685477.58075", std::nullopt},  // rounds beyond the limit
        {"1000000000000000", std::nullopt},
        {"-1000000000000000", std::nullopt},
        {"99999999999999999999999999999999999999", std::nullopt},
        {"1e15", std::nullopt},
        {"-1e300", std::nullopt},
        {"1e-300", 0},
        {"12345678901234567890e-10", 12345678901235LL},
        {std::string(100000, '0') + "12.5", 125000},
        {"00000000000000000000000001", 10000},
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {".", 0},
        {"12.34567", 123457},
        {"-0.00005", -1},
    };
    // Only 40 characters go into the message, since one of the texts is over 100000 long.
    for (const Case& c : cases) EXPECT_EQ(backoffice::amount_of_text(c.text), c.units) << c.text.substr(0, 40);

    const AmountUnits largest = backoffice::largest_amount_units;
    EXPECT_EQ(backoffice::add_amounts(largest, 1), std::nullopt);
    EXPECT_EQ(backoffice::subtract_amounts(-largest, 1), std::nullopt);
    EXPECT_EQ(backoffice::subtract_amounts(largest, largest), 0);
    EXPECT_EQ(backoffice::multiply_divide(largest, 20000, backoffice::amount_scale), std::nullopt);
    // The product is far beyond 64 bits, yet the result fits and must be exact: only the final
    // result is held to the limit, not the step in between. Dividing by amount_scale in the line
    // before leaves twice the limit and is refused.
    EXPECT_EQ(backoffice::multiply_divide(largest, 20000, 20000), largest);
    EXPECT_EQ(backoffice::format_amount_units(largest), "922337203685477.58");
    EXPECT_EQ(backoffice::format_amount_units(-largest), "-922337203685477.58");
    // The plain form keeps all four decimals, where the formatted one above rounds to two.
    EXPECT_EQ(backoffice::plain_amount_units(-largest), "-922337203685477.5807");
    EXPECT_EQ(backoffice::format_amount_or_empty(std::nullopt), "");

    QTreeWidget list;
    list.setColumnCount(1);
    // The items join the list through their constructor and are deleted by it. The sum would be
    // 922337203685478, just above the limit of 922337203685477.5807.
    for (const char* text : {"922337203685477", "1"}) (new QTreeWidgetItem(&list))->setText(0, text);
    EXPECT_EQ(backoffice::sum_list_column(&list, 0), std::nullopt);
    list.topLevelItem(1)->setText(0, "-1");
    // 922337203685477 - 1 = 922337203685476, times 10000; the same large cell is accepted once the
    // sum fits.
    EXPECT_EQ(backoffice::sum_list_column(&list, 0), 9223372036854760000LL);
    list.topLevelItem(1)->setText(0, "1000000000000000");
    // Here the second cell is beyond the range by itself, which refuses the whole sum; it is not
    // skipped or counted as 0.
    EXPECT_EQ(backoffice::sum_list_column(&list, 0), std::nullopt);
}

}  // namespace
