// Backup, restore and initialisation from the main window's menu: every row
// of every table comes back after a restore, a damaged file or a folder that
// does not hold one whole backup changes nothing and is named, a restore or
// backup killed at any moment leaves the database and the folder whole, a
// backup taken while another workstation settles bills is one moment,
// unavailable products are refused, No and a missing right change nothing,
// and a finished operation restarts the program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

#include "app/all_windows.h"
#include "app/main_window.h"
#include "backoffice/data_maintenance.h"
#include "core/database_connection.h"
#include "core/globals.h"
#include "core/text_cipher.h"
#include "core/user_rights.h"
#include "tests/support/test_database.h"
#include "tests/support/ui_doubles.h"
#include "tests/support/window_test.h"

namespace {

using platform::MessageAnswer;
using platform::MessageIcon;

// The columns are kept in the order the description lists them; fill_every_table relies on this
// when it tells the first column after ID from the later ones, and sample_value reads the type
// text to choose a value.
struct ColumnType {
    std::string name;
    std::string type;  // as SCHEMA.md writes it: "integer key", "text(20)", "decimal", "date", "date-time"
};

// The columns of every table as the schema description lists them.
const std::map<std::string, std::vector<ColumnType>>& schema_columns() {
    // Parsed once, on the first call; later calls share the same map. If the description cannot be
    // read the map stays empty, and the at() in fill_every_table throws instead of silently
    // filling nothing.
    static const std::map<std::string, std::vector<ColumnType>> tables = [] {
        std::map<std::string, std::vector<ColumnType>> out;
        std::ifstream in(std::string(PLATTERO_SOURCE_DIR) + "/db/SCHEMA.md");
        std::string line, table;
        while (std::getline(in, line)) {
            // A heading such as "## `list_dishes`" starts a table: the name begins at offset 4 and
            // the closing backtick stands at 15, which gives 11 characters. The column lines that
            // follow belong to this table until the next such heading.
            if (line.rfind("## `", 0) == 0) {
                table = line.substr(4, line.find('`', 4) - 4);
            } else if (!table.empty() && line.rfind("| `", 0) == 0) {
                // For "| `ID` | integer key |" the name starts at 3 and ends before the backtick
                // at 5; the next "| " is at 7, so the type starts at 9 and runs up to the
                // following " |", giving "integer key". Lines before the first table heading are
                // skipped because no table is named yet.
                const size_t name_end = line.find('`', 3);
                const std::string name = line.substr(3, name_end - 3);
                const size_t type_start = line.find("| ", name_end) + 2;
                const std::string type = line.substr(type_start, line.find(" |", type_start) - type_start);
                out[table].push_back({name, type});
            }
        }
        return out;
    }();
    return tables;
}

// A value for a column of the given type; `n` makes rows differ. Texts carry
// every character the export file has to escape, and quotes.
platform::DbValue sample_value(const ColumnType& column, int n) {
    // The type is matched by its exact wording first; whatever is left is treated as a text whose
    // length stands in parentheses.
    const std::string& t = column.type;
    // Odd numbers give a negative amount with four decimal places, even ones a positive one: 2
    // becomes 14.5.
    if (t == "decimal") return platform::DbValue::decimal(n % 2 ? "-12.3456" : std::to_string(n * 7) + ".5");
    // The day is at most 28, so the date exists in every month. Month and day are written without
    // leading zeros: 1 gives 2012-2-2.
    if (t == "date") return platform::DbValue::date("2012-" + std::to_string(n % 12 + 1) + "-" + std::to_string(n % 28 + 1));
    // n % 9 + 1 stays between 1 and 9, so the day keeps its two digits behind the fixed 0.
    if (t == "date-time") return platform::DbValue::timestamp("2012-03-0" + std::to_string(n % 9 + 1) + " 14:07:09");
    const size_t open = t.find('(');
    // For "text(20)" the number is read from "20)", where stoi stops at the parenthesis. A type
    // without a length counts as 100 and so gets the long text.
    const int length = open == std::string::npos ? 100 : std::stoi(t.substr(open + 1));
    // Columns under 10 characters get one letter, since the longer samples might not fit them.
    if (length < 10) return std::string(n % 2 ? "Y" : "N");
    // Six characters follow the number, so numbers of up to four digits still fit a column of 10.
    if (length < 50) return std::to_string(n) + "'\t\\\r\n值";
    return std::string("值") + std::to_string(n) + "\t'引号' \"双\"\\反斜杠\r\n换行 [括号]";
}

// The tests queue answers in ui.dialogs, call a menu handler of the main window, and then compare
// three things: the messages recorded, the program starts and exit codes recorded in ui.system,
// and the rows of the tables. The handler does the whole operation before it returns, so the
// answers have to be queued beforehand.
class DataMaintenanceTest : public test::WindowTest {
protected:
    // The base class comes first, because folder() is used right after it. The backup folder's
    // name holds a space, a quote, brackets and Chinese characters, so every test that uses it
    // also covers such paths. The database type is a global that several tests change, so it is
    // set anew for each test.
    void SetUp() override {
        test::WindowTest::SetUp();
        app::register_all_windows();
        backup_folder = folder() + "备份 it's [1]/";
        std::filesystem::create_directories(backup_folder);
        core::current_database_type = core::product_custom;
    }

    // Two rows in every table; the second one leaves every column but the
    // first after ID empty (NULL).
    void fill_every_table() {
        // The number runs on across the tables, so no two rows share it. Two rows to a table mean
        // that each first row gets an odd number and each second row an even one: the full rows
        // carry the negative decimals and "Y".
        int n = 1;
        for (const auto& table : backoffice::maintenance_tables()) {
            // A table that the maintenance list names but the schema description lacks makes at()
            // throw, so the two cannot drift apart unnoticed.
            const auto& columns = schema_columns().at(table);
            for (int row = 0; row < 2; ++row, ++n) {
                std::string names, marks;
                platform::DbParams values;
                for (size_t i = 0; i < columns.size(); ++i) {
                    // ID is left to the database, which numbers the rows itself. In the second row
                    // only the column at index 1 gets a value.
                    if (columns[i].name == "ID" || (row == 1 && i > 1)) continue;
                    names += (names.empty() ? "[" : ",[") + columns[i].name + "]";
                    marks += marks.empty() ? "?" : ",?";
                    values.push_back(sample_value(columns[i], n));
                }
                // A failed assertion leaves only this helper; the calling test runs on, already
                // marked as failed, with the tables filled so far.
                ASSERT_TRUE(db().execute("insert into " + table + " (" + names + ") values (" + marks + ");", values))
                    << table << ": " << db().last_error();
            }
        }
    }

    // Every row of a table, each field as its kind and text.
    std::vector<std::string> contents(const std::string& table) {
        // Ordering by ID makes two readings comparable whatever order the database stores the rows
        // in. The kind is written beside the text, so that NULL and an empty text, or a number and
        // the same digits as text, do not pass for equal.
        std::vector<std::string> rows;
        auto rs = db().query("select * from " + table + " order by [ID];");
        EXPECT_FALSE(rs->failed()) << db().last_error();
        for (; !rs->is_after_last(); rs->move_next()) {
            std::ostringstream row;
            for (int i = 1; i <= rs->column_count(); ++i) {
                const auto value = rs->read_field(i);
                row << rs->column_name(i) << '=' << static_cast<int>(value.kind()) << ':' << value.text() << '|';
            }
            rows.push_back(row.str());
        }
        return rows;
    }
    // Comparing two of these maps compares the whole database as far as the maintenance operations
    // touch it, so a change in a table that a test does not mention still shows.
    std::map<std::string, std::vector<std::string>> snapshot() {
        std::map<std::string, std::vector<std::string>> all;
        for (const auto& table : backoffice::maintenance_tables()) all[table] = contents(table);
        return all;
    }

    // Covers the ways live data can differ from a backup: a table emptied, values overwritten, and
    // a row added that the backup does not hold. A restore that merely inserted its rows would
    // leave the added user type behind.
    void change_data() {
        ASSERT_TRUE(db().execute("delete from list_dishes;"));
        ASSERT_TRUE(db().execute("update list_member set [MEMNAME]=?;", {"改过"}));
        ASSERT_TRUE(db().execute("insert into list_user_type ([NUMER],[CATEGORY]) values (?,?);", {"1", "新增"}));
        ASSERT_TRUE(db().execute("delete from list_system_info;"));
    }

