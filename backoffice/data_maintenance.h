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
//     read by this program on the operator's machine (format below). A
//     backup is one snapshot of the database and one set of files; a
//     restore replaces every table in one transaction, or none.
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

// Writes one table's export file in the form of older backups (no set);
// false with the reason in error.
bool export_table(platform::Database& db, const std::string& table, const std::string& path, std::string& error);

// Backs every table up into the folder as one set (backoffice/export_files.h):
// all tables read in one snapshot, the files written aside in a subfolder
// and moved into place, the set file last, so that the folder never holds a
// mix of two backups that restore would load: a backup that fails or is
// killed leaves the earlier set whole or no loadable set at all. False with
// the operator's message in failure.
bool write_backup_set(platform::Database& db, const std::string& folder, std::string& failure);

enum class RestoreOutcome { restored, nothing_found, refused, failed };
// Restores the folder's backup: the set it holds, or the table files of an
// older backup (the program's own or the server's export; tables without a
// file stay as they are). Every file is read and checked first; a folder
// whose files do not match its set file, or that names a set without one,
// is refused. Then every table is replaced in one transaction. Anything but
// restored leaves the database as it was, with the operator's message.
RestoreOutcome restore_backup_set(platform::Database& db, const std::string& folder, std::string& message);

// The statement literal of a text: between single quotes, every single
// quote doubled.
std::string quoted_literal(const std::string& text);

}  // namespace backoffice
