/*
 * Keeps connected ODBC sessions in a map from connection text to a queue of idle handles, so that
 * a later open can take one over instead of connecting. Taking a session removes it under the lock
 * and probes it afterwards; handing one back reads its settings again and compares them with those
 * noted at connect. A session that is not kept is disconnected and its handle freed. One mutex
 * guards the map and the exit flag, and no server call is made while it is held.
 */
#include "platform/session_pool.h"

#include <sql.h>
#include <sqlext.h>

#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

namespace platform {

namespace {

char lower_char(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only text is folded, so part must be given in lower case: "MySQL" as part would match nothing.
bool contains_ignoring_case(std::string_view text, std::string_view part) {
    if (part.size() > text.size()) return false;
    for (size_t i = 0; i + part.size() <= text.size(); ++i) {
        size_t k = 0;
        while (k < part.size() && lower_char(text[i + k]) == part[k]) ++k;
        if (k == part.size()) return true;
    }
    return false;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower_char(a[i]) != lower_char(b[i])) return false;
    return true;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

bool is_word_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The statement's words from the start, past blanks, comments and opening
// parentheses; at most count of them.
std::vector<std::string_view> leading_words(std::string_view s, size_t count) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < s.size() && words.size() < count) {
        char c = s[i];
        if (is_blank(c) || c == '(') {
            ++i;
        } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
            while (i < s.size() && s[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            size_t end = s.find("*/", i + 2);
            i = end == std::string_view::npos ? s.size() : end + 2;
        } else if (is_word_char(c)) {
            size_t b = i;
            while (i < s.size() && is_word_char(s[i])) ++i;
            words.push_back(s.substr(b, i - b));
        } else {
            // Other characters end the scan: "SET @x = 1" gives SET alone.
            break;
        }
    }
    return words;
}

// Runs a statement on the raw handle and gives column 1 of its first row as
// text (NULL as ""); nullopt when it fails or gives no row.
std::optional<std::string> first_value(SQLHDBC dbc, const char* statement) {
    SQLHANDLE h = SQL_NULL_HANDLE;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h))) return std::nullopt;
    std::optional<std::string> value;
    if (SQL_SUCCEEDED(SQLExecDirect(h, reinterpret_cast<SQLCHAR*>(const_cast<char*>(statement)), SQL_NTS)) &&
        SQL_SUCCEEDED(SQLFetch(h))) {
        std::string text;
        // Long text arrives in pieces of at most 1023 bytes and a terminating zero. For 2500 bytes
        // SQLGetData reports 2500, then 1477, then 454 left: the first two do not fit and add 1023
        // each, the third adds 454 and ends the loop.
        char buffer[1024];
        for (;;) {
            SQLLEN length = 0;
            SQLRETURN rc = SQLGetData(h, 1, SQL_C_CHAR, buffer, sizeof buffer, &length);
            if (rc == SQL_NO_DATA) {  // the last piece was read before
                value = std::move(text);
                break;
            }
            if (!SQL_SUCCEEDED(rc)) break;
            if (length == SQL_NULL_DATA) {
                value = std::string();
                break;
            }
            if (rc == SQL_SUCCESS_WITH_INFO &&
                (length == SQL_NO_TOTAL || length >= static_cast<SQLLEN>(sizeof buffer))) {
                text.append(buffer, sizeof buffer - 1);  // more to come
                continue;
            }
            text.append(buffer, static_cast<size_t>(length));
            value = std::move(text);
            break;
        }
    }
    SQLFreeStmt(h, SQL_CLOSE);
    SQLFreeHandle(SQL_HANDLE_STMT, h);
    return value;
}

// True when the server still holds the session: the driver does not know it
// dead and a trivial statement comes back.
bool session_alive(SQLHDBC dbc) {
    // The driver reports only a loss it has noticed already, hence the statement after it. When
    // the attribute cannot be read, that statement decides alone.
    SQLUINTEGER dead = SQL_CD_FALSE;
    if (SQL_SUCCEEDED(SQLGetConnectAttr(dbc, SQL_ATTR_CONNECTION_DEAD, &dead, SQL_IS_UINTEGER, nullptr)) &&
        dead == SQL_CD_TRUE)
        return false;
    return first_value(dbc, "SELECT 1").value_or("") == "1";
}

