// Database object over the raw unixODBC API (narrow calls, texts in UTF-8).
//
// Every driver in use (SQLite3, PostgreSQL ANSI/Unicode, MariaDB) accepts and
// returns UTF-8 through the narrow calls, so no wide conversion is done here.
#include "platform/database.h"

#include "platform/session_pool.h"
#include "platform/text_codec.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

namespace platform {

using namespace text_codec;

namespace {

// The engine families, by the DBMS name the driver reports.
bool is_mysql_family(const std::string& dbms) {
    const std::string lowered = lower_ascii(dbms);
    return lowered.find("mysql") != std::string::npos || lowered.find("mariadb") != std::string::npos;
}
bool is_postgresql(const std::string& dbms) { return lower_ascii(dbms).find("postgres") != std::string::npos; }

// ---------------------------------------------------------------- handles

// Owns one ODBC handle of the given type and frees it on destruction.
template <SQLSMALLINT Type>
class Handle {
public:
    Handle() = default;
    explicit Handle(SQLHANDLE h) : h_(h) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    // The source is set to null so that its destructor does not free the same handle a second
    // time.
    Handle(Handle&& other) noexcept : h_(other.h_) { other.h_ = SQL_NULL_HANDLE; }
    Handle& operator=(Handle&& other) noexcept {
        // Without this test a self-move would free the handle and then go on holding the freed
        // value.
        if (this != &other) {
            reset();
            h_ = other.h_;
            other.h_ = SQL_NULL_HANDLE;
        }
        return *this;
    }
    ~Handle() { reset(); }

    // Gives up ownership of the handle without freeing it.
    SQLHANDLE release() {
        SQLHANDLE h = h_;
        h_ = SQL_NULL_HANDLE;
        return h;
    }

    void reset() {
        if (h_ != SQL_NULL_HANDLE) {
            SQLFreeHandle(Type, h_);
            h_ = SQL_NULL_HANDLE;
        }
    }
    SQLHANDLE get() const { return h_; }
    explicit operator bool() const { return h_ != SQL_NULL_HANDLE; }

private:
    SQLHANDLE h_ = SQL_NULL_HANDLE;
};

using EnvHandle = Handle<SQL_HANDLE_ENV>;
using DbcHandle = Handle<SQL_HANDLE_DBC>;
using StmtHandle = Handle<SQL_HANDLE_STMT>;

// The process-wide ODBC 3 environment. It is never freed: connections held by
// objects with static lifetime may still be closed during program exit.
SQLHENV environment() {
    // Built on first use, and C++ makes that first use thread-safe. If the allocation fails, an
    // empty handle is stored for good: later calls return SQL_NULL_HANDLE without another attempt,
    // and connect() turns that into its error text.
    static EnvHandle* env = [] {
        SQLHANDLE h = SQL_NULL_HANDLE;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h))) return new EnvHandle();
        // The driver manager wants the ODBC version declared before a connection handle is
        // allocated from the environment. The pointer argument carries the number itself, not an
        // address.
        SQLSetEnvAttr(h, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        return new EnvHandle(h);
    }();
    return env->get();
}

// The SQLSTATE and native error of the diagnostic records last read on this
// thread (the first record that gave one), for the failure the caller is
// about to record.
thread_local std::string last_diagnostic_state;
thread_local long last_diagnostic_native = 0;

// All diagnostic records of a handle as one text.
std::string diagnostic(SQLSMALLINT type, SQLHANDLE handle, const char* fallback) {
    std::string text;
    last_diagnostic_state.clear();
    last_diagnostic_native = 0;
    if (handle != SQL_NULL_HANDLE) {
        for (SQLSMALLINT i = 1; i <= 10; ++i) {
            SQLCHAR state[8] = {};
            SQLCHAR message[2048] = {};
            SQLINTEGER native = 0;
            SQLSMALLINT length = 0;
            SQLRETURN rc = SQLGetDiagRec(type, handle, i, state, &native, message, sizeof message, &length);
            if (!SQL_SUCCEEDED(rc)) break;
            if (last_diagnostic_state.empty() || last_diagnostic_state == "01000") {
                last_diagnostic_state = reinterpret_cast<const char*>(state);
                last_diagnostic_native = static_cast<long>(native);
            }
            if (!text.empty()) text += "\n";
            text += "[";
            text += reinterpret_cast<const char*>(state);
            text += "] ";
            text += reinterpret_cast<const char*>(message);
        }
    }
    if (text.empty()) text = fallback;
    return text;
}

// ---------------------------------------------------------------- parameters

// The date and timestamp structures of a date or timestamp value.
SQL_DATE_STRUCT date_struct(const DbValue& value) {
    // The casts lose nothing for a value made by DbValue::date() or DbValue::timestamp(), because
    // valid_date() admitted years 1 to 9999 only.
    SQL_DATE_STRUCT date{};
    date.year = static_cast<SQLSMALLINT>(value.year());
    date.month = static_cast<SQLUSMALLINT>(value.month());
    date.day = static_cast<SQLUSMALLINT>(value.day());
    return date;
}

SQL_TIMESTAMP_STRUCT timestamp_struct(const DbValue& value) {
    // The braces set the fraction to zero as well, which the lines below do not assign.
    SQL_TIMESTAMP_STRUCT stamp{};
    stamp.year = static_cast<SQLSMALLINT>(value.year());
    stamp.month = static_cast<SQLUSMALLINT>(value.month());
    stamp.day = static_cast<SQLUSMALLINT>(value.day());
    stamp.hour = static_cast<SQLUSMALLINT>(value.hour());
    stamp.minute = static_cast<SQLUSMALLINT>(value.minute());
    stamp.second = static_cast<SQLUSMALLINT>(value.second());
    return stamp;
}

// Column size (its digits, at least 1) and decimal digits of a decimal text.
SQLULEN decimal_digits(const std::string& text) {
    // Sign and point do not count: "-12.5" has 3 digits, and decimal_scale() gives 1 for it.
    // "0.05" has 3 digits and scale 2.
    SQLULEN digits = 0;
    for (char c : text) digits += is_digit(c) ? 1 : 0;
    return std::max<SQLULEN>(digits, 1);
}

SQLSMALLINT decimal_scale(const std::string& text) {
    size_t point = text.find('.');
    return point == std::string::npos ? 0 : static_cast<SQLSMALLINT>(text.size() - point - 1);
}

// Storage of one bound parameter; it stays at a fixed address from binding
// until the statement is released.
struct ParamBuffer {
    std::string text;
    long long integer = 0;
    double real = 0;
    SQL_DATE_STRUCT date{};
    SQL_TIMESTAMP_STRUCT stamp{};
    // Holds the byte length or SQL_NULL_DATA. The driver is given its address and reads it when
    // the statement runs, not when it is bound.
    SQLLEN indicator = 0;
};

