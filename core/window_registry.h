// Windows opened from the menus, the toolbar and other windows, by name.
// Each subsystem's windows are registered at start-up by the program's top
// (app/all_windows.cpp), so that an opener needs only the window's name and
// no include of the window it opens.
#pragma once

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace core {

using WindowOpener = std::function<void(QWidget* parent)>;

void register_window(const std::string& name, WindowOpener opener);
// Opens the named window modally over parent and returns when it has closed.
// False when no such window is registered.
bool open_window(const std::string& name, QWidget* parent);
bool is_window_registered(const std::string& name);
// The names of every registered window, in name order.
std::vector<std::string> registered_window_names();

// Opens a dialog class modally: creation, exec, destruction.
template <typename Window>
WindowOpener modal_opener() {
    return [](QWidget* parent) {
        Window window(parent);
        window.exec();
    };
}

}  // namespace core
