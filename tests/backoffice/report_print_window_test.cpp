/*
 * Drives the report print window from its inputs to its output. The fixture puts the report's
 * title, date line and source list into the core report values and a template into the test folder
 * before a window is made, because the window builds its table from them on opening. Print
 * settings are read again at each print or preview, so a test may change them while the window is
 * open. Where a print goes depends on the print devices in force: counters, a recording queue or
 * real print servers. The outcome is read from the messages, the written file or the recorded job.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "backoffice/report_print_window.h"
#include "core/globals.h"
#include "core/shared_services.h"
#include "platform/ini_file.h"
#include "platform/table_printer.h"
#include "tests/support/modal_driver.h"
#include "tests/support/pdf_text.h"
#include "tests/support/print_server.h"
#include "tests/support/recording_printer.h"
#include "tests/support/window_test.h"

namespace {

using backoffice::ReportPrintWindow;

// Counts previews and pre-print dialogs instead of opening them, since a real one would wait for a
// user. preview does not call its paint function, so a previewed report is not drawn.
struct TestDevices final : platform::PrintDevices {
    std::string printer;  // "" : no printer queue
    int previews = 0, dialogs = 0;
    std::string default_printer() override { return printer; }
    void preview(QWidget*, QPrinter&, const std::function<void(QPrinter*)>&) override { ++previews; }
    bool pre_print(QWidget*, QPrinter&) override {
        ++dialogs;
        return true;
    }
};

class ReportPrintWindowTest : public test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Only the address of the fixture's member is handed over, so TearDown has to withdraw it
        // before the fixture is destroyed.
        platform::set_print_devices(&devices);
        // Each test starts from the program's own template, since some tests overwrite or delete
        // it.
        std::filesystem::copy_file(std::string(PLATTERO_SOURCE_DIR) + "/resources/program/Repfor/wisemodel.grd",
                                   folder() + "Repfor/wisemodel.grd",
                                   std::filesystem::copy_options::overwrite_existing);
        // source owns the list as its Qt parent; the fixture keeps a plain pointer and must not
        // delete it.
        list = new QTreeWidget(&source);
        list->setColumnCount(3);
        list->setHeaderLabels({"名称", "金额", "是否结账"});
        list->setColumnWidth(0, 100);
        list->setColumnWidth(1, 60);
        // A hidden column is part of the list, to show that its texts still reach the table, with
        // a width of 0.
        list->setColumnHidden(2, true);
        for (const auto& [name, amount, flag] :
             {std::tuple{"啤酒", "12.5", "Y"}, std::tuple{"可乐", "3", "N"}}) {
            auto* item = new QTreeWidgetItem(list);
            item->setText(0, name);
            item->setText(1, amount);
            item->setText(2, flag);
        }
        core::report_title = "经营业务-酒水进货";
        core::report_subtitle = "日期：2012-3-5 - 合计：15.50";
        core::report_source_window = &source;
        core::report_source_grid = list;
    }
    void TearDown() override {
        platform::set_print_devices(nullptr);
        WindowTest::TearDown();
    }
    void write_template(const std::string& text) {
        // The temporary stream is closed at the end of the statement, so the file is complete when
        // a window reads it. Binary mode keeps the line ends as written.
        std::ofstream(folder() + "Repfor/wisemodel.grd", std::ios::binary | std::ios::trunc) << text;
    }
    void write_offsets(const std::string& text) {
        std::ofstream(folder() + "tableprintset.ini", std::ios::binary | std::ios::trunc) << text;
    }
    // Row of the table holding the text, 0 when none.
    static int row_of(const platform::PrintTable& table, const std::string& text) {
        // Table rows and columns count from 1, which leaves 0 free for "none". With repeated texts
        // the first row wins.
        for (int r = 1; r <= table.row_count(); ++r)
            for (int c = 1; c <= table.column_count(); ++c)
                if (table.cell_text(r, c) == text) return r;
        return 0;
    }

    TestDevices devices;
    QWidget source;
    QTreeWidget* list = nullptr;
};

TEST_F(ReportPrintWindowTest, BuildsTheReportFromTheTemplateAndTheList) {
    test::Shown<ReportPrintWindow> window;
    EXPECT_EQ(window.windowTitle().toStdString(), "打印报表");
    EXPECT_TRUE(window.isEnabled());
    EXPECT_EQ(window.标签1->text().toStdString(), "经营业务-酒水进货");
    EXPECT_TRUE(ui.dialogs.messages.empty());
    const platform::PrintTable& t = window.表;
    const int title_row = row_of(t, "经营业务-酒水进货");
    const int subtitle_row = row_of(t, "日期：2012-3-5 - 合计：15.50");
    ASSERT_GT(title_row, 0);
    ASSERT_GT(subtitle_row, title_row);
    EXPECT_TRUE(t.cell_format(title_row, 1).spread);
    EXPECT_EQ(t.cell_format(title_row, 1).align, platform::CellAlign::Center);
    // The list has more columns than the template: the table is widened.
    ASSERT_EQ(t.column_count(), 3);
    // The two list rows come last, so the heading is the third row from the end. Its being equal
    // to head_row_count says that title, date line and heading all belong to the head.
    const int heading = t.row_count() - 2;
    EXPECT_EQ(heading, t.head_row_count());
    EXPECT_EQ(t.cell_text(heading, 1), "名称");
    EXPECT_EQ(t.cell_text(heading, 2), "金额");
    EXPECT_EQ(t.cell_text(heading, 3), "是否结账");
    EXPECT_EQ(t.cell_text(heading + 1, 1), "啤酒");
    EXPECT_EQ(t.cell_text(heading + 1, 2), "12.5");
    EXPECT_EQ(t.cell_text(heading + 2, 3), "N");  // the hidden column's texts are printed too
    // A list width of 100 becomes 400 in the table and 60 becomes 240, four units to a pixel.
    EXPECT_EQ(t.column_width(1), 400);
    EXPECT_EQ(t.column_width(2), 240);
    EXPECT_EQ(t.column_width(3), 0);
    // The frame runs on all four sides of each cell from the heading down to the last row; the
    // title above has no top line.
    for (int r = heading; r <= t.row_count(); ++r)
        for (int c = 1; c <= 3; ++c) {
            const auto* cell = t.cell(r, c);
            EXPECT_TRUE(cell->top && cell->bottom && cell->left && cell->right) << r << "," << c;
        }
    EXPECT_FALSE(t.cell(title_row, 1)->top);
    // The grid shows the table.
    EXPECT_EQ(window.模拟表格->model()->rowCount(), t.row_count());
    EXPECT_EQ(window.模拟表格->model()->columnCount(), 3);
}

// At the window's design size the grid shows the report's title and date
// line whole, however narrow the list: they run on over the empty cells to
// their right as on paper, and the last column takes the grid's free width.
TEST_F(ReportPrintWindowTest, GridShowsTheTitleAndTheDateLineWhole) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, int>> columns;  // title, width (0 hidden)
    };
    // Column widths of 40 or 50 are far less than the title needs, and a hidden first column gives
    // the text no width of its own to start in.
    const Case cases[] = {
        {"two columns and a hidden one", {{"名称", 100}, {"金额", 60}, {"是否结账", 0}}},
        {"one narrow column", {{"金额", 40}}},
        {"a hidden first column", {{"编号", 0}, {"名称", 50}}},
    };
    core::report_title = "经营业务-酒水进货明细";
    core::report_subtitle = "日期：2012-3-1 至 2012-3-5 - 合计：12345.50";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // clear() drops the rows but not the columns, so count, headings, hidden marks and widths
        // are set anew for each case.
        list->clear();
        list->setColumnCount(static_cast<int>(c.columns.size()));
        QStringList titles;
        for (const auto& column : c.columns) titles << QString::fromUtf8(column.first);
        list->setHeaderLabels(titles);
        for (int k = 0; k < static_cast<int>(c.columns.size()); ++k) {
            list->setColumnHidden(k, c.columns[k].second == 0);
            if (c.columns[k].second > 0) list->setColumnWidth(k, c.columns[k].second);
        }
        new QTreeWidgetItem(list, QStringList(titles.size(), QStringLiteral("12.5")));

        test::Shown<ReportPrintWindow> window;
        // visualRect needs a laid-out grid, so the window is shown and its pending events handled
        // before anything is measured.
        window.show();
        QApplication::processEvents();
        EXPECT_EQ(window.size(), QSize(800, 570));
        const platform::PrintTable& t = window.表;
        for (const std::string& text : {core::report_title, core::report_subtitle}) {
            SCOPED_TRACE(text);
            const int row = row_of(t, text);
            // Guards the search below, which is meant to stop at the cell holding the text and
            // needs a row that has one.
            ASSERT_GT(row, 0);
            int column = 1;
            while (t.cell_text(row, column) != text) ++column;
            const QModelIndex index = window.模拟表格->model()->index(row - 1, column - 1);
            // The title and the date line may have fonts of their own, so each text is measured in
            // the font the model gives its cell.
            const QFont font = index.data(Qt::FontRole).value<QFont>();
            const QRect cell = window.模拟表格->visualRect(index);
            // A few pixels of the cell are its margins.
            EXPECT_LE(QFontMetrics(font).horizontalAdvance(QString::fromStdString(text)) + 8, cell.width());
            EXPECT_LE(cell.right(), window.模拟表格->viewport()->width());
            EXPECT_GE(cell.left(), 0);
        }
    }
}

TEST_F(ReportPrintWindowTest, TemplatesOfOtherShapes) {
    struct Case {
        const char* name;
        std::string text;
        bool title_found, subtitle_found;
        int columns;
    };
    // In the template each "row" line gives a height and then cells parted by bars. The
    // placeholders tabletitle and tabletime take the two report texts; without them the texts are
    // just not printed. The wider side sets the column count: 3 from the list, or 4 from the
    // template.
    const Case cases[] = {
        {"no placeholders", "grd 1\nrow 80 | 报表\nrow 60 |\n", false, false, 3},
        {"wider than the list", "grd 1\nrow 80 | tabletitle | | | |\nrow 60 | tabletime\nrow 60 |\n", true, true, 4},
    };
    for (const Case& c : cases) {
        write_template(c.text);
        test::Shown<ReportPrintWindow> window;
        const auto& t = window.表;
        EXPECT_EQ(row_of(t, core::report_title) > 0, c.title_found) << c.name;
        EXPECT_EQ(row_of(t, core::report_subtitle) > 0, c.subtitle_found) << c.name;
        EXPECT_EQ(t.column_count(), c.columns) << c.name;
        EXPECT_EQ(t.cell_text(t.row_count() - 2, 1), "名称") << c.name;
        EXPECT_EQ(t.cell_text(t.row_count(), 2), "3") << c.name;
        // The list has three columns, so a fourth from the template must stay empty in the data
        // rows.
        for (int k = 4; k <= c.columns; ++k) EXPECT_EQ(t.cell_text(t.row_count(), k), "") << c.name;
        EXPECT_TRUE(ui.dialogs.messages.empty()) << c.name;
    }
}

TEST_F(ReportPrintWindowTest, UnreadableOrBadTemplateIsReportedAndTheReportStillBuilt) {
    struct Case {
        const char* name;
        bool remove;
        std::string text;
        std::string why = "";  // in the message
    };
    // Unfolded into a full table this would be some 20,000 cells by 5,000 rows, about 100 million
    // cells, so it has to be refused while reading.
    std::string too_wide = "grd 1\nrow 70 |";
    for (int k = 0; k < 20000; ++k) too_wide += " |";
    too_wide += "\n";
    for (int k = 0; k < 5000; ++k) too_wide += "row 70 | x\n";
    std::string flat = "grd 1\nrow 110 | tabletitle\nrow 0 |";
    for (int k = 0; k < 1000; ++k) flat += " x |";
    flat += "\nrow 0 |\n";
    const Case cases[] = {{"missing", true, ""},
                          {"not a template", false, "<xml>nothing</xml>\n"},
                          {"one row of 20000 cells", false, too_wide},
                          {"rows of height 0", false, flat, "第3行：行高无效：0"}};
    for (const Case& c : cases) {
        ui.dialogs.clear();
        if (c.remove) std::filesystem::remove(folder() + "Repfor/wisemodel.grd");
        else write_template(c.text);
        test::Shown<ReportPrintWindow> window;
        ASSERT_EQ(ui.dialogs.messages.size(), 1u) << c.name;
        const auto& shown = ui.dialogs.messages.front();
        EXPECT_EQ(shown.title, "打印报表") << c.name;
        EXPECT_NE(shown.text.find("wisemodel.grd"), std::string::npos) << shown.text;
        EXPECT_NE(shown.text.find(c.why), std::string::npos) << shown.text;
        EXPECT_EQ(shown.icon, platform::MessageIcon::Information);
        // The built-in template carries the report.
        EXPECT_GT(row_of(window.表, core::report_title), 0) << c.name;
        EXPECT_EQ(window.表.cell_text(window.表.row_count(), 1), "可乐") << c.name;
        EXPECT_TRUE(window.isEnabled());
    }
}

TEST_F(ReportPrintWindowTest, PageSetupFromTheSettingsFiles) {
    struct Case {
        const char* key;
        const char* value;
        int platform::PageSetup::*field;
        int without_offsets, with_offsets;
    };
    // These offsets are added to the top and left margins only, and only when the last argument is
    // true.
    write_offsets("[]\nTopem=2.5\nLeftm=1.25\n");
    // Margins are kept at ten times the setting and cut, not rounded: 2.3 gives 23, and with the
    // offset (2.3 + 1.25) x 10 = 35.5 gives 35. Counts are cut towards zero as well: 2.9 copies
    // are 2, and -1.5 is -1.
    const Case cases[] = {
        {"TopMargin", "10", &platform::PageSetup::top_margin, 100, 125},
        {"LeftMargin", "2.3", &platform::PageSetup::left_margin, 23, 35},
        {"BottomMargin", "15", &platform::PageSetup::bottom_margin, 150, 150},
        {"RightMargin", "", &platform::PageSetup::right_margin, 0, 0},
        {"PrintCopies", "2.9", &platform::PageSetup::copies, 2, 2},
        {"AutoFill", "1.5", &platform::PageSetup::auto_fill, 1, 1},
        {"AutoAddLine", "2", &platform::PageSetup::auto_add_lines, 0, 0},
        {"IsPrintIntoFile", "1", &platform::PageSetup::print_into_file, 1, 1},
        {"PaperOrient", "1", &platform::PageSetup::orientation, 1, 1},
        {"LinesPrePage", "30.7", &platform::PageSetup::lines_per_page, 30, 30},
        {"End", "-1.5", &platform::PageSetup::range_end, -1, -1},
    };
    test::Shown<ReportPrintWindow> window;
    for (const Case& c : cases) {
        set_setting("ReportPrintSet", c.key, c.value);
        platform::PageSetup setup;
        window.read_print_settings(setup, "", false);
        EXPECT_EQ(setup.*c.field, c.without_offsets) << c.key;
        window.read_print_settings(setup, "", true);
        EXPECT_EQ(setup.*c.field, c.with_offsets) << c.key;
    }
    // Missing keys give the defaults.
    std::filesystem::remove(folder() + "sysset.ini");
    std::filesystem::remove(folder() + "tableprintset.ini");
    platform::PageSetup setup;
    // A value left from before must not survive a missing key: 7 has to become the default 1.
    setup.copies = 7;
    EXPECT_EQ(window.read_print_settings(setup, "", true), 0);
    EXPECT_EQ(setup.top_margin, 230);
    EXPECT_EQ(setup.left_margin, 230);
    EXPECT_EQ(setup.copies, 1);
    EXPECT_EQ(setup.first_page_number, 1);
    EXPECT_EQ(setup.range_begin, 1);
    EXPECT_EQ(setup.file_name, "");
    set_setting("ReportPrintSet", "ShowDefaltBox", "1.9");
    // The result says whether the pre-print dialog is asked for: 0 without the key, and 1.9 is cut
    // to 1.
    EXPECT_EQ(window.read_print_settings(setup, "", false), 1);
}

// Damaged or hand-edited print settings: a value the report cannot use is
// read as its default, and the report then prints.
TEST_F(ReportPrintWindowTest, DamagedPrintSettingsAreReadAsTheDefaults) {
    struct Case {
        const char* key;
        const char* value;
        int platform::PageSetup::*field;
        int expected;
    };
    // Pairs at the edges show the last value taken and the first refused: scale 1000 and 1001,
    // first page 999999 and 1000000, copies 99 and 100. A refused value gives the default, not the
    // nearest limit. 1e30 does not fit an int at all, so it has to be refused before it is
    // converted.
    const Case cases[] = {
        {"PrintScale", "1000000", &platform::PageSetup::print_scale, 0},
        {"PrintScale", "1001", &platform::PageSetup::print_scale, 0},
        {"PrintScale", "1e30", &platform::PageSetup::print_scale, 0},
        {"PrintScale", "1000", &platform::PageSetup::print_scale, 1000},
        {"FirstPageNum", "2147483647", &platform::PageSetup::first_page_number, 1},
        {"FirstPageNum", "1000000", &platform::PageSetup::first_page_number, 1},
        {"FirstPageNum", "-2147483648", &platform::PageSetup::first_page_number, 1},
        {"FirstPageNum", "999999", &platform::PageSetup::first_page_number, 999999},
        {"PrintCopies", "1000000", &platform::PageSetup::copies, 1},
        {"PrintCopies", "100", &platform::PageSetup::copies, 1},
        {"PrintCopies", "99", &platform::PageSetup::copies, 99},
        {"PrintCopies", "0", &platform::PageSetup::copies, 1},
        {"PrintCopies", "-3", &platform::PageSetup::copies, 1},
        {"PrintCopies", "1e30", &platform::PageSetup::copies, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        // Starts each case from no settings, so a damaged value of the case before cannot spoil
        // this one.
        std::filesystem::remove(folder() + "sysset.ini");
        set_setting("ReportPrintSet", c.key, c.value);
        set_setting("ReportPrintSet", "PageNum", "2");
        ui.dialogs.clear();
        test::Shown<ReportPrintWindow> window;
        platform::PageSetup setup;
        window.read_print_settings(setup, "", true);
        EXPECT_EQ(setup.*c.field, c.expected);
        window.按钮1->click();
        ASSERT_EQ(ui.dialogs.messages.size(), 1u);
        // rfind with position 0 tests for a beginning, since more text may follow, such as the
        // path of the file.
        EXPECT_EQ(ui.dialogs.messages.front().text.rfind("表单打印成功！", 0), 0u) << ui.dialogs.messages.front().text;
    }
}

TEST_F(ReportPrintWindowTest, PrintWithoutAPrinterWritesAPdfAndSaysWhere) {
    test::Shown<ReportPrintWindow> window;
    window.按钮1->click();
    ASSERT_EQ(ui.dialogs.messages.size(), 1u);
    const auto& shown = ui.dialogs.messages.front();
    EXPECT_EQ(shown.title, "报表打印");
    EXPECT_EQ(shown.text.rfind("表单打印成功！", 0), 0u) << shown.text;
    const std::string file = window.表.last_output_file();
    ASSERT_FALSE(file.empty());
    // No file name was chosen for this print, so the message has to tell where the PDF went.
    EXPECT_NE(shown.text.find(file), std::string::npos);
    EXPECT_EQ(QFileInfo(QString::fromStdString(file)).absolutePath(), QDir(QString::fromStdString(folder())).absolutePath());
    EXPECT_GT(QFileInfo(QString::fromStdString(file)).size(), 0);
    EXPECT_EQ(test::pdf_title(file), "经营业务-酒水进货") << "the PDF carries the report's title";
    EXPECT_EQ(devices.previews, 0);
    EXPECT_EQ(devices.dialogs, 0);
}

TEST_F(ReportPrintWindowTest, PrinterFailureIsReported) {
    struct Case {
        const char* name;
        std::string printer;
        std::string file_name;
        std::string expected;
    };
    // A folder of that name stands in the way, so a file "blocked.pdf" cannot be opened for
    // writing.
    std::filesystem::create_directories(folder() + "blocked.pdf");
    const Case cases[] = {
        {"file cannot be written", "", "blocked.pdf", "blocked.pdf"},
        {"unknown printer queue", "no-such-queue", "", "no-such-queue"},
    };
    for (const Case& c : cases) {
        ui.dialogs.clear();
        devices.printer = c.printer;
        // Both keys are written in each case, so that the second does not inherit the file output
        // of the first.
        set_setting("ReportPrintSet", "IsPrintIntoFile", c.file_name.empty() ? "0" : "1");
        set_setting("ReportPrintSet", "PrintFileName", c.file_name);
        test::Shown<ReportPrintWindow> window;
        window.按钮1->click();
        ASSERT_EQ(ui.dialogs.messages.size(), 1u) << c.name;
        const auto& shown = ui.dialogs.messages.front();
        EXPECT_EQ(shown.title, "报表打印") << c.name;
        EXPECT_EQ(shown.text.rfind("表单打印失败！错误：\r\n", 0), 0u) << shown.text;
        EXPECT_NE(shown.text.find(c.expected), std::string::npos) << shown.text;
    }
}

TEST_F(ReportPrintWindowTest, PreviewShowsNoMessageAndPrintBeforeViewTurnsPrintIntoPreview) {
    test::Shown<ReportPrintWindow> window;
    window.按钮2->click();
    EXPECT_EQ(devices.previews, 1);
    EXPECT_TRUE(ui.dialogs.messages.empty());
    // Changed while the window is open, and it counts at the next click: the print button now
    // previews, with no message and no file.
    set_setting("ReportPrintSet", "PrintBefView", "1");
    window.按钮1->click();
    EXPECT_EQ(devices.previews, 2);
    EXPECT_TRUE(ui.dialogs.messages.empty());
    EXPECT_TRUE(window.表.last_output_file().empty());
    // So close to 0 that it counts as 0: the click prints, the previews stay at 2 and a message
    // appears again.
    set_setting("ReportPrintSet", "PrintBefView", "0.00000001");
    window.按钮1->click();
    EXPECT_EQ(devices.previews, 2);
    EXPECT_EQ(ui.dialogs.messages.size(), 1u);
}

TEST_F(ReportPrintWindowTest, OrientationStartsAtTheSettingAndRulesTheNextPrint) {
    set_setting("ReportPrintSet", "PaperOrient", "1");
    test::Shown<ReportPrintWindow> window;
    EXPECT_EQ(window.纸张方向->currentIndex(), 1);
    window.按钮2->click();
    EXPECT_EQ(window.表.page_setup().orientation, 1);
    // Choosing in the box changes nothing by itself; the next preview or print takes it over. From
    // then on the box wins over the setting, which still says 1.
    window.纸张方向->setCurrentIndex(0);
    EXPECT_EQ(window.表.page_setup().orientation, 1);
    window.按钮2->click();
    EXPECT_EQ(window.表.page_setup().orientation, 0);
    // The pre-print step runs before a direct print when asked for.
    set_setting("ReportPrintSet", "ShowDefaltBox", "1");
    window.按钮1->click();
    EXPECT_EQ(devices.dialogs, 1);
}

TEST_F(ReportPrintWindowTest, OpenReportPrintHandsTheRequestToTheWindow) {
    // The window must be registered before open_report_print asks for it.
    backoffice::register_report_print_windows();
    // The window opens modally; the driver closes it once it shows.
    test::ModalDriver driver;
    // Pressing button 3 closes the window and ends the modal call. The action is set before run,
    // since the call inside does not return while the window is open.
    driver.on("ReportPrintWindow", [](QWidget& w) { static_cast<ReportPrintWindow&>(w).按钮3->click(); });
    driver.run([&] { core::open_report_print("标题", "副标题", &source, list); });
    EXPECT_EQ(core::report_title, "标题");
    EXPECT_EQ(core::report_subtitle, "副标题");
    EXPECT_EQ(core::report_source_grid, list);
}

TEST_F(ReportPrintWindowTest, ResizingKeepsTheGridAndButtonsInPlace) {
    test::Shown<ReportPrintWindow> window;
    window.resize(900, 600);
    window.handle_resized();
    // The grid area starts 40 from the top: 600 - 40 = 560. The buttons are placed from the right
    // edge leftwards, button 3 first, since each position is worked out from the one to its right.
    EXPECT_EQ(window.表格底板->geometry(), QRect(0, 40, 900, 560));
    EXPECT_EQ(window.模拟表格->size(), QSize(898, 558));
    EXPECT_EQ(window.按钮3->x(), 900 - window.按钮3->width() - 8);
    EXPECT_EQ(window.按钮2->x(), window.按钮3->x() - window.按钮2->width() - 20);
    EXPECT_EQ(window.按钮1->x(), window.按钮2->x() - window.按钮1->width() - 2);
}

// On a printer queue the report is one job of the set copies on the set
// paper; the queue's answer is the result: a refused job shows the failure
// message, not the success one.
TEST_F(ReportPrintWindowTest, OnAPrinterQueueTheQueuesAnswerIsTheResult) {
    struct Case {
        const char* what;
        const char* paper_type;
        std::string refusal;
        std::string media;
        QSizeF page_mm;
    };
    const std::string refused = "打印机“办公室”未接受打印任务：lp: 目标打印机不接受打印任务。";
    // PaperType "0" is A4 and "4" is Letter; for the refused job neither media nor page size is
    // checked.
    const Case cases[] = {
        {"A4, taken", "0", "", "iso_a4_210x297mm", QSizeF(210, 297)},
        {"Letter, taken", "4", "", "na_letter_8.5x11in", QSizeF(215.9, 279.4)},
        {"refused", "0", refused, "", QSizeF()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.dialogs.clear();
        // Made anew for each case, so the job list starts empty, and before the window, so it
        // outlives it.
        test::ScopedQueue queue;
        queue.devices.name = "办公室";
        queue.devices.refusal = c.refusal;
        set_setting("ReportPrintSet", "PaperType", c.paper_type);
        set_setting("ReportPrintSet", "PrintCopies", "3");
        test::Shown<ReportPrintWindow> window;
        window.按钮1->click();
        ASSERT_EQ(ui.dialogs.messages.size(), 1u);
        EXPECT_EQ(ui.dialogs.messages.front().title, "报表打印");
        if (!c.refusal.empty()) {
            EXPECT_EQ(ui.dialogs.messages.front().text, "表单打印失败！错误：\r\n" + refused);
            EXPECT_EQ(queue.devices.refused, 1);
            EXPECT_TRUE(queue.devices.jobs.empty());
            continue;
        }
        // The whole text is compared: on a queue no file path follows, unlike a print into a file.
        EXPECT_EQ(ui.dialogs.messages.front().text, "表单打印成功！");
        ASSERT_EQ(queue.devices.jobs.size(), 1u);
        const test::QueueDevices::Job& job = queue.devices.jobs.front();
        EXPECT_EQ(job.queue, "办公室");
        EXPECT_EQ(job.title, "经营业务-酒水进货");
        EXPECT_EQ(test::pdf_title(job.pdf), "经营业务-酒水进货");
        EXPECT_EQ(job.copies, 3);
        EXPECT_EQ(job.media, c.media);
        const QSizeF page = test::pdf_page_mm(job.pdf);
        // PDF pages are measured in points of 1/72 inch, about 0.35 mm, so the size can be off by
        // rounding.
        EXPECT_NEAR(page.width(), c.page_mm.width(), 0.5);
        EXPECT_NEAR(page.height(), c.page_mm.height(), 0.5);
        const std::string text = test::pdf_text(job.pdf);
        for (const char* printed : {"经营业务-酒水进货", "啤酒", "可乐"})
            EXPECT_NE(text.find(printed), std::string::npos) << printed << "\n" << text;
        EXPECT_TRUE(window.表.last_output_file().empty());
    }
}

// A template of 1000 columns with rows as flat as a template may hold them
// and AutoAddLine=1: the table is fitted to the page, its rows become
// slivers, and yet each page holds no more than its bound of cells, so that
// the print is quick and the job small. The job and its PDF carry the
// report's title.
TEST_F(ReportPrintWindowTest, AWideFlatTemplateWithAddedLinesPrintsABoundedJob) {
    std::string wide = "grd 1\nrow 1 | tabletitle";
    // Starts at 1 since the title is the first cell: 1 + 999 = 1000.
    for (int k = 1; k < 1000; ++k) wide += " | x";
    wide += "\nrow 1 |\n";
    write_template(wide);
    set_setting("ReportPrintSet", "AutoAddLine", "1");
    test::ScopedQueue queue;
    queue.devices.name = "办公室";
    test::Shown<ReportPrintWindow> window;
    ASSERT_EQ(window.表.column_count(), 1000);
    window.按钮1->click();
    ASSERT_EQ(ui.dialogs.messages.size(), 1u);
    EXPECT_EQ(ui.dialogs.messages.front().text, "表单打印成功！");
    ASSERT_EQ(queue.devices.jobs.size(), 1u);
    const test::QueueDevices::Job& job = queue.devices.jobs.front();
    EXPECT_EQ(job.title, "经营业务-酒水进货");
    EXPECT_EQ(test::pdf_title(job.pdf), "经营业务-酒水进货");
    const int pages = test::pdf_page_count(job.pdf);
    EXPECT_GE(pages, 1);
    // The bound grows with the pages: less than 1 MiB each. The long long factor keeps the product
    // in 64 bits.
    EXPECT_LT(QFileInfo(QString::fromStdString(job.pdf)).size(), 1024LL * 1024 * pages);
}

// Printed on real print servers through the real print devices: a server
// that is hung and the private server's queues (skipped without it). The
// window gives up within a few seconds, and the failure message tells the
// reason in Chinese, never the print system's own words.
TEST_F(ReportPrintWindowTest, OnARealPrintServerTheFailureIsToldInChinese) {
    test::HungPrintServer hung;
    ASSERT_FALSE(hung.address().empty());
    // Without a private server the cases that need one are skipped and only the hung server is
    // tried.
    const std::string private_server = test::private_print_server();
    struct Case {
        const char* what;
        std::string server, queue;
        std::string message;  // "" : "表单打印成功！"
    };
    const Case cases[] = {
        {"hung server", hung.address(), "", "表单打印失败！错误：\r\n打印服务没有回应，打印机无法使用"},
        {"refusing queue", private_server, "plattero-rejecting",
         "表单打印失败！错误：\r\n打印机“plattero-rejecting”不接受打印任务"},
        {"unknown queue", private_server, "plattero-no-such-queue",
         "表单打印失败！错误：\r\n打印机“plattero-no-such-queue”不存在"},
        {"aborting device", private_server, "plattero-aborting",
         "表单打印失败！错误：\r\n打印机“plattero-aborting”未能打印：打印任务因打印机故障而中止"},
        {"printing queue", private_server, "plattero-raw", ""},
    };
    // Takes the fixture's counters out of the way; the print then goes through the real devices.
    platform::set_print_devices(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.server.empty()) continue;  // no private print server
        ui.dialogs.clear();
        test::ScopedPrintServer scoped(c.server, c.queue);
        test::Shown<ReportPrintWindow> window;
        // The clock starts after the window is made, so only the click is timed; 12 seconds is the
        // bound for giving up on a hung server.
        const auto start = std::chrono::steady_clock::now();
        window.按钮1->click();
        EXPECT_LT(test::elapsed_ms(start), 12000);
        ASSERT_EQ(ui.dialogs.messages.size(), 1u);
        EXPECT_EQ(ui.dialogs.messages.front().text, c.message.empty() ? "表单打印成功！" : c.message);
    }
}

}  // namespace
