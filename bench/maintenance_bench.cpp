// Backup and restore of a restaurant with many settled seatings (about four
// item rows each), against the engine's own command-line tools on the same
// database:
//   backup  — sqlite3 ".dump", pg_dump --data-only, mariadb-dump --no-create-info
//   restore — emptying the tables and loading the same rows in one
//             transaction with the engine's bulk load: sqlite3 reading a
//             data-only dump, psql with \copy (COPY), the mariadb client's
//             LOAD DATA LOCAL INFILE of files the server exported.
// The program side is data maintenance's backup of one snapshot into a
// folder and its restore of every table in one transaction, as the menu
// items run them.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "backoffice/data_maintenance.h"
#include "bench/bench_support.h"
#include "bench/restaurant_data.h"
#include "tests/support/test_database.h"

namespace {

namespace fs = std::filesystem;

// Single quotes keep a POSIX shell from expanding anything inside them. A quote in the text closes
// the run, adds an escaped quote and opens a new run, so it's becomes 'it'\''s'. Empty text gives
// '', which still counts as one argument.
std::string shell_quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The SQLite database file named by the connection text.
std::string sqlite_path() {
    const std::string text = test::test_connection_text();
    const std::string key = "Database=";
    size_t start = text.find(key);
    if (start == std::string::npos) return {};
    start += key.size();
    // The value ends at the next semicolon or at the end of the text: without a semicolon find
    // gives npos, and substr cuts the oversized length down to what is left. For
    // "Database=/tmp/a.db;X=1" start is 9, the semicolon is at 18, and the nine characters between
    // are the path.
    return text.substr(start, text.find(';', start) - start);
}

// The password goes ahead of the command as an environment variable, so the client does not stop
// to ask for it. For psql, -X leaves out the user's startup file, whose settings could change the
// run. Callers append further options to the end.
std::string pg_client(const std::string& tool) {
    const test::TestServer s = test::test_server();
    return "PGPASSWORD=" + shell_quoted(s.password) + " " + tool + (tool == "psql" ? " -X -q" : "") + " -h " +
           s.server + " -p " + s.port + " -U " + s.user + " -d " + s.database;
}

// The client accepts --no-defaults only as its first option, so this text must directly follow the
// tool's name. The password must touch -p: after a space it would be read as the database name.
// The outer spaces let callers join the text as it is.
std::string my_options() {
    const test::TestServer s = test::test_server();
    return " --no-defaults --protocol=tcp -h " + s.server + " -P " + s.port + " -u " + s.user + " -p" +
           shell_quoted(s.password) + " ";
}

// Waits for the shell to finish, so a timed command includes starting the client process. Only a
// zero exit status counts as success.
bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

// One restaurant per size, written once per process.
struct Data {
    std::unique_ptr<platform::Database> db;
    // The size now in the database, 0 before the first fill; ensure compares against it to decide
    // whether to write again.
    int seatings = 0;
    fs::path folder;
    // Rows per table straight after the fill, against which each restore is checked.
    std::map<std::string, long long> counts;

    void ensure(int size) {
        if (!db) db = bench::connect();
        if (seatings == size) return;
        bench::fresh_schema(*db);
        bench::fill_restaurant(*db, bench::RestaurantSize{60, size, 4, size / 10});
        seatings = size;
        if (folder.empty()) {
            std::string base = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
            std::string pattern = base + "/plattero-maintenance.XXXXXX";
            // mkdtemp replaces the X's in place, so it needs a writable, null-terminated copy of
            // the pattern.
            std::vector<char> buffer(pattern.begin(), pattern.end());
            buffer.push_back('\0');
            folder = mkdtemp(buffer.data());
            // The MariaDB server writes its export files here.
            chmod(folder.c_str(), 0777);
        }
        counts = current_counts();
    }

    std::map<std::string, long long> current_counts() {
        std::map<std::string, long long> result;
        for (const auto& table : backoffice::maintenance_tables()) {
            auto rs = db->query("select count(*) as [N] from [" + table + "];");
            result[table] = static_cast<long long>(rs->read_field("N").number());
        }
        return result;
    }

