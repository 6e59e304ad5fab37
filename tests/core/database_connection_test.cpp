/*
 * Checks how account-set fields become driver connection texts, how the till opens its database
 * from them, and what then stands in lib/Connect.dat and in the .qcf files. The ConnectionTexts
 * tests compare built texts with literals. The OpenAccountDatabase tests set the connection record
 * with update_connection_file, open a database, then read the record back and look at the dialogs
 * and exit codes held by ui. Name lookups go to a resolver whose state is global to the process
 * and guarded by one mutex, so a ScopedResolver has to be alive while a test counts on its
 * answers.
 */
#include <gtest/gtest.h>

#include <QListWidget>
#include <QTemporaryDir>
#include <condition_variable>
#include <mutex>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/account_set_files.h"
#include "core/database_connection.h"
#include "app/main_window.h"
#include "core/text_cipher.h"
#include "platform/file_container.h"
#include "platform/host_lookup.h"
#include "platform/session_pool.h"
#include "platform/ui.h"
#include "tests/support/seating_rows.h"
#include "tests/support/test_database.h"
#include "tests/support/ui_doubles.h"
#include "tests/support/window_test.h"

namespace {

using core::connection_texts;
using core::ConnectionFields;

// Order is server, database, user, password, port. Tests that need another value change a copy,
// since the expected texts of the others are spelled out from these.
const ConnectionFields fields{"db.local", "resto", "cashier", "secret", "3306"};

TEST(ConnectionTexts, EveryServerProductSendsItsTextVerbatim) {
    struct Case {
        int product;
        std::string expected;
    };
    // Product 4 sends the database field alone as the whole connection text: "resto" goes out with
    // no driver, server or password around it. Product 3 names its server with HOSTNAME and adds
    // PROTOCOL, so the pieces are not interchangeable between products.
    const Case cases[] = {
        {0, "DRIVER={MySQL ODBC 3.51 Driver};SERVER=db.local;DATABASE=resto;UID=cashier;PWD=secret;PORT=3306;"},
        {1, "DRIVER={SQL Server};SERVER=db.local;DATABASE=resto;UID=cashier;PWD=secret;PORT=3306;"},
        {2, "DRIVER={Microsoft ODBC for Oracle};SERVER=db.local;DATABASE=resto;UID=cashier;PWD=secret;PORT=3306;"},
        {3, "DRIVER={IBM DB2 ODBC DRIVER};HOSTNAME=db.local;DATABASE=resto;PROTOCOL=TCPIP;UID=cashier;PWD=secret;"
            "PORT=3306;"},
        {4, "resto"},
    };
    for (const auto& c : cases) {
        // The folder plays no part here: these products build their text from the fields, while 5
        // and 6 search it for a data file.
        const auto texts = connection_texts(c.product, fields, "/nowhere/");
        // Has to be an ASSERT, because texts[0] below would read past the end of an empty list.
        ASSERT_EQ(texts.size(), 1u) << c.product;
        EXPECT_EQ(texts[0], c.expected) << c.product;
    }
}

// The list is ordered by preference, so each text is checked at its own index. DATABASE comes
// before SERVER and PORT before UID here, unlike in the text of product 0.
TEST(ConnectionTexts, PostgreSqlTriesAnsiThenUnicode) {
    const auto texts = connection_texts(7, fields, "/nowhere/");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "DRIVER={PostgreSQL ANSI};DATABASE=resto;SERVER=db.local;PORT=3306;UID=cashier;PWD=secret;");
    EXPECT_EQ(texts[1],
              "DRIVER={PostgreSQL Unicode};DATABASE=resto;SERVER=db.local;PORT=3306;UID=cashier;PWD=secret;");
}

TEST(ConnectionTexts, EmptyPasswordLeavesItsPieceEmpty) {
    ConnectionFields f = fields;
    f.password = "";
    // Searching with both neighbours shows that PWD= is still sent with nothing after it, neither
    // dropped nor filled in.
    EXPECT_NE(connection_texts(0, f, "/")[0].find(";PWD=;PORT="), std::string::npos);
}

