// Titles shared by system-level messages.
#pragma once

namespace core {

inline constexpr const char* system_title = "Mirvane餐饮";

}  // namespace core
