/*
 * Reads and rewrites INI files by loading the whole file into a list of lines on each call, with
 * nothing cached between calls. load() strips the byte order mark and the line ends and notes both
 * in Content, so that ini_write() can put them back. Both public functions recognise lines through
 * section_header() and key_line(), whose results are views into the loaded lines. ini_write()
 * edits the list in memory and hands the complete text to replace_file_atomically().
 */
#include "platform/ini_file.h"

#include "platform/file_container.h"

#include <unistd.h>

#include <fstream>
#include <string_view>
#include <vector>

namespace platform {

namespace {

std::string_view trim(std::string_view s) {
    const char* blanks = " \t\r\f\v";
    auto b = s.find_first_not_of(blanks);
    if (b == std::string_view::npos) return {};
    auto e = s.find_last_not_of(blanks);
    return s.substr(b, e - b + 1);
}

// Folds A to Z only, so the bytes of non-ASCII UTF-8 characters must match exactly.
bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        char x = a[k], y = b[k];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

bool is_comment(std::string_view t) { return !t.empty() && (t[0] == ';' || t[0] == '#'); }

// The section name when the line is a "[name]" header.
bool section_header(std::string_view line, std::string_view& name) {
    auto t = trim(line);
    if (t.size() < 2 || t.front() != '[') return false;
    // The first "]" ends the name and whatever follows is ignored: "[a] x" gives "a".
    auto close = t.find(']');
    if (close == std::string_view::npos) return false;
    name = trim(t.substr(1, close - 1));
    return true;
}

// Key and raw value when the line is a "key=value" line.
bool key_line(std::string_view line, std::string_view& key, std::string_view& value) {
    auto t = trim(line);
    if (t.empty() || is_comment(t) || t.front() == '[') return false;
    // The first "=" splits the line, so "k=a=b" gives key "k" and value "a=b".
    auto eq = t.find('=');
    if (eq == std::string_view::npos) return false;
    key = trim(t.substr(0, eq));
    value = trim(t.substr(eq + 1));
    return !key.empty();
}

std::string unquote(std::string_view v) {
    // The length test keeps a lone quote character from being taken for both ends of a pair.
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    return std::string(v);
}

std::string quote_if_needed(const std::string& v) {
    if (v.empty()) return v;
    // A value that already has quotes at both ends gets a second pair, because unquote() takes one
    // pair off: "x" with its quotes is stored as ""x"" and reads back unchanged.
    const bool blank_edge = trim(v).size() != v.size();
    const bool quoted = v.size() >= 2 && v.front() == '"' && v.back() == '"';
    return blank_edge || quoted ? "\"" + v + "\"" : v;
}

struct Content {
    std::vector<std::string> lines;
    std::string eol = "\n";
    bool bom = false;
};

bool load(const std::string& path, Content& c) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string all;
    char buffer[4096];
    do {
        in.read(buffer, sizeof buffer);
        // The last, partly filled read sets the stream's fail state but still delivers bytes, so
        // they are appended before the loop tests the stream.
        all.append(buffer, static_cast<std::size_t>(in.gcount()));
    } while (in);
    // A read that failed (a folder in place of the file opens but cannot be
    // read) is no empty file: the caller must not replace what it holds.
    if (in.bad()) return false;
    // Left in place, the mark would sit before the "[" of a first-line header and hide it.
    if (all.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        c.bom = true;
        all.erase(0, 3);
    }
    // One CRLF anywhere selects CRLF for every line when the file is written again.
    if (all.find("\r\n") != std::string::npos) c.eol = "\r\n";
    std::size_t start = 0;
    // A final line break adds no empty line: "a\n" and "a" both load as one line, and writing ends
    // it with a line break either way.
    while (start < all.size()) {
        auto nl = all.find('\n', start);
        std::string line = all.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        c.lines.push_back(std::move(line));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return true;
}

bool has_line_break(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

}  // namespace

std::string ini_read(const std::string& path, const std::string& section, const std::string& key,
                     const std::string& default_value) {
    Content c;
    // A key of blanks passes this test but matches nothing, since key_line() rejects empty keys.
    // Lines before the first header are not searched, as in_section starts false.
    if (key.empty() || !load(path, c)) return default_value;
    const auto want_section = trim(section);
    const auto want_key = trim(key);
    bool in_section = false;
    bool seen_section = false;
    for (const auto& line : c.lines) {
        std::string_view name, k, v;
        if (section_header(line, name)) {
            if (seen_section && in_section) break;  // only the first matching section counts
            in_section = same_name(name, want_section);
            seen_section = seen_section || in_section;
            continue;
        }
        if (in_section && key_line(line, k, v) && same_name(k, want_key)) return unquote(v);
    }
    return default_value;
}

bool ini_write(const std::string& path, const std::string& section, const std::string& key,
               const std::string& value) {
    const auto want_section = trim(section);
    const auto want_key = trim(key);
    // Each refused name would be read back differently or not at all: a key starting with ";"
    // would become a comment, and one containing "=" would be split early. The emptiness tests
    // come first because front() needs a non-empty view.
    if (want_section.empty() || want_key.empty() || has_line_break(section) || has_line_break(key) ||
        has_line_break(value) || want_section.find(']') != std::string_view::npos ||
        want_key.find('=') != std::string_view::npos || want_key.front() == '[' || is_comment(want_key))
        return false;

    Content c;
    // A missing file starts empty; one that exists but cannot be read is
    // left alone rather than replaced by a file holding only this key.
    if (!load(path, c) && ::access(path.c_str(), F_OK) == 0) return false;
    const std::string new_value = quote_if_needed(value);

    // Locate the first matching section and, in it, the key or the line
    // after its last non-blank line.
    std::size_t section_at = std::string::npos;
    // Given the lines "[a]", "x=1", "" and "[b]", this goes to 1 at the header and to 2 at the
    // key, and the blank line leaves it there. A new key for "a" lands at index 2, above the blank
    // line.
    std::size_t insert_at = std::string::npos;
    bool replaced = false;
    for (std::size_t n = 0; n < c.lines.size(); ++n) {
        std::string_view name, k, v;
        if (section_header(c.lines[n], name)) {
            if (section_at != std::string::npos) break;
            if (same_name(name, want_section)) {
                section_at = n;
                insert_at = n + 1;
            }
            continue;
        }
        if (section_at == std::string::npos) continue;
        // k points into the line being replaced, so the new text is built as a separate string
        // before it is assigned.
        if (key_line(c.lines[n], k, v) && same_name(k, want_key)) {
            // Keep the key as spelled in the file.
            c.lines[n] = std::string(k) + "=" + new_value;
            replaced = true;
            break;
        }
        if (!trim(c.lines[n]).empty()) insert_at = n + 1;
    }
    const std::string entry = std::string(want_key) + "=" + new_value;
    if (!replaced && section_at != std::string::npos) {
        c.lines.insert(c.lines.begin() + static_cast<std::ptrdiff_t>(insert_at), entry);
    } else if (!replaced) {
        c.lines.push_back("[" + std::string(want_section) + "]");
        c.lines.push_back(entry);
    }

    std::string out = c.bom ? "\xEF\xBB\xBF" : "";
    // Each line gets the one detected ending, so a file with mixed endings comes out uniform.
    for (const auto& line : c.lines) out += line + c.eol;
    return replace_file_atomically(path, out);
}

}  // namespace platform