TEST(ConnectionTexts, ValuesWithSeparatorsCannotAddAttributes) {
    struct Case {
        std::string value, sent;
    };
    // A value with a special character is wrapped in braces and each closing brace inside is
    // doubled; opening braces stay single. So x;DRIVER={Evil} first becomes x;DRIVER={Evil}} and,
    // once wrapped, ends in three closing braces. The driver then reads the semicolon as part of
    // the value. Plain and empty values get no braces.
    const Case cases[] = {
        {"pa;ss", "{pa;ss}"},
        {"x;DRIVER={Evil}", "{x;DRIVER={Evil}}}"},
        {"a}b", "{a}}b}"},
        {"plain", "plain"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core::connection_value(c.value), c.sent) << c.value;
        ConnectionFields f = fields;
        f.password = c.value;
        // The match runs from ;PWD= to the port, so anything slipped in between the password and
        // the next attribute would fail it.
        EXPECT_NE(connection_texts(1, f, "/")[0].find(";PWD=" + c.sent + ";PORT=3306;"), std::string::npos);
    }
}

TEST(ConnectionTexts, ProductNumberReadLeniently) {
    struct Case {
        std::string text;
        int product;
    };
    // A number must lie in 0 to 7 and be whole or nearly so: 3.00000001 counts as 3, but 2.5 does
    // not count as 2. A trailing blank is accepted. Whatever cannot be used falls back to 0, which
    // is also a valid product, so a caller cannot tell "abc" from "0".
    const Case cases[] = {{"-1", 0}, {"8", 0}, {"abc", 0}, {"", 0},     {"5.0", 5},
                          {"7", 7},  {"4", 4}, {"3.00000001", 3}, {"2.5", 0}, {"6 ", 6}};
    for (const auto& c : cases) EXPECT_EQ(core::product_from_type_text(c.text), c.product) << c.text;
}

// For products 5 and 6 a relative database name is looked for in the data/ folder below the given
// one. One-byte files are enough, since building the text depends on the file being there and not
// on its content.
TEST(ConnectionTexts, FileProductsLookUpTheirDataFile) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    std::filesystem::create_directories(folder + "data");
    std::ofstream(folder + "data/shop.mdb") << "x";
    std::ofstream(folder + "data/shop.dbf") << "x";
    ConnectionFields f{"", "shop.mdb", "", "pw", ""};
    auto access = connection_texts(5, f, folder);
    ASSERT_EQ(access.size(), 1u);
    EXPECT_EQ(access[0], "ODBC;DBQ=" + folder + "data/shop.mdb;Driver={Microsoft Access Driver (*.mdb)};Pwd=pw;");

    f.database = "shop.dbf";
    auto dbf = connection_texts(6, f, folder);
    ASSERT_EQ(dbf.size(), 3u);
    // The second of the three dBase texts names the directory instead of the file, which is why
    // directory_of_path has to keep the trailing slash.
    EXPECT_EQ(dbf[1], "ODBC;DefaultDir=" + folder + "data/;DRIVER=Driver do Microsoft dBase (*.dbf);Pwd=pw;");

    f.database = folder + "data/shop.dbf";  // an absolute name is used as it is
    EXPECT_EQ(connection_texts(6, f, "/elsewhere/")[0],
              "ODBC;DBQ=" + folder + "data/shop.dbf;Driver={Microsoft dBASE Driver (*.dbf)};Pwd=pw;");

    // Without the data file there is no text at all, so the caller gets an empty list and must not
    // read its first element unchecked.
    f.database = "missing.mdb";
    EXPECT_TRUE(connection_texts(5, f, folder).empty());
    EXPECT_TRUE(connection_texts(6, f, folder).empty());
    EXPECT_EQ(core::directory_of_path("/a/b/c.dbf"), "/a/b/");
    EXPECT_EQ(core::directory_of_path("c.dbf"), "");
}

class OpenAccountDatabase : public test::WindowTest {};

// Reads field 1 of the connection file back as plain text.
std::string stored_connection_text(const std::string& folder) {
    // EXPECT is used because ASSERT cannot return from a function that has a result. If the record
    // comes back empty, the caller gets "" and record[0] is not touched.
    std::vector<std::string> record;
    EXPECT_TRUE(platform::container_read(folder + "lib/Connect.dat", core::container_password(), record));
    return record.empty() ? "" : core::decipher_text(record[0], core::text_cipher_key());
}

