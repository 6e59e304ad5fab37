// Plain UTF-8 INI settings files: "[section]" lines and "key=value" lines.
//
// Section and key names match without regard to ASCII case. Lines starting
// with ";" or "#" are comments. Blanks around names and values are ignored;
// a value enclosed in a pair of double quotes is read without them (the
// writer quotes values that would otherwise lose blanks or quotes).
#pragma once

#include <string>

namespace platform {

// The value of `key` in `section`, or `default_value` when the file, the
// section or the key is missing. The first matching section and key win.
std::string ini_read(const std::string& path, const std::string& section, const std::string& key,
                     const std::string& default_value);

// Sets `key` in `section` to `value`, creating the file, the section or the
// key when missing and keeping every other line as it was. The file is
// replaced atomically. Fails on names that cannot be written as such lines
// (empty, line breaks, "]" in a section, "=" in a key) and on values with
// line breaks.
bool ini_write(const std::string& path, const std::string& section, const std::string& key,
               const std::string& value);

}  // namespace platform
