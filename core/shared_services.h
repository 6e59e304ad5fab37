// Services every window shares: statements on the window's own connection,
// filling combo boxes and report-style lists from queries, finding and summing
// list columns, record numbers, date and stamp texts, the operator's name for
// audit columns and the hand-over of a report to the report window.
//
// Conditions are statement texts with "?" placeholders; their values are
// bound in order. No service shows a message: callers decide what to say.
#pragma once

#include <QDateTime>
#include <QVariant>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/database.h"

class QComboBox;
class QTreeWidget;
class QWidget;

namespace core {

using platform::Database;
using platform::DbParams;
using platform::DbValue;
using platform::Recordset;

using ColumnValues = std::vector<std::pair<std::string, DbValue>>;

// "delete from " + table [+ " where " + condition] + ";"
bool delete_rows(Database& db, const std::string& table, const std::string& condition = {},
                 const DbParams& params = {});
// "insert into " + table + " ([c1],[c2]) values (?,?);"
bool insert_row(Database& db, const std::string& table, const ColumnValues& columns);
// "update " + table + " set [c1]=?,[c2]=? where " + condition + ";" — the
// assignment values are bound before the condition's values.
bool update_rows(Database& db, const std::string& table, const ColumnValues& assignments,
                 const std::string& condition, const DbParams& params = {});
// "select count([ID]) from " + table + " where " + condition: true above 0.
bool rows_exist(Database& db, const std::string& table, const std::string& condition, const DbParams& params = {});
// Saving a row whose name no other row of the table may hold (the
// catalogue editors' duplicate check). With check_name, a row matching
// name_condition makes the save name_taken and nothing is written; otherwise
// the row is inserted (row_condition empty) or the rows matching
// row_condition are updated. changed counts the rows written.
enum class NamedWrite { written, name_taken, failed };
struct NamedWriteResult {
    NamedWrite result = NamedWrite::failed;
    long long changed = 0;
};
NamedWriteResult write_named_row(Database& db, const std::string& table, const std::string& name_condition,
                                 const DbParams& name_params, bool check_name, const ColumnValues& columns,
                                 const std::string& row_condition = {}, const DbParams& row_params = {});
// The named field of the first matching record as text; "" when none.
std::string read_field_value(Database& db, const std::string& table, const std::string& field,
                             const std::string& condition, const DbParams& params = {});
// False when the record set is empty (both past its last and before its first).
bool recordset_has_rows(const Recordset& recordset);

// Row data of lists and combo items: the record's ID.
constexpr int row_data_role = 0x0100;  // Qt::UserRole

// The integer part of a record's ID, read exactly from its text (a binary
// floating-point number would lose the last digits of a 64-bit ID); nullopt
// when the ID is beyond the range of long long.
std::optional<long long> row_id_of(const platform::FieldValue& field);
// The same as row data: no data (an invalid variant) for an ID beyond the
// range, so that no other row is taken for it.
QVariant row_id_data(const platform::FieldValue& field);

// Clears the combo box and adds one item per record: the shown column as
// text, the integer part of ID as item data. Afterwards no item is current
// (an editable box's text is empty): the caller makes one current where the
// window wants one.
void fill_combo_from_query(Database& db, QComboBox* combo, const std::string& query, const DbParams& params,
                           const std::string& shown_column);
// Clears the list and appends one row per record; each cell holds the field
// named like its column's title; each row's data is the integer part of ID.
// The list has no current row afterwards, also when it takes the focus
// (platform::keep_without_current_row).
void fill_grid_from_query(Database& db, QTreeWidget* grid, const std::string& query, const DbParams& params,
                          bool numbering = false, bool tick = false);
// 0-based index of the first column titled exactly so; -1 when none.
int find_grid_column(const QTreeWidget* grid, const std::string& title);
// Sum of the cells of a column over all rows (an empty cell counts 0).
double sum_grid_column(const QTreeWidget* grid, int column);
// -1 changing nothing when the text is blank after trimming; else the first
// item with exactly that text becomes current and its index is returned.
int select_combo_item_by_text(QComboBox* combo, const std::string& text);
// The ID stored with a list row or combo item; 0 when none.
long long grid_row_id(const QTreeWidget* grid, int row);
long long combo_item_id(const QComboBox* combo, int index);

// prefix + year month day minute second (the hour is not part of it).
std::string make_serial_number(const std::string& prefix = {});
std::string make_serial_number_at(const QDateTime& moment, const std::string& prefix = {});
// "2012-03-05 14:07:09"
std::string format_datetime(const QDateTime& moment);
// "2012-3-5" of the date moved by that many days.
std::string format_shifted_date(const QDateTime& moment, int days = 0);
// "2012-3-5" of a date.
std::string format_date(const QDate& date);
// Day 1 of the current month, 00:00:00.
QDateTime first_day_of_current_month();
// A copy of the logged-in operator's name.
std::string current_operator_name();

// Stores the report request and opens the report print window modally.
void open_report_print(const std::string& title, const std::string& subtitle, QWidget* source_window,
                       QTreeWidget* source_grid);
// The report print window is built by the back office; it registers its
// opener here so that the core need not know it.
void set_report_print_opener(void (*opener)(QWidget* parent));

// Lenient number of a text: empty or unparsable counts 0; leading number
// part is read ("12abc" gives 12).
double text_to_number(const std::string& text);
// True when |value| <= 0.0000001.
bool is_zero(double value);
// "12.50": two decimals, no thousands separators.
std::string format_amount(double value);

}  // namespace core
