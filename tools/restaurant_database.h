// Set-up of a new restaurant database, shared by the demo maker and the
// server set-up tool: the tables of db/schema/, the built-in administrator
// and the demo restaurant's rows, all through the program's own database
// layer (bracket translation, bound values).
#pragma once

#include <optional>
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

// An index that a schema file creates: its name, its table (both without
// quotes) and the statement.
struct SchemaIndex {
    std::string name;
    std::string table;
    std::string statement;
};

// The "CREATE INDEX" statements of a schema file, in their order; false with
// the message in error when the file cannot be read.
bool read_schema_indexes(const std::string& schema_file, std::vector<SchemaIndex>& indexes, std::string& error);

// Creates those indexes of the schema file that the database lacks (by
// name), on an existing restaurant database: no row is written or changed.
// engine is "sqlite", "postgresql" or "mariadb". The names created go into
// added, those found into present. Refuses, creating nothing, when a table
// an index is on is missing; on a failed statement the indexes it created
// are dropped again (on PostgreSQL all of it is one transaction). Running it
// again creates nothing.
bool add_missing_indexes(platform::Database& db, const std::string& engine, const std::string& schema_file,
                         std::vector<std::string>& added, std::vector<std::string>& present, std::string& error);

// Drops the given tables, last first. Gives the tables that could not be
// dropped.
std::vector<std::string> drop_tables(platform::Database& db, const std::vector<std::string>& tables);

// The account-set file of the folder (a program folder's qcf/) that holds an
// account set of the given name, read as the login window reads it, whatever
// the file is called; nullopt when none does. Files that cannot be read are
// passed over, as the login window passes over them.
std::optional<std::string> account_set_file_holding(const std::string& folder, const std::string& name);

// A path in the folder for a new account-set file named after the account
// set: "<name>.qcf", or "<name>-2.qcf", "<name>-3.qcf", ... when a file of
// that name exists already.
std::string unused_account_set_file(const std::string& folder, const std::string& name);

}  // namespace tools
