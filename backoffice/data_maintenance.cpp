#include "backoffice/data_maintenance.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <charconv>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

#include "backoffice/export_files.h"
#include "core/database_connection.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/program_settings.h"
#include "core/shared_services.h"
#include "core/text_cipher.h"
#include "core/user_rights.h"
#include "platform/ui.h"

namespace backoffice {

using namespace export_files;
using platform::Database;
using platform::DbParams;
using platform::DbValue;
using platform::FieldValue;
using platform::MessageAnswer;
using platform::MessageIcon;
using platform::qs;
using platform::ss;

namespace {

constexpr const char* backup_title = "数据备份";
constexpr const char* restore_title = "数据恢复";
constexpr const char* initialise_title = "数据初始化";
// The extension decides the reader on restore: .txt goes to import_table and .sql to
// import_server_export, so files of both formats can lie in one folder.
constexpr const char* export_extension = ".txt";
constexpr const char* server_export_extension = ".sql";
constexpr const char* mdb_filter = "数据文件（*.mdb）(*.mdb)";
constexpr const char* dbf_filter = "数据文件（*.dbf）(*.dbf)";
// Both administrator rows carry this number, the user and the user type alike.
constexpr const char* administrator_number = "201200000000";

// The table's column names as the database spells them, in the table's
// order, and the kind each column's values read as.
bool table_columns(Database& db, const std::string& table, std::vector<std::string>& columns, std::string& error,
                   std::vector<FieldValue::Kind>* kinds = nullptr) {
    // The condition is false for each row, so the result brings the column descriptions without
    // reading any data.
    auto rs = db.query("select * from [" + table + "] where 1=0;");
    if (rs->failed()) {
        error = db.last_error();
        return false;
    }
    columns.clear();
    if (kinds) kinds->clear();
    // Recordset columns count from 1. The two vectors are filled in step, so kinds[i] belongs to
    // columns[i], which server_formatted_rows and read_server_export depend on.
    for (int i = 1; i <= rs->column_count(); ++i) {
        columns.push_back(rs->column_name(i));
        if (kinds) kinds->push_back(rs->column_kind(i));
    }
    rs->close_recordset();
    if (columns.empty()) error = "the table has no columns";
    return !columns.empty();
}

// A value as an element of a PostgreSQL array literal: NULL bare, anything
// else in double quotes (dates and stamps zero padded, numbers in the C
// locale's form).
void append_array_element(std::string& out, const DbValue& value) {
    char buffer[64];
    switch (value.kind()) {
        case DbValue::Kind::Null: out += "NULL"; return;
        case DbValue::Kind::Integer: out += std::to_string(value.integer_value()); return;
        case DbValue::Kind::Double: {
            // This form of to_chars gives the shortest text that reads back as the same double, at
            // most a few dozen characters, so the buffer is large enough.
            const auto result = std::to_chars(buffer, buffer + sizeof buffer, value.double_value());
            out += '"';
            out.append(buffer, result.ptr);
            out += '"';
            return;
        }
        case DbValue::Kind::Date:
            std::snprintf(buffer, sizeof buffer, "\"%04d-%02d-%02d\"", value.year(), value.month(), value.day());
            out += buffer;
            return;
        case DbValue::Kind::Timestamp:
            std::snprintf(buffer, sizeof buffer, "\"%04d-%02d-%02d %02d:%02d:%02d\"", value.year(), value.month(),
                          value.day(), value.hour(), value.minute(), value.second());
            out += buffer;
            return;
        case DbValue::Kind::Text:
        // Decimals go out as their text, with no detour through double.
        case DbValue::Kind::Decimal: break;
    }
    out += '"';
    // Inside the quotes only the quote and the backslash need a backslash. Commas and braces are
    // plain there, and a text that reads NULL stays a text because only the bare word means NULL.
    for (char c : value.text_value()) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
}

// PostgreSQL: each statement takes thousands of rows as one array literal
// per column, unnested by the server into the table's columns, so that the
// rows cost neither a round trip nor a statement each.
class ColumnArrays {
public:
    static constexpr size_t rows_per_statement = 20000;

    explicit ColumnArrays(size_t width) : width_(width) {}

