/*
 * Holds a printable table of rows, cells, borders and formats, reads its head from a text
 * template, splits it into pages and draws it for a file, a print queue, a preview or an on-screen
 * grid. A load makes the whole template head rows; rows inserted behind them form the body.
 * Painting and both page queries compute the layout anew, so they agree as long as table, setup
 * and printer stay the same. Printing to a queue first makes a PDF and then submits it. The print
 * functions return an error text, empty on success.
 */
#include "platform/table_printer.h"

#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QFont>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPen>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/pdf_fonts.h"
#include "platform/print_server.h"
#include "platform/ui.h"

namespace platform {

namespace {

constexpr int default_column_width = 250;  // 0.1 mm
constexpr int footer_height = 60;          // 0.1 mm, unscaled
// A template is refused beyond these: no report head needs more than a
// thousand columns, nor a table of more than 200,000 cells (the rows of a
// report's list are added later, not read from the template).
constexpr int largest_column_count = 1000;
constexpr std::size_t largest_cell_count = 200000;

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The whole text must be a number from -1,000,000 to 1,000,000: "12x" fails because stol stops
// after two characters, and overflow or text without digits throws and is caught. value changes
// only on success.
bool parse_int(const std::string& text, int& value) {
    if (text.empty()) return false;
    std::size_t used = 0;
    try {
        const long v = std::stol(text, &used, 10);
        if (used != text.size() || v < -1000000 || v > 1000000) return false;
        value = static_cast<int>(v);
        return true;
    } catch (...) {
        return false;
    }
}

// Reads "{a b c}" at the start of `text` into the format; `text` keeps the
// rest. Gives false with the offending attribute in `bad`.
bool take_attributes(std::string& text, CellFormat& format, bool& box, bool& had, std::string& bad) {
    had = false;
    // A missing brace is no error: had stays false and the text is left whole. Words are applied
    // on top of the format passed in, so a cell that inherits bold from its row has no word to
    // turn it off, while an alignment can be replaced.
    if (text.empty() || text[0] != '{') return true;
    const auto close = text.find('}');
    if (close == std::string::npos) {
        bad = text;
        return false;
    }
    had = true;
    std::istringstream words(text.substr(1, close - 1));
    std::string word;
    while (words >> word) {
        if (word == "bold") format.bold = true;
        else if (word == "italic") format.italic = true;
        else if (word == "left") format.align = CellAlign::Left;
        else if (word == "center") format.align = CellAlign::Center;
        else if (word == "right") format.align = CellAlign::Right;
        else if (word == "spread") format.spread = true;
        else if (word == "wrap") format.wrap = true;
        else if (word == "box") box = true;
        else if (word.rfind("size=", 0) == 0) {
            int size = 0;
            if (!parse_int(word.substr(5), size) || size <= 0 || size > 200) {
                bad = word;
                return false;
            }
            format.font_size = size;
        } else {
            bad = word;
            return false;
        }
    }
    text = trim(text.substr(close + 1));
    return true;
}

// Splits at unescaped "|"; the pieces keep their escapes.
std::vector<std::string> split_cells(const std::string& text) {
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escaped character is copied with its backslash, so "a\|b" stays one piece and
        // take_attributes does not mistake "\{" for an opening brace.
        if (text[i] == '\\' && i + 1 < text.size()) {
            parts.back() += text[i];
            parts.back() += text[++i];
        } else if (text[i] == '|') {
            parts.emplace_back();
        } else {
            parts.back() += text[i];
        }
    }
    return parts;
}

std::string unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[i + 1];
            if (next == '|' || next == '{' || next == '\\') {
                out += next;
                ++i;
                continue;
            }
            if (next == 'n') {
                out += '\n';
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

QPageSize::PageSizeId paper_of(int type) {
    switch (type) {
        case 1: return QPageSize::A3;
        case 2: return QPageSize::A5;
        case 3: return QPageSize::B5;
        case 4: return QPageSize::Letter;
        case 5: return QPageSize::Legal;
        default: return QPageSize::A4;
    }
}

// These devices serve unless a replacement is set. Both dialogs block until the user closes them,
// which lets preview hold the paint callback by reference.
class QtPrintDevices final : public PrintDevices {
public:
    std::string default_printer() override {
        print_server::Failure failure;
        std::string queue = print_server::default_queue(failure);
        // An empty queue name alone is ambiguous: print reads this text next, to tell a failed
        // lookup from a system without a printer. It is set anew on each call, so an old failure
        // does not linger.
        lookup_failure_ = failure ? failure.text + "，打印机无法使用" : std::string();
        return queue;
    }
    void preview(QWidget* parent, QPrinter& printer, const std::function<void(QPrinter*)>& paint) override {
        QPrintPreviewDialog dialog(&printer, parent);
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                         [&paint](QPrinter* target) { paint(target); });
        dialog.exec();
    }
    bool pre_print(QWidget* parent, QPrinter& printer) override {
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    }
};

QtPrintDevices real_devices;
PrintDevices* current_devices = nullptr;

}  // namespace