TEST_F(OpenAccountDatabase, CustomConnectionOpensAndStoresItsText) {
    // Only field 1 is replaced; nullopt leaves a field as it was. The opening must therefore take
    // its text from the other fields, and on success write it over "old".
    ASSERT_TRUE(core::update_connection_file({std::string("old"), std::nullopt, std::nullopt, std::nullopt,
                                              std::nullopt, std::nullopt, std::nullopt}));
    platform::Database db;
    ASSERT_TRUE(core::open_account_database(db));
    EXPECT_TRUE(db.is_open());
    EXPECT_EQ(stored_connection_text(folder()), test::test_connection_text());
}

// The till's embedded database as the program opens it for a window: every
// commit synced to the disk, so that a power cut keeps what was settled; the
// rollback journal kept; the stored connection text as written.
TEST_F(OpenAccountDatabase, AnEmbeddedDatabaseOpensWithFullSyncAndItsTextAsWritten) {
    if (test::test_engine() != "sqlite") GTEST_SKIP() << "a setting of the embedded database";
    platform::Database db;
    ASSERT_TRUE(core::open_window_database(db));
    auto synchronous = db.query("PRAGMA synchronous;");
    // SQLite reports the FULL level as 2; the journal mode "delete" below is its rollback journal,
    // not the write-ahead log.
    EXPECT_EQ(synchronous->read_field(1).text(), "2") << db.last_error();
    synchronous.reset();
    auto journal = db.query("PRAGMA journal_mode;");
    EXPECT_EQ(journal->read_field(1).text(), "delete") << db.last_error();
    EXPECT_EQ(stored_connection_text(folder()), test::test_connection_text());
}

// A window whose connection would reuse a session that the server has
// ended meanwhile (restart, idle timeout, killed) opens on a new one, with no
// message to the operator.
TEST_F(OpenAccountDatabase, APooledSessionEndedOnTheServerIsReplacedWhenAWindowOpens) {
    if (test::test_engine() == "sqlite") GTEST_SKIP() << "SQLite connections are not pooled";
    // Sessions left idle by earlier tests would spoil the count of exactly one below; the same
    // call at the end leaves none behind for later tests.
    platform::close_idle_sessions();
    test::add_dining_table(db(), {.name = "A01", .info = ""});
    // A failed ASSERT inside the helper returns from the helper alone, so the test has to stop
    // itself here.
    ASSERT_FALSE(HasFatalFailure());
    std::string ended;
    {
        platform::Database earlier;
        ASSERT_TRUE(core::open_account_database(earlier));
        // The id is asked for while the connection is open; afterwards the session can be reached
        // only from outside, through db().
        ended = test::server_session_id(earlier);
    }  // closed with its window: the session waits for the next one
    // Proves that the session went back to the pool. If it had simply been closed, the window
    // would open a new one anyway and the test would show nothing about replacement.
    ASSERT_EQ(platform::idle_session_count(test::test_connection_text()), 1u);
    ASSERT_TRUE(test::end_server_session(db(), ended)) << db().last_error();

    test::Shown<app::MainWindow> window;
    ASSERT_TRUE(window.database().is_open());
    const std::string id = test::server_session_id(window.database());
    // An empty id would also differ from the ended one, so it is ruled out before the comparison.
    EXPECT_FALSE(id.empty());
    EXPECT_NE(id, ended);
    EXPECT_EQ(window.超级图表框->count(), 1) << "the board lists the table";
    EXPECT_TRUE(ui.dialogs.messages.empty());
    platform::close_idle_sessions();
}

TEST_F(OpenAccountDatabase, UnavailableProductsFailWithoutMessage) {
    for (const std::string type : {"1", "2", "3", "5", "6"}) {
        // The server types get an address and port 1, while 5 and 6 look for a data file nodb that
        // this test does not create. Such a failure only returns false; the dialog and the
        // program's end are kept for a connection file that cannot be used.
        ASSERT_TRUE(core::update_connection_file({std::nullopt, std::string("127.0.0.1"), std::string("nodb"),
                                                  std::string("u"), std::string("p"), std::string("1"), type}));
        platform::Database db;
        EXPECT_FALSE(core::open_account_database(db)) << type;
    }
    EXPECT_TRUE(ui.dialogs.messages.empty());
    EXPECT_FALSE(ui.system.exited());
}

