// Connecting a window's database object to the account set chosen at login:
// one connector per database product, each trying its connection texts in a
// fixed order until one opens.
#pragma once

#include <string>
#include <vector>

#include "platform/database.h"

namespace core {

// Product numbers as stored in field 7 of an account set.
enum DatabaseProduct {
    product_mysql = 0,
    product_sqlserver = 1,
    product_oracle = 2,
    product_db2 = 3,
    product_custom = 4,
    product_access = 5,
    product_dbf = 6,
    product_postgresql = 7,
};

// The items of the product list, position = product number.
const std::vector<std::string>& database_product_items();

// Field 7 as a product: a number within 0.0000001 of 0..7, else MySQL.
int product_from_type_text(const std::string& type_text);

// A connection attribute value as sent: unchanged unless it holds ';', '{'
// or '}', in which case it is wrapped in braces with '}' doubled so that it
// cannot add attributes of its own.
std::string connection_value(const std::string& value);

struct ConnectionFields {
    std::string server, database, user, password, port;
    // Field 1 as the connection file holds it (enciphered); "" when not
    // known. A connection opened with that very text is not written again.
    std::string stored_connection;
};

// The connection texts a product tries, in order. For products 5 and 6 the
// data file is looked up first (the database field itself, else in the
// folder data below the program folder); an empty list means no file.
std::vector<std::string> connection_texts(int product, const ConnectionFields& fields,
                                          const std::string& program_folder);

// A connection text of the embedded file database (a driver whose name holds
// "SQLite") whose database file is given as a relative path, with that path
// taken inside the program folder, so that a copied or moved program folder
// reaches its own data. Any other text, an absolute path and the in-memory
// database come back unchanged.
std::string with_program_folder_database(const std::string& connection_text, const std::string& program_folder);

// Part of a path up to and including its last separator.
std::string directory_of_path(const std::string& path);

// Tries the texts in order; at the first success stores it as field 1 of the
// connection file and gives true.
bool open_with_texts(platform::Database& db, const std::vector<std::string>& texts);

bool open_mysql_database(platform::Database& db, const ConnectionFields& f);
bool open_sqlserver_database(platform::Database& db, const ConnectionFields& f);
bool open_oracle_database(platform::Database& db, const ConnectionFields& f);
bool open_db2_database(platform::Database& db, const ConnectionFields& f);
bool open_custom_connection(platform::Database& db, const ConnectionFields& f);
bool open_access_database(platform::Database& db, const ConnectionFields& f);
bool open_dbf_database(platform::Database& db, const ConnectionFields& f);
bool open_postgresql_database(platform::Database& db, const ConnectionFields& f);

// Reads the connection file and connects the object to its account set.
// A connection file that cannot be opened or read ends the program (CONNO /
// CONND). Gives the connector's result.
bool open_account_database(platform::Database& db);

// What every window's creation handler does: connect, or end the program
// at once without a message. Gives false when the program is ending.
bool open_window_database(platform::Database& db);

}  // namespace core