// The replacement is kept as a plain pointer and must stay alive until another is set; nullptr
// brings back the real devices.
PrintDevices& print_devices() { return current_devices ? *current_devices : real_devices; }
void set_print_devices(PrintDevices* replacement) { current_devices = replacement; }

// The queue's name of a paper (the self-describing media names the
// spooler knows), or a custom size in millimetres.
std::string media_name(const QPageSize& paper) {
    switch (paper.id()) {
        case QPageSize::A4: return "iso_a4_210x297mm";
        case QPageSize::A3: return "iso_a3_297x420mm";
        case QPageSize::A5: return "iso_a5_148x210mm";
        case QPageSize::B5: return "iso_b5_176x250mm";
        case QPageSize::Letter: return "na_letter_8.5x11in";
        case QPageSize::Legal: return "na_legal_8.5x14in";
        default: break;
    }
    // The small allowance below absorbs rounding noise: 210.0004 mm gives 210, while 210.4 mm
    // gives 211.
    const QSizeF mm = paper.size(QPageSize::Millimeter);
    // Whole millimetres, rounded up so that nothing of the page is cut.
    return "Custom." + std::to_string(static_cast<int>(std::ceil(mm.width() - 0.001))) + "x" +
           std::to_string(static_cast<int>(std::ceil(mm.height() - 0.001))) + "mm";
}

std::optional<QueuePaper> PrintDevices::queue_paper(const std::string& queue) {
    print_server::Failure failure;
    std::optional<QueuePaper> paper = print_server::queue_paper(queue, failure);
    lookup_failure_ = failure ? "打印机“" + queue + "”无法使用：" + failure.text : std::string();
    return paper;
}

std::string PrintDevices::submit(const std::string& queue, const std::string& pdf_path, const std::string& title,
                                 int copies, const std::string& media) {
    // The job goes to the print server as one request whose answer tells
    // whether the queue took it (Qt's own printing does not report a queue
    // that refuses jobs).
    last_job_ = 0;
    // last_job_ is handed over to take the job's number, which job_outcome then watches, so the
    // two calls belong together in this order.
    return print_server::submit(queue, pdf_path, title, copies, media, last_job_);
}

std::string PrintDevices::job_outcome(const std::string& queue) {
    // The number is cleared as it is read, so a second call does not watch the same job again.
    const int job = last_job_;
    last_job_ = 0;
    return print_server::watch_job(queue, job);
}

// ---- template ------------------------------------------------------------

