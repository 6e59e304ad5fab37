// Idle server sessions kept for reuse.
//
// Every window opens a connection of its own and closes it with the window.
// On a database server each new connection starts a server session (on
// PostgreSQL a server process whose first statements are slow as well); the
// pool keeps a few sessions that windows have closed and hands them to the
// next connection opened with exactly the same connection text.
//
// A session goes into the pool only in the state a new one starts in: no
// open statement, no transaction, and the session settings as they stood
// right after it was connected (the program's own and those of the
// connection text). Before a pooled session is handed out, a round trip
// proves that the server still holds it; a dropped session is disconnected
// and the next one, or a new connection, takes its place.
//
// Only server engines (PostgreSQL, MySQL-family) are pooled: an embedded
// database gains nothing from it, and closing its connection must release
// its files.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A connected session with what was learnt of it at connect time.
struct PooledSession {
    void* dbc = nullptr;  // SQLHDBC, connected, autocommit on
    std::string dbms;     // DBMS name as the driver reported it
    std::string quote;    // identifier quote
    std::string state;    // session_state() right after the connect
};

// Idle sessions kept per connection text at most.
constexpr std::size_t idle_sessions_per_text = 4;

// True when sessions of this DBMS are pooled.
bool pools_sessions_of(std::string_view dbms);

// The session settings that a reused session must share with a new one, as
// one text; nullopt when they cannot be read (the session is then not
// pooled).
std::optional<std::string> session_state(void* dbc, std::string_view dbms);

// True for a statement that may leave the session changed for the
// statements after it (settings, session locks, temporary tables, a
// transaction begun by statement): a session that ran one is not pooled.
bool statement_changes_session(std::string_view statement);

// An idle session opened earlier with exactly this connection text that the
// server still holds, or nullopt. Sessions found dropped are disconnected.
std::optional<PooledSession> take_idle_session(const std::string& connection_text);

// Keeps a session for the next open with the same text. The caller has
// closed its statements and ended its transaction; when the settings differ
// from those at connect, as many sessions are idle already or the program is
// ending, the session is disconnected instead.
void keep_idle_session(const std::string& connection_text, PooledSession session);

// Disconnects every idle session. The pool does so by itself at program
// exit, and from then on disconnects every session handed back at once.
void close_idle_sessions();

// Idle sessions kept for this connection text.
std::size_t idle_session_count(const std::string& connection_text);

// Disconnects a session and frees its handle.
void end_session(void* dbc);

}  // namespace platform
