// Server sessions reused from one connection to the next with the same
// connection text: a closed connection's session serves the next open, and
// reaches it as a new session would (no transaction, no changed setting,
// the connection text's own settings); a session the server dropped is
// replaced; SQLite connections are not pooled.
#include "platform/session_pool.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/database.h"
#include "tests/support/test_database.h"

using platform::Database;
using platform::DbValue;

namespace {

TEST(SessionPoolStatements, StatementsThatMayChangeTheSessionAreToldApart) {
    struct Case {
        const char* statement;
        bool changes;
    };
    const Case cases[] = {
        {"select [ID] from list_dishes where [NUMER]=?", false},
        {"update list_xedesk_cate set [STATUS]='K' where [CATEGORY]=?", false},
        {"insert into list_booking_desk_grd ([REMARK]) values (?)", false},
        {"delete from list_member where [ID]=?", false},
        {"create table [t] ([ID] integer)", false},
        {"select [SETTING] from [settings]", false},
        {"SET SESSION TRANSACTION ISOLATION LEVEL SERIALIZABLE", true},
        {"  set statement_timeout = 5", true},
        {"/* note */ SET search_path TO public", true},
        {"-- note\nRESET ALL", true},
        {"DISCARD ALL", true},
        {"use plattero", true},
        {"LOCK TABLES list_dishes WRITE", true},
        {"BEGIN", true},
        {"START TRANSACTION", true},
        {"CREATE TEMPORARY TABLE [t] ([ID] integer)", true},
        {"create temp table [t] ([ID] integer)", true},
        {"SELECT set_config('statement_timeout', '5', false)", true},
        {"select pg_advisory_lock(1)", true},
        {"SELECT GET_LOCK('x', 1)", true},
        {"select @n := 1", true},
        {"PREPARE p AS SELECT 1", true},
        {"CALL some_procedure()", true},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::statement_changes_session(c.statement), c.changes) << c.statement;
}

class SessionPoolTest : public test::DatabaseTest {
protected:
    void SetUp() override {
        test::DatabaseTest::SetUp();
        if (HasFatalFailure()) return;
        // Each test starts from an empty pool.
        platform::close_idle_sessions();
        text = test::test_connection_text();
    }
    void TearDown() override {
        platform::close_idle_sessions();
        test::DatabaseTest::TearDown();
    }
    bool server() const { return engine() != "sqlite"; }
    std::unique_ptr<Database> open(const std::string& connection_text) {
        auto db = std::make_unique<Database>();
        EXPECT_TRUE(db->open(connection_text)) << db->last_error();
        return db;
    }
    std::string value(Database& db, const std::string& query) {
        auto rs = db.query(query);
        EXPECT_FALSE(rs->failed()) << query << "\n" << db.last_error();
        return rs->read_field(1).text();
    }
    long long rows(Database& db, const std::string& name) {
        auto rs = db.query("select count(*) from [list_dishes] where [DISHESNAME]=?", {name});
        return static_cast<long long>(rs->read_field(1).number());
    }