    // One row: width values.
    void add_row(const DbValue* row) {
        if (rows_ % rows_per_statement == 0) statements_.emplace_back(width_, std::string(1, '{'));
        auto& arrays = statements_.back();
        const bool first = rows_ % rows_per_statement == 0;
        for (size_t c = 0; c < width_; ++c) {
            if (!first) arrays[c] += ',';
            append_array_element(arrays[c], row[c]);
        }
        ++rows_;
    }
    // Per statement, the array literal of each column (no row is added
    // after this).
    const std::vector<std::vector<std::string>>& statements() {
        if (!closed_)
            for (auto& arrays : statements_)
                for (auto& array : arrays) array += '}';
        closed_ = true;
        return statements_;
    }
    size_t rows() const { return rows_; }

private:
    size_t width_;
    size_t rows_ = 0;
    bool closed_ = false;
    std::vector<std::vector<std::string>> statements_;
};

// Gives the next row's values, one per column, into row; false with the
// reason in error when the source has no row left or is damaged.
using NextRow = std::function<bool(DbParams& row, std::string& error)>;

// PostgreSQL: the statement that inserts the rows of one array per column.
// The arrays are of the columns' types without their sizes (the array type
// written "<type> array": brackets in statements are identifier quotes):
// the insert itself then refuses a text that is too long, as a row-by-row
// insert would.
std::optional<std::string> unnest_statement(Database& db, const std::string& table,
                                            const std::vector<std::string>& columns, std::string& error) {
    std::map<std::string, std::string> types;
    auto rs = db.query("select [column_name] as [N], [data_type] as [T] from [information_schema].[columns] "
                       "where [table_schema] = current_schema() and [table_name] = ?;",
                       {DbValue::text(table)});
    if (rs->failed()) {
        error = db.last_error();
        return std::nullopt;
    }
    for (; !rs->is_after_last(); rs->move_next()) types[rs->field(1).text()] = rs->field(2).text();
    rs->close_recordset();
    std::string names;
    std::string casts;
    for (const auto& column : columns) {
        const auto type = types.find(column);
        if (type == types.end()) {
            error = "no type for the column " + column;
            return std::nullopt;
        }
        names += (names.empty() ? "[" : ",[") + column + "]";
        casts += (casts.empty() ? "cast(? as " : ",cast(? as ") + type->second + " array)";
    }
    return "insert into [" + table + "] (" + names + ") select * from unnest(" + casts + ");";
}

// Writes that many rows taken from next with bound parameter arrays: many
// rows per driver call, and on SQLite many rows per statement too (its
// driver prepares the statement again for each parameter set). The rows are
// read as they are written, so that no more than one call's values are held
// at once. (PostgreSQL's rows go in as array literals: write_arrays.)
bool write_rows(Database& db, const std::string& table, const std::vector<std::string>& columns, size_t rows,
                const NextRow& next, std::string& error) {
    const size_t width = columns.size();
    if (width == 0 || rows == 0) return true;
    DbParams row;
    std::string names;
    std::string marks = "(";
    for (const auto& column : columns) {
        names += (names.empty() ? "[" : ",[") + column + "]";
        marks += marks.size() == 1 ? "?" : ",?";
    }
    marks += ")";
    auto statement = [&](size_t rows_in_statement) {
        std::string sql = "insert into [" + table + "] (" + names + ") values ";
        for (size_t r = 0; r < rows_in_statement; ++r) sql += (r ? "," : "") + marks;
        return sql + ";";
    };
    const bool sqlite = db.dbms_name() == "SQLite";
    const size_t per_statement = sqlite ? std::max<size_t>(1, std::min<size_t>(50, 900 / width)) : 1;
    const size_t per_call = sqlite ? 40 : 1000;
    const std::string full = statement(per_statement);
    DbParams chunk;
    auto take = [&](size_t count) {
        chunk.clear();
        for (size_t r = 0; r < count; ++r) {
            if (!next(row, error)) return false;
            for (auto& value : row) chunk.push_back(std::move(value));
        }
        return true;
    };
    size_t done = 0;
    while (rows - done >= per_statement) {
        const size_t sets = std::min(per_call, (rows - done) / per_statement);
        if (!take(sets * per_statement)) return false;
        if (!db.execute_sets(full, per_statement * width, chunk)) {
            error = db.last_error();
            return false;
        }
        done += sets * per_statement;
    }
    if (done < rows) {
        if (!take(rows - done)) return false;
        if (!db.execute_sets(statement(rows - done), (rows - done) * width, chunk)) {
            error = db.last_error();
            return false;
        }
    }
    return true;
}

// PostgreSQL: writes the rows held as array literals (kept: a transaction
// run again writes them again).
bool write_arrays(Database& db, const std::string& table, const std::vector<std::string>& columns,
                  ColumnArrays& arrays, std::string& error) {
    if (arrays.rows() == 0) return true;
    const auto statement = unnest_statement(db, table, columns, error);
    if (!statement) return false;
    DbParams params(columns.size());
    for (const auto& literals : arrays.statements()) {
        for (size_t c = 0; c < columns.size(); ++c) params[c] = DbValue::text(literals[c]);
        if (!db.execute(*statement, params)) {
            error = db.last_error();
            return false;
        }
    }
    return true;
}

// The table holds exactly that many rows: no driver dropped a row unseen.
bool has_rows(Database& db, const std::string& table, size_t rows, std::string& error) {
    auto count = db.query("select count(*) as [N] from [" + table + "];");
    if (count->failed()) {
        error = db.last_error();
        return false;
    }
    // Compares the texts of the two counts. replace_rows calls this before it commits, so a
    // difference still leads to a rollback.
    if (count->read_field("N").text() != std::to_string(rows)) {
        error = "the table holds " + count->read_field("N").text() + " rows instead of " + std::to_string(rows);
        return false;
    }
    return true;
}

// After rows were written with their own keys, PostgreSQL's key sequence
// must move past the highest key, or the next insert would repeat one. A
// sequence is not part of the transaction (a rollback leaves it where it was
// moved), so it only ever moves forward: past the restored keys and past
// every key it has handed out already.
bool move_key_sequence(Database& db, const std::string& table, std::string& error) {
    if (db.dbms_name() != "PostgreSQL") return true;
    auto top = db.query("select max([ID]) as [M] from [" + table + "];");
    if (top->failed()) {
        error = db.last_error();
        return false;
    }
    const long long next = static_cast<long long>(top->read_field("M").number()) + 1;
    top->close_recordset();
    auto set = db.query("select setval(pg_get_serial_sequence(?,?), greatest(?, nextval(pg_get_serial_sequence(?,?))), "
                        "false) as [V];",
                        {DbValue::text(table), DbValue::text("ID"), DbValue::integer(next), DbValue::text(table),
                         DbValue::text("ID")});
    if (set->failed()) {
        error = db.last_error();
        return false;
    }
    set->close_recordset();
    return true;
}

std::string join_names(const std::vector<std::string>& names) {
    std::string joined;
    for (const auto& n : names) joined += (joined.empty() ? "" : "、") + n;
    return joined;
}

// Lets callers append a file name directly. An empty folder stays empty, so a cancelled choice
// does not turn into "/", the root folder.
std::string with_slash(std::string folder) {
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    return folder;
}

// Copies a file so that the target is replaced only by a complete copy.
bool copy_file_over(const std::string& source, const std::string& target) {
    if (!QFileInfo::exists(qs(source))) return false;
    const QString part = qs(target + ".part");
    // QFile::copy does not overwrite, so a part file left by an earlier attempt would make the
    // copy fail.
    QFile::remove(part);
    if (!QFile::copy(qs(source), part)) return false;
    // QFile::rename does not replace an existing file either, so the target has to go first. This
    // happens only after the copy is complete; until then a failure leaves the target as it was.
    if (QFile::exists(qs(target)) && !QFile::remove(qs(target))) {
        QFile::remove(part);
        return false;
    }
    return QFile::rename(part, qs(target));
}

// The database name goes into the SQL Server statements as an identifier;
// one that holds a quote or bracket of any kind is refused.
bool safe_identifier(const std::string& name) {
    if (name.empty()) return false;
    // The bytes are compared unsigned: as signed values, the UTF-8 bytes of a Chinese name would
    // be negative, count as control characters and be refused.
    for (unsigned char c : name)
        if (c < 0x20 || c == '[' || c == ']' || c == '"' || c == '`' || c == '\'') return false;
    return true;
}

// Returns true when the operation must stop, having already told the user why; callers return
// without a message of their own.
bool product_unavailable(QWidget* owner, int product, const char* title, const char* what) {
    if (product != core::product_oracle && product != core::product_db2) return false;
    platform::info_box(owner, title,
                       std::string("您好，当前帐套的数据库类型不支持") + what + "，数据未作任何改动，谢谢！");
    return true;
}

// These products are backed up table by table through export_table; the other branches of
// backup_data and restore_data handle the database as a whole.
bool is_export_product(int product) {
    return product == core::product_mysql || product == core::product_custom || product == core::product_postgresql;
}

bool is_known_product(int product) { return product >= 0 && product <= 7; }

// The last statement was refused for want of a right of the database user
// (MariaDB/MySQL access denied, PostgreSQL insufficient privilege).
bool is_access_denied(const Database& db) {
    const long native = db.last_native_error();
    return native == 1044 || native == 1142 || native == 1227 || db.last_sqlstate() == "42501";
}

}  // namespace

// ------------------------------------------------------------ public

const std::vector<std::string>& maintenance_tables() {
    // Shared by backup, restore and initialisation, so a table added here takes part in all three.
    // It needs a column ID, by which export_table sorts and from which move_key_sequence takes the
    // highest key. The names go into statements between brackets as they stand.
    static const std::vector<std::string> tables = {
        "list_booking_desk", "list_booking_desk_add", "list_booking_desk_grd", "list_buysh_opgi",
        "list_buyshop_cate", "list_dishes",           "list_dishes_cate",      "list_dishes_unit",
        "list_drinks",       "list_drinks_buy",       "list_drinks_cate",      "list_drinks_num",
        "list_maninfo",      "list_member",           "list_member_cate",      "list_member_grad",
        "list_member_grd",   "list_post_cate",        "list_shopgi_num",       "list_shopgi_num_grd",
        "list_system_info",  "list_user_info",        "list_user_type",        "list_xedesk_cate"};
    return tables;
}

// Doubles each single quote, as SQL wants it inside a literal: it's becomes 'it''s'. Used for the
// file paths in the SQL Server statements.
std::string quoted_literal(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

namespace {

// PostgreSQL: the server writes each row's line of the export file itself,
// so that a row reaches the driver as one field instead of one per column
// (the driver's cost per field is most of an export's time). The forms are
// those the database object reads: texts escaped, decimals without trailing
// zeros, dates unpadded, stamps padded. False when the table has a column of
// another kind or the server cannot form the lines; the caller then reads
// the fields.
bool server_formatted_rows(Database& db, const std::string& table, const std::vector<std::string>& names,
                           const std::vector<FieldValue::Kind>& kinds, std::string& out, size_t& rows) {
    std::string line = "'ROW'";
    const std::string backslash = "chr(92)";
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string c = "[" + names[i] + "]";
        std::string field;
        switch (kinds[i]) {
            case FieldValue::Kind::Text:
                // The backslash is replaced first, in the innermost call. If it came later, it
                // would double the backslashes that the other replacements add, and a tab would be
                // read back as a backslash and a t. The result must match append_escaped.
                field = "'T' || replace(replace(replace(replace(" + c + ", " + backslash + ", " + backslash + " || " +
                        backslash + "), chr(9), " + backslash + " || 't'), chr(10), " + backslash +
                        " || 'n'), chr(13), " + backslash + " || 'r')";
                break;
            case FieldValue::Kind::Integer: field = "'I' || cast(" + c + " as text)"; break;
            case FieldValue::Kind::Decimal: field = "'D' || cast(trim_scale(" + c + ") as text)"; break;
            case FieldValue::Kind::Date: field = "'A' || to_char(" + c + ", 'FMYYYY-FMMM-FMDD')"; break;
            case FieldValue::Kind::Timestamp: field = "'S' || to_char(" + c + ", 'YYYY-MM-DD HH24:MI:SS')"; break;
            default: return false;
        }
        // In SQL, joining a letter with NULL gives NULL, so coalesce puts a plain N in place of
        // the whole field.
        line += " || chr(9) || coalesce(" + field + ", 'N')";
    }
    auto rs = db.query("select " + line + " as [L] from [" + table + "] order by [ID];");
    if (rs->failed()) return false;
    rows = 0;
    for (; !rs->is_after_last(); rs->move_next()) {
        // Lines are added to the caller's text as they arrive. When the recordset fails midway
        // this returns false with lines already added, and export_table cuts them off.
        out += rs->field(1).text();
        out += '\n';
        ++rows;
    }
    return !rs->failed();
}

}  // namespace

namespace {

// The text of a table's export file; a set name gives the file of that
// backup set, none the form of older backups.
bool export_text(Database& db, const std::string& table, const std::string& set_name, std::string& out,
                 size_t& rows, std::string& error) {
    std::vector<std::string> names;
    std::vector<FieldValue::Kind> kinds;
    if (!table_columns(db, table, names, error, &kinds)) return false;
    out = set_name.empty() ? "PLATTERO-TABLE\t1\n" : "PLATTERO-TABLE\t2\nSET\t" + set_name + "\n";
    out += "TABLE\t" + table + "\nCOLUMNS";
    for (const auto& name : names) out += "\t" + name;
    out += '\n';
    const size_t head = out.size();
    rows = 0;
    if (db.dbms_name() != "PostgreSQL" || !server_formatted_rows(db, table, names, kinds, out, rows)) {
        out.resize(head);
        rows = 0;
        auto rs = db.query("select * from [" + table + "] order by [ID];");
        if (rs->failed()) {
            error = db.last_error();
            return false;
        }
        const int columns = rs->column_count();
        for (; !rs->is_after_last(); rs->move_next()) {
            out += "ROW";
            for (int i = 1; i <= columns; ++i) {
                const FieldValue& value = rs->field(i);
                out += '\t';
                out += kind_letter(value.kind());
                if (!value.is_null()) append_escaped(out, value.text());
            }
            out += '\n';
            ++rows;
        }
        if (rs->failed()) {
            error = db.last_error();
            return false;
        }
        rs->close_recordset();
    }
    out += "END\t" + std::to_string(rows) + "\n";
    return true;
}

namespace fs = std::filesystem;

// The folders in which backups write their new sets before moving them
// into place: hidden subfolders of the chosen folder, on its file system.
constexpr const char* new_set_folder_prefix = ".plattero-new-set-";

void remove_new_set_folders(const fs::path& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(new_set_folder_prefix, 0) == 0) {
            std::error_code ignored;
            fs::remove_all(it->path(), ignored);
        }
    }
}

}  // namespace

