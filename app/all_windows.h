// The list of every window of the program. The registry itself (core/
// window_registry.h) lets any window open another by name; this list, at the
// program's top, is the one place that knows every subsystem's windows.
#pragma once

namespace app {

// Registers every window opened by name from a menu, a toolbar button or
// another window, installs the main window as the one a correct login
// opens, and installs the back office's data-maintenance operations behind
// the main window's menu "数据管理". Run at start-up before the login.
void register_all_windows();

}  // namespace app
