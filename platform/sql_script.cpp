/*
 * Cuts a script into statements line by line and runs them in order on a Database. run_sql_file
 * reads the file and passes its text to run_sql_script, which splits all of it before executing
 * the first statement. Statements that ran before a failing one are not undone here.
 */
#include "platform/sql_script.h"

#include <fstream>
#include <sstream>

namespace platform {

std::vector<std::string> split_sql_script(const std::string& script) {
    std::vector<std::string> statements;
    std::istringstream in(script);
    std::string line;
    std::string current;
    auto flush = [&] {
        if (current.find_first_not_of(" \t\r\n") != std::string::npos) statements.push_back(current);
        current.clear();
    };
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto first = line.find_first_not_of(" \t");
        if (first != std::string::npos && line.compare(first, 2, "--") == 0) continue;
        const auto last = line.find_last_not_of(" \t");
        // Only a ";" at the end of the line, trailing blanks aside, closes a statement: the line
        // "a; b;" gives one piece, "a; b".
        if (last != std::string::npos && line[last] == ';') {
            current += line.substr(0, last);
            flush();
        } else {
            current += line;
            current += '\n';
        }
    }
    // Picks up a last statement that has no closing ";".
    flush();
    return statements;
}

bool run_sql_script(Database& db, const std::string& script, std::string* error) {
    for (const auto& statement : split_sql_script(script)) {
        if (!db.execute(statement)) {
            if (error) *error = statement + "\n" + db.last_error();
            return false;
        }
    }
    return true;
}

bool run_sql_file(Database& db, const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    return run_sql_script(db, buffer.str(), error);
}

}  // namespace platform