bool export_table(Database& db, const std::string& table, const std::string& path, std::string& error) {
    std::string out;
    size_t rows = 0;
    if (!export_text(db, table, {}, out, rows, error)) return false;
    return write_file_synced(path, out, error);
}

bool write_backup_set(Database& db, const std::string& folder, std::string& failure) {
    failure.clear();
    const fs::path target = fs::path(folder);
    std::error_code ec;
    if (!fs::is_directory(target, ec)) {
        failure = "您好，所选文件夹不存在或无法打开，数据未作备份，请检查所选文件夹后重试，谢谢！";
        return false;
    }
    // What an earlier backup killed before its end left aside.
    remove_new_set_folders(target);
    BackupSet set;
    set.name = new_set_name();
    const fs::path aside = target / (new_set_folder_prefix + set.name);
    if (!fs::create_directory(aside, ec)) {
        failure = "您好，所选文件夹无法写入备份文件，数据未作备份，请检查所选文件夹后重试，谢谢！";
        return false;
    }
    auto give_up = [&] {
        std::error_code ignored;
        fs::remove_all(aside, ignored);
        return false;
    };

    // Every table read in one snapshot, so that the set is one moment of
    // the database while other workstations go on working.
    std::vector<std::string> failed;
    const bool read = platform::in_one_snapshot(db, true, false, [&] {
        for (const auto& table : maintenance_tables()) {
            std::string out, error;
            size_t rows = 0;
            if (!export_text(db, table, set.name, out, rows, error) ||
                !write_file_synced((aside / (table + export_extension)).string(), out, error)) {
                failed.push_back(table);
                continue;
            }
            set.files.push_back({table, rows, static_cast<long long>(out.size())});
        }
        return failed.empty();
    });
    if (!read) {
        if (failed.empty()) failed = maintenance_tables();
        failure = "您好，以下数据表未能备份：\r\n" + join_names(failed) +
                  "\r\n所选文件夹中原有的备份保持不变，请检查所选文件夹后重试，谢谢！";
        return give_up();
    }
    const std::string set_text = set_file_text(set);
    std::string error;
    if (!write_file_synced((aside / set_file_name).string(), set_text, error) || !sync_folder(aside.string())) {
        failure = "您好，备份清单文件未能写入，所选文件夹中原有的备份保持不变，请检查所选文件夹后重试，谢谢！";
        return give_up();
    }

    // Into place: first the old set file goes (from here on until the new
    // one is in place, the folder holds no set that restore would load),
    // then the table files, then the set file last.
    const fs::path set_path = target / set_file_name;
    fs::remove(set_path, ec);
    bool moved = !ec && sync_folder(target.string());
    for (const auto& table : maintenance_tables()) {
        if (!moved) break;
        fs::rename(aside / (table + export_extension), target / (table + export_extension), ec);
        moved = !ec;
    }
    moved = moved && sync_folder(target.string());
    if (moved) {
        fs::rename(aside / set_file_name, set_path, ec);
        moved = !ec && sync_folder(target.string());
    }
    give_up();
    if (!moved) {
        failure = "您好，备份文件未能全部移入所选文件夹，该文件夹中已没有完整的备份，请重新备份，谢谢！";
        return false;
    }
    return true;
}

