/*
 * Turns a list from another window into a printable table and sends it to the printer or a
 * preview. The constructor does the whole preparation: it loads a template into the table, then
 * copies the list's headings and rows into it, so the window opens with the finished report. The
 * on-screen grid is only a view of that table and has to be refreshed after changes to it. The
 * print and preview buttons both end in run_print_job, which reads the page settings anew on each
 * call, lets the caller's arguments override them and applies them to the table.
 */
#include "backoffice/report_print_window.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>

#include "backoffice/report_support.h"
#include "core/database_connection.h"
#include "core/globals.h"
#include "core/shared_services.h"
#include "core/window_registry.h"
#include "core/program_settings.h"
#include "platform/controls.h"
#include "platform/ini_file.h"
#include "platform/ui.h"

namespace backoffice {

using platform::qs;
using platform::ss;

namespace {

constexpr const char* window_caption = "打印报表";
constexpr const char* result_title = "报表打印";
constexpr const char* settings_section = "ReportPrintSet";

// Integer part of a number read from a settings text. A hair is added
// towards the sign so that a decimal such as 2.3 × 10 does not lose a unit
// to binary rounding.
int integer_part(double value) {
    // 22.99999999 becomes 23 and -22.99999999 becomes -23, while 22.9 still gives 22.
    const double nudged = value + (value >= 0 ? 1e-7 : -1e-7);
    // The limits are applied before the cast, since converting a double outside the range of int
    // is undefined in C++. A setting of 3000000000 therefore gives 2147483647.
    const double clamped = std::clamp(std::trunc(nudged), -2147483648.0, 2147483647.0);
    return static_cast<int>(clamped);
}

std::string sysset(const std::string& key, const std::string& default_value) {
    return core::read_setting(settings_section, key, default_value);
}

// Fractions are cut off, not rounded: "1.9" gives 1.
int sysset_int(const std::string& key, const std::string& default_value) {
    return integer_part(core::text_to_number(sysset(key, default_value)));
}

constexpr int largest_print_scale = 1000;          // per cent
constexpr int largest_first_page_number = 999999;
// Copies of one report print: 1 to 99. A value outside (a damaged file, or
// 1000000, which the printer queue would take literally) prints one copy.
constexpr int fewest_copies = 1;
constexpr int most_copies = 99;

// Only a value whose integer part is 1 switches a flag on; "2" or "-1" counts as off.
int sysset_flag(const std::string& key) { return sysset_int(key, "0") == 1 ? 1 : 0; }

// The window's constructor has already copied the requested list into the table when exec shows
// it. The call returns once the window is closed.
void open_report_print_window(QWidget* parent) {
    ReportPrintWindow window(parent);
    window.exec();
}

}  // namespace

// Must keep the structure fill_report_from_grid relies on: cells reading exactly "tabletitle" and
// "tabletime", and a last row left free for the column headings. One column is enough, because the
// fill adds the others.
const std::string& built_in_report_template() {
    static const std::string text =
        "grd 1\n"
        "columns 1\n"
        "width 1 400\n"
        "row 110 | {size=16 bold center spread}tabletitle\n"
        "row 70 | {size=10 spread}tabletime\n"
        "row 70 {size=9 bold center} |\n";
    return text;
}

// The order at the end matters: handle_resized places the buttons and the grid first, then
// handle_created loads the data, which lets events run and may show a message box.
ReportPrintWindow::ReportPrintWindow(QWidget* parent)
    : QDialog(parent), 外部数据库(std::make_unique<platform::Database>()) {
    setObjectName(QStringLiteral("ReportPrintWindow"));
    setWindowTitle(QString::fromUtf8(window_caption));
    resize(800, 570);

    标签1 = new QLabel(this);
    标签1->setObjectName(QStringLiteral("标签1"));
    标签1->setGeometry(8, 10, 216, 20);

    auto* orientation_label = new QLabel(QStringLiteral("纸张方向"), this);
    orientation_label->setGeometry(232, 12, 56, 18);
    纸张方向 = new QComboBox(this);
    纸张方向->setObjectName(QStringLiteral("纸张方向"));
    纸张方向->setGeometry(290, 8, 90, 24);
    纸张方向->addItem(QStringLiteral("纵向"));
    纸张方向->addItem(QStringLiteral("横向"));

    按钮1 = new QPushButton(QStringLiteral("打印(&P)"), this);
    按钮1->setObjectName(QStringLiteral("按钮1"));
    按钮2 = new QPushButton(QStringLiteral("预览(&V)"), this);
    按钮2->setObjectName(QStringLiteral("按钮2"));
    按钮3 = new QPushButton(QStringLiteral("关闭(&E)"), this);
    按钮3->setObjectName(QStringLiteral("按钮3"));
    for (QPushButton* button : {按钮1, 按钮2, 按钮3}) {
        // The x of 0 is provisional. handle_resized sets the real position and keeps the y and the
        // size given here.
        button->setGeometry(0, 6, 80, 28);
        platform::take_enter_only_when_focused(button);
    }

    表格底板 = new QWidget(this);
    表格底板->setObjectName(QStringLiteral("表格底板"));
    表格底板->move(0, 40);
    // The grid is handed the address of the table member, so template and list data go into the
    // table, and the grid shows them after refresh.
    模拟表格 = new platform::PrintTableGrid(&表, 表格底板);
    模拟表格->setObjectName(QStringLiteral("模拟表格"));
    platform::keep_without_current_row(模拟表格);
    模拟表格->move(0, 0);
    表格通用提供者 = 模拟表格->provider();
    表格通用提供者->setObjectName(QStringLiteral("表格通用提供者"));

    connect(按钮1, &QPushButton::clicked, this, [this] { handle_print_click(); });
    connect(按钮2, &QPushButton::clicked, this, [this] { handle_preview_click(); });
    connect(按钮3, &QPushButton::clicked, this, [this] { handle_close_click(); });

    handle_resized();
    handle_created();
}

ReportPrintWindow::~ReportPrintWindow() = default;

// If the database does not open, neither template nor list is loaded and the table stays unfilled.
void ReportPrintWindow::handle_created() {
    if (!core::open_window_database(*外部数据库)) return;
    platform::process_events();
    // The filling below lets events run between rows. With the window disabled, a click on print
    // or close cannot act on a half-built report.
    setEnabled(false);
    标签1->setText(qs(core::report_title));
    const int orientation = sysset_int("PaperOrient", "0");
    // 0 is portrait and 1 landscape, in the order the items were added. Any other value leaves the
    // combo box on its first item, portrait.
    if (orientation >= 0 && orientation < 纸张方向->count()) 纸张方向->setCurrentIndex(orientation);
    // The template has to be in place before the fill, which searches it for the title cells and
    // appends to its last row. The path may begin with a backslash and lack its extension;
    // load_report_template mends both.
    load_report_template("\\Repfor\\wisemodel");
    fill_report_from_grid(core::report_source_window, core::report_source_grid, core::report_title,
                          core::report_subtitle, 1);
    setEnabled(true);
}

void ReportPrintWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    handle_resized();
}

