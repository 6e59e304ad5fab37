#include "backoffice/report_support.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QScrollBar>
#include <QTreeWidget>
#include <cmath>
#include <cstdlib>

#include "core/shared_services.h"
#include "platform/controls.h"
#include "platform/ui.h"

namespace backoffice {

namespace {

__int128 round_div_wide(__int128 numerator, __int128 denominator) {
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    const __int128 half = denominator / 2;
    return numerator >= 0 ? (numerator + half) / denominator : -((-numerator + half) / denominator);
}

// The amount of a wide value, or nullopt beyond the largest amount.
std::optional<AmountUnits> held_amount(__int128 units) {
    if (units > largest_amount_units || units < -static_cast<__int128>(largest_amount_units)) return std::nullopt;
    return static_cast<AmountUnits>(units);
}

// Within the amount range: every division below shrinks its numerator.
AmountUnits round_div(AmountUnits numerator, AmountUnits denominator) {
    return static_cast<AmountUnits>(round_div_wide(numerator, denominator));
}

// The amount of a binary floating-point number of units (an exponent form,
// a sum kept in floating point), or nullopt beyond the largest amount (the
// test is made before the conversion, which would be undefined there).
std::optional<AmountUnits> amount_of_double_units(double units) {
    if (!std::isfinite(units) || std::fabs(units) >= 9223372036854775807.0) return std::nullopt;
    return static_cast<AmountUnits>(std::llround(units));
}

bool keeps_decimals_as_floating_point(const platform::Database& db) {
    return QString::fromStdString(db.dbms_name()).contains(QStringLiteral("sqlite"), Qt::CaseInsensitive);
}

enum class Paging { Limit, OffsetFetch, None };

// Matches part of the engine's name without regard to case. A name found in neither list gives
// None, and the list then loads completely in one go.
Paging paging_of(const platform::Database& db) {
    const QString name = QString::fromStdString(db.dbms_name());
    for (const char* limit : {"sqlite", "postgres", "mysql", "mariadb"})
        if (name.contains(QLatin1String(limit), Qt::CaseInsensitive)) return Paging::Limit;
    for (const char* fetch : {"sql server", "oracle", "db2"})
        if (name.contains(QLatin1String(fetch), Qt::CaseInsensitive)) return Paging::OffsetFetch;
    return Paging::None;
}

// The clause after the order by that skips `offset` rows and takes `rows`
// (every remaining row for -1).
std::string paging_clause(Paging paging, long long offset, long long rows) {
    // The clause starts with a space because it is appended directly to the query. For offset 50
    // and 1000 rows it is " limit 1000 offset 50" or " offset 50 rows fetch next 1000 rows only".
    const std::string skip = std::to_string(offset);
    if (paging == Paging::Limit)
        return " limit " + (rows < 0 ? std::string("9223372036854775807") : std::to_string(rows)) + " offset " + skip;
    if (paging == Paging::OffsetFetch) {
        const std::string take = rows < 0 ? std::string() : " fetch next " + std::to_string(rows) + " rows only";
        return " offset " + skip + " rows" + take;
    }
    return {};
}

}  // namespace

// Each value is rounded to a whole number before the addition: 0.1 and 0.2 are summed as 1000 and
// 2000. The result is then already scaled, so it has to be read with exact_sum_units on the same
// database.
std::string exact_sum_sql(const platform::Database& db, const std::string& column) {
    // Whole ten-thousandths held in a double add up exactly below 2^53.
    if (keeps_decimals_as_floating_point(db)) return "sum(round(" + column + "*10000))";
    return "sum(" + column + ")";
}

std::optional<AmountUnits> exact_sum_units(const platform::Database& db, const platform::FieldValue& field) {
    if (field.is_null()) return 0;
    if (keeps_decimals_as_floating_point(db)) return amount_of_double_units(field.number());
    return amount_of_text(field.text());
}

namespace {

// Whether the table may have rows without a serial number, which no serial
// range holds; its index on [SERIALNUM] tells at once.
bool has_blank_serials(platform::Database& db, const std::string& table) {
    const Paging paging = paging_of(db);
    // Without a paging clause the probe could not be limited to one row, so the answer is the
    // cautious one and no range is used.
    if (paging == Paging::None) return true;
    auto blank = db.query("select [ID] from " + table + " where [SERIALNUM] is null order by [ID]" +
                          paging_clause(paging, 0, 1));
    // A failed query also counts as having blank serials. The caller then goes without a range
    // rather than risk leaving rows out.
    const bool found = blank->failed() || !blank->is_empty();
    blank->close_recordset();
    return found;
}

// The range from the first serial number of a report's rows (NULL: no rows,
// no range) to the greatest of the table, which its index gives at once and
// which bounds every row of any range of it.
SerialRange serials_from(platform::Database& db, const std::string& table, const platform::FieldValue& first) {
    if (first.is_null()) return std::nullopt;
    // The maximum ignores the report's condition. A bound that is too high does no harm, since the
    // range is combined with that condition and cannot add rows.
    auto rs = db.query("select max([SERIALNUM]) as [LASTSERIAL] from " + table);
    std::string last = rs->read_field("LASTSERIAL").text();
    rs->close_recordset();
    return std::make_pair(first.text(), last);
}

}  // namespace

// SQLite plans without statistics: given a date range it prefers the date
// index and sorts the whole range for the first page; MariaDB sorts the
// purchase lines of the range rather than walk their serial index. The
// serial range of the rows (their first serial number taken in the same
// pass as the sum, the table's last one from its index) makes the
// serial-number index the better road.
ReportTotal report_total(platform::Database& db, const std::string& table, const std::string& column,
                         const std::string& condition, const platform::DbParams& params, RangeHint hint) {
    // The check for blank serials costs a query of its own, so it runs only after the hint and the
    // engine have called for a range.
    const bool wanted = hint == RangeHint::every_engine ||
                        (hint == RangeHint::engines_without_statistics && keeps_decimals_as_floating_point(db));
    const bool with_serials = wanted && !has_blank_serials(db, table);
    std::string sql = "select " + exact_sum_sql(db, column) + " as [TOTAL]";
    // Added under the same flag that guards the reading of FIRSTSERIAL below; the two must stay
    // together, or a column missing from the query would be read.
    if (with_serials) sql += ",min([SERIALNUM]) as [FIRSTSERIAL]";
    auto rs = db.query(sql + " from " + table + " where " + condition, params);
    ReportTotal total;
    total.sum = exact_sum_units(db, rs->read_field("TOTAL"));
    const platform::FieldValue first = with_serials ? rs->read_field("FIRSTSERIAL") : platform::FieldValue();
    rs->close_recordset();
    total.serials = serials_from(db, table, first);
    return total;
}

SerialRange serial_range_for_first_page(platform::Database& db, const std::string& table,
                                        const std::string& condition, const platform::DbParams& params) {
    // The engine is tested first, so other engines return here without running a query.
    if (!keeps_decimals_as_floating_point(db) || has_blank_serials(db, table)) return std::nullopt;
    auto rs = db.query("select min([SERIALNUM]) as [FIRSTSERIAL] from " + table + " where " + condition, params);
    const platform::FieldValue first = rs->read_field("FIRSTSERIAL");
    rs->close_recordset();
    return serials_from(db, table, first);
}

// Adds two values to params in the order of the two question marks. The returned text must
// therefore follow the placeholders already filled: with two dates in params, the serials become
// the third and fourth values. Without a range, params stays untouched.
std::string serial_range_condition(const SerialRange& range, platform::DbParams& params) {
    if (!range) return {};
    params.push_back(range->first);
    params.push_back(range->second);
    return " and [SERIALNUM]>=? and [SERIALNUM]<=?";
}

// Being a child of the list ties the fill's lifetime to it and is also how find() locates it
// later, so the parent must not be changed.
PagedListFill::PagedListFill(QTreeWidget* list) : QObject(list), list_(list) {
    connect(list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { handle_scrolled(); });
}

// Repeated calls return the same fill, so a list does not get a second scroll handler. The list
// must not be null here, although find() accepts null.
PagedListFill* PagedListFill::of(QTreeWidget* list) {
    if (PagedListFill* fill = find(list)) return fill;
    return new PagedListFill(list);
}

PagedListFill* PagedListFill::find(const QTreeWidget* list) {
    return list ? list->findChild<PagedListFill*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// Setting complete_ makes later scrolling or fetch calls do nothing until start() supplies a new
// query.
void PagedListFill::reset() {
    list_->clear();
    db_ = nullptr;
    query_.clear();
    params_.clear();
    complete_ = true;
}

void PagedListFill::start(platform::Database& db, const std::string& query, const platform::DbParams& params) {
    reset();
    // A new list starts at its top, not where the last one was scrolled to.
    busy_ = true;
    list_->verticalScrollBar()->setValue(0);
    busy_ = false;
    // Just the address is kept, and later pages run on it, so the database must outlive the list's
    // use or be dropped with reset(). The query must not carry a paging clause, since fetch()
    // appends one.
    db_ = &db;
    query_ = query;
    params_ = params;
    complete_ = false;
    fetch(first_page_rows);
}

// With 120 rows, start() lists 50 and this call lists the other 70 and returns false. With exactly
// 1050 rows the second page is full, so it returns true and one more, empty page settles the
// matter.
bool PagedListFill::fetch_more() {
    fetch(page_rows);
    return !complete_;
}

void PagedListFill::fetch_all() { fetch(-1); }

void PagedListFill::fetch(long long rows) {
    if (complete_ || busy_ || !db_) return;
    busy_ = true;
    const Paging paging = paging_of(*db_);
    const long long offset = list_->topLevelItemCount();
    std::string sql = query_;
    if (paging != Paging::None && !(offset == 0 && rows < 0)) sql += paging_clause(paging, offset, rows);
    auto rs = db_->query(sql, params_);

    // Each column's field, found once by the column's title.
    const int columns = list_->columnCount();
    std::vector<int> fields(columns, 0);
    int id_field = 0;
    for (int i = 1; i <= rs->column_count(); ++i) {
        const QString name = QString::fromStdString(rs->column_name(i));
        if (id_field == 0 && name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0) id_field = i;
        for (int c = 0; c < columns; ++c)
            if (fields[c] == 0 && name.compare(list_->headerItem()->text(c), Qt::CaseInsensitive) == 0) fields[c] = i;
    }
    QList<QTreeWidgetItem*> batch;
    for (; !rs->is_after_last(); rs->move_next()) {
        auto* item = new QTreeWidgetItem();
        item->setData(0, core::row_data_role,
                      id_field ? core::row_id_data(rs->field(id_field)) : QVariant::fromValue<qlonglong>(0));
        for (int c = 0; c < columns; ++c)
            if (fields[c]) item->setText(c, platform::qs(rs->read_field(fields[c]).text()));
        batch.append(item);
    }
    const bool failed = rs->failed();
    rs->close_recordset();
    list_->addTopLevelItems(batch);
    // Laid out now rather than by the list's own deferred layout, which
    // would paint the rows a second time.
    list_->doItemsLayout();
    if (failed || paging == Paging::None || rows < 0 || batch.size() < rows) complete_ = true;
    busy_ = false;
}

void PagedListFill::handle_scrolled() {
    if (complete_ || busy_) return;
    // Within a screen of the last listed row: list the next page.
    const QScrollBar* bar = list_->verticalScrollBar();
    // With a maximum of 30 and a page step of 20, the next page is fetched from value 10 onwards.
    if (bar->value() >= bar->maximum() - bar->pageStep()) fetch_more();
}

void fetch_all_rows(QTreeWidget* list) {
    // A null list passes through harmlessly because find() returns null for it;
    // fill_report_from_grid relies on this.
    if (PagedListFill* fill = PagedListFill::find(list)) fill->fetch_all();
}

std::optional<AmountUnits> amount_of_text(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    __int128 whole = 0;
    bool too_large = false;  // the whole part alone is beyond the largest amount
    std::size_t digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        if (whole > largest_amount_units) too_large = true;
        else whole = whole * 10 + (text[i] - '0');
        ++digits;
        ++i;
    }
    __int128 fraction = 0;  // eight decimals, then rounded to four
    int fraction_digits = 0;
    bool more_nonzero = false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            if (fraction_digits < 8) {
                fraction = fraction * 10 + (text[i] - '0');
                ++fraction_digits;
            } else if (text[i] != '0') {
                more_nonzero = true;
            }
            ++digits;
            ++i;
        }
    }
    if (digits == 0) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))  // exponent form: take the number route
        return amount_of_double_units(core::text_to_number(text) * amount_scale);
    if (too_large || whole > largest_amount_units) return std::nullopt;
    for (; fraction_digits < 8; ++fraction_digits) fraction *= 10;
    __int128 value = whole * 100000000 + fraction;
    if (more_nonzero) value += 1;  // decides a tie at the fifth decimal upwards
    const __int128 units = round_div_wide(value, 10000);
    return held_amount(negative ? -units : units);
}

