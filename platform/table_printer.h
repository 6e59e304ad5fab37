// Table printing on Qt's printing support: a print table loaded from a text
// template, filled cell by cell, laid out on pages and printed, written into
// a PDF file or shown in a print preview.
//
// TEMPLATE FORMAT ("grd 1"), a plain UTF-8 text file, one statement a line:
//
//   # comment                  lines whose first non-blank character is '#'
//                              are comments; blank lines are ignored
//   grd 1                      the first statement: format name and version
//   columns <n>                optional: the table's column count (default:
//                              the largest number of cells of any row)
//   width <column> <width>     optional: width of a column (1-based) in
//                              0.1 mm at 100 % scale (default 250)
//   row <height> [{attrs}] | cell | cell ...
//                              one table row, top to bottom; height in
//                              0.1 mm, at least 1; the attributes after the
//                              height are the row's format, given to every
//                              cell of the row that has none of its own
//                              (also to cells of columns added later, see
//                              row_operation)
//
// A cell is the text between two "|" (leading and trailing blanks are
// dropped). It may begin with its own attributes in braces. Inside a cell,
// "\|" stands for "|", "\{" for "{", "\\" for "\" and "\n" for a line break.
// Attributes, separated by blanks: size=<points>, bold, italic, left,
// center, right, spread (the text runs on over the empty cells to its
// right), wrap (long texts break into lines), box (all four border lines).
//
// The rows of the template form the head of the printed table; its last
// row is repeated at the top of every further page (a heading row). Rows
// appended later form the body.
//
// Rows and columns count from 1 in every operation of PrintTable.
#pragma once

#include <QAbstractTableModel>
#include <QRectF>
#include <QSizeF>
#include <QTableView>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QPageSize;
class QPrinter;
class QPainter;
class QWidget;

namespace platform {

// The page setup handed to the table before printing.
struct PageSetup {
    int paper_type = 0;          // 0 A4, 1 A3, 2 A5, 3 B5, 4 Letter, 5 Legal; other values A4
    int orientation = 0;         // 0 portrait, 1 landscape
    int left_margin = 230;       // 0.1 mm
    int top_margin = 230;        // 0.1 mm
    int right_margin = 230;      // 0.1 mm
    int bottom_margin = 230;     // 0.1 mm
    int page_numbering = 0;      // 0 none, 1 "- n -", 2 "n / total" at the foot of each page
    int copies = 1;
    int first_page_number = 1;   // number printed on the first page
    int print_into_file = 0;     // 1: write a PDF file named file_name instead of printing
    std::string file_name;       // relative names are taken from the program folder
    int auto_fill = 0;           // 1: stretch the columns over the printable width
    int auto_add_lines = 0;      // 1: fill every page's rest with empty bordered rows
    int page_mode = 0;           // 0: the head on the first page only; 1: on every page
    int range_mode = 0;          // 0: all pages; 1: only pages range_begin..range_end
    int range_begin = 1;
    int range_end = 0;           // 0: up to the last page
    int lines_per_page = 0;      // body rows per page at most; 0: as many as fit
    int print_scale = 0;         // percent; 0: 100 %, shrunk to the page width when wider
};

// The most cells one printed page holds, the filler rows of auto_add_lines
// included: body rows beyond it go onto the next page (a page still takes
// the head and one body row), filler rows beyond it are left out. No report
// fills a page with so many; a table scaled down to a sliver would otherwise
// put tens of thousands of rows onto one page.
constexpr long long largest_page_cell_count = 20000;

enum class CellAlign { Left = 0, Center = 1, Right = 2 };

struct CellFormat {
    double font_size = 9;  // points
    bool bold = false;
    bool italic = false;
    CellAlign align = CellAlign::Left;
    bool spread = false;
    bool wrap = false;
};

// Border lines of set_borders: outer left, top, right, bottom, inner
// vertical, inner horizontal; 63 is every line.
enum BorderLine {
    border_left = 1,
    border_top = 2,
    border_right = 4,
    border_bottom = 8,
    border_inner_vertical = 16,
    border_inner_horizontal = 32,
    border_all = 63,
};

class PrintTable {
public:
    struct Cell {
        std::string text;
        CellFormat format;
        bool has_format = false;  // false: the row's format applies
        bool left = false, top = false, right = false, bottom = false;
        bool heavy = false;       // outer lines drawn heavier
    };
    struct Row {
        int height = 60;  // 0.1 mm
        CellFormat format;
        std::vector<Cell> cells;
    };

