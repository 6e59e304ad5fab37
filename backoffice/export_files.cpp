/*
 * Reads and writes the line-based text files of a table backup, where a field is a kind letter
 * plus escaped text. ExportFileReader checks the head in open and then hands out one typed row per
 * call of next; read_export_file drives it to the END line and gathers the values in one flat
 * list. The set file, which lists the tables of a backup with their row and byte counts, is built
 * and parsed here too. read_server_export fills the same ExportFile from another format, sharing
 * typed_value. The last part of a backup's work, forcing files and folders to disk, has its own
 * two functions.
 */
#include "backoffice/export_files.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "platform/ui.h"

namespace backoffice::export_files {

using platform::DbParams;
using platform::DbValue;
using platform::FieldValue;
using platform::qs;

// ------------------------------------------------------------ export format

char kind_letter(FieldValue::Kind kind) {
    // field_value reads these letters back, so changing one makes existing exports unreadable. D
    // is Decimal, while a date is A and a timestamp S. Bytes shares T with Text and therefore
    // comes back as text.
    switch (kind) {
        case FieldValue::Kind::Null: return 'N';
        case FieldValue::Kind::Integer: return 'I';
        case FieldValue::Kind::Decimal: return 'D';
        case FieldValue::Kind::Double: return 'F';
        case FieldValue::Kind::Date: return 'A';
        case FieldValue::Kind::Timestamp: return 'S';
        case FieldValue::Kind::Text:
        case FieldValue::Kind::Bytes: return 'T';
    }
    return 'T';
}

// Keeps raw tabs and line feeds out of a field, since rows and fields are split at them before
// anything is unescaped. A tab inside a text becomes a backslash and the letter t.
void append_escaped(std::string& out, const std::string& text) {
    if (text.find_first_of("\\\t\n\r") == std::string::npos) {
        out += text;
        return;
    }
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
}

// Reverses append_escaped. The input must not point into out, which is cleared first. On false,
// out holds the part decoded so far.
bool unescape(std::string_view text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size()) return false;
        switch (text[i]) {
            case '\\': out += '\\'; break;
            case 't': out += '\t'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            default: return false;
        }
    }
    return true;
}

namespace {

std::vector<std::string> split_tabs(std::string_view line) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        parts.emplace_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return parts;
        start = tab + 1;
    }
}

// Numbers are read the same under every locale: the C++ conversions below
// never look at it.
bool read_integer(const std::string& text, long long& value) {
    // from_chars has to use up the whole text, so 12x, a leading plus sign or space, and a number
    // beyond long long are refused. value may have been written even then (12 for 12x), so it
    // counts only on true.
    const char* first = text.data();
    const char* last = first + text.size();
    const auto result = std::from_chars(first, last, value);
    return !text.empty() && result.ec == std::errc() && result.ptr == last;
}

bool read_number(const std::string& text, double& value) {
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars takes no plus sign, so one is skipped here. It does accept inf and nan, which
    // isfinite turns away below.
    if (first != last && *first == '+') ++first;
    if (first == last || *first == '+') return false;
    const auto result = std::from_chars(first, last, value);
    return result.ec == std::errc() && result.ptr == last && std::isfinite(value);
}

bool is_number_text(const std::string& text) {
    double ignored = 0;
    return read_number(text, ignored);
}

}  // namespace

// A field's text as a value of the kind its column or its letter names;
// false when it does not read as that kind.
bool typed_value(FieldValue::Kind kind, std::string& text, DbValue& value) {
    // The decimal and text cases move the text into the value, so the caller's buffer must be
    // refilled before its next use; unescape and read_server_export both clear it first.
    switch (kind) {
        case FieldValue::Kind::Integer: {
            long long number = 0;
            if (!read_integer(text, number)) return false;
            value = DbValue::integer(number);
            return true;
        }
        case FieldValue::Kind::Decimal:
            if (!is_number_text(text)) return false;
            // The check above only validates: the original digits are bound, not the double they
            // were read into.
            value = DbValue::decimal(std::move(text));
            return true;
        case FieldValue::Kind::Double: {
            double number = 0;
            if (!read_number(text, number)) return false;
            value = DbValue::real(number);
            return true;
        }
        case FieldValue::Kind::Date:
            value = DbValue::date(text);
            return value.kind() == DbValue::Kind::Date;
        case FieldValue::Kind::Timestamp:
            value = DbValue::timestamp(text);
            return value.kind() == DbValue::Kind::Timestamp;
        case FieldValue::Kind::Null:
        case FieldValue::Kind::Text:
        case FieldValue::Kind::Bytes: break;
    }
    value = DbValue::text(std::move(text));
    return true;
}

