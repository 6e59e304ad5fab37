// "打印报表": prints the report-style list of another window as a report.
// The window named in the report request (core::report_title,
// report_subtitle, report_source_window, report_source_grid) is loaded into
// a print table built from the template Repfor/wisemodel.grd: the title and
// subtitle go into the template's "tabletitle" and "tabletime" cells, the
// list's column titles into its last row, and one bordered row follows per
// list row. Page setup comes from sysset.ini ([ReportPrintSet]) and
// tableprintset.ini; the table is printed or previewed.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "platform/database.h"
#include "platform/table_printer.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QWidget;

namespace backoffice {

class ReportPrintWindow : public QDialog {
    Q_OBJECT
public:
    explicit ReportPrintWindow(QWidget* parent = nullptr);
    ~ReportPrintWindow() override;

    QLabel* 标签1 = nullptr;
    QComboBox* 纸张方向 = nullptr;
    QPushButton* 按钮1 = nullptr;  // print
    QPushButton* 按钮2 = nullptr;  // preview
    QPushButton* 按钮3 = nullptr;  // close
    QWidget* 表格底板 = nullptr;
    platform::PrintTableGrid* 模拟表格 = nullptr;
    platform::PrintTableModel* 表格通用提供者 = nullptr;
    platform::PrintTable 表;

    void handle_created();
    void handle_resized();
    void handle_print_click();
    void handle_preview_click();
    void handle_close_click();

    // Loads the template at the path below the program folder (".grd" is
    // added when missing). A template that cannot be read is reported and
    // replaced by the built-in one, so that the report is still printed.
    bool load_report_template(const std::string& path);
    // Fills the print table from the list; border 0 draws the outer lines
    // of every bordered row heavier.
    void fill_report_from_grid(QWidget* source_window, QTreeWidget* source_grid, const std::string& title,
                               const std::string& subtitle, int border);
    void print_report(int preview);
    // Prints or previews the table. Arguments passed as -1 are "not passed".
    // Gives the error text, empty on success or after a preview.
    std::string run_print_job(platform::PrintTable& table, platform::PrintTableGrid* grid, int orientation = -1,
                              int auto_add_lines = -1, int preview = -1, int* previewed = nullptr,
                              const std::string& report_name = {});
    // Reads every page-setup key into `setup`; gives the pre-print flag
    // (ShowDefaltBox).
    static int read_print_settings(platform::PageSetup& setup, const std::string& report_name, bool with_offsets);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::unique_ptr<platform::Database> 外部数据库;
};

// The template used when Repfor/wisemodel.grd cannot be read.
const std::string& built_in_report_template();

// Registers ReportPrintWindow and hands core::open_report_print its opener.
void register_report_print_windows();

}  // namespace backoffice