std::string format_amount_units(AmountUnits units) {
    const AmountUnits cents = round_div(units, 100);
    // Within the amount range the magnitude is never LLONG_MIN's.
    const AmountUnits magnitude = cents < 0 ? -cents : cents;
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%s%lld.%02lld", cents < 0 ? "-" : "", magnitude / 100, magnitude % 100);
    return buffer;
}

std::string format_amount_or_empty(const std::optional<AmountUnits>& units) {
    return units ? format_amount_units(*units) : std::string();
}

std::string plain_amount_units(AmountUnits units) {
    // LLONG_MIN lies outside the amount range; its magnitude is taken wide.
    const unsigned long long magnitude =
        units < 0 ? 0ULL - static_cast<unsigned long long>(units) : static_cast<unsigned long long>(units);
    std::string text = (units < 0 ? "-" : "") + std::to_string(magnitude / amount_scale);
    const unsigned long long fraction = magnitude % amount_scale;
    if (fraction != 0) {
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, "%04llu", fraction);
        std::string decimals = buffer;
        while (!decimals.empty() && decimals.back() == '0') decimals.pop_back();
        text += "." + decimals;
    }
    return text;
}

std::optional<AmountUnits> multiply_divide(AmountUnits a, AmountUnits b, AmountUnits c) {
    if (c == 0) return std::nullopt;
    return held_amount(round_div_wide(static_cast<__int128>(a) * b, c));
}