    // One Yes for the question and one folder; both queues are filled before the call because the
    // handler takes them while it runs.
    void backup() {
        ui.dialogs.answers.push_back(MessageAnswer::Yes);
        ui.dialogs.folder_answers.push_back(backup_folder);
        window().handle_backup_menu();
    }
    // The Yes is essential here: the restore question falls back to No when no answer is queued.
    void restore() {
        ui.dialogs.answers.push_back(MessageAnswer::Yes);
        ui.dialogs.folder_answers.push_back(backup_folder);
        window().handle_restore_menu();
    }
    // The window is made at first use and kept until a test resets main_window; the next call then
    // builds a new one, much as a restarted program would.
    app::MainWindow& window() {
        if (!main_window) main_window = std::make_unique<test::Shown<app::MainWindow>>();
        return *main_window;
    }
    // The program's own export of a table. An export by the database server has the same base name
    // but ends in ".sql".
    std::string file_of(const std::string& table) const { return backup_folder + table + ".txt"; }
    // Turns the folder's backup into one as older versions wrote it: no set
    // file, and table files that name no set.
    void make_older_backup() {
        // Without the set file the restore has no list to hold the folder against, so missing
        // table files are accepted; the tests that delete single files depend on that.
        QFile::remove(platform::qs(backup_folder + "plattero-backup-set.txt"));
        for (const auto& table : backoffice::maintenance_tables()) {
            if (!QFileInfo::exists(platform::qs(file_of(table)))) continue;
            std::string text = read_text(file_of(table));
            // Checked before the cut below, which would otherwise remove an arbitrary line from a
            // file in another form.
            ASSERT_EQ(text.rfind("PLATTERO-TABLE\t2\nSET\t", 0), 0u) << table;
            // Everything up to the end of the SET line is replaced by the header of format 1, so
            // "PLATTERO-TABLE 2, SET x, TABLE list_dishes" becomes "PLATTERO-TABLE 1, TABLE
            // list_dishes", each on its own line. Columns, rows and the END line stay as they
            // were.
            text = "PLATTERO-TABLE\t1\n" + text.substr(text.find('\n', text.find("SET\t")) + 1);
            write_text(file_of(table), text);
        }
    }
    // Binary mode keeps carriage returns and line feeds as they stand in the file. A file that is
    // not there reads as an empty text.
    static std::string read_text(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The old content is dropped first, so a shorter text leaves no tail of the longer one. The
    // stream closes on return, and the file can be read right after the call.
    static void write_text(const std::string& path, const std::string& text) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    // Exactly one start of the program's own file without arguments, and exactly one exit with
    // code 0. A second operation without forget_restart in between would make this false, as the
    // records add up.
    bool restarted() const {
        return ui.system.started.size() == 1 && ui.system.started[0].first == platform::program_file() &&
               ui.system.started[0].second.empty() && ui.system.exit_codes == std::vector<int>{0};
    }
    // Clears what the previous operation left behind, so that the next checks see only the
    // operation that follows.
    void forget_restart() {
        ui.system.started.clear();
        ui.system.exit_codes.clear();
        ui.dialogs.clear();
    }

    // Ends in a slash; file names are appended to it directly.
    std::string backup_folder;
    // Empty until window() is called, and again after a reset.
    std::unique_ptr<app::MainWindow> main_window;
};

// One round trip for each of three product numbers. The connection stays that of the test
// database; only the number the program goes by changes.
TEST_F(DataMaintenanceTest, BackupThenChangesThenRestoreGivesEveryRowOfEveryTableBack) {
    struct Case {
        int product;
        const char* name;
    };
    for (const Case& c : {Case{core::product_custom, "custom"}, Case{core::product_postgresql, "PostgreSQL"},
                          Case{core::product_mysql, "MySQL"}}) {
        SCOPED_TRACE(c.name);
        // The previous pass leaves its rows, its window and its records behind; all are cleared so
        // that each product starts from the same empty state.
        test::clear_tables(db());
        main_window.reset();
        forget_restart();
        core::current_database_type = c.product;
        fill_every_table();
        const auto before = snapshot();

        backup();
        // An assertion that ends the test, because the next lines look into the first recorded
        // message and would have nothing to read.
        ASSERT_EQ(ui.dialogs.texts(),
                  (std::vector<std::string>{"您好，确定要立即备份数据库吗？", "您好，数据备份完成，现在重新启动！谢谢！"}));
        EXPECT_EQ(ui.dialogs.messages[0].icon, MessageIcon::Information);
        EXPECT_EQ(ui.dialogs.messages[0].buttons, platform::MessageButtons::YesNo);
        EXPECT_EQ(ui.dialogs.messages[0].title, "数据备份");
        EXPECT_TRUE(restarted());
        for (const auto& table : backoffice::maintenance_tables()) EXPECT_TRUE(QFileInfo::exists(platform::qs(file_of(table))));

        change_data();
        // Makes sure the changes really took place; otherwise the comparison after the restore
        // would hold even if nothing had been restored.
        ASSERT_NE(snapshot(), before);
        forget_restart();
        main_window.reset();
        restore();
        EXPECT_EQ(ui.dialogs.texts(), (std::vector<std::string>{"您好，此操作将覆盖原有数据！\r\n您确定要继续执行数据恢复操作吗？",
                                                                 "您好，数据恢复完成，现在重新启动！谢谢！"}));
        EXPECT_EQ(ui.dialogs.messages[0].icon, MessageIcon::Exclamation);
        EXPECT_TRUE(restarted());
        main_window.reset();
        EXPECT_EQ(snapshot(), before);

        // New rows get keys after the restored ones.
        ASSERT_TRUE(db().execute("insert into list_dishes ([DISHESNAME]) values (?);", {"新菜"})) << db().last_error();
        // The restored rows bring their own IDs, so a key counter left behind them would make the
        // insert above collide. Its success and a count of one more than before show that the
        // counter moved on.
        const auto dishes = contents("list_dishes");
        EXPECT_EQ(dishes.size(), before.at("list_dishes").size() + 1);
    }
}

// A damaged file of any table, the first checked or the last, changes no
// table at all, its own included (which still holds rows of its own), and
// is named.
TEST_F(DataMaintenanceTest, ADamagedFileLeavesItsTableAsItWasAndIsNamed) {
    // Each entry takes the undamaged text and the table's name and returns a spoiled copy, so the
    // damages do not add up.
    struct Damage {
        const char* what;
        std::function<std::string(std::string, const std::string&)> apply;
    };
    // Half a file has lost its END line, and "END 7" contradicts the two rows each file holds. The
    // bad field replaces the kind letter in front of the first value with Q, and the bad escape
    // turns a written tab into a sequence the format does not know.
    const std::vector<Damage> damages = {
        {"cut short", [](std::string s, const std::string&) { return s.substr(0, s.size() / 2); }},
        {"row count", [](std::string s, const std::string&) { return s.substr(0, s.rfind("END")) + "END\t7\n"; }},
        {"unknown column",
         [](std::string s, const std::string&) {
             // The name is inserted right behind "COLUMNS" and its tab, 8 characters in. It closes
             // a bracket and carries a statement of its own; pasted into an insert as it stands,
             // it could drop list_dishes, and the snapshot comparison would show that.
             return s.replace(s.find("COLUMNS\t") + 8, 0, "X];drop table list_dishes;--\t");
         }},
        {"bad field", [](std::string s, const std::string&) { return s.replace(s.find("ROW\t") + 4, 1, "Q"); }},
        {"bad escape", [](std::string s, const std::string&) { return s.replace(s.find("\\t"), 2, "\\q"); }},
        {"other table",
         [](std::string s, const std::string& table) {
             // The file is whole but declares a different table. The 6 covers "TABLE" and its tab
             // in front of the name.
             return s.replace(s.find("TABLE\t" + table), 6 + table.size(), "TABLE\tlist_drinks");
         }},
    };
    fill_every_table();
    backup();
    ASSERT_TRUE(restarted());
    // The rest of the folder stays intact, so a restore that wrote tables while still checking
    // would have changed some of them before it met the damage.
    for (const std::string table : {"list_dishes", "list_xedesk_cate"}) {
        const std::string original = read_text(file_of(table));
        for (const Damage& d : damages) {
            SCOPED_TRACE(table + ": " + d.what);
            // The live rows are made different from the backup in several tables. Without this, a
            // table wrongly restored would look the same as one left alone.
            ASSERT_TRUE(db().execute("update list_dishes set [DISHESNAME]=?;", {"改过"}));
            ASSERT_TRUE(db().execute("update list_xedesk_cate set [CATEGORY]=?;", {"改过"}));
            ASSERT_TRUE(db().execute("update list_member set [MEMNAME]=?;", {"改过"}));
            ASSERT_TRUE(db().execute("delete from list_system_info;"));
            const auto before = snapshot();
            // An empty table would pass as untouched even if the restore had cleared it, so it has
            // to hold rows.
            ASSERT_FALSE(before.at(table).empty());
            write_text(file_of(table), d.apply(original, table));
            forget_restart();
            main_window.reset();
            restore();
            EXPECT_EQ(ui.dialogs.last()->text,
                      "您好，以下数据表的备份文件已损坏或无法读取：\r\n" + table + "\r\n数据未作任何改动，谢谢！");
            EXPECT_FALSE(ui.system.exited());
            main_window.reset();
            EXPECT_EQ(snapshot(), before);
        }
        // Puts the good file back before the next table's turn; the message must then name that
        // table alone.
        write_text(file_of(table), original);
    }
}

// A table larger than one insert statement takes (a restaurant's items over
// the years) comes back whole: every row, the last ones included, with its
// texts, NULLs, dates and amounts.
TEST_F(DataMaintenanceTest, ATableOfMoreRowsThanOneStatementTakesComesBackWhole) {
    // 40001 rows: two blocks of 20000 and one row over. The deletion further down takes rows 1,
    // 20001 and 40001, the first of each block.
    constexpr int rows = 20000 * 2 + 1;
    platform::DbParams values;
    for (int n = 1; n <= rows; ++n) {
        values.push_back(std::to_string(n));
        // Every seventh name is NULL; the others carry a tab and a quote, so that escaping and
        // NULLs are met all through the large table.
        values.push_back(n % 7 ? platform::DbValue("菜品" + std::to_string(n) + "\t'")
                               : platform::DbValue::null());
        // Row 1234 gets 234.34, row 5 gets 5.5: the amounts vary and can show a row that came back
        // with another row's values.
        values.push_back(platform::DbValue::decimal(std::to_string(n % 1000) + "." + std::to_string(n % 100)));
        values.push_back(platform::DbValue::date("2012-" + std::to_string(n % 12 + 1) + "-" + std::to_string(n % 28 + 1)));
    }
    // One transaction for all rows, which spares the database a commit for every statement that
    // execute_sets sends.
    ASSERT_TRUE(db().begin_transaction()) << db().last_error();
    // The 4 tells how many consecutive values make up one row, so the flat list of 160004 values
    // becomes 40001 rows.
    ASSERT_TRUE(db().execute_sets("insert into list_booking_desk_grd ([SERIALNUM],[BNAME],[BTOTAL],[BODATE]) "
                                  "values (?,?,?,?);",
                                  4, values))
        << db().last_error();
    ASSERT_TRUE(db().commit()) << db().last_error();
    backup();
    ASSERT_TRUE(restarted());
    const auto backed_up = contents("list_booking_desk_grd");
    // A fixture that lost rows on the way in would make the final comparison worthless, so the
    // count is settled first.
    ASSERT_EQ(backed_up.size(), static_cast<size_t>(rows));
    // Rows are removed at the start, at a block's edge and at the end, and every remaining name is
    // overwritten; the restore therefore has to bring back both whole rows and single values.
    ASSERT_TRUE(db().execute("delete from list_booking_desk_grd where [SERIALNUM] in (?,?,?);",
                             {"1", "20001", std::to_string(rows)}));
    ASSERT_TRUE(db().execute("update list_booking_desk_grd set [BNAME]=?;", {"改过"}));
    forget_restart();
    main_window.reset();
    restore();
    EXPECT_EQ(ui.dialogs.last()->text, "您好，数据恢复完成，现在重新启动！谢谢！");
    main_window.reset();
    EXPECT_EQ(contents("list_booking_desk_grd"), backed_up);
}

// A format 1 folder carries no list of its tables, so a missing file means that its table is left
// alone instead of making the backup incomplete.
TEST_F(DataMaintenanceTest, AnOlderBackupRestoresOnlyTablesWithAFileAndSaysSoWhenThereIsNone) {
    fill_every_table();
    backup();
    make_older_backup();
    // Taken before the data is changed, so it equals what the files hold.
    const auto backed_up = snapshot();
    change_data();
    const auto changed = snapshot();
    for (const auto& table : backoffice::maintenance_tables())
        if (table != "list_member") QFile::remove(platform::qs(file_of(table)));
    forget_restart();
    restore();
    EXPECT_TRUE(restarted());
    // The changed database with one table replaced by its backup: both a table that was wrongly
    // cleared for want of a file and a list_member that was not restored would show.
    auto expected = changed;
    expected["list_member"] = backed_up.at("list_member");
    EXPECT_EQ(snapshot(), expected);

    // With the last file gone there is nothing left to restore, which is reported and must not end
    // in a restart.
    QFile::remove(platform::qs(file_of("list_member")));
    forget_restart();
    restore();
    EXPECT_EQ(ui.dialogs.last()->text, "您好，所选文件夹中没有找到备份文件，数据未作任何改动，谢谢！");
    EXPECT_FALSE(ui.system.exited());
    EXPECT_EQ(snapshot(), expected);
}

TEST_F(DataMaintenanceTest, ABackupThatCannotWriteItsFilesSaysSoAndDoesNotRestart) {
    fill_every_table();
    ui.dialogs.answers.push_back(MessageAnswer::Yes);
    // The path is never created, so the backup fails before it can write a file. The helper
    // backup() is not used because it names the folder that exists.
    ui.dialogs.folder_answers.push_back(folder() + "no such folder/");
    window().handle_backup_menu();
    ASSERT_NE(ui.dialogs.last(), nullptr);
    EXPECT_EQ(ui.dialogs.last()->text, "您好，所选文件夹不存在或无法打开，数据未作备份，请检查所选文件夹后重试，谢谢！");
    EXPECT_FALSE(ui.system.exited());
}

TEST_F(DataMaintenanceTest, OracleAndDb2AreRefusedHonestly) {
    fill_every_table();
    const auto before = snapshot();
    struct Case {
        int product;
        bool backup;
        const char* message;
    };
    // Both products in both directions, since backup and restore have messages and titles of their
    // own.
    for (const Case& c : {Case{core::product_oracle, true, "您好，当前帐套的数据库类型不支持数据备份，数据未作任何改动，谢谢！"},
                          Case{core::product_db2, true, "您好，当前帐套的数据库类型不支持数据备份，数据未作任何改动，谢谢！"},
                          Case{core::product_oracle, false, "您好，当前帐套的数据库类型不支持数据恢复，数据未作任何改动，谢谢！"},
                          Case{core::product_db2, false, "您好，当前帐套的数据库类型不支持数据恢复，数据未作任何改动，谢谢！"}}) {
        SCOPED_TRACE(c.product);
        forget_restart();
        core::current_database_type = c.product;
        // Queued only to show that it is not taken: one entry must still be there after the
        // refusal.
        ui.dialogs.folder_answers.push_back(backup_folder);
        c.backup ? window().handle_backup_menu() : window().handle_restore_menu();
        // The refusal is the sole message, so the question whether to go on has not been asked
        // either.
        EXPECT_EQ(ui.dialogs.texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(ui.dialogs.messages[0].title, c.backup ? "数据备份" : "数据恢复");
        EXPECT_FALSE(ui.system.exited());
        EXPECT_EQ(ui.dialogs.folder_answers.size(), 1u) << "no folder asked for";
        ui.dialogs.folder_answers.clear();
    }
    // None of the backup attempts left a file in the folder.
    EXPECT_TRUE(QDir(platform::qs(backup_folder)).isEmpty());
    EXPECT_EQ(snapshot(), before);
}

TEST_F(DataMaintenanceTest, NoACancelledFolderAndAMissingRightChangeNothing) {
    fill_every_table();
    // The folder now holds a real backup and the data differs from it, so a restore that ran in
    // spite of a refusal would be visible in the snapshot.
    backup();
    change_data();
    // The one N among the five flags takes away the right that the three menus ask for; the cases
    // marked no_right log in with this type.
    add_user_type("收银", "YYYNY");
    // Taken after the user type is added, as that row belongs to the expected state too.
    const auto before = snapshot();
    struct Case {
        const char* what;
        // A pointer to the menu handler, so that one loop can drive all three operations.
        void (app::MainWindow::*menu)();
        bool answer_no;
        bool no_right;
    };
    // Each menu is met with No and with a missing right. A cancelled folder is tried for backup
    // and restore; initialisation asks for none.
    for (const Case& c : {Case{"backup no", &app::MainWindow::handle_backup_menu, true, false},
                          Case{"restore no", &app::MainWindow::handle_restore_menu, true, false},
                          Case{"initialise no", &app::MainWindow::handle_initialise_menu, true, false},
                          Case{"backup cancelled", &app::MainWindow::handle_backup_menu, false, false},
                          Case{"restore cancelled", &app::MainWindow::handle_restore_menu, false, false},
                          Case{"backup right", &app::MainWindow::handle_backup_menu, false, true},
                          Case{"restore right", &app::MainWindow::handle_restore_menu, false, true},
                          Case{"initialise right", &app::MainWindow::handle_initialise_menu, false, true}}) {
        SCOPED_TRACE(c.what);
        forget_restart();
        // A case may leave answers unused, such as the folder after a No, and they must not reach
        // the next case.
        ui.dialogs.answers.clear();
        ui.dialogs.folder_answers.clear();
        ui.dialogs.answers.push_back(c.answer_no ? MessageAnswer::No : MessageAnswer::Yes);
        // With No a folder is queued all the same, so that an operation that ignored the answer
        // would have all it needs to run and be caught. The cancelled cases answer Yes and queue
        // no folder, which stands for the cancelled choice.
        if (c.answer_no) ui.dialogs.folder_answers.push_back(backup_folder);
        if (c.no_right) log_in_as("收银");
        (window().*c.menu)();
        if (c.no_right) EXPECT_EQ(ui.dialogs.texts(), std::vector<std::string>{"无操作权限！"});
        if (c.answer_no) EXPECT_EQ(ui.dialogs.messages.size(), 1u) << "only the question";
        EXPECT_FALSE(ui.system.exited());
        EXPECT_EQ(snapshot(), before);
        // Gives the rights back, or the following case would be refused for the wrong reason.
        log_in_as("管理员", "管理员");
    }
}

// Starts from full tables, so the counts below prove a deletion. The two user tables held two rows
// each and must come down to one, which shows that their old rows went too and did not simply gain
// an administrator.
TEST_F(DataMaintenanceTest, InitialisationLeavesOnlyTheAdministratorRows) {
    // The first password comes from a setting and has a quote and a Chinese character in it, so
    // both its way through the cipher and its way into the statement are covered.
    set_setting("system", "initial_admin_password", "开始1'");
    fill_every_table();
    ui.dialogs.answers.push_back(MessageAnswer::Yes);
    window().handle_initialise_menu();
    EXPECT_EQ(ui.dialogs.texts(), (std::vector<std::string>{"您好，此操作将清空全部数据！\r\n您确定要继续执行初始化操作吗？",
                                                             "您好，数据初始化完成，现在重新启动！谢谢！"}));
    EXPECT_EQ(ui.dialogs.messages[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(ui.dialogs.messages[0].title, "数据初始化");
    EXPECT_TRUE(restarted());
    main_window.reset();
    for (const auto& table : backoffice::maintenance_tables()) {
        // Someone has to be able to log in after the program restarts, hence one user and one user
        // type stay; every other table must be empty.
        const size_t expected = (table == "list_user_info" || table == "list_user_type") ? 1 : 0;
        EXPECT_EQ(contents(table).size(), expected) << table;
    }
    auto user = db().query("select [NUMER],[USERNAME],[USERPASS],[USERTYPE],[CREATER],[CREATETIME] from list_user_info;");
    EXPECT_EQ(user->read_field("NUMER").text(), "201200000000");
    EXPECT_EQ(user->read_field("USERNAME").text(), "管理员");
    EXPECT_EQ(user->read_field("USERTYPE").text(), "管理员");
    EXPECT_EQ(user->read_field("CREATER").text(), "管理员");
    EXPECT_EQ(user->read_field("CREATETIME").text(), "2012-03-05 14:07:09");
    // The table holds the enciphered text, not the password itself, so the expected value is
    // computed with the same cipher and key.
    EXPECT_EQ(user->read_field("USERPASS").text(), core::encipher_text("开始1'", core::text_cipher_key()));
    user->close_recordset();
    auto type = db().query("select [NUMER],[CATEGORY],[UVIELY],[UEDGE],[UFIND],[UDATAOS],[UMAUSER] from list_user_type;");
    EXPECT_EQ(type->read_field("NUMER").text(), "201200000000");
    EXPECT_EQ(type->read_field("CATEGORY").text(), "管理员");
    // The administrator's type needs every one of the five rights; with one missing, some menus
    // would be closed to the only user there is.
    for (const char* right : {"UVIELY", "UEDGE", "UFIND", "UDATAOS", "UMAUSER"}) EXPECT_EQ(type->read_field(right).text(), "Y");
}

TEST_F(DataMaintenanceTest, InitialisationWithTheDefaultPasswordStoresAnEmptyCipher) {
    ui.dialogs.answers.push_back(MessageAnswer::Yes);
    window().handle_initialise_menu();
    auto user = db().query("select [USERPASS] from list_user_info;");
    EXPECT_EQ(user->read_field("USERPASS").text(), "");
}

// For these two products the data is a single file, so the dialogs ask for a file and not a
// folder, and the operation is a copy. The files here hold a few plain bytes, which is enough
// because the copy does not depend on their content.
TEST_F(DataMaintenanceTest, AccessAndDbaseCopyTheirDataFileWholeOrNotAtAll) {
    struct Case {
        int product;
        const char* data_file;
    };
    for (const Case& c : {Case{core::product_access, "data/datatable.mdb"}, Case{core::product_dbf, "data/datatable.dbf"}}) {
        SCOPED_TRACE(c.data_file);
        core::current_database_type = c.product;
        const std::string data = folder() + c.data_file;
        const std::string copy = backup_folder + "副本";
        {
            std::ofstream(data, std::ios::binary) << "旧数据";
        }
        forget_restart();
        main_window.reset();
        // No Yes is queued for the backup, which goes through without it; the restore further down
        // needs one.
        ui.dialogs.file_answers.push_back(copy);
        window().handle_backup_menu();
        EXPECT_EQ(ui.dialogs.last()->text, "您好，数据备份完成，现在重新启动！谢谢！");
        EXPECT_TRUE(restarted());
        std::ifstream copied(copy, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copied), {}), "旧数据");

        {
            // The copy gets other content than the data file. Otherwise a restore that did nothing
            // would leave the expected bytes in place.
            std::ofstream(copy, std::ios::binary | std::ios::trunc) << "备份数据";
        }
        forget_restart();
        main_window.reset();
        ui.dialogs.answers.push_back(MessageAnswer::Yes);
        ui.dialogs.file_answers.push_back(copy);
        window().handle_restore_menu();
        EXPECT_EQ(ui.dialogs.last()->text, "您好，数据恢复完成，现在重新启动！谢谢！");
        std::ifstream restored(data, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(restored), {}), "备份数据");

        // A chosen file that is gone: the data file stays as it was.
        forget_restart();
        main_window.reset();
        ui.dialogs.answers.push_back(MessageAnswer::Yes);
        // Here the restart still follows, as the message says, but the data file must hold what
        // the previous restore put there.
        ui.dialogs.file_answers.push_back(backup_folder + "没有这个文件");
        window().handle_restore_menu();
        EXPECT_EQ(ui.dialogs.last()->text, "您好，数据文件未能复制，仍保留原有数据，现在重新启动！谢谢！");
        std::ifstream kept(data, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "备份数据");
    }
}

TEST_F(DataMaintenanceTest, ProductNumbersOutsideTheListStopSilently) {
    fill_every_table();
    // No product has this number in the tests above. Neither menu may ask, report or restart, so
    // the list of messages stays empty.
    core::current_database_type = 9;
    window().handle_backup_menu();
    window().handle_restore_menu();
    EXPECT_TRUE(ui.dialogs.messages.empty());
    EXPECT_FALSE(ui.system.exited());
}

}  // namespace

namespace {

// list_drinks_buy as the server's export statement writes it: NULLs, a
// tab, line feed and backslash inside texts (escaped both ways the format
// allows), quotes, Chinese texts, dates, stamps and decimals with the
// server's trailing zeros.
const char* const drinks_buy_export =
    "7\t201203050001\t2012-03-05\t啤酒类\tD01\t青岛啤酒 \"纯生\" 'x'\t24.5000\t瓶\t-1200.5000\tY\t"
    "一\\\t二\\\n三\\\\四\\t五\\n六\\r七\t管理员\t2012-03-05 14:07:09\t\\N\t\\N\n"
    "9\t\\N\t\\N\t\\N\t\\N\t\\N\t\\N\t\\N\t\\N\t\\N\t\\N\t\\N\t\\N\t\\N\t\\N\n"
    "12\t\t2026-12-31\t[括号]\t\\\\N\t酒水;drop table list_dishes;--\t0.0000\t\t1000000.0001\tN\t\t\t"
    "2026-12-31 23:59:59\t张三\t2026-01-01 00:00:00\n";

}  // namespace

// The rows of the export above, as statements write them.
void insert_drinks_buy_rows(platform::Database& db) {
    using platform::DbValue;
    // The IDs are given explicitly, as the rows must have the same keys 7, 9 and 12 as the lines
    // of the export.
    const std::string insert = "insert into list_drinks_buy ([ID],[SERIALNUM],[SERIDATE],[CATEGORY],[NUMER],"
                               "[DRINKNAME],[AMOUNT],[UNIT],[MONEYSUM],[HASTORAGE],[REMARK],[CREATER],[CREATETIME],"
                               "[MODIFIEDER],[MODIFIETIME]) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);";
    // The values are those of the export without its notation: 24.5000 is 24.5 and 2012-03-05 is
    // 2012-3-5. Row 9 is NULL in all columns but the key. Row 12 has empty texts beside a text of
    // a backslash and an N, which the export writes with a doubled backslash; an unescaped one
    // would mean NULL.
    const std::vector<platform::DbParams> rows = {
        {7, "201203050001", DbValue::date("2012-3-5"), "啤酒类", "D01", "青岛啤酒 \"纯生\" 'x'",
         DbValue::decimal("24.5"), "瓶", DbValue::decimal("-1200.5"), "Y", "一\t二\n三\\四\t五\n六\r七", "管理员",
         DbValue::timestamp("2012-03-05 14:07:09"), DbValue(), DbValue()},
        {9, DbValue(), DbValue(), DbValue(), DbValue(), DbValue(), DbValue(), DbValue(), DbValue(), DbValue(),
         DbValue(), DbValue(), DbValue(), DbValue(), DbValue()},
        {12, "", DbValue::date("2026-12-31"), "[括号]", "\\N", "酒水;drop table list_dishes;--",
         DbValue::decimal("0"), "", DbValue::decimal("1000000.0001"), "N", "", "",
         DbValue::timestamp("2026-12-31 23:59:59"), "张三", DbValue::timestamp("2026-01-01 00:00:00")},
    };
    for (const auto& row : rows) ASSERT_TRUE(db.execute(insert, row)) << db.last_error();
}

TEST_F(DataMaintenanceTest, RestoreReadsTheServersExportOfATableThatHasNoOwnFile) {
    // The expected rows are read back through the database object, so they have the form the
    // restored table must show, whatever the engine makes of decimals and dates.
    insert_drinks_buy_rows(db());
    const auto expected = contents("list_drinks_buy");
    // Adds two further rows to list_drinks_buy, which the export does not contain and the restore
    // therefore has to remove.
    fill_every_table();
    backup();
    ASSERT_TRUE(restarted());
    // In a set the missing file would make the whole backup be refused. As an older backup the
    // folder may lack it, and the server's export can take its place.
    make_older_backup();
    QFile::remove(platform::qs(file_of("list_drinks_buy")));
    {
        std::ofstream out(backup_folder + "list_drinks_buy.sql", std::ios::binary);
        out << drinks_buy_export;
        // Where the program's own file is there, it is read and the other ignored.
        std::ofstream other(backup_folder + "list_dishes.sql", std::ios::binary);
        // Not a readable export of that table; were it read in place of the program's own file,
        // the restore would report damage.
        other << "not\tthe\tformat\n";
    }
    // All tables as the backup has them, except the one that comes from the server's export.
    auto backed_up = snapshot();
    backed_up["list_drinks_buy"] = expected;
    change_data();
    ASSERT_TRUE(db().execute("delete from list_drinks_buy;"));
    forget_restart();
    main_window.reset();
    restore();
    EXPECT_EQ(ui.dialogs.last()->text, "您好，数据恢复完成，现在重新启动！谢谢！");
    EXPECT_TRUE(restarted());
    main_window.reset();
    EXPECT_EQ(snapshot(), backed_up);
    // New rows get keys past the restored ones.
    EXPECT_TRUE(db().execute("insert into list_drinks_buy ([SERIALNUM]) values (?);", {"new"})) << db().last_error();
    auto top = db().query("select max([ID]) as [M] from list_drinks_buy;");
    // The highest restored key is 12, so the new row must lie above it.
    EXPECT_GT(top->read_field("M").number(), 12);
}

TEST_F(DataMaintenanceTest, ADamagedServerExportLeavesItsTableAsItWas) {
    struct Damage {
        const char* what;
        std::string text;
    };
    // Searching for a date together with the tab behind it finds the date column; a time stamp
    // begins with the same date but has a space there.
    const std::string good = drinks_buy_export;
    // Each text breaks one rule of the format: the last line must be ended, an escape must be
    // complete, each row must have all 15 fields, amounts and dates must be valid, and a key must
    // be a number that occurs once. The short line, for instance, has only key 13 and one NULL.
    const std::vector<Damage> damages = {
        {"no line feed at the end", good.substr(0, good.size() - 1)},
        {"cut inside an escape", good.substr(0, good.find("\\N")) + "\\"},
        {"a field too few", good + "13\t\\N\n"},
        {"a field too many", good.substr(0, good.size() - 1) + "\tx\n"},
        {"a decimal comma", std::string(good).replace(good.find("24.5000"), 7, "24,5000")},
        {"a date that does not exist", std::string(good).replace(good.find("2012-03-05\t"), 10, "2012-13-45")},
        {"text in a date", std::string(good).replace(good.find("2026-12-31\t"), 10, "tomorrow")},
        {"a key that is no number", std::string(good).replace(0, 1, "7a")},
        {"a key twice", good + good.substr(0, good.find('\n') + 1)},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        // One row that none of the exports contains. If the table were cleared before the file had
        // been read to its end, this row would be missing afterwards.
        ASSERT_TRUE(db().execute("delete from list_drinks_buy;"));
        ASSERT_TRUE(db().execute("insert into list_drinks_buy ([SERIALNUM],[AMOUNT]) values (?,?);",
                                 {"原有", platform::DbValue::decimal("3.5")}));
        const auto before = contents("list_drinks_buy");
        {
            // The folder holds no other backup file, so this export alone decides the outcome.
            std::ofstream out(backup_folder + "list_drinks_buy.sql", std::ios::binary | std::ios::trunc);
            out << d.text;
        }
        forget_restart();
        main_window.reset();
        restore();
        ASSERT_NE(ui.dialogs.last(), nullptr);
        EXPECT_EQ(ui.dialogs.last()->text, "您好，以下数据表的备份文件已损坏或无法读取：\r\nlist_drinks_buy\r\n数据未作任何改动，谢谢！");
        EXPECT_FALSE(ui.system.exited());
        main_window.reset();
        EXPECT_EQ(contents("list_drinks_buy"), before);
    }
    // An empty export is an empty table.
    { std::ofstream out(backup_folder + "list_drinks_buy.sql", std::ios::binary | std::ios::trunc); }
    // A file of no bytes is a valid export of no rows, unlike a file that is absent: the table is
    // restored, and the live row disappears.
    forget_restart();
    restore();
    EXPECT_TRUE(restarted());
    main_window.reset();
    EXPECT_TRUE(contents("list_drinks_buy").empty());
}

// A folder of "<table>.sql" files written by the MariaDB server's own export
// statement restores every row of every table.
TEST_F(DataMaintenanceTest, RestoreReadsAFolderWrittenByTheServersOwnExportStatement) {
    if (test::test_engine() != "mariadb") GTEST_SKIP() << "the export statement is MariaDB's";
    // The server writes the files as its own user: a folder it may enter.
    std::string base = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    // mkdtemp replaces the six X in place, so it needs a writable buffer with a terminating zero,
    // which the vector provides.
    std::string pattern = base + "/plattero-export.XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    ASSERT_NE(mkdtemp(buffer.data()), nullptr);
    const std::string export_folder = std::string(buffer.data()) + "/";
    // mkdtemp makes a folder that only its owner may enter; the server, running as another user,
    // could not create its files there.
    std::filesystem::permissions(export_folder, std::filesystem::perms::all);
    fill_every_table();
    const auto before = snapshot();
    for (const auto& table : backoffice::maintenance_tables()) {
        // The file is written by the server process on its own machine, so this test needs a
        // server that shares the file system with it. The path goes through quoted_literal because
        // it stands inside the statement as a text.
        auto rs = db().query("select * from [" + table + "] into outfile " +
                             backoffice::quoted_literal(export_folder + table + ".sql") + ";");
        ASSERT_FALSE(rs->failed()) << table << ": " << db().last_error();
    }
    change_data();
    ASSERT_NE(snapshot(), before);
    ui.dialogs.answers.push_back(MessageAnswer::Yes);
    ui.dialogs.folder_answers.push_back(export_folder);
    window().handle_restore_menu();
    EXPECT_EQ(ui.dialogs.last()->text, "您好，数据恢复完成，现在重新启动！谢谢！");
    EXPECT_TRUE(restarted());
    main_window.reset();
    EXPECT_EQ(snapshot(), before);
    // A failure to tidy up is ignored; it says nothing about the restore.
    std::error_code ignored;
    std::filesystem::remove_all(export_folder, ignored);
}

// The program's own export holds each field as the database object reads
// it, whichever way the rows are read from the server (SQLite's driver
// describes its decimal columns as floating-point ones).
TEST_F(DataMaintenanceTest, TheOwnExportFileHoldsEveryFieldInTheFormTheDatabaseObjectReads) {
    insert_drinks_buy_rows(db());
    // The letter in front of an amount tells its kind, and that is the one place where the
    // expected text depends on the engine.
    const std::string d = test::test_engine() == "sqlite" ? "F" : "D";
    std::string error;
    // Called directly and not as part of a whole backup, so the file is of format 1 and has no SET
    // line.
    ASSERT_TRUE(backoffice::export_table(db(), "list_drinks_buy", file_of("list_drinks_buy"), error)) << error;
    std::ifstream in(file_of("list_drinks_buy"), std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    // Each field is a kind letter followed by its text: I7 is the key 7, TD01 the text D01,
    // A2012-3-5 a date, S a time stamp. NULL is a bare N and an empty text a bare T, so the text
    // N, written TN, is not taken for NULL. END repeats the number of rows, which lets a cut file
    // be recognised.
    EXPECT_EQ(text,
              std::string("PLATTERO-TABLE\t1\nTABLE\tlist_drinks_buy\n"
              "COLUMNS\tID\tSERIALNUM\tSERIDATE\tCATEGORY\tNUMER\tDRINKNAME\tAMOUNT\tUNIT\tMONEYSUM\tHASTORAGE\t"
              "REMARK\tCREATER\tCREATETIME\tMODIFIEDER\tMODIFIETIME\n"
              "ROW\tI7\tT201203050001\tA2012-3-5\tT啤酒类\tTD01\tT青岛啤酒 \"纯生\" 'x'\t" + d + "24.5\tT瓶\t" + d +
                  "-1200.5\tTY\t"
              "T一\\t二\\n三\\\\四\\t五\\n六\\r七\tT管理员\tS2012-03-05 14:07:09\tN\tN\n"
              "ROW\tI9\tN\tN\tN\tN\tN\tN\tN\tN\tN\tN\tN\tN\tN\tN\n"
              "ROW\tI12\tT\tA2026-12-31\tT[括号]\tT\\\\N\tT酒水;drop table list_dishes;--\t" + d + "0\tT\t" + d +
                  "1000000.0001\tTN\tT\tT\t"
              "S2026-12-31 23:59:59\tT张三\tS2026-01-01 00:00:00\n"
              "END\t3\n"));
}

// ------------------------------------------------------------ whole sets, kills, other workstations

namespace {

// A restaurant's seatings: each open on its own table with four unsettled
// items (amounts 1 to 4), the tables in use.
void add_open_seatings(platform::Database& db, int count) {
    platform::DbParams seatings, items, tables;
    for (int n = 0; n < count; ++n) {
        // Serials run from S100000 with the same number of digits. The leading S keeps them apart
        // from the rows of fill_every_table, whose texts start otherwise, so broken_seatings can
        // pick them with like 'S%'.
        const std::string serial = "S" + std::to_string(100000 + n);
        const std::string table = "T" + std::to_string(n);
        // Three flat lists are filled side by side, one for each table, and are later cut into
        // rows of 4, 3 and 6 values.
        seatings.insert(seatings.end(), {serial, table, platform::DbValue::date("2012-3-5"), "O"});
        tables.insert(tables.end(), {table, "O", serial});
        // The four amounts add up to 10, the total that settle() writes.
        for (int i = 1; i <= 4; ++i)
            items.insert(items.end(), {serial, table, "O", "菜" + std::to_string(i),
                                       platform::DbValue::decimal(std::to_string(i)), "N"});
    }
    // The three tables depend on each other, so other connections should see all of the seatings
    // or none.
    ASSERT_TRUE(db.begin_transaction()) << db.last_error();
    ASSERT_TRUE(db.execute_sets("insert into list_booking_desk ([SERIALNUM],[CATEGORY],[BODATE],[STATUS]) "
                                "values (?,?,?,?);",
                                4, seatings))
        << db.last_error();
    ASSERT_TRUE(db.execute_sets("insert into list_xedesk_cate ([CATEGORY],[STATUS],[SERIALNUM]) values (?,?,?);", 3,
                                tables))
        << db.last_error();
    ASSERT_TRUE(db.execute_sets("insert into list_booking_desk_grd ([SERIALNUM],[CATEGORY],[STATUS],[BNAME],"
                                "[BTOTAL],[CHECKOUT]) values (?,?,?,?,?,?);",
                                6, items))
        << db.last_error();
    ASSERT_TRUE(db.commit()) << db.last_error();
}

// Settles one seating as checkout does: the seating with its total, then
// its items, then its table, in one transaction.
bool settle(platform::Database& db, int n) {
    const std::string serial = "S" + std::to_string(100000 + n);
    return platform::in_one_transaction(db, true, false, [&] {
        // The chain stops at the first statement that fails, and its result is handed to
        // in_one_transaction. The 10 is the sum of the four items, and the table's serial is
        // emptied so that it no longer points to a seating.
        return db.execute("update list_booking_desk set [STATUS]=?, [TOTALCO]=? where [SERIALNUM]=?;",
                          {"W", platform::DbValue::decimal("10"), serial}) &&
               db.execute("update list_booking_desk_grd set [STATUS]=?, [CHECKOUT]=? where [SERIALNUM]=?;",
                          {"W", "Y", serial}) &&
               db.execute("update list_xedesk_cate set [STATUS]=?, [SERIALNUM]=? where [CATEGORY]=?;",
                          {"K", "", "T" + std::to_string(n)});
    });
}

// What does not hold together: items without their seating, tables in use
// by a seating that is not open, and seatings whose state, total or table
// disagree with their items. Empty when the house is whole.
std::vector<std::string> broken_seatings(platform::Database& db) {
    std::vector<std::string> broken;
    // Finds items whose seating is missing, as they would be if the items were written and the
    // seatings were not.
    auto orphans = db.query("select count(*) as [N] from list_booking_desk_grd g where g.[SERIALNUM] like 'S%' and "
                            "not exists (select 1 from list_booking_desk d where d.[SERIALNUM] = g.[SERIALNUM]);");
    if (orphans->read_field("N").number() != 0) broken.push_back(orphans->read_field("N").text() + " orphan items");
    orphans->close_recordset();
    auto tables = db.query("select count(*) as [N] from list_xedesk_cate t where t.[STATUS] = 'O' and "
                           "t.[SERIALNUM] like 'S%' and not exists "
                           "(select 1 from list_booking_desk d where d.[SERIALNUM] = t.[SERIALNUM] and "
                           "d.[STATUS] = 'O');");
    if (tables->read_field("N").number() != 0) broken.push_back(tables->read_field("N").text() + " tables in use by no open seating");
    tables->close_recordset();
    // The left join gives one line for each item and, for a seating without items, one line with
    // NULLs; an inner join would hide such a seating.
    auto rs = db.query("select d.[SERIALNUM] as [S], d.[STATUS] as [DS], d.[TOTALCO] as [T], g.[STATUS] as [GS], "
                       "g.[CHECKOUT] as [C], g.[BTOTAL] as [B] from list_booking_desk d left join "
                       "list_booking_desk_grd g on g.[SERIALNUM] = d.[SERIALNUM] where d.[SERIALNUM] like 'S%' "
                       "order by d.[SERIALNUM];");
    std::map<std::string, std::pair<std::string, double>> seatings;  // serial: state, total
    std::map<std::string, double> sums;
    std::map<std::string, int> items;
    for (; !rs->is_after_last(); rs->move_next()) {
        const std::string serial = rs->read_field("S").text();
        const std::string state = rs->read_field("DS").text();
        // Repeated for each item of the seating with the same values, so the last assignment
        // equals the first.
        seatings[serial] = {state, rs->read_field("T").number()};
        // A seating without items is remembered above but counts none; the loop at the end then
        // reports it as having 0 items.
        if (rs->read_field("GS").is_null()) continue;
        ++items[serial];
        sums[serial] += rs->read_field("B").number();
        // A settled seating (W) needs every item at W and Y, an open one (O) every item at O and
        // N. One item of the other kind is enough to report a mix.
        const bool settled_item = rs->read_field("GS").text() == "W" && rs->read_field("C").text() == "Y";
        const bool open_item = rs->read_field("GS").text() == "O" && rs->read_field("C").text() == "N";
        if ((state == "W" && !settled_item) || (state == "O" && !open_item))
            broken.push_back(serial + ": seating " + state + ", an item " + rs->read_field("GS").text());
    }
    for (const auto& [serial, seating] : seatings) {
        // The lookup creates a count of 0 for a serial that had no item, and so does not fail.
        if (items[serial] != 4) broken.push_back(serial + ": " + std::to_string(items[serial]) + " items");
        // Comparing floating-point numbers for equality is exact here, since 1, 2, 3 and 4 and
        // their sum are whole numbers. Open seatings have no total yet and are not compared.
        if (seating.first == "W" && seating.second != sums[serial])
            broken.push_back(serial + ": total " + std::to_string(seating.second) + " for items of " +
                             std::to_string(sums[serial]));
    }
    return broken;
}

// A variable that is not set reads as empty, by which the child test knows that no parent started
// it.
std::string environment_text(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Runs backup or restore of a folder in a child process of this test
// binary (the test below), which ends it by SIGKILL: by its own hand after
// its kill_after-th written statement when that is above 0, else from here
// delay_ms after the child has begun the operation (it may finish first).
void run_killed_child(const std::string& operation, const std::string& folder, int kill_after, int delay_ms,
                      const std::string& marker) {
    // A marker left by an earlier child would end the wait below at once, and the kill would come
    // before this child had begun.
    std::remove(marker.c_str());
    const std::vector<std::pair<std::string, std::string>> settings = {
        {"PLATTERO_MAINTENANCE_CHILD", operation},
        {"PLATTERO_MAINTENANCE_FOLDER", folder},
        {"PLATTERO_MAINTENANCE_CONNECTION", test::test_connection_text()},
        {"PLATTERO_MAINTENANCE_KILL_AFTER", std::to_string(kill_after)},
        {"PLATTERO_MAINTENANCE_MARKER", marker}};
    // The child inherits this process's environment, so the settings are placed there before it is
    // started and taken out again right after.
    for (const auto& [name, value] : settings) setenv(name.c_str(), value.c_str(), 1);
    // argv wants writable characters, hence two strings whose own buffers are passed. The link
    // leads to the running test binary, and the filter limits the child to its one test.
    std::string self = "/proc/self/exe";
    std::string filter = "--gtest_filter=DataMaintenanceChild.RunsTheOperationItsParentNames";
    char* argv[] = {self.data(), filter.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's own test report would otherwise appear in the middle of the parent's output.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    for (const auto& setting : settings) unsetenv(setting.first.c_str());
    // Checked only after the environment and the file actions have been cleaned up, so that a
    // failed start leaves nothing behind for the next test.
    ASSERT_EQ(spawned, 0);
    // The child says when it begins the operation.
    for (int waited = 0; !std::filesystem::exists(marker) && waited < 60000; waited += 2) {
        // Polls every 2 ms, for up to about 60 seconds by the sum of its sleeps. A child that has
        // already ended here failed before its operation, for example because the database did not
        // open, and the test says so instead of waiting on.
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) FAIL() << "the child ended before its operation";
        usleep(2000);
    }
    if (kill_after <= 0) {
        usleep(static_cast<useconds_t>(delay_ms) * 1000);
        // If the child has finished in the meantime it is still waiting to be reaped, so its
        // process number has not been given to another process and the signal reaches nobody else.
        kill(child, SIGKILL);
    }
    int status = 0;
    // Reaps the child. One that still runs after about two minutes is killed, so that a hanging
    // operation cannot hang the whole test run.
    for (int waited = 0; waitpid(child, &status, WNOHANG) == 0; waited += 10) {
        if (waited > 120000) kill(child, SIGKILL);
        usleep(10000);
    }
    // Killed or finished normally are both fine: the operation may be quicker than the delay or
    // write fewer statements than kill_after. Any other exit code means that the child's own
    // checks failed.
    EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << "status " << status;
}

}  // namespace

// The child of the kill tests: backup, restore or initialisation as the parent names it, on
// the parent's database, run as the menu runs it.
TEST(DataMaintenanceChild, RunsTheOperationItsParentNames) {
    const std::string operation = environment_text("PLATTERO_MAINTENANCE_CHILD");
    if (operation.empty()) GTEST_SKIP() << "run by the kill tests in a child process";
    test::ScopedUiDoubles ui;
    // A connection of the child's own; when the process dies, the server or the file has to deal
    // with whatever it left unfinished.
    platform::Database db;
    ASSERT_TRUE(db.open(environment_text("PLATTERO_MAINTENANCE_CONNECTION"))) << db.last_error();
    // The globals that a login would set. Without a user type that has the right, the operation
    // would be refused and nothing would be there to kill.
    core::current_user_type = "管理员";
    core::current_user_name = "管理员";
    core::current_database_type = core::product_custom;
    ui.dialogs.answers.push_back(MessageAnswer::Yes);
    ui.dialogs.folder_answers.push_back(environment_text("PLATTERO_MAINTENANCE_FOLDER"));
    const int kill_after = std::atoi(environment_text("PLATTERO_MAINTENANCE_KILL_AFTER").c_str());
    int written = 0;
    if (kill_after > 0)
        platform::observe_written_statements_on_this_thread([&](const std::string&) {
            // SIGKILL cannot be caught, so no destructor runs and no rollback is sent: the
            // database is left exactly as it would be after a crash at this statement.
            if (++written == kill_after) raise(SIGKILL);
        });
    // Written as the last thing before the operation, so the parent's delay does not count the
    // time for starting up and connecting. The temporary stream is closed at the end of the line.
    std::ofstream(environment_text("PLATTERO_MAINTENANCE_MARKER")) << "begun";
    if (operation == "backup") backoffice::backup_data(nullptr, db);
    else if (operation == "initialise") backoffice::initialise_data(nullptr, db);
    else backoffice::restore_data(nullptr, db);
    // The observer refers to local variables of this test and must not outlive them.
    platform::observe_written_statements_on_this_thread({});
}

// Tests of the backup as one unit: they compare whole snapshots, so that any state between two
// complete ones is noticed, and use broken_seatings to tell what is wrong with it.
class WholeSetTest : public DataMaintenanceTest {
protected:
    void SetUp() override {
        DataMaintenanceTest::SetUp();
        marker = folder() + "child-begun";
    }
    // Restores a folder here, as the menu does; gives the message shown.
    std::string restore_from(const std::string& source) {
        // Earlier records and the old window go first, so the message returned belongs to this
        // restore. An empty text means that no dialog was shown at all.
        forget_restart();
        main_window.reset();
        ui.dialogs.answers.push_back(MessageAnswer::Yes);
        ui.dialogs.folder_answers.push_back(source);
        window().handle_restore_menu();
        main_window.reset();
        return ui.dialogs.last() ? ui.dialogs.last()->text : "";
    }
    // Serves as preparation, so anything but a successful backup is a failure here; the text is
    // that of the last dialog shown.
    void backup_into(const std::string& target) {
        forget_restart();
        main_window.reset();
        ui.dialogs.answers.push_back(MessageAnswer::Yes);
        ui.dialogs.folder_answers.push_back(target);
        window().handle_backup_menu();
        main_window.reset();
        ASSERT_EQ(ui.dialogs.last()->text, "您好，数据备份完成，现在重新启动！谢谢！");
    }
    std::string marker;
};

// Killed at any moment, a restore leaves the database as it was or as the
// backup holds it, never between: no item without its seating, no table in
// use by a seating that is not there.
TEST_F(WholeSetTest, ARestoreKilledAtAnyMomentLeavesTheDatabaseAsItWasOrAsTheBackup) {
    // 3000 seatings with 12000 items make the operation long enough for kills at different moments
    // to strike different stages.
    add_open_seatings(db(), 3000);
    fill_every_table();
    backup();
    ASSERT_TRUE(restarted());
    // The seatings are all still open here; together with the state after the settling below this
    // gives the only two results a kill may leave.
    const auto backed_up = snapshot();
    // Today: a third of the seatings settled, other rows changed.
    for (int n = 0; n < 3000; n += 3) ASSERT_TRUE(settle(db(), n));
    change_data();
    const auto today = snapshot();
    // A second backup, of the changed data. It is the way back to the same starting point whenever
    // a killed restore had already been completed.
    const std::string today_folder = folder() + "today/";
    std::filesystem::create_directories(today_folder);
    backup_into(today_folder);

    struct Kill {
        int after_statement;  // the child's own kill after that many written statements, or
        int delay_ms;         // a kill from here that long after it began
    };
    // The first five entries end the child after a fixed number of written statements, which
    // strikes the same step each time; the others go by the clock and also reach moments between
    // statements. An entry of two zeros kills as soon as the child reports that it has begun.
    const std::vector<Kill> kills = {Kill{1, 0},  Kill{4, 0},   Kill{13, 0},  Kill{24, 0},
                                     Kill{26, 0}, Kill{0, 0},   Kill{0, 30},  Kill{0, 80},
                                     Kill{0, 150}, Kill{0, 250}, Kill{0, 400}, Kill{0, 700}};
    // A set, then the same folder as an older backup without a set file.
    for (const bool older : {false, true}) {
        // Rewrites the folder for good, so the pass with the set has to come first.
        if (older) make_older_backup();
        for (const Kill& k : kills) {
            SCOPED_TRACE(std::string(older ? "older backup" : "set") + ", kill after statement " +
                         std::to_string(k.after_statement) + ", after " + std::to_string(k.delay_ms) + " ms");
            run_killed_child("restore", backup_folder, k.after_statement, k.delay_ms, marker);
            const auto after = snapshot();
            // Only complete states are accepted; a restore committed table by table would give a
            // third one.
            EXPECT_TRUE(after == today || after == backed_up) << "a database between today and the backup";
            EXPECT_EQ(broken_seatings(db()), std::vector<std::string>{});
            // The next kill must start from today's data again, or its result could not be told
            // from the one before.
            if (after != today) EXPECT_EQ(restore_from(today_folder), "您好，数据恢复完成，现在重新启动！谢谢！");
        }
    }
}

// Killed at any moment, an initialisation leaves the database as it was or
// initialised (nothing but the built-in administrator), never between.
TEST_F(WholeSetTest, AnInitialisationKilledAtAnyMomentLeavesTheDatabaseAsItWasOrInitialised) {
    add_open_seatings(db(), 3000);
    fill_every_table();
    backup();
    ASSERT_TRUE(restarted());
    const auto before = snapshot();
    // Reads the database anew at each call. One row in each of the two user tables and none
    // elsewhere counts as initialised.
    const auto initialised = [&] {
        for (const auto& [table, rows] : snapshot()) {
            const bool administrator = table == "list_user_info" || table == "list_user_type";
            if (rows.size() != (administrator ? 1u : 0u)) return false;
        }
        return true;
    };
    struct Kill {
        int after_statement;  // the child's own kill after that many written statements, or
        int delay_ms;         // a kill from here that long after it began
    };
    const Kill kills[] = {{1, 0}, {6, 0}, {12, 0}, {24, 0}, {25, 0}, {0, 0}, {0, 20}, {0, 60}, {0, 150}, {0, 400}};
    for (const Kill& k : kills) {
        SCOPED_TRACE("kill after statement " + std::to_string(k.after_statement) + ", after " +
                     std::to_string(k.delay_ms) + " ms");
        // Initialisation needs no folder, so an empty one is passed.
        run_killed_child("initialise", "", k.after_statement, k.delay_ms, marker);
        // The kill came before the change took effect; the data is still in place for the next
        // round.
        if (snapshot() == before) continue;
        EXPECT_TRUE(initialised()) << "a database between its data and the initialised one";
        EXPECT_EQ(restore_from(backup_folder), "您好，数据恢复完成，现在重新启动！谢谢！");
        // Each round compares with this state, so the test stops here if it could not be brought
        // back.
        ASSERT_EQ(snapshot(), before);
    }
}

// Killed at any moment, a backup into a folder that holds an earlier one
// leaves a folder that restores to the earlier backup or to the new one
// exactly, or that is refused and changes nothing; never a mix of the two.
TEST_F(WholeSetTest, ABackupKilledAtAnyMomentLeavesTheFolderRestoringOneWholeBackupOrRefused) {
    add_open_seatings(db(), 3000);
    fill_every_table();
    backup();
    ASSERT_TRUE(restarted());
    const auto earlier = snapshot();
    // An untouched copy of the earlier backup, because each killed run may overwrite part of the
    // folder.
    const std::string pristine = folder() + "earlier/";
    std::filesystem::copy(backup_folder, pristine);
    for (int n = 0; n < 3000; n += 2) ASSERT_TRUE(settle(db(), n));
    change_data();
    // The killed operation only reads the database, so this is also its state when the restore of
    // the folder begins.
    const auto today = snapshot();
    const std::string today_folder = folder() + "today/";
    std::filesystem::create_directories(today_folder);
    backup_into(today_folder);

    // Kills go by the clock alone, since the counter counts written statements and the work of a
    // backup is to read rows and write files.
    for (const int delay : {0, 5, 15, 30, 50, 80, 120, 180, 260, 400, 700}) {
        SCOPED_TRACE("kill after " + std::to_string(delay) + " ms");
        // Every round begins with the complete earlier backup in the folder, without remains of
        // the previous round.
        std::filesystem::remove_all(backup_folder);
        std::filesystem::copy(pristine, backup_folder);
        run_killed_child("backup", backup_folder, 0, delay, marker);
        const std::string message = restore_from(backup_folder);
        const auto after = snapshot();
        // If the folder is accepted, it must hold one of the two backups entirely; table files of
        // both would restore to a state equal to neither.
        if (message == "您好，数据恢复完成，现在重新启动！谢谢！") {
            EXPECT_TRUE(after == earlier || after == today) << "a mix of two backups was restored";
        } else {
            // If it is refused, the message has to say that nothing was changed, and the
            // comparison checks that this is true.
            EXPECT_NE(message.find("数据未作任何改动"), std::string::npos) << message;
            EXPECT_TRUE(after == today) << "a refused restore changed data";
        }
        EXPECT_EQ(broken_seatings(db()), std::vector<std::string>{});
        if (after != today) EXPECT_EQ(restore_from(today_folder), "您好，数据恢复完成，现在重新启动！谢谢！");
    }
}

// A backup taken while another workstation settles bills holds each bill as
// it stood at one moment: restored, every seating's state and total agree
// with its items, and no item is without its seating.
TEST_F(WholeSetTest, ABackupTakenWhileAnotherWorkstationSettlesIsOneMoment) {
    add_open_seatings(db(), 2000);
    // A connection of its own, as another workstation has; statements sent through db() would
    // belong to the backup's own connection.
    platform::Database till;
    ASSERT_TRUE(till.open(test::test_connection_text())) << till.last_error();
    // The other workstation settles a bill whenever this one lets window
    // events run, and on a thread of its own all the while.
    int next = 0;
    // An interval of 0 fires whenever the event loop runs, so any moment at which the backup
    // handles window events is used to settle a bill. Were the backup to read its tables at
    // different moments, the bills settled in between would no longer agree with their items.
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (next < 1000) settle(till, next++);
    });
    timer.start();
    std::atomic<bool> stop{false};
    std::atomic<int> settled_on_thread{0};
    // Opens a connection inside the thread, separate from the two used on the main thread. It
    // settles from 1999 down to 1000 while the timer goes from 0 up to 999, so the two never take
    // the same seating.
    std::thread other([&] {
        platform::Database own;
        if (!own.open(test::test_connection_text())) return;
        for (int n = 1999; n >= 1000 && !stop; --n)
            if (settle(own, n)) ++settled_on_thread;
    });
    backup();
    // Tells the thread to end after its current bill; the restore begins only when nobody settles
    // any more, so what is checked is the backup and not a later change.
    stop = true;
    other.join();
    timer.stop();
    ASSERT_EQ(ui.dialogs.last()->text, "您好，数据备份完成，现在重新启动！谢谢！");
    EXPECT_EQ(restore_from(backup_folder), "您好，数据恢复完成，现在重新启动！谢谢！");
    EXPECT_EQ(broken_seatings(db()), std::vector<std::string>{});
}

// A folder whose files are not one whole backup is refused with what is
// wrong, and nothing changes.
TEST_F(WholeSetTest, AFolderThatIsNotOneWholeBackupIsRefusedAndNamesWhatIsWrong) {
    fill_every_table();
    // Two backups of the same tables with the same row counts but different dishes. A file taken
    // from the other folder is in itself undamaged; only its set tells that it does not belong.
    const std::string other_folder = folder() + "other/";
    std::filesystem::create_directories(other_folder);
    backup_into(other_folder);
    ASSERT_TRUE(db().execute("update list_dishes set [DISHESNAME]=?;", {"第二次"}));
    backup_into(backup_folder);
    const std::string set_file = backup_folder + "plattero-backup-set.txt";
    const std::string set_text = read_text(set_file);
    // spoil changes the folder; reason is the line expected between the fixed beginning and end of
    // the message. Where every file is affected, as without the set file, one table is named and
    // not all of them.
    struct Case {
        const char* what;
        std::function<void()> spoil;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"no set file", [&] { QFile::remove(platform::qs(set_file)); },
         "list_booking_desk：备份文件属于一次备份，但缺少备份清单文件 plattero-backup-set.txt"},
        {"a file of another backup",
         [&] { std::filesystem::copy_file(other_folder + "list_dishes.txt", file_of("list_dishes"),
                                          std::filesystem::copy_options::overwrite_existing); },
         "list_dishes：备份文件属于另一次备份"},
        {"the set file of another backup",
         [&] { std::filesystem::copy_file(other_folder + "plattero-backup-set.txt", set_file,
                                          std::filesystem::copy_options::overwrite_existing); },
         "list_booking_desk：备份文件属于另一次备份"},
        {"a file missing", [&] { QFile::remove(platform::qs(file_of("list_member"))); }, "list_member：备份文件缺失"},
        {"a damaged set file", [&] { write_text(set_file, set_text.substr(0, set_text.size() / 2)); },
         "备份清单文件 plattero-backup-set.txt 已损坏或无法读取"},
        {"a row count the set file does not name",
         [&] {
             // The set file has a line for each table with its number of rows, 2 for list_dishes.
             // Changed to 3 it contradicts a table file that is in itself whole.
             const std::string line = "FILE\tlist_dishes\t2\t";
             std::string spoiled = set_text;
             spoiled.replace(spoiled.find(line), line.size(), "FILE\tlist_dishes\t3\t");
             write_text(set_file, spoiled);
         },
         "list_dishes：备份文件的行数与备份清单不符"},
    };
    // Neither backup holds this name, so a restore of either one would show in the snapshot.
    ASSERT_TRUE(db().execute("update list_dishes set [DISHESNAME]=?;", {"今天"}));
    const auto before = snapshot();
    std::map<std::string, std::string> files;
    // Kept in memory so that each case can start from the complete backup.
    for (const auto& table : backoffice::maintenance_tables()) files[table] = read_text(file_of(table));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes the previous case: spoiled files are overwritten, and removed ones are created
        // again.
        write_text(set_file, set_text);
        for (const auto& [table, text] : files) write_text(file_of(table), text);
        c.spoil();
        EXPECT_EQ(restore_from(backup_folder),
                  "您好，所选文件夹中的备份不完整或不一致：\r\n" + c.reason + "\r\n数据未作任何改动，谢谢！");
        EXPECT_FALSE(ui.system.exited());
        EXPECT_EQ(snapshot(), before);
    }
}

