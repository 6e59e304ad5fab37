#include "core/shared_services.h"

#include <QComboBox>
#include <QTreeWidget>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/decimal.h"
#include "core/globals.h"
#include "platform/controls.h"
#include "platform/ui.h"

namespace core {

using platform::process_events;

namespace {

// Stays null until set_report_print_opener() is called; until then open_report_print() just stores
// the request.
void (*report_print_opener)(QWidget*) = nullptr;

// Placeholders are bound by position, so the order of the two lists must follow the order of the
// marks in the statement.
DbParams concat(const DbParams& first, const DbParams& second) {
    DbParams all = first;
    all.insert(all.end(), second.begin(), second.end());
    return all;
}

std::string pad2(int value) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02d", value);
    return buffer;
}

}  // namespace

// An empty condition leaves out the where clause, so the statement then removes every row of the
// table.
bool delete_rows(Database& db, const std::string& table, const std::string& condition, const DbParams& params) {
    process_events();
    std::string statement = "delete from " + table;
    if (!condition.empty()) statement += " where " + condition;
    statement += ";";
    return db.execute(statement, params);
}

bool insert_row(Database& db, const std::string& table, const ColumnValues& columns) {
    process_events();
    std::string names;
    std::string marks;
    DbParams values;
    // Names, marks and values grow in the same pass, so the nth mark belongs to the nth column.
    // Names become part of the statement text, while values are bound.
    for (const auto& [column, value] : columns) {
        if (!names.empty()) {
            names += ",";
            marks += ",";
        }
        names += "[" + column + "]";
        marks += "?";
        values.push_back(value);
    }
    return db.execute("insert into " + table + " (" + names + ") values (" + marks + ");", values);
}

bool update_rows(Database& db, const std::string& table, const ColumnValues& assignments,
                 const std::string& condition, const DbParams& params) {
    process_events();
    std::string sets;
    DbParams values;
    for (const auto& [column, value] : assignments) {
        if (!sets.empty()) sets += ",";
        sets += "[" + column + "]=?";
        values.push_back(value);
    }
    // The condition is written after "where" in every case, unlike in delete_rows(), so it must
    // not be empty.
    return db.execute("update " + table + " set " + sets + " where " + condition + ";", concat(values, params));
}

bool rows_exist(Database& db, const std::string& table, const std::string& condition, const DbParams& params) {
    process_events();
    auto rs = db.query("select count([ID]) from " + table + " where " + condition + ";", params);
    // The count is the first field, numbered from 1. SQL count over a column skips nulls, so a row
    // without an ID does not count.
    const double count = rs->read_field(1).number();
    rs->close_recordset();
    return count > 0.0000001;
}

namespace {

// The duplicate check and the write of write_named_row, inside its
// transaction.
NamedWrite check_and_write(Database& db, const std::string& table, const std::string& name_condition,
                           const DbParams& name_params, bool check_name, const ColumnValues& columns,
                           const std::string& row_condition, const DbParams& row_params, long long& changed) {
    if (check_name) {
        auto rs = db.query("select count([ID]) from " + table + " where " + name_condition + ";", name_params);
        if (rs->failed()) return NamedWrite::failed;
        const double count = rs->read_field(1).number();
        rs->close_recordset();
        if (count > 0.0000001) return NamedWrite::name_taken;
    }
    if (row_condition.empty()) {
        if (!insert_row(db, table, columns)) return NamedWrite::failed;
        changed = 1;
    } else {
        if (!update_rows(db, table, columns, row_condition, row_params)) return NamedWrite::failed;
        changed = db.affected_rows();
    }
    return NamedWrite::written;
}

}  // namespace

NamedWriteResult write_named_row(Database& db, const std::string& table, const std::string& name_condition,
                                 const DbParams& name_params, bool check_name, const ColumnValues& columns,
                                 const std::string& row_condition, const DbParams& row_params) {
    NamedWriteResult outcome;
    // The check and the write in one transaction, under the table's lock by
    // name: a name that no row holds yet has no row to lock, so two saves of
    // it check one after the other and the second finds the first one's row.
    outcome.result = platform::in_one_transaction(db, NamedWrite::written, NamedWrite::failed, [&] {
        outcome.changed = 0;
        if (!db.lock_name("named rows of " + table)) return NamedWrite::failed;
        return check_and_write(db, table, name_condition, name_params, check_name, columns, row_condition,
                               row_params, outcome.changed);
    });
    if (outcome.result != NamedWrite::written) outcome.changed = 0;
    return outcome;
}


