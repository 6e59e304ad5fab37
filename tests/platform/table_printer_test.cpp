/*
 * Exercises the table printer from template text to printed pages: templates are parsed into a
 * PrintTable, the table is edited, and it is then laid out on a QPrinter, written as a PDF,
 * printed or previewed. Rows and columns count from 1, and loading, printing and writing report
 * failure through an error text that the tests search for the telling fragment. Printing and
 * previewing go through a replaceable PrintDevices object, so no test opens a dialog or needs a
 * real queue. That object and the program folder are process-wide settings, which the tests using
 * them set first and reset at the end.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>
#include <fstream>

#include "platform/table_printer.h"
#include "platform/ui.h"
#include "tests/support/pdf_text.h"

namespace {

using platform::PrintTable;

// Reads in binary mode so that the bytes of a PDF arrive unchanged. A file that cannot be opened
// gives an empty string, which the callers notice by its size.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Devices without a printer queue, recording previews and answering the
// print dialog from a flag.
struct NoPrinterDevices final : platform::PrintDevices {
    // Empty by default, which stands for a system without a default printer; a test sets a name to
    // send the job to that queue instead.
    std::string printer;
    bool accept_dialog = true;
    int previews = 0, dialogs = 0;
    std::string preview_file;  // where the previewed pages are painted
    std::string default_printer() override { return printer; }
    // Counts the call even when no preview file is set, but runs the paint callback only with one.
    // The target has to become a PDF printer with a file name before paint is called, because a
    // QPrinter's output cannot be redirected once painting on it has begun.
    void preview(QWidget*, QPrinter& target, const std::function<void(QPrinter*)>& paint) override {
        ++previews;
        if (preview_file.empty()) return;
        target.setOutputFormat(QPrinter::PdfFormat);
        target.setOutputFileName(QString::fromStdString(preview_file));
        paint(&target);
    }
    bool pre_print(QWidget*, QPrinter&) override {
        ++dialogs;
        return accept_dialog;
    }
};

// Installs its own devices for the length of a scope. The platform layer is handed a pointer to
// the member, so the destructor must withdraw it before the member is gone; an early return from a
// failed ASSERT is covered too.
struct ScopedDevices {
    NoPrinterDevices devices;
    ScopedDevices() { platform::set_print_devices(&devices); }
    ~ScopedDevices() { platform::set_print_devices(nullptr); }
};

TEST(ReportTemplate, ParsesRowsCellsFormatsAndEscapes) {
    PrintTable table;
    std::string error;
    // Backslashes are doubled once more for C++: the template itself holds a\|b and c\\d\{x, which
    // must be read as a|b and c\d{x. Without the escapes the bar would end the cell.
    ASSERT_TRUE(table.load_template_text("# a comment\n\n"
                                         "grd 1\n"
                                         "width 2 400\n"
                                         "row 110 | {size=16 bold center spread}tabletitle | \n"
                                         "row 70 {italic right} | a\\|b | {left}c\\\\d\\{x | \n"
                                         "row 50 |\n",
                                         &error))
        << error;
    EXPECT_EQ(table.row_count(), 3);
    EXPECT_EQ(table.column_count(), 2);
    // All rows that come from the template count as head rows; rows inserted later do not.
    EXPECT_EQ(table.head_row_count(), 3);
    EXPECT_EQ(table.row_height(1), 110);
    // Column 1 has no width line and so shows the default of 250, while column 2 keeps its stated
    // 400.
    EXPECT_EQ(table.column_width(1), 250);
    EXPECT_EQ(table.column_width(2), 400);
    EXPECT_EQ(table.cell_text(1, 1), "tabletitle");
    EXPECT_EQ(table.cell_text(1, 2), "");
    EXPECT_EQ(table.cell_text(2, 1), "a|b");
    EXPECT_EQ(table.cell_text(2, 2), "c\\d{x");
    // The last row states no cell text, yet it can be asked for a cell like the wider rows and
    // answers with an empty one.
    EXPECT_EQ(table.cell_text(3, 1), "");
    const auto title = table.cell_format(1, 1);
    EXPECT_EQ(title.font_size, 16);
    EXPECT_TRUE(title.bold && title.spread);
    EXPECT_EQ(title.align, platform::CellAlign::Center);
    // A row's format applies to cells without their own.
    EXPECT_TRUE(table.cell_format(2, 1).italic);
    EXPECT_EQ(table.cell_format(2, 1).align, platform::CellAlign::Right);
    // The cell's own {left} wins over the row's {italic right}.
    EXPECT_EQ(table.cell_format(2, 2).align, platform::CellAlign::Left);
}

std::string repeated(const std::string& text, int times) {
    std::string all;
    for (int k = 0; k < times; ++k) all += text;
    return all;
}

TEST(ReportTemplate, BadTemplatesAreRefusedWithTheLineAndLeaveTheTableEmpty) {
    struct Case {
        std::string text;
        const char* expected_in_error;
    };
    const Case cases[] = {
        {"", "grd 1"},
        {"row 10 | x\n", "第1行"},
        {"grd 2\nrow 10 | x\n", "第1行"},
        {"grd 1\nrow ten | x\n", "第2行"},
        {"grd 1\nrow 10 {huge} | x\n", "huge"},
        {"grd 1\nrow 10 | {bold x\n", "第2行"},
        {"grd 1\nrow 10 | {size=0}x\n", "size=0"},
        {"grd 1\ncolumns -3\n", "第2行"},
        {"grd 1\nwidth 0 100\n", "第2行"},
        {"grd 1\nrow 10 x | y\n", "第2行"},
        {"grd 1\ntable 3\n", "table 3"},
        // A row must have a height: a page would take any number of rows of
        // none.
        {"grd 1\nrow 60 | x\nrow 0 | y\n", "第3行：行高无效：0"},
        {"grd 1\nrow -5 | x\n", "第2行：行高无效：-5"},
        // No more columns than the columns line allows, also from a long row.
        {"grd 1\ncolumns 1001\n", "第2行"},
        {"grd 1\nrow 10 |" + repeated("x|", 1001) + "\n", "第2行"},
        {"grd 1\nrow 10 |" + repeated("x|", 20000) + "\n" + repeated("row 10 | x\n", 5000), "第2行"},
        // No more than 200,000 cells, every row widened to the widest: 201
        // rows of 1000 columns are refused at the row that passes the bound,
        // and so are 201 one-cell rows that a width line widens to 1000.
        {"grd 1\nrow 10 |" + repeated("x|", 1000) + "\n" + repeated("row 10 | x\n", 200), "第202行：单元格超过200000个"},
        {"grd 1\nwidth 1000 10\n" + repeated("row 10 | x\n", 201), "单元格超过200000个"},
    };
    for (const Case& c : cases) {
        PrintTable table;
        // A good template is loaded first, so that the zero counts below prove that a refused
        // template also clears what the table held before.
        ASSERT_TRUE(table.load_template_text("grd 1\nrow 10 | old\n"));
        std::string error;
        // Only the first 60 characters go into a failure message, since some of these texts run to
        // tens of thousands.
        EXPECT_FALSE(table.load_template_text(c.text, &error, "t.grd")) << c.text.substr(0, 60);
        EXPECT_NE(error.find(c.expected_in_error), std::string::npos) << c.text.substr(0, 60) << " -> " << error;
        // The third argument names the source of the text, and the error has to carry that name
        // next to the line.
        EXPECT_NE(error.find("t.grd"), std::string::npos) << error;
        EXPECT_EQ(table.row_count(), 0) << c.text.substr(0, 60);
        EXPECT_EQ(table.column_count(), 0) << c.text.substr(0, 60);
    }
}

// A table of exactly 200,000 cells is still a template.
TEST(ReportTemplate, TheLargestTableIsRead) {
    // One row of 1000 cells and 199 one-cell rows, each widened to 1000, make 200 * 1000 = 200,000
    // cells: the bound itself is allowed, and only going past it is refused.
    PrintTable table;
    std::string error;
    ASSERT_TRUE(table.load_template_text("grd 1\nrow 10 |" + repeated("x|", 1000) + "\n" +
                                             repeated("row 10 | x\n", 199),
                                         &error))
        << error;
    EXPECT_EQ(table.row_count(), 200);
    EXPECT_EQ(table.column_count(), 1000);
}

TEST(ReportTemplate, UnreadableFileIsAnErrorNamingThePath) {
    QTemporaryDir dir;
    PrintTable table;
    std::string error;
    // The file is never created, and the temporary folder is new, so the path is certain not to
    // exist.
    const std::string missing = dir.path().toStdString() + "/nothing.grd";
    EXPECT_FALSE(table.load_template(missing, &error));
    EXPECT_NE(error.find(missing), std::string::npos) << error;
    // A folder in the template's place cannot be read either.
    EXPECT_FALSE(table.load_template(dir.path().toStdString(), &error));
    EXPECT_EQ(table.row_count(), 0);
}

// Holds the shipped template to what a report needs from it: each placeholder fills a whole cell
// and occurs exactly once, and the last row is blank. Editing the template so that a placeholder
// shares its cell with other text fails here, because whole cell texts are compared.
TEST(ReportTemplate, ShippedTemplateHoldsThePlaceholdersAndAnEmptyLastRow) {
    PrintTable table;
    std::string error;
    ASSERT_TRUE(table.load_template(std::string(PLATTERO_SOURCE_DIR) + "/resources/program/Repfor/wisemodel.grd", &error))
        << error;
    ASSERT_GE(table.row_count(), 2);
    int titles = 0, times = 0;
    for (int r = 1; r <= table.row_count(); ++r)
        for (int c = 1; c <= table.column_count(); ++c) {
            // The comparison adds 1 for a match and 0 otherwise.
            titles += table.cell_text(r, c) == "tabletitle";
            times += table.cell_text(r, c) == "tabletime";
        }
    EXPECT_EQ(titles, 1);
    EXPECT_EQ(times, 1);
    for (int c = 1; c <= table.column_count(); ++c) EXPECT_EQ(table.cell_text(table.row_count(), c), "");
}

TEST(PrintTableOperations, ColumnsRowsAndBorders) {
    PrintTable table;
    ASSERT_TRUE(table.load_template_text("grd 1\nrow 90 {bold} | head\nrow 70 |\n"));
    // Column 2 is one past the end of this one-column table, a valid place to insert at; counts of
    // zero and below must leave the table as it is.
    table.insert_columns(2, 0);
    table.insert_columns(2, -4);
    EXPECT_EQ(table.column_count(), 1);
    // Inserting at column_count() + 1 appends, so 1 + 2 columns give 3 and the existing text stays
    // in column 1.
    table.insert_columns(table.column_count() + 1, 2);
    EXPECT_EQ(table.column_count(), 3);
    EXPECT_EQ(table.cell_text(1, 1), "head");
    table.set_cell_text(2, 3, "c3");
    EXPECT_EQ(table.cell_text(2, 3), "c3");
    // Writing outside the table is dropped without growing it, and reading there gives an empty
    // text; the row count of 3 after the next insertion confirms that no row was added.
    table.set_cell_text(9, 9, "ignored");
    EXPECT_EQ(table.cell_text(9, 9), "");
    // New cells of a widened row take the row's format.
    table.row_operation(1, 1, 3);
    EXPECT_TRUE(table.cell_format(1, 3).bold);

    table.insert_row(table.row_count() + 1);
    EXPECT_EQ(table.row_count(), 3);
    // The appended row has the 70 of the row above it, not the 90 of the first row, and the head
    // still counts only the two template rows.
    EXPECT_EQ(table.row_height(3), 70);
    EXPECT_EQ(table.head_row_count(), 2);
    table.set_borders(3, 1, 3, platform::border_all);
    const auto* first = table.cell(3, 1);
    const auto* middle = table.cell(3, 2);
    const auto* last = table.cell(3, 3);
    EXPECT_TRUE(first->left && first->top && first->bottom && first->right);
    EXPECT_TRUE(middle->left && middle->right);
    EXPECT_TRUE(last->right && last->left);
    // With border_all the lines between the cells are drawn as well. Given only top and left, the
    // left line belongs to the first cell of the range, so columns 2 and 3 get none.
    table.set_borders(2, 1, 3, platform::border_top | platform::border_left);
    EXPECT_TRUE(table.cell(2, 1)->left);
    EXPECT_FALSE(table.cell(2, 2)->left);
    EXPECT_FALSE(table.cell(2, 3)->right);
    // Zero is a width of its own and must not fall back to the default.
    table.set_column_width(2, 0);
    EXPECT_EQ(table.column_width(2), 0);

    table.format_cell(1, 1, 1, 2, 0);
    EXPECT_TRUE(table.cell_format(1, 1).spread);
    EXPECT_TRUE(table.cell_format(1, 1).bold);  // the font stays
    EXPECT_EQ(table.cell_format(1, 1).align, platform::CellAlign::Right);
}

// Builds a three-column table with a title row, a header row H1 to H3 and body_rows bordered rows,
// so row_count() is body_rows + 2. Body texts count from r0, the same in all three columns. The
// load is checked with EXPECT_TRUE because ASSERT macros return without a value and cannot be used
// in a function that returns one.
PrintTable report_of(int body_rows) {
    PrintTable table;
    EXPECT_TRUE(table.load_template_text("grd 1\nrow 110 | {size=16 spread}Title\nrow 70 |\n"));
    table.insert_columns(2, 2);
    for (int c = 1; c <= 3; ++c) table.set_cell_text(2, c, "H" + std::to_string(c));
    table.set_borders(2, 1, 3, platform::border_all);
    for (int r = 0; r < body_rows; ++r) {
        // The row is appended first, so row_count() in the following lines already means the new
        // row.
        table.insert_row(table.row_count() + 1);
        table.set_borders(table.row_count(), 1, 3, platform::border_all);
        for (int c = 1; c <= 3; ++c) table.set_cell_text(table.row_count(), c, "r" + std::to_string(r));
    }
    return table;
}

TEST(PrintTablePdf, RendersANonEmptyPdfIntoAFolder) {
    QTemporaryDir dir;
    const PrintTable table = report_of(5);
    const std::string path = dir.path().toStdString() + "/report.pdf";
    // An empty string means success; otherwise the result is the error text.
    EXPECT_EQ(table.print_to_pdf(path), "");
    const std::string bytes = read_file(path);
    // Must stop the test when the file is missing or short, before its first bytes are compared.
    ASSERT_GT(bytes.size(), 500u);
    EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
    EXPECT_NE(bytes.find("%%EOF"), std::string::npos);
}

// Report cells read back from the PDF as printed, also where the face draws
// a character with the glyph of a radical (米, 食, 金, 长, 门).
TEST(PrintTablePdf, CellTextsReadBackAsPrinted) {
    QTemporaryDir dir;
    // With one body row, row 1 is the title, row 2 the header and row 3 the body, so one text is
    // replaced in each. H2 stays as report_of set it.
    PrintTable table = report_of(1);
    table.set_cell_text(1, 1, "主食米饭长城门店报表");
    table.set_cell_text(2, 1, "现金");
    table.set_cell_text(3, 2, "12.50");
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    ASSERT_EQ(table.print_to_pdf(path.toStdString()), "");
    const std::string text = test::pdf_text(path.toStdString());
    for (const char* printed : {"主食米饭长城门店报表", "现金", "12.50", "H2"})
        EXPECT_NE(text.find(printed), std::string::npos) << printed << "\n" << text;
}

TEST(PrintTablePdf, PagesFollowTheRowsAndThePageSetup) {
    struct Case {
        int rows;
        int lines_per_page;
        int range_mode, begin, end;
        int pages;  // laid out
    };
    // Ten body rows at four lines per page take three pages whether the two head rows are counted
    // once (12 / 4) or not at all (10 / 4, rounded up). A page count of 0 marks the case where
    // only more than one page is expected.
    const Case cases[] = {
        {3, 0, 0, 1, 0, 1}, {0, 0, 0, 1, 0, 1}, {10, 4, 0, 1, 0, 3}, {200, 0, 0, 1, 0, 0 /* more than one */},
    };
    for (const Case& c : cases) {
        PrintTable table = report_of(c.rows);
        platform::PageSetup setup;
        setup.lines_per_page = c.lines_per_page;
        // The setup has to be in the table before configure_printer carries it over to the
        // printer, and page_count lays out for the printer as it is then configured.
        table.apply_page_setup(setup);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        table.configure_printer(printer);
        if (c.pages) EXPECT_EQ(table.page_count(printer), c.pages) << c.rows;
        else EXPECT_GT(table.page_count(printer), 1) << c.rows;
    }
    // Landscape pages hold fewer rows than portrait ones.
    PrintTable table = report_of(200);
    QPrinter portrait(QPrinter::HighResolution), landscape(QPrinter::HighResolution);
    portrait.setOutputFormat(QPrinter::PdfFormat);
    landscape.setOutputFormat(QPrinter::PdfFormat);
    // The portrait printer is configured before the landscape setup reaches the table. Both counts
    // are taken afterwards, so they differ through the printers' own page layouts.
    table.configure_printer(portrait);
    platform::PageSetup wide;
    wide.orientation = 1;
    table.apply_page_setup(wide);
    table.configure_printer(landscape);
    EXPECT_GT(table.page_count(landscape), table.page_count(portrait));
}

