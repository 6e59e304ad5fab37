// Database object over the raw unixODBC API: one connection, statements with
// bound parameters, and forward-streamed record sets.
//
// Statement texts write identifiers in [brackets]; the object translates them
// to the identifier quote of the connected driver (brackets inside string
// literals are left alone). Values never enter the statement text: they are
// bound to "?" placeholders in order.
//
// Texts travel as UTF-8 in and out of this layer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A value bound to a "?" placeholder.
class DbValue {
public:
    enum class Kind { Null, Text, Integer, Decimal, Double, Date, Timestamp };

    DbValue() = default;  // NULL
    DbValue(const char* text);
    DbValue(std::string text);
    DbValue(int value);
    DbValue(long long value);

    static DbValue null();
    static DbValue text(std::string value);
    static DbValue integer(long long value);
    // A decimal number as text ("16", "0.3", "-2.5"). An empty or unparsable
    // text binds as 0.
    static DbValue decimal(std::string value);
    static DbValue real(double value);
    // A calendar date given as "2012-3-5" or "2012-03-05" (a time part after a
    // blank is ignored). An unparsable text binds as NULL.
    static DbValue date(std::string value);
    // A stamp "2012-03-05 14:07:09" (seconds optional). Unparsable: NULL.
    static DbValue timestamp(std::string value);

    Kind kind() const { return kind_; }
    const std::string& text_value() const { return text_; }
    long long integer_value() const { return integer_; }
    double double_value() const { return double_; }
    // Parts of a date or timestamp value.
    int year() const { return parts_[0]; }
    int month() const { return parts_[1]; }
    int day() const { return parts_[2]; }
    int hour() const { return parts_[3]; }
    int minute() const { return parts_[4]; }
    int second() const { return parts_[5]; }

private:
    Kind kind_ = Kind::Null;
    std::string text_;
    long long integer_ = 0;
    double double_ = 0;
    int parts_[6] = {0, 0, 0, 0, 0, 0};
};

using DbParams = std::vector<DbValue>;

// Keeps the C library's number conversions to the decimal point. The window
// system applies the environment's locale when the application object is
// made; under a decimal-comma locale the ODBC drivers, which convert values
// with those functions, would read "0.8" as 0. Called right after that.
void use_c_number_format();

// True while a connection used on the calling thread has a transaction open
// (window events must then wait until it has ended).
bool transaction_open_on_this_thread();

// One field as read from a record set.
class FieldValue {
public:
    enum class Kind { Null, Text, Integer, Decimal, Double, Date, Timestamp, Bytes };

    FieldValue() = default;
    FieldValue(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

    Kind kind() const { return kind_; }
    bool is_null() const { return kind_ == Kind::Null; }
    // Text form: NULL gives ""; dates "2012-3-5" (unpadded); timestamps
    // "2012-03-05 14:07:09"; decimals as plain decimal text without trailing
    // zeros ("16", "0.3"); integers as digits.
    const std::string& text() const { return text_; }
    // Number form: NULL or unparsable text gives 0.
    double number() const;
    // Replaces kind and text in place, reusing the text's storage.
    void assign(Kind kind, std::string_view text) {
        kind_ = kind;
        text_.assign(text.data(), text.size());
    }
    // Takes kind and text, handing the previous text's storage back in text
    // (a record set refills its current row this way without allocating).
    void take(Kind kind, std::string& text) {
        kind_ = kind;
        text_.swap(text);
    }

private:
    Kind kind_ = Kind::Null;
    std::string text_;
};

class Database;

// A forward-streamed record set. Right after the query the first record (if
// any) is current: for an empty record set both is_before_first() and
// is_after_last() are true. A failed statement behaves like an empty record
// set.
class Recordset {
public:
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;
    ~Recordset();

    void move_first();  // back to the first record (re-runs the statement if needed)
    void move_next();
    bool is_after_last() const;
    bool is_before_first() const;
    bool is_empty() const { return is_after_last() && is_before_first(); }
    // By column name or alias (case-insensitive) or 1-based column number.
    // Past the end, on an empty record set or for an unknown name: NULL.
    FieldValue read_field(const std::string& name) const;
    FieldValue read_field(int column_number) const;
    // The same without a copy; valid until the record set moves or closes.
    const FieldValue& field(int column_number) const;
    int column_count() const;
    std::string column_name(int column_number) const;
    // The kind every non-NULL field of the column reads as by its declared
    // type (Text for an unknown column number).
    FieldValue::Kind column_kind(int column_number) const;
    void close_recordset();
    bool failed() const;  // the statement failed

    struct Impl;
    explicit Recordset(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> impl_;
};

class Database {
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens an ODBC connection text; false on any failure (no message). On a
    // database server an idle session that an earlier connection with the
    // same text handed back is taken when there is one (platform/session_pool.h).
    // An SQLite connection runs with synchronous=FULL whatever the text says,
    // so that every commit is on the disk when it returns.
    bool open(const std::string& connection_text);
    // Releases the connection, rolling back an open transaction. A server
    // session whose settings are still those of its connect is handed back
    // for the next open with the same text; any other is disconnected.
    void close();
    bool is_open() const;

    std::unique_ptr<Recordset> query(const std::string& statement, const DbParams& params = {});
    bool execute(const std::string& statement, const DbParams& params = {});
    // Runs one statement for many sets of parameters in one call (bound
    // parameter arrays): values holds the sets one after the other, each of
    // set_size values for the statement's placeholders in order. A
    // placeholder takes values of one kind (or NULL) in every set; where
    // kinds differ, or the driver takes no arrays, the sets run one by one.
    // False with the diagnostic when any set failed; sets before it may then
    // have been written, so a caller that needs all or nothing runs it in a
    // transaction.
    bool execute_sets(const std::string& statement, size_t set_size, const DbParams& values);
    // Rows touched by the last successful execute, -1 when unknown.
    long long affected_rows() const;

