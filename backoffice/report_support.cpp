#include "backoffice/report_support.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QTreeWidget>
#include <cmath>
#include <cstdlib>

#include "core/shared_services.h"
#include "platform/ui.h"

namespace backoffice {

namespace {

AmountUnits round_div(__int128 numerator, __int128 denominator) {
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    const __int128 half = denominator / 2;
    const __int128 q = numerator >= 0 ? (numerator + half) / denominator : -((-numerator + half) / denominator);
    return static_cast<AmountUnits>(q);
}

}  // namespace

AmountUnits amount_of_text(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    __int128 whole = 0;
    int digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        if (++digits > 30) return static_cast<AmountUnits>(std::llround(core::text_to_number(text) * amount_scale));
        whole = whole * 10 + (text[i++] - '0');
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
        return static_cast<AmountUnits>(std::llround(core::text_to_number(text) * amount_scale));
    for (; fraction_digits < 8; ++fraction_digits) fraction *= 10;
    __int128 value = whole * 100000000 + fraction;
    if (more_nonzero) value += 1;  // decides a tie at the fifth decimal upwards
    AmountUnits units = round_div(value, 10000);
    return negative ? -units : units;
}

std::string format_amount_units(AmountUnits units) {
    const AmountUnits cents = static_cast<AmountUnits>(round_div(units, 100));
    const AmountUnits magnitude = std::llabs(cents);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%s%lld.%02lld", cents < 0 ? "-" : "", magnitude / 100, magnitude % 100);
    return buffer;
}

std::string plain_amount_units(AmountUnits units) {
    const AmountUnits magnitude = std::llabs(units);
    std::string text = (units < 0 ? "-" : "") + std::to_string(magnitude / amount_scale);
    AmountUnits fraction = magnitude % amount_scale;
    if (fraction != 0) {
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, "%04lld", fraction);
        std::string decimals = buffer;
        while (!decimals.empty() && decimals.back() == '0') decimals.pop_back();
        text += "." + decimals;
    }
    return text;
}

std::optional<AmountUnits> multiply_divide(AmountUnits a, AmountUnits b, AmountUnits c) {
    if (c == 0) return std::nullopt;
    return round_div(static_cast<__int128>(a) * b, c);
}

AmountUnits sum_list_column(const QTreeWidget* list, int column) {
    if (column < 0) return 0;
    AmountUnits sum = 0;
    for (int r = 0; r < list->topLevelItemCount(); ++r)
        sum += amount_of_text(platform::ss(list->topLevelItem(r)->text(column)));
    return sum;
}

QTreeWidget* make_report_list(QWidget* parent, const char* name,
                              const std::vector<std::pair<const char*, int>>& columns) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QString::fromUtf8(name));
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
    picker->setDisplayFormat(QStringLiteral("yyyy-M-d"));
    return picker;
}

}  // namespace backoffice