// Binds every value to its placeholder; false with the diagnostic on failure.
bool bind_parameters(SQLHSTMT stmt, const DbParams& params, std::unique_ptr<ParamBuffer[]>& buffers,
                     std::string& error) {
    // The array is allocated once at its full size because the driver keeps addresses into it; a
    // vector that grew during the loop would move earlier values away from under their bindings.
    buffers.reset(params.empty() ? nullptr : new ParamBuffer[params.size()]);
    for (size_t i = 0; i < params.size(); ++i) {
        const DbValue& value = params[i];
        ParamBuffer& b = buffers[i];
        // ODBC counts placeholders from 1.
        SQLUSMALLINT number = static_cast<SQLUSMALLINT>(i + 1);
        SQLRETURN rc = SQL_SUCCESS;
        switch (value.kind()) {
        case DbValue::Kind::Null:
            b.indicator = SQL_NULL_DATA;
            // A NULL has no type of its own here, so it is described as a one-character text. The
            // indicator alone carries the NULL, which is why no buffer is given.
            rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0,
                                  &b.indicator);
            break;
        case DbValue::Kind::Text: {
            // The text is copied into the buffer because a record set runs its statement again in
            // move_first(), possibly long after the caller's parameters are gone.
            b.text = value.text_value();
            b.indicator = static_cast<SQLLEN>(b.text.size());
            // An empty text would otherwise describe a column of size 0; the real length, 0, still
            // goes through the indicator.
            SQLULEN size = std::max<SQLULEN>(b.text.size(), 1);
            // Above 4000 bytes the parameter is described as long text. fill_column() uses the
            // same limit, so both ways of running a statement describe a text alike.
            SQLSMALLINT type = b.text.size() > 4000 ? SQL_LONGVARCHAR : SQL_VARCHAR;
            rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_CHAR, type, size, 0, b.text.data(),
                                  b.indicator, &b.indicator);
            break;
        }
        case DbValue::Kind::Integer:
            // Fixed-size C types need no length, so the indicator stays 0; it merely must not be
            // SQL_NULL_DATA. 19 is the number of digits in the largest 64-bit integer.
            b.integer = value.integer_value();
            rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 19, 0, &b.integer, 0,
                                  &b.indicator);
            break;
        case DbValue::Kind::Decimal: {
            // A decimal travels as characters with its exact digits, since a double could not hold
            // a value such as 0.1 exactly. Size and scale come from the text itself: "12.5" is
            // described as 3 digits with 1 after the point.
            b.text = value.text_value();
            b.indicator = static_cast<SQLLEN>(b.text.size());
            rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_DECIMAL, decimal_digits(b.text),
                                  decimal_scale(b.text),
                                  b.text.data(), b.indicator, &b.indicator);
            break;
        }
        case DbValue::Kind::Double:
            b.real = value.double_value();
            rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, &b.real, 0,
                                  &b.indicator);
            break;
        case DbValue::Kind::Date:
            b.date = date_struct(value);
            b.indicator = sizeof b.date;
            rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_TYPE_DATE, SQL_TYPE_DATE, 10, 0, &b.date, 0,
                                  &b.indicator);
            break;
        case DbValue::Kind::Timestamp:
            b.stamp = timestamp_struct(value);
            b.indicator = sizeof b.stamp;
            rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 19, 0,
                                  &b.stamp, 0, &b.indicator);
            break;
        }
        if (!SQL_SUCCEEDED(rc)) {
            // The text is taken at once, before another call on this statement replaces its
            // diagnostics. Binding stops at the first failure, and both callers then give up the
            // statement.
            error = diagnostic(SQL_HANDLE_STMT, stmt, "binding a parameter failed");
            return false;
        }
    }
    return true;
}

// How a result column is read and shown.
enum class ColumnForm { Text, Integer, Decimal, Double, Real, Date, Timestamp, Bytes };

// Chooses by the SQL type code first and looks at the type name only for codes not listed. The
// result decides in convert() how the driver's text is normalised, and in bind_columns() whether
// the column can be bound.
ColumnForm column_form(SQLSMALLINT type, const std::string& type_name) {
    switch (type) {
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
    // A bit is read as the integer 0 or 1.
    case SQL_BIT:
        return ColumnForm::Integer;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        return ColumnForm::Decimal;
    // In ODBC SQL_FLOAT is a double-precision type, so it belongs with SQL_DOUBLE; the
    // single-precision type is SQL_REAL.
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return ColumnForm::Double;
    case SQL_REAL:
        return ColumnForm::Real;
    case SQL_TYPE_DATE:
    // The older ODBC 2 codes for dates and timestamps are accepted next to the current ones.
    case SQL_DATE:
        return ColumnForm::Date;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        return ColumnForm::Timestamp;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return ColumnForm::Bytes;
    default:
        break;
    }
    // A driver that reports declared types loosely (SQLite) still names them.
    std::string name = lower_ascii(type_name);
    if (name == "date") return ColumnForm::Date;
    if (name == "datetime" || name == "timestamp") return ColumnForm::Timestamp;
    // Whatever is still unknown is shown as the driver's own text.
    return ColumnForm::Text;
}

}  // namespace

// ---------------------------------------------------------------- DbValue

DbValue::DbValue(const char* text) : kind_(text ? Kind::Text : Kind::Null), text_(text ? text : "") {}
DbValue::DbValue(std::string text) : kind_(Kind::Text), text_(std::move(text)) {}
DbValue::DbValue(int value) : kind_(Kind::Integer), integer_(value) {}
DbValue::DbValue(long long value) : kind_(Kind::Integer), integer_(value) {}

// Changes the setting for the whole process, so that C library calls in it read and write "." as
// the decimal point. It has to run after anything that adopts the user's locale, such as the
// construction of a Qt application object on Unix, or that would undo it.
void use_c_number_format() { std::setlocale(LC_NUMERIC, "C"); }

DbValue DbValue::null() { return DbValue(); }

DbValue DbValue::text(std::string value) { return DbValue(std::move(value)); }

DbValue DbValue::integer(long long value) { return DbValue(value); }

DbValue DbValue::decimal(std::string value) {
    DbValue v;
    v.kind_ = Kind::Decimal;
    // A text that is no number becomes "0", not NULL; date() and timestamp() below answer unusable
    // text with NULL instead.
    if (!plain_decimal(value, v.text_)) v.text_ = "0";
    return v;
}

DbValue DbValue::real(double value) {
    DbValue v;
    v.kind_ = Kind::Double;
    // Infinity and NaN are replaced by 0, so a value of this kind is finite.
    v.double_ = std::isfinite(value) ? value : 0;
    return v;
}

DbValue DbValue::date(std::string value) {
    DbValue v;
    std::string_view s = trim(value);
    // Cuts off a time before parsing: "2012-3-5 10:20" leaves "2012-3-5". The time is therefore
    // not checked, and a bad one does not spoil the date. Without a separator the whole text
    // stays.
    s = s.substr(0, s.find_first_of(" T"));
    int parts[6];
    // v is still the NULL value it was constructed as; its kind is set after the parse has
    // succeeded.
    if (!parse_stamp(s, parts)) return v;
    v.kind_ = Kind::Date;
    for (int i = 0; i < 3; ++i) v.parts_[i] = parts[i];
    format_date(parts, v.text_);
    return v;
}

DbValue DbValue::timestamp(std::string value) {
    DbValue v;
    int parts[6];
    if (!parse_stamp(value, parts)) return v;
    // Brings a leap second back into the ordinary range: 23:59:60 is stored as 23:59:59.
    if (parts[5] > 59) parts[5] = 59;
    v.kind_ = Kind::Timestamp;
    for (int i = 0; i < 6; ++i) v.parts_[i] = parts[i];
    format_stamp(parts, v.text_);
    return v;
}

// ---------------------------------------------------------------- FieldValue

double FieldValue::number() const {
    // Conversion problems are answered with 0: NULL, an empty text, "12abc" and a value out of
    // range look the same as a real zero. A caller that must tell them apart has to look at the
    // kind or the text.
    if (kind_ == Kind::Null) return 0;
    std::string_view s = trim(text_);
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    if (s.empty()) return 0;
    double value = 0;
    // std::from_chars ignores the locale, so "." is the decimal point whatever the process has
    // set.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return 0;
    return value;
}

// ---------------------------------------------------------------- Database::Impl

struct Database::Impl {
    DbcHandle dbc;
    bool open = false;
    std::string quote = "\"";  // identifier quote; "" when the driver has none
    std::string dbms;
    std::string last_error;
    std::string last_state;  // SQLSTATE of the last failure
    long native_error = 0;   // the driver's native error code of the last failure
    long long affected = -1;
    bool in_transaction = false;
    // The open transaction met a deadlock or serialization failure: the
    // server may have rolled it back, so nothing of it may be committed.
    bool conflicted = false;
    // Engine locks taken by name in the open transaction (MariaDB/MySQL,
    // where they last until released): released when it ends.
    std::vector<std::string> held_names;
    // MariaDB/MySQL tables locked by lock_tables, released when the
    // transaction ends.
    bool tables_locked = false;
    // SQLite: transactions are begun and ended by statements (see
    // begin_transaction); other drivers switch autocommit off and on.
    bool statement_transactions = false;
    std::vector<Recordset::Impl*> recordsets;  // open record sets on this connection
    // Server sessions go back to the pool on close: the connection text they
    // were opened with ("" when the session is not pooled), their settings
    // right after the connect, and whether a statement may have changed the
    // session since.
    std::string pool_text;
    std::string session_state;
    bool session_changed = false;

    // Marks the session changed when the statement may leave it so.
    void note_statement(const std::string& statement) {
        if (!pool_text.empty() && !session_changed && statement_changes_session(statement)) session_changed = true;
    }

    void release_recordsets();
    bool set_autocommit(bool on);
    void set_in_transaction(bool on);
    // Records a failure with the SQLSTATE of the diagnostic just read.
    void fail(std::string text);
    // Records a failure the program itself found (no SQLSTATE).
    void fail_plain(std::string text);
    void release_names();
    void clear_failure() {
        last_error.clear();
        last_state.clear();
        native_error = 0;
    }
};

namespace {
// Transactions open on connections used by this thread.
thread_local int transactions_open_here = 0;
}  // namespace

