// Fixture for window and database tests: a temporary program folder whose
// lib/Connect.dat points at the test database (as a custom connection text,
// so every engine is reached the same way), the scripted window-seam
// doubles, a connection of the test's own, and the administrator logged in.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/database.h"
#include "tests/support/ui_doubles.h"

namespace test {

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    platform::Database& db() { return *db_; }
    // Logs in as an operator of the given user type (rights come from
    // list_user_type unless the type is "管理员").
    void log_in_as(const std::string& user_type, const std::string& user_name = "测试员");
    // Adds a user type with the five rights given as "YYYNN" (UVIELY, UEDGE,
    // UFIND, UDATAOS, UMAUSER).
    void add_user_type(const std::string& name, const std::string& rights);
    // The program folder of this test, with a trailing "/".
    std::string folder() const { return folder_; }
    // Writes sysset.ini of the program folder.
    void set_setting(const std::string& section, const std::string& key, const std::string& value);

    ScopedUiDoubles ui;

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::string folder_;
    std::unique_ptr<platform::Database> db_;
};

// Replaces a window opened by name by a stand-in for the lifetime of the
// object: the stand-in runs where the window would. Afterwards every window
// of the program is registered again; an opener called after that by a
// name that nothing registers does nothing, as an unbuilt window would.
class StandInWindow {
public:
    StandInWindow(const std::string& name, std::function<void()> stand_in);
    ~StandInWindow();
    StandInWindow(const StandInWindow&) = delete;
    StandInWindow& operator=(const StandInWindow&) = delete;

private:
    std::shared_ptr<std::function<void()>> active_;
};

// Shows a window and makes it the active window, as the program's modal
// opening does, and lets the events of showing run: the focus lands where
// the window puts it, and Qt's focus and current-row behaviour (a list that
// takes the focus makes its first row current) happens as for the operator.
void show_active(QWidget& window);

// A window of type W that is shown and active from its construction on:
// `test::Shown<DishAdminWindow> w;` in place of `DishAdminWindow w;`.
template <class W>
class Shown : public W {
public:
    template <class... Args>
    explicit Shown(Args&&... args) : W(std::forward<Args>(args)...) {
        show_active(*this);
    }
};

// Writes lib/Connect.dat of a program folder so that windows connect to the
// given ODBC connection text.
void write_connection_file_for(const std::string& folder, const std::string& connection_text);

}  // namespace test
