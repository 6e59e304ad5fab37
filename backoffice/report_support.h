// What the business report windows share: exact decimal amounts, the
// report-style lists with titled columns and the date-range pickers.
//
// Amounts are held as whole ten-thousandths (the scale of the database's
// decimal columns), so sums and differences carry no binary rounding.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

class QDateEdit;
class QTreeWidget;
class QWidget;

namespace backoffice {

using AmountUnits = long long;  // value × 10000
constexpr AmountUnits amount_scale = 10000;

// The amount of a decimal text, rounded half away from zero to four
// decimals; an empty or unparsable text counts 0 (the leading number part
// is read, as everywhere in the program).
AmountUnits amount_of_text(const std::string& text);
// "12.50": two decimals, rounded half away from zero.
std::string format_amount_units(AmountUnits units);
// "12.5", "-3", "0.1234": the plain decimal text without trailing zeros.
std::string plain_amount_units(AmountUnits units);
// a × b ÷ c, rounded to four decimals; nullopt when c is 0.
std::optional<AmountUnits> multiply_divide(AmountUnits a, AmountUnits b, AmountUnits c);
// Sum of a list column's cells (an empty cell counts 0); 0 for column -1.
AmountUnits sum_list_column(const QTreeWidget* list, int column);

// A report-style list: titled columns of the given widths (a width of 0
// hides the column, whose texts are still kept and printed).
QTreeWidget* make_report_list(QWidget* parent, const char* name,
                              const std::vector<std::pair<const char*, int>>& columns);
// A date picker showing year-month-day.
QDateEdit* make_date_picker(QWidget* parent, const char* name);

}  // namespace backoffice