// The query sets no order, so the condition should single out one record if it matters which one
// is read.
std::string read_field_value(Database& db, const std::string& table, const std::string& field,
                             const std::string& condition, const DbParams& params) {
    process_events();
    auto rs = db.query("select * from " + table + " where " + condition + ";", params);
    std::string value = rs->read_field(field).text();
    rs->close_recordset();
    return value;
}

// Both flags together mean empty. One flag alone can also be true for a filled record set whose
// cursor has moved past an end, so testing just one would misjudge it.
bool recordset_has_rows(const Recordset& recordset) {
    return !(recordset.is_after_last() && recordset.is_before_first());
}

std::optional<long long> row_id_of(const platform::FieldValue& field) {
    if (field.is_null()) return 0;
    std::string_view text = field.text();
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    // Digits, with a fraction that is cut off (12.0 or 12.5 give 12).
    std::string_view whole = text.substr(0, text.find('.'));
    const std::string_view fraction = whole.size() < text.size() ? text.substr(whole.size() + 1) : std::string_view();
    const bool plain_fraction =
        std::all_of(fraction.begin(), fraction.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (plain_fraction && !whole.empty() && whole != "-") {
        long long id = 0;
        const auto [end, ec] = std::from_chars(whole.data(), whole.data() + whole.size(), id);
        if (end == whole.data() + whole.size()) {
            if (ec == std::errc()) return id;
            if (ec == std::errc::result_out_of_range) return std::nullopt;
        }
    }
    // Any other form (an exponent): through the number, when it is within
    // the range (the conversion beyond it would be undefined).
    const double number = std::trunc(field.number());
    if (!(number >= -9223372036854775808.0 && number < 9223372036854775808.0)) return std::nullopt;
    return static_cast<long long>(number);
}

QVariant row_id_data(const platform::FieldValue& field) {
    const auto id = row_id_of(field);
    return id ? QVariant::fromValue<qlonglong>(*id) : QVariant();
}

void fill_combo_from_query(Database& db, QComboBox* combo, const std::string& query, const DbParams& params,
                           const std::string& shown_column) {
    process_events();
    combo->clear();
    auto rs = db.query(query, params);
    for (; !rs->is_after_last(); rs->move_next()) {
        combo->addItem(platform::qs(rs->read_field(shown_column).text()), row_id_data(rs->read_field("ID")));
    }
    rs->close_recordset();
    platform::clear_current_item(combo);
}

void fill_grid_from_query(Database& db, QTreeWidget* grid, const std::string& query, const DbParams& params,
                          bool numbering, bool tick) {
    process_events();
    platform::keep_without_current_row(grid);
    platform::fit_columns_to_cells(grid);
    grid->clear();
    auto rs = db.query(query, params);
    const int columns = grid->columnCount();
    std::vector<std::string> titles;
    for (int c = 0; c < columns; ++c) titles.push_back(platform::ss(grid->headerItem()->text(c)));
    int row_number = 0;
    QList<QTreeWidgetItem*> rows;
    // Events still run now and then while the records are read; the rows go
    // into the list in one go at the end, so that no event pass lays the
    // list out or paints it half filled.
    platform::EventPacer pacer;
    for (; !rs->is_after_last(); rs->move_next()) {
        ++row_number;
        auto* item = new QTreeWidgetItem();
        item->setData(0, row_data_role, row_id_data(rs->read_field("ID")));
        int first = 0;
        if (numbering && columns > 0) {
            item->setText(0, QString::number(row_number));
            first = 1;
        }
        for (int c = first; c < columns; ++c) item->setText(c, platform::qs(rs->read_field(titles[c]).text()));
        if (tick) item->setCheckState(0, Qt::Checked);
        rows.append(item);
        pacer.tick();
    }
    rs->close_recordset();
    if (!rows.isEmpty()) grid->addTopLevelItems(rows);
}

int find_grid_column(const QTreeWidget* grid, const std::string& title) {
    const QString wanted = platform::qs(title);
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->headerItem()->text(c) == wanted) return c;
    return -1;
}