bool PrintTable::load_template(const std::string& path, std::string* error) {
    QFile file(qs(path));
    if (!file.open(QIODevice::ReadOnly)) {
        // An unreadable file leaves an empty table, as a refused template does, so the head of an
        // earlier report cannot be printed in its place.
        rows_.clear();
        widths_.clear();
        head_rows_ = 0;
        if (error) *error = "无法读取报表模板“" + path + "”：" + ss(file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    return load_template_text(bytes.toStdString(), error, path);
}

// Parses into local rows and widths and moves them into the table only after the last check; a
// failure on the way leaves the table empty, not half filled. Blank lines and lines starting with
// # are skipped, and the first other line must be "grd 1".
bool PrintTable::load_template_text(const std::string& text, std::string* error, const std::string& source) {
    rows_.clear();
    widths_.clear();
    head_rows_ = 0;
    std::vector<Row> rows;
    std::vector<std::pair<int, int>> widths;
    int columns = 0;
    std::size_t widest_row = 0;
    bool seen_header = false;
    // Line number 0 stands for an error of the template as a whole and is left out of the message.
    // The result is false so that the parser can return it directly.
    auto fail = [&](int line_number, const std::string& why) {
        if (error) {
            *error = "报表模板";
            if (!source.empty()) *error += "“" + source + "”";
            if (line_number > 0) *error += "第" + std::to_string(line_number) + "行";
            *error += "：" + why;
        }
        return false;
    };

    std::istringstream lines(text);
    std::string raw;
    int line_number = 0;
    while (std::getline(lines, raw)) {
        ++line_number;
        if (line_number == 1 && raw.rfind("\xEF\xBB\xBF", 0) == 0) raw.erase(0, 3);  // BOM
        const std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        const auto blank = line.find_first_of(" \t|{");
        const std::string word = line.substr(0, blank);
        const std::string rest = blank == std::string::npos ? std::string() : trim(line.substr(blank));
        if (!seen_header) {
            if (word != "grd" || rest != "1") return fail(line_number, "不是“grd 1”格式的报表模板");
            seen_header = true;
            continue;
        }
        if (word == "columns") {
            if (!parse_int(rest, columns) || columns < 0 || columns > largest_column_count)
                return fail(line_number, "列数无效：" + rest);
        } else if (word == "width") {
            std::istringstream parts(rest);
            std::string c, w, extra;
            int column = 0, width = 0;
            parts >> c >> w >> extra;
            if (!parse_int(c, column) || !parse_int(w, width) || column < 1 || column > largest_column_count || width < 0 ||
                !extra.empty())
                return fail(line_number, "列宽无效：" + rest);
            // Widths wait until all lines are read, because the column count is not known before.
            // A later line for the same column wins.
            widths.emplace_back(column, width);
        } else if (word == "row") {
            // Splitting comes first, then trimming and attributes, and unescaping last. In another
            // order an escaped bar would split a cell or an escaped brace would start attributes.
            // "row 60 {bold} | A | {right} 5 |" gives height 60 and two bold cells, the second
            // right-aligned.
            auto parts = split_cells(rest);
            std::string head = trim(parts[0]);
            Row row;
            const auto height_end = head.find_first_of(" \t{");
            // A row of no height holds nothing a page can show, yet a page
            // would take any number of them.
            if (!parse_int(head.substr(0, height_end), row.height) || row.height < 1)
                return fail(line_number, "行高无效：" + head);
            head = height_end == std::string::npos ? std::string() : trim(head.substr(height_end));
            bool box = false, had = false;
            std::string bad;
            if (!take_attributes(head, row.format, box, had, bad)) return fail(line_number, "格式无效：" + bad);
            if (!head.empty()) return fail(line_number, "行高之后应为“|”：" + head);
            parts.erase(parts.begin());
            // A closing bar leaves one blank piece, which is not a cell. Just one is dropped, so
            // "row 60 | A | |" keeps its empty second cell.
            if (!parts.empty() && trim(parts.back()).empty()) parts.pop_back();
            for (const std::string& part : parts) {
                Cell cell;
                std::string body = trim(part);
                cell.format = row.format;
                bool cell_box = box;
                // has_format becomes true only for a cell with braces of its own; the others go on
                // following their row's format when read.
                if (!take_attributes(body, cell.format, cell_box, cell.has_format, bad))
                    return fail(line_number, "格式无效：" + bad);
                cell.left = cell.top = cell.right = cell.bottom = cell_box;
                cell.text = unescape(body);
                row.cells.push_back(std::move(cell));
            }
            if (static_cast<int>(row.cells.size()) > largest_column_count)
                return fail(line_number, "列数超过" + std::to_string(largest_column_count) + "列");
            // Every row is widened to the widest: the cells of the whole
            // table are bounded too, so that a small damaged file cannot
            // ask for gigabytes.
            widest_row = std::max(widest_row, row.cells.size());
            // The product is tested before the row is stored: with 300 columns the 667th row would
            // make 200,100 cells and is refused.
            if ((rows.size() + 1) * std::max<std::size_t>(widest_row, 1) > largest_cell_count)
                return fail(line_number, "单元格超过" + std::to_string(largest_cell_count) + "个");
            rows.push_back(std::move(row));
        } else {
            return fail(line_number, "无法识别：" + line);
        }
    }
    if (!seen_header) return fail(0, "文件为空或不是“grd 1”格式的报表模板");

    // The widest row sets the column count, within the same bound as the
    // columns line: a longer row refuses the template (checked as each row
    // is read, above), since every row is widened to that count.
    for (const Row& row : rows) columns = std::max(columns, static_cast<int>(row.cells.size()));
    for (const auto& [column, width] : widths) columns = std::max(columns, column);
    // This second test is needed because columns and width lines may ask for more than the widest
    // row has: 500 rows of one cell under "columns 1000" would grow to 500,000 cells.
    if (rows.size() * static_cast<std::size_t>(columns) > largest_cell_count)
        return fail(0, "单元格超过" + std::to_string(largest_cell_count) + "个");
    rows_ = std::move(rows);
    widths_.assign(columns, default_column_width);
    for (const auto& [column, width] : widths) widths_[column - 1] = width;
    // widths_ must be set before this call, since short rows are filled up to the table's column
    // count. Afterwards a row has one cell per column, so paint finds an edge for each cell.
    whole_table(row_count(), columns);
    // Everything read so far is head; rows that insert_row adds at the end lie behind it and are
    // paged as body.
    head_rows_ = row_count();
    return true;
}

// ---- cells ---------------------------------------------------------------

PrintTable::Cell* PrintTable::cell_at(int row, int column) {
    // Rows and columns count from 1. Anything outside gives nullptr, which reading turns into an
    // empty text and writing ignores.
    if (row < 1 || row > row_count()) return nullptr;
    auto& cells = rows_[row - 1].cells;
    if (column < 1 || column > static_cast<int>(cells.size())) return nullptr;
    return &cells[column - 1];
}

const PrintTable::Cell* PrintTable::cell(int row, int column) const {
    return const_cast<PrintTable*>(this)->cell_at(row, column);
}

std::string PrintTable::cell_text(int row, int column) const {
    const Cell* c = cell(row, column);
    return c ? c->text : std::string();
}

void PrintTable::set_cell_text(int row, int column, const std::string& text) {
    if (Cell* c = cell_at(row, column)) c->text = text;
}

CellFormat PrintTable::cell_format(int row, int column) const {
    const Cell* c = cell(row, column);
    // A cell's own format wins over its row's. The copy stored in a cell without has_format is not
    // consulted, and a column outside the row still gets the row's format.
    if (c && c->has_format) return c->format;
    if (row >= 1 && row <= row_count()) return rows_[row - 1].format;
    return {};
}

void PrintTable::format_cell(int row, int column, int spread, int align, int wrap) {
    Cell* c = cell_at(row, column);
    if (!c) return;
    // Copying the row's format first keeps its bold, italic and font size, as only spread,
    // alignment and wrap are set here. Align 1 is centre, 2 is right and any other value left.
    if (!c->has_format) c->format = rows_[row - 1].format;
    c->has_format = true;
    c->format.spread = spread == 1;
    c->format.align = align == 1 ? CellAlign::Center : align == 2 ? CellAlign::Right : CellAlign::Left;
    c->format.wrap = wrap == 1;
}

void PrintTable::whole_table(int rows, int columns) {
    columns = std::max(0, columns);
    // The widths only grow here, so a number below the present column count removes no column. The
    // rows are then brought to exactly the table's column count.
    if (static_cast<int>(widths_.size()) < columns) widths_.resize(columns, default_column_width);
    const int width = column_count();
    for (auto& row : rows_) {
        if (static_cast<int>(row.cells.size()) < width) {
            Cell blank;
            blank.format = row.format;
            row.cells.resize(width, blank);
        } else if (static_cast<int>(row.cells.size()) > width) {
            row.cells.resize(width);
        }
    }
    (void)rows;
}

void PrintTable::insert_columns(int position, int count) {
    if (count <= 0) return;
    // Position 1 puts the new columns before the first and column count plus one behind the last;
    // other values are pulled into that range.
    position = std::clamp(position, 1, column_count() + 1);
    widths_.insert(widths_.begin() + (position - 1), count, default_column_width);
    for (auto& row : rows_) {
        Cell blank;
        blank.format = row.format;
        // widths_ has grown already while the row still has its old cells; the minimum keeps the
        // insertion inside a row shorter than the position.
        const int at = std::min(position - 1, static_cast<int>(row.cells.size()));
        row.cells.insert(row.cells.begin() + at, count, blank);
    }
    whole_table(row_count(), column_count());
}

void PrintTable::row_operation(int row, int first, int count) {
    if (row < 1 || row > row_count()) return;
    for (int c = first; c < first + count; ++c) {
        Cell* cell = cell_at(row, c);
        if (cell && !cell->has_format) cell->format = rows_[row - 1].format;
    }
}

void PrintTable::set_borders(int row, int first, int count, int mask) {
    // For first 2 and count 3 the outer left line falls on column 2 and the right one on column 4.
    // Inner vertical lines are set from both sides: right on 2, both on 3, left on 4. Bits only
    // add borders; none is removed.
    const int last = first + count - 1;
    for (int c = first; c <= last; ++c) {
        Cell* cell = cell_at(row, c);
        if (!cell) continue;
        if (mask & border_top) cell->top = true;
        if (mask & border_bottom) cell->bottom = true;
        if (c == first && (mask & border_left)) cell->left = true;
        if (c == last && (mask & border_right)) cell->right = true;
        if (mask & border_inner_vertical) {
            if (c > first) cell->left = true;
            if (c < last) cell->right = true;
        }
    }
}

// Thickens the borders a cell has when it is painted; a cell without borders still shows none.
void PrintTable::set_heavy_borders(int row, int first, int count) {
    for (int c = first; c < first + count; ++c)
        if (Cell* cell = cell_at(row, c)) cell->heavy = true;
}

void PrintTable::set_column_width(int column, int width) {
    if (column >= 1 && column <= column_count()) widths_[column - 1] = std::max(0, width);
}

int PrintTable::column_width(int column) const {
    return column >= 1 && column <= column_count() ? widths_[column - 1] : 0;
}

void PrintTable::insert_row(int position) {
    position = std::clamp(position, 1, row_count() + 1);
    Row row;
    // The new row takes height and format from its upper neighbour: for position 3 that is row 2
    // at index 1. At position 1 there is no such row and the defaults stay. Texts and borders are
    // not copied.
    if (position > 1) {
        row.height = rows_[position - 2].height;
        row.format = rows_[position - 2].format;
    }
    Cell blank;
    blank.format = row.format;
    row.cells.assign(column_count(), blank);
    rows_.insert(rows_.begin() + (position - 1), std::move(row));
}

int PrintTable::row_height(int row) const {
    return row >= 1 && row <= row_count() ? rows_[row - 1].height : 0;
}

// ---- layout and painting -------------------------------------------------

struct PrintTable::Layout {
    double unit = 1;   // device pixels per 0.1 mm at 100 %
    double scale = 1;  // table scale
    double page_width = 0, page_height = 0, body_height = 0;
    struct Page {
        std::vector<int> rows;  // 0-based table rows, top to bottom
        int filler = 0;         // empty rows added below the last body row
    };
    std::vector<Page> pages;
};

void PrintTable::configure_printer(QPrinter& printer) const {
    printer.setPageSize(QPageSize(paper_of(setup_.paper_type)));
    printer.setPageOrientation(setup_.orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Setup margins are in 0.1 mm, so 150 becomes 15 mm, and negative ones count as 0. Size and
    // orientation are set before, as Qt checks margins against the page; if it refuses them, 5 mm
    // all round is used.
    const QMarginsF margins(std::max(0, setup_.left_margin) / 10.0, std::max(0, setup_.top_margin) / 10.0,
                            std::max(0, setup_.right_margin) / 10.0, std::max(0, setup_.bottom_margin) / 10.0);
    if (!printer.setPageMargins(margins, QPageLayout::Millimeter))
        printer.setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
    printer.setCopyCount(std::max(1, setup_.copies));
    // With full page off the painter's origin is the corner inside the margins, which matches the
    // paint rectangle that layout measures.
    printer.setFullPage(false);
    printer.setDocName(qs(job_title()));
}

std::string PrintTable::job_title() const { return document_name_.empty() ? std::string("报表") : document_name_; }

// Places table rows on pages without drawing. The result depends on the printer's resolution and
// page, so it holds for that printer only.
PrintTable::Layout PrintTable::layout(QPrinter& printer) const {
    Layout l;
    // An inch is 254 units of 0.1 mm: at 508 dots per inch a unit is 2 pixels.
    l.unit = printer.resolution() / 254.0;
    const QRect paint_rect = printer.pageLayout().paintRectPixels(printer.resolution());
    l.page_width = paint_rect.width();
    l.page_height = paint_rect.height();
    // The footer strip takes 6 mm off the page only when pages are numbered. The table scale does
    // not shrink it, and paint draws the number in just this strip.
    const double footer = setup_.page_numbering > 0 ? footer_height * l.unit : 0;
    l.body_height = std::max(1.0, l.page_height - footer);

    double total = 0;
    for (int w : widths_) total += w;
    const double available = l.page_width / l.unit;
    // A scale given in percent wins, even when the table is then wider than the page. Otherwise a
    // table too wide is shrunk, and a narrower one is stretched only with auto_fill: 2500 units on
    // 2000 available give 0.8.
    if (setup_.print_scale > 0) l.scale = setup_.print_scale / 100.0;
    else if (total > 0 && (setup_.auto_fill == 1 || total > available)) l.scale = available / total;

    const int head = head_rows_ > 0 ? std::min(head_rows_, row_count()) : 0;
    // The last head row is the column heading. With a head of 3 rows, indexes 0 and 1 go on the
    // first page, or on every page with page_mode 1, and index 2 on every page. Without a head the
    // value is -1 and nothing is repeated.
    const int heading = head > 0 ? head - 1 : -1;  // repeated on every page
    auto height = [&](int r) { return rows_[r].height * l.unit * l.scale; };
    const long long cells_per_row = std::max(1, column_count());
    int next = head;  // first body row not yet placed
    const int body_end = row_count();
    // The body runs at least once, so a table without body rows still gives one page.
    do {
        Layout::Page page;
        double y = 0;
        const bool first = l.pages.empty();
        if (first || setup_.page_mode == 1) {
            for (int r = 0; r < heading; ++r) {
                page.rows.push_back(r);
                y += height(r);
            }
        }
        if (heading >= 0) {
            page.rows.push_back(heading);
            y += height(heading);
        }
        // What a page holds is bounded in cells as well as in height: rows
        // scaled down to a sliver (a very wide table fitted to the page)
        // would otherwise fill a page by the ten thousand.
        auto room_in_cells = [&] {
            const long long used = static_cast<long long>(page.rows.size()) * cells_per_row;
            // Counts the whole rows that still fit under the cell limit, down to 0 when the rows
            // placed have passed it.
            return static_cast<int>(std::max(0LL, (largest_page_cell_count - used) / cells_per_row));
        };
        int placed = 0;
        while (next < body_end) {
            // The first body row is exempt from the height and cell tests: a row taller than the
            // page must still be placed, or the outer loop would add pages without end. The half
            // pixel forgives rounding.
            if (setup_.lines_per_page > 0 && placed >= setup_.lines_per_page) break;
            if (placed > 0 && y + height(next) > l.body_height + 0.5) break;
            if (placed > 0 && room_in_cells() < 1) break;
            page.rows.push_back(next);
            y += height(next);
            ++next;
            ++placed;
        }
        if (setup_.auto_add_lines == 1 && !page.rows.empty()) {
            // Filler rows have the height of the page's last row, since paint copies that row for
            // them. With 100 pixels free and rows of 30 there is room for 3; the tiny addend keeps
            // an exact fit from losing a row to rounding.
            const double h = std::max(1.0, height(page.rows.back()));
            const double free = std::max(0.0, l.body_height - y);
            int room = static_cast<int>(std::min<double>(std::floor(free / h + 1e-9), room_in_cells()));
            // Filler counts toward lines_per_page: with 20 lines and 17 placed, at most 3 are
            // added.
            if (setup_.lines_per_page > 0) room = std::min(room, setup_.lines_per_page - placed);
            page.filler = std::max(0, room);
        }
        l.pages.push_back(std::move(page));
    } while (next < body_end);
    return l;
}

int PrintTable::page_count(QPrinter& printer) const { return static_cast<int>(layout(printer).pages.size()); }

long long PrintTable::cell_count_on_page(QPrinter& printer, int page) const {
    const Layout l = layout(printer);
    if (page < 1 || page > static_cast<int>(l.pages.size())) return 0;
    const Layout::Page& p = l.pages[page - 1];
    return (static_cast<long long>(p.rows.size()) + p.filler) * column_count();
}

bool PrintTable::paint(QPrinter& printer, QPainter& painter) const {
    const Layout l = layout(printer);
    const int pages = static_cast<int>(l.pages.size());
    int from = 1, to = pages;
    // The range picks pages to draw, while layout and page numbers still cover the whole report.
    // An end of 0 or less means up to the last page.
    if (setup_.range_mode == 1) {
        from = std::max(1, setup_.range_begin);
        if (setup_.range_end > 0) to = std::min(pages, setup_.range_end);
    }
    // At 600 dots per inch a thin line is 3 pixels and a heavy one 9; at low resolution the floor
    // of 1 keeps lines visible.
    const double thin = std::max(1.0, printer.resolution() / 200.0);
    const double heavy = thin * 3;
    // Column edges are running sums with one more entry for the right end, so cell c lies between
    // xs[c] and xs[c + 1]. Widths of 250 and 100 at one pixel per unit give 0, 250 and 350.
    std::vector<double> xs(column_count() + 1, 0);
    for (int c = 0; c < column_count(); ++c) xs[c + 1] = xs[c] + widths_[c] * l.unit * l.scale;

    // Draws one row with its top at y and returns its height, which the caller adds to y. Filler
    // rows pass false for with_text and get borders only.
    auto draw_row = [&](const Row& row, double y, bool with_text) {
        const double h = row.height * l.unit * l.scale;
        const int n = static_cast<int>(row.cells.size());
        for (int c = 0; c < n; ++c) {
            const Cell& cell = row.cells[c];
            const QRectF box(xs[c], y, xs[c + 1] - xs[c], h);
            painter.setPen(QPen(Qt::black, cell.heavy ? heavy : thin));
            if (cell.top) painter.drawLine(box.topLeft(), box.topRight());
            if (cell.bottom) painter.drawLine(box.bottomLeft(), box.bottomRight());
            if (cell.left) painter.drawLine(box.topLeft(), box.bottomLeft());
            if (cell.right) painter.drawLine(box.topRight(), box.bottomRight());
            if (!with_text || cell.text.empty() || box.width() <= 0) continue;
            const CellFormat f = cell.has_format ? cell.format : row.format;
            // Spread text runs over the empty cells to its right up to the next filled one. The
            // outer loop still visits those cells, so their own borders are drawn.
            int span_end = c;
            if (f.spread)
                while (span_end + 1 < n && row.cells[span_end + 1].text.empty()) ++span_end;
            const QRectF text_box(xs[c], y, xs[span_end + 1] - xs[c], h);
            QFont font;
            // Text shrinks and grows with the table; Qt needs a point size above zero, hence the
            // floor.
            font.setPointSizeF(std::max(1.0, f.font_size * l.scale));
            font.setBold(f.bold);
            font.setItalic(f.italic);
            painter.setFont(readable_font(font, QString::fromStdString(cell.text)));
            painter.setPen(QPen(Qt::black));
            int flags = Qt::AlignVCenter | (f.wrap ? Qt::TextWordWrap : Qt::TextSingleLine);
            flags |= f.align == CellAlign::Center ? Qt::AlignHCenter
                     : f.align == CellAlign::Right ? Qt::AlignRight
                                                   : Qt::AlignLeft;
            // The padding is 0.8 mm on either side at full scale.
            const double pad = 8 * l.unit * l.scale;
            // The clip must end with this cell, or the borders and texts that follow would be cut
            // to its box.
            painter.save();
            painter.setClipRect(text_box);
            painter.drawText(text_box.adjusted(pad, 0, -pad, 0), flags, QString::fromStdString(cell.text));
            painter.restore();
        }
        return h;
    };

    bool first_painted = true;
    for (int p = from; p <= to; ++p) {
        // Starting the painter has opened the first page, so a new one is requested only between
        // pages.
        if (!first_painted && !printer.newPage()) return false;
        first_painted = false;
        const Layout::Page& page = l.pages[p - 1];
        double y = 0;
        for (int r : page.rows) y += draw_row(rows_[r], y, true);
        if (page.filler > 0 && !page.rows.empty()) {
            // Copying the last placed row keeps its borders and height in the filler, so the ruled
            // lines go on down the page; only the texts are removed.
            Row blank = rows_[page.rows.back()];
            for (auto& cell : blank.cells) cell.text.clear();
            for (int i = 0; i < page.filler; ++i) y += draw_row(blank, y, false);
        }
        if (setup_.page_numbering > 0) {
            // Counted in long long: a first page number near the end of the
            // range of int must not wrap on the last pages.
            const long long number = static_cast<long long>(setup_.first_page_number) + p - 1;
            const long long last = static_cast<long long>(setup_.first_page_number) + pages - 1;
            // With a first number of 5 and three pages, the second page shows "6 / 7" in style 2
            // and "- 6 -" in the other styles.
            const QString text = setup_.page_numbering == 2 ? QStringLiteral("%1 / %2").arg(number).arg(last)
                                                            : QStringLiteral("- %1 -").arg(number);
            QFont font;
            // The size is fixed because the footer strip is not scaled either.
            font.setPointSizeF(8);
            painter.setFont(font);
            painter.setPen(QPen(Qt::black));
            painter.drawText(QRectF(0, l.body_height, l.page_width, l.page_height - l.body_height),
                             Qt::AlignCenter | Qt::TextSingleLine, text);
        }
    }
    return true;
}

std::string PrintTable::print_on(QPrinter& printer) const {
    const bool to_file = !printer.outputFileName().isEmpty();
    const std::string target = to_file ? ss(printer.outputFileName()) : ss(printer.printerName());
    QPainter painter;
    if (!painter.begin(&printer))
        return to_file ? "无法写入文件“" + target + "”" : "无法启动打印机“" + target + "”";
    const bool painted = paint(printer, painter);
    // The painter is ended even when painting failed, and before the checks below, because the
    // output is completed only by end.
    const bool ended = painter.end();
    if (!painted) return "打印机“" + target + "”无法开始新的一页";
    if (!ended || printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted)
        return to_file ? "文件“" + target + "”写入失败" : "打印机“" + target + "”报告错误";
    // The file on disk is checked as well, so one that is missing or empty is reported even if Qt
    // raised no error.
    if (to_file) {
        const QFileInfo written(printer.outputFileName());
        if (!written.exists() || written.size() == 0) return "文件“" + target + "”写入失败";
    }
    return {};
}

// Needs neither a queue nor a dialog, and unlike print leaves last_output_file_ alone, so the
// caller has to remember the path.
std::string PrintTable::print_to_pdf(const std::string& path) const {
    const print_server::Silence silence(!print_server::answers());  // as in print
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(qs(path));
    configure_printer(printer);
    return print_on(printer);
}

// Uses a file named in the setup, else the default queue, else a PDF beside the program when there
// is no queue. A cancelled dialog returns a text too, so a caller cannot take every text for a
// printer failure.
std::string PrintTable::print(QWidget* parent, bool pre_print) const {
    // Clearing this first makes it name a file only after this call has written one.
    last_output_file_.clear();
    std::string file;
    std::string queue;
    if (setup_.print_into_file == 1 && !trim(setup_.file_name).empty()) {
        // A relative name is resolved through program_path, not against the current directory.
        file = setup_.file_name;
        if (QFileInfo(qs(file)).isRelative()) file = program_path(file);
    } else {
        queue = print_devices().default_printer();
        if (queue.empty()) {
            // The print server could not be asked: nothing is printed.
            if (std::string failure = print_devices().lookup_failure(); !failure.empty()) return failure;
            // No printer queue: the report goes into a PDF file beside the program.
            file = program_path("report-" + ss(now().toString(QStringLiteral("yyyyMMdd-hhmmss"))) + ".pdf");
        }
    }
    // Qt's printer classes ask the print server themselves, without a
    // bound (for the default printer when a printer is made, for a queue's
    // details when one is named): while the server does not answer they are
    // pointed at none, so that they fail at once.
    const print_server::Silence silence(!print_server::answers());
    QPrinter printer(QPrinter::HighResolution);
    if (!queue.empty()) printer.setPrinterName(qs(queue));
    if (!file.empty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(qs(file));
    }
    configure_printer(printer);
    // The dialog may change the queue, file, page layout and copies, so from here on they are read
    // from printer again, not from the setup.
    if (pre_print && !print_devices().pre_print(parent, printer)) return "打印已取消";
    if (!printer.outputFileName().isEmpty()) {
        // Into a file (also when the print dialog chose one).
        file = ss(printer.outputFileName());
        std::string error = print_on(printer);
        if (error.empty()) last_output_file_ = file;
        return error;
    }
    // On a queue: the pages go into a PDF job of their own, which the queue
    // then takes or refuses; its answer is the result. The page layout and
    // the copies are the printer's (the print dialog may have changed them).
    if (pre_print && !printer.printerName().isEmpty()) queue = ss(printer.printerName());
    // The folder and its PDF are deleted when this object goes out of scope, so it has to live
    // through submit and job_outcome.
    QTemporaryDir job_folder;
    if (!job_folder.isValid()) return "无法为打印机“" + queue + "”准备打印任务";
    const std::string job = ss(job_folder.filePath(QStringLiteral("report.pdf")));
    // The copy count is not carried over to this printer: the PDF holds the pages once and submit
    // is told the number, so copies are not multiplied twice.
    QPrinter pages(QPrinter::HighResolution);
    pages.setOutputFormat(QPrinter::PdfFormat);
    pages.setOutputFileName(qs(job));
    pages.setPageLayout(printer.pageLayout());
    pages.setFullPage(printer.fullPage());
    pages.setDocName(qs(job_title()));
    if (std::string error = print_on(pages); !error.empty()) return error;
    if (std::string refused =
            print_devices().submit(queue, job, job_title(), printer.copyCount(), media_name(printer.pageLayout().pageSize()));
        !refused.empty())
        return refused;
    // This is asked only after submit has accepted the job, since it relies on the job number
    // stored there.
    return print_devices().job_outcome(queue);
}

void PrintTable::preview(QWidget* parent) const {
    const print_server::Silence silence(!print_server::answers());  // as in print
    QPrinter printer(QPrinter::HighResolution);
    configure_printer(printer);
    // The dialog may ask for painting several times, so each call lays the pages out afresh for
    // the target it is given. The callback uses this table, which must outlive the preview.
    print_devices().preview(parent, printer, [this](QPrinter* target) {
        QPainter painter;
        if (!painter.begin(target)) return;
        paint(*target, painter);
        painter.end();
    });
}

}  // namespace platform

namespace platform {

// ---- the grid ------------------------------------------------------------

int PrintTableModel::rowCount(const QModelIndex& parent) const {
    // Qt asks with a valid parent for the children of a cell, and a flat table has to answer 0.
    return parent.isValid() ? 0 : table_->row_count();
}

int PrintTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : table_->column_count();
}

QVariant PrintTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // Qt counts rows and columns from 0, the table from 1.
    const int row = index.row() + 1, column = index.column() + 1;
    if (role == Qt::DisplayRole) return qs(table_->cell_text(row, column));
    const CellFormat f = table_->cell_format(row, column);
    if (role == Qt::FontRole) {
        QFont font;
        font.setBold(f.bold);
        font.setItalic(f.italic);
        return font;
    }
    if (role == Qt::TextAlignmentRole) {
        const int h = f.align == CellAlign::Center ? Qt::AlignHCenter
                      : f.align == CellAlign::Right ? Qt::AlignRight
                                                    : Qt::AlignLeft;
        return QVariant::fromValue(h | Qt::AlignVCenter);
    }
    return {};
}

void PrintTableModel::refresh() {
    // A full reset makes attached views read counts, texts and formats again, so it belongs after
    // the changes to the table.
    beginResetModel();
    endResetModel();
}

// The grid keeps only a pointer to the table, which must therefore outlive it. The model is a
// child of the grid and is destroyed with it.
PrintTableGrid::PrintTableGrid(const PrintTable* table, QWidget* parent)
    : QTableView(parent), table_(table), model_(new PrintTableModel(table, this)) {
    setModel(model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    // The last column takes the grid's free width, so that a spread text of
    // a narrow report is not cut at the table's right end.
    horizontalHeader()->setStretchLastSection(true);
}

void PrintTableGrid::refresh() {
    // The reset comes first: the row and column sizes set below need the view to know the new
    // counts.
    model_->refresh();
    // 0.1 mm shown at about 96 dots per inch: widths are kept in the
    // report's units (a quarter of a list column's width), heights in 0.1 mm.
    for (int c = 1; c <= table_->column_count(); ++c) {
        // The division is whole: 250 becomes 62 pixels, and a width below 4 becomes 0 and hides
        // the column.
        const int width = table_->column_width(c) / 4;
        setColumnHidden(c - 1, width == 0);
        if (width > 0) setColumnWidth(c - 1, width);
    }
    // A height of 60 units gives 22 pixels; the minimum of 4 keeps a very low row visible.
    for (int r = 1; r <= table_->row_count(); ++r)
        setRowHeight(r - 1, std::max(4, static_cast<int>(table_->row_height(r) * 0.378)));
    // A spread text runs on over the empty cells to its right, as on paper
    // (the report's title and date line over the whole table).
    clearSpans();
    for (int r = 1; r <= table_->row_count(); ++r) {
        for (int c = 1; c <= table_->column_count(); ++c) {
            if (table_->cell_text(r, c).empty() || !table_->cell_format(r, c).spread) continue;
            int last = c;
            while (last < table_->column_count() && table_->cell_text(r, last + 1).empty()) ++last;
            // With text in column 1, blanks in 2 and 3 and text in 4, last is 3 and the span
            // covers three columns. A span of one cell would change nothing, so it is skipped.
            if (last > c) setSpan(r - 1, c - 1, 1, last - c + 1);
            c = last;
        }
    }
    // On screen a column is at least as wide as its texts need in the grid's
    // font, so that no serial number, date or amount is cut; the printed
    // widths stay the report's. Spread texts run over their neighbours. A
    // cell is drawn inside the column less its grid line.
    const int grid_line = showGrid() ? 1 : 0;
    for (int c = 1; c <= table_->column_count(); ++c) {
        if (isColumnHidden(c - 1)) continue;
        // Starting from the width set above lets the column grow but not shrink, up to the widest
        // hint among its rows.
        int needed = columnWidth(c - 1);
        for (int r = 1; r <= table_->row_count(); ++r) {
            if (table_->cell_text(r, c).empty() || table_->cell_format(r, c).spread) continue;
            needed = std::max(needed, sizeHintForIndex(model_->index(r - 1, c - 1)).width() + grid_line);
        }
        if (needed > columnWidth(c - 1)) setColumnWidth(c - 1, needed);
    }
}

}  // namespace platform
