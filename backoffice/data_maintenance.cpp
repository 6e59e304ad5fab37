#include "backoffice/data_maintenance.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <map>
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
using platform::MessageIcon;
using platform::qs;
using platform::ss;

namespace {

constexpr const char* backup_title = "数据备份";
constexpr const char* restore_title = "数据恢复";
constexpr const char* initialise_title = "数据初始化";
constexpr const char* export_extension = ".txt";
constexpr const char* server_export_extension = ".sql";
constexpr const char* mdb_filter = "数据文件（*.mdb）(*.mdb)";
constexpr const char* dbf_filter = "数据文件（*.dbf）(*.dbf)";
constexpr const char* administrator_number = "201200000000";

// The table's column names as the database spells them, in the table's
// order, and the kind each column's values read as.
bool table_columns(Database& db, const std::string& table, std::vector<std::string>& columns, std::string& error,
                   std::vector<FieldValue::Kind>* kinds = nullptr) {
    auto rs = db.query("select * from [" + table + "] where 1=0;");
    if (rs->failed()) {
        error = db.last_error();
        return false;
    }
    columns.clear();
    if (kinds) kinds->clear();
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
        case DbValue::Kind::Decimal: break;
    }
    out += '"';
    for (char c : value.text_value()) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
}

// PostgreSQL: each statement takes thousands of rows as one array literal
// per column, unnested by the server into the table's columns, so that the
// rows cost neither a round trip nor a statement each. The literals are
// formed as the rows are read, so that a table of millions of values is
// kept as these texts only.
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

// Writes the arrays' rows. The arrays are of the columns' types without
// their sizes (the array type written "<type> array": brackets in
// statements are identifier quotes): the insert itself then refuses a text
// that is too long, as a row-by-row insert would.
bool insert_column_arrays(Database& db, const std::string& table, const std::vector<std::string>& columns,
                          ColumnArrays& arrays) {
    if (arrays.rows() == 0) return true;
    std::map<std::string, std::string> types;
    auto rs = db.query("select [column_name] as [N], [data_type] as [T] from [information_schema].[columns] "
                       "where [table_schema] = current_schema() and [table_name] = ?;",
                       {DbValue::text(table)});
    if (rs->failed()) return false;
    for (; !rs->is_after_last(); rs->move_next()) types[rs->field(1).text()] = rs->field(2).text();
    rs->close_recordset();
    std::string names;
    std::string casts;
    for (const auto& column : columns) {
        const auto type = types.find(column);
        if (type == types.end()) return false;
        names += (names.empty() ? "[" : ",[") + column + "]";
        casts += (casts.empty() ? "cast(? as " : ",cast(? as ") + type->second + " array)";
    }
    const std::string statement = "insert into [" + table + "] (" + names + ") select * from unnest(" + casts + ");";
    DbParams params(columns.size());
    for (const auto& statement_arrays : arrays.statements()) {
        for (size_t c = 0; c < columns.size(); ++c) params[c] = DbValue::text(statement_arrays[c]);
        if (!db.execute(statement, params)) return false;
    }
    return true;
}