namespace {

// One table of a restore: its rows checked in full before any table is
// touched, and read once more as they are written.
struct TableLoad {
    std::string table;
    std::vector<std::string> columns;
    size_t rows = 0;
    std::unique_ptr<ExportFileReader> reader;  // the program's own file
    ExportFile server;                         // else the server's export, held whole
    size_t next_server_row = 0;
    // PostgreSQL: the rows as the statements' array literals, formed while
    // the file is checked (then neither the file nor its values are kept);
    // the other engines read them once more as they are written.
    std::optional<ColumnArrays> arrays;

    void rewind() {
        if (reader) reader->rewind();
        next_server_row = 0;
    }
    bool next(DbParams& row, std::string& error) {
        if (reader) {
            if (reader->next(row, error) == ExportFileReader::Next::row) return true;
            if (error.empty()) error = "fewer rows than counted";
            return false;
        }
        const size_t width = server.columns.size();
        if (next_server_row >= server.rows) {
            error = "fewer rows than counted";
            return false;
        }
        const auto first = server.values.begin() + static_cast<std::ptrdiff_t>(next_server_row * width);
        row.assign(first, first + static_cast<std::ptrdiff_t>(width));
        ++next_server_row;
        return true;
    }
};

std::string refused(const std::string& reason) {
    return "您好，所选文件夹中的备份不完整或不一致：\r\n" + reason + "\r\n数据未作任何改动，谢谢！";
}

}  // namespace

