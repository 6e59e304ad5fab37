#include "backoffice/goods_stock.h"

#include "core/shared_services.h"
#include "platform/ui.h"

namespace backoffice {

using core::Decimal;
using platform::DbValue;

namespace {
constexpr const char* stock_table = "list_shopgi_num";
constexpr const char* movement_table = "list_shopgi_num_grd";
}  // namespace

bool record_goods_movement(platform::Database& db, const GoodsMovement& m) {
    const std::string operator_name = core::current_operator_name();
    const DbValue stamp = DbValue::timestamp(core::format_datetime(platform::now()));
    const std::string key = "[NUMER]=? and [SHOPNAME]=?";
    const std::string q = m.quantity.rounded(2).to_amount_text();
    const std::string zero = "0.00";

    // The stock row and its movement stand or fall together.
    return platform::in_one_transaction(db, true, false, [&] {
        // The goods store's lock by name first: while a goods item has no
        // stock row yet there is no row to lock, and two first movements
        // would each insert one. Goods movements thus run one at a time.
        if (!db.lock_name(stock_table)) return false;
        // The stock row is locked (an update that changes nothing) before its
        // amount is read: a movement of the same goods on another workstation
        // waits and then adds to the amount written here.
        bool ok = db.execute("update " + std::string(stock_table) + " set [AMOUNT]=[AMOUNT] where " + key + ";",
                             {m.number, m.name});
        if (ok && db.affected_rows() != 0) {
            const Decimal old =
                Decimal::parse(core::read_field_value(db, stock_table, "AMOUNT", key, {m.number, m.name}));
            ok = core::update_rows(db, stock_table,
                                   {{"AMOUNT", DbValue::decimal((old + m.quantity).rounded(2).to_amount_text())},
                                    {"UNIT", m.unit},
                                    {"MODIFIEDER", operator_name},
                                    {"MODIFIETIME", stamp},
                                    {"REMARK", m.remark}},
                                   key, {m.number, m.name});
        } else if (ok) {
            // No stock row yet: the first movement makes it.
            ok = core::insert_row(db, stock_table,
                                  {{"NUMER", m.number},
                                   {"SHOPNAME", m.name},
                                   {"AMOUNT", DbValue::decimal(m.quantity.is_negative() ? zero : q)},
                                   {"UNIT", m.unit},
                                   {"CREATER", operator_name},
                                   {"CREATETIME", stamp},
                                   {"REMARK", m.remark}});
        }
        ok = ok && core::insert_row(db, movement_table,
                                    {{"SERIALNUM", m.serial},
                                     {"SERIDATE", DbValue::date(core::format_shifted_date(platform::now()))},
                                     {"NUMER", m.number},
                                     {"SHOPNAME", m.name},
                                     {"INAMOUNT", DbValue::decimal(m.quantity.is_negative() ? zero : q)},
                                     {"OUTAMOUNT", DbValue::decimal(m.quantity.is_positive() ? zero : q)},
                                     {"UNIT", m.unit},
                                     {"CREATER", operator_name},
                                     {"CREATETIME", stamp},
                                     {"REMARK", m.remark}});
        return ok;
    });
}

}  // namespace backoffice