// Works from right to left, since each button is placed from the one to its right. At a width of
// 800 the buttons land at 712, 612 and 530; at a height of 570 the base panel gets 530, and the
// grid is 2 smaller in both directions. The max calls keep sizes from going negative in a very
// small window.
void ReportPrintWindow::handle_resized() {
    const QSize client = size();
    表格底板->setGeometry(表格底板->x(), 表格底板->y(), client.width(), std::max(0, client.height() - 表格底板->y()));
    模拟表格->setGeometry(0, 0, std::max(0, 表格底板->width() - 2), std::max(0, 表格底板->height() - 2));
    按钮3->move(client.width() - 按钮3->width() - 8, 按钮3->y());
    按钮2->move(按钮3->x() - 按钮2->width() - 20, 按钮2->y());
    按钮1->move(按钮2->x() - 按钮1->width() - 2, 按钮1->y());
}

// The 0 does not force printing: run_print_job still shows a preview when the setting PrintBefView
// is not zero.
void ReportPrintWindow::handle_print_click() { print_report(0); }
void ReportPrintWindow::handle_preview_click() { print_report(1); }
void ReportPrintWindow::handle_close_click() { close(); }

// "\Repfor\wisemodel" becomes "Repfor/wisemodel.grd". Leading slashes are removed so that the path
// is taken as relative to the program folder.
bool ReportPrintWindow::load_report_template(const std::string& path) {
    std::string relative = path;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    while (!relative.empty() && relative.front() == '/') relative.erase(0, 1);
    // Compared in lower case, so a name ending in ".GRD" does not get a second extension. A name
    // shorter than four characters is compared whole.
    std::string suffix = relative.size() >= 4 ? relative.substr(relative.size() - 4) : relative;
    std::transform(suffix.begin(), suffix.end(), suffix.begin(), [](unsigned char c) { return std::tolower(c); });
    if (suffix != ".grd") relative += ".grd";
    std::string error;
    if (表.load_template(platform::program_path(relative), &error)) {
        模拟表格->refresh();
        return true;
    }
    // The report is still built, on the simple built-in layout, and the
    // operator learns why it does not look as designed.
    platform::info_box(this, window_caption,
                       "您好，报表模板无法读取：\r\n" + error + "\r\n本次使用内置的简易模板，谢谢！");
    // The result is false although the table is usable: it tells that the designed template was
    // not read, not that the report cannot be built.
    表.load_template_text(built_in_report_template());
    模拟表格->refresh();
    return false;
}