bool transaction_open_on_this_thread() { return transactions_open_here > 0; }

namespace {
std::atomic<long long> transaction_rerun_count{0};
thread_local StatementObserver written_statement_observer;
}  // namespace

long long transaction_reruns() { return transaction_rerun_count.load(); }
void count_transaction_rerun() { ++transaction_rerun_count; }

void observe_written_statements_on_this_thread(StatementObserver observer) {
    written_statement_observer = std::move(observer);
}

bool is_transaction_conflict(const std::string& sqlstate, long native_error) {
    // 40001 serialization failure (MariaDB/MySQL report deadlocks so too),
    // 40P01 deadlock detected (PostgreSQL); 1213 is MariaDB's deadlock, 1205
    // is not (a lock wait that timed out has waited long enough).
    return sqlstate == "40001" || sqlstate == "40P01" || native_error == 1213;
}

void Database::Impl::fail(std::string text) {
    last_error = std::move(text);
    last_state = last_diagnostic_state;
    native_error = last_diagnostic_native;
    last_diagnostic_state.clear();
    last_diagnostic_native = 0;
    if (in_transaction && is_transaction_conflict(last_state, native_error)) conflicted = true;
}

void Database::Impl::release_names() {
    if (tables_locked) {
        tables_locked = false;
        SQLHANDLE h = SQL_NULL_HANDLE;
        if (SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc.get(), &h))) {
            StmtHandle stmt(h);
            std::string sql = "UNLOCK TABLES";
            SQLExecDirect(h, reinterpret_cast<SQLCHAR*>(sql.data()), static_cast<SQLINTEGER>(sql.size()));
        }
    }
    // Taken by this connection's session: released one by one once the
    // transaction has ended, so that a waiting connection sees all it wrote.
    std::vector<std::string> names;
    names.swap(held_names);
    for (const std::string& name : names) {
        SQLHANDLE h = SQL_NULL_HANDLE;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc.get(), &h))) continue;
        StmtHandle stmt(h);
        SQLLEN length = static_cast<SQLLEN>(name.size());
        if (!SQL_SUCCEEDED(SQLBindParameter(h, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, name.size(), 0,
                                            const_cast<char*>(name.data()), length, &length)))
            continue;
        std::string sql = "SELECT RELEASE_LOCK(?)";
        SQLExecDirect(h, reinterpret_cast<SQLCHAR*>(sql.data()), static_cast<SQLINTEGER>(sql.size()));
    }
}

void Database::Impl::fail_plain(std::string text) {
    last_error = std::move(text);
    last_state.clear();
    native_error = 0;
}

// Changes the flag and the thread's counter together, and so is the one place to set
// in_transaction. The early return makes repeated calls harmless, as when close() follows a
// rollback. A transaction has to begin and end on the same thread, since each step changes the
// counter of the thread it runs on.
void Database::Impl::set_in_transaction(bool on) {
    if (on == in_transaction) return;
    in_transaction = on;
    transactions_open_here += on ? 1 : -1;
}

// ---------------------------------------------------------------- Recordset::Impl

struct Recordset::Impl {
    Database::Impl* db = nullptr;  // null once the connection or the record set is closed
    StmtHandle stmt;
    // Kept as long as the statement, because its bindings point in here and move_first() makes the
    // driver read them again.
    std::unique_ptr<ParamBuffer[]> params;
    bool failed = false;
    // Set by run() and by close_recordset(), and not by moving, unlike after_last.
    bool empty = true;
    bool after_last = true;
    long long position = -1;  // 0-based number of the current record

    struct Column {
        std::string name;  // name or alias as the statement gives it
        ColumnForm form;
        SQLSMALLINT type;  // SQL data type
        SQLULEN size;      // column size as the driver describes it
        size_t offset = 0;  // of its bound buffer in bind_area
        SQLLEN length = 0;  // bytes of its bound buffer
    };
    std::vector<Column> columns;
    bool described = false;
    // When every column has a modest size, the columns are bound to buffers
    // and each fetch fills them in one driver call; otherwise (long texts,
    // bytes, or a bound text that turned out longer than described) the
    // fields are read one by one with SQLGetData.
    bool bound = false;
    bool never_bind = false;
    std::vector<char> bind_area;
    std::vector<SQLLEN> indicators;
    size_t name_hint = 0;  // column where read_field(name) starts looking
    // The current record, refilled in place at every fetch so that reading
    // a row allocates nothing once the texts have grown to their size.
    std::vector<FieldValue> row;
    std::string sql;  // the translated statement, run again by move_first
    // Used by get_chars() for a piece of a field; it keeps its grown size for the fields and rows
    // that follow.
    std::vector<char> buffer = std::vector<char>(256);
    std::string raw;        // a field as the driver gave it
    std::string formatted;  // the field in its text form

    ~Impl() { detach(); }

    // Called from both sides: by the record set when it is closed or destroyed, and by the
    // database before it disconnects. Whoever comes first takes the record set off the database's
    // list and clears db, so a second call finds nothing left to do and the database is not
    // touched after it is gone.
    void detach() {
        if (db) {
            auto& list = db->recordsets;
            list.erase(std::remove(list.begin(), list.end(), this), list.end());
            db = nullptr;
        }
        // The statement goes before the parameter buffers, since it holds their addresses.
        stmt.reset();
        params.reset();
        // With this set, the reading methods return null fields and move_next() does nothing.
        after_last = true;
    }

    void describe_columns() {
        columns.clear();
        SQLSMALLINT count = 0;
        // A statement without a result, such as an update, has no columns; the record set is then
        // simply empty.
        if (!SQL_SUCCEEDED(SQLNumResultCols(stmt.get(), &count)) || count <= 0) count = 0;
        columns.reserve(static_cast<size_t>(count));
        for (SQLSMALLINT i = 1; i <= count; ++i) {
            SQLCHAR name[512] = {};
            SQLSMALLINT name_length = 0, type = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            // If this call fails, size stays 0, and bind_columns() then leaves the row to be read
            // field by field.
            SQLDescribeCol(stmt.get(), static_cast<SQLUSMALLINT>(i), name, sizeof name, &name_length, &type, &size,
                           &digits, &nullable);
            char label[512] = {};
            SQLSMALLINT label_length = 0;
            std::string column_name;
            // The label holds the alias of a column where one is given. The plain name serves when
            // the driver has no label or returns an empty one.
            if (SQL_SUCCEEDED(SQLColAttribute(stmt.get(), static_cast<SQLUSMALLINT>(i), SQL_DESC_LABEL, label,
                                              sizeof label, &label_length, nullptr)) &&
                label[0] != '\0') {
                column_name = label;
            } else {
                column_name = reinterpret_cast<const char*>(name);
            }
            char type_name[128] = {};
            SQLSMALLINT type_name_length = 0;
            SQLColAttribute(stmt.get(), static_cast<SQLUSMALLINT>(i), SQL_DESC_TYPE_NAME, type_name,
                            sizeof type_name, &type_name_length, nullptr);
            // Offset and length keep their zeros here and are filled in by bind_columns().
            columns.push_back({column_name, column_form(type, type_name), type, size});
        }
        row.assign(columns.size(), FieldValue());
        name_hint = 0;
        described = true;
        // Comes last, when the column list is complete, because the driver is given addresses that
        // depend on the sizes of all columns.
        bind_columns();
    }

    void bind_columns() {
        bound = false;
        // bound decides in fetch() how a row is read. It is for all columns or none: drivers need
        // not allow SQLGetData on a column that lies before a bound one.
        if (never_bind || columns.empty()) return;
        size_t total = 0;
        for (Column& c : columns) {
            // One column of unknown, large or binary content is enough to leave the whole row
            // unbound. Nothing has been bound at this point, so there is nothing to undo.
            if (c.form == ColumnForm::Bytes || c.type == SQL_LONGVARCHAR || c.type == SQL_WLONGVARCHAR ||
                c.size == 0 || c.size > 1000) {
                return;
            }
            // Room for size characters of UTF-8, and for any number or date
            // in text form.
            c.length = static_cast<SQLLEN>(std::max<SQLULEN>(c.size * 4 + 1, 64));
            c.offset = total;
            // Rounds the length up to a multiple of 8, so that 401 bytes occupy 408 and the next
            // buffer starts on an aligned offset.
            total += (static_cast<size_t>(c.length) + 7) & ~static_cast<size_t>(7);
        }
        // Both vectors get their final size before the first SQLBindCol. Resizing either while
        // bound is true would leave the driver writing to freed memory.
        bind_area.assign(total, '\0');
        indicators.assign(columns.size(), 0);
        for (size_t i = 0; i < columns.size(); ++i) {
            SQLRETURN rc = SQLBindCol(stmt.get(), static_cast<SQLUSMALLINT>(i + 1), SQL_C_CHAR,
                                      bind_area.data() + columns[i].offset, columns[i].length, &indicators[i]);
            if (!SQL_SUCCEEDED(rc)) {
                // Releases the columns bound before the failing one, so that the row can be read
                // with SQLGetData throughout.
                SQLFreeStmt(stmt.get(), SQL_UNBIND);
                return;
            }
        }
        bound = true;
    }

