/*
 * Turns the enciphered fields of the connection file into connection texts and opens a
 * platform::Database with the first text that works. open_account_database deciphers the fields,
 * picks the product and calls its connector; the connectors all run through open_product, which
 * builds the texts with connection_texts and hands them to open_first_text. The text that opened
 * is written back as field 1 unless the file already holds it. Field values are escaped by
 * connection_value before they go into a text, except for the custom product, whose database field
 * is itself a whole connection text.
 */
#include "core/database_connection.h"

#include <QDir>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <filesystem>

#include "core/account_set_files.h"
#include "core/text_cipher.h"
#include "platform/host_lookup.h"
#include "platform/ui.h"

namespace core {

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. A further product needs an item here, an enum value, a higher loop bound in
// product_from_type_text, a case in connection_texts and a connector chosen in
// open_account_database.
const std::vector<std::string>& database_product_items() {
    static const std::vector<std::string> items = {"0-MYSQL", "1-MSSQL",        "2-ORACLE", "3-DB2",
                                                   "4-自定义数据库", "5-ACCESS", "6-DBF",    "7-PostgreSQL"};
    return items;
}

// " 5 " and "5.0" both give 5. "5-ACCESS" gives MySQL, because reading stops at the '-' and the
// whole text has to be the number.
int product_from_type_text(const std::string& type_text) {
    // The whole text, blanks around it aside, is the number; read with a
    // decimal point whatever the system's locale.
    std::string_view text = type_text;
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // std::from_chars accepts a leading '-' but no '+', so the plus sign is taken off by hand.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // An empty text, trailing characters, a number out of range and the words "inf" and "nan",
    // which from_chars does read, end here as MySQL.
    if (error != std::errc() || text.empty() || end != text.data() + text.size() || !std::isfinite(value))
        return product_mysql;
    // Compared with a tolerance since the value is a double; 2.5 or 8 matches no product and falls
    // through to MySQL.
    for (int k = 0; k <= 7; ++k)
        if (std::fabs(value - k) <= 0.0000001) return k;
    return product_mysql;
}

// The opposite of unbraced. Example: a;b} becomes {a;b}}}, where the first two closing braces
// stand for the one in the value and the last one ends it.
std::string connection_value(const std::string& value) {
    if (value.find_first_of(";{}") == std::string::npos) return value;
    std::string quoted = "{";
    for (char c : value) {
        quoted += c;
        if (c == '}') quoted += '}';
    }
    quoted += "}";
    return quoted;
}

namespace {

// One attribute of a connection text: its key as written and its raw value
// (braces included when the value was braced).
struct ConnectionAttribute {
    std::string key;
    std::string value;
    // False for a piece without '=', such as the leading "ODBC", so that a rebuilt text does not
    // gain an '=' there.
    bool has_value = true;
};

// Splits a connection text into its attributes; a ';' inside a braced value
// (where '}}' stands for '}') belongs to the value.
std::vector<ConnectionAttribute> split_connection_text(const std::string& text) {
    std::vector<ConnectionAttribute> attributes;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t eq = text.find('=', i);
        const std::size_t semi = text.find(';', i);
        // The next '=' counts only when it comes before the next ';'. In "ODBC;DBQ=x" the first
        // '=' belongs to DBQ, so "ODBC" becomes a piece of its own. An empty piece between two ';'
        // is kept the same way, with an empty key.
        if (eq == std::string::npos || (semi != std::string::npos && semi < eq)) {
            // A piece without '=': kept as a key of its own.
            const std::size_t end = semi == std::string::npos ? text.size() : semi;
            attributes.push_back({text.substr(i, end - i), {}, false});
            i = end + 1;
            continue;
        }
        ConnectionAttribute attribute{text.substr(i, eq - i), {}, true};
        std::size_t j = eq + 1;
        // The ';' found above may lie inside the braces, so a braced value looks for its own end.
        // In "PWD={a;b};" the first ';' is part of the value, which comes out as {a;b}.
        if (j < text.size() && text[j] == '{') {
            std::size_t k = j + 1;
            while (k < text.size()) {
                if (text[k] == '}') {
                    // A doubled brace is one literal '}' and does not close the value; both
                    // characters are stepped over together.
                    if (k + 1 < text.size() && text[k + 1] == '}') {
                        k += 2;
                        continue;
                    }
                    break;
                }
                ++k;
            }
            // Without a closing brace k has reached the end of the text, and k + 1 would lie past
            // it. The bound makes the value run to the end of the text.
            const std::size_t close = std::min(k + 1, text.size());
            const std::size_t end = text.find(';', close);
            // Characters between the closing brace and the next ';' stay in the raw value, so a
            // rebuilt text keeps them.
            attribute.value = text.substr(j, (end == std::string::npos ? text.size() : end) - j);
            j = end == std::string::npos ? text.size() : end;
        } else {
            const std::size_t end = semi == std::string::npos ? text.size() : semi;
            attribute.value = text.substr(j, end - j);
            j = end;
        }
        attributes.push_back(std::move(attribute));
        // j stands on the ';' or at the end of the text, so this goes to the next attribute or
        // ends the loop.
        i = j + 1;
    }
    return attributes;
}

// Takes the outer braces off and turns each '}}' back into '}': {a}}b} gives a}b. A value not
// wrapped in braces on both sides comes back as it is.
std::string unbraced(const std::string& value) {
    if (value.size() < 2 || value.front() != '{' || value.back() != '}') return value;
    std::string plain;
    for (std::size_t i = 1; i + 1 < value.size(); ++i) {
        plain += value[i];
        // The bound on i + 2 keeps the closing brace from being taken as the second half of a
        // pair.
        if (value[i] == '}' && i + 2 < value.size() && value[i + 1] == '}') ++i;
    }
    return plain;
}

// Attribute keys and driver names compare without regard to case or blanks.
bool key_is(const std::string& key, const char* name) {
    return platform::qs(key).trimmed().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

}  // namespace

// With the program folder /opt/app/ a DATABASE of data/a.db becomes /opt/app/data/a.db. The path
// counts as relative when it starts with neither '/' nor ':' nor "file:".
std::string with_program_folder_database(const std::string& connection_text, const std::string& program_folder) {
    std::vector<ConnectionAttribute> attributes = split_connection_text(connection_text);
    bool embedded = false;
    // The driver is looked for in a pass of its own, because DRIVER may stand after DATABASE in
    // the text.
    for (const auto& attribute : attributes)
        if (key_is(attribute.key, "DRIVER") &&
            platform::qs(unbraced(attribute.value)).contains(QLatin1String("sqlite"), Qt::CaseInsensitive))
            embedded = true;
    if (!embedded || program_folder.empty()) return connection_text;
    bool changed = false;
    for (auto& attribute : attributes) {
        if (!key_is(attribute.key, "DATABASE")) continue;
        const std::string path = unbraced(attribute.value);
        // Absolute paths, the in-memory database and URIs stand as written.
        if (path.empty() || path.front() == '/' || path.front() == ':' || path.rfind("file:", 0) == 0) continue;
        // cleanPath removes the double '/' that arises when the program folder already ends in
        // one, and resolves "." and "..". The joined path is escaped again, since the folder's
        // name may bring in a ';' or a brace.
        attribute.value = connection_value(
            platform::ss(QDir::cleanPath(platform::qs(program_folder) + QLatin1Char('/') + platform::qs(path))));
        changed = true;
    }
    // The rebuilt text ends every attribute with ';' and so can differ from the input even when no
    // path changed. Returning the input itself keeps its exact spelling, which open_first_text
    // compares with the stored text.
    if (!changed) return connection_text;
    std::string text;
    for (const auto& attribute : attributes) {
        text += attribute.key;
        if (attribute.has_value) text += "=" + attribute.value;
        text += ";";
    }
    return text;
}

// /a/b.dbf gives /a/, and a bare file name gives an empty text. Only '/' counts as a separator.
std::string directory_of_path(const std::string& path) {
    const auto pos = path.find_last_of('/');
    if (pos == std::string::npos) return {};
    return path.substr(0, pos + 1);
}

namespace {

bool is_file(const std::string& path) {
    // With the error code argument a file system error, such as a folder that may not be read,
    // gives false instead of throwing.
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// The data file of products 5 and 6: the database field itself, else the
// same name in the folder data below the program folder; "" when neither.
std::string find_data_file(const std::string& database, const std::string& program_folder) {
    // A relative name is tried against the process's working directory first, so a file there wins
    // over one of the same name in the data folder.
    if (is_file(database)) return database;
    // Joined without a separator, so program_folder has to end in '/'. With an empty database
    // field this names the folder itself, which is_file refuses.
    const std::string inside = program_folder + "data/" + database;
    if (is_file(inside)) return inside;
    return {};
}

}  // namespace

// An empty result makes open_first_text fail without trying the database. Where several texts are
// given their order matters: the first that opens is the one stored.
std::vector<std::string> connection_texts(int product, const ConnectionFields& f, const std::string& program_folder) {
    const std::string S = connection_value(f.server);
    const std::string D = connection_value(f.database);
    const std::string U = connection_value(f.user);
    const std::string P = connection_value(f.password);
    const std::string N = connection_value(f.port);
    switch (product) {
    case product_sqlserver:
        return {"DRIVER={SQL Server};SERVER=" + S + ";DATABASE=" + D + ";UID=" + U + ";PWD=" + P + ";PORT=" + N + ";"};
    case product_oracle:
        return {"DRIVER={Microsoft ODBC for Oracle};SERVER=" + S + ";DATABASE=" + D + ";UID=" + U + ";PWD=" + P +
                ";PORT=" + N + ";"};
    case product_db2:
        return {"DRIVER={IBM DB2 ODBC DRIVER};HOSTNAME=" + S + ";DATABASE=" + D + ";PROTOCOL=TCPIP;UID=" + U +
                ";PWD=" + P + ";PORT=" + N + ";"};
    case product_custom:
        // The database field goes in unescaped here; connection_value would wrap its ';'
        // separators in braces and turn the whole text into one value.
        return {with_program_folder_database(f.database, program_folder)};
    case product_access: {
        const std::string file = find_data_file(f.database, program_folder);
        if (file.empty()) return {};
        const std::string F = connection_value(file);
        return {"ODBC;DBQ=" + F + ";Driver={Microsoft Access Driver (*.mdb)};Pwd=" + P + ";"};
    }
    case product_dbf: {
        const std::string file = find_data_file(f.database, program_folder);
        if (file.empty()) return {};
        const std::string F = connection_value(file);
        // The second text names the folder of the file, while the first and third name the file
        // itself.
        const std::string G = connection_value(directory_of_path(file));
        return {"ODBC;DBQ=" + F + ";Driver={Microsoft dBASE Driver (*.dbf)};Pwd=" + P + ";",
                "ODBC;DefaultDir=" + G + ";DRIVER=Driver do Microsoft dBase (*.dbf);Pwd=" + P + ";",
                "Driver={Microsoft Visual FoxPro Driver};SourceType=DBF;SourceDB=" + F +
                    ";Exclusive=No;Collate=Machine;NULL=NO;Pwd=" + P + ";"};
    }
    case product_postgresql:
        return {"DRIVER={PostgreSQL ANSI};DATABASE=" + D + ";SERVER=" + S + ";PORT=" + N + ";UID=" + U + ";PWD=" + P +
                    ";",
                "DRIVER={PostgreSQL Unicode};DATABASE=" + D + ";SERVER=" + S + ";PORT=" + N + ";UID=" + U +
                    ";PWD=" + P + ";"};
    // Shares the default branch, in line with product_from_type_text, which turns an unknown type
    // into MySQL.
    case product_mysql:
    default:
        return {"DRIVER={MySQL ODBC 3.51 Driver};SERVER=" + S + ";DATABASE=" + D + ";UID=" + U + ";PWD=" + P +
                ";PORT=" + N + ";"};
    }
}

namespace {
bool open_first_text(platform::Database& db, const std::vector<std::string>& texts,
                     const std::string& stored_connection) {
    for (const auto& text : texts) {
        if (db.open(text)) {
            // The stored text is enciphered, so the new text is enciphered with the same key
            // before the two are compared; a match saves writing the file again. An empty stored
            // text means there is nothing to compare with, and the file is written.
            if (stored_connection.empty() || encipher_text(text, text_cipher_key()) != stored_connection)
                update_connection_file({text, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                        std::nullopt});
            return true;
        }
    }
    return false;
}
}  // namespace

bool open_with_texts(platform::Database& db, const std::vector<std::string>& texts) {
    // No stored text is passed, so each success writes the connection file.
    return open_first_text(db, texts, {});
}

namespace {
// The bound on the server's name lookup: the login timeout the connection
// itself is given (platform::Database::open).
constexpr int host_lookup_timeout_ms = 5000;

// The common path of the product connectors. When the lookup times out, db.open is not called and
// the connection file stays as it is.
bool open_product(platform::Database& db, int product, const ConnectionFields& f) {
    // The MySQL and PostgreSQL drivers look the server's name up before
    // their login timeout starts; with the name server out of reach that
    // takes over a minute, with the window frozen. A lookup that gives no
    // answer within the login timeout fails the connection at once. A name
    // found, or not found (a socket path, a mistyped name), goes on to the
    // driver, which answers quickly then.
    if ((product == product_mysql || product == product_postgresql) && !f.server.empty() &&
        platform::look_up_host(f.server, host_lookup_timeout_ms) == platform::HostLookup::timed_out)
        return false;
    return open_first_text(db, connection_texts(product, f, platform::program_folder()), f.stored_connection);
}
}  // namespace

// The numbers passed by these connectors are the values of DatabaseProduct written out, so they
// have to change together with that enum.
bool open_mysql_database(platform::Database& db, const ConnectionFields& f) { return open_product(db, 0, f); }
bool open_sqlserver_database(platform::Database& db, const ConnectionFields& f) { return open_product(db, 1, f); }
bool open_oracle_database(platform::Database& db, const ConnectionFields& f) { return open_product(db, 2, f); }
bool open_db2_database(platform::Database& db, const ConnectionFields& f) { return open_product(db, 3, f); }
bool open_custom_connection(platform::Database& db, const ConnectionFields& f) { return open_product(db, 4, f); }
bool open_access_database(platform::Database& db, const ConnectionFields& f) { return open_product(db, 5, f); }
bool open_dbf_database(platform::Database& db, const ConnectionFields& f) { return open_product(db, 6, f); }
bool open_postgresql_database(platform::Database& db, const ConnectionFields& f) { return open_product(db, 7, f); }

// Fields are numbered from 1 in the comments but indexed from 0 here: field 7, the product, is
// fields[6]. Indexes 0 to 6 are read, so a successful read has to leave at least seven entries.
bool open_account_database(platform::Database& db) {
    platform::process_events();
    std::vector<std::string> fields;
    if (!read_connection_file_for_connect(fields)) return false;  // the program is ending
    const std::string key = text_cipher_key();
    const int product = product_from_type_text(decipher_text(fields[6], key));
    ConnectionFields f;
    f.server = decipher_text(fields[1], key);
    f.database = decipher_text(fields[2], key);
    f.user = decipher_text(fields[3], key);
    f.password = decipher_text(fields[4], key);
    f.port = decipher_text(fields[5], key);
    // Kept enciphered on purpose, unlike the fields above, because open_first_text compares it
    // with an enciphered text.
    f.stored_connection = fields[0];
    switch (product) {
    case product_sqlserver: return open_sqlserver_database(db, f);
    case product_oracle: return open_oracle_database(db, f);
    case product_db2: return open_db2_database(db, f);
    case product_custom: return open_custom_connection(db, f);
    case product_access: return open_access_database(db, f);
    case product_dbf: return open_dbf_database(db, f);
    case product_postgresql: return open_postgresql_database(db, f);
    default: return open_mysql_database(db, f);
    }
}

// False comes back only after exit_program has been called, so a caller should stop its own work
// on false and not go on to use db.
bool open_window_database(platform::Database& db) {
    if (open_account_database(db)) return true;
    platform::exit_program(0);
    return false;
}

}  // namespace core