// Grows the loaded template to the list's size. With the built-in template, a list of three
// columns and two rows turns one column and three rows into three columns and five rows: title,
// subtitle, headings, then the data. Each call appends rows, so a second fill needs the template
// loaded again first.
void ReportPrintWindow::fill_report_from_grid(QWidget* source_window, QTreeWidget* source_grid,
                                              const std::string& title, const std::string& subtitle, int border) {
    (void)source_window;  // the list itself is handed over; its window only owns it
    platform::process_events();
    // A list that shows its rows page by page is printed whole.
    fetch_all_rows(source_grid);
    // The printed report, its PDF and its job on the queue carry its title.
    表.set_document_name(title);
    // A marker is replaced only where it is the entire text of a cell; a longer text that merely
    // contains it stays as it is.
    for (int r = 1; r <= 表.row_count(); ++r) {
        for (int c = 1; c <= 表.column_count(); ++c) {
            if (表.cell_text(r, c) == "tabletitle") {
                表.set_cell_text(r, c, title);
                表.format_cell(r, c, 1, 1, 0);
            }
            if (表.cell_text(r, c) == "tabletime") {
                表.set_cell_text(r, c, subtitle);
                表.format_cell(r, c, 1, 1, 0);
            }
        }
    }
    表.whole_table(表.row_count(), 表.column_count());

    // Counted after fetch_all_rows, or a list that loads by pages would be cut short. Without a
    // source list both counts are 0, so the loops below do not touch the null pointer.
    const int source_columns = source_grid ? source_grid->columnCount() : 0;
    const int source_rows = source_grid ? source_grid->topLevelItemCount() : 0;
    // New columns go in behind the last one: a one-column template and a five-column list add
    // four, starting at position 2.
    表.insert_columns(表.column_count() + 1, source_columns - 表.column_count());
    for (int r = 1; r <= 表.row_count(); ++r) {
        platform::process_events();
        表.row_operation(r, 1, 表.column_count());
    }
    表.whole_table(表.row_count(), 表.column_count());

    // A border of 0 adds heavy lines on top of the normal ones; handle_created passes 1 and gets
    // the normal ones alone.
    auto border_row = [&](int row) {
        表.set_borders(row, 1, 表.column_count(), platform::border_all);
        if (border == 0) 表.set_heavy_borders(row, 1, 表.column_count());
    };
    // At this point the last row is still the template's own, the one that takes the headings.
    if (表.row_count() > 0) border_row(表.row_count());

    for (int k = 1; k <= source_columns; ++k) {
        platform::process_events();
        if (表.column_count() < k) 表.insert_columns(表.column_count() + 1, 1);
        // Table columns count from 1 and list columns from 0, hence k - 1. A list column 100 wide
        // becomes 400 in the table.
        表.set_column_width(k, source_grid->columnWidth(k - 1) * 4);
        // Headings must be written before the data loop, because row_count() names the heading row
        // only until the first data row is appended.
        表.set_cell_text(表.row_count(), k, ss(source_grid->headerItem()->text(k - 1)));
    }
    // Each row is appended first, so that row_count() then names the new row for its borders and
    // texts. Only top-level items are copied; child items would not be printed.
    for (int i = 0; i < source_rows; ++i) {
        platform::process_events();
        表.insert_row(表.row_count() + 1);
        border_row(表.row_count());
        const QTreeWidgetItem* item = source_grid->topLevelItem(i);
        for (int k = 1; k <= source_columns; ++k) 表.set_cell_text(表.row_count(), k, ss(item->text(k - 1)));
    }
    模拟表格->refresh();
}