    // Gives up the bound buffers after a text longer than its buffer: runs
    // the statement again and reads the current record with SQLGetData.
    bool refetch_unbound() {
        never_bind = true;
        bound = false;
        // An open cursor has to be closed before the statement can run again. The unbinding comes
        // before the new run so that the next fetches no longer write to bind_area. The parameter
        // bindings survive both calls.
        SQLFreeStmt(stmt.get(), SQL_CLOSE);
        SQLFreeStmt(stmt.get(), SQL_UNBIND);
        SQLRETURN rc = SQLExecDirect(stmt.get(), reinterpret_cast<SQLCHAR*>(sql.data()),
                                     static_cast<SQLINTEGER>(sql.size()));
        if (!SQL_SUCCEEDED(rc)) return false;
        // position is the 0-based number of the wanted record: for position 5 this skips five
        // records, and the fetch after the loop brings the sixth.
        for (long long skipped = 0; skipped < position; ++skipped) {
            if (!SQL_SUCCEEDED(SQLFetch(stmt.get()))) return false;
        }
        if (!SQL_SUCCEEDED(SQLFetch(stmt.get()))) return false;
        // The whole row is read again, including fields that fetch() had already converted from
        // the bound buffers.
        for (size_t i = 0; i < columns.size(); ++i) read_column(i, row[i]);
        return true;
    }

    // Reads the whole text (or byte string) of a column of the current row
    // into raw. False for NULL.
    bool get_chars(SQLUSMALLINT number, SQLSMALLINT c_type) {
        raw.clear();
        // Drivers end character data with a zero byte, which takes one byte of the buffer and is
        // not part of the value; binary data has none.
        const SQLLEN terminator = c_type == SQL_C_CHAR ? 1 : 0;
        for (;;) {
            SQLLEN indicator = 0;
            SQLRETURN rc = SQLGetData(stmt.get(), number, c_type, buffer.data(),
                                      static_cast<SQLLEN>(buffer.size()), &indicator);
            // The previous piece was the last one; what has been gathered in raw is the value.
            if (rc == SQL_NO_DATA) return true;
            if (!SQL_SUCCEEDED(rc)) return !raw.empty();
            if (indicator == SQL_NULL_DATA) return false;
            // The indicator tells how much was left before this call. A text of 600 bytes with a
            // buffer of 256 reports 600 against a room of 255: 255 bytes are kept and the buffer
            // grows to 1024. The next call reports 345, which fits and ends the loop.
            SQLLEN room = static_cast<SQLLEN>(buffer.size()) - terminator;
            if (rc == SQL_SUCCESS || (indicator != SQL_NO_TOTAL && indicator <= room)) {
                raw.append(buffer.data(), static_cast<size_t>(indicator));
                return true;
            }
            // Truncated: keep this piece and read the rest; grow the buffer
            // so that long texts take few calls.
            raw.append(buffer.data(), static_cast<size_t>(room));
            // Grows from 256 by factors of 4 and stops at 1 MiB; longer values are then read in
            // pieces of that size.
            if (buffer.size() < (1u << 20)) buffer.resize(buffer.size() * 4);
        }
    }

    void read_column(size_t index, FieldValue& field) {
        SQLUSMALLINT number = static_cast<SQLUSMALLINT>(index + 1);
        // Bytes are fetched in binary form because the character form would give them as
        // hexadecimal digits.
        if (!get_chars(number, columns[index].form == ColumnForm::Bytes ? SQL_C_BINARY : SQL_C_CHAR)) {
            field.assign(FieldValue::Kind::Null, {});
            return;
        }
        convert(index, field);
    }

    // Gives field the text form of the driver's text in raw.
    void convert(size_t index, FieldValue& field) {
        using Kind = FieldValue::Kind;
        const ColumnForm form = columns[index].form;
        switch (form) {
        case ColumnForm::Bytes:
            field.take(Kind::Bytes, raw);
            return;
        case ColumnForm::Double:
        case ColumnForm::Real:
            // About 7 digits are reliable in single precision and 15 in double precision. A real
            // column that holds 0.1 may come as "0.100000001", which has 9 digits and is rounded
            // to "0.1".
            if (!plain_float(raw, form == ColumnForm::Real ? 7 : 15, formatted)) {
                field.take(Kind::Text, raw);
            } else {
                field.take(Kind::Double, formatted);
            }
            return;
        case ColumnForm::Integer:
        case ColumnForm::Decimal:
            if (!plain_decimal(raw, formatted)) {
                field.take(Kind::Text, raw);  // no number after all (SQLite keeps any value)
            } else if (form == ColumnForm::Integer && formatted.find('.') == std::string::npos) {
                // A whole number in an integer column keeps the kind Integer. One with a fraction,
                // such as "2.5", falls to Decimal below, so the kind of a field can differ from
                // that of its column.
                field.take(Kind::Integer, formatted);
            } else {
                field.take(Kind::Decimal, formatted);
            }
            return;
        case ColumnForm::Date:
        case ColumnForm::Timestamp: {
            int parts[6];
            // A date column accepts a driver text with a time and drops the time; text that is no
            // date is passed on unchanged with the kind Text.
            if (!parse_stamp(raw, parts)) {
                field.take(Kind::Text, raw);
            } else if (form == ColumnForm::Date) {
                format_date(parts, formatted);
                field.take(Kind::Date, formatted);
            } else {
                format_stamp(parts, formatted);
                field.take(Kind::Timestamp, formatted);
            }
            return;
        }
        default:
            field.take(Kind::Text, raw);
            return;
        }
    }

    // Fetches the next record into row; false past the end.
    bool fetch() {
        if (!stmt) return false;
        SQLRETURN rc = SQLFetch(stmt.get());
        if (!SQL_SUCCEEDED(rc)) return false;
        if (!bound) {
            // Fields are read in ascending column order, the one order that ODBC lets an
            // application rely on for SQLGetData.
            for (size_t i = 0; i < columns.size(); ++i) read_column(i, row[i]);
            return true;
        }
        for (size_t i = 0; i < columns.size(); ++i) {
            SQLLEN indicator = indicators[i];
            // Tested before the range check below, because SQL_NULL_DATA is itself negative and
            // would be taken for a failed length.
            if (indicator == SQL_NULL_DATA) {
                row[i].assign(FieldValue::Kind::Null, {});
                continue;
            }
            // A length equal to the buffer's is already too long, since one byte went to the
            // terminator: a buffer of 64 holds 63 bytes. An unknown total is treated the same way.
            if (indicator == SQL_NO_TOTAL || indicator < 0 || indicator >= columns[i].length) return refetch_unbound();
            raw.assign(bind_area.data() + columns[i].offset, static_cast<size_t>(indicator));
            convert(i, row[i]);
        }
        return true;
    }

    // Runs the prepared statement and makes its first record current.
    bool run(std::string& error) {
        SQLRETURN rc = SQLExecDirect(stmt.get(), reinterpret_cast<SQLCHAR*>(sql.data()),
                                     static_cast<SQLINTEGER>(sql.size()));
        // SQL_NO_DATA is no error here: the statement ran and had nothing to work on.
        if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
            error = diagnostic(SQL_HANDLE_STMT, stmt.get(), "the statement failed");
            return false;
        }
        // Done on the first run only. Column bindings survive the closing of a cursor, so a repeat
        // from move_first() uses the same columns and buffers.
        if (!described) describe_columns();
        // Set before the fetch, because refetch_unbound() may be called from there and uses it to
        // find the record again.
        position = 0;
        after_last = !fetch();
        empty = after_last;
        return true;
    }
};

// The loop ends because detach() removes the record set from this very list. Recordset objects of
// callers stay valid afterwards but read as finished.
void Database::Impl::release_recordsets() {
    while (!recordsets.empty()) recordsets.back()->detach();
}