    // Transactions on this connection (autocommit is on otherwise). A
    // transaction is meant for writes: on SQLite it takes the database's
    // write lock when it begins, so that writers queue up one behind the
    // other instead of failing each other.
    bool begin_transaction();
    // Begins a read-only transaction in which every statement sees the
    // database as it stood at one moment (the transaction's first read), what
    // other connections commit meanwhile unseen; ended by commit or rollback.
    // PostgreSQL and MariaDB read a snapshot while others go on writing;
    // SQLite holds its read lock, so that other connections' commits wait for
    // the end (bounded by the driver's busy timeout).
    bool begin_snapshot();
    // Inside a transaction: takes these tables for writing until the
    // transaction ends (in the order given, all in one statement where the
    // engine takes them so); other connections' reads and writes of them
    // wait until then. SQLite's write transaction holds the whole database
    // already. False when the lock could not be taken.
    bool lock_tables(const std::vector<std::string>& tables);
    bool commit();
    bool rollback();
    bool in_transaction() const;

    // Diagnostic text of the last failure ("" after a success).
    const std::string& last_error() const;
    // SQLSTATE and native error code of the last failure as the driver
    // reported them ("" and 0 after a success or a failure the driver did
    // not report).
    const std::string& last_sqlstate() const;
    long last_native_error() const;
    // True when a statement or the commit of the transaction begun last met
    // a deadlock or serialization failure (SQLSTATE 40001 or 40P01, MariaDB
    // error 1213); stays so after its rollback until the next begin. Such a
    // transaction is never committed: the server may have rolled it back
    // already. It is the kind of failure that only another connection's
    // timing caused, so running the same writes again may well succeed.
    bool transaction_conflicted() const;

    // Inside a transaction: takes the lock of that name (any text) until the
    // transaction ends; another connection taking the same name waits until
    // then. For a check that no row exists yet, which has no row to lock:
    // the writers that check and insert take the lock first and so check one
    // after the other. SQLite's write transaction holds the whole database
    // already; PostgreSQL takes an advisory transaction lock, MariaDB/MySQL a
    // named lock released when the transaction ends. False when the lock
    // could not be taken (statement failed, wait timed out).
    bool lock_name(const std::string& name);
    // DBMS name as the driver reports it ("SQLite", "PostgreSQL", "MySQL",
    // "MariaDB"...).
    std::string dbms_name() const;
    // The statement with [identifiers] replaced by the driver's quotes.
    std::string translate_identifiers(const std::string& statement) const;

    // Raw connection handle (SQLHDBC), for benchmarks and diagnostics.
    void* native_handle() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// SQLSTATE 40001 or 40P01, or MariaDB's deadlock 1213.
bool is_transaction_conflict(const std::string& sqlstate, long native_error);

// How often in_one_transaction runs steps that meet deadlocks or
// serialization failures before it reports the failure.
inline constexpr int transaction_attempts = 4;

// How often in_one_transaction has run steps again after a deadlock or a
// serialization failure, in this process so far. Writes that take the same
// rows in the same order never need to: the suite checks with it that they
// wait for each other instead of failing each other.
long long transaction_reruns();
void count_transaction_rerun();

// Called on this thread after every statement that execute() ran
// successfully inside a transaction on a connection used here, with the
// statement's text as given (identifiers still in [brackets]); an empty
// function calls nothing. The program sets none: the suite uses it to hold
// a workstation inside its transaction right after a chosen write, at the
// moment it holds that write's row locks.
using StatementObserver = std::function<void(const std::string& statement)>;
void observe_written_statements_on_this_thread(StatementObserver observer);

// Runs the steps in one transaction on db: committed when they give done,
// rolled back otherwise; a failed begin or commit gives failed. Whatever the
// steps give other than done is handed back after the rollback.
//
// When a statement of the steps or the commit meets a deadlock or a
// serialization failure (another connection's locks, nothing wrong with the
// write), the transaction is rolled back and the steps run again from the
// start, up to transaction_attempts times in all; only then is failed
// reported. The steps must therefore show no window and keep no state
// outside the transaction that a second run would not set afresh.
template <typename Result, typename Steps>
Result in_one_transaction(Database& db, Result done, Result failed, const Steps& steps) {
    const bool outer = db.in_transaction();  // a caller's transaction is its own to re-run
    for (int attempt = 1;; ++attempt) {
        if (!db.begin_transaction()) return failed;
        Result result = steps();
        if (result == done && !db.commit()) result = failed;
        if (db.in_transaction()) db.rollback();
        if (outer || !db.transaction_conflicted()) return result;
        if (attempt >= transaction_attempts) return failed;
        count_transaction_rerun();
    }
}

// Runs the steps in one read-only snapshot transaction on db
// (Database::begin_snapshot), ended when they are done; a failed begin gives
// failed. The snapshot writes nothing and so meets no conflict.
template <typename Result, typename Steps>
Result in_one_snapshot(Database& db, Result done, Result failed, const Steps& steps) {
    if (!db.begin_snapshot()) return failed;
    Result result = steps();
    if (db.in_transaction() && !db.commit()) {
        db.rollback();
        if (result == done) result = failed;
    }
    return result;
}

}  // namespace platform
