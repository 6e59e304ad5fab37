// Backup, restore and initialisation of the whole database, run from the
// main window's menu "数据管理" on the main window's own connection (the
// window and its connection are the two arguments of each operation; the
// program's top connects the menu items to them). Each
// operation checks the data-operation right, asks for confirmation, acts
// according to the database product of the account set chosen at login
// (core::current_database_type), shows a closing message and, when it has
// done its work, the program starts itself again and ends.
//
// Products and what they do:
//   0 MySQL, 4 custom connection, 7 PostgreSQL: a table export through the
//     connection itself: one file per table in a chosen folder, written and
//     read by this program on the operator's machine (format below).
//   1 SQL Server: one database backup file written and read by the server.
//   5 Access, 6 dBASE: a copy of data/datatable.mdb or data/datatable.dbf.
//   2 Oracle, 3 DB2: not available; the operator is told so.
//
// The format of the export files and of the server's export:
// backoffice/export_files.h.
#pragma once

#include <string>
#include <vector>

#include "platform/database.h"

class QWidget;

namespace backoffice {

// The 24 tables in the order every operation visits them.
const std::vector<std::string>& maintenance_tables();

// Each gives 1 when it has done its work and the program is to restart, 0
// when it stopped (a refused right, No, a cancelled chooser, nothing done).
int backup_data(QWidget* owner, platform::Database& db);
int restore_data(QWidget* owner, platform::Database& db);
int initialise_data(QWidget* owner, platform::Database& db);

// Writes the built-in administrator: the operator "管理员" with the initial
// administrator password and the user type "管理员" with all five rights,
// stamped now. Gives false when either insert fails.
bool insert_administrator_rows(platform::Database& db);

// The folder chooser of backup and restore: the chosen folder with a
// trailing "/", or the empty text when cancelled.
std::string choose_folder(QWidget* owner, int mode);

// Starts the program file again without waiting for it and ends this one
// with exit code 0.
void restart_program(QWidget* owner);

// Writes one table's export file; false with the reason in error.
bool export_table(platform::Database& db, const std::string& table, const std::string& path, std::string& error);
// Replaces one table's rows by those of the server's export "<table>.sql"
// (its format: backoffice/export_files.h), all or nothing like import_table.
bool import_server_export(platform::Database& db, const std::string& table, const std::string& path,
                          std::string& error);
// Replaces one table's rows by those of its export file, all or nothing:
// a damaged file or a failed statement leaves the old rows. False with the
// reason in error.
bool import_table(platform::Database& db, const std::string& table, const std::string& path, std::string& error);

// The statement literal of a text: between single quotes, every single
// quote doubled.
std::string quoted_literal(const std::string& text);

}  // namespace backoffice