bool Database::Impl::set_autocommit(bool on) {
    SQLRETURN rc = SQLSetConnectAttr(dbc.get(), SQL_ATTR_AUTOCOMMIT,
                                     reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF),
                                     SQL_IS_UINTEGER);
    if (!SQL_SUCCEEDED(rc)) {
        fail(diagnostic(SQL_HANDLE_DBC, dbc.get(), "changing the commit mode failed"));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- Recordset

Recordset::Recordset(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is a complete type, as std::unique_ptr needs for deleting it. Deleting
// it detaches the record set from its connection.
Recordset::~Recordset() = default;

void Recordset::move_first() {
    Impl& r = *impl_;
    if (!r.stmt || r.failed) return;
    if (!r.after_last && r.position == 0) return;  // already there
    SQLFreeStmt(r.stmt.get(), SQL_CLOSE);
    std::string error;
    if (!r.run(error)) {
        r.after_last = true;
        if (r.db) r.db->fail(error);
    }
}

void Recordset::move_next() {
    Impl& r = *impl_;
    if (r.after_last) return;
    // Counted before the fetch, since refetch_unbound() takes position as the number of the record
    // being fetched.
    ++r.position;
    r.after_last = !r.fetch();
}

bool Recordset::is_after_last() const { return impl_->after_last; }

// Says that the last run found no record. It does not change while moving, because nothing here
// moves to before the first record.
bool Recordset::is_before_first() const { return impl_->empty; }

FieldValue Recordset::read_field(const std::string& name) const {
    Impl& r = *impl_;
    if (r.after_last) return {};
    const size_t count = r.columns.size();
    // Callers mostly write the name as the statement does and read the
    // fields in column order: try an exact match from the column after the
    // last one found before comparing without case.
    for (size_t k = 0; k < count; ++k) {
        // Goes once around all columns from the hint: with 4 columns and hint 3 the order is 3, 0,
        // 1, 2.
        size_t i = r.name_hint + k < count ? r.name_hint + k : r.name_hint + k - count;
        const std::string& column = r.columns[i].name;
        if (column.size() == name.size() && std::memcmp(column.data(), name.data(), name.size()) == 0) {
            // Changes the record set although the method is const, so two threads must not read
            // from one record set at once. With two columns of the same name, reading it twice
            // from hint 0 gives the first column and then the second when they are neighbours.
            r.name_hint = i + 1 < count ? i + 1 : 0;
            return r.row[i];
        }
    }
    // The second search allows blanks around the name and another case, starts at the first column
    // and leaves the hint alone. A name that matches nothing gives an empty FieldValue rather than
    // an error.
    std::string_view key = trim(name);
    for (size_t i = 0; i < count; ++i) {
        if (equal_ignoring_case(r.columns[i].name, key)) return r.row[i];
    }
    return {};
}

// Columns count from 1. The reference points into the current row, whose values are replaced by
// the next fetch; read_field() returns a copy that may be kept. Outside the columns or past the
// last record it refers to one shared null field.
const FieldValue& Recordset::field(int column_number) const {
    static const FieldValue null_field;
    const Impl& r = *impl_;
    if (r.after_last || column_number < 1 || static_cast<size_t>(column_number) > r.row.size()) return null_field;
    return r.row[static_cast<size_t>(column_number - 1)];
}

FieldValue Recordset::read_field(int column_number) const { return field(column_number); }

int Recordset::column_count() const { return static_cast<int>(impl_->columns.size()); }

std::string Recordset::column_name(int column_number) const {
    if (column_number < 1 || static_cast<size_t>(column_number) > impl_->columns.size()) return "";
    return impl_->columns[static_cast<size_t>(column_number - 1)].name;
}

// Tells what the column was described as, independent of a current record. A single value may
// still have another kind, as convert() decides by its content. A number outside the columns gives
// Text.
FieldValue::Kind Recordset::column_kind(int column_number) const {
    using Kind = FieldValue::Kind;
    if (column_number < 1 || static_cast<size_t>(column_number) > impl_->columns.size()) return Kind::Text;
    switch (impl_->columns[static_cast<size_t>(column_number - 1)].form) {
    case ColumnForm::Integer: return Kind::Integer;
    case ColumnForm::Decimal: return Kind::Decimal;
    case ColumnForm::Double:
    case ColumnForm::Real: return Kind::Double;
    case ColumnForm::Date: return Kind::Date;
    case ColumnForm::Timestamp: return Kind::Timestamp;
    case ColumnForm::Bytes: return Kind::Bytes;
    case ColumnForm::Text: break;
    }
    return Kind::Text;
}

void Recordset::close_recordset() {
    impl_->detach();
    // detach() leaves this flag alone, so it is set here to make a closed record set look empty as
    // well as finished.
    impl_->empty = true;
}

bool Recordset::failed() const { return impl_->failed; }

// ---------------------------------------------------------------- Database

Database::Database() : impl_(std::make_unique<Impl>()) {}

Database::~Database() { close(); }

namespace {

// Connects a new handle with the connection text; false with the diagnostic.
bool connect(const std::string& text, DbcHandle& dbc, std::string& error) {
    SQLHENV env = environment();
    SQLHANDLE h = SQL_NULL_HANDLE;
    if (env == SQL_NULL_HANDLE || !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &h))) {
        error = "the ODBC environment could not be created";
        return false;
    }
    // Takes ownership at once, so that the handle is freed on every way out of here and by the
    // callers.
    dbc = DbcHandle(h);
    // Has to be set before connecting to have an effect; an unreachable server is then given up
    // after about 5 seconds, where the driver honours it.
    SQLSetConnectAttr(h, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(5), SQL_IS_UINTEGER);
    SQLCHAR out[2048];
    SQLSMALLINT out_length = 0;
    // No dialog may be shown, so the connection text must hold everything the driver needs. The
    // driver's completed text in out is not used.
    SQLRETURN rc = SQLDriverConnect(h, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str())),
                                    SQL_NTS, out, sizeof out, &out_length, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        // The diagnostics belong to the handle and are read before the next line frees it.
        error = diagnostic(SQL_HANDLE_DBC, h, "the connection failed");
        dbc.reset();
        return false;
    }
    return true;
}

std::string info_text(SQLHDBC dbc, SQLUSMALLINT what) {
    char text[256] = {};
    SQLSMALLINT length = 0;
    // A failed inquiry gives an empty text, which open() takes to mean an unknown product or no
    // identifier quote.
    if (!SQL_SUCCEEDED(SQLGetInfo(dbc, what, text, sizeof text, &length))) return "";
    return text;
}

}  // namespace

namespace {

// The connection text with the flag that makes MySQL-family servers count
// matched rather than changed rows.
std::string with_found_rows_flag(const std::string& connection_text) {
    std::string text = connection_text;
    // "DSN=shop" becomes "DSN=shop;OPTION=2;"; the separator is added only where it is missing.
    if (!text.empty() && text.back() != ';') text += ';';
    return text + "OPTION=2;";
}

// Connection texts that reached a MySQL-family server and took the flag:
// later connections go straight to the flagged text instead of connecting
// twice (every window opens a connection of its own).
std::mutex flagged_texts_mutex;
// Shared by all Database objects of the process and guarded by the mutex above. The key is the
// text as the caller gave it, without the flag.
std::set<std::string> flagged_texts;

bool takes_found_rows_flag(const std::string& connection_text) {
    std::lock_guard<std::mutex> lock(flagged_texts_mutex);
    return flagged_texts.count(connection_text) != 0;
}

void remember_found_rows_flag(const std::string& connection_text, bool takes) {
    std::lock_guard<std::mutex> lock(flagged_texts_mutex);
    if (takes)
        flagged_texts.insert(connection_text);
    else
        flagged_texts.erase(connection_text);
}

}  // namespace