double sum_grid_column(const QTreeWidget* grid, int column) {
    double sum = 0;
    // Covers the -1 of find_grid_column(), so its result can be passed on unchecked.
    if (column < 0 || column >= grid->columnCount()) return 0;
    for (int r = 0; r < grid->topLevelItemCount(); ++r)
        sum += text_to_number(platform::ss(grid->topLevelItem(r)->text(column)));
    return sum;
}

int select_combo_item_by_text(QComboBox* combo, const std::string& text) {
    // Trimming serves just the blank test. The comparison below uses the text as given, so " Tea"
    // does not find "Tea".
    if (QString::fromStdString(text).trimmed().isEmpty()) return -1;
    const QString wanted = platform::qs(text);
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i) == wanted) {
            combo->setCurrentIndex(i);
            return i;
        }
    }
    return -1;
}

long long grid_row_id(const QTreeWidget* grid, int row) {
    // A row out of range, such as -1 for no selection, gives 0.
    if (row < 0 || row >= grid->topLevelItemCount()) return 0;
    return grid->topLevelItem(row)->data(0, row_data_role).toLongLong();
}

long long combo_item_id(const QComboBox* combo, int index) {
    if (index < 0 || index >= combo->count()) return 0;
    return combo->itemData(index).toLongLong();
}

std::string make_serial_number_at(const QDateTime& moment, const std::string& prefix) {
    const QDate d = moment.date();
    const QTime t = moment.time();
    // With prefix "A", 2012-03-05 14:07:09 gives "A201203050709".
    return prefix + std::to_string(d.year()) + pad2(d.month()) + pad2(d.day()) + pad2(t.minute()) + pad2(t.second());
}

std::string make_serial_number(const std::string& prefix) { return make_serial_number_at(platform::now(), prefix); }

std::string format_datetime(const QDateTime& moment) {
    const QDate d = moment.date();
    const QTime t = moment.time();
    return std::to_string(d.year()) + "-" + pad2(d.month()) + "-" + pad2(d.day()) + " " + pad2(t.hour()) + ":" +
           pad2(t.minute()) + ":" + pad2(t.second());
}

std::string format_date(const QDate& date) {
    return std::to_string(date.year()) + "-" + std::to_string(date.month()) + "-" + std::to_string(date.day());
}

std::string format_shifted_date(const QDateTime& moment, int days) { return format_date(moment.date().addDays(days)); }

QDateTime first_day_of_current_month() {
    const QDate today = platform::now().date();
    return QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0, 0));
}

std::string current_operator_name() { return current_user_name; }

void set_report_print_opener(void (*opener)(QWidget*)) { report_print_opener = opener; }

void open_report_print(const std::string& title, const std::string& subtitle, QWidget* source_window,
                       QTreeWidget* source_grid) {
    // The opener receives just the window, so title, subtitle and list must be in the globals
    // before it runs.
    report_title = title;
    report_subtitle = subtitle;
    report_source_window = source_window;
    report_source_grid = source_grid;
    if (report_print_opener) report_print_opener(source_window);
}

double text_to_number(const std::string& text) {
    std::string_view number = leading_number(text);
    // from_chars() accepts a minus sign but no plus sign, so "+12.5" has to lose its sign first.
    if (!number.empty() && number.front() == '+') number.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // The whole number part must have been consumed. A number too large for a double is reported
    // as an error and counts 0, as do infinity and NaN.
    if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value)) return 0;
    return value;
}

bool is_zero(double value) { return std::fabs(value) <= 0.0000001; }

std::string format_amount(double value) {
    // Round half away from zero at the cent, guarding against binary
    // representation just below the half (2.675 shows as 2.68).
    const double cents = std::round(value * 100.0 + (value >= 0 ? 1e-7 : -1e-7));
    // Catches NaN, infinity and values so large that multiplying by 100 overflows.
    if (!std::isfinite(cents)) return "0.00";
    // Written with a decimal point whatever the system's locale.
    char buffer[400];
    // The largest double has 309 digits before the point, so sign, point and two decimals fit well
    // within the buffer.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, cents / 100.0, std::chars_format::fixed, 2);
    if (written.ec != std::errc()) return "0.00";
    std::string text(buffer, written.ptr);
    // A small negative such as -0.001 rounds to minus zero, which would be written with its sign.
    if (text == "-0.00") text = "0.00";
    return text;
}

}  // namespace core