RestoreOutcome restore_backup_set(Database& db, const std::string& folder, std::string& message) {
    message.clear();
    const fs::path source = fs::path(folder);
    std::error_code ec;
    const bool has_set_file = fs::exists(source / set_file_name, ec);
    BackupSet set;
    std::string error;
    if (has_set_file && !read_set_file((source / set_file_name).string(), set, error)) {
        message = refused(std::string("备份清单文件 ") + set_file_name + " 已损坏或无法读取");
        return RestoreOutcome::refused;
    }

    // Every file read and checked before any table is touched.
    const bool postgresql = db.dbms_name() == "PostgreSQL";
    std::vector<TableLoad> loads;
    std::vector<std::string> damaged;
    for (const auto& table : maintenance_tables()) {
        const fs::path own = source / (table + export_extension);
        const fs::path server_path = source / (table + server_export_extension);
        const bool has_own = fs::exists(own, ec);
        const SetEntry* entry = has_set_file ? set.find(table) : nullptr;
        if (has_set_file && (!entry || !has_own)) {
            message = refused(table + (entry ? "：备份文件缺失" : "：备份清单中没有这个数据表"));
            return RestoreOutcome::refused;
        }
        if (!has_own && !fs::exists(server_path, ec)) continue;
        TableLoad load;
        load.table = table;
        std::vector<std::string> known;
        std::vector<FieldValue::Kind> kinds;
        if (!table_columns(db, table, known, error, &kinds)) {
            damaged.push_back(table);
            continue;
        }
        if (has_own) {
            load.reader = std::make_unique<ExportFileReader>();
            if (!load.reader->open(table, own.string(), known, error)) {
                damaged.push_back(table);
                continue;
            }
            if (has_set_file && load.reader->set_name() != set.name) {
                message = refused(table + "：备份文件属于另一次备份");
                return RestoreOutcome::refused;
            }
            if (!has_set_file && !load.reader->set_name().empty()) {
                message = refused(table + std::string("：备份文件属于一次备份，但缺少备份清单文件 ") + set_file_name);
                return RestoreOutcome::refused;
            }
            DbParams row;
            ExportFileReader::Next next;
            if (postgresql) load.arrays.emplace(load.reader->columns().size());
            while ((next = load.reader->next(row, error)) == ExportFileReader::Next::row) {
                if (load.arrays) load.arrays->add_row(row.data());
                ++load.rows;
            }
            if (next == ExportFileReader::Next::damaged) {
                damaged.push_back(table);
                continue;
            }
            if (entry && load.rows != entry->rows) {
                message = refused(table + "：备份文件的行数与备份清单不符");
                return RestoreOutcome::refused;
            }
            if (entry && load.reader->bytes() != entry->bytes) {
                message = refused(table + "：备份文件的大小与备份清单不符");
                return RestoreOutcome::refused;
            }
            load.columns = load.reader->columns();
            if (load.arrays) load.reader.reset();
        } else {
            if (!read_server_export(server_path.string(), known, kinds, load.server, error)) {
                damaged.push_back(table);
                continue;
            }
            load.columns = load.server.columns;
            load.rows = load.server.rows;
            if (postgresql) {
                load.arrays.emplace(load.columns.size());
                for (size_t r = 0; r < load.rows; ++r) load.arrays->add_row(&load.server.values[r * load.columns.size()]);
                load.server = {};
            }
        }
        loads.push_back(std::move(load));
    }
    if (!damaged.empty()) {
        message = "您好，以下数据表的备份文件已损坏或无法读取：\r\n" + join_names(damaged) + "\r\n数据未作任何改动，谢谢！";
        return RestoreOutcome::refused;
    }
    if (loads.empty()) {
        message = "您好，所选文件夹中没有找到备份文件，数据未作任何改动，谢谢！";
        return RestoreOutcome::nothing_found;
    }

    // Every table replaced in one transaction: done, the database is the
    // backup; failed or interrupted, it is as it was. The tables are taken
    // first, all in the list's order (the order every operation visits
    // them in), so that other workstations' writes wait for the restore or
    // come before it.
    std::vector<std::string> tables;
    for (const auto& load : loads) tables.push_back(load.table);
    std::string failed_table;
    bool lock_refused = false;
    const bool ok = platform::in_one_transaction(db, true, false, [&] {
        failed_table.clear();
        error.clear();
        lock_refused = false;
        if (!db.lock_tables(tables)) {
            error = db.last_error();
            lock_refused = is_access_denied(db);
            return false;
        }
        for (auto& load : loads) {
            load.rewind();
            failed_table = load.table;
            // PostgreSQL empties a table inside a transaction far faster by
            // truncating it (undone by a rollback like a delete); elsewhere a
            // truncation would end the transaction.
            if (!(postgresql ? db.execute("truncate table [" + load.table + "];") : core::delete_rows(db, load.table))) {
                error = db.last_error();
                return false;
            }
            if (!(load.arrays ? write_arrays(db, load.table, load.columns, *load.arrays, error)
                              : write_rows(db, load.table, load.columns, load.rows,
                                           [&](DbParams& row, std::string& e) { return load.next(row, e); }, error)) ||
                !has_rows(db, load.table, load.rows, error) || !move_key_sequence(db, load.table, error))
                return false;
        }
        failed_table.clear();
        return true;
    });
    if (!ok && lock_refused) {
        message = "您好，当前帐套的数据库用户没有锁定数据表的权限，数据恢复未能完成，数据未作任何改动。\r\n"
                  "请为该用户授予锁定数据表（LOCK TABLES）的权限后重试，谢谢！";
        return RestoreOutcome::failed;
    }
    if (!ok) {
        message = failed_table.empty()
                      ? std::string("您好，数据恢复未能完成，数据未作任何改动，请稍后重试，谢谢！")
                      : "您好，数据表 " + failed_table + " 未能写入，数据恢复未能完成，数据未作任何改动，谢谢！";
        return RestoreOutcome::failed;
    }
    return RestoreOutcome::restored;
}