    std::string text;
};

TEST_F(SessionPoolTest, AClosedConnectionsSessionServesTheNextOpenWithTheSameText) {
    auto first = open(text);
    const std::string id = test::server_session_id(*first);
    first->close();
    if (!server()) {
        EXPECT_EQ(platform::idle_session_count(text), 0u) << "SQLite connections are not pooled";
        return;
    }
    EXPECT_EQ(platform::idle_session_count(text), 1u);
    auto second = open(text);
    EXPECT_EQ(platform::idle_session_count(text), 0u);
    EXPECT_EQ(test::server_session_id(*second), id);
    EXPECT_FALSE(second->in_transaction());
    EXPECT_EQ(second->dbms_name(), db().dbms_name());
    EXPECT_EQ(second->translate_identifiers("select [A]"), db().translate_identifiers("select [A]"));
    // Matched rows are still counted on the MySQL family (the connect flag
    // stays with the session).
    ASSERT_TRUE(db().execute("insert into [list_dishes] ([NUMER],[DISHESNAME]) values (?,?)", {"1", "同"}));
    ASSERT_TRUE(second->execute("update [list_dishes] set [DISHESNAME]=? where [DISHESNAME]=?", {"同", "同"}));
    EXPECT_EQ(second->affected_rows(), 1);
    if (engine() == "mariadb") {
        EXPECT_EQ(value(*second, "select @@session.tx_isolation"), "READ-COMMITTED");
    }
}

TEST_F(SessionPoolTest, ASessionHandedBackInsideATransactionReachesTheNextConnectionWithout) {
    auto first = open(text);
    const std::string id = test::server_session_id(*first);
    ASSERT_TRUE(first->begin_transaction()) << first->last_error();
    ASSERT_TRUE(first->execute("insert into [list_dishes] ([NUMER],[DISHESNAME]) values (?,?)", {"1", "未提交"}));
    // A record set left open as well.
    auto left_open = first->query("select [DISHESNAME] from [list_dishes]");
    ASSERT_FALSE(left_open->failed());
    first->close();
    EXPECT_FALSE(platform::transaction_open_on_this_thread());

    auto second = open(text);
    if (server()) {
        EXPECT_EQ(test::server_session_id(*second), id) << "the session is reused";
    }
    EXPECT_FALSE(second->in_transaction());
    EXPECT_EQ(rows(db(), "未提交"), 0) << "the open transaction was rolled back";
    // Autocommit is on: a write is seen at once by another connection.
    ASSERT_TRUE(second->execute("insert into [list_dishes] ([NUMER],[DISHESNAME]) values (?,?)", {"2", "自动"}));
    EXPECT_EQ(rows(db(), "自动"), 1);
    if (engine() == "postgresql") {
        EXPECT_EQ(value(*second, "select case when txid_current_if_assigned() is null then 1 else 0 end"), "1");
    }
    if (engine() == "mariadb") {
        EXPECT_EQ(value(*second, "select @@in_transaction"), "0");
    }
    // Transactions still work on it.
    ASSERT_TRUE(second->begin_transaction());
    ASSERT_TRUE(second->execute("insert into [list_dishes] ([NUMER],[DISHESNAME]) values (?,?)", {"3", "回滚"}));
    ASSERT_TRUE(second->rollback());
    EXPECT_EQ(rows(db(), "回滚"), 0);
}

// The program's locks by name end with their transaction: a session that
// took one goes back to the pool, also when it is handed back inside the
// transaction, and another connection takes the same lock at once.
TEST_F(SessionPoolTest, ALockByNameEndsWithItsTransactionAndLeavesTheSessionPooled) {
    if (!server()) GTEST_SKIP() << "SQLite connections are not pooled";
    for (const bool committed : {true, false}) {
        SCOPED_TRACE(committed ? "committed" : "handed back inside the transaction");
        auto first = open(text);
        const std::string id = test::server_session_id(*first);
        ASSERT_TRUE(first->begin_transaction()) << first->last_error();
        ASSERT_TRUE(first->lock_name("list_member_grad")) << first->last_error();
        if (committed) ASSERT_TRUE(first->commit()) << first->last_error();
        first->close();
        EXPECT_EQ(platform::idle_session_count(text), 1u);
        ASSERT_TRUE(db().begin_transaction());
        EXPECT_TRUE(db().lock_name("list_member_grad")) << db().last_error();
        ASSERT_TRUE(db().rollback());
        auto second = open(text);
        EXPECT_EQ(test::server_session_id(*second), id);
    }
}

// A setting changed through the object, through a function in a query, or
// through the raw handle (past the object's notice) does not reach the next
// connection: its value there is the value of a new session.
TEST_F(SessionPoolTest, ASessionHandedBackWithAChangedSettingDoesNotReachTheNextConnection) {
    if (!server()) GTEST_SKIP() << "SQLite connections are not pooled";
    struct Case {
        const char* name;
        std::string change;
        std::string read;
        bool raw;
    };
    std::vector<Case> cases;
    if (engine() == "postgresql") {
        cases = {{"isolation by SET", "SET default_transaction_isolation = 'serializable'",
                  "SHOW default_transaction_isolation", false},
                 {"timeout by set_config", "SELECT set_config('statement_timeout', '4321', false)",
                  "SHOW statement_timeout", false},
                 {"timeout through the raw handle", "SET statement_timeout = 4321", "SHOW statement_timeout", true},
                 {"date style through the raw handle", "SET DateStyle = 'German'", "SHOW DateStyle", true}};
    } else {
        cases = {{"isolation by SET", "SET SESSION TRANSACTION ISOLATION LEVEL SERIALIZABLE",
                  "SELECT @@session.tx_isolation", false},
                 {"sql mode by SET", "SET SESSION sql_mode = 'ANSI_QUOTES'", "SELECT @@session.sql_mode", false},
                 {"isolation through the raw handle", "SET SESSION TRANSACTION ISOLATION LEVEL REPEATABLE READ",
                  "SELECT @@session.tx_isolation", true},
                 {"select limit through the raw handle", "SET SESSION sql_select_limit = 3",
                  "SELECT @@session.sql_select_limit", true}};
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::close_idle_sessions();
        auto fresh = open(text);
        const std::string expected = value(*fresh, c.read);
        fresh->close();  // pooled: the session the change is made on
        auto changed = open(text);
        if (c.raw) {
            SQLHSTMT stmt = SQL_NULL_HANDLE;
            ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, changed->native_handle(), &stmt)));
            EXPECT_TRUE(SQL_SUCCEEDED(
                SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(c.change.c_str())), SQL_NTS)));
            SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        } else if (c.change.rfind("SELECT", 0) == 0) {
            auto rs = changed->query(c.change);
            EXPECT_FALSE(rs->failed()) << changed->last_error();
        } else {
            EXPECT_TRUE(changed->execute(c.change)) << changed->last_error();
        }
        ASSERT_NE(value(*changed, c.read), expected) << "the change took";
        changed->close();
        auto next = open(text);
        EXPECT_EQ(value(*next, c.read), expected);
        EXPECT_EQ(value(*next, "SELECT 1"), "1");
    }
}