bool Database::open(const std::string& connection_text) {
    close();
    Impl& d = *impl_;
    if (auto session = take_idle_session(connection_text)) {
        // A session opened earlier with this text, in the state it was
        // connected in (see close).
        d.dbc = DbcHandle(session->dbc);
        d.quote = std::move(session->quote);
        d.dbms = std::move(session->dbms);
        d.session_state = std::move(session->state);
        d.pool_text = connection_text;
        d.session_changed = false;
        d.open = true;
        d.affected = -1;
        d.set_in_transaction(false);
        d.statement_transactions = false;
        d.last_error.clear();
        return true;
    }
    DbcHandle dbc;
    std::string ignored;
    bool flagged = false;
    if (takes_found_rows_flag(connection_text)) {
        flagged = connect(with_found_rows_flag(connection_text), dbc, ignored);
        if (!flagged) remember_found_rows_flag(connection_text, false);
    }
    if (!flagged && !connect(connection_text, dbc, d.last_error)) return false;
    std::string dbms = info_text(dbc.get(), SQL_DBMS_NAME);
    const bool mysql_family = is_mysql_family(dbms);
    if (mysql_family && !flagged && lower_ascii(connection_text).find("option=") == std::string::npos) {
        // MySQL-family servers count changed rather than matched rows unless
        // the connection asks for found rows; matched rows agree with the
        // other engines. Reconnect with that flag, or as asked if refused.
        SQLDisconnect(dbc.get());
        dbc.reset();
        if (connect(with_found_rows_flag(connection_text), dbc, ignored))
            remember_found_rows_flag(connection_text, true);
        else if (!connect(connection_text, dbc, d.last_error))
            return false;
    }
    d.quote = info_text(dbc.get(), SQL_IDENTIFIER_QUOTE_CHAR);
    if (d.quote == " ") d.quote.clear();
    d.dbms = dbms;
    d.dbc = std::move(dbc);
    d.open = true;
    d.affected = -1;
    d.set_in_transaction(false);
    d.statement_transactions = lower_ascii(dbms).find("sqlite") != std::string::npos;
    d.clear_failure();
    if (d.statement_transactions) {
        // SQLite syncs the rollback journal and the database file at every
        // commit, so that a commit that returned survives a power cut (the
        // driver connects with NORMAL, which may lose the last commits then).
        // The journal stays the rollback journal: a backup copies the
        // database file alone. The connection text is left as written.
        if (!execute("PRAGMA synchronous=FULL;")) {
            const std::string error = d.last_error;
            close();
            d.last_error = error;
            return false;
        }
    }
    if (mysql_family) {
        // Every statement of a transaction reads what other connections
        // committed before it (as on PostgreSQL): a row read right after
        // the transaction locked it is the row as it now stands, not as it
        // stood at the transaction's first read.
        if (!execute("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED")) {
            const std::string error = d.last_error;
            close();
            d.last_error = error;
            return false;
        }
    }
    d.pool_text.clear();
    d.session_changed = false;
    if (pools_sessions_of(dbms)) {
        // The settings a later user of this session must find again; a
        // session whose settings cannot be read is simply not pooled.
        if (auto state = platform::session_state(d.dbc.get(), dbms)) {
            d.session_state = std::move(*state);
            d.pool_text = connection_text;
        }
    }
    return true;
}

void Database::close() {
    Impl& d = *impl_;
    d.release_recordsets();
    if (d.dbc) {
        if (d.open && !d.pool_text.empty() && !d.session_changed) {
            // The session goes back to the pool as a new one starts: its
            // statements are freed above, a transaction still open is
            // rolled back (and the locks by name it took released) and
            // autocommit is on again. The pool compares its settings with
            // those at connect before it keeps it.
            bool clean = true;
            if (d.in_transaction) {
                clean = SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, d.dbc.get(), SQL_ROLLBACK)) && d.set_autocommit(true);
                if (clean) d.release_names();
            }
            if (clean) {
                keep_idle_session(d.pool_text, PooledSession{d.dbc.release(), d.dbms, d.quote, d.session_state});
            }
        }
        if (d.dbc) {
            if (d.open) {
                // Disconnecting rolls back what is still open.
                if (d.in_transaction && !d.statement_transactions)
                    SQLEndTran(SQL_HANDLE_DBC, d.dbc.get(), SQL_ROLLBACK);
                d.held_names.clear();  // the session's locks end with it
                d.tables_locked = false;
                SQLDisconnect(d.dbc.get());
            }
            d.dbc.reset();
        }
    }
    d.open = false;
    d.set_in_transaction(false);
    d.pool_text.clear();
    d.session_changed = false;
}

bool Database::is_open() const { return impl_->open; }

std::unique_ptr<Recordset> Database::query(const std::string& statement, const DbParams& params) {
    Impl& d = *impl_;
    auto r = std::make_unique<Recordset::Impl>();
    auto fail = [&](std::string error) {
        d.fail(std::move(error));
        r->failed = true;
        r->stmt.reset();
        r->params.reset();
        return std::make_unique<Recordset>(std::move(r));
    };
    if (!d.open) return fail("the database is not open");
    d.note_statement(statement);
    SQLHANDLE h = SQL_NULL_HANDLE;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, d.dbc.get(), &h))) {
        return fail(diagnostic(SQL_HANDLE_DBC, d.dbc.get(), "no statement handle"));
    }
    r->stmt = StmtHandle(h);
    r->sql = translate_identifiers(statement);
    // Parameters are bound first and the statement run directly: a prepared
    // statement is executed only once here, and some drivers (SQLite) take a
    // slower path for prepared statements.
    std::string error;
    if (!bind_parameters(h, params, r->params, error)) return fail(error);
    if (!r->run(error)) return fail(error);
    r->db = &d;
    d.recordsets.push_back(r.get());
    d.clear_failure();
    return std::make_unique<Recordset>(std::move(r));
}

bool Database::execute(const std::string& statement, const DbParams& params) {
    Impl& d = *impl_;
    if (!d.open) {
        d.fail_plain("the database is not open");
        return false;
    }
    d.note_statement(statement);
    SQLHANDLE h = SQL_NULL_HANDLE;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, d.dbc.get(), &h))) {
        d.fail(diagnostic(SQL_HANDLE_DBC, d.dbc.get(), "no statement handle"));
        return false;
    }
    StmtHandle stmt(h);
    std::string sql = translate_identifiers(statement);
    std::unique_ptr<ParamBuffer[]> buffers;
    std::string error;
    if (!bind_parameters(h, params, buffers, error)) {
        d.fail(error);
        return false;
    }
    SQLRETURN rc = SQLExecDirect(h, reinterpret_cast<SQLCHAR*>(sql.data()), static_cast<SQLINTEGER>(sql.size()));
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
        d.fail(diagnostic(SQL_HANDLE_STMT, h, "the statement failed"));
        return false;
    }
    SQLLEN count = -1;
    if (rc == SQL_NO_DATA) {
        count = 0;  // a searched update or delete that touched nothing
    } else if (!SQL_SUCCEEDED(SQLRowCount(h, &count))) {
        count = -1;
    }
    d.affected = count;
    d.clear_failure();
    if (d.in_transaction && written_statement_observer) written_statement_observer(statement);
    return true;
}

long long Database::affected_rows() const { return impl_->affected; }