std::string choose_folder(QWidget* owner, int mode) {
    (void)mode;  // both callers want a folder of the file system
    // Cancelling gives an empty string, which the callers take as the end of the operation;
    // otherwise the result ends in a slash or backslash.
    const auto folder = platform::dialogs().choose_folder(owner, "请选择一个文件夹", {});
    if (!folder) return {};
    return with_slash(*folder);
}

// The program ends even when the new instance could not be started; the user is then asked to
// start it by hand.
void restart_program(QWidget* owner) {
    if (!platform::system().start_program(platform::program_file(), {}))
        platform::info_box(owner, core::system_title, "您好，程序未能重新启动，请再次运行本程序，谢谢！");
    platform::exit_program(0);
}

int backup_data(QWidget* owner, Database& db) {
    if (!core::check_current_right(db, core::right_data_operation, owner)) return 0;
    const int product = core::current_database_type;
    if (!is_known_product(product)) return 0;
    if (product_unavailable(owner, product, backup_title, "数据备份")) return 0;
    if (!platform::ask_yes_no(owner, backup_title, "您好，确定要立即备份数据库吗？", MessageIcon::Information)) return 0;

    std::string failure;
    if (is_export_product(product)) {
        const std::string folder = choose_folder(owner, 1);
        if (QString::fromStdString(folder).trimmed().isEmpty()) return 0;
        platform::process_events();
        write_backup_set(db, folder, failure);
    } else if (product == core::product_sqlserver) {
        const auto file = platform::dialogs().choose_save_file(owner, backup_title, {}, mdb_filter);
        if (!file) return 0;
        if (!safe_identifier(core::current_database_name) ||
            !db.execute("backup database [" + core::current_database_name + "] to disk=" + quoted_literal(*file) +
                        ";"))
            failure = "您好，数据库备份未能完成，请检查备份文件的位置后重试，谢谢！";
    } else {
        const bool access = product == core::product_access;
        const auto file =
            platform::dialogs().choose_save_file(owner, backup_title, {}, access ? mdb_filter : dbf_filter);
        if (!file) return 0;
        db.close();
        if (!copy_file_over(platform::program_path(access ? "data/datatable.mdb" : "data/datatable.dbf"), *file))
            failure = "您好，数据文件未能复制，请检查备份文件的位置后重试，谢谢！";
    }
    if (!failure.empty()) {
        platform::info_box(owner, backup_title, failure);
        // The Access and dBASE copies closed the connection; a restart opens it afresh.
        return db.is_open() ? 0 : 1;
    }
    platform::info_box(owner, backup_title, "您好，数据备份完成，现在重新启动！谢谢！");
    return 1;
}

