// Account-set files (qcf/*.qcf) and the connection file lib/Connect.dat:
// one record of seven enciphered texts in a password-protected container.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/globals.h"

namespace core {

// The container password setting (default keeps shipped files readable).
std::string container_password();
void set_container_password(std::string password);

std::string connection_file_path();
std::string account_set_folder();

// Reads and deciphers the seven fields; false when the file cannot be
// opened or its record cannot be read.
bool read_account_set_file(const std::string& path, AccountSet& out);
// Enciphers and writes the seven fields, replacing the whole file.
bool write_account_set_file(const std::string& path, const AccountSet& set);

using ConnectionUpdate = std::array<std::optional<std::string>, 7>;
// Writes the given fields (plain texts, enciphered here) and keeps every
// absent one byte for byte. When the old record cannot be read (an empty,
// cut or garbled file), an update that gives fields 2 to 7 writes a fresh
// record, absent fields empty. A file that cannot be opened or written, and
// an unreadable one that the update cannot replace, show their CONNO, CONNR
// or CONNW message (naming lib/Connect.dat and its remedy) and end the
// program; gives false then.
bool update_connection_file(const ConnectionUpdate& fields);
// The seven enciphered fields of the connection file, for connecting. A
// failure shows CONNO or CONND (naming the file and its remedy) and ends the
// program; gives false then.
bool read_connection_file_for_connect(std::vector<std::string>& fields);

// The account-set files (*.qcf) of a folder, in listing order; also those
// without read permission, so that a reader can tell which it could not read.
std::vector<std::string> list_account_set_files(const std::string& folder);

}  // namespace core