// Writes the rows (values one row after the other) with bound parameter
// arrays: many rows per driver call, and on SQLite many rows per statement
// too (its driver prepares the statement again for each parameter set).
bool insert_rows(Database& db, const std::string& table, const std::vector<std::string>& columns,
                 const DbParams& values) {
    const size_t width = columns.size();
    if (width == 0 || values.empty()) return true;
    const size_t rows = values.size() / width;
    if (db.dbms_name() == "PostgreSQL") {
        ColumnArrays arrays(width);
        for (size_t r = 0; r < rows; ++r) arrays.add_row(&values[r * width]);
        return insert_column_arrays(db, table, columns, arrays);
    }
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
    size_t row = 0;
    while (rows - row >= per_statement) {
        const size_t sets = std::min(per_call, (rows - row) / per_statement);
        const size_t begin = row * width;
        const size_t end = (row + sets * per_statement) * width;
        chunk.assign(values.begin() + static_cast<std::ptrdiff_t>(begin),
                     values.begin() + static_cast<std::ptrdiff_t>(end));
        if (!db.execute_sets(full, per_statement * width, chunk)) return false;
        row += sets * per_statement;
    }
    if (row < rows) {
        chunk.assign(values.begin() + static_cast<std::ptrdiff_t>(row * width), values.end());
        if (!db.execute_sets(statement(rows - row), (rows - row) * width, chunk)) return false;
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
    if (count->read_field("N").text() != std::to_string(rows)) {
        error = "the table holds " + count->read_field("N").text() + " rows instead of " + std::to_string(rows);
        return false;
    }
    return true;
}

// After rows were written with their own keys, PostgreSQL's key sequence
// must move past the highest key, or the next insert would repeat one.
bool move_key_sequence(Database& db, const std::string& table, std::string& error) {
    if (db.dbms_name() != "PostgreSQL") return true;
    auto top = db.query("select max([ID]) as [M] from [" + table + "];");
    if (top->failed()) {
        error = db.last_error();
        return false;
    }
    const long long next = static_cast<long long>(top->read_field("M").number()) + 1;
    top->close_recordset();
    auto set = db.query("select setval(pg_get_serial_sequence(?,?),?,false) as [V];",
                        {DbValue::text(table), DbValue::text("ID"), DbValue::integer(next)});
    if (set->failed()) {
        error = db.last_error();
        return false;
    }
    set->close_recordset();
    return true;
}

// Empties the table and has insert write its rows (that many) in one
// transaction: the old rows stay when anything fails.
template <typename Insert>
bool replace_rows(Database& db, const std::string& table, size_t rows, const Insert& insert, std::string& error) {
    error.clear();
    const bool ok = platform::in_one_transaction(db, true, false, [&] {
        error.clear();
        // PostgreSQL empties a table inside a transaction far faster by
        // truncating it (undone by a rollback like a delete); elsewhere a
        // truncation would end the transaction.
        if (!(db.dbms_name() == "PostgreSQL" ? db.execute("truncate table [" + table + "];")
                                             : core::delete_rows(db, table)) ||
            !insert()) {
            error = db.last_error();
            return false;
        }
        return has_rows(db, table, rows, error) && move_key_sequence(db, table, error);
    });
    if (!ok && error.empty()) error = db.last_error();
    return ok;
}

bool replace_rows(Database& db, const std::string& table, const ExportFile& file, std::string& error) {
    return replace_rows(db, table, file.rows, [&] { return insert_rows(db, table, file.columns, file.values); },
                        error);
}

std::string join_names(const std::vector<std::string>& names) {
    std::string joined;
    for (const auto& n : names) joined += (joined.empty() ? "" : "、") + n;
    return joined;
}

std::string with_slash(std::string folder) {
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    return folder;
}

// Copies a file so that the target is replaced only by a complete copy.
bool copy_file_over(const std::string& source, const std::string& target) {
    if (!QFileInfo::exists(qs(source))) return false;
    const QString part = qs(target + ".part");
    QFile::remove(part);
    if (!QFile::copy(qs(source), part)) return false;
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
    for (unsigned char c : name)
        if (c < 0x20 || c == '[' || c == ']' || c == '"' || c == '`' || c == '\'') return false;
    return true;
}

bool product_unavailable(QWidget* owner, int product, const char* title, const char* what) {
    if (product != core::product_oracle && product != core::product_db2) return false;
    platform::info_box(owner, title,
                       std::string("您好，当前帐套的数据库类型不支持") + what + "，数据未作任何改动，谢谢！");
    return true;
}

bool is_export_product(int product) {
    return product == core::product_mysql || product == core::product_custom || product == core::product_postgresql;
}

bool is_known_product(int product) { return product >= 0 && product <= 7; }

}  // namespace

// ------------------------------------------------------------ public

const std::vector<std::string>& maintenance_tables() {
    static const std::vector<std::string> tables = {
        "list_booking_desk", "list_booking_desk_add", "list_booking_desk_grd", "list_buysh_opgi",
        "list_buyshop_cate", "list_dishes",           "list_dishes_cate",      "list_dishes_unit",
        "list_drinks",       "list_drinks_buy",       "list_drinks_cate",      "list_drinks_num",
        "list_maninfo",      "list_member",           "list_member_cate",      "list_member_grad",
        "list_member_grd",   "list_post_cate",        "list_shopgi_num",       "list_shopgi_num_grd",
        "list_system_info",  "list_user_info",        "list_user_type",        "list_xedesk_cate"};
    return tables;
}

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
        line += " || chr(9) || coalesce(" + field + ", 'N')";
    }
    auto rs = db.query("select " + line + " as [L] from [" + table + "] order by [ID];");
    if (rs->failed()) return false;
    rows = 0;
    for (; !rs->is_after_last(); rs->move_next()) {
        out += rs->field(1).text();
        out += '\n';
        ++rows;
    }
    return !rs->failed();
}

}  // namespace

bool export_table(Database& db, const std::string& table, const std::string& path, std::string& error) {
    std::vector<std::string> names;
    std::vector<FieldValue::Kind> kinds;
    if (!table_columns(db, table, names, error, &kinds)) return false;
    std::string out = "PLATTERO-TABLE\t1\nTABLE\t" + table + "\nCOLUMNS";
    for (const auto& name : names) out += "\t" + name;
    out += '\n';
    const size_t head = out.size();
    size_t rows = 0;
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
    // The file appears only once it is complete.
    QSaveFile file(qs(path));
    if (!file.open(QIODevice::WriteOnly) || file.write(out.data(), static_cast<qint64>(out.size())) !=
                                                static_cast<qint64>(out.size()) ||
        !file.commit()) {
        error = ss(file.errorString());
        return false;
    }
    return true;
}