int restore_data(QWidget* owner, Database& db) {
    if (!core::check_current_right(db, core::right_data_operation, owner)) return 0;
    const int product = core::current_database_type;
    if (!is_known_product(product)) return 0;
    if (product_unavailable(owner, product, restore_title, "数据恢复")) return 0;
    // 否 is the default: one Enter must not overwrite the database.
    if (!platform::ask_yes_no(owner, restore_title, "您好，此操作将覆盖原有数据！\r\n您确定要继续执行数据恢复操作吗？",
                              MessageIcon::Exclamation, MessageAnswer::No))
        return 0;

    if (is_export_product(product)) {
        const std::string folder = choose_folder(owner, 1);
        if (QString::fromStdString(folder).trimmed().isEmpty()) return 0;
        platform::process_events();
        std::string message;
        if (restore_backup_set(db, folder, message) != RestoreOutcome::restored) {
            platform::info_box(owner, restore_title, message);
            return 0;
        }
    } else if (product == core::product_sqlserver) {
        const auto file = platform::dialogs().choose_open_file(owner, restore_title, {}, mdb_filter);
        if (!file) return 0;
        if (!safe_identifier(core::current_database_name) ||
            !db.execute("restore database [" + core::current_database_name + "] from disk=" + quoted_literal(*file) +
                        " with replace;")) {
            platform::info_box(owner, restore_title, "您好，数据库未能恢复，仍保留原有数据，谢谢！");
            return 0;
        }
    } else {
        const bool access = product == core::product_access;
        const auto file =
            platform::dialogs().choose_open_file(owner, restore_title, {}, access ? mdb_filter : dbf_filter);
        if (!file) return 0;
        db.close();
        if (!copy_file_over(*file, platform::program_path(access ? "data/datatable.mdb" : "data/datatable.dbf"))) {
            platform::info_box(owner, restore_title, "您好，数据文件未能复制，仍保留原有数据，现在重新启动！谢谢！");
            return 1;
        }
    }
    platform::info_box(owner, restore_title, "您好，数据恢复完成，现在重新启动！谢谢！");
    return 1;
}