    // Replaces the table by the template in the file. On failure the table
    // is left empty and the error text (in the operator's language) is set.
    bool load_template(const std::string& path, std::string* error = nullptr);
    // The same from the template's text; `source` names it in error texts.
    bool load_template_text(const std::string& text, std::string* error = nullptr,
                            const std::string& source = {});

    int row_count() const { return static_cast<int>(rows_.size()); }
    int column_count() const { return static_cast<int>(widths_.size()); }
    // Rows that came from the template (the head, heading row included).
    int head_row_count() const { return head_rows_; }

    // Out-of-range cells read as "" and ignore writes.
    std::string cell_text(int row, int column) const;
    void set_cell_text(int row, int column, const std::string& text);
    const Cell* cell(int row, int column) const;
    // The cell's effective format (its own, else its row's).
    CellFormat cell_format(int row, int column) const;
    // Gives the cell its own format: `spread` 1 lets its text run over the
    // empty cells to its right, `align` 0 left, 1 center, 2 right, `wrap` 1
    // breaks long texts. Font, weight and slant stay as they were.
    void format_cell(int row, int column, int spread, int align, int wrap);
    // Brings every row to `columns` cells and every column to a width; rows
    // beyond `rows` are kept. Call it after structural changes.
    void whole_table(int rows, int columns);
    // `count` empty columns before column `position` (column_count()+1 adds
    // them after the last); a count of 0 or less adds nothing.
    void insert_columns(int position, int count);
    // Gives the cells first..first+count-1 of the row that have no format of
    // their own the row's format (used after the table was widened).
    void row_operation(int row, int first, int count);
    // Sets border lines (BorderLine mask) on the cells first..first+count-1.
    void set_borders(int row, int first, int count, int mask);
    // Draws the outer lines of those cells heavier.
    void set_heavy_borders(int row, int first, int count);
    void set_column_width(int column, int width);
    int column_width(int column) const;
    // One empty row before row `position` (row_count()+1 appends); it takes
    // the height and the format of the row above it.
    void insert_row(int position);
    int row_height(int row) const;

    // The report's name: the title of its PDF and of its job on a printer
    // queue ("报表" when it has none).
    void set_document_name(const std::string& name) { document_name_ = name; }
    const std::string& document_name() const { return document_name_; }
    // The name the PDF and the queue's job carry.
    std::string job_title() const;

    void apply_page_setup(const PageSetup& setup) { setup_ = setup; }
    const PageSetup& page_setup() const { return setup_; }

    // Sets the printer's paper, orientation, margins and copies from the
    // page setup, and the document's name.
    void configure_printer(QPrinter& printer) const;
    // Pages the table takes on a printer configured so.
    int page_count(QPrinter& printer) const;
    // Cells the page (from 1) holds there, its empty filler rows included.
    long long cell_count_on_page(QPrinter& printer, int page) const;
    // Paints every page (of the page range) onto an open painter of the
    // printer. False when the printer refused a new page.
    bool paint(QPrinter& printer, QPainter& painter) const;

    // Prints: into the file of the page setup when print_into_file is 1,
    // else on the default printer, else (no printer) into a PDF file in the
    // program folder. On a printer the pages go to its queue as one PDF job
    // (PrintDevices::submit) and a queue that refuses it is a failure. With
    // `pre_print` the print dialog runs first. Gives the error text, empty
    // on success.
    std::string print(QWidget* parent, bool pre_print) const;
    // Shows the print preview.
    void preview(QWidget* parent) const;
    // The PDF file written by the last print into a file ("" otherwise).
    const std::string& last_output_file() const { return last_output_file_; }