// The flag and the map share one mutex because a thread handing a session back must see both in
// one step, or a session could slip in after the last drain.
struct Pool {
    std::mutex mutex;
    std::map<std::string, std::deque<PooledSession>> idle;  // most recently kept at the back
    bool ending = false;
};

void drain_pool(bool ending);

Pool& pool() {
    // Never destroyed: connections closed by objects of static lifetime
    // during program exit still find it (and disconnect at once).
    static Pool* the_pool = [] {
        auto* p = new Pool();
        std::atexit([] { drain_pool(true); });
        return p;
    }();
    return *the_pool;
}

// Disconnects every idle session; once the program is ending, sessions
// handed back later are disconnected at once.
void drain_pool(bool ending) {
    // The sessions are moved out under the lock and disconnected after its release, since a
    // disconnect may wait on the server. A session handed back meanwhile is either swapped out
    // here or, once ending is set, refused by keep_idle_session.
    std::map<std::string, std::deque<PooledSession>> idle;
    {
        Pool& p = pool();
        std::lock_guard<std::mutex> lock(p.mutex);
        if (ending) p.ending = true;
        idle.swap(p.idle);
    }
    for (auto& [text, sessions] : idle)
        for (PooledSession& session : sessions) end_session(session.dbc);
}

}  // namespace

// A name matched here needs a query in session_state as well: without one the state is nullopt and
// keep_idle_session ends the session.
bool pools_sessions_of(std::string_view dbms) {
    return contains_ignoring_case(dbms, "postgresql") || contains_ignoring_case(dbms, "mysql") ||
           contains_ignoring_case(dbms, "mariadb");
}

std::optional<std::string> session_state(void* dbc, std::string_view dbms) {
    SQLHDBC h = static_cast<SQLHDBC>(dbc);
    // Sorting by name makes equal settings give equal texts. When none was changed the text is
    // empty, which still compares equal to another empty one, while nullopt means a failed read.
    if (contains_ignoring_case(dbms, "postgresql")) {
        // Every setting changed in the session, by the driver at connect,
        // the connection text's own settings, or later by SET or set_config
        // (a rolled-back transaction's changes are gone).
        return first_value(h,
                           "SELECT COALESCE(string_agg(name || '=' || setting, ';' ORDER BY name), '') "
                           "FROM pg_catalog.pg_settings WHERE source = 'session'");
    }
    if (contains_ignoring_case(dbms, "mariadb")) {
        // Only the listed variables take part in the comparison. The database name is among them,
        // so a session moved to another database is not kept.
        return first_value(
            h,
            "SELECT CONCAT_WS('|', @@session.tx_isolation, @@session.tx_read_only, @@session.autocommit, "
            "@@session.sql_mode, @@session.time_zone, @@session.character_set_client, "
            "@@session.character_set_connection, @@session.character_set_results, @@session.collation_connection, "
            "@@session.foreign_key_checks, @@session.unique_checks, @@session.sql_select_limit, "
            "@@session.max_statement_time, @@session.innodb_lock_wait_timeout, @@session.lock_wait_timeout, "
            "@@session.div_precision_increment, @@session.group_concat_max_len, @@session.sql_safe_updates, "
            "@@session.sql_auto_is_null, @@session.big_tables, COALESCE(DATABASE(), ''))");
    }
    if (contains_ignoring_case(dbms, "mysql")) {
        return first_value(
            h,
            "SELECT CONCAT_WS('|', @@session.transaction_isolation, @@session.transaction_read_only, "
            "@@session.autocommit, @@session.sql_mode, @@session.time_zone, @@session.character_set_client, "
            "@@session.character_set_connection, @@session.character_set_results, @@session.collation_connection, "
            "@@session.foreign_key_checks, @@session.unique_checks, @@session.sql_select_limit, "
            "@@session.max_execution_time, @@session.innodb_lock_wait_timeout, @@session.lock_wait_timeout, "
            "@@session.div_precision_increment, @@session.group_concat_max_len, @@session.sql_safe_updates, "
            "@@session.sql_auto_is_null, COALESCE(DATABASE(), ''))");
    }
    return std::nullopt;
}