std::optional<AmountUnits> add_amounts(AmountUnits a, AmountUnits b) {
    return held_amount(static_cast<__int128>(a) + b);
}

std::optional<AmountUnits> subtract_amounts(AmountUnits a, AmountUnits b) {
    return held_amount(static_cast<__int128>(a) - b);
}

std::optional<AmountUnits> sum_list_column(const QTreeWidget* list, int column) {
    if (column < 0) return 0;
    AmountUnits sum = 0;
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
        const auto cell = amount_of_text(platform::ss(list->topLevelItem(r)->text(column)));
        if (!cell) return std::nullopt;
        const auto next = add_amounts(sum, *cell);
        if (!next) return std::nullopt;
        sum = *next;
    }
    return sum;
}

QTreeWidget* make_report_list(QWidget* parent, const char* name,
                              const std::vector<std::pair<const char*, int>>& columns) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QString::fromUtf8(name));
    platform::keep_without_current_row(list);
    platform::fit_columns_to_cells(list);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    QStringList titles;
    for (const auto& [title, width] : columns) titles << QString::fromUtf8(title);
    list->setColumnCount(static_cast<int>(columns.size()));
    list->setHeaderLabels(titles);
    list->header()->setStretchLastSection(false);
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
        if (columns[c].second == 0) list->setColumnHidden(c, true);
        else list->setColumnWidth(c, columns[c].second);
    }
    return list;
}

QDateEdit* make_date_picker(QWidget* parent, const char* name) {
    auto* picker = new QDateEdit(parent);
    picker->setObjectName(QString::fromUtf8(name));
    picker->setCalendarPopup(true);
    // Month and day appear without leading zeros, as in 2024-3-5.
    picker->setDisplayFormat(QStringLiteral("yyyy-M-d"));
    return picker;
}

}  // namespace backoffice
