/*
 * Drives the print settings window through its own controls and checks what a save leaves behind.
 * Opening the window loads the register number, paper width, margins, font and check boxes from
 * sysset.ini, and the titles and further lines from list_system_info; 确定 writes both back. Most
 * tests therefore prepare the file or the table, open a window, edit, click, and compare the
 * stored values, a second window, or a receipt captured by the recording printer. File and table
 * outlive a window within a test, so loops that need a fresh start reset them in each pass.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <memory>

#include "core/window_registry.h"
#include "platform/ini_file.h"
#include "service/print_settings_window.h"
#include "service/till_receipt.h"
#include "tests/support/modal_driver.h"
#include "tests/support/recording_printer.h"
#include "tests/support/test_database.h"
#include "tests/support/window_test.h"

namespace {

using platform::qs;
using platform::ss;
using service::PrintSettingsWindow;
using Lines = std::vector<std::string>;

// Returned for a key that is not in the file, so that a test can tell "never written" from
// "written as empty text".
constexpr const char* missing = "(missing)";

// Each test gets its own fixture object, with an empty bill and a recording printer. The helpers
// stand for what an operator does, or read back what was stored.
class PrintSettingsWindowTest : public test::WindowTest {
protected:
    // The base class is set up first. The bill gets its six column headings but no rows, so the
    // receipts consist of titles, heading data and tail lines.
    void SetUp() override {
        test::WindowTest::SetUp();
        bill.setHeaderLabels({"类别", "品名", "单价", "数量", "金额", "折后"});
    }

    // Shows the window without a modal loop, so the test goes on and clicks the buttons itself.
    // The caller owns the window, and several can be open at once, as when a test checks what the
    // next opening shows.
    std::unique_ptr<PrintSettingsWindow> open() {
        auto window = std::make_unique<test::Shown<PrintSettingsWindow>>();
        window->show();
        return window;
    }
    // Inserts straight into the table, past the window. ASSERT_TRUE leaves only this helper on
    // failure; the calling test runs on with the failure recorded.
    void add_text(const std::string& item, const std::string& value) {
        ASSERT_TRUE(db().execute("insert into list_system_info ([ULTEM],[VULTEMALUE]) values (?,?);", {item, value}))
            << db().last_error();
    }
    // The stored texts of an item, in key order.
    Lines rows_of(const std::string& item) {
        Lines values;
        auto rs = db().query("select [VULTEMALUE] from list_system_info where [ULTEM]=? order by [ID];", {item});
        // An item without rows gives an empty list, while a row holding an empty text gives one
        // empty string. Tests depend on that difference to tell "nothing written" from "empty text
        // written".
        for (; !rs->is_after_last(); rs->move_next()) values.push_back(rs->read_field("VULTEMALUE").text());
        return values;
    }
    // Gives each pass of a loop the same two stored lines, whatever the pass before it saved.
    void clear_tables_and_add_two_lines() {
        test::clear_tables(db());
        add_text("小票其他信", "甲");
        add_text("小票其他信", "乙");
    }
    // Reads the file itself rather than a window, so the raw stored text is seen before any
    // default replaces it.
    std::string ini(const std::string& section, const std::string& key) {
        return platform::ini_read(folder() + "sysset.ini", section, key, missing);
    }
    static Lines list_lines(const PrintSettingsWindow& window) {
        Lines lines;
        for (int i = 0; i < window.组合框1->count(); ++i) lines.push_back(ss(window.组合框1->itemText(i)));
        return lines;
    }
    // The operator picks a line of the list (position from 0).
    static void pick_line(PrintSettingsWindow& window, int index) {
        // Changing the index from code does not emit activated(), which Qt sends only for a choice
        // by the user. The signal is emitted by hand so that the window reacts as it does to a
        // real pick.
        window.组合框1->setCurrentIndex(index);
        emit window.组合框1->activated(index);
    }
    // Types the text and clicks "+". This appends a line, unless a picked line is still remembered
    // in the tag, in which case that line is replaced.
    static void add_line(PrintSettingsWindow& window, const std::string& text) {
        window.编辑框_其他->setText(qs(text));
        window.按钮1->click();
    }
    // Prints the next till receipt on the recording printer.
    void print_receipt() {
        // The recorder keeps its contents between prints. Clearing the lines and the counter makes
        // the following checks speak of this receipt alone; a receipt that is switched off then
        // leaves started at 0.
        printer.printer.lines.clear();
        printer.printer.started = 0;
        service::print_till_receipt(db(), {&bill, "0", "0", "201203050709"}, printer.printer);
    }
    // The lines printed after the last rule of the receipt.
    Lines lines_after_last_rule(int width) const {
        // Each rule of exactly width dashes empties the collection, so only what follows the last
        // one remains. With a width that does not match the printed rules nothing is emptied and
        // the whole receipt comes back.
        const Lines texts = printer.printer.texts();
        Lines after;
        for (const auto& line : texts) {
            if (line == std::string(static_cast<std::size_t>(width), '-'))
                after.clear();
            else
                after.push_back(line);
        }
        return after;
    }

    // Passed to the receipt by address, so it has to live as long as the fixture prints.
    QTreeWidget bill;
    test::ScopedRecordingPrinter printer;
};

// Controls are looked up by object name, so a renamed control fails here first. The parent checks
// fix the layout: the edit boxes and "+" belong to the group box, the font button to the window
// itself.
TEST_F(PrintSettingsWindowTest, FrameControlsAndRegistration) {
    auto window = open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("打印设置"));
    EXPECT_EQ(window->size(), QSize(318, 376));
    EXPECT_EQ(window->打印设置分组框1->title(), QStringLiteral("POS设置(所设置选项若留空,则不打印相关项.)"));
    for (const char* name : {"编辑框_收银机台号", "编辑框_横打长度", "编辑框_左边距", "编辑框_顶边距", "编辑框_主标题",
                             "编辑框_副标题", "编辑框_尾标题1", "编辑框_尾标题2", "编辑框_尾标题3", "编辑框_其他"}) {
        auto* box = window->findChild<QLineEdit*>(QString::fromUtf8(name));
        ASSERT_NE(box, nullptr) << name;
        EXPECT_EQ(box->parentWidget(), window->打印设置分组框1) << name;
    }
    EXPECT_EQ(window->findChild<QCheckBox*>("打印设置选择框2")->text(), QStringLiteral("打印收银小票"));
    EXPECT_EQ(window->findChild<QCheckBox*>("打印设置选择框3")->text(), QStringLiteral("自动打开钱箱"));
    EXPECT_EQ(window->findChild<QComboBox*>("组合框1"), window->组合框1);
    const std::pair<const char*, const char*> buttons[] = {
        {"按钮1", "+"}, {"按钮4", "-"}, {"按钮2", "主标题字体"}, {"保存", "确定(&O)"}, {"按钮3", "取消(&C)"}};
    // The expected captions include the "&" that marks the shortcut letter, because text() returns
    // it unchanged.
    for (const auto& [name, text] : buttons) {
        auto* button = window->findChild<QPushButton*>(QString::fromUtf8(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->text(), QString::fromUtf8(text)) << name;
    }
    EXPECT_EQ(window->按钮2->parentWidget(), window.get());
    EXPECT_EQ(window->按钮1->parentWidget(), window->打印设置分组框1);
}

// With neither file nor rows both check boxes are ticked. An existing but empty value counts as
// unticked, as the table in the next test shows, so absent and empty are different cases.
TEST_F(PrintSettingsWindowTest, DefaultsWithoutSettingsFileOrReceiptRows) {
    auto window = open();
    EXPECT_EQ(window->编辑框_收银机台号->text(), QStringLiteral("1"));
    EXPECT_EQ(window->编辑框_横打长度->text(), QStringLiteral("30"));
    EXPECT_EQ(window->编辑框_左边距->text(), QStringLiteral("0.00"));
    EXPECT_EQ(window->编辑框_顶边距->text(), QStringLiteral("0.00"));
    EXPECT_TRUE(window->打印设置选择框2->isChecked());
    EXPECT_TRUE(window->打印设置选择框3->isChecked());
    for (QLineEdit* box : {window->编辑框_主标题, window->编辑框_副标题, window->编辑框_尾标题1, window->编辑框_尾标题2,
                           window->编辑框_尾标题3})
        EXPECT_TRUE(box->text().isEmpty()) << ss(box->objectName());
    EXPECT_EQ(window->组合框1->count(), 0);
    EXPECT_EQ(window->通用对话框1.face, "宋体");
    EXPECT_EQ(window->通用对话框1.size, 11);
    // The suggested text stands only in the edit box. The list is empty, so nothing of it is
    // stored unless the operator presses "+".
    EXPECT_EQ(window->编辑框_其他->text(), QStringLiteral("请妥善保留此单,若有质量问题凭此单退换货!"));
    // An empty tag means no line is picked, and "+" appends.
    EXPECT_EQ(window->other_line_tag(), "");
}

// Shows how loading treats odd values. Width: zero, nearly zero, non-numeric, empty and huge texts
// fall back to 30, while 1000 is kept. Margins: "2.5" is shown as stored, zero in any spelling as
// 0.00. Check boxes: 1.00000005 still counts as 1, but 1.5 does not. Font size: 12.9 is cut to 12,
// 200 is accepted, and 100000 falls back to 11.
TEST_F(PrintSettingsWindowTest, StoredValuesAsTheWindowShowsThem) {
    struct Case {
        const char* section;
        const char* key;
        const char* stored;
        const char* shown;  // text of the box, "Y"/"N" for a check box, the font's face or size
    };
    const Case cases[] = {
        {"possale", "comuputer", "3号机", "3号机"},
        {"popapsize", "pahexasize", "42", "42"},
        {"popapsize", "pahexasize", "0", "30"},
        {"popapsize", "pahexasize", "0.00000005", "30"},
        {"popapsize", "pahexasize", "宽", "30"},
        {"popapsize", "pahexasize", "", "30"},
        {"popapsize", "pahexasize", "2000000000", "30"},
        {"popapsize", "pahexasize", "1000", "1000"},
        {"popapsize", "paleftsize", "2.5", "2.5"},
        {"popapsize", "paleftsize", "0", "0.00"},
        {"popapsize", "paleftsize", "左", "0.00"},
        {"popapsize", "patopusize", "3", "3"},
        {"popapsize", "patopusize", "0.0", "0.00"},
        {"possale", "prinposppa", "0", "N"},
        {"possale", "prinposppa", "1.00000005", "Y"},
        {"possale", "prinposppa", "1.5", "N"},
        {"possale", "prinposppa", "", "N"},
        {"possale", "openmonbox", "0", "N"},
        {"possale", "openmonbox", "1", "Y"},
        {"pofonte", "fontsize", "14", "14"},
        {"pofonte", "fontsize", "12.9", "12"},
        {"pofonte", "fontsize", "0", "11"},
        {"pofonte", "fontsize", "", "11"},
        {"pofonte", "fontsize", "100000", "11"},
        {"pofonte", "fontsize", "200", "200"},
        {"pofonte", "fontname", "黑体", "黑体"},
        {"pofonte", "fontname", "", "宋体"},
        {"possale", "subheading", "欢迎光临", "欢迎光临"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.stored);
        // Removing the file leaves the case's key as the only setting; without this, values of
        // earlier cases would still be loaded.
        std::filesystem::remove(folder() + "sysset.ini");
        set_setting(c.section, c.key, c.stored);
        auto window = open();
        const std::string key = c.key;
        std::string shown;
        if (key == "comuputer") shown = ss(window->编辑框_收银机台号->text());
        if (key == "pahexasize") shown = ss(window->编辑框_横打长度->text());
        if (key == "paleftsize") shown = ss(window->编辑框_左边距->text());
        if (key == "patopusize") shown = ss(window->编辑框_顶边距->text());
        if (key == "prinposppa") shown = window->打印设置选择框2->isChecked() ? "Y" : "N";
        if (key == "openmonbox") shown = window->打印设置选择框3->isChecked() ? "Y" : "N";
        // The font has no edit box; the chosen face and size are held in the font dialog object.
        if (key == "fontsize") shown = std::to_string(window->通用对话框1.size);
        if (key == "fontname") shown = window->通用对话框1.face;
        if (key == "subheading") shown = ss(window->编辑框_副标题->text());
        EXPECT_EQ(shown, c.shown);
    }
}

// What is saved is what the next till receipt prints.
TEST_F(PrintSettingsWindowTest, SavedSettingsShapeTheNextReceipt) {
    add_text("小票其他信", "旧的一行");
    auto window = open();
    window->编辑框_收银机台号->setText("7");
    window->编辑框_横打长度->setText("32");
    window->编辑框_左边距->setText("1.5");
    window->编辑框_顶边距->setText("2");
    window->编辑框_主标题->setText("Mirvane餐饮");
    window->编辑框_副标题->setText("欢迎光临");
    window->编辑框_尾标题1->setText("谢谢惠顾");
    window->编辑框_尾标题2->setText("");
    window->编辑框_尾标题3->setText("欢迎再来!");
    // Picking the first line makes the next "+" replace it. That replacement clears the pick, so
    // the two lines after it are appended.
    pick_line(*window, 0);
    add_line(*window, "电话12345");  // replaces the old line
    add_line(*window, "地址: 中山路1号");
    add_line(*window, "请妥善保留此单");
    // The answer is queued before the click, because the font dialog is answered while the click
    // is being handled.
    ui.dialogs.font_answers.push_back(platform::FontChoice{"黑体", 14});
    window->按钮2->click();
    window->保存->click();

    // The streamed text is evaluated only when the check fails, that is when there is a message,
    // so front() is not called on an empty list.
    EXPECT_TRUE(ui.dialogs.messages.empty()) << ui.dialogs.texts().front();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), QDialog::Accepted);

    print_receipt();
    const auto& rec = printer.printer;
    ASSERT_EQ(rec.started, 1);
    ASSERT_GT(rec.lines.size(), 4u);
    // Title in the chosen font at the margins (tenths of a millimetre).
    EXPECT_EQ(rec.lines[0].font, (platform::PrinterFont{"黑体", 14, true}));
    // The title may be padded with spaces on the left. They are skipped here, so this check
    // concerns the text and not the centring.
    EXPECT_EQ(rec.lines[0].text.substr(rec.lines[0].text.find_first_not_of(' ')), "Mirvane餐饮");
    // Margins are entered in millimetres and printed in tenths: 1.5 becomes 15, and 2 becomes 20.
    EXPECT_EQ(rec.lines[0].x, 15);
    EXPECT_EQ(rec.lines[0].y, 20);
    // The body: sub-heading first, the register number, 32-byte rules.
    EXPECT_EQ(rec.lines[1].text, "欢迎光临");
    // Widths count two for a Chinese character and one for an ASCII one. "收银机: 7" takes 6 + 2 + 1
    // = 9 and the cashier part 6 + 2 + 12 = 20, which leaves 3 spaces to fill the 32.
    EXPECT_EQ(rec.lines[4].text, "收银机: 7" + std::string(32 - 9 - 20, ' ') + "收银员: 201200000000");
    EXPECT_EQ(rec.lines[5].text, std::string(32, '-'));
    const Lines texts = rec.texts();
    // Tail lines centred over 32 bytes (an empty tail line is left out), then
    // the further lines in list order.
    const Lines tail = {std::string(12, ' ') + "谢谢惠顾", std::string(11, ' ') + "欢迎再来!"};
    // The search wants both lines directly after one another, so a blank line printed for the
    // empty second tail title would make it fail.
    auto at = std::search(texts.begin(), texts.end(), tail.begin(), tail.end());
    EXPECT_NE(at, texts.end()) << "the tail lines";
    // The same centring applies to the further lines, with widths 9, 15 and 14 giving 11, 8 and 9
    // spaces.
    EXPECT_EQ(lines_after_last_rule(32), (Lines{std::string(11, ' ') + "电话12345", std::string(8, ' ') + "地址: 中山路1号",
                                                std::string(9, ' ') + "请妥善保留此单"}));

    EXPECT_EQ(rows_of("小票其他信"), (Lines{"电话12345", "地址: 中山路1号", "请妥善保留此单"}));
    EXPECT_EQ(rows_of("小票尾标二"), (Lines{""})) << "an empty text is written too";

    // The next opening shows what was saved.
    auto again = open();
    EXPECT_EQ(again->编辑框_横打长度->text(), QStringLiteral("32"));
    EXPECT_EQ(again->编辑框_主标题->text(), QStringLiteral("Mirvane餐饮"));
    EXPECT_EQ(again->编辑框_尾标题3->text(), QStringLiteral("欢迎再来!"));
    EXPECT_EQ(again->通用对话框1.face, "黑体");
    EXPECT_EQ(again->通用对话框1.size, 14);
    EXPECT_EQ(list_lines(*again), (Lines{"电话12345", "地址: 中山路1号", "请妥善保留此单"}));
    // No line is preselected after loading, so a first "+" cannot overwrite a stored line by
    // accident.
    EXPECT_EQ(again->组合框1->currentIndex(), -1);
}

// The font is written on each save, also when the operator never touched it. Cancelling the
// chooser must leave the loaded face and size as they were.
TEST_F(PrintSettingsWindowTest, SavingWithoutTheFontDialogKeepsTheLoadedFont) {
    struct Case {
        bool chooser_opened_and_cancelled;
    };
    for (const Case c : {Case{false}, Case{true}}) {
        SCOPED_TRACE(c.chooser_opened_and_cancelled ? "chooser cancelled" : "chooser not opened");
        // Without this the second pass would load the font saved by the first, and no longer start
        // from the defaults.
        std::filesystem::remove(folder() + "sysset.ini");
        auto window = open();
        window->编辑框_主标题->setText("标题");
        if (c.chooser_opened_and_cancelled) {
            // An empty answer stands for the chooser being cancelled.
            ui.dialogs.font_answers.push_back(std::nullopt);
            window->按钮2->click();
        }
        window->保存->click();
        EXPECT_EQ(ini("pofonte", "fontname"), "宋体");
        EXPECT_EQ(ini("pofonte", "fontsize"), "11");
        print_receipt();
        ASSERT_FALSE(printer.printer.lines.empty());
        EXPECT_EQ(printer.printer.lines[0].font, (platform::PrinterFont{"宋体", 11, true}));
    }
}

// Both boxes are set explicitly in each pass, since the window loads what the pass before it
// saved. The print box also decides whether a receipt starts at all.
TEST_F(PrintSettingsWindowTest, CheckBoxesAreSavedAsOneOrZero) {
    struct Case {
        bool print, drawer;
        const char* prinposppa;
        const char* openmonbox;
    };
    const Case cases[] = {{true, true, "1", "1"}, {false, true, "0", "1"}, {true, false, "1", "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.prinposppa) + c.openmonbox);
        auto window = open();
        window->打印设置选择框2->setChecked(c.print);
        window->打印设置选择框3->setChecked(c.drawer);
        window->保存->click();
        EXPECT_EQ(ini("possale", "prinposppa"), c.prinposppa);
        EXPECT_EQ(ini("possale", "openmonbox"), c.openmonbox);
        print_receipt();
        EXPECT_EQ(printer.printer.started, c.print ? 1 : 0);
        // The temporary window lives until the end of this statement, long enough to read its
        // check box.
        EXPECT_EQ(open()->打印设置选择框2->isChecked(), c.print);
    }
}

// Saving does not correct the text; defaults are applied when it is loaded. A typed "0" for the
// width is stored as "0" and comes back as 30, and "1.25mm" is stored and shown again unchanged.
TEST_F(PrintSettingsWindowTest, ValuesAreStoredAsTyped) {
    struct Case {
        // A pointer to member names the box without needing a window, so one table can serve the
        // new window of each pass.
        QLineEdit* PrintSettingsWindow::*box;
        const char* key;
        const char* typed;
        const char* shown_next_time;
    };
    const Case cases[] = {
        {&PrintSettingsWindow::编辑框_横打长度, "pahexasize", "0", "30"},
        {&PrintSettingsWindow::编辑框_横打长度, "pahexasize", "三十", "30"},
        {&PrintSettingsWindow::编辑框_横打长度, "pahexasize", "40", "40"},
        {&PrintSettingsWindow::编辑框_左边距, "paleftsize", "", "0.00"},
        {&PrintSettingsWindow::编辑框_左边距, "paleftsize", "1.25mm", "1.25mm"},
        {&PrintSettingsWindow::编辑框_顶边距, "patopusize", "0", "0.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.typed);
        auto window = open();
        ((*window).*c.box)->setText(QString::fromUtf8(c.typed));
        window->保存->click();
        EXPECT_EQ(ini("popapsize", c.key), c.typed);
        auto again = open();
        EXPECT_EQ(((*again).*c.box)->text(), QString::fromUtf8(c.shown_next_time));
    }
}

// The table does not collect one row per save: the second title takes the place of the first.
TEST_F(PrintSettingsWindowTest, SavingTheTitleTwiceLeavesOneRow) {
    for (const char* title : {"第一个标题", "第二个标题"}) {
        auto window = open();
        window->编辑框_主标题->setText(QString::fromUtf8(title));
        window->保存->click();
    }
    EXPECT_EQ(rows_of("小票主标题"), (Lines{"第二个标题"}));
    EXPECT_EQ(open()->编辑框_主标题->text(), QStringLiteral("第二个标题"));
    print_receipt();
    ASSERT_FALSE(printer.printer.lines.empty());
    // The title is searched for within the line because centring may put spaces before it.
    EXPECT_NE(printer.printer.lines[0].text.find("第二个标题"), std::string::npos);

    // Clearing the title stores the empty text in the same row: no title line.
    auto window = open();
    window->编辑框_主标题->clear();
    window->保存->click();
    EXPECT_EQ(rows_of("小票主标题"), (Lines{""}));
    print_receipt();
    ASSERT_FALSE(printer.printer.lines.empty());
    // The sub-heading is empty as well, so the first printed line is the one with the cashier
    // number and the receipt number passed by print_receipt.
    EXPECT_EQ(printer.printer.lines[0].text, "201200000000 201203050709") << "the body starts at the top";
}

// After a replacement the tag is cleared but the text stays in the box. A second click on "+"
// therefore appends the same text instead of replacing again.
TEST_F(PrintSettingsWindowTest, PickedLineIsReplacedThenTheSameTextAppended) {
    for (const char* line : {"甲", "乙", "丙"}) add_text("小票其他信", line);
    auto window = open();
    ASSERT_EQ(list_lines(*window), (Lines{"甲", "乙", "丙"}));
    pick_line(*window, 1);
    // The tag holds the position counted from 1, while the list index counts from 0: index 1 gives
    // "2".
    EXPECT_EQ(window->other_line_tag(), "2");
    EXPECT_EQ(window->编辑框_其他->text(), QStringLiteral("乙"));
    window->编辑框_其他->setText("丁");
    window->按钮1->click();
    EXPECT_EQ(list_lines(*window), (Lines{"甲", "丁", "丙"}));
    EXPECT_EQ(window->other_line_tag(), "");
    EXPECT_EQ(window->编辑框_其他->text(), QStringLiteral("丁"));
    window->按钮1->click();
    EXPECT_EQ(list_lines(*window), (Lines{"甲", "丁", "丙", "丁"}));
    EXPECT_EQ(rows_of("小票其他信"), (Lines{"甲", "乙", "丙"})) << "nothing is written before 确定";
    window->保存->click();
    EXPECT_EQ(rows_of("小票其他信"), (Lines{"甲", "丁", "丙", "丁"}));
}

TEST_F(PrintSettingsWindowTest, PlusWithAnEmptyBoxChangesNothing) {
    // -1 stands for no picked line. The tag has to survive the refused "+" in both cases, so that
    // a picked line is still replaced once a text is typed.
    for (const int picked : {-1, 0}) {
        SCOPED_TRACE(picked);
        clear_tables_and_add_two_lines();
        auto window = open();
        if (picked >= 0) pick_line(*window, picked);
        const std::string tag = window->other_line_tag();
        window->编辑框_其他->clear();
        window->按钮1->click();
        EXPECT_EQ(list_lines(*window), (Lines{"甲", "乙"}));
        EXPECT_EQ(window->other_line_tag(), tag);
    }
}

TEST_F(PrintSettingsWindowTest, MinusRemovesOnlyAPickedLine) {
    // No line picked: nothing goes, also right after the first line was
    // added to an empty list.
    {
        // This window is closed without saving, so its line does not reach the table and the
        // windows below start with an empty list.
        auto window = open();
        window->按钮4->click();
        add_line(*window, "第一行");
        window->按钮4->click();
        EXPECT_EQ(list_lines(*window), (Lines{"第一行"}));
    }
    // A picked line goes; the tag keeps its position, so the next "+"
    // replaces the line now there, or appends when none is left there.
    struct Case {
        int picked;
        Lines after_minus;
        Lines after_plus;
    };
    // Picking index 2 sets the tag to "3"; after "-" the list has two lines, there is no third to
    // replace, and "新" is appended. Picking index 0 leaves tag "1", which now points at 乙, and 乙
    // is replaced.
    const Case cases[] = {
        {0, {"乙", "丙"}, {"新", "丙"}},
        {1, {"甲", "丙"}, {"甲", "新"}},
        {2, {"甲", "乙"}, {"甲", "乙", "新"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picked);
        auto window = open();
        for (const char* line : {"甲", "乙", "丙"}) add_line(*window, line);
        pick_line(*window, c.picked);
        const std::string tag = window->other_line_tag();
        window->按钮4->click();
        EXPECT_EQ(list_lines(*window), c.after_minus);
        // The tag outlives the removal, but the list has no current line any more. "-" follows the
        // list and "+" follows the tag, which is why a second "-" does nothing.
        EXPECT_EQ(window->other_line_tag(), tag);
        window->按钮4->click();
        EXPECT_EQ(list_lines(*window), c.after_minus) << "a second \"-\" has no line picked";
        add_line(*window, "新");
        EXPECT_EQ(list_lines(*window), c.after_plus);
        EXPECT_EQ(window->other_line_tag(), "");
    }
}

// Stepping keeps two decimals and stops at 0: five steps down from 0.02 end at 0.00. A text that
// is no number counts as 0, so one step up gives 0.01. Twenty steps from 0.1 must show exactly
// 0.30, without a visible rounding error from adding 0.01 repeatedly.
TEST_F(PrintSettingsWindowTest, MarginSpinButtonsStepByOneHundredth) {
    struct Case {
        QLineEdit* PrintSettingsWindow::*box;
        // The up and down buttons of each margin are separate members, so box and button are
        // paired by the table; a wrong pairing would step the other margin.
        QToolButton* PrintSettingsWindow::*button;
        const char* start;  // nullptr: as loaded
        int clicks;
        const char* shown;
    };
    using W = PrintSettingsWindow;
    const Case cases[] = {
        {&W::编辑框_左边距, &W::左边距上调按钮, nullptr, 1, "0.01"},
        {&W::编辑框_左边距, &W::左边距上调按钮, nullptr, 10, "0.10"},
        {&W::编辑框_左边距, &W::左边距下调按钮, nullptr, 1, "0.00"},
        {&W::编辑框_左边距, &W::左边距下调按钮, "0.02", 5, "0.00"},
        {&W::编辑框_顶边距, &W::顶边距下调按钮, "0.005", 1, "0.00"},
        {&W::编辑框_左边距, &W::左边距上调按钮, "2.5", 1, "2.51"},
        {&W::编辑框_顶边距, &W::顶边距上调按钮, nullptr, 10, "0.10"},
        {&W::编辑框_顶边距, &W::顶边距下调按钮, "1", 3, "0.97"},
        {&W::编辑框_顶边距, &W::顶边距上调按钮, "边距", 1, "0.01"},
        {&W::编辑框_顶边距, &W::顶边距上调按钮, "0.1", 20, "0.30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start ? c.start : "loaded") + " x" + std::to_string(c.clicks));
        auto window = open();
        QLineEdit* box = (*window).*c.box;
        if (c.start) box->setText(QString::fromUtf8(c.start));
        for (int i = 0; i < c.clicks; ++i) ((*window).*c.button)->click();
        EXPECT_EQ(box->text(), QString::fromUtf8(c.shown));
    }
    // The Up and Down keys in the box step it as well.
    auto window = open();
    QTest::keyClick(window->编辑框_左边距, Qt::Key_Up);
    QTest::keyClick(window->编辑框_左边距, Qt::Key_Up);
    // The box starts at 0.00, so the key has nothing to take away.
    QTest::keyClick(window->编辑框_顶边距, Qt::Key_Down);
    EXPECT_EQ(window->编辑框_左边距->text(), QStringLiteral("0.02"));
    EXPECT_EQ(window->编辑框_顶边距->text(), QStringLiteral("0.00")) << "a margin does not go below 0";
}

// Follows a margin from the buttons through the file to the printer: ten steps are stored as
// "0.10", and 0.10 mm is one unit of the printer's tenths.
TEST_F(PrintSettingsWindowTest, TenStepsGiveTheReceiptOneTenthOfAMillimetre) {
    auto window = open();
    for (int i = 0; i < 10; ++i) window->左边距上调按钮->click();
    window->保存->click();
    EXPECT_EQ(ini("popapsize", "paleftsize"), "0.10");
    print_receipt();
    ASSERT_FALSE(printer.printer.lines.empty());
    EXPECT_EQ(printer.printer.lines[0].x, 1);
}

// The right is checked when 确定 is pressed, not on opening: the user can open and edit the window.
// The refusal keeps all input on screen and comes before either store is touched, as the empty
// table and the absent file show.
TEST_F(PrintSettingsWindowTest, WithoutTheDataOperationRightNothingIsSaved) {
    add_user_type("收银", "YYYNN");
    log_in_as("收银");
    auto window = open();
    window->编辑框_主标题->setText("标题");
    window->编辑框_收银机台号->setText("9");
    add_line(*window, "一行");
    window->保存->click();
    ASSERT_EQ(ui.dialogs.messages.size(), 1u);
    EXPECT_EQ(ui.dialogs.messages[0].text, "无操作权限！");
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->编辑框_主标题->text(), QStringLiteral("标题"));
    EXPECT_EQ(list_lines(*window), (Lines{"一行"}));
    // Cancel still works after the refusal and ends the dialog as rejected.
    window->按钮3->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), QDialog::Rejected);
    EXPECT_TRUE(rows_of("小票主标题").empty());
    EXPECT_TRUE(rows_of("小票其他信").empty());
    EXPECT_FALSE(std::filesystem::exists(folder() + "sysset.ini"));
}

// Edits live in the controls alone until 确定. The old title and register number are stored
// beforehand, so an unwanted write would show as a changed value and not just as a new one.
TEST_F(PrintSettingsWindowTest, CancelWritesNothing) {
    add_text("小票主标题", "旧标题");
    set_setting("possale", "comuputer", "2");
    auto window = open();
    window->编辑框_主标题->setText("新标题");
    window->编辑框_收银机台号->setText("5");
    add_line(*window, "一行");
    window->按钮3->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(rows_of("小票主标题"), (Lines{"旧标题"}));
    EXPECT_TRUE(rows_of("小票其他信").empty());
    EXPECT_EQ(ini("possale", "comuputer"), "2");
    EXPECT_TRUE(ui.dialogs.messages.empty());
}

TEST_F(PrintSettingsWindowTest, FailedStatementIsReportedAndTheWindowStaysOpen) {
    add_text("小票主标题", "旧标题");
    add_text("小票其他信", "旧的一行");
    auto window = open();
    window->编辑框_主标题->setText("新标题");
    window->编辑框_收银机台号->setText("5");
    add_line(*window, "新的一行");
    {
        // The table stays unreachable for as long as this object lives. The block ends before the
        // rows are read back, since rows_of needs the table again.
        test::TableOutOfReach hidden(db(), "list_system_info");
        window->保存->click();
        ASSERT_EQ(ui.dialogs.messages.size(), 1u);
        EXPECT_EQ(ui.dialogs.messages[0].title, "打印设置");
        EXPECT_NE(ui.dialogs.messages[0].text.find("未能保存"), std::string::npos) << ui.dialogs.messages[0].text;
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->编辑框_主标题->text(), QStringLiteral("新标题"));
        EXPECT_EQ(list_lines(*window), (Lines{"旧的一行", "新的一行"}));
        // The texts are saved before the settings file. If the order were reversed, a database
        // failure would leave new settings beside old titles.
        EXPECT_EQ(ini("possale", "comuputer"), missing) << "nothing is saved when the texts are not";
    }
    EXPECT_EQ(rows_of("小票主标题"), (Lines{"旧标题"}));
    EXPECT_EQ(rows_of("小票其他信"), (Lines{"旧的一行"}));
    // Once the database answers again, 确定 saves everything and closes.
    window->保存->click();
    // The count is still the one from the failed attempt, so the second save raised no message.
    EXPECT_EQ(ui.dialogs.messages.size(), 1u);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(rows_of("小票主标题"), (Lines{"新标题"}));
    EXPECT_EQ(rows_of("小票其他信"), (Lines{"旧的一行", "新的一行"}));
    EXPECT_EQ(ini("possale", "comuputer"), "5");
}

// The further lines are replaced as a whole: when one of the new rows is
// refused, the old rows stay.
TEST_F(PrintSettingsWindowTest, RefusedFurtherLineKeepsTheOldLines) {
    if (test::test_engine() == "sqlite") GTEST_SKIP() << "SQLite stores texts longer than the column's length";
    add_text("小票主标题", "旧标题");
    add_text("小票其他信", "甲");
    add_text("小票其他信", "乙");
    auto window = open();
    window->编辑框_主标题->setText("新标题");
    // This acceptable line comes before the refused one, so the test also shows that rows already
    // inserted are taken back.
    add_line(*window, "丙");
    add_line(*window, std::string(2001, 'x'));  // longer than VULTEMALUE holds
    window->保存->click();
    ASSERT_EQ(ui.dialogs.messages.size(), 1u);
    EXPECT_EQ(ui.dialogs.messages[0].title, "打印设置");
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(rows_of("小票其他信"), (Lines{"甲", "乙"}));
    EXPECT_EQ(rows_of("小票主标题"), (Lines{"旧标题"}));
}

TEST_F(PrintSettingsWindowTest, UnwritableSettingsFileIsReportedAndTheWindowStaysOpen) {
    // A directory in the place of the file makes it impossible to write. Loading is affected too,
    // but quietly: the window opens with its defaults.
    std::filesystem::create_directories(folder() + "sysset.ini");
    auto window = open();
    EXPECT_EQ(window->编辑框_横打长度->text(), QStringLiteral("30"));
    window->编辑框_横打长度->setText("40");
    window->编辑框_主标题->setText("标题");
    window->保存->click();
    ASSERT_EQ(ui.dialogs.messages.size(), 1u);
    EXPECT_EQ(ui.dialogs.messages[0].title, "打印设置");
    EXPECT_NE(ui.dialogs.messages[0].text.find("sysset.ini"), std::string::npos) << ui.dialogs.messages[0].text;
    // The message names both the file and a setting that could not be written.
    EXPECT_NE(ui.dialogs.messages[0].text.find("pahexasize"), std::string::npos) << ui.dialogs.messages[0].text;
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->编辑框_横打长度->text(), QStringLiteral("40"));

    // The directory is empty, so remove() deletes it and the next save can create the file.
    std::filesystem::remove(folder() + "sysset.ini");
    window->保存->click();
    EXPECT_EQ(ui.dialogs.messages.size(), 1u);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(ini("popapsize", "pahexasize"), "40");
    // One title row is expected although 确定 was pressed twice.
    EXPECT_EQ(rows_of("小票主标题"), (Lines{"标题"}));
}

// One pass of the Enter test: the box that receives the key and the outcome expected from it.
struct EnterCase {
    const char* box;
    bool closes;  // Enter saved and closed the window
    Lines lines;  // the further lines after Enter
};

// Enter in the register number box saves and closes the window through its
// modal loop ("+" takes no Enter, so no line is added). Enter in the 其他 box
// adds its line as "+" does and keeps the window open: 确定 then stores it,
// and no line is dropped.
TEST_F(PrintSettingsWindowTest, EnterSavesOrAddsTheLineOfTheOtherBox) {
    const EnterCase cases[] = {
        {"编辑框_收银机台号", true, {"甲", "乙"}},
        {"编辑框_其他", false, {"甲", "乙", "WiFi 88888888"}},
    };
    for (const EnterCase& c : cases) {
        SCOPED_TRACE(c.box);
        clear_tables_and_add_two_lines();
        // The register number box has to start from its default "1" in each pass. With the file of
        // the first pass it would load "12", and typing "2" would give "122".
        std::filesystem::remove(folder() + "sysset.ini");
        bool closed_by_enter = false;
        Lines after_enter;
        test::ModalDriver driver;
        // Runs while open_window is blocked in the modal loop. Results are carried out through the
        // captured variables, because the window's controls are not available to the test after
        // the loop ends.
        driver.on("PrintSettingsWindow", [&](QWidget& w) {
            test::type_into(w, "编辑框_收银机台号", QStringLiteral("2"));
            auto* other = test::control<QLineEdit>(w, "编辑框_其他");
            ASSERT_NE(other, nullptr);
            QTest::mouseClick(other, Qt::LeftButton);
            // Selecting all lets the typed text replace the suggestion the box was loaded with,
            // instead of being added to it.
            other->selectAll();
            test::type_into(w, "编辑框_其他", QStringLiteral("WiFi 88888888"));
            test::press(w, c.box, Qt::Key_Return);
            closed_by_enter = !w.isVisible();
            // Once Enter has closed the window there is no 确定 left to press; in the other case the
            // list is copied first, and the line is then saved.
            if (closed_by_enter) return;
            auto* lines = test::control<QComboBox>(w, "组合框1");
            ASSERT_NE(lines, nullptr);
            for (int i = 0; i < lines->count(); ++i) after_enter.push_back(ss(lines->itemText(i)));
            test::click(w, "保存");
        });
        driver.run([] { core::open_window("PrintSettingsWindow", nullptr); });
        EXPECT_FALSE(driver.gave_up());
        EXPECT_EQ(closed_by_enter, c.closes);
        // The list was copied only if the window stayed open; otherwise after_enter is empty and
        // says nothing.
        if (!c.closes) EXPECT_EQ(after_enter, c.lines);
        EXPECT_TRUE(ui.dialogs.messages.empty());
        EXPECT_EQ(rows_of("小票其他信"), c.lines);
        // Typing added to the loaded text: "1" followed by "2" gives "12".
        EXPECT_EQ(ini("possale", "comuputer"), "12");
    }
}

}  // namespace

namespace {

// A margin typed below 0 is refused with a message: nothing is saved, the
// window stays open with the box in focus. A stored negative margin (a
// damaged file) is shown as 0.00, the margin the receipt prints with.
TEST_F(PrintSettingsWindowTest, NegativeMarginsAreRefused) {
    struct Case {
        QLineEdit* PrintSettingsWindow::*box;
        const char* name;
        const char* typed;
    };
    using W = PrintSettingsWindow;
    // The case "-0.01" is a single step below zero; it must be refused as well and not be rounded
    // to 0.
    const Case cases[] = {
        {&W::编辑框_左边距, "左边距", "-500"},
        {&W::编辑框_顶边距, "顶边距", "-20"},
        {&W::编辑框_左边距, "左边距", "-0.01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.typed);
        // Messages of the pass before would otherwise add up and break the check for exactly one.
        ui.dialogs.clear();
        test::Shown<PrintSettingsWindow> window;
        window.编辑框_主标题->setText("新标题");
        QLineEdit* box = window.*c.box;
        box->setText(QString::fromUtf8(c.typed));
        window.保存->click();
        ASSERT_EQ(ui.dialogs.messages.size(), 1u);
        EXPECT_EQ(ui.dialogs.messages[0].title, "打印设置");
        // rfind with start position 0 can match only at the beginning, so this tests the prefix
        // and leaves the rest of the message open.
        EXPECT_EQ(ui.dialogs.messages[0].text.rfind("您好，" + std::string(c.name) + "不能小于 0", 0), 0u)
            << ui.dialogs.messages[0].text;
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.result(), 0);
        EXPECT_EQ(QApplication::focusWidget(), box);
        EXPECT_EQ(ini("popapsize", "paleftsize"), missing);
        EXPECT_EQ(ini("popapsize", "patopusize"), missing);
        // The title typed along with the margin is not stored either, so the margins are checked
        // before the texts are written.
        EXPECT_TRUE(rows_of("小票主标题").empty());
        EXPECT_EQ(box->text(), QString::fromUtf8(c.typed)) << "the typed text stays for correction";
    }
    // The negative values go directly into the file, past the window's check, to reach the loading
    // side of the rule.
    for (const char* key : {"paleftsize", "patopusize"}) set_setting("popapsize", key, "-20");
    test::Shown<PrintSettingsWindow> window;
    EXPECT_EQ(window.编辑框_左边距->text(), QStringLiteral("0.00"));
    EXPECT_EQ(window.编辑框_顶边距->text(), QStringLiteral("0.00"));
}

}  // namespace
