/*
 * Builds the surroundings of a window test and takes them down again. SetUp makes a temporary
 * program folder, writes its connection file, opens and empties the test database, and then sets
 * the globals and the logged-in user, which are process-wide. The helpers activate windows without
 * a window manager and swap a registered window for a function.
 */
#include "tests/support/window_test.h"

#include <QApplication>
#include <QTest>
#include <filesystem>

#include "app/all_windows.h"
#include "core/account_set_files.h"
#include "core/globals.h"
#include "core/text_cipher.h"
#include "core/window_registry.h"
#include "platform/file_container.h"
#include "platform/ini_file.h"
#include "tests/support/test_database.h"

namespace test {

// The folder must end in "/", because the names are appended to it directly. The order of the
// seven fields is part of the file format, and a field without a value is still enciphered and
// written.
void write_connection_file_for(const std::string& folder, const std::string& connection_text) {
    std::filesystem::create_directories(folder + "lib");
    const std::string key = core::text_cipher_key();
    std::vector<std::string> fields = {core::encipher_text(connection_text, key), core::encipher_text("localhost", key),
                                       core::encipher_text(connection_text, key), core::encipher_text("", key),
                                       core::encipher_text("", key), core::encipher_text("", key),
                                       core::encipher_text("4", key)};
    ASSERT_TRUE(platform::container_write(folder + "lib/Connect.dat", core::container_password(), fields));
}

void show_active(QWidget& window) {
    window.show();
    QApplication::setActiveWindow(&window);
    window.activateWindow();
    QApplication::processEvents();
    // A window that opens a modal one of its own when shown (the login
    // window's splash) is active again once that one has closed, as the
    // window manager makes it; offscreen nobody else does.
    if (window.isVisible() && !window.isActiveWindow()) {
        QApplication::setActiveWindow(&window);
        window.activateWindow();
    }
    // Waits for the activation to arrive and reports a failure without ending the test.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window)) << "the window did not become active";
    QApplication::processEvents();
}

StandInWindow::StandInWindow(const std::string& name, std::function<void()> stand_in)
    : active_(std::make_shared<std::function<void()>>(std::move(stand_in))) {
    core::register_window(name, [weak = std::weak_ptr<std::function<void()>>(active_)](QWidget*) {
        if (auto act = weak.lock()) (*act)();
    });
}

StandInWindow::~StandInWindow() {
    // Released first, so that a name which register_all_windows does not register again finds an
    // expired pointer and does nothing.
    active_.reset();
    app::register_all_windows();
}

void WindowTest::SetUp() {
    dir_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(dir_->isValid());
    folder_ = dir_->path().toStdString() + "/";
    for (const char* sub : {"qcf", "lib", "help", "Repfor", "data"}) std::filesystem::create_directories(folder_ + sub);
    platform::set_program_folder(folder_);
    write_connection_file_for(folder_, test_connection_text());
    db_ = std::make_unique<platform::Database>();
    ASSERT_TRUE(db_->open(test_connection_text())) << db_->last_error();
    ensure_schema(*db_);
    clear_tables(*db_);
    core::init_globals();
    // Comes after init_globals, so the user set here is the one the test starts with.
    log_in_as("管理员", "管理员");
    core::current_user_number = "201200000000";
}

void WindowTest::TearDown() {
    // The connection closes and the program folder is unset before the temporary folder is
    // deleted. After a SetUp that stopped early the resets meet null pointers, which is harmless.
    db_.reset();
    platform::set_program_folder({});
    core::init_globals();
    dir_.reset();
}

void WindowTest::log_in_as(const std::string& user_type, const std::string& user_name) {
    core::current_user_type = user_type;
    core::current_user_name = user_name;
}

void WindowTest::add_user_type(const std::string& name, const std::string& rights) {
    // Guards the indexing below: "YYYNN" gives UVIELY, UEDGE and UFIND a Y, UDATAOS and UMAUSER an
    // N.
    ASSERT_EQ(rights.size(), 5u);
    auto flag = [&](int i) { return std::string(1, rights[i]); };
    ASSERT_TRUE(db_->execute(
        "insert into list_user_type ([NUMER],[CATEGORY],[UVIELY],[UEDGE],[UFIND],[UDATAOS],[UMAUSER]) values "
        "(?,?,?,?,?,?,?);",
        {"201200000001", name, flag(0), flag(1), flag(2), flag(3), flag(4)}))
        << db_->last_error();
}

void WindowTest::set_setting(const std::string& section, const std::string& key, const std::string& value) {
    ASSERT_TRUE(platform::ini_write(folder_ + "sysset.ini", section, key, value));
}

}  // namespace test
