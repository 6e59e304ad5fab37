// Report templates (Repfor/*.grd): reading, then the report window's table
// operations over the whole table.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/table_printer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Called for its side effect: the application object must exist before the table is built; the
    // returned path is not needed.
    fuzz::scratch_folder();
    platform::PrintTable table;
    std::string error;
    // Bytes that do not load as a template end the run here, so the operations below meet loaded
    // tables only.
    if (!table.load_template_text(std::string(reinterpret_cast<const char*>(data), size), &error, "t.grd")) return 0;
    const int columns = table.column_count();
    table.whole_table(table.row_count(), columns);
    table.insert_columns(columns + 1, 2);
    for (int r = 1; r <= table.row_count(); ++r) {
        table.row_operation(r, 1, table.column_count());
        for (int c = 1; c <= table.column_count(); ++c) {
            if (table.cell_text(r, c) == "tabletitle") table.set_cell_text(r, c, "标题");
            table.cell_format(r, c);
        }
    }
    // row_count() + 1 lies just past the last row, so with 3 rows the new one is row 4.
    table.insert_row(table.row_count() + 1);
    table.set_borders(table.row_count(), 1, table.column_count(), 63);
    return 0;
}