// Settings that a connection text asks for at connect hold in every session
// opened with that text, reused ones included, and in no other.
TEST_F(SessionPoolTest, TheConnectionTextsOwnSettingsHoldInItsSessionsOnly) {
    if (!server()) GTEST_SKIP() << "SQLite connections are not pooled";
    const bool pg = engine() == "postgresql";
    std::string own = text;
    if (own.back() != ';') own += ';';
    own += pg ? "ConnSettings=SET statement_timeout=4321;" : "INITSTMT=SET SESSION sql_select_limit=77;";
    const std::string read = pg ? "SHOW statement_timeout" : "SELECT @@session.sql_select_limit";
    const std::string asked = pg ? "4321ms" : "77";

    auto first = open(own);
    EXPECT_EQ(value(*first, read), asked);
    const std::string id = test::server_session_id(*first);
    first->close();
    auto plain = open(text);
    EXPECT_NE(value(*plain, read), asked);
    EXPECT_NE(test::server_session_id(*plain), id);
    auto again = open(own);
    EXPECT_EQ(test::server_session_id(*again), id) << "reused with its settings";
    EXPECT_EQ(value(*again, read), asked);
}

TEST_F(SessionPoolTest, ASessionEndedOnTheServerIsReplacedAtTheNextOpen) {
    if (!server()) GTEST_SKIP() << "SQLite connections are not pooled";
    // Two idle sessions, both ended on the server: the open finds both
    // dropped and connects afresh.
    auto a = open(text);
    auto b = open(text);
    const std::vector<std::string> ended = {test::server_session_id(*a), test::server_session_id(*b)};
    a->close();
    b->close();
    ASSERT_EQ(platform::idle_session_count(text), 2u);
    for (const std::string& id : ended) ASSERT_TRUE(test::end_server_session(db(), id)) << db().last_error();

    Database next;
    ASSERT_TRUE(next.open(text)) << next.last_error();
    EXPECT_EQ(next.last_error(), "");
    EXPECT_EQ(platform::idle_session_count(text), 0u);
    const std::string id = test::server_session_id(next);
    EXPECT_FALSE(id.empty());
    for (const std::string& gone : ended) EXPECT_NE(id, gone);
    ASSERT_TRUE(next.execute("insert into [list_dishes] ([NUMER],[DISHESNAME]) values (?,?)", {"1", "新"}))
        << next.last_error();
    EXPECT_EQ(rows(db(), "新"), 1);
}