    // Writes a PDF file of the table; gives the error text, empty on success.
    std::string print_to_pdf(const std::string& path) const;

private:
    struct Layout;
    Layout layout(QPrinter& printer) const;
    std::string print_on(QPrinter& printer) const;
    Cell* cell_at(int row, int column);

    std::vector<Row> rows_;
    std::vector<int> widths_;
    int head_rows_ = 0;
    PageSetup setup_;
    std::string document_name_;
    mutable std::string last_output_file_;
};

// The data provider that shows a print table in a grid (read only).
class PrintTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit PrintTableModel(const PrintTable* table, QObject* parent = nullptr)
        : QAbstractTableModel(parent), table_(table) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // Call after the table changed.
    void refresh();

private:
    const PrintTable* table_;
};

// The grid bound to a print table: shows its cells with their widths,
// heights and formats.
class PrintTableGrid final : public QTableView {
    Q_OBJECT
public:
    PrintTableGrid(const PrintTable* table, QWidget* parent = nullptr);
    PrintTableModel* provider() const { return model_; }
    // Shows the table's current contents.
    void refresh();

private:
    const PrintTable* table_;
    PrintTableModel* model_;
};

// A queue's own paper: its size (portrait, millimetres) and the area of it
// the device prints on (millimetres from the page's top left corner).
struct QueuePaper {
    QSizeF size;
    QRectF printable;
};

// The devices behind printing, replaceable as a whole (tests install a
// double so that nothing blocks and no real printer is used). The real
// devices ask the print server in bounded exchanges (platform/print_server.h):
// none waits more than a few seconds, whatever the server does.
class PrintDevices {
public:
    virtual ~PrintDevices() = default;
    // The name of the default printer queue, "" when there is none -- or
    // when the print server could not be asked (lookup_failure says why).
    virtual std::string default_printer() = 0;
    // Shows a print preview of `printer`; `paint` renders the pages on it.
    virtual void preview(QWidget* parent, QPrinter& printer, const std::function<void(QPrinter*)>& paint) = 0;
    // The print dialog before a direct print; false when it was cancelled.
    virtual bool pre_print(QWidget* parent, QPrinter& printer) = 0;
    // The paper the queue names as its own (its default paper) with its
    // printable area (the whole page when the queue does not say); nullopt
    // when it names none -- or when the print server could not be asked
    // (lookup_failure says why).
    virtual std::optional<QueuePaper> queue_paper(const std::string& queue);
    // Why the last default_printer or queue_paper got no answer from the
    // print server (it could not be reached, or did not answer in time), in
    // the operator's language; "" when it answered.
    virtual std::string lookup_failure() { return lookup_failure_; }
    // Hands a finished PDF file to the queue as one job of `copies` copies
    // on `media` (a paper name such as "A4", or "Custom.80x120mm"; "" the
    // queue's own paper). Gives the error text, "" when the queue took the
    // job -- also when it holds it (a stopped queue keeps its jobs). The
    // file may be removed once this returns.
    virtual std::string submit(const std::string& queue, const std::string& pdf_path, const std::string& title,
                               int copies, const std::string& media);
    // Watches the job the last submit handed to the queue for a few seconds
    // at most: "" when it printed, or is still waiting or printing on a
    // queue that runs; else why it was not printed (the queue stopped on it,
    // the device failed and the job was aborted). A job that was not printed
    // is taken back from the queue.
    virtual std::string job_outcome(const std::string& queue);

protected:
    std::string lookup_failure_;

private:
    int last_job_ = 0;
};

// The name a queue knows a paper by ("iso_a4_210x297mm"), or its size as
// "Custom.<width>x<height>mm".
std::string media_name(const QPageSize& paper);

PrintDevices& print_devices();
// nullptr restores the real devices; the caller keeps ownership.
void set_print_devices(PrintDevices* replacement);

}  // namespace platform
