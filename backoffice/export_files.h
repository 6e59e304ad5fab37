// The files of a table export, without a database: the program's own
// export file, and the server's export that older backups hold. Backup
// writes the first, restore reads both (backoffice/data_maintenance.h).
//
// Table export file "<table>.txt", UTF-8, one record per line, fields
// separated by a tab:
//   PLATTERO-TABLE<TAB>2
//   SET<TAB><name of the backup set the file belongs to>
//   TABLE<TAB><table name>
//   COLUMNS<TAB><column>...
//   ROW<TAB><field>...          (one per row, in ID order)
//   END<TAB><number of rows>
// Each field is a kind letter followed by its text: N null (no text), T text,
// I integer, D decimal, F floating-point number, A date (2012-3-5), S stamp
// (2012-03-05 14:07:09). In the text a backslash is written "\\", a tab
// "\t", a line feed "\n" and a carriage return "\r". A file that breaks any
// of these rules, names a column the table does not have, or whose row count
// differs from its END line is damaged and is not loaded. Files of older
// backups begin "PLATTERO-TABLE<TAB>1" and have no SET line; they are read
// as well.
//
// A backup set: the 24 table files of one moment and, written last, the set
// file "plattero-backup-set.txt" naming the set and, per table, its file's
// rows and size in bytes:
//   PLATTERO-SET<TAB>1
//   SET<TAB><name>
//   FILE<TAB><table><TAB><rows><TAB><bytes>     (one per table)
//   END<TAB><number of FILE lines>
// Restore loads a set only when every file matches the set file.
//
// Restore also reads a table that has no "<table>.txt" but a "<table>.sql"
// in the default text form of the server's table export statement (tab
// between fields, "\N" for NULL, backslash escapes, one row per line, the
// table's columns in order), as older backups of MySQL account sets hold
// them; it is loaded all or nothing like the program's own files.
#pragma once

#include <QByteArray>
#include <string>
#include <string_view>
#include <vector>

#include "platform/database.h"

namespace backoffice::export_files {

// The kind letter of a field (N, T, I, D, F, A or S); bytes are written as text.
char kind_letter(platform::FieldValue::Kind kind);
// Appends the text with backslash, tab, line feed and carriage return escaped.
void append_escaped(std::string& out, const std::string& text);
// The text of an escaped field; false on a backslash that starts no escape.
bool unescape(std::string_view text, std::string& out);

// A field's text as a value of the kind its column or its letter names;
// false when it does not read as that kind. Numbers read the same under
// every locale. The text may be moved into the value.
bool typed_value(platform::FieldValue::Kind kind, std::string& text, platform::DbValue& value);
// One exported field (kind letter and escaped text) back as the value to
// bind; false when it breaks the format. text is scratch space.
bool field_value(std::string_view field, std::string& text, platform::DbValue& value);

// The set file of a backup folder.
inline constexpr const char* set_file_name = "plattero-backup-set.txt";

struct SetEntry {
    std::string table;
    size_t rows = 0;
    long long bytes = 0;
};
struct BackupSet {
    std::string name;
    std::vector<SetEntry> files;
    const SetEntry* find(const std::string& table) const;
};
std::string set_file_text(const BackupSet& set);
// False with the reason when the file cannot be read or breaks the format.
bool read_set_file(const std::string& path, BackupSet& set, std::string& error);

// A new set's name: the moment (UTC) and a random part, so that two sets
// never share one.
std::string new_set_name();

// Writes the file and has it on the disk before returning (written, synced,
// closed); false with the reason. Folder: its entries (renames, removals)
// on the disk.
bool write_file_synced(const std::string& path, const std::string& content, std::string& error);
bool sync_folder(const std::string& folder);

// A table's rows as read from a file, ready to be written.
struct ExportFile {
    std::vector<std::string> columns;
    platform::DbParams values;  // the rows one after the other, a value per column
    size_t rows = 0;
};

// The program's export file of a table read row by row, for a caller that
// keeps the rows in a form of its own: the file is damaged when open or
// any next says so, and only then.
class ExportFileReader {
public:
    // Reads the whole file and checks its head. known: the table's columns
    // as the database spells them; the file's columns are matched to them
    // ignoring case. False with the reason when it is no export of the
    // table or names a column the table does not have (or one twice).
    bool open(const std::string& table, const std::string& path, const std::vector<std::string>& known,
              std::string& error);
    // The file's columns as the database spells them, in the file's order.
    const std::vector<std::string>& columns() const { return columns_; }
    // The set the file names ("" for a file of an older backup).
    const std::string& set_name() const { return set_name_; }
    // The file's size in bytes.
    long long bytes() const { return bytes_.size(); }
    // Back to the first row, to read the rows once more.
    void rewind();
    // The number of row lines: the rows, unless the file is damaged.
    size_t row_lines() const;

    enum class Next { row, end, damaged };
    // The next row's values, one per column (row: the values; its earlier
    // content is replaced); end after the last row once the END line's
    // count matches the rows read; damaged with the reason in error.
    Next next(platform::DbParams& row, std::string& error);

private:
    QByteArray bytes_;
    std::vector<std::string> columns_;
    std::string set_name_;
    size_t rows_start_ = 0, end_line_ = 0, pos_ = 0, line_ = 4, first_line_ = 4, rows_ = 0;
    std::string text_;  // scratch space of the fields
};

// Reads the program's export file of the table. known: the table's columns
// as the database spells them; the file's columns are matched to them
// ignoring case. False with the reason when the file is damaged.
bool read_export_file(const std::string& table, const std::string& path, const std::vector<std::string>& known,
                      ExportFile& out, std::string& error);
// Reads the server's export of a table with these columns (in the table's
// order) whose values read as these kinds. False with the reason when the
// file is damaged or a field does not fit its column.
bool read_server_export(const std::string& path, const std::vector<std::string>& columns,
                        const std::vector<platform::FieldValue::Kind>& kinds, ExportFile& out, std::string& error);

}  // namespace backoffice::export_files
