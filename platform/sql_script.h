// Runs a script of statements, each ending with ";" at the end of a line.
#pragma once

#include <string>
#include <vector>

#include "platform/database.h"

namespace platform {

// The statements of a script, split at ";" ending a line; blank pieces and
// lines starting with "--" are dropped.
std::vector<std::string> split_sql_script(const std::string& script);
// Runs every statement; stops at the first failure and gives false with the
// failing statement and diagnostic in *error.
bool run_sql_script(Database& db, const std::string& script, std::string* error = nullptr);
bool run_sql_file(Database& db, const std::string& path, std::string* error = nullptr);

}  // namespace platform
