/*
 * Builds one fixed settlement and undoes its marks afterwards, so the same seating can be settled
 * again and again.
 */
#include "bench/settlement_work.h"

#include "bench/bench_support.h"

namespace bench {

service::SettlementRequest settlement_request(const std::string& serial, const std::string& table) {
    service::SettlementRequest request;
    request.serial = serial;
    request.table = table;
    request.amounts.waiter = "员工3";
    request.amounts.cashier = "管理员";
    request.amounts.receivable = "100";
    request.amounts.received = "100";
    return request;
}

void reopen_seating(platform::Database& db, const std::string& serial, const std::string& table) {
    // Finds the table by name alone and gives it the serial again. The next two updates match
    // serial and name, so other seatings at that table keep their state.
    must(db, "update list_xedesk_cate set [STATUS]='O',[SERIALNUM]=?,[PACATEGORY]='' where [CATEGORY]=?;",
         {serial, table});
    must(db, "update list_booking_desk set [STATUS]='O' where [SERIALNUM]=? and [CATEGORY]=?;", {serial, table});
    must(db, "update list_booking_desk_grd set [STATUS]='O',[CHECKOUT]='N' where [SERIALNUM]=? and [CATEGORY]=?;",
         {serial, table});
}

}  // namespace bench