// One exported field back as the value to bind; false when it breaks the format.
bool field_value(std::string_view field, std::string& text, DbValue& value) {
    // Even an empty text has its letter, so T alone is an empty text, N alone is NULL, and a field
    // without a letter is damage. I42 gives the integer 42; Nx is refused because NULL carries no
    // text.
    if (field.empty()) return false;
    if (!unescape(field.substr(1), text)) return false;
    if (field[0] == kind_letter(FieldValue::Kind::Null)) {
        if (!text.empty()) return false;
        value = DbValue::null();
        return true;
    }
    using Kind = FieldValue::Kind;
    for (Kind kind : {Kind::Text, Kind::Integer, Kind::Decimal, Kind::Double, Kind::Date, Kind::Timestamp})
        if (field[0] == kind_letter(kind)) return typed_value(kind, text, value);
    return false;
}

namespace {

bool same_name(const std::string& a, const std::string& b) { return QString::compare(qs(a), qs(b), Qt::CaseInsensitive) == 0; }

// The whole content of a backup file; false with the reason when it cannot
// be opened or read.
bool read_whole_file(const std::string& path, QByteArray& bytes, std::string& error) {
    QFile file(qs(path));
    if (!file.open(QIODevice::ReadOnly)) {
        error = "cannot open the file";
        return false;
    }
    bytes = file.readAll();
    // readAll returns whatever it got when reading fails, so the error state has to be asked
    // separately.
    if (file.error() != QFileDevice::NoError) {
        error = "cannot read the file";
        return false;
    }
    return true;
}

}  // namespace

bool ExportFileReader::open(const std::string& table, const std::string& path, const std::vector<std::string>& known,
                            std::string& error) {
    // columns_ stays empty, or is emptied again, when open fails; next takes that as a file that
    // is not open.
    columns_.clear();
    set_name_.clear();
    rows_ = 0;
    pos_ = rows_start_ = end_line_ = 0;
    line_ = first_line_ = 4;
    bytes_.clear();
    if (!read_whole_file(path, bytes_, error)) return false;
    const std::string_view content(bytes_.constData(), static_cast<size_t>(bytes_.size()));
    if (content.empty() || content.back() != '\n') {
        error = "the file is incomplete";
        return false;
    }
    // The head lines (three, or four with the set's line), the rows, and
    // the END line last.
    const size_t first_end = content.find('\n');
    const std::string_view first = content.substr(0, first_end);
    // A version 2 file has the set's line between its first line and TABLE, so TABLE and COLUMNS
    // are found by counting back from head_lines.
    const size_t head_lines = first == "PLATTERO-TABLE\t2" ? 4 : 3;
    std::vector<std::string_view> head;
    size_t start = 0;
    while (head.size() < head_lines && start < content.size()) {
        const size_t end = content.find('\n', start);
        head.push_back(content.substr(start, end - start));
        start = end + 1;
    }
    // The search starts before the final line feed and so finds the one that ends the line above
    // END. In a file of one line nothing is found and npos + 1 wraps to 0. An end_line before
    // start means that no line is left for END after the head.
    const size_t end_line = content.rfind('\n', content.size() - 2) + 1;
    if (head.size() < head_lines || end_line < start ||
        (head_lines == 3 ? first != "PLATTERO-TABLE\t1"
                         : head[1].substr(0, 4) != "SET\t" || head[1].size() == 4) ||
        head[head_lines - 2] != "TABLE\t" + table) {
        error = "not an export of this table";
        return false;
    }
    if (head_lines == 4) set_name_ = std::string(head[1].substr(4));
    line_ = first_line_ = head_lines + 1;
    std::vector<std::string> header = split_tabs(head[head_lines - 1]);
    if (header.size() < 2 || header[0] != "COLUMNS") {
        error = "no column line";
        return false;
    }
    for (size_t i = 1; i < header.size(); ++i) {
        // Only columns the table has reach the statement, spelled as the
        // database spells them.
        std::string column;
        for (const auto& k : known)
            if (same_name(k, header[i])) column = k;
        if (column.empty()) {
            error = "unknown column " + header[i];
            columns_.clear();
            return false;
        }
        // Compared after the spelling was taken from known, so two spellings of one column count
        // as a duplicate.
        for (const auto& c : columns_)
            if (same_name(c, column)) {
                error = "column " + column + " twice";
                columns_.clear();
                return false;
            }
        columns_.push_back(column);
    }
    pos_ = rows_start_ = start;
    end_line_ = end_line;
    return true;
}