// The questions of restore and initialisation have 否 as their default
// button: one Enter answers No and changes nothing, in the real message box
// as in the scripted one.
TEST_F(WholeSetTest, TheDestructiveQuestionsDefaultToNo) {
    fill_every_table();
    backup();
    change_data();
    const auto before = snapshot();
    struct Case {
        const char* what;
        void (app::MainWindow::*menu)();
    };
    for (const Case& c : {Case{"restore", &app::MainWindow::handle_restore_menu},
                          Case{"initialise", &app::MainWindow::handle_initialise_menu}}) {
        SCOPED_TRACE(c.what);
        // Scripted: no answer given is the default button's.
        forget_restart();
        ui.dialogs.answers.clear();
        // A folder is ready, so a restore that took the missing answer for a Yes would really run
        // and change the data.
        ui.dialogs.folder_answers.assign({backup_folder});
        (window().*c.menu)();
        ASSERT_EQ(ui.dialogs.messages.size(), 1u);
        // The usual Yes and No box is not enough for these questions; they must ask with a button
        // set that differs from the one the backup uses.
        EXPECT_NE(ui.dialogs.messages[0].buttons, platform::MessageButtons::YesNo);
        EXPECT_NE(ui.dialogs.messages[0].buttons, platform::MessageButtons::Ok);
        EXPECT_FALSE(ui.system.exited());
        EXPECT_EQ(snapshot(), before);

        // The real box: Enter presses its default button.
        std::vector<std::string> defaults;
        // A modal box blocks the caller but runs an event loop of its own, in which this timer
        // still fires; that is how the key gets pressed while the menu call has not returned.
        QTimer enter;
        enter.setInterval(20);
        QObject::connect(&enter, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                // Noted before the key is pressed, because the box is gone afterwards.
                defaults.push_back(box->defaultButton() ? platform::ss(box->defaultButton()->text()) : "");
                QTest::keyClick(box, Qt::Key_Return);
            } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                // Any other dialog, such as a folder choice after a question wrongly answered with
                // Yes, is cancelled, so that the test fails and does not hang.
                dialog->reject();
            }
        });
        enter.start();
        forget_restart();
        // Takes the scripted dialogs out for one menu call, so that the real box appears; they are
        // put back right after it.
        platform::set_dialogs(nullptr);
        (window().*c.menu)();
        platform::set_dialogs(&ui.dialogs);
        enter.stop();
        ASSERT_FALSE(defaults.empty());
        // The first box is the question itself, and its default button must be No.
        EXPECT_EQ(defaults[0], "否(&N)");
        EXPECT_FALSE(ui.system.exited());
        EXPECT_EQ(snapshot(), before);
    }
}