// Name lookups answered by the test: found, not found, or no answer until
// the test lets the lookup go on (a name server out of reach).
std::mutex lookup_mutex;
// Notified by the destructor of ScopedResolver; until then a lookup of a "silent" name stays
// blocked.
std::condition_variable lookup_released;
// Read and written under lookup_mutex. As the wait's predicate it also covers a lookup that starts
// after the release: that one does not block.
bool lookup_may_answer = false;
// Hosts in the order they were asked for, repeats included.
std::vector<std::string> looked_up;

// The answer depends on how the name begins. The host is recorded before the wait, so a lookup
// that never answered in time still appears in hosts(). The wait gives up the mutex, which lets
// other lookups and hosts() go on meanwhile. Once released, a "silent" name returns false, as it
// does not begin with "known".
bool test_resolver(const std::string& host) {
    std::unique_lock lock(lookup_mutex);
    looked_up.push_back(host);
    if (host.rfind("silent", 0) == 0) lookup_released.wait(lock, [] { return lookup_may_answer; });
    return host.rfind("known", 0) == 0;
}

// Installs test_resolver for its lifetime. The state is global, not held in members, because the
// resolver is a plain function and a lookup already given up by its caller may wake only after
// this object is gone.
struct ScopedResolver {
    ScopedResolver() {
        // The state is reset before the resolver is installed, so no lookup can see the release
        // flag or the hosts of an earlier test.
        std::lock_guard lock(lookup_mutex);
        lookup_may_answer = false;
        looked_up.clear();
        platform::set_host_resolver(&test_resolver);
    }
    ~ScopedResolver() {
        {
            // The flag changes under the mutex: otherwise a lookup could find it false, miss the
            // notification and then sleep on. The inner block frees the mutex before the waiters
            // are woken.
            std::lock_guard lock(lookup_mutex);
            lookup_may_answer = true;
        }
        lookup_released.notify_all();
        platform::set_host_resolver(nullptr);
    }
    std::vector<std::string> hosts() {
        // Returns a copy made under the lock, since a lookup on another thread may be adding to
        // the list.
        std::lock_guard lock(lookup_mutex);
        return looked_up;
    }
};

TEST(HostLookup, AnAnswerThatDoesNotComeInTimeIsATimeOut) {
    ScopedResolver resolver;
    // The large limit keeps a slow machine from turning an answer into a time-out. The short one
    // below is bound to run out, because the silent lookup is not released while resolver lives.
    EXPECT_EQ(platform::look_up_host("known.example", 60000), platform::HostLookup::found);
    EXPECT_EQ(platform::look_up_host("unknown.example", 60000), platform::HostLookup::not_found);
    EXPECT_EQ(platform::look_up_host("silent.example", 50), platform::HostLookup::timed_out);
    EXPECT_EQ(resolver.hosts(), (std::vector<std::string>{"known.example", "unknown.example", "silent.example"}));
    // Numeric addresses are taken as they are, without a lookup.
    for (const char* address : {"192.168.1.10", "127.0.0.1", "::1"})
        EXPECT_EQ(platform::look_up_host(address, 50), platform::HostLookup::found) << address;
    EXPECT_EQ(resolver.hosts().size(), 3u);
}

// A MySQL-type account set whose server name gets no answer from the name
// server: the connection fails after the login timeout instead of waiting
// for the driver's own lookup, and the connection file stays as it was.
TEST_F(OpenAccountDatabase, AServerNameWithoutAnswerFailsWithinTheLoginTimeout) {
    ScopedResolver resolver;
    for (const std::string type : {"0", "7"}) {
        ASSERT_TRUE(core::update_connection_file({std::string("before"), std::string("silent.example"),
                                                  std::string("plattero"), std::string("u"), std::string("p"),
                                                  std::string("3306"), type}));
        platform::Database db;
        EXPECT_FALSE(core::open_account_database(db)) << type;
        EXPECT_FALSE(db.is_open());
        // The text is stored only after a connection has worked, so the failed attempt leaves
        // "before" in place.
        EXPECT_EQ(stored_connection_text(folder()), "before");
    }
    // One lookup for each opening, although type 7 has two texts to try: the operator does not
    // wait out the time limit once per driver.
    EXPECT_EQ(resolver.hosts(), (std::vector<std::string>{"silent.example", "silent.example"}));
    EXPECT_TRUE(ui.dialogs.messages.empty());
    EXPECT_FALSE(ui.system.exited());
}

