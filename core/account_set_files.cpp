#include "core/account_set_files.h"

#include <QDir>
#include <QStringList>
#include <utility>

#include "core/messages.h"
#include "core/text_cipher.h"
#include "platform/file_container.h"
#include "platform/ui.h"

namespace core {

namespace {

// Returned by reference so that the getter and the setter work on one value. A change applies to
// files opened afterwards.
std::string& container_password_setting() {
    static std::string password = "tam3864@wexa71309452mintgrove";
    return password;
}

// Shows the connection file's failure and ends the program.
bool connection_file_failure(const std::string& message) {
    platform::info_box(nullptr, system_title, message);
    platform::exit_program(0);
    return false;
}

// A failure that stops the program names the file and its remedy beside
// the error code: the file is installed with the program and is never made
// afresh from nothing.
std::string connection_file_message(const char* failure, const char* cannot) {
    return std::string(failure) + "\r\n" + cannot +
           "连接文件 lib/Connect.dat，请从安装的程序中恢复该文件（复制到本程序文件夹的 lib 文件夹中）后再运行，谢谢！";
}

const std::string conno = connection_file_message("文件系统错误，请关闭后运行！错误代码：CONNO", "无法打开");
const std::string connr = connection_file_message("文件系统错误，请关闭后运行！错误代码：CONNR", "无法读取");
const std::string connw = connection_file_message("系统关键文件错误，请与技术人员联系！CONNW", "无法写入");
const std::string connd_on_read = connection_file_message("文件系统错误，请关闭后运行！错误代码：CONND", "无法读取");

// An update that gives the whole chosen account set (fields 2 to 7), as the
// login's does, can stand without the old record.
bool gives_account_set(const ConnectionUpdate& fields) {
    for (size_t i = 1; i < 7; ++i)
        if (!fields[i]) return false;
    return true;
}

}  // namespace

std::string container_password() { return container_password_setting(); }
void set_container_password(std::string password) { container_password_setting() = std::move(password); }

std::string connection_file_path() { return platform::program_path("lib/Connect.dat"); }
std::string account_set_folder() { return platform::program_path("qcf/"); }

// The result is filled only once a record of at least seven texts has been read, so on failure the
// caller's set is unchanged. Further texts are ignored.
bool read_account_set_file(const std::string& path, AccountSet& out) {
    platform::FileContainer file;
    if (!file.open_existing(path, container_password())) return false;
    std::vector<std::string> fields;
    const bool read = file.read_record(fields) && fields.size() >= 7;
    file.close();
    if (!read) return false;
    const std::string key = text_cipher_key();
    // The order name, server, database, user, password, port, type is the file format.
    // write_account_set_file must keep the same order.
    out.name = decipher_text(fields[0], key);
    out.server = decipher_text(fields[1], key);
    out.database = decipher_text(fields[2], key);
    out.user = decipher_text(fields[3], key);
    out.password = decipher_text(fields[4], key);
    out.port = decipher_text(fields[5], key);
    out.type = decipher_text(fields[6], key);
    return true;
}

bool write_account_set_file(const std::string& path, const AccountSet& set) {
    platform::FileContainer file;
    if (!file.open_for_writing(path, container_password())) return false;
    const std::string key = text_cipher_key();
    const bool written = file.replace_record({encipher_text(set.name, key), encipher_text(set.server, key),
                                              encipher_text(set.database, key), encipher_text(set.user, key),
                                              encipher_text(set.password, key), encipher_text(set.port, key),
                                              encipher_text(set.type, key)});
    file.close();
    return written;
}

bool update_connection_file(const ConnectionUpdate& fields) {
    platform::FileContainer file;
    if (!file.open_existing(connection_file_path(), container_password())) return connection_file_failure(conno);
    std::vector<std::string> record;
    bool changed = false;
    // A record of fewer than seven texts is no connection record: a failed read.
    if (file.read_record(record) && record.size() >= 7) {
        changed = record.size() != 7;
        record.resize(7);
    } else if (gives_account_set(fields)) {
        // The file only caches the last choice and the last working
        // connection text. An empty or damaged one is written afresh from
        // the chosen account set; its connection text stays empty until the
        // next successful open writes it.
        record.assign(7, std::string());
        changed = true;
    } else {
        file.close();
        return connection_file_failure(connr);
    }
    const std::string key = text_cipher_key();
    for (size_t i = 0; i < 7; ++i) {
        if (!fields[i]) continue;
        std::string enciphered = encipher_text(*fields[i], key);
        if (enciphered != record[i]) changed = true;
        record[i] = std::move(enciphered);
    }
    // Every window writes the connection it opened; when the file already
    // holds exactly that, it is left as it is rather than rewritten (and
    // flushed to disk) at every window opening.
    if (!changed) {
        file.close();
        return true;
    }
    const bool written = file.replace_record(record);
    file.close();
    if (!written) return connection_file_failure(connw);
    return true;
}

// Hands the seven texts over as stored, so the caller has to decipher them. The output is assigned
// only after a complete read.
bool read_connection_file_for_connect(std::vector<std::string>& fields) {
    platform::FileContainer file;
    if (!file.open_existing(connection_file_path(), container_password())) return connection_file_failure(conno);
    std::vector<std::string> record;
    const bool read = file.read_record(record) && record.size() >= 7;
    file.close();
    if (!read) return connection_file_failure(connd_on_read);
    record.resize(7);
    fields = record;
    return true;
}

std::vector<std::string> list_account_set_files(const std::string& folder) {
    QDir dir(platform::qs(folder));
    std::vector<std::string> files;
    const QStringList names = dir.entryList({QStringLiteral("*.qcf")}, QDir::Files, QDir::Name);
    for (const QString& name : names) files.push_back(platform::ss(dir.filePath(name)));
    return files;
}

}  // namespace core