// Touches neither the window nor its table, so it can be static. Missing keys fall back to the
// defaults given here, and the offsets are read from the section named after the report.
int ReportPrintWindow::read_print_settings(platform::PageSetup& setup, const std::string& report_name,
                                           bool with_offsets) {
    double top_offset = 0, left_offset = 0;
    if (with_offsets) {
        const std::string offsets = platform::program_path("tableprintset.ini");
        top_offset = core::text_to_number(platform::ini_read(offsets, report_name, "Topem", "0.00"));
        left_offset = core::text_to_number(platform::ini_read(offsets, report_name, "Leftm", "0.00"));
    }
    // The offset is added before the factor of 10, so both are in the same unit: the default 23
    // gives 230, and with an offset of -0.5 it gives 225. The offsets shift the top and left
    // margins; bottom and right get 0.
    auto margin = [](const std::string& key, double offset) {
        return integer_part((core::text_to_number(sysset(key, "23")) + offset) * 10);
    };
    setup.top_margin = margin("TopMargin", top_offset);
    setup.bottom_margin = margin("BottomMargin", 0);
    setup.left_margin = margin("LeftMargin", left_offset);
    setup.right_margin = margin("RightMargin", 0);
    setup.paper_type = sysset_int("PaperType", "0");
    setup.orientation = sysset_int("PaperOrient", "0");
    setup.page_numbering = sysset_int("PageNum", "0");
    setup.page_mode = sysset_int("PageMode", "0");
    setup.print_scale = sysset_int("PrintScale", "0");
    // Above ten times the size: the default 0 (fit to the page). The largest
    // template font (200 points) then prints at 2000 points at most; scales
    // far beyond that bring the font engine down.
    if (setup.print_scale > largest_print_scale) setup.print_scale = 0;
    setup.range_mode = sysset_int("RangeMode", "0");
    setup.range_end = sysset_int("End", "0");
    setup.lines_per_page = sysset_int("LinesPrePage", "0");
    setup.copies = sysset_int("PrintCopies", "1");
    if (setup.copies < fewest_copies || setup.copies > most_copies) setup.copies = 1;
    setup.first_page_number = sysset_int("FirstPageNum", "1");
    // More than six digits either way: the default 1. Page numbers stay
    // short enough for the footer, and the last page's number, the first
    // plus the page count, stays far within the range of int.
    if (setup.first_page_number < -largest_first_page_number || setup.first_page_number > largest_first_page_number)
        setup.first_page_number = 1;
    setup.range_begin = sysset_int("Begin", "1");
    setup.auto_fill = sysset_flag("AutoFill");
    setup.print_into_file = sysset_flag("IsPrintIntoFile");
    setup.auto_add_lines = sysset_flag("AutoAddLine");
    setup.file_name = sysset("PrintFileName", "");
    return sysset_int("ShowDefaltBox", "0") == 1 ? 1 : 0;
}

// Settings come first and arguments second, so an argument that is passed wins. print_report
// passes the combo box's choice of orientation, which thereby replaces the stored one.
std::string ReportPrintWindow::run_print_job(platform::PrintTable& table, platform::PrintTableGrid* grid,
                                             int orientation, int auto_add_lines, int preview, int* previewed,
                                             const std::string& report_name) {
    platform::PageSetup setup;
    platform::process_events();
    const int first = read_print_settings(setup, {}, false);
    // Fills every field again, so the values from this pass, offsets included, are the ones
    // applied to the table.
    const int second = read_print_settings(setup, report_name, true);
    const int pre_print = report_name.empty() ? first : second;
    bool show_preview = !core::is_zero(core::text_to_number(sysset("PrintBefView", "0")));
    // Orientation accepts 0 as a real choice, so anything from 0 up overrides. The next two
    // arguments act on 1 alone: a 0 does not switch off what the settings have switched on.
    if (orientation >= 0) setup.orientation = orientation;
    if (auto_add_lines == 1) setup.auto_add_lines = 1;
    if (preview == 1) show_preview = true;
    // Has to come before the refresh and the output, so that grid, preview and print all use the
    // new setup.
    table.apply_page_setup(setup);
    if (grid) grid->refresh();
    if (show_preview) {
        // Set because the empty text returned after a preview looks the same as a successful
        // print. It is not cleared on the other path, so the caller has to start it at 0.
        if (previewed) *previewed = 1;
        table.preview(this);
        return {};
    }
    return table.print(this, pre_print == 1);
}

void ReportPrintWindow::print_report(int preview) {
    platform::process_events();
    int previewed = 0;
    const std::string error = run_print_job(表, 模拟表格, 纸张方向->currentIndex(), -1, preview, &previewed);
    // A preview ends without a message; the empty error would otherwise be reported as a finished
    // print.
    if (previewed) return;
    if (!error.empty()) {
        platform::info_box(this, result_title, "表单打印失败！错误：\r\n" + error);
    } else if (!表.last_output_file().empty()) {
        // Without a printer queue the report went into a file: say where.
        platform::info_box(this, result_title, "表单打印成功！\r\n已保存为文件：" + 表.last_output_file());
    } else {
        platform::info_box(this, result_title, "表单打印成功！");
    }
}

// Makes the same window reachable in two ways: through core::open_report_print, which needs the
// opener set here, and by its name through the window registry.
void register_report_print_windows() {
    core::set_report_print_opener(&open_report_print_window);
    core::register_window("ReportPrintWindow", core::modal_opener<ReportPrintWindow>());
}

}  // namespace backoffice
