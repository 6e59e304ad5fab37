// Windows opened from the menus, the toolbar and other windows, by name.
// Each subsystem's windows are registered in register_all_windows(), so that
// an opener needs only the window's name.
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace core {

using WindowOpener = std::function<void(QWidget* parent)>;

void register_window(const std::string& name, WindowOpener opener);
// Opens the named window modally over parent and returns when it has closed.
// False when no such window is registered.
bool open_window(const std::string& name, QWidget* parent);
bool is_window_registered(const std::string& name);

// Registers every window of the program (defined in core/all_windows.cpp).
void register_all_windows();

// Opens a dialog class modally: creation, exec, destruction.
template <typename Window>
WindowOpener modal_opener() {
    return [](QWidget* parent) {
        Window window(parent);
        window.exec();
    };
}

}  // namespace core
