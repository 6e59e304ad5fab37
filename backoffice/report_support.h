// What the business report windows share: exact decimal amounts, the
// report-style lists with titled columns and the date-range pickers.
//
// Amounts are held as whole ten-thousandths (the scale of the database's
// decimal columns), so sums and differences carry no binary rounding.
#pragma once

#include <QObject>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/database.h"

class QDateEdit;
class QTreeWidget;
class QWidget;

namespace backoffice {

using AmountUnits = long long;  // value × 10000
constexpr AmountUnits amount_scale = 10000;

// The largest amount held, in units: 922337203685477.5807. Amounts range
// from minus this to this, so that every one of them can be negated; an
// amount beyond it is refused (nullopt) wherever one is read or computed,
// never wrapped round.
constexpr AmountUnits largest_amount_units = 9223372036854775807LL;

// The amount of a decimal text, rounded half away from zero to four
// decimals; an empty or unparsable text counts 0 (the leading number part
// is read, as everywhere in the program); nullopt when the amount is
// beyond the largest amount.
std::optional<AmountUnits> amount_of_text(const std::string& text);
// "12.50": two decimals, rounded half away from zero.
std::string format_amount_units(AmountUnits units);
// "12.5", "-3", "0.1234": the plain decimal text without trailing zeros.
std::string plain_amount_units(AmountUnits units);
// a × b ÷ c, rounded to four decimals; nullopt when c is 0 or the result is
// beyond the largest amount.
std::optional<AmountUnits> multiply_divide(AmountUnits a, AmountUnits b, AmountUnits c);
// a + b and a − b; nullopt beyond the largest amount.
std::optional<AmountUnits> add_amounts(AmountUnits a, AmountUnits b);
std::optional<AmountUnits> subtract_amounts(AmountUnits a, AmountUnits b);
// Sum of a list column's cells (an empty cell counts 0); 0 for column -1;
// nullopt when a cell or the sum is beyond the largest amount.
std::optional<AmountUnits> sum_list_column(const QTreeWidget* list, int column);
// format_amount_units, or the empty text for an amount that was refused.
std::string format_amount_or_empty(const std::optional<AmountUnits>& units);

// The SQL expression of the exact sum of a decimal column, to be read back
// with exact_sum_units. Engines that keep decimals as binary floating point
// sum whole ten-thousandths instead, so that the total is the sum of the
// listed cells to the last digit.
std::string exact_sum_sql(const platform::Database& db, const std::string& column);
// The sum read back from a field made by exact_sum_sql; NULL (no rows) is 0;
// nullopt when the sum is beyond the largest amount.
std::optional<AmountUnits> exact_sum_units(const platform::Database& db, const platform::FieldValue& field);

// Serial numbers from the first of a report's rows to at least the last.
using SerialRange = std::optional<std::pair<std::string, std::string>>;

// A report's total over its rows, with the serial numbers those rows span.
struct ReportTotal {
    std::optional<AmountUnits> sum = 0;  // nullopt: beyond the largest amount
    // Set when every row has a serial number and the engine is helped by
    // knowing their range to list the first rows in serial order.
    SerialRange serials;
};
// Where report_total also takes the serial range of the rows: nowhere, on
// engines that plan without statistics of the data, or on every engine
// (worth it where the rows are few, the range then costing next to nothing).
enum class RangeHint { none, engines_without_statistics, every_engine };
// The exact sum of a decimal column over the rows of a table that meet the
// condition (with its values), with the range of their [SERIALNUM] column as
// the hint asks (the table has an index on [SERIALNUM]); no range when some
// row of the table has no serial number.
ReportTotal report_total(platform::Database& db, const std::string& table, const std::string& column,
                         const std::string& condition, const platform::DbParams& params, RangeHint hint);
// A range of [SERIALNUM] holding the rows of a table that meet the condition,
// on engines that plan without statistics of the data (nullopt elsewhere,
// and when some row of the table has no serial number); the table has an
// index on [SERIALNUM].
SerialRange serial_range_for_first_page(platform::Database& db, const std::string& table,
                                        const std::string& condition, const platform::DbParams& params);
// " and [SERIALNUM]>=? and [SERIALNUM]<=?" with its values added to params
// when the range is known, else "": a condition every row of the total
// meets, which lets the engine walk the serial-number index for the first
// page instead of sorting every row of the range.
std::string serial_range_condition(const SerialRange& range, platform::DbParams& params);

// Fills a report-style list from a query page by page: the first page when
// the query is run, the next ones as the operator scrolls towards the end
// of what is listed, and all the rest when the list is printed. Rows are
// filled like fill_grid_from_query (each cell from the field named like its
// column's title, the row's data the integer part of ID).
//
// The query must order its rows completely (end its order by with a unique
// column such as [ID]), so that consecutive pages neither repeat nor skip a
// row. Engines without a paging clause get every row with the first page.
class PagedListFill : public QObject {
    Q_OBJECT
public:
    static constexpr int first_page_rows = 50;  // a few screens
    static constexpr int page_rows = 1000;

    // The fill of a list, made on first use; it lives as long as the list.
    static PagedListFill* of(QTreeWidget* list);
    // The fill of a list when it has one.
    static PagedListFill* find(const QTreeWidget* list);

    // Removes every row and lists the first page of the query.
    void start(platform::Database& db, const std::string& query, const platform::DbParams& params);
    // Removes every row and forgets the query.
    void reset();
    // Lists the next page; false when every row is listed.
    bool fetch_more();
    // Lists every row still missing.
    void fetch_all();
    bool complete() const { return complete_; }

private:
    explicit PagedListFill(QTreeWidget* list);
    // Appends up to `rows` rows (all with -1); false on a failed statement.
    void fetch(long long rows);
    void handle_scrolled();

    QTreeWidget* list_;
    platform::Database* db_ = nullptr;
    std::string query_;
    platform::DbParams params_;
    bool complete_ = true;
    bool busy_ = false;
};

// Lists every row still missing from a paged list; nothing for other lists.
void fetch_all_rows(QTreeWidget* list);

// A report-style list: titled columns of the given widths (a width of 0
// hides the column, whose texts are still kept and printed).
QTreeWidget* make_report_list(QWidget* parent, const char* name,
                              const std::vector<std::pair<const char*, int>>& columns);
// A date picker showing year-month-day.
QDateEdit* make_date_picker(QWidget* parent, const char* name);

}  // namespace backoffice