bool import_table(Database& db, const std::string& table, const std::string& path, std::string& error) {
    std::vector<std::string> known;
    if (!table_columns(db, table, known, error)) return false;
    if (db.dbms_name() == "PostgreSQL") {
        // The whole file is read and checked before the table is touched;
        // its rows are kept only as the statements' array literals.
        std::vector<std::string> columns;
        std::optional<ColumnArrays> arrays;
        {
            ExportFileReader reader;
            if (!reader.open(table, path, known, error)) return false;
            columns = reader.columns();
            arrays.emplace(columns.size());
            DbParams row;
            for (;;) {
                const auto next = reader.next(row, error);
                if (next == ExportFileReader::Next::damaged) return false;
                if (next == ExportFileReader::Next::end) break;
                arrays->add_row(row.data());
            }
        }
        return replace_rows(
            db, table, arrays->rows(), [&] { return insert_column_arrays(db, table, columns, *arrays); }, error);
    }
    ExportFile file;
    if (!read_export_file(table, path, known, file, error)) return false;
    return replace_rows(db, table, file, error);
}

bool import_server_export(Database& db, const std::string& table, const std::string& path, std::string& error) {
    std::vector<std::string> columns;
    std::vector<FieldValue::Kind> kinds;
    if (!table_columns(db, table, columns, error, &kinds)) return false;
    ExportFile file;
    if (!read_server_export(path, columns, kinds, file, error)) return false;
    return replace_rows(db, table, file, error);
}

std::string choose_folder(QWidget* owner, int mode) {
    (void)mode;  // both callers want a folder of the file system
    const auto folder = platform::dialogs().choose_folder(owner, "请选择一个文件夹", {});
    if (!folder) return {};
    return with_slash(*folder);
}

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
        std::vector<std::string> failed;
        for (const auto& table : maintenance_tables()) {
            platform::process_events();
            std::string error;
            if (!export_table(db, table, folder + table + export_extension, error)) failed.push_back(table);
        }
        if (!failed.empty())
            failure = "您好，以下数据表未能备份：\r\n" + join_names(failed) + "\r\n请检查所选文件夹后重试，谢谢！";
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
    if (!platform::ask_yes_no(owner, restore_title, "您好，此操作将覆盖原有数据！\r\n您确定要继续执行数据恢复操作吗？",
                              MessageIcon::Exclamation))
        return 0;

    if (is_export_product(product)) {
        const std::string folder = choose_folder(owner, 1);
        if (QString::fromStdString(folder).trimmed().isEmpty()) return 0;
        std::vector<std::string> failed;
        int restored = 0;
        for (const auto& table : maintenance_tables()) {
            platform::process_events();
            // The program's own export, else the server's export of an
            // older backup; tables with neither stay as they are.
            const std::string path = folder + table + export_extension;
            const std::string server_path = folder + table + server_export_extension;
            const bool own = QFileInfo::exists(qs(path));
            if (!own && !QFileInfo::exists(qs(server_path))) continue;
            std::string error;
            if (own ? import_table(db, table, path, error) : import_server_export(db, table, server_path, error))
                ++restored;
            else
                failed.push_back(table);
        }
        if (restored == 0 && failed.empty()) {
            platform::info_box(owner, restore_title, "您好，所选文件夹中没有找到备份文件，数据未作任何改动，谢谢！");
            return 0;
        }
        if (!failed.empty()) {
            const std::string text = "您好，以下数据表未能恢复，仍保留原有数据：\r\n" + join_names(failed) +
                                     (restored > 0 ? "\r\n其余数据表已恢复，现在重新启动！谢谢！" : "\r\n谢谢！");
            platform::info_box(owner, restore_title, text);
            return restored > 0 ? 1 : 0;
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
                              MessageIcon::Exclamation))
        return 0;
    // One transaction where the product allows it, so that a failure midway
    // leaves every table as it was.
    const bool in_transaction = db.begin_transaction();
    bool ok = true;
    for (const auto& table : maintenance_tables()) {
        if (!core::delete_rows(db, table)) {
            ok = false;
            break;
        }
    }
    if (ok) ok = insert_administrator_rows(db);
    if (in_transaction) {
        if (ok && !db.commit()) ok = false;
        if (!ok) db.rollback();
    }
    if (!ok) {
        platform::info_box(owner, initialise_title,
                           in_transaction ? "您好，数据初始化未能完成，数据保持原样，谢谢！"
                                          : "您好，数据初始化未能完成，部分数据已被清空，请重新执行初始化，谢谢！");
        return 0;
    }
    platform::info_box(owner, initialise_title, "您好，数据初始化完成，现在重新启动！谢谢！");
    return 1;
}

}  // namespace backoffice
