#include "tools/restaurant_database.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "backoffice/data_maintenance.h"
#include "core/account_set_files.h"
#include "platform/sql_script.h"

namespace tools {

namespace {

bool read_text_file(const std::string& path, std::string& text, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

bool run_statements(platform::Database& db, const std::string& path, std::vector<std::string>* created,
                    std::string& error) {
    std::string script;
    if (!read_text_file(path, script, error)) return false;
    for (const std::string& statement : platform::split_sql_script(script)) {
        if (!db.execute(statement)) {
            error = statement + "\n" + db.last_error();
            return false;
        }
        if (!created) continue;
        // Reached only after the statement succeeded, so a failed CREATE TABLE is never listed for
        // dropping.
        const std::string table = created_table_of(statement);
        if (!table.empty()) created->push_back(table);
    }
    return true;
}

}  // namespace

std::string created_table_of(const std::string& statement) {
    std::istringstream words(statement);
    std::string create, table, name;
    if (!(words >> create >> table >> name)) return {};
    auto upper = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    };
    if (upper(create) != "CREATE" || upper(table) != "TABLE") return {};
    // The name may touch the column list: "[dish](id" is cut to "[dish]", then stripped to "dish".
    const auto paren = name.find('(');
    if (paren != std::string::npos) name.erase(paren);
    std::string bare;
    for (char c : name)
        if (c != '"' && c != '`' && c != '[' && c != ']') bare += c;
    return bare;
}

bool fill_new_database(platform::Database& db, const std::string& schema_file, const std::string& demo_rows_file,
                       std::vector<std::string>& created, std::string& error) {
    if (!run_statements(db, schema_file, &created, error)) return false;
    if (!backoffice::insert_administrator_rows(db)) {
        error = "the built-in administrator rows\n" + db.last_error();
        return false;
    }
    // The null list means tables created by this file would not be recorded.
    return demo_rows_file.empty() || run_statements(db, demo_rows_file, nullptr, error);
}

namespace {

std::string unquoted(const std::string& name) {
    std::string bare;
    for (char c : name)
        if (c != '"' && c != '`' && c != '[' && c != ']') bare += c;
    return bare;
}

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The first column of every row of the statement, lowered (index and table
// names compare without case on MariaDB); false when it failed.
bool read_names(platform::Database& db, const std::string& sql, std::set<std::string>& names) {
    auto rs = db.query(sql);
    if (rs->failed()) return false;
    for (; !rs->is_after_last(); rs->move_next()) names.insert(lower(rs->read_field(1).text()));
    rs->close_recordset();
    return true;
}

struct Catalogue {
    const char* engine;
    const char* tables;
    const char* indexes;
};

// The tables and indexes of the connection's own database or schema.
const Catalogue catalogues[] = {
    {"sqlite", "select [name] from [sqlite_master] where [type]='table'",
     "select [name] from [sqlite_master] where [type]='index'"},
    {"postgresql", "select [table_name] from [information_schema].[tables] where [table_schema]=current_schema()",
     "select [indexname] from [pg_indexes] where [schemaname]=current_schema()"},
    {"mariadb", "select [table_name] from [information_schema].[tables] where [table_schema]=database()",
     "select [index_name] from [information_schema].[statistics] where [table_schema]=database()"},
};

}  // namespace

bool read_schema_indexes(const std::string& schema_file, std::vector<SchemaIndex>& indexes, std::string& error) {
    std::string script;
    if (!read_text_file(schema_file, script, error)) return false;
    for (const std::string& statement : platform::split_sql_script(script)) {
        std::istringstream words(statement);
        std::string create, index, name, on, table;
        if (!(words >> create >> index >> name >> on >> table)) continue;
        if (lower(create) != "create" || lower(index) != "index" || lower(on) != "on") continue;
        const auto paren = table.find('(');
        if (paren != std::string::npos) table.erase(paren);
        indexes.push_back({unquoted(name), unquoted(table), statement});
    }
    return true;
}

bool add_missing_indexes(platform::Database& db, const std::string& engine, const std::string& schema_file,
                         std::vector<std::string>& added, std::vector<std::string>& present, std::string& error) {
    const Catalogue* catalogue = nullptr;
    for (const Catalogue& c : catalogues)
        if (engine == c.engine) catalogue = &c;
    if (!catalogue) {
        error = "no such engine: " + engine;
        return false;
    }
    std::vector<SchemaIndex> indexes;
    if (!read_schema_indexes(schema_file, indexes, error)) return false;
    std::set<std::string> tables, existing;
    if (!read_names(db, catalogue->tables, tables) || !read_names(db, catalogue->indexes, existing)) {
        error = "cannot list the database's tables and indexes: " + db.last_error();
        return false;
    }
    std::string missing_tables;
    for (const SchemaIndex& index : indexes)
        if (!tables.count(lower(index.table)) && missing_tables.find(" " + index.table + " ") == std::string::npos)
            missing_tables += " " + index.table + " ";
    if (!missing_tables.empty()) {
        error = "the database lacks the program's tables" + missing_tables.substr(0, missing_tables.size() - 1) +
                ": it is no restaurant database of this program";
        return false;
    }
    std::vector<const SchemaIndex*> created;
    // PostgreSQL keeps index creation in the transaction: all or nothing.
    const bool one_transaction = engine == "postgresql";
    if (one_transaction && !db.begin_transaction()) {
        error = "begin: " + db.last_error();
        return false;
    }
    bool done = true;
    for (const SchemaIndex& index : indexes) {
        if (existing.count(lower(index.name))) {
            present.push_back(index.name);
            continue;
        }
        if (!db.execute(index.statement)) {
            error = index.statement + "\n" + db.last_error();
            done = false;
            break;
        }
        created.push_back(&index);
    }
    if (done && one_transaction && !db.commit()) {
        error = "commit: " + db.last_error();
        done = false;
    }
    if (!done) {
        if (db.in_transaction()) {
            db.rollback();
        } else {
            std::string left;
            for (const SchemaIndex* index : created) {
                if (!db.execute(engine == "mariadb" ? "DROP INDEX [" + index->name + "] ON [" + index->table + "]"
                                                    : "DROP INDEX [" + index->name + "]"))
                    left += " " + index->name;
            }
            if (!left.empty()) error += "\nthese indexes could not be dropped again; drop them by hand:" + left;
        }
        present.clear();
        return false;
    }
    for (const SchemaIndex* index : created) added.push_back(index->name);
    return true;
}

std::vector<std::string> drop_tables(platform::Database& db, const std::vector<std::string>& tables) {
    std::vector<std::string> left;
    // Later tables may reference earlier ones, hence the reverse order. IF EXISTS lets tables
    // already gone after a rollback count as dropped.
    for (auto it = tables.rbegin(); it != tables.rend(); ++it)
        if (!db.execute("DROP TABLE IF EXISTS [" + *it + "]")) left.push_back(*it);
    return left;
}

std::optional<std::string> account_set_file_holding(const std::string& folder, const std::string& name) {
    for (const std::string& file : core::list_account_set_files(folder)) {
        core::AccountSet set;
        if (core::read_account_set_file(file, set) && set.name == name) return file;
    }
    return std::nullopt;
}

std::string unused_account_set_file(const std::string& folder, const std::string& name) {
    const std::filesystem::path place(folder);
    std::filesystem::path file = place / (name + ".qcf");
    std::error_code ignored;
    for (int number = 2; std::filesystem::exists(std::filesystem::symlink_status(file, ignored)); ++number)
        file = place / (name + "-" + std::to_string(number) + ".qcf");
    return file.string();
}

}  // namespace tools