namespace {

// One placeholder's column of values across all sets, bound by column.
struct ParamColumn {
    DbValue::Kind kind = DbValue::Kind::Null;
    // Equal for all sets, because the driver finds the text of set s at s times width.
    SQLULEN width = 1;        // bytes per text element, terminator included
    SQLULEN digits = 1;       // column size of a decimal
    SQLSMALLINT scale = 0;    // decimal digits of a decimal
    bool long_text = false;
    std::vector<char> texts;
    std::vector<long long> integers;
    std::vector<double> reals;
    std::vector<SQL_DATE_STRUCT> dates;
    std::vector<SQL_TIMESTAMP_STRUCT> stamps;
    std::vector<SQLLEN> indicators;
};

// The kind of every placeholder over all sets; false when one takes two
// kinds (NULLs aside).
bool uniform_kinds(size_t set_size, const DbParams& values, std::vector<ParamColumn>& columns) {
    columns.assign(set_size, ParamColumn());
    for (size_t i = 0; i < values.size(); ++i) {
        ParamColumn& c = columns[i % set_size];
        const DbValue::Kind kind = values[i].kind();
        // NULL fits any kind. A placeholder that is NULL in all sets keeps the kind Null and is
        // bound as such.
        if (kind == DbValue::Kind::Null) continue;
        if (c.kind == DbValue::Kind::Null) {
            c.kind = kind;
        } else if (c.kind != kind) {
            return false;
        }
    }
    return true;
}

void fill_column(ParamColumn& c, size_t column, size_t set_size, size_t sets, const DbParams& values) {
    c.indicators.assign(sets, 0);
    // Turns set and placeholder back into the place in the flat list: set 2, placeholder 1 of 3 is
    // value 7.
    auto value = [&](size_t s) -> const DbValue& { return values[s * set_size + column]; };
    switch (c.kind) {
    case DbValue::Kind::Null:
        // One byte is enough, as the indicators mark all elements as NULL; it gives bind_column()
        // an address to pass.
        c.texts.assign(1, '\0');
        for (auto& indicator : c.indicators) indicator = SQL_NULL_DATA;
        return;
    case DbValue::Kind::Text:
    case DbValue::Kind::Decimal: {
        size_t longest = 0;
        for (size_t s = 0; s < sets; ++s) {
            const std::string& text = value(s).text_value();
            longest = std::max(longest, text.size());
            if (c.kind == DbValue::Kind::Decimal) {
                c.digits = std::max(c.digits, decimal_digits(text));
                c.scale = std::max(c.scale, decimal_scale(text));
            }
        }
        // The longest text plus its terminator sets the spacing: "ab" and "abcde" give a width of
        // 6, with the texts at offsets 0 and 6.
        c.width = longest + 1;
        c.long_text = longest > 4000;
        c.texts.assign(c.width * sets, '\0');
        for (size_t s = 0; s < sets; ++s) {
            const DbValue& v = value(s);
            if (v.kind() == DbValue::Kind::Null) {
                c.indicators[s] = SQL_NULL_DATA;
                continue;
            }
            std::memcpy(c.texts.data() + s * c.width, v.text_value().data(), v.text_value().size());
            // The true length is passed along, so the zero bytes that fill up shorter texts do not
            // become part of the value.
            c.indicators[s] = static_cast<SQLLEN>(v.text_value().size());
        }
        return;
    }
    case DbValue::Kind::Integer:
        c.integers.assign(sets, 0);
        for (size_t s = 0; s < sets; ++s) {
            // The element of a NULL keeps its 0, which the driver ignores because of the
            // indicator.
            if (value(s).kind() == DbValue::Kind::Null) c.indicators[s] = SQL_NULL_DATA;
            else c.integers[s] = value(s).integer_value();
        }
        return;
    case DbValue::Kind::Double:
        c.reals.assign(sets, 0);
        for (size_t s = 0; s < sets; ++s) {
            if (value(s).kind() == DbValue::Kind::Null) c.indicators[s] = SQL_NULL_DATA;
            else c.reals[s] = value(s).double_value();
        }
        return;
    case DbValue::Kind::Date:
        c.dates.assign(sets, SQL_DATE_STRUCT{});
        for (size_t s = 0; s < sets; ++s) {
            const DbValue& v = value(s);
            if (v.kind() == DbValue::Kind::Null) {
                c.indicators[s] = SQL_NULL_DATA;
                continue;
            }
            c.dates[s] = date_struct(v);
            c.indicators[s] = sizeof(SQL_DATE_STRUCT);
        }
        return;
    case DbValue::Kind::Timestamp:
        c.stamps.assign(sets, SQL_TIMESTAMP_STRUCT{});
        for (size_t s = 0; s < sets; ++s) {
            const DbValue& v = value(s);
            if (v.kind() == DbValue::Kind::Null) {
                c.indicators[s] = SQL_NULL_DATA;
                continue;
            }
            c.stamps[s] = timestamp_struct(v);
            c.indicators[s] = sizeof(SQL_TIMESTAMP_STRUCT);
        }
        return;
    }
}

// Passes the addresses of the column's vectors, so fill_column() must come first and the vectors
// must stay unchanged until the statement has run. The length argument is the distance from one
// set's element to the next.
SQLRETURN bind_column(SQLHSTMT stmt, SQLUSMALLINT number, ParamColumn& c) {
    switch (c.kind) {
    case DbValue::Kind::Null:
        return SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, c.texts.data(), 1,
                                c.indicators.data());
    case DbValue::Kind::Text:
        return SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_CHAR, c.long_text ? SQL_LONGVARCHAR : SQL_VARCHAR,
                                std::max<SQLULEN>(c.width - 1, 1), 0, c.texts.data(),
                                static_cast<SQLLEN>(c.width), c.indicators.data());
    case DbValue::Kind::Decimal:
        return SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_DECIMAL, c.digits, c.scale,
                                c.texts.data(), static_cast<SQLLEN>(c.width), c.indicators.data());
    case DbValue::Kind::Integer:
        return SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 19, 0, c.integers.data(),
                                sizeof(long long), c.indicators.data());
    case DbValue::Kind::Double:
        return SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, c.reals.data(),
                                sizeof(double), c.indicators.data());
    case DbValue::Kind::Date:
        return SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_TYPE_DATE, SQL_TYPE_DATE, 10, 0,
                                c.dates.data(), sizeof(SQL_DATE_STRUCT), c.indicators.data());
    case DbValue::Kind::Timestamp:
        return SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 19, 0,
                                c.stamps.data(), sizeof(SQL_TIMESTAMP_STRUCT), c.indicators.data());
    }
    // The cases above return for each kind they name; any other value counts as a failed binding.
    return SQL_ERROR;
}

}  // namespace

bool Database::execute_sets(const std::string& statement, size_t set_size, const DbParams& values) {
    Impl& d = *impl_;
    if (!d.open) {
        d.fail_plain("the database is not open");
        return false;
    }
    if (set_size == 0 || values.size() % set_size != 0) {
        d.fail_plain("the values do not fill whole parameter sets");
        return false;
    }
    d.note_statement(statement);
    const size_t sets = values.size() / set_size;
    auto one_by_one = [&] {
        DbParams set(set_size);
        for (size_t s = 0; s < sets; ++s) {
            std::copy(values.begin() + static_cast<std::ptrdiff_t>(s * set_size),
                      values.begin() + static_cast<std::ptrdiff_t>((s + 1) * set_size), set.begin());
            if (!execute(statement, set)) return false;
        }
        return true;
    };
    std::vector<ParamColumn> columns;
    if (sets <= 1 || !uniform_kinds(set_size, values, columns)) return one_by_one();

    SQLHANDLE h = SQL_NULL_HANDLE;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, d.dbc.get(), &h))) {
        d.fail(diagnostic(SQL_HANDLE_DBC, d.dbc.get(), "no statement handle"));
        return false;
    }
    StmtHandle stmt(h);
    std::vector<SQLUSMALLINT> status(sets, SQL_PARAM_UNUSED);
    SQLULEN processed = 0;
    if (!SQL_SUCCEEDED(SQLSetStmtAttr(h, SQL_ATTR_PARAM_BIND_TYPE,
                                      reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_PARAM_BIND_BY_COLUMN)), 0)) ||
        !SQL_SUCCEEDED(SQLSetStmtAttr(h, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(sets), 0)) ||
        !SQL_SUCCEEDED(SQLSetStmtAttr(h, SQL_ATTR_PARAM_STATUS_PTR, status.data(), 0)) ||
        !SQL_SUCCEEDED(SQLSetStmtAttr(h, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0))) {
        stmt.reset();
        return one_by_one();
    }
    SQLULEN accepted = 0;
    if (!SQL_SUCCEEDED(SQLGetStmtAttr(h, SQL_ATTR_PARAMSET_SIZE, &accepted, 0, nullptr)) || accepted != sets) {
        stmt.reset();
        return one_by_one();
    }
    for (size_t p = 0; p < set_size; ++p) {
        fill_column(columns[p], p, set_size, sets, values);
        if (!SQL_SUCCEEDED(bind_column(h, static_cast<SQLUSMALLINT>(p + 1), columns[p]))) {
            d.fail(diagnostic(SQL_HANDLE_STMT, h, "binding a parameter failed"));
            return false;
        }
    }
    const std::string sql = translate_identifiers(statement);
    SQLRETURN rc = SQLExecDirect(h, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.data())),
                                 static_cast<SQLINTEGER>(sql.size()));
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
        d.fail(diagnostic(SQL_HANDLE_STMT, h, "the statement failed"));
        return false;
    }
    // A driver may report a failed set only in its status, with the
    // statement as a whole "succeeded with information".
    if (processed != sets) {
        d.fail(diagnostic(SQL_HANDLE_STMT, h, "not every parameter set was run"));
        return false;
    }
    for (SQLUSMALLINT s : status) {
        if (s == SQL_PARAM_ERROR || s == SQL_PARAM_DIAG_UNAVAILABLE) {
            d.fail(diagnostic(SQL_HANDLE_STMT, h, "a parameter set failed"));
            return false;
        }
    }
    SQLLEN count = -1;
    if (!SQL_SUCCEEDED(SQLRowCount(h, &count))) count = -1;
    d.affected = count;
    d.clear_failure();
    return true;
}