// Another workstation settling a bill while a restore runs waits for it or
// comes before it: its bill is never half overwritten by the backup, so that
// every seating's state and total agree with its items afterwards.
TEST_F(WholeSetTest, AWorkstationSettlingDuringARestoreWaitsForItOrComesBefore) {
    add_open_seatings(db(), 1000);
    backup();
    ASSERT_TRUE(restarted());
    // The other workstation settles one bill when asked, on its own
    // connection and thread.
    std::mutex mutex;
    std::condition_variable changed;
    // Shared by both threads under the mutex: asked lets the other one begin, done reports that it
    // has finished, and settled keeps its result.
    bool asked = false, done = false, settled = false;
    std::thread other([&] {
        platform::Database own;
        // Connected before it waits, so that the time for connecting is not taken from the half
        // second the restore grants.
        const bool opened = own.open(test::test_connection_text());
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return asked; });
        // The lock is released while the bill is settled. The settling may have to wait for the
        // restore, and the restore needs this mutex to go on after its half second; held here, it
        // would leave both waiting for each other.
        lock.unlock();
        const bool ok = opened && settle(own, 7);
        lock.lock();
        settled = ok;
        done = true;
        changed.notify_all();
    });
    // Asked once the restore has begun on the seatings' neighbour table,
    // after the seatings and before their items; the restore goes on after
    // the bill is settled or, when the bill has to wait, after a while.
    platform::observe_written_statements_on_this_thread([&](const std::string& statement) {
        // asked is written by this thread alone, so it may be read here without the lock. It also
        // makes the pause happen once, at the first statement that names the table.
        if (asked || statement.find("list_booking_desk_add") == std::string::npos) return;
        std::unique_lock<std::mutex> lock(mutex);
        asked = true;
        changed.notify_all();
        // Ends early when the bill is settled. Otherwise it gives up after 500 ms, since a bill
        // that waits for the restore cannot finish until the restore goes on.
        changed.wait_for(lock, std::chrono::milliseconds(500), [&] { return done; });
    });
    restore();
    platform::observe_written_statements_on_this_thread({});
    {
        // Asks again in case the restore never wrote the awaited statement; the other thread would
        // then wait for ever and the join below would not return.
        std::lock_guard<std::mutex> lock(mutex);
        asked = true;
        changed.notify_all();
    }
    other.join();
    ASSERT_EQ(ui.dialogs.last()->text, "您好，数据恢复完成，现在重新启动！谢谢！");
    // Having to wait must not make the bill fail: it was settled either before the restore reached
    // it or after the restore had ended.
    EXPECT_TRUE(settled);
    EXPECT_EQ(broken_seatings(db()), std::vector<std::string>{});
}
