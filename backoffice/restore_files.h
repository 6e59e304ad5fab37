// The readers of the two kinds of file a restore reads into a table: the
// program's own export "<table>.txt" and the server's table export
// "<table>.sql" (their formats are described beside the readers). Both read
// the whole file before anything is written, and refuse a damaged one with
// the reason in `error`.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/database.h"

namespace backoffice {

// The rows of an export file as values to bind.
struct ExportFile {
    std::vector<std::string> columns;
    platform::DbParams values;  // the rows one after the other, a value per column
    std::size_t rows = 0;
};

// The program's own export of `table`; only columns among `known` (the
// table's columns) are accepted, spelled as `known` spells them.
bool read_export_file(const std::string& table, const std::string& path, const std::vector<std::string>& known,
                      ExportFile& out, std::string& error);

// The server's export of a table whose columns and their kinds are given.
bool read_server_export(const std::string& path, const std::vector<std::string>& columns,
                        const std::vector<platform::FieldValue::Kind>& kinds, ExportFile& out, std::string& error);

}  // namespace backoffice