bool Database::begin_transaction() {
    Impl& d = *impl_;
    if (!d.open) {
        d.fail_plain("the database is not open");
        return false;
    }
    if (d.in_transaction) return true;
    d.conflicted = false;
    if (d.statement_transactions) {
        // SQLite begins a transaction deferred: two writers would both take
        // the read lock, then each wait for the other to let go until the
        // busy timeout ends one of them with an error. Taking the write lock
        // at the begin queues the second writer behind the first instead
        // (the driver's busy timeout bounds the wait).
        if (!execute("BEGIN IMMEDIATE")) return false;
    } else if (!d.set_autocommit(false)) {
        return false;
    }
    d.set_in_transaction(true);
    d.clear_failure();
    return true;
}

bool Database::begin_snapshot() {
    Impl& d = *impl_;
    if (!d.open) {
        d.fail_plain("the database is not open");
        return false;
    }
    if (d.in_transaction) {
        d.fail_plain("a transaction is open already");
        return false;
    }
    d.conflicted = false;
    const bool session_changed = d.session_changed;
    if (d.statement_transactions) {
        // Deferred: the first read takes the shared lock, held to the end.
        if (!execute("BEGIN")) return false;
        d.set_in_transaction(true);
        d.clear_failure();
        return true;
    }
    const bool mysql_family = is_mysql_family(d.dbms);
    // MariaDB: the session reads committed rows statement by statement; the
    // next transaction alone reads one snapshot, taken at its start.
    if (mysql_family && !execute("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ")) return false;
    if (!d.set_autocommit(false)) return false;
    d.set_in_transaction(true);
    bool begun = true;
    if (mysql_family)
        begun = execute("START TRANSACTION WITH CONSISTENT SNAPSHOT, READ ONLY");
    else if (is_postgresql(d.dbms))
        begun = execute("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY");
    // Both apply to this transaction only: the session is as it was after it.
    d.session_changed = session_changed;
    if (!begun) {
        const std::string error = d.last_error;
        rollback();
        d.last_error = error;
        return false;
    }
    d.clear_failure();
    return true;
}

bool Database::lock_tables(const std::vector<std::string>& tables) {
    Impl& d = *impl_;
    if (!d.open || !d.in_transaction) {
        d.fail_plain("locking tables needs an open transaction");
        return false;
    }
    if (d.statement_transactions || tables.empty()) return true;
    std::string list;
    if (is_postgresql(d.dbms)) {
        for (const auto& table : tables) list += (list.empty() ? "[" : ",[") + table + "]";
        return execute("LOCK TABLE " + list + " IN ACCESS EXCLUSIVE MODE");
    }
    if (is_mysql_family(d.dbms)) {
        // With autocommit off (not after START TRANSACTION) the table locks
        // join the transaction; they are released right after it ends.
        for (const auto& table : tables) list += (list.empty() ? "[" : ",[") + table + "] WRITE";
        const bool session_changed = d.session_changed;
        const bool taken = execute("LOCK TABLES " + list);
        d.session_changed = session_changed;
        if (taken) d.tables_locked = true;
        return taken;
    }
    d.fail_plain("this database cannot lock tables");
    return false;
}

bool Database::commit() {
    Impl& d = *impl_;
    if (!d.open || !d.in_transaction) {
        d.fail_plain("no transaction is open");
        return false;
    }
    if (d.conflicted) {
        // The server may already have rolled it back (and what ran after
        // that ran on its own): nothing of it may be committed.
        d.last_error = "the transaction met a deadlock or serialization failure and was not committed";
        return false;
    }
    if (d.statement_transactions) {
        // A commit that fails leaves the transaction open for the rollback.
        if (!execute("COMMIT")) return false;
        d.set_in_transaction(false);
        return true;
    }
    SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, d.dbc.get(), SQL_COMMIT);
    if (!SQL_SUCCEEDED(rc)) {
        d.fail(diagnostic(SQL_HANDLE_DBC, d.dbc.get(), "the commit failed"));
        return false;
    }
    d.set_in_transaction(false);
    const bool restored = d.set_autocommit(true);
    d.release_names();
    if (!restored) return false;
    d.clear_failure();
    return true;
}

bool Database::rollback() {
    Impl& d = *impl_;
    if (!d.open || !d.in_transaction) {
        d.fail_plain("no transaction is open");
        return false;
    }
    d.set_in_transaction(false);
    if (d.statement_transactions) return execute("ROLLBACK");
    SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, d.dbc.get(), SQL_ROLLBACK);
    bool restored = d.set_autocommit(true);
    d.release_names();
    if (!SQL_SUCCEEDED(rc)) {
        d.fail(diagnostic(SQL_HANDLE_DBC, d.dbc.get(), "the rollback failed"));
        return false;
    }
    if (!restored) return false;
    d.clear_failure();
    return true;
}

bool Database::in_transaction() const { return impl_->in_transaction; }

const std::string& Database::last_error() const { return impl_->last_error; }

const std::string& Database::last_sqlstate() const { return impl_->last_state; }

long Database::last_native_error() const { return impl_->native_error; }

bool Database::transaction_conflicted() const { return impl_->conflicted; }

bool Database::lock_name(const std::string& name) {
    Impl& d = *impl_;
    if (!d.open || !d.in_transaction) {
        d.fail_plain("a lock by name needs an open transaction");
        return false;
    }
    // SQLite: the transaction holds the database's write lock already.
    if (d.statement_transactions) return true;
    // The name as a 64-bit key (FNV-1a), the form every engine takes.
    unsigned long long key = 14695981039346656037ull;
    for (unsigned char c : name) {
        key ^= c;
        key *= 1099511628211ull;
    }
    // These locks end with the transaction (PostgreSQL) or are released
    // right after it (MariaDB): they leave the session as it was, and it may
    // go back to the pool.
    const bool session_changed = d.session_changed;
    if (is_postgresql(d.dbms)) {
        const bool taken = execute("SELECT pg_advisory_xact_lock(?)", {DbValue::integer(static_cast<long long>(key))});
        d.session_changed = session_changed;
        return taken;
    }
    if (is_mysql_family(d.dbms)) {
        char text[32];
        std::snprintf(text, sizeof text, "plattero.%016llx", key);
        if (std::find(d.held_names.begin(), d.held_names.end(), text) != d.held_names.end()) return true;
        auto rs = query("SELECT GET_LOCK(?, ?)", {std::string(text), DbValue::integer(120)});
        d.session_changed = session_changed;
        if (rs->failed()) return false;
        const bool taken = rs->read_field(1).text() == "1";
        rs->close_recordset();
        if (!taken) {
            d.fail_plain("waiting for the lock by name timed out");
            return false;
        }
        d.held_names.push_back(text);
        return true;
    }
    return true;  // an engine without locks by name: nothing more to take
}

std::string Database::dbms_name() const { return impl_->dbms; }

// Turns names in brackets into the driver's own quoting: with a double quote, [Order] becomes
// "Order", while '[x]' in a literal stays. A bracket outside single quotes is taken as the start
// of a name, so statements must not use it for anything else.
std::string Database::translate_identifiers(const std::string& statement) const {
    const std::string& open_quote = impl_->quote;
    std::string out;
    out.reserve(statement.size() + 8);
    bool in_literal = false;
    for (size_t i = 0; i < statement.size(); ++i) {
        char c = statement[i];
        if (in_literal) {
            out += c;
            if (c == '\'') in_literal = false;  // a doubled '' reopens at once
            continue;
        }
        if (c == '\'') {
            in_literal = true;
            out += c;
            continue;
        }
        if (c != '[') {
            out += c;
            continue;
        }
        // An identifier up to the closing bracket; "]]" stands for "]".
        std::string name;
        size_t j = i + 1;
        bool closed = false;
        for (; j < statement.size(); ++j) {
            if (statement[j] == ']') {
                if (j + 1 < statement.size() && statement[j + 1] == ']') {
                    name += ']';
                    ++j;
                    continue;
                }
                closed = true;
                break;
            }
            name += statement[j];
        }
        if (!closed) {  // no closing bracket: leave the rest as written
            out.append(statement, i, std::string::npos);
            break;
        }
        out += open_quote;
        // A quote inside the name is doubled to keep it from ending the name early: [a"b] becomes
        // "a""b". With an empty quote the name is written bare.
        if (open_quote.size() == 1) {
            for (char n : name) {
                out += n;
                if (n == open_quote[0]) out += n;
            }
        } else {
            out += name;
        }
        out += open_quote;
        // j stands on the closing bracket, and the loop's own step moves past it.
        i = j;
    }
    return out;
}

// The connection handle stays owned by this object and is valid until close() or the next open();
// without a connection it is null.
void* Database::native_handle() const { return impl_->dbc.get(); }

}  // namespace platform
