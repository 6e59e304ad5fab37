// Set-up of a new restaurant database, shared by the demo maker and the
// server set-up tool: the tables of db/schema/, the built-in administrator
// and the demo restaurant's rows, all through the program's own database
// layer (bracket translation, bound values).
#pragma once

#include <string>
#include <vector>

#include "platform/database.h"

namespace tools {

// The table a "CREATE TABLE" statement creates, without its quotes; the
// empty text for any other statement.
std::string created_table_of(const std::string& statement);

// Runs the schema file and then the rows: the built-in administrator and,
// when demo_rows_file is not empty, the statements of that file. Stops at the
// first failure with the failing statement and the driver's message in
// error. Every table created so far is in created, in creation order, also
// after a failure.
bool fill_new_database(platform::Database& db, const std::string& schema_file, const std::string& demo_rows_file,
                       std::vector<std::string>& created, std::string& error);

// Drops the given tables, last first. Gives the tables that could not be
// dropped.
std::vector<std::string> drop_tables(platform::Database& db, const std::vector<std::string>& tables);

}  // namespace tools