TEST_F(SessionPoolTest, AFewIdleSessionsAreKeptPerTextAndClosedOnRequest) {
    std::vector<std::unique_ptr<Database>> open_ones;
    std::vector<std::string> ids;
    for (size_t i = 0; i < platform::idle_sessions_per_text + 2; ++i) {
        open_ones.push_back(open(text));
        ids.push_back(test::server_session_id(*open_ones.back()));
    }
    for (auto& db : open_ones) db->close();
    EXPECT_EQ(platform::idle_session_count(text), server() ? platform::idle_sessions_per_text : 0u);
    if (!server()) return;
    // The sessions beyond the pool's size were disconnected.
    int on_server = 0;
    for (const std::string& id : ids) on_server += test::server_session_exists(db(), id) ? 1 : 0;
    EXPECT_EQ(on_server, static_cast<int>(platform::idle_sessions_per_text));

    platform::close_idle_sessions();
    EXPECT_EQ(platform::idle_session_count(text), 0u);
    // The server lets them go (the disconnect is not waited for there).
    for (const std::string& id : ids) {
        for (int wait = 0; wait < 1000 && test::server_session_exists(db(), id); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(test::server_session_exists(db(), id)) << id;
    }
}

TEST_F(SessionPoolTest, ASessionThatRanASessionStatementIsNotPooled) {
    auto db2 = open(text);
    if (!server()) return;
    const std::string id = test::server_session_id(*db2);
    const std::string statement = engine() == "postgresql" ? "SET search_path TO public"
                                                           : "SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED";
    ASSERT_TRUE(db2->execute(statement)) << db2->last_error();
    db2->close();
    EXPECT_EQ(platform::idle_session_count(text), 0u);
    auto next = open(text);
    EXPECT_NE(test::server_session_id(*next), id);
}

// The server's count of sessions that ended because their client went away
// without closing them.
long long abandoned_sessions(Database& db) {
    auto rs = db.query(test::test_engine() == "postgresql"
                           ? "SELECT sessions_abandoned FROM pg_stat_database WHERE datname = current_database()"
                           : "SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS "
                             "WHERE VARIABLE_NAME = 'ABORTED_CLIENTS'");
    EXPECT_FALSE(rs->failed()) << db.last_error();
    return static_cast<long long>(rs->read_field(1).number());
}

// Idle sessions end with the program: it closes each of them with the
// server instead of leaving the server to find them abandoned.
TEST_F(SessionPoolTest, IdleSessionsAreClosedWhenTheProgramEnds) {
    if (!server()) GTEST_SKIP() << "SQLite connections are not pooled";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const long long abandoned_before = abandoned_sessions(db());
    // A program run of its own: two connections closed, so two idle
    // sessions when it ends.
    EXPECT_EXIT(
        {
            Database own;
            bool ok = own.open(text);
            const std::string id = ok ? test::server_session_id(own) : "";
            ok = ok && db().execute("insert into [list_system_info] ([ULTEM],[VULTEMALUE]) values (?,?)",
                                    {"pooled", id});
            own.close();
            db().close();
            std::exit(ok && platform::idle_session_count(text) == 2 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    auto rs = db().query("select [VULTEMALUE] from [list_system_info] where [ULTEM]=?", {"pooled"});
    const std::string id = rs->read_field(1).text();
    rs->close_recordset();
    ASSERT_FALSE(id.empty()) << "the other run wrote its session";
    for (int wait = 0; wait < 1000 && test::server_session_exists(db(), id); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(test::server_session_exists(db(), id));
    EXPECT_EQ(abandoned_sessions(db()), abandoned_before);
}

}  // namespace
