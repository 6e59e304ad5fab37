/*
 * Checks the till receipt from the bill, the settings and the stored texts through to what is
 * printed. Some tests print to a recording printer and compare whole lines with their padding,
 * which is counted in GBK bytes, two for a Chinese character. Others send the receipt through the
 * PDF printer or a printer queue, faked or real, and read text, positions and page size back from
 * the PDF. The recording printer is installed as the program's text printer for each test, so a
 * test that takes it out has to put it back after printing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <filesystem>
#include <optional>

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QSizeF>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "core/globals.h"
#include "platform/text_printer.h"
#include "service/till_receipt.h"
#include "tests/support/pdf_text.h"
#include "tests/support/print_server.h"
#include "tests/support/recording_printer.h"
#include "tests/support/window_test.h"

namespace {

using service::gbk_length;

// One bill row as cell texts, in the order of the tree's columns. Numbers stay text, because the
// receipt reads and formats them itself: "8" is printed as 8.00.
struct BillRow {
    const char* category;
    const char* name;
    const char* price;
    const char* quantity;
    const char* amount;
    // Empty in a fee row. The receipt then counts no discount for that row, where reading the
    // empty cell as 0 would make its whole amount look like a discount.
    const char* discounted;
};

class TillReceiptTest : public test::WindowTest {
protected:
    void SetUp() override {
        test::WindowTest::SetUp();
        bill.setHeaderLabels({"类别", "品名", "单价", "数量", "金额", "折后"});
        // These globals belong to the process and not to the fixture, so each test starts by
        // setting them again; WaysOfPayment, for one, changes three of them.
        core::current_user_number = "201200000000";
        core::amount_paid = "100";
        // The receipt prints this figure as it stands and does not work it out from the other
        // amounts. The 找零 line therefore reads 15.00 whatever a test passes to print, which lets
        // the tests use it as a fixed end marker.
        core::change_amount = "15.00";
        core::stored_value_payment = "0.00";
        core::voucher_payment = "0.00";
        core::bank_card_payment = "0.00";
    }
    // Appends to the bill. The tree owns the new items and bill.clear() deletes them, so a loop
    // over cases has to clear the bill before it adds the next rows.
    void add_rows(std::initializer_list<BillRow> rows) {
        for (const auto& r : rows) {
            auto* item = new QTreeWidgetItem(&bill);
            const char* cells[] = {r.category, r.name, r.price, r.quantity, r.amount, r.discounted};
            for (int c = 0; c < 6; ++c) item->setText(c, QString::fromUtf8(cells[c]));
        }
    }
    // Inserts and never replaces: a second call with the same item adds a second row. The
    // whole-receipt test relies on this for its two 小票其他信 lines. A failed ASSERT here leaves only
    // this helper, and the calling test runs on.
    void add_text(const std::string& item, const std::string& value) {
        ASSERT_TRUE(db().execute("insert into list_system_info ([ULTEM],[VULTEMALUE]) values (?,?);", {item, value}))
            << db().last_error();
    }
    // Passes no printer, so the receipt goes to the one installed in the program, here the
    // recording printer. With both amounts left at "0" their difference is 0 and no 优惠 line is
    // printed.
    void print(const std::string& receivable = "0", const std::string& received = "0") {
        service::print_till_receipt(db(), {&bill, receivable, received, "201203050709"});
    }
    // The body lines: every printed line after the title (when there is one).
    std::vector<std::string> body(bool with_title) const {
        // with_title must be true only when a 小票主标题 text is stored. Otherwise the line removed
        // here would be the first line of the body.
        auto texts = printer.printer.texts();
        if (with_title && !texts.empty()) texts.erase(texts.begin());
        return texts;
    }
    // Gives the lines after `from` and before the next `to`, without either marker. The end is
    // looked for only once `from` has been met, so the rule above the column header does not end
    // the bill rows early. If `from` is missing the result is empty; if `to` is missing it runs to
    // the last line.
    static std::vector<std::string> lines_between(const std::vector<std::string>& lines, const std::string& from,
                                                  const std::string& to) {
        std::vector<std::string> part;
        bool in = false;
        for (const auto& line : lines) {
            if (line == to && in) break;
            if (in) part.push_back(line);
            if (line == from) in = true;
        }
        return part;
    }

    QTreeWidget bill;
    // Collects the lines of every print in the test without clearing them between prints, so loops
    // over cases empty `lines` themselves before printing again.
    test::ScopedRecordingPrinter printer;
};

// The rule at the default paper width. It is as long as the paper is wide, so tests that set
// another width build their own.
const std::string rule30(30, '-');

TEST_F(TillReceiptTest, WholeReceiptAtThirtyBytes) {
    set_setting("popapsize", "paleftsize", "2.5");
    set_setting("popapsize", "patopusize", "3");
    set_setting("pofonte", "fontname", "黑体");
    set_setting("pofonte", "fontsize", "11");
    set_setting("possale", "comuputer", "1");
    add_text("小票主标题", "Mirvane餐饮");
    add_text("小票尾标一", "谢谢惠顾");
    add_text("小票尾标三", "欢迎再来!");
    add_text("小票其他信", "请妥善保留此单");
    add_text("小票其他信", "电话12345");
    add_rows({{"热菜", "宫保鸡丁", "28", "1", "28", "28"},
              {"凉菜", "拍黄瓜", "8", "2", "16", "14.4"},
              {"", "可乐", "3.5", "10", "35", "35"},
              {"其他", "其他费用", "", "", "10.00", ""}});
    print("87.40", "85");

    const auto& rec = printer.printer;
    EXPECT_EQ(rec.document_name, "打印-201203050709");
    EXPECT_EQ(rec.started, 1);
    EXPECT_EQ(rec.ended, 1);
    ASSERT_FALSE(rec.lines.empty());
    // Title: bold title font at the margins, centred over the body width:
    // (30 × 9 × 2 − 11 × 11 × 2) / (11 × 2) / 2 = 6.77 gives 6 spaces.
    EXPECT_EQ(rec.lines[0].text, "      Mirvane餐饮");
    EXPECT_EQ(rec.lines[0].font, (platform::PrinterFont{"黑体", 11, true}));
    // Positions are in tenths of a millimetre: the margins of 2.5 and 3 set above come out as 25
    // and 30.
    EXPECT_EQ(rec.lines[0].x, 25);
    EXPECT_EQ(rec.lines[0].y, 30);
    ASSERT_GT(rec.lines.size(), 1u);
    EXPECT_EQ(rec.lines[1].font, rec.standing_font);
    EXPECT_EQ(rec.lines[1].x, 25);
    EXPECT_EQ(rec.lines[1].y, 30 + 11 * rec.line_per_point) << "the body starts below the title";
    for (std::size_t i = 2; i < rec.lines.size(); ++i) EXPECT_EQ(rec.lines[i].x, 25);

    // The figures follow from the four rows. Quantities are 1 + 2 + 10 = 13, the fee row's empty
    // one adding 0 while the row still counts as a piece. Amounts are 28 + 16 + 35 + 10 = 89. The
    // discount is 16 − 14.4 = 1.60 and the reduction 87.40 − 85 = 2.40. The closing texts are
    // centred: the 8 bytes of 谢谢惠顾 get (30 − 8) / 2 = 11 spaces, and a 9-byte line gets 10, the
    // half space being dropped.
    const std::vector<std::string> expected = {
        "201200000000 201203050709",
        "2012-3-5 14:07:09",
        "收银机: 1 收银员: 201200000000",
        rule30,
        "货号/品名     单价  数量  小计",
        "热菜/宫保鸡丁",
        "             28.00 1.00  28.00",
        "凉菜/拍黄瓜   8.00 2.00  16.00",
        "可乐/可乐     3.50 10.00 35.00",
        "其他/其他费用",
        "              0.00 0.00  10.00",
        rule30,
        "数量: 13.00 件数: 4.00",
        "合计: 89.00",
        "付款:        现金       100.00",
        "折扣:        现金         1.60",
        "优惠:        现金         2.40",
        "找零:        现金        15.00",
        "",
        "",
        "           谢谢惠顾",
        "          欢迎再来!",
        rule30,
        "        请妥善保留此单",
        "          电话12345",
    };
    EXPECT_EQ(body(true), expected);
    // Guards the expected text itself: the lines picked here must fill the paper to exactly 30
    // bytes. A miscounted space in the table above then shows up as such and not only as a
    // mismatch with the receipt.
    for (const auto& line : expected)
        if (line.find("现金") != std::string::npos || line.find("0.00") != std::string::npos ||
            line.find("小计") != std::string::npos)
            EXPECT_EQ(gbk_length(line), 30) << line;
}

TEST_F(TillReceiptTest, WaysOfPayment) {
    struct Case {
        const char* way;  // nullptr: no stored way
        std::vector<std::string> lines;
    };
    // The case without a stored way has to come first, because a setting written by one case stays
    // for the next. A single way changes only the name on the 付款 line; the combined way lists each
    // part, even one of 0.00.
    const Case cases[] = {
        {nullptr, {"付款:        现金       100.00"}},
        {"代金券", {"付款:        代金券     100.00"}},
        {"储值卡", {"付款:        储值卡     100.00"}},
        {"银行卡", {"付款:        银行卡     100.00"}},
        {"联合结帐",
         {"联合结帐:", "付款额:      现金       100.00", "储值卡:      储值卡      30.10", "代金券:      代金券       0.00",
          "银行卡:      银行卡      20.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way ? c.way : "(none)");
        printer.printer.lines.clear();
        if (c.way) set_setting("possale", "copaywayer", c.way);
        // Given with one decimal, and the card payment below with none, to show that the receipt
        // formats the amounts itself: they are expected as 30.10 and 20.00.
        core::stored_value_payment = "30.1";
        core::voucher_payment = "0.00";
        core::bank_card_payment = "20";
        print();
        // The bill is empty and nothing was reduced, so the lines between the total and the change
        // are the payment lines alone.
        EXPECT_EQ(lines_between(body(false), "合计: 0.00", "找零:        现金        15.00"), c.lines);
    }
}

TEST_F(TillReceiptTest, PrintingOnlyWhenTheSettingCountsOne) {
    struct Case {
        const char* stored;  // nullptr: missing
        bool printed;
    };
    // The value is cut to a whole number and compared with 1: 1.9 counts as 1 and prints, 0.99
    // counts as 0 and does not. Text and an empty value count as 0, while a missing setting counts
    // as 1. The missing case comes first because the settings stay stored from case to case.
    const Case cases[] = {{nullptr, true}, {"1", true}, {"1.5", true}, {"1.9", true}, {"0", false},
                          {"abc", false},  {"", false}, {"2", false},  {"0.99", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(missing)");
        printer.printer.started = 0;
        printer.printer.lines.clear();
        if (c.stored) set_setting("possale", "prinposppa", c.stored);
        print();
        EXPECT_EQ(printer.printer.started, c.printed ? 1 : 0);
        EXPECT_EQ(printer.printer.lines.empty(), !c.printed);
    }
}

std::string sp(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

TEST_F(TillReceiptTest, PaperWidthShapesColumnsAndRules) {
    struct Case {
        int width;
        std::string header;
        std::vector<std::string> rows;
        std::string pay;
    };
    // Each figure column takes 3/16 of the width, rounded, and the name gets the rest. At 32 that
    // is 6 bytes each and 14 for the name; at 42 it is 7.875, so 8 each and 18 for the name.
    // Headings, prices and amounts are set to the right of their column and the quantity is
    // centred, an odd space going to its left. On the payment line the label takes 13 bytes at any
    // width, and the amount is pushed to the right edge.
    const Case cases[] = {
        {32, "货号/品名" + sp(7) + "单价" + sp(2) + "数量" + sp(2) + "小计",
         {"凉菜/拍黄瓜" + sp(5) + "8.00 2.00  16.00"}, "付款:" + sp(8) + "现金" + sp(9) + "100.00"},
        {42, "货号/品名" + sp(13) + "单价" + sp(4) + "数量" + sp(4) + "小计",
         {"凉菜/拍黄瓜" + sp(11) + "8.00" + sp(2) + "2.00" + sp(5) + "16.00"},
         "付款:" + sp(8) + "现金" + sp(19) + "100.00"},
        // 3 × 24 / 16 = 4.5 rounds up to 5-byte columns, leaving 9 for the name.
        {24, "货号/品名 单价 数量 小计", {"凉菜/拍黄瓜", sp(10) + "8.00 2.0016.00"},
         "付款:" + sp(8) + "现金" + sp(1) + "100.00"},
        {0, "货号/品名单价数量小计", {"凉菜/拍黄瓜", "8.002.0016.00"}, "付款:" + sp(8) + "现金100.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        printer.printer.lines.clear();
        bill.clear();
        add_rows({{"凉菜", "拍黄瓜", "8", "2", "16", "16"}});
        set_setting("popapsize", "pahexasize", std::to_string(c.width));
        print();
        const auto lines = body(false);
        ASSERT_GE(lines.size(), 12u);
        const std::string rule(static_cast<std::size_t>(c.width), '-');
        EXPECT_EQ(lines[3], rule);
        EXPECT_EQ(lines[4], c.header);
        // At width 0 the rule is an empty string, so the rows end at the first empty line after
        // the header, which is the rule itself.
        EXPECT_EQ(lines_between(lines, c.header, rule), c.rows);
        // The register part 收银机: 1 takes 9 bytes and the cashier part 20, together 29. Wider paper
        // puts the spare bytes between them, one at width 30; on narrower paper the two touch and
        // the line runs over.
        EXPECT_EQ(gbk_length(lines[2]), std::max(c.width, 29)) << "the cashier ends at the paper width";
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.pay), lines.end()) << c.pay;
    }
}

TEST_F(TillReceiptTest, BillRowLayout) {
    struct Case {
        const char* name;
        BillRow row;
        std::vector<std::string> lines;
    };
    // At the default width of 30 the figure columns are 6 bytes each, leaving 12 for category and
    // name. 凉菜/拍黄瓜a is 4 + 1 + 6 + 1 = 12 bytes and shares the line with its figures; one byte
    // more moves the figures to a line of their own. A figure wider than its column pushes the
    // line out instead: the last case is 12 + 8 + 6 + 8 = 34 bytes long.
    const Case cases[] = {
        {"name part of exactly c0 bytes", {"凉菜", "拍黄瓜a", "8", "2", "16", "16"}, {"凉菜/拍黄瓜a  8.00 2.00  16.00"}},
        {"one byte more",
         {"凉菜", "拍黄瓜ab", "8", "2", "16", "16"},
         {"凉菜/拍黄瓜ab", "              8.00 2.00  16.00"}},
        {"empty category repeats the name", {"", "茶", "5", "1", "5", "5"}, {"茶/茶         5.00 1.00   5.00"}},
        {"figures too wide are not cut",
         {"酒", "茅台", "12345.6", "1", "12345.6", "12345.6"},
         {"酒/茅台     12345.60 1.00 12345.60"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        printer.printer.lines.clear();
        bill.clear();
        add_rows({c.row});
        print();
        EXPECT_EQ(lines_between(body(false), "货号/品名     单价  数量  小计", rule30), c.lines);
    }
}

TEST_F(TillReceiptTest, EmptyBillAndNoTexts) {
    set_setting("popapsize", "patopusize", "1.25");
    print();
    const auto& rec = printer.printer;
    const auto lines = body(false);
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ(lines[0], "201200000000 201203050709") << "no title line and no sub-heading";
    // A margin of 1.25 mm is 12.5 tenths, and the half is dropped.
    EXPECT_EQ(rec.lines[0].y, 12) << "without a title the body starts at the top margin";
    EXPECT_EQ(rec.lines[0].x, 0);
    EXPECT_EQ(lines[3], rule30);
    EXPECT_EQ(lines[5], rule30);
    EXPECT_EQ(lines[6], "数量: 0.00 件数: 0.00");
    EXPECT_EQ(lines[7], "合计: 0.00");
    EXPECT_EQ(lines.back(), "") << "no tail lines, no further lines";
    // One rule above the column header and one below the rows. The third rule of a full receipt
    // belongs to the further texts and is left out with them.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), rule30), 2);
}

TEST_F(TillReceiptTest, SubheadingDiscountAndReduction) {
    struct Case {
        const char* name;
        const char* receivable;
        const char* received;
        std::vector<BillRow> rows;
        std::vector<std::string> lines;  // between 合计 and 找零
    };
    // The reduction is the receivable less the received amount: 80 − 80.5 is printed as -0.50,
    // while 80 − 79.99999999 is close enough to 0 to print no line. The discount comes from the
    // rows instead, 80 − 72 = 8.00 in the last case, so either line can appear without the other.
    const Case cases[] = {
        {"fees only: no discount", "10", "10", {{"其他", "其他费用", "", "", "10.00", ""}},
         {"付款:        现金       100.00"}},
        {"received above the receivable", "80", "80.5", {{"热菜", "鱼", "80", "1", "80", "80"}},
         {"付款:        现金       100.00", "优惠:        现金        -0.50"}},
        {"reduction within tolerance", "80", "79.99999999", {{"热菜", "鱼", "80", "1", "80", "80"}},
         {"付款:        现金       100.00"}},
        {"discount and reduction", "72", "70", {{"热菜", "鱼", "80", "1", "80", "72"}},
         {"付款:        现金       100.00", "折扣:        现金         8.00", "优惠:        现金         2.00"}},
    };
    set_setting("possale", "subheading", "本店二楼");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        printer.printer.lines.clear();
        bill.clear();
        // add_rows takes an initializer list, which cannot be made from a vector, so the rows are
        // added one at a time.
        for (const auto& r : c.rows) add_rows({r});
        print(c.receivable, c.received);
        const auto lines = body(false);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], "本店二楼");
        std::string total;
        // The total differs from case to case, so its line is found by its label and then used as
        // the start marker.
        for (const auto& l : lines)
            if (l.rfind("合计: ", 0) == 0) total = l;
        EXPECT_EQ(lines_between(lines, total, "找零:        现金        15.00"), c.lines);
    }
}

TEST_F(TillReceiptTest, SettingsAreReadWithTheReceiptDefaults) {
    service::ReceiptSettings s = service::read_receipt_settings();
    EXPECT_EQ(s.register_number, "1");
    EXPECT_EQ(s.pay_way, "现金");
    EXPECT_EQ(s.title_font_face, "宋体");
    EXPECT_EQ(s.title_font_size, 9);
    EXPECT_EQ(s.print_flag, 1);
    EXPECT_EQ(s.drawer_flag, 1);
    EXPECT_EQ(s.left_margin, 0);
    EXPECT_EQ(s.top_margin, 0);
    EXPECT_EQ(s.paper_width, 30);
    // Sizes are cut to whole numbers and not rounded, so 12.9 gives 12.
    set_setting("pofonte", "fontsize", "12.9");
    // A stored empty value is not the same as a missing one: the width becomes 0 and not 30, and
    // the register number below becomes empty and not "1".
    set_setting("popapsize", "pahexasize", "");
    set_setting("possale", "comuputer", "");
    s = service::read_receipt_settings();
    EXPECT_EQ(s.title_font_size, 12);
    EXPECT_EQ(s.paper_width, 0) << "an empty width stays 0";
    EXPECT_EQ(s.register_number, "");
}

// Damaged or hand-edited receipt settings: each value the receipt cannot
// use is read as the receipt's default, and a checkout with it prints.
TEST_F(TillReceiptTest, DamagedSettingsAreReadAsTheDefaults) {
    struct Case {
        const char* section;
        const char* key;
        std::string value;
        int service::ReceiptSettings::*whole;  // or the margin below
        double service::ReceiptSettings::*margin;
        double expected;
    };
    using S = service::ReceiptSettings;
    // The cases sit on both sides of each limit. Font sizes are kept from 0 to 200 and widths up
    // to 1000, so 201 falls back to 9, and 1001 or -5 to 30. Margins far out of range become 0,
    // while 1000 is kept. The value of a million zeros and a 1 is only long, not out of range, and
    // must still be read as 1.
    const Case cases[] = {
        {"pofonte", "fontsize", "100000", &S::title_font_size, nullptr, 9},
        {"pofonte", "fontsize", "60000", &S::title_font_size, nullptr, 9},
        {"pofonte", "fontsize", "1e30", &S::title_font_size, nullptr, 9},
        {"pofonte", "fontsize", "201", &S::title_font_size, nullptr, 9},
        {"pofonte", "fontsize", "200", &S::title_font_size, nullptr, 200},
        {"pofonte", "fontsize", "0", &S::title_font_size, nullptr, 0},
        {"popapsize", "pahexasize", "2000000000", &S::paper_width, nullptr, 30},
        {"popapsize", "pahexasize", "2000000", &S::paper_width, nullptr, 30},
        {"popapsize", "pahexasize", "1001", &S::paper_width, nullptr, 30},
        {"popapsize", "pahexasize", "-5", &S::paper_width, nullptr, 30},
        {"popapsize", "pahexasize", "1000", &S::paper_width, nullptr, 1000},
        {"popapsize", "paleftsize", std::string(1000000, '0') + "1", nullptr, &S::left_margin, 1},
        {"popapsize", "paleftsize", "1e9", nullptr, &S::left_margin, 0},
        {"popapsize", "patopusize", "-1e9", nullptr, &S::top_margin, 0},
        {"popapsize", "patopusize", "1000", nullptr, &S::top_margin, 1000},
    };
    for (const Case& c : cases) {
        // Cut to 40 characters, as one of the values is over a million characters long and would
        // flood a failure message.
        SCOPED_TRACE(std::string(c.key) + "=" + c.value.substr(0, 40));
        set_setting(c.section, c.key, c.value);
        const S s = service::read_receipt_settings();
        // Exactly one of the two member pointers is set in each case and says which field of the
        // settings the value must reach.
        if (c.whole) EXPECT_EQ(s.*c.whole, static_cast<int>(c.expected));
        else EXPECT_EQ(s.*c.margin, c.expected);
        // A checkout with the value prints, through the real PDF printer.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const std::string path = dir.path().toStdString() + "/receipt.pdf";
        auto pdf = platform::make_pdf_printer(path);
        bill.clear();
        add_rows({{"热菜", "宫保鸡丁", "28", "1", "28", "28"}});
        add_text("小票主标题", "Mirvane餐饮");
        service::print_till_receipt(db(), {&bill, "28", "28", "201203050709"}, *pdf);
        EXPECT_TRUE(QFileInfo(QString::fromStdString(path)).size() > 0);
        // Undoes this case before the next: without it each round would add one more title row,
        // and the setting just tested would still be stored while the next one is checked.
        ASSERT_TRUE(db().execute("delete from list_system_info;", {}));
        set_setting(c.section, c.key, "");
        std::filesystem::remove(folder() + "sysset.ini");
    }
}

TEST(TillReceiptText, GbkByteLengthsAndClockTime) {
    struct Case {
        const char* text;
        int bytes;
    };
    // A character that GBK cannot hold counts as one byte: the last text is a single emoji, four
    // bytes in UTF-8. The full-width ￥ takes two bytes, so ￥12.00 comes to 2 + 5 = 7.
    const Case cases[] = {{"", 0},       {"abc", 3},       {"中文", 4},       {"货号/品名", 9},
                          {"￥12.00", 7}, {"收银机: 1", 9}, {"\xF0\x9F\x98\x80", 1}};
    for (const auto& c : cases) EXPECT_EQ(gbk_length(c.text), c.bytes) << c.text;
    // The hour keeps its leading zero, unlike the month and day in the receipt's date, which is
    // printed as 2012-3-5.
    EXPECT_EQ(service::format_clock_time(QDateTime(QDate(2012, 3, 5), QTime(4, 7, 9))), "04:07:09");
}

// The PDF's text reads back exactly as printed: characters that share
// their drawing with a radical (食, 米, 金, 长, 门 ...) must come back as
// the ordinary characters, so that a search in the receipt finds them.
TEST_F(TillReceiptTest, RealPrinterWritesAPdfWhoseTextReadsBackAsPrinted) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    add_text("小票主标题", "Mirvane餐饮");
    add_text("小票尾标一", "谢谢惠顾，长城门店");
    add_rows({{"主食", "米饭", "2", "3", "6", "6"},
              {"热菜", "宫保鸡丁", "28", "1", "28", "28"},
              {"酒水", "可乐", "3.5", "2", "7", "7"}});
    // The subfolder receipts does not exist in the new temporary folder, so printing also has to
    // create it.
    const std::string path = dir.path().toStdString() + "/receipts/receipt.pdf";
    auto pdf = platform::make_pdf_printer(path);
    service::print_till_receipt(db(), {&bill, "41", "50", "201203050709"}, *pdf);
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.exists());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5).startsWith("%PDF-"));
    file.close();

    const std::string text = test::pdf_text(path, true);
    for (const char* printed : {"Mirvane餐饮", "主食", "米饭", "宫保鸡丁", "可乐", "现金", "收银员: 201200000000", "41.00",
                                "28.00", "3.50", "谢谢惠顾，长城门店"})
        EXPECT_NE(text.find(printed), std::string::npos) << printed << "\n" << text;
    // Nothing from the radical blocks.
    const QString read_back = QString::fromStdString(text);
    // The range covers two neighbouring Unicode blocks, the CJK Radicals Supplement from U+2E80
    // and the Kangxi Radicals up to U+2FDF. Their characters look like ordinary ones but do not
    // match them in a search.
    for (QChar c : read_back) EXPECT_FALSE(c.unicode() >= 0x2E80 && c.unicode() <= 0x2FDF) << text;
}

TEST_F(TillReceiptTest, SystemPrinterWithoutAQueueWritesAPdfInTheProgramFolder) {
    if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "a default printer queue exists";
    // With no printer installed, print_till_receipt falls back to the system printer, the path
    // this test is after.
    platform::set_text_printer(nullptr);
    add_rows({{"热菜", "宫保鸡丁", "28", "1", "28", "28"}});
    service::print_till_receipt(db(), {&bill, "28", "28", "201203050709"});
    // Put back before the checks, since a failed ASSERT leaves the test at once and would skip it.
    platform::set_text_printer(&printer.printer);
    const QFileInfoList files =
        QDir(QString::fromStdString(folder() + "receipts")).entryInfoList({"receipt-*.pdf"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_GT(files[0].size(), 1000);
}


// A margin below 0 in sysset.ini would move the receipt off the paper
// (at -500 mm the PDF page stays blank, at -20 mm the left edge and the top
// lines are cut): the receipt reads it as 0, and every line it prints is
// in the PDF's text.
TEST_F(TillReceiptTest, NegativeMarginsPrintTheWholeReceipt) {
    struct Case {
        const char* left;
        const char* top;
    };
    // Covers each margin alone and both together; -0.01 shows that the limit lies at 0 itself and
    // not at some larger negative value.
    const Case cases[] = {{"-500", "0"}, {"0", "-500"}, {"-20", "-20"}, {"-0.01", "-0.01"}};
    add_text("小票主标题", "Mirvane餐饮");
    add_text("小票尾标一", "谢谢惠顾");
    add_rows({{"热菜", "宫保鸡丁", "28", "1", "28", "28"}, {"酒水", "可乐", "3.5", "2", "7", "7"}});
    // The lines as the receipt prints them at margins of 0.
    print("35", "50");
    // Taken from the recording printer, so the PDFs are compared with what the receipt really
    // prints and not with a second list kept by hand.
    std::vector<std::string> expected;
    for (const auto& line : printer.printer.texts()) {
        // Runs of spaces are folded to one on both sides, because the PDF's text need not keep the
        // padding. Lines left empty are dropped: an empty string is found in any text and would
        // check nothing.
        const QString simplified = QString::fromStdString(line).simplified();
        if (!simplified.isEmpty()) expected.push_back(simplified.toStdString());
    }
    ASSERT_GT(expected.size(), 10u);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("paleftsize=") + c.left + " patopusize=" + c.top);
        set_setting("popapsize", "paleftsize", c.left);
        set_setting("popapsize", "patopusize", c.top);
        const service::ReceiptSettings s = service::read_receipt_settings();
        EXPECT_EQ(s.left_margin, 0);
        EXPECT_EQ(s.top_margin, 0);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const std::string path = dir.path().toStdString() + "/receipt.pdf";
        auto pdf = platform::make_pdf_printer(path);
        service::print_till_receipt(db(), {&bill, "35", "50", "201203050709"}, *pdf);
        const std::string text = QString::fromStdString(test::pdf_text(path, true)).simplified().toStdString();
        for (const auto& line : expected) EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    }
}

// On a printer queue the receipt's page is the receipt: as wide as its body
// (the paper width in characters at the standing font) with the margins, as
// high as its lines, when the queue names no paper; the roll's width and
// the receipt's length on a roll; the queue's own paper on a sheet. On a
// queue's paper the receipt lies inside the area the device prints on, the
// margins on top of it: the serial line starts at the printable area's left
// plus the left margin, below the title at its top plus the top margin. The
// job's media says the same to the queue.
TEST_F(TillReceiptTest, OnAPrinterQueueTheReceiptsPageIsTheReceiptTheRollOrTheQueuesSheet) {
    constexpr double pt = 25.4 / 72;
    struct Case {
        const char* what;
        std::optional<platform::QueuePaper> queue_paper;
    };
    const Case cases[] = {
        {"the queue names no paper", std::nullopt},
        {"the queue names a roll of 80 mm", platform::QueuePaper{{80, 297}, {3, 1, 74, 295}}},
        // Printable 18 36 577 806 pt from the bottom left corner.
        {"the queue names A4", platform::QueuePaper{{210, 297}, QRectF(QPointF(18 * pt, 297 - 806 * pt),
                                                                        QPointF(577 * pt, 297 - 36 * pt))}},
    };
    set_setting("popapsize", "paleftsize", "2.5");
    set_setting("popapsize", "patopusize", "3");
    add_text("小票主标题", "Mirvane餐饮");
    add_rows({{"热菜", "宫保鸡丁", "28", "1", "28", "28"}, {"酒水", "可乐", "3.5", "2", "7", "7"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ScopedQueue queue;
        queue.devices.paper = c.queue_paper;
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // Hides the fixture's recording printer of the same name inside this loop, so the receipt
        // below goes to the faked queue.
        auto printer = platform::make_system_printer(dir.path().toStdString());
        // The body's width: 30 spaces in the printer's standing font.
        printer->start_document();
        // text_width answers in tenths of a millimetre, so this turns it into millimetres like the
        // page sizes. The 30 spaces stand for the default paper width, which this test does not
        // change.
        const double body_mm = printer->text_width(std::string(30, ' ')) / 10;
        ASSERT_GT(body_mm, 20);
        const service::ReceiptOutcome outcome =
            service::print_till_receipt(db(), {&bill, "35", "50", "201203050709"}, *printer);
        EXPECT_TRUE(outcome.printed);
        EXPECT_FALSE(outcome.refused);
        EXPECT_EQ(outcome.file, "") << "it went to the queue";
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty()) << "no file beside the queue";
        ASSERT_EQ(queue.devices.jobs.size(), 1u);
        const test::QueueDevices::Job& job = queue.devices.jobs[0];
        EXPECT_EQ(job.queue, "收银小票机");
        EXPECT_EQ(job.title, "打印-201203050709");
        EXPECT_EQ(job.copies, 1);
        const QSizeF page = test::pdf_page_mm(job.pdf);
        // Without a queue paper this is a null rectangle at 0, 0, so the position checks below
        // measure from the page's own corner. Its bottom is 0 as well, which is why the check
        // against the bottom edge is made only when there is a paper.
        const QRectF printable = c.queue_paper ? c.queue_paper->printable : QRectF();
        if (!c.queue_paper) {
            // The left margin is expected on both sides of the body, since there is no setting for
            // a right one.
            EXPECT_NEAR(page.width(), 2.5 + body_mm + 2.5, 0.5);
            EXPECT_GT(page.height(), 40);
            EXPECT_LT(page.height(), 150) << "not a sheet of office paper";
            EXPECT_TRUE(test::custom_media_of(job.media, page)) << job.media;
        } else if (c.queue_paper->size.width() <= 112) {
            EXPECT_NEAR(page.width(), 80, 0.5);
            EXPECT_GT(page.height(), 40);
            EXPECT_LT(page.height(), 150) << "not the roll's whole length";
            EXPECT_TRUE(test::custom_media_of(job.media, page)) << job.media;
        } else {
            EXPECT_NEAR(page.width(), 210, 0.5);
            EXPECT_NEAR(page.height(), 297, 0.5);
            EXPECT_EQ(job.media, "") << "the queue's own paper";
        }
        const std::vector<test::PdfWord> words = test::pdf_words(job.pdf);
        ASSERT_GE(words.size(), 2u);
        // The title is read back in more than one word, its Latin part first, so the whole title
        // is looked for in the joined text further down and not here.
        EXPECT_EQ(words[0].text, "Mirvane");
        EXPECT_NEAR(words[0].box.top(), printable.top() + 3, 1.2);
        const auto serial = std::find_if(words.begin(), words.end(),
                                         [](const test::PdfWord& word) { return word.text == "201200000000"; });
        ASSERT_NE(serial, words.end());
        EXPECT_NEAR(serial->box.left(), printable.left() + 2.5, 0.6);
        EXPECT_GT(serial->box.top(), words[0].box.top() + 2) << "below the title";
        for (const test::PdfWord& word : words) {
            EXPECT_GE(word.box.left(), printable.left() + 2.5 - 0.6) << word.text;
            EXPECT_LE(word.box.right(), page.width() + 0.1) << word.text;
            if (c.queue_paper) EXPECT_LE(word.box.bottom(), printable.bottom()) << word.text;
        }
        const std::string text = test::pdf_text(job.pdf, true);
        for (const char* printed : {"Mirvane餐饮", "宫保鸡丁", "可乐", "收银员: 201200000000", "35.00", "找零"})
            EXPECT_NE(text.find(printed), std::string::npos) << printed << "\n" << text;
    }
}

// A print system that fails, answered through the printer seam: the
// receipt is kept as a file in receipts/ and the cashier is told why.
TEST_F(TillReceiptTest, AReceiptThePrintSystemDidNotPrintIsKeptWithTheReason) {
    struct Case {
        const char* what;
        // What the faked devices are to answer with. One of the three is set in each case; the
        // empty ones mean no failure at that stage.
        std::string unreachable, refusal, device_failure;
        std::string reason;  // in the notice
        // Tells the stages apart: a server that cannot be reached or a queue that refuses gets no
        // job, while a failing device has already taken one.
        std::size_t jobs;    // handed to the queue
    };
    const Case cases[] = {
        {"server down", "无法连接打印服务，打印机无法使用", "", "", "无法连接打印服务", 0},
        {"server hung", "打印服务没有回应，打印机无法使用", "", "", "打印服务没有回应", 0},
        {"queue refuses", "", "打印机“收银小票机”不接受打印任务", "", "不接受打印任务", 0},
        {"device fails", "", "", "打印机“收银小票机”已停止，未能打印", "已停止，未能打印", 1},
    };
    add_text("小票主标题", "Mirvane餐饮");
    add_rows({{"热菜", "宫保鸡丁", "28", "1", "28", "28"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the file kept by the case before, so the count of one at the end speaks for this
        // case alone.
        std::filesystem::remove_all(folder() + "receipts");
        test::ScopedQueue queue;
        queue.devices.unreachable = c.unreachable;
        queue.devices.refusal = c.refusal;
        queue.devices.device_failure = c.device_failure;
        auto system = platform::make_system_printer(folder() + "receipts");
        const service::ReceiptOutcome outcome =
            service::print_till_receipt(db(), {&bill, "28", "28", "201203050709"}, *system);
        EXPECT_TRUE(outcome.refused);
        EXPECT_NE(outcome.error.find(c.reason), std::string::npos) << outcome.error;
        EXPECT_EQ(queue.devices.jobs.size(), c.jobs);
        ASSERT_FALSE(outcome.file.empty());
        EXPECT_EQ(QFileInfo(QString::fromStdString(outcome.file)).absolutePath().toStdString(),
                  QFileInfo(QString::fromStdString(folder() + "receipts")).absoluteFilePath().toStdString());
        EXPECT_NE(test::pdf_text(outcome.file).find("宫保鸡丁"), std::string::npos);
        const std::string notice = service::receipt_notice(outcome);
        // rfind with position 0 can match only at the start, so this checks that the notice begins
        // with these words.
        EXPECT_EQ(notice.rfind("小票未能打印（", 0), 0u) << notice;
        EXPECT_NE(notice.find(c.reason), std::string::npos) << notice;
        EXPECT_NE(notice.find("小票已改为保存为文件：" + outcome.file), std::string::npos) << notice;
        EXPECT_EQ(QDir(QString::fromStdString(folder() + "receipts")).entryList(QDir::Files).size(), 1)
            << "one copy: the file kept instead";
    }
}

// The receipt of a settlement through the real printer and print devices
// on real print servers: one that is down, one that is hung (it takes the
// connection and never answers) and the queues of the private print server
// (skipped without it). The settlement's printing returns within a few
// seconds whatever the server does; a receipt that was not printed is kept
// in receipts/ and the cashier is told why, in Chinese.
TEST_F(TillReceiptTest, ASettlementsReceiptNeverWaitsLongOnThePrintServer) {
    // Has to outlive the loop, as two of the cases connect to its address.
    test::HungPrintServer hung;
    ASSERT_FALSE(hung.address().empty());
    const std::string private_server = test::private_print_server();
    struct Case {
        const char* what;
        std::string server, queue;  // queue "": the server's default
        const char* reason;         // "" printed
    };
    const Case cases[] = {
        {"hung server", hung.address(), "", "打印服务没有回应"},
        {"hung server, queue named", hung.address(), "收银小票机", "打印服务没有回应"},
        {"down server", test::down_print_server(), "", "无法连接打印服务"},
        {"stopped queue", private_server, "plattero-stopped", "已停止"},
        {"refusing queue", private_server, "plattero-rejecting", "不接受打印任务"},
        {"failing device", private_server, "plattero-failing", "已停止"},
        {"aborting device", private_server, "plattero-aborting", "中止"},
        {"printing queue", private_server, "plattero-raw", ""},
    };
    // Every wait is bounded (3 s an answer); a generous upper bound.
    constexpr long long few_seconds_ms = 12000;
    add_text("小票主标题", "Mirvane餐饮");
    add_rows({{"热菜", "宫保鸡丁", "28", "1", "28", "28"}});
    // cupsenable starts a stopped queue again. Without it the case could meet a queue that is
    // stopped already and never reach the failing device.
    if (!private_server.empty())
        ASSERT_TRUE(test::print_server_command(QStringLiteral("cupsenable"), {QStringLiteral("plattero-failing")}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the cases on the private server have an empty address when there is none. They are
        // passed over one by one, so the hung and down servers are still tested.
        if (c.server.empty()) {
            std::cout << "[ skipped  ] " << c.what << ": no private print server\n";
            continue;
        }
        std::filesystem::remove_all(folder() + "receipts");
        const std::string written = test::private_print_output() + "/raw.pdf";
        // Removes the output of an earlier run, so the text found at the end of the printing case
        // comes from this receipt.
        if (!private_server.empty()) QFile::remove(QString::fromStdString(written));
        test::ScopedPrintServer scoped(c.server, c.queue);
        // Makes the receipt use the system printer, as a settlement does. Only the printing call
        // and the time measurement stand between this and putting the recording printer back.
        platform::set_text_printer(nullptr);
        const auto start = std::chrono::steady_clock::now();
        const service::ReceiptOutcome outcome = service::print_till_receipt(db(), {&bill, "28", "28", "201203050709"});
        const long long waited = test::elapsed_ms(start);
        platform::set_text_printer(&printer.printer);
        std::cout << "[ waited   ] " << c.what << ": " << waited << " ms\n";
        EXPECT_LT(waited, few_seconds_ms);
        // Holds for the refused cases too, where the receipt ended up in a file, so `printed`
        // alone does not say that paper came out. `refused` tells the two apart.
        EXPECT_TRUE(outcome.printed);
        const std::string notice = service::receipt_notice(outcome);
        // An empty reason marks the case that should print: there is nothing to tell the cashier,
        // so the notice is empty, and the checks on the kept file do not apply.
        if (!*c.reason) {
            EXPECT_FALSE(outcome.refused) << outcome.error;
            EXPECT_EQ(notice, "");
            EXPECT_NE(test::pdf_text(written).find("宫保鸡丁"), std::string::npos);
            continue;
        }
        EXPECT_TRUE(outcome.refused);
        EXPECT_NE(outcome.error.find(c.reason), std::string::npos) << outcome.error;
        // The reason is the program's own: no English of the print system.
        QString rest = QString::fromStdString(outcome.error);
        // The error may quote the queue's name, which is in Latin letters on the private server.
        // It is taken out first, so the search for three or more letters in a row finds only words
        // of the message itself.
        rest.remove(QString::fromStdString(c.queue));
        EXPECT_FALSE(rest.contains(QRegularExpression(QStringLiteral("[A-Za-z]{3,}")))) << outcome.error;
        ASSERT_FALSE(outcome.file.empty()) << notice;
        EXPECT_NE(test::pdf_text(outcome.file).find("宫保鸡丁"), std::string::npos);
        EXPECT_NE(notice.find(c.reason), std::string::npos) << notice;
        EXPECT_NE(notice.find("小票已改为保存为文件：" + outcome.file), std::string::npos) << notice;
    }
}

// The receipt through the real printer on the private print server's
// queues that name their paper (skipped without it): the page the device
// was handed, read from the PDF it wrote. On the A4 queue (printable area
// 18 36 577 806 pt) the lines lie inside that area with the margins on top
// of it; on the 80 mm roll the page is the roll's width and the receipt's
// length.
TEST_F(TillReceiptTest, OnTheQueuesOfAPrintServerTheReceiptLiesOnTheirPaper) {
    const std::string server = test::private_print_server();
    if (server.empty()) GTEST_SKIP() << "no private print server";
    constexpr double pt = 25.4 / 72;
    struct Case {
        const char* queue;
        const char* written;
        QRectF printable;  // millimetres from the top left corner
        bool roll;
    };
    // The corners are turned from PDF points measured from the bottom into millimetres from the
    // top: on a page 842 pt high, 806 pt lies 36 pt, or 12.7 mm, below the top edge. With the top
    // margin of 3 the title is expected at about 15.7 mm.
    const Case cases[] = {
        {"plattero-a4", "a4.pdf", QRectF(QPointF(18 * pt, (842 - 806) * pt), QPointF(577 * pt, (842 - 36) * pt)),
         false},
        {"plattero-roll", "roll.pdf", QRectF(0, 0, 80, 297), true},
    };
    set_setting("popapsize", "paleftsize", "2.5");
    set_setting("popapsize", "patopusize", "3");
    add_text("小票主标题", "Mirvane餐饮");
    add_rows({{"热菜", "宫保鸡丁", "28", "1", "28", "28"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.queue);
        const QString written = QString::fromStdString(test::private_print_output() + "/" + c.written);
        // The wait below ends as soon as the file exists, so a file left by an earlier run would
        // be read in place of this receipt.
        QFile::remove(written);
        test::ScopedPrintServer scoped(server, c.queue);
        platform::set_text_printer(nullptr);
        const service::ReceiptOutcome outcome = service::print_till_receipt(db(), {&bill, "28", "28", "201203050709"});
        platform::set_text_printer(&printer.printer);
        EXPECT_FALSE(outcome.refused) << outcome.error;
        EXPECT_EQ(outcome.file, "") << "it went to the queue";
        // The device writes the job once the server has run it.
        for (int i = 0; i < 200 && !QFileInfo::exists(written); ++i) QTest::qWait(50);
        // The wait above gives up after 200 rounds of 50 ms, about 10 seconds, so a job that never
        // arrives fails here and does not hang the test.
        ASSERT_TRUE(QFileInfo::exists(written));
        const QSizeF page = test::pdf_page_mm(written.toStdString());
        if (c.roll) {
            EXPECT_NEAR(page.width(), 80, 0.5);
            EXPECT_GT(page.height(), 30);
            EXPECT_LT(page.height(), 150) << "not the roll's whole length";
        } else {
            EXPECT_NEAR(page.width(), 210, 0.5);
            EXPECT_NEAR(page.height(), 297, 0.5);
        }
        const std::vector<test::PdfWord> words = test::pdf_words(written.toStdString());
        ASSERT_GE(words.size(), 2u);
        EXPECT_EQ(words[0].text, "Mirvane");
        EXPECT_NEAR(words[0].box.top(), c.printable.top() + 3, 1.2);
        for (const test::PdfWord& word : words) {
            EXPECT_GE(word.box.left(), c.printable.left() + 2.5 - 0.6) << word.text;
            EXPECT_LE(word.box.right(), c.printable.right()) << word.text;
            // On the roll the page is cut to the receipt's length and ends well above the 297 mm
            // of the printable area, so the nearer of the two edges is the limit.
            EXPECT_LE(word.box.bottom(), std::min(c.printable.bottom(), page.height())) << word.text;
        }
        EXPECT_NE(test::pdf_text(written.toStdString()).find("宫保鸡丁"), std::string::npos);
    }
}

}  // namespace