// The verb decides first, then temporary objects, then a search of the whole text. That search
// also hits names inside literals or comments; such a false hit costs only the reuse of one
// session.
bool statement_changes_session(std::string_view statement) {
    static const char* const session_verbs[] = {
        "set",     "reset",      "discard", "use",     "pragma", "lock",     "unlock",   "prepare",
        "execute", "deallocate", "declare", "listen",  "unlisten", "load",   "call",     "handler",
        "begin",   "start",      "savepoint", "release", "rollback", "commit", "do",     "flush",
        "attach",  "detach"};
    // Four words reach the keyword in "create or replace temp view" as well as in "create global
    // temporary table".
    const auto words = leading_words(statement, 4);
    if (words.empty()) return false;
    for (const char* verb : session_verbs)
        if (equal_ignoring_case(words[0], verb)) return true;
    if (equal_ignoring_case(words[0], "create")) {
        for (size_t i = 1; i < words.size(); ++i)
            if (equal_ignoring_case(words[i], "temp") || equal_ignoring_case(words[i], "temporary")) return true;
    }
    // Settings and session locks taken by functions inside a query.
    return contains_ignoring_case(statement, "set_config") || contains_ignoring_case(statement, "advisory_lock") ||
           contains_ignoring_case(statement, "get_lock") || contains_ignoring_case(statement, ":=");
}

std::optional<PooledSession> take_idle_session(const std::string& connection_text) {
    for (;;) {
        PooledSession session;
        {
            Pool& p = pool();
            std::lock_guard<std::mutex> lock(p.mutex);
            auto it = p.idle.find(connection_text);
            if (it == p.idle.end() || it->second.empty()) return std::nullopt;
            // The session kept last has had the least time to be dropped by the server. Once
            // popped it belongs to this thread alone, so no other can receive it during the check.
            session = std::move(it->second.back());
            it->second.pop_back();
            if (it->second.empty()) p.idle.erase(it);
        }
        // The check runs outside the lock: other threads open and close
        // their own connections meanwhile.
        if (session_alive(static_cast<SQLHDBC>(session.dbc))) return session;
        end_session(session.dbc);
    }
}

void keep_idle_session(const std::string& connection_text, PooledSession session) {
    if (session.dbc == nullptr) return;
    // This queries the server, so it runs before the lock is taken. An unreadable state fails the
    // test below just like a changed one.
    const auto state = session_state(session.dbc, session.dbms);
    bool kept = false;
    if (state && *state == session.state) {
        Pool& p = pool();
        std::lock_guard<std::mutex> lock(p.mutex);
        auto& idle = p.idle[connection_text];
        if (!p.ending && idle.size() < idle_sessions_per_text) {
            idle.push_back(std::move(session));
            // Moving the struct copies the raw dbc pointer and leaves it in session, so this flag,
            // not a null test, keeps the pooled handle from being ended below.
            kept = true;
        }
    }
    if (!kept) end_session(session.dbc);
}

// Passing false leaves the ending flag alone, so before program exit the pool goes on accepting
// sessions.
void close_idle_sessions() { drain_pool(false); }

std::size_t idle_session_count(const std::string& connection_text) {
    Pool& p = pool();
    std::lock_guard<std::mutex> lock(p.mutex);
    auto it = p.idle.find(connection_text);
    return it == p.idle.end() ? 0 : it->second.size();
}

void end_session(void* dbc) {
    if (dbc == nullptr) return;
    // ODBC refuses to free a connection handle that is still connected, so the disconnect comes
    // first.
    SQLDisconnect(static_cast<SQLHDBC>(dbc));
    SQLFreeHandle(SQL_HANDLE_DBC, static_cast<SQLHDBC>(dbc));
}

}  // namespace platform