void ExportFileReader::rewind() {
    // The content stays in memory, so another pass needs no file access. rows_ must return to 0 as
    // well, or a second pass over 100 rows would compare 200 with the 100 on the END line.
    pos_ = rows_start_;
    line_ = first_line_;
    rows_ = 0;
}

size_t ExportFileReader::row_lines() const {
    // Line feeds inside a text are escaped, so each one counted here ends a row line. The rows are
    // not checked yet; before a successful open the result is 0.
    const char* content = bytes_.constData();
    return static_cast<size_t>(std::count(content + rows_start_, content + end_line_, '\n'));
}

ExportFileReader::Next ExportFileReader::next(DbParams& row, std::string& error) {
    if (columns_.empty()) {
        error = "the file is not open";
        return Next::damaged;
    }
    const std::string_view content(bytes_.constData(), static_cast<size_t>(bytes_.size()));
    if (pos_ >= end_line_) {
        std::vector<std::string> end = split_tabs(content.substr(end_line_, content.size() - 1 - end_line_));
        // The count exposes rows lost or added in the middle of the file, which the final line
        // feed cannot show. A further call gives the same answer, as pos_ does not move here.
        long long count = -1;
        if (end.size() != 2 || end[0] != "END" || !read_integer(end[1], count) ||
            count != static_cast<long long>(rows_)) {
            error = "the row count does not match";
            return Next::damaged;
        }
        return Next::end;
    }
    const size_t width = columns_.size();
    const size_t line_end = content.find('\n', pos_);
    const std::string_view line = content.substr(pos_, line_end - pos_);
    pos_ = line_end + 1;
    const size_t number = line_++;
    if (line.substr(0, 4) != "ROW\t") {
        error = "damaged row on line " + std::to_string(number);
        return Next::damaged;
    }
    row.resize(width);
    size_t field_start = 4;
    for (size_t i = 0; i < width; ++i) {
        const size_t tab = line.find('\t', field_start);
        // Only the last field may lack a tab after it. With three columns, fields 0 and 1 need one
        // and field 2 must have none, so a row too short and a row too long both fail here.
        if ((tab == std::string_view::npos) != (i + 1 == width)) {
            error = "damaged row on line " + std::to_string(number);
            return Next::damaged;
        }
        if (!field_value(line.substr(field_start, tab == std::string_view::npos ? std::string_view::npos
                                                                                : tab - field_start),
                         text_, row[i])) {
            error = "damaged field on line " + std::to_string(number);
            return Next::damaged;
        }
        field_start = tab + 1;
    }
    ++rows_;
    return Next::row;
}

