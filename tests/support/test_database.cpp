/*
 * Gives each database test an open connection to the program's tables with no rows in them, on
 * SQLite or on the server engine the environment names. The fixture opens the connection, loads
 * the schema once per process and empties the tables before every test, so leftovers of one test
 * don't reach the next. Around it stand helpers that make the database fail on purpose: one ends
 * another connection's server session, and TableOutOfReach renames a table away until it is
 * restored.
 */
#include "tests/support/test_database.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <chrono>
#include <thread>

namespace test {

namespace {

// An unset variable reads the same as an empty one; a std::string must not be built from a null
// pointer.
std::string env_text(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A temporary folder for this run's SQLite database, removed at exit.
struct SqliteFile {
    std::filesystem::path folder;
    std::filesystem::path file;

    SqliteFile() {
        std::string base = env_text("TMPDIR");
        if (base.empty()) base = "/tmp";
        std::string pattern = base + "/plattero-sqlite.XXXXXX";
        // mkdtemp writes the folder's final name over the X's, so it needs a writable buffer with
        // its own terminating null.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
        folder = buffer.data();
        file = folder / "plattero_test.db";
    }
    ~SqliteFile() {
        // With an error code remove_all reports a failure instead of throwing, which a destructor
        // must not do.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

const SqliteFile& sqlite_file() {
    // Made on first use, so a run on a server engine, which never asks for the connection text's
    // file, creates no folder.
    static SqliteFile file;
    // A program exit path that skips static destructors still removes it.
    static const bool registered = [] {
        std::at_quick_exit([] {
            std::error_code ignored;
            std::filesystem::remove_all(sqlite_file().folder, ignored);
        });
        return true;
    }();
    (void)registered;
    return file;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Statements of a schema file: split where a line ends with ";", comment
// lines ("--") left out.
std::vector<std::string> split_statements(const std::string& text) {
    // A ";" inside a line does not split: "a; b;" on one line stays the single statement "a; b",
    // and a line such as "x; -- note" does not end its statement.
    std::vector<std::string> statements;
    std::string current;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::string trimmed = trim(line);
        if (trimmed.rfind("--", 0) == 0) continue;
        if (!trimmed.empty() && trimmed.back() == ';') {
            // Only the closing ";" goes; the newlines kept after the earlier lines hold their
            // words apart.
            current += trimmed.substr(0, trimmed.size() - 1);
            if (!trim(current).empty()) statements.push_back(trim(current));
            current.clear();
        } else {
            current += line;
            current += '\n';
        }
    }
    // A last statement without its ";" still counts.
    if (!trim(current).empty()) statements.push_back(trim(current));
    return statements;
}

// Throws rather than asserts, so that a failure deep in the schema loading stops all of it; SetUp
// turns the exception into a test failure.
void run(platform::Database& db, const std::string& statement) {
    if (!db.execute(statement)) {
        throw std::runtime_error("statement failed: " + statement + "\n" + db.last_error());
    }
}

// Prints the engine at the start of the run.
class EngineBanner : public ::testing::Environment {
public:
    void SetUp() override { std::printf("[plattero] database engine: %s\n", test_engine().c_str()); }
};

// Registered during static initialization, before the tests are run; GoogleTest takes ownership of
// the environment object.
const bool banner_registered = [] {
    ::testing::AddGlobalTestEnvironment(new EngineBanner);
    return true;
}();

}  // namespace

// The name also picks the schema file: "PostgreSQL" becomes "postgresql" and so
// db/schema/postgresql.sql.
std::string test_engine() {
    std::string engine = env_text("PLATTERO_TEST_ENGINE");
    for (char& c : engine) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return engine.empty() ? "sqlite" : engine;
}

std::string test_connection_text() {
    if (test_engine() == "sqlite") {
        // Timeout: wait up to 5 s for another connection's lock instead of
        // failing at once (every window holds a connection of its own).
        return "DRIVER=SQLite3;Database=" + sqlite_file().file.string() + ";Timeout=5000;SyncPragma=OFF;";
    }
    return env_text("PLATTERO_TEST_CONNECTION");
}

TestServer test_server() {
    if (test_engine() == "sqlite") return {};
    return {env_text("PLATTERO_TEST_SERVER"), env_text("PLATTERO_TEST_PORT"), env_text("PLATTERO_TEST_DATABASE"),
            env_text("PLATTERO_TEST_USER"), env_text("PLATTERO_TEST_PASSWORD")};
}

// A table added to the schema has to be added here as well: only these are dropped before loading
// and emptied between tests, so rows in another one would carry over.
const std::vector<std::string>& program_tables() {
    static const std::vector<std::string> tables = {
        "list_xedesk_cate",  "list_booking_desk", "list_booking_desk_add", "list_booking_desk_grd",
        "list_dishes_unit",  "list_dishes_cate",  "list_drinks_cate",      "list_buyshop_cate",
        "list_post_cate",    "list_maninfo",      "list_dishes",           "list_drinks",
        "list_user_info",    "list_user_type",    "list_member",           "list_member_cate",
        "list_member_grad",  "list_member_grd",   "list_system_info",      "list_drinks_buy",
        "list_buysh_opgi",   "list_shopgi_num",   "list_shopgi_num_grd",   "list_drinks_num"};
    return tables;
}

void load_schema(platform::Database& db) {
    std::filesystem::path file =
        std::filesystem::path(PLATTERO_SOURCE_DIR) / "db" / "schema" / (test_engine() + ".sql");
    // Read before anything is dropped, so an unreadable schema file leaves the existing tables as
    // they were.
    std::vector<std::string> statements = split_statements(read_file(file));
    for (const std::string& table : program_tables()) run(db, "DROP TABLE IF EXISTS [" + table + "]");
    for (const std::string& statement : statements) run(db, statement);
}

void ensure_schema(platform::Database& db) {
    static bool loaded = false;
    if (loaded) return;
    load_schema(db);
    // Set only after loading succeeded; when load_schema throws, the next test tries again.
    loaded = true;
}

void clear_tables(platform::Database& db) {
    // One statement counts the rows of every table; only tables that hold
    // rows are emptied (most tests touch a few tables only).
    std::string counts = "SELECT ";
    const auto& tables = program_tables();
    for (size_t i = 0; i < tables.size(); ++i) {
        if (i) counts += ", ";
        counts += "(SELECT COUNT(*) FROM [" + tables[i] + "])";
    }
    auto rs = db.query(counts);
    if (rs->failed()) throw std::runtime_error("counting the rows failed: " + db.last_error());
    std::vector<std::string> filled;
    for (size_t i = 0; i < tables.size(); ++i) {
        // Fields count from 1, so the rows of tables[0] are in field 1.
        if (rs->read_field(static_cast<int>(i + 1)).number() > 0) filled.push_back(tables[i]);
    }
    // The count is closed before the same connection starts deleting.
    rs->close_recordset();
    for (const std::string& table : filled) run(db, "DELETE FROM [" + table + "]");
}

std::string server_session_id(platform::Database& db) {
    const std::string engine = test_engine();
    if (engine == "sqlite") return "";
    auto rs = db.query(engine == "postgresql" ? "SELECT pg_backend_pid()" : "SELECT CONNECTION_ID()");
    return rs->failed() ? "" : rs->read_field(1).text();
}

// On a server engine session_id must be a number in digits, since std::stoll throws on empty text.
bool server_session_exists(platform::Database& from, const std::string& session_id) {
    const std::string engine = test_engine();
    if (engine == "sqlite") return false;
    auto rs = from.query(engine == "postgresql" ? "SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ?"
                                                : "SELECT COUNT(*) FROM information_schema.processlist WHERE ID = ?",
                         {platform::DbValue::integer(std::stoll(session_id))});
    return !rs->failed() && rs->read_field(1).number() > 0;
}

// Call it on a connection other than the one to be ended, because it goes on asking the server
// through it. True means the session was seen to be gone, not just that the request was sent.
bool end_server_session(platform::Database& from, const std::string& session_id) {
    const std::string engine = test_engine();
    if (engine == "sqlite" || session_id.empty()) return false;
    const long long id = std::stoll(session_id);
    // KILL takes no placeholder: the number, read back from the server as
    // digits, stands in the statement.
    bool sent = false;
    if (engine == "postgresql") {
        // The CASE turns the boolean into 1 or 0, so the check doesn't depend on how a driver
        // spells true.
        auto rs = from.query("SELECT CASE WHEN pg_terminate_backend(CAST(? AS INTEGER)) THEN 1 ELSE 0 END",
                             {platform::DbValue::integer(id)});
        sent = !rs->failed() && rs->read_field(1).text() == "1";
    } else {
        sent = from.execute("KILL " + std::to_string(id));
    }
    if (!sent) return false;
    // The server ends a session some time after accepting the request, so its list is asked again
    // up to 1000 times, 10 ms apart: at least 10 s before giving up.
    for (int wait = 0; wait < 1000; ++wait) {
        if (!server_session_exists(from, session_id)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// With "list_dishes" the table becomes "list_dishes_away", and statements naming the old table
// fail while the rows are kept. moved_ remembers whether there is anything to undo.
TableOutOfReach::TableOutOfReach(platform::Database& db, std::string table) : db_(db), table_(std::move(table)) {
    moved_ = db_.execute("alter table [" + table_ + "] rename to [" + table_ + "_away];");
    EXPECT_TRUE(moved_) << table_ << ": " << db_.last_error();
}

TableOutOfReach::~TableOutOfReach() { restore(); }

bool TableOutOfReach::restore() {
    if (!moved_) return true;
    // Cleared before the rename, so the destructor doesn't try a second time after an explicit
    // restore, even one that failed.
    moved_ = false;
    const bool back = db_.execute("alter table [" + table_ + "_away] rename to [" + table_ + "];");
    EXPECT_TRUE(back) << table_ << ": " << db_.last_error();
    return back;
}

void DatabaseTest::SetUp() {
    db_ = std::make_unique<platform::Database>();
    std::string text = test_connection_text();
    ASSERT_FALSE(text.empty()) << "PLATTERO_TEST_CONNECTION is not set for engine " << test_engine();
    ASSERT_TRUE(db_->open(text)) << "cannot open " << text << "\n" << db_->last_error();
    try {
        // The schema comes first because the counting query in clear_tables names every table and
        // fails if one is missing.
        ensure_schema(*db_);
        clear_tables(*db_);
    } catch (const std::exception& e) {
        FAIL() << e.what();
    }
}

// GoogleTest calls this even when SetUp failed. The rows stay behind; the next SetUp clears them.
void DatabaseTest::TearDown() {
    if (db_) db_->close();
}

}  // namespace test