TEST_F(OpenAccountDatabase, MissingConnectionFileEndsTheProgramWithConno) {
    std::filesystem::remove(folder() + "lib/Connect.dat");
    platform::Database db;
    // The exit is only recorded by the test double, so the call comes back, and it must then
    // report failure with the database unopened.
    EXPECT_FALSE(core::open_account_database(db));
    ASSERT_EQ(ui.dialogs.messages.size(), 1u);
    EXPECT_EQ(ui.dialogs.messages[0].text,
              "文件系统错误，请关闭后运行！错误代码：CONNO\r\n无法打开连接文件 lib/Connect.dat，"
              "请从安装的程序中恢复该文件（复制到本程序文件夹的 lib 文件夹中）后再运行，谢谢！");
    EXPECT_EQ(ui.dialogs.messages[0].title, "Mirvane餐饮");
    EXPECT_EQ(ui.system.exit_codes, std::vector<int>{0});
}

TEST_F(OpenAccountDatabase, DamagedConnectionFileEndsTheProgramWithConnd) {
    // The file can be opened but is no container, which gives the code CONND; a missing file gives
    // CONNO.
    std::ofstream(folder() + "lib/Connect.dat", std::ios::trunc) << "garbage";
    platform::Database db;
    EXPECT_FALSE(core::open_account_database(db));
    ASSERT_EQ(ui.dialogs.messages.size(), 1u);
    EXPECT_EQ(ui.dialogs.messages[0].text,
              "文件系统错误，请关闭后运行！错误代码：CONND\r\n无法读取连接文件 lib/Connect.dat，"
              "请从安装的程序中恢复该文件（复制到本程序文件夹的 lib 文件夹中）后再运行，谢谢！");
    EXPECT_TRUE(ui.system.exited());
}

// An update of the connection text alone cannot stand in for a record it
// cannot read (the login's update, which gives the account set, writes a
// fresh one: tests/core/damaged_start_files_test.cpp).
TEST_F(OpenAccountDatabase, UpdatingAShortConnectionRecordIsAFailedRead) {
    const std::string path = folder() + "lib/Connect.dat";
    // A readable container with three fields where a connection record has seven. With only field
    // 1 given, the other values would have to come from this record, so the update is refused with
    // CONNR.
    const std::vector<std::string> short_record = {"a", "b", "c"};
    ASSERT_TRUE(platform::container_write(path, core::container_password(), short_record));
    EXPECT_FALSE(core::update_connection_file({std::string("x"), std::nullopt, std::nullopt, std::nullopt,
                                               std::nullopt, std::nullopt, std::nullopt}));
    ASSERT_EQ(ui.dialogs.messages.size(), 1u);
    EXPECT_EQ(ui.dialogs.messages[0].text,
              "文件系统错误，请关闭后运行！错误代码：CONNR\r\n无法读取连接文件 lib/Connect.dat，"
              "请从安装的程序中恢复该文件（复制到本程序文件夹的 lib 文件夹中）后再运行，谢谢！");
    EXPECT_EQ(ui.dialogs.messages[0].title, "Mirvane餐饮");
    EXPECT_EQ(ui.system.exit_codes, std::vector<int>{0});
    std::vector<std::string> after;
    ASSERT_TRUE(platform::container_read(path, core::container_password(), after));
    EXPECT_EQ(after, short_record) << "nothing is written";
}

