#include "core/window_registry.h"

#include <map>

namespace core {
namespace {
// Built at first use, so it exists whenever registration starts.
std::map<std::string, WindowOpener>& registry() {
    static std::map<std::string, WindowOpener> windows;
    return windows;
}
}  // namespace

// Registering a name again replaces its opener.
void register_window(const std::string& name, WindowOpener opener) { registry()[name] = std::move(opener); }

bool open_window(const std::string& name, QWidget* parent) {
    auto it = registry().find(name);
    if (it == registry().end()) return false;
    const WindowOpener opener = it->second;  // the window may re-register while open
    opener(parent);
    return true;
}

bool is_window_registered(const std::string& name) { return registry().count(name) > 0; }

std::vector<std::string> registered_window_names() {
    std::vector<std::string> names;
    for (const auto& entry : registry()) names.push_back(entry.first);
    return names;
}

}  // namespace core
