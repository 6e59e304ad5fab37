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
// absent one byte for byte. A failure shows its CONNO/CONNR/CONND/CONNW
// message and ends the program; gives false then.
bool update_connection_file(const ConnectionUpdate& fields);
// The seven enciphered fields of the connection file, for connecting. A
// failure shows CONNO or CONND and ends the program; gives false then.
bool read_connection_file_for_connect(std::vector<std::string>& fields);

// The account-set files (*.qcf) of a folder, in listing order.
std::vector<std::string> list_account_set_files(const std::string& folder);

}  // namespace core
