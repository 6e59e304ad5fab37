#include "tools/restaurant_database.h"

#include <filesystem>
#include <fstream>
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
    return demo_rows_file.empty() || run_statements(db, demo_rows_file, nullptr, error);
}

std::vector<std::string> drop_tables(platform::Database& db, const std::vector<std::string>& tables) {
    std::vector<std::string> left;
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
