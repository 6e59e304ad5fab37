// The database the tests run against. The engine is chosen by the environment
// variable PLATTERO_TEST_ENGINE: "sqlite" (default; a fresh temporary database
// file per test binary run), "postgresql" or "mariadb" (a server started by
// scripts/test.sh, reached through PLATTERO_TEST_CONNECTION).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/database.h"

namespace test {

// "sqlite", "postgresql" or "mariadb".
std::string test_engine();

// The ODBC connection text of the test database ("" when the server engine's
// PLATTERO_TEST_CONNECTION is not set).
std::string test_connection_text();

// Server, port, database, user and password of the server engines, as the
// test script exports them (PLATTERO_TEST_SERVER, ..._PORT, ..._DATABASE,
// ..._USER, ..._PASSWORD); empty texts on SQLite.
struct TestServer {
    std::string server;
    std::string port;
    std::string database;
    std::string user;
    std::string password;
};
TestServer test_server();

// The 24 tables of the program.
const std::vector<std::string>& program_tables();

// Drops the program's tables if they exist and creates them afresh from
// db/schema/<engine>.sql. Throws std::runtime_error naming the failed
// statement and the driver's message.
void load_schema(platform::Database& db);

// load_schema once per test binary run (later calls do nothing).
void ensure_schema(platform::Database& db);

// Deletes every row of the program's tables. Throws std::runtime_error.
void clear_tables(platform::Database& db);

// The server's number of the session behind the connection
// (pg_backend_pid() on PostgreSQL, CONNECTION_ID() on MariaDB; "" on SQLite).
std::string server_session_id(platform::Database& db);

// Ends that session on the server from the other connection
// (pg_terminate_backend, KILL) and waits until the server has let it go.
// False when the server refused or the session did not end in 10 s.
bool end_server_session(platform::Database& from, const std::string& session_id);

// True while the server still lists the session.
bool server_session_exists(platform::Database& from, const std::string& session_id);

// Renames a table to <name>_away for the lifetime of the object (or until
// restore()), so that every statement on it fails; the name comes back even
// when the test fails.
class TableOutOfReach {
public:
    TableOutOfReach(platform::Database& db, std::string table);
    ~TableOutOfReach();
    TableOutOfReach(const TableOutOfReach&) = delete;
    TableOutOfReach& operator=(const TableOutOfReach&) = delete;
    // True while the table is renamed.
    bool moved() const { return moved_; }
    // Gives the table its name back; false when the database refused.
    bool restore();

private:
    platform::Database& db_;
    std::string table_;
    bool moved_ = false;
};

// Base of database tests: a connection of its own, the schema loaded once per
// run and all tables emptied before each test.
class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    platform::Database& db() { return *db_; }
    std::string engine() const { return test_engine(); }

private:
    std::unique_ptr<platform::Database> db_;
};

}  // namespace test