TEST_F(OpenAccountDatabase, UpdateKeepsAbsentFieldsByteForByte) {
    std::vector<std::string> before;
    ASSERT_TRUE(platform::container_read(folder() + "lib/Connect.dat", core::container_password(), before));
    ASSERT_TRUE(core::update_connection_file({std::nullopt, std::string("新服务器"), std::nullopt, std::nullopt,
                                              std::nullopt, std::nullopt, std::nullopt}));
    std::vector<std::string> after;
    ASSERT_TRUE(platform::container_read(folder() + "lib/Connect.dat", core::container_password(), after));
    ASSERT_EQ(after.size(), 7u);
    EXPECT_EQ(core::decipher_text(after[1], core::text_cipher_key()), "新服务器");
    // The fields are compared as stored, without deciphering: one that was enciphered anew into
    // other bytes would fail even if its plain text were the same. Index 1 is left out because it
    // is the field that changed.
    for (int i : {0, 2, 3, 4, 5, 6}) EXPECT_EQ(after[i], before[i]) << i;
}

TEST_F(OpenAccountDatabase, OpeningAgainLeavesTheConnectionFileAsItIsAndAChangeIsStillWritten) {
    const std::string path = folder() + "lib/Connect.dat";
    auto bytes_of = [&] {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    platform::Database first;
    ASSERT_TRUE(core::open_account_database(first));
    // Taken after the first opening, which may itself still write the file.
    const std::string stored = bytes_of();
    // Every window opens its own connection with the same text: the file
    // already holds it and is not written again.
    for (int i = 0; i < 3; ++i) {
        platform::Database again;
        ASSERT_TRUE(core::open_account_database(again));
        EXPECT_EQ(bytes_of(), stored) << i;
    }
    ASSERT_TRUE(core::update_connection_file({test::test_connection_text(), std::nullopt, std::nullopt,
                                              std::nullopt, std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(bytes_of(), stored);
    // Leaving the file alone must depend on comparing the text, not on the file already having
    // one: a different text still has to reach the disk.
    ASSERT_TRUE(core::update_connection_file({std::string("其他连接"), std::nullopt, std::nullopt, std::nullopt,
                                              std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(stored_connection_text(folder()), "其他连接");
    EXPECT_TRUE(ui.dialogs.messages.empty());
}

TEST(AccountSetFiles, RoundTripEmptyPasswordAndShorterOverwrite) {
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/店.qcf";
    // The semicolon in the database name and the empty password must come back unchanged; neither
    // may be taken for a separator or a missing field.
    core::AccountSet set{"总店", "服务器一", "数据库;x", "用户", "", "5432", "7", 0};
    ASSERT_TRUE(core::write_account_set_file(path, set));
    core::AccountSet back;
    ASSERT_TRUE(core::read_account_set_file(path, back));
    EXPECT_EQ(back.name, "总店");
    EXPECT_EQ(back.database, "数据库;x");
    EXPECT_EQ(back.password, "");
    EXPECT_EQ(back.type, "7");
    const auto long_size = std::filesystem::file_size(path);
    core::AccountSet shorter{"a", "b", "c", "d", "", "1", "0", 0};
    ASSERT_TRUE(core::write_account_set_file(path, shorter));
    // The overwrite has to cut the file, not just write over its beginning, or the tail of the
    // longer record would remain.
    EXPECT_LT(std::filesystem::file_size(path), long_size);
    ASSERT_TRUE(core::read_account_set_file(path, back));
    // back still holds the first set, so the second read must replace its fields.
    EXPECT_EQ(back.name, "a");
    EXPECT_EQ(back.database, "c");
}

TEST(AccountSetFiles, UnreadableFilesFailCleanly) {
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/x.qcf";
    core::AccountSet back;
    EXPECT_FALSE(core::read_account_set_file(path, back));  // missing
    ASSERT_TRUE(core::write_account_set_file(path, {"n", "s", "d", "u", "p", "1", "0", 0}));
    // The password is global to the process. The check that follows is an EXPECT, which carries on
    // after a failure, so the usual password is put back for later tests and for the last check,
    // where only the cut may cause the refusal.
    core::set_container_password("another password");
    EXPECT_FALSE(core::read_account_set_file(path, back));
    core::set_container_password("tam3864@wexa71309452mintgrove");
    std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
    EXPECT_FALSE(core::read_account_set_file(path, back));
}

}  // namespace