// Gives an emptied database its first user and the matching user type. The two rows belong
// together: USERTYPE in the first equals CATEGORY in the second. The second is inserted only if
// the first succeeded, and undoing a half-done pair is left to the caller's transaction.
bool insert_administrator_rows(Database& db) {
    const DbValue stamp = DbValue::timestamp(core::format_datetime(platform::now()));
    const std::string password = core::encipher_text(core::initial_admin_password(), core::text_cipher_key());
    return core::insert_row(db, "list_user_info",
                            {{"NUMER", administrator_number}, {"USERNAME", core::administrator_type},
                             {"USERPASS", password}, {"USERTYPE", core::administrator_type},
                             {"CREATER", core::administrator_type}, {"CREATETIME", stamp}}) &&
           core::insert_row(db, "list_user_type",
                            {{"NUMER", administrator_number}, {"CATEGORY", core::administrator_type},
                             {"UVIELY", "Y"}, {"UEDGE", "Y"}, {"UFIND", "Y"}, {"UDATAOS", "Y"}, {"UMAUSER", "Y"},
                             {"CREATER", core::administrator_type}, {"CREATETIME", stamp}});
}

int initialise_data(QWidget* owner, Database& db) {
    if (!core::check_current_right(db, core::right_data_operation, owner)) return 0;
    if (!platform::ask_yes_no(owner, initialise_title, "您好，此操作将清空全部数据！\r\n您确定要继续执行初始化操作吗？",
                              MessageIcon::Exclamation, MessageAnswer::No))
        return 0;
    // One transaction: done, only the administrator rows are left; failed,
    // every table is as it was.
    const bool ok = platform::in_one_transaction(db, true, false, [&] {
        if (!db.lock_tables(maintenance_tables())) return false;
        for (const auto& table : maintenance_tables())
            if (!core::delete_rows(db, table)) return false;
        return insert_administrator_rows(db);
    });
    if (!ok) {
        platform::info_box(owner, initialise_title, "您好，数据初始化未能完成，数据保持原样，谢谢！");
        return 0;
    }
    platform::info_box(owner, initialise_title, "您好，数据初始化完成，现在重新启动！谢谢！");
    return 1;
}

}  // namespace backoffice
