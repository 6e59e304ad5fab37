// The restore's readers: the program's own export "<table>.txt" and the
// server's table export "<table>.sql" of one table.
#include <cstdint>
#include <string>
#include <vector>

#include "backoffice/export_files.h"
#include "fuzz/fuzz_support.h"

using Kind = platform::FieldValue::Kind;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<std::string> columns = {"ID", "NUMER", "USERNAME", "AMOUNT", "PRICE", "BODATE", "CREATETIME"};
    // Runs parallel to columns by position, so AMOUNT is read as Decimal and BODATE as Date; a
    // column added above needs its kind here.
    static const std::vector<Kind> kinds = {Kind::Integer, Kind::Text, Kind::Text, Kind::Decimal,
                                            Kind::Double, Kind::Date, Kind::Timestamp};
    const std::string path = fuzz::write_input("list_drinks_num.txt", data, size);
    backoffice::export_files::ExportFile file;
    std::string error;
    // values is one flat list, row after row: 2 rows of 7 columns must give 14 values, or the run
    // traps. A refused file is no failure.
    if (backoffice::export_files::read_export_file("list_drinks_num", path, columns, file, error) &&
        file.values.size() != file.rows * file.columns.size())
        __builtin_trap();
    // The second reader gets the full column list, so its count is tested against columns, not
    // file.columns.
    if (backoffice::export_files::read_server_export(path, columns, kinds, file, error) &&
        file.values.size() != file.rows * columns.size())
        __builtin_trap();
    return 0;
}