    fs::path sub(const std::string& name) {
        fs::path path = folder / name;
        fs::create_directories(path);
        // The mode given at creation is narrowed by the process's umask; chmod sets it in full, so
        // a database server running under another account can write here.
        chmod(path.c_str(), 0777);
        return path;
    }
};

// Built on the first call and shared by both benchmarks, which lets a restore use the restaurant
// the backup before it has written.
Data& data() {
    static Data d;
    return d;
}

bool program_backup(platform::Database& db, const fs::path& folder, std::string& error) {
    return backoffice::write_backup_set(db, folder.string() + "/", error);
}

bool program_restore(platform::Database& db, const fs::path& folder, std::string& error) {
    return backoffice::restore_backup_set(db, folder.string() + "/", error) == backoffice::RestoreOutcome::restored;
}

bool floor_backup(const fs::path& file) {
    const std::string engine = bench::engine();
    if (engine == "sqlite") return run("sqlite3 " + shell_quoted(sqlite_path()) + " .dump > " + shell_quoted(file));
    if (engine == "postgresql") return run(pg_client("pg_dump") + " --data-only -f " + shell_quoted(file));
    const test::TestServer s = test::test_server();
    return run("mariadb-dump" + my_options() + "--no-create-info " + s.database + " > " + shell_quoted(file));
}

// Writes what the floor of restore loads (untimed); the command that loads it
// into the emptied tables in one transaction.
std::string prepare_floor_restore(platform::Database& db, const fs::path& folder) {
    const std::string engine = bench::engine();
    const auto& tables = backoffice::maintenance_tables();
    const fs::path script = folder / "load.sql";
    std::ofstream out(script);
    if (engine == "sqlite") {
        const fs::path dump = folder / "data.sql";
        if (!run("sqlite3 " + shell_quoted(sqlite_path()) + " '.dump --data-only' > " + shell_quoted(dump))) return {};
        out << "PRAGMA synchronous=FULL;\nBEGIN;\n";
        for (const auto& t : tables) out << "DELETE FROM " << t << ";\n";
        out << ".read " << dump.string() << "\nCOMMIT;\n";
        out.close();
        // With -bail the shell stops at the first error, so COMMIT is not reached and the exit
        // status reports the failure.
        return "sqlite3 -bail " + shell_quoted(sqlite_path()) + " < " + shell_quoted(script);
    }
    if (engine == "postgresql") {
        std::ofstream unload(folder / "unload.sql");
        // \copy reads and writes its files on the client's side, with the client's rights. Such a
        // command ends at the line break, so each needs a line of its own.
        for (const auto& t : tables) unload << "\\copy " << t << " to '" << (folder / (t + ".copy")).string() << "'\n";
        // Flushes the script, which psql, a separate process, reads in the next step.
        unload.close();
        // Without ON_ERROR_STOP psql would carry on past a failed statement and still exit with 0.
        // The empty result tells BM_Restore that the export failed.
        if (!run(pg_client("psql") + " -v ON_ERROR_STOP=1 -f " + shell_quoted(folder / "unload.sql"))) return {};
        out << "BEGIN;\n";
        for (const auto& t : tables) {
            out << "DELETE FROM " << t << ";\n";
            out << "\\copy " << t << " from '" << (folder / (t + ".copy")).string() << "'\n";
        }
        out << "COMMIT;\n";
        out.close();
        return pg_client("psql") + " -v ON_ERROR_STOP=1 -f " + shell_quoted(script);
    }
    // MariaDB: the server's own export of each table, loaded back by the client.
    for (const auto& t : tables) {
        const fs::path file = folder / (t + ".sql");
        // INTO OUTFILE refuses to overwrite a file, and the smaller size leaves its exports in
        // this same folder.
        fs::remove(file);
        auto rs = db.query("select * from [" + t + "] into outfile " + backoffice::quoted_literal(file.string()) + ";");
        if (rs->failed()) {
            std::fprintf(stderr, "export of %s failed: %s\n", t.c_str(), db.last_error().c_str());
            return {};
        }
    }
    // With foreign key checks off for this session, the tables can be emptied and loaded one by
    // one in list order.
    out << "SET foreign_key_checks=0;\nSTART TRANSACTION;\n";
    for (const auto& t : tables) {
        out << "DELETE FROM " << t << ";\n";
        out << "LOAD DATA LOCAL INFILE '" << (folder / (t + ".sql")).string() << "' INTO TABLE " << t << ";\n";
    }
    out << "COMMIT;\n";
    out.close();
    const test::TestServer s = test::test_server();
    return "mariadb" + my_options() + "--local-infile=1 " + s.database + " < " + shell_quoted(script);
}

// Each iteration times the program's backup and then the engine's dump of the same rows. A failure
// leaves before the report, so no medians come from a partial run.
void BM_Backup(benchmark::State& state) {
    Data& d = data();
    d.ensure(static_cast<int>(state.range(0)));
    const fs::path program_folder = d.sub("backup-program");
    const fs::path floor_file = d.sub("backup-floor") / "dump.sql";
    bench::Pair pair;
    for (auto _ : state) {
        std::string error;
        bool ok = true;
        pair.program([&] { ok = program_backup(*d.db, program_folder, error); });
        if (!ok) {
            state.SkipWithError(("backup failed: " + error).c_str());
            return;
        }
        pair.floor([&] { ok = floor_backup(floor_file); });
        if (!ok) {
            state.SkipWithError("the engine's dump failed");
            return;
        }
        // The benchmark runs on manual time, so every completed iteration must set its own.
        pair.end_iteration(state);
    }
    pair.report(state);
}

// Both inputs are made once, untimed, from the intact database. Each iteration then replaces all
// rows twice, first by the program and then by the engine's tool, so both start from full tables.
void BM_Restore(benchmark::State& state) {
    Data& d = data();
    d.ensure(static_cast<int>(state.range(0)));
    const fs::path program_folder = d.sub("restore-program");
    std::string error;
    if (!program_backup(*d.db, program_folder, error)) {
        state.SkipWithError(("backup failed: " + error).c_str());
        return;
    }
    const std::string floor_command = prepare_floor_restore(*d.db, d.sub("restore-floor"));
    if (floor_command.empty()) {
        state.SkipWithError("the engine's export for the floor failed");
        return;
    }
    bench::Pair pair;
    for (auto _ : state) {
        bool ok = true;
        pair.program([&] { ok = program_restore(*d.db, program_folder, error); });
        // Counted outside the timed work. Comparing the whole maps catches a table with too many
        // rows as well as one with too few.
        if (!ok || d.current_counts() != d.counts) {
            state.SkipWithError(("restore failed or lost rows: " + error).c_str());
            return;
        }
        pair.floor([&] { ok = run(floor_command); });
        // This check also assures that the program's next restore starts from the full number of
        // rows.
        if (!ok || d.current_counts() != d.counts) {
            state.SkipWithError("the engine's load failed or lost rows");
            return;
        }
        pair.end_iteration(state);
    }
    pair.report(state);
}

}  // namespace

// Both sizes in turn, so that each restaurant is written once.
BENCHMARK(BM_Backup)->Arg(10000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
// The size matches what the backup before it left, so ensure returns at once.
BENCHMARK(BM_Restore)->Arg(10000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
// The new size makes ensure recreate the schema and fill it again, untimed, before the loop.
BENCHMARK(BM_Backup)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Restore)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