bool read_export_file(const std::string& table, const std::string& path, const std::vector<std::string>& known,
                      ExportFile& out, std::string& error) {
    // On false, out may still hold the rows before the damage and must not be taken for the whole
    // table.
    out.columns.clear();
    out.values.clear();
    out.rows = 0;
    ExportFileReader reader;
    if (!reader.open(table, path, known, error)) return false;
    out.columns = reader.columns();
    // Room for every value at once: a restaurant's item table holds
    // millions of them, and growing the list step by step copies them all
    // again and again.
    out.values.reserve(reader.row_lines() * out.columns.size());
    DbParams row;
    for (;;) {
        switch (reader.next(row, error)) {
            case ExportFileReader::Next::row:
                // The values lie row after row: with 3 columns, column 1 of row 2 is at index 2 ×
                // 3 + 1 = 7, counting from 0.
                for (auto& value : row) out.values.push_back(std::move(value));
                ++out.rows;
                break;
            case ExportFileReader::Next::end: return true;
            case ExportFileReader::Next::damaged: return false;
        }
    }
}

// ------------------------------------------------------------ backup set

const SetEntry* BackupSet::find(const std::string& table) const {
    // The pointer leads into files and may become invalid when an entry is added.
    for (const auto& entry : files)
        if (entry.table == table) return &entry;
    return nullptr;
}

std::string set_file_text(const BackupSet& set) {
    // Names are written unescaped, so they must hold no tab or line feed. One table drinks with 2
    // rows and 90 bytes gives a FILE line with drinks, 2 and 90, then END with 1.
    std::string out = "PLATTERO-SET\t1\nSET\t" + set.name + "\n";
    for (const auto& entry : set.files)
        out += "FILE\t" + entry.table + "\t" + std::to_string(entry.rows) + "\t" + std::to_string(entry.bytes) + "\n";
    return out + "END\t" + std::to_string(set.files.size()) + "\n";
}

bool read_set_file(const std::string& path, BackupSet& set, std::string& error) {
    set = {};
    QByteArray bytes;
    if (!read_whole_file(path, bytes, error)) return false;
    const std::string_view content(bytes.constData(), static_cast<size_t>(bytes.size()));
    if (content.empty() || content.back() != '\n') {
        error = "the set file is incomplete";
        return false;
    }
    std::vector<std::vector<std::string>> lines;
    for (size_t start = 0; start < content.size();) {
        const size_t end = content.find('\n', start);
        lines.push_back(split_tabs(content.substr(start, end - start)));
        start = end + 1;
    }
    long long count = -1;
    // Three lines are no entries (the first, SET and END), so a file of 5 lines needs the count 2
    // on its END line.
    if (lines.size() < 3 || lines[0] != std::vector<std::string>{"PLATTERO-SET", "1"} || lines[1].size() != 2 ||
        lines[1][0] != "SET" || lines[1][1].empty() || lines.back().size() != 2 || lines.back()[0] != "END" ||
        !read_integer(lines.back()[1], count) || count != static_cast<long long>(lines.size() - 3)) {
        error = "the set file is damaged";
        return false;
    }
    set.name = lines[1][1];
    for (size_t i = 2; i + 1 < lines.size(); ++i) {
        const auto& line = lines[i];
        long long rows = -1, size = -1;
        // The size test comes first because the others index into the line. read_integer accepts
        // negative numbers, hence the tests against 0, and find refuses a table listed twice.
        if (line.size() != 4 || line[0] != "FILE" || !read_integer(line[2], rows) || !read_integer(line[3], size) ||
            rows < 0 || size < 0 || set.find(line[1])) {
            error = "the set file is damaged";
            set = {};
            return false;
        }
        set.files.push_back({line[1], static_cast<size_t>(rows), size});
    }
    return true;
}

std::string new_set_name() {
    // UTC keeps the names in order when summer time starts or ends; the random part tells apart
    // two sets made in the same millisecond.
    const QString moment = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    char random[17];
    std::snprintf(random, sizeof random, "%016llx",
                  static_cast<unsigned long long>(QRandomGenerator::system()->generate64()));
    return platform::ss(moment) + "-" + random;
}