// What one page holds is bounded: a template of 1000 columns, fitted to the
// page's width, makes its rows slivers; filler rows (auto_add_lines) and
// body rows still stop at the page's bound of cells, so that printing it is
// quick and the PDF small.
TEST(PrintTablePdf, APageHoldsABoundedNumberOfCells) {
    struct Case {
        const char* what;
        int body_rows;
        int auto_add_lines;
    };
    const Case cases[] = {
        {"filler rows on a page of slivers", 0, 1},
        {"body rows of slivers", 300, 0},
        {"body rows and filler rows", 30, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrintTable table;
        // Both rows are one unit high and the second, given no text, is widened to 1000 columns as
        // well, so height alone would let a great many rows onto a page.
        ASSERT_TRUE(table.load_template_text("grd 1\nrow 1 |" + repeated("x|", 1000) + "\nrow 1 |\n"));
        for (int r = 0; r < c.body_rows; ++r) {
            table.insert_row(table.row_count() + 1);
            table.set_borders(table.row_count(), 1, table.column_count(), platform::border_all);
        }
        table.set_borders(2, 1, table.column_count(), platform::border_all);
        platform::PageSetup setup;
        setup.auto_add_lines = c.auto_add_lines;
        table.apply_page_setup(setup);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        table.configure_printer(printer);
        const int pages = table.page_count(printer);
        long long cells = 0;
        for (int p = 1; p <= pages; ++p) {
            EXPECT_LE(table.cell_count_on_page(printer, p), platform::largest_page_cell_count) << "page " << p;
            cells += table.cell_count_on_page(printer, p);
        }
        // A lower bound, since filler rows add to the count: 30 body rows and the 2 template rows
        // make at least 32,000 cells.
        EXPECT_GE(cells, 1000LL * table.row_count()) << "every row is printed";
        if (c.auto_add_lines == 0) EXPECT_GT(pages, 1) << "the rows go on to further pages";
        QTemporaryDir dir;
        const std::string path = dir.path().toStdString() + "/report.pdf";
        ASSERT_EQ(table.print_to_pdf(path), "");
        EXPECT_LT(QFileInfo(QString::fromStdString(path)).size(), 1024LL * 1024 * pages);
        // print_to_pdf is given only a path, yet its file must have as many pages as were laid out
        // on the printer above.
        EXPECT_EQ(test::pdf_page_count(path), pages);
    }
}

TEST(PrintTablePrint, WithoutAPrinterItWritesAPdfIntoTheProgramFolder) {
    QTemporaryDir dir;
    // The program folder is pointed at the temporary one, so that the fallback file is written
    // there and removed with it.
    platform::set_program_folder(dir.path().toStdString() + "/");
    ScopedDevices scoped;
    const PrintTable table = report_of(4);
    EXPECT_EQ(table.print(nullptr, false), "");
    ASSERT_FALSE(table.last_output_file().empty());
    const QFileInfo written(QString::fromStdString(table.last_output_file()));
    EXPECT_EQ(written.absolutePath(), QDir(dir.path()).absolutePath());
    EXPECT_GT(written.size(), 0);
    // The second argument of print() decides whether the dialog is asked; with false it must not
    // appear.
    EXPECT_EQ(scoped.devices.dialogs, 0);
    platform::set_program_folder({});
}

TEST(PrintTablePrint, FailuresComeBackAsErrorTexts) {
    QTemporaryDir dir;
    platform::set_program_folder(dir.path().toStdString() + "/");
    ScopedDevices scoped;
    PrintTable table = report_of(2);

    // A folder where the file should go: the file cannot be written.
    QDir(dir.path()).mkdir(QStringLiteral("blocked.pdf"));
    platform::PageSetup setup;
    setup.print_into_file = 1;
    setup.file_name = "blocked.pdf";
    table.apply_page_setup(setup);
    std::string error = table.print(nullptr, false);
    EXPECT_NE(error.find("blocked.pdf"), std::string::npos) << error;
    EXPECT_TRUE(table.last_output_file().empty());

    // A cancelled print dialog prints nothing and says so.
    setup.file_name = "out.pdf";
    table.apply_page_setup(setup);
    // The job still goes into a file here, so the dialog is asked for file output too, and
    // refusing it must leave no out.pdf behind. The relative file name is resolved against the
    // program folder.
    scoped.devices.accept_dialog = false;
    EXPECT_FALSE(table.print(nullptr, true).empty());
    EXPECT_EQ(scoped.devices.dialogs, 1);
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/out.pdf"));
    scoped.devices.accept_dialog = true;
    EXPECT_EQ(table.print(nullptr, true), "");
    EXPECT_TRUE(QFileInfo::exists(dir.path() + "/out.pdf"));

    // A printer queue that the system does not know.
    setup.print_into_file = 0;
    table.apply_page_setup(setup);
    // With output into a file switched off, a named printer is used instead of the PDF fallback,
    // and its name must appear in the error.
    scoped.devices.printer = "no-such-printer-queue";
    error = table.print(nullptr, false);
    EXPECT_NE(error.find("no-such-printer-queue"), std::string::npos) << error;
    platform::set_program_folder({});
}

TEST(PrintTablePrint, PreviewPaintsThroughTheDevices) {
    QTemporaryDir dir;
    ScopedDevices scoped;
    // Without this path the devices would count the preview but paint nothing.
    scoped.devices.preview_file = dir.path().toStdString() + "/preview.pdf";
    const PrintTable table = report_of(3);
    table.preview(nullptr);
    EXPECT_EQ(scoped.devices.previews, 1);
    EXPECT_GT(QFileInfo(QString::fromStdString(scoped.devices.preview_file)).size(), 0);
}

}  // namespace
