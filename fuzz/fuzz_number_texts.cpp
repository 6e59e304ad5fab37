// Decimal and date texts as the program reads them from boxes, settings,
// columns and restore files: the lenient decimal reader and its arithmetic,
// the reports' amounts, row IDs, and the date and time-stamp texts bound as
// values.
#include <cstdint>
#include <string>

#include "backoffice/report_support.h"
#include "core/decimal.h"
#include "core/shared_services.h"
#include "platform/database.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    const core::Decimal d = core::Decimal::parse(text);
    d.to_plain_text();
    d.to_amount_text();
    const core::Decimal product = d * d;
    (void)(product + d - core::Decimal::parse(d.to_plain_text()));
    core::Decimal::whole_quotient(d, product);
    d.rounded(2);
    core::Decimal::from_double(d.to_double());
    // The plain text reads back as the same number.
    if (core::Decimal::compare(core::Decimal::parse(d.to_plain_text()), d) != 0) __builtin_trap();
    core::leading_number(text);
    core::whole_number_part(text);
    core::text_to_number(text);

    if (const auto amount = backoffice::amount_of_text(text)) {
        backoffice::format_amount_units(*amount);
        const std::string plain = backoffice::plain_amount_units(*amount);
        if (backoffice::amount_of_text(plain) != amount) __builtin_trap();
        backoffice::multiply_divide(*amount, *amount, backoffice::amount_scale);
        backoffice::add_amounts(*amount, *amount);
        backoffice::subtract_amounts(-*amount, *amount);
    }

    using Kind = platform::FieldValue::Kind;
    for (Kind kind : {Kind::Integer, Kind::Decimal, Kind::Double, Kind::Text})
        core::row_id_of(platform::FieldValue(kind, text));

    platform::DbValue::date(text);
    platform::DbValue::timestamp(text);
    platform::DbValue::decimal(text);
    return 0;
}
