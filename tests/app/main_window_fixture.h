// A main window whose side windows are not opened but recorded: which name
// was asked for, and the current table at that moment.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "core/globals.h"
#include "tests/support/window_test.h"

namespace test {

struct OpenedWindow {
    std::string name;
    std::string table;  // current_table while the window was open
};

class MainWindowFixture : public WindowTest {
protected:
    std::unique_ptr<app::MainWindow> make_window() {
        auto window = std::make_unique<test::Shown<app::MainWindow>>();
        window->set_window_opener([this](const std::string& name, QWidget*) {
            opened.push_back({name, core::current_table});
            if (on_open) on_open();
            return true;
        });
        return window;
    }

    std::vector<OpenedWindow> opened;
    std::function<void()> on_open;  // runs while a recorded window is "open"
};

}  // namespace test