bool write_file_synced(const std::string& path, const std::string& content, std::string& error) {
    // An existing file loses its content at once, so a failure further down can leave a partial
    // file at this path.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    const char* p = content.data();
    size_t left = content.size();
    while (left > 0) {
        // write may take fewer bytes than asked: after 4096 of 10000 the loop goes on with the
        // remaining 5904. A call interrupted by a signal is repeated.
        const ssize_t written = ::write(fd, p, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            // errno is read before close, which may change it.
            error = std::strerror(errno);
            ::close(fd);
            return false;
        }
        p += written;
        left -= static_cast<size_t>(written);
    }
    if (::fsync(fd) != 0) {
        error = std::strerror(errno);
        ::close(fd);
        return false;
    }
    // close can still report a write error, so its result counts too. It is not repeated after a
    // failure, since the descriptor may already be released.
    if (::close(fd) != 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

bool sync_folder(const std::string& folder) {
    // Syncing a file does not by itself make its entry in the folder durable; that takes an fsync
    // on the folder.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// ------------------------------------------------------------ server export
//
// "<table>.sql" as the server's table export statement writes it by default
// (and its bulk load reads it): one row per line ending in a line feed, the
// table's columns in its own order separated by a tab, no quotes around a
// field, "\N" for NULL. A backslash makes the next character literal ("\\",
// and a tab or line feed inside a text, which the server writes as a
// backslash before the character itself); "\0", "\b", "\n", "\r", "\t" and
// "\Z" stand for NUL, backspace, line feed, carriage return, tab and
// Ctrl-Z. Numbers have a point as decimal separator, dates are 2012-03-05,
// stamps 2012-03-05 14:07:09.

bool read_server_export(const std::string& path, const std::vector<std::string>& columns,
                        const std::vector<FieldValue::Kind>& kinds, ExportFile& out, std::string& error) {
    QByteArray bytes;
    // An unreadable file leaves out untouched, while a later failure can leave rows and part of a
    // row in it. kinds must have an entry for each column, in the same order.
    if (!read_whole_file(path, bytes, error)) return false;
    out.columns = columns;
    out.values.clear();
    out.rows = 0;
    const char* p = bytes.constData();
    const char* const end = p + bytes.size();
    if (p != end && end[-1] != '\n') {
        error = "the file is incomplete";
        return false;
    }
    const size_t width = columns.size();
    std::string text;
    size_t line = 1;
    while (p != end) {
        // One row: fields up to the line feed that ends it.
        for (size_t column = 0;; ++column) {
            text.clear();
            bool null = false;
            const char* start = p;
            for (; p != end && *p != '\t' && *p != '\n'; ++p) {
                if (*p != '\\') {
                    text += *p;
                    continue;
                }
                if (++p == end) break;
                switch (*p) {
                    case '0': text += '\0'; break;
                    case 'b': text += '\b'; break;
                    case 'n': text += '\n'; break;
                    case 'r': text += '\r'; break;
                    case 't': text += '\t'; break;
                    case 'Z': text += '\x1a'; break;
                    case 'N':
                        null = p - start == 1;  // "\N" alone is NULL
                        text += 'N';
                        break;
                    // line counts the lines of the file, not the rows, so an escaped line feed
                    // counts too and messages keep pointing at the right place.
                    case '\n': ++line; text += '\n'; break;
                    default: text += *p;
                }
            }
            if (p == end) {
                // Reached when the file's last line feed is escaped: it then belongs to the field,
                // and the row has no end.
                error = "the file ends inside a field on line " + std::to_string(line);
                return false;
            }
            // The field must be those two characters and nothing else: \Nx gives the text Nx and
            // x\N gives xN, neither of them NULL.
            null = null && p - start == 2;
            if (column >= width) {
                error = "more fields than the table has columns on line " + std::to_string(line);
                return false;
            }
            DbValue value;
            if (!null && !typed_value(kinds[column], text, value)) {
                error = "the field of " + columns[column] + " does not fit its column on line " +
                        std::to_string(line);
                return false;
            }
            out.values.push_back(std::move(value));
            if (*p++ == '\n') {
                if (column + 1 != width) {
                    error = "fewer fields than the table has columns on line " + std::to_string(line);
                    return false;
                }
                break;
            }
        }
        ++out.rows;
        ++line;
    }
    return true;
}

}  // namespace backoffice::export_files
