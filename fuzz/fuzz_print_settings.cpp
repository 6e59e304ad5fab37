// The receipt's and the report printing's settings in sysset.ini and
// tableprintset.ini: read as the checkout and the report window read them,
// then a receipt and a report printed with them through the PDF printers.
#include <cstdint>
#include <string>

#include "backoffice/report_print_window.h"
#include "core/globals.h"
#include "fuzz/fuzz_support.h"
#include "platform/database.h"
#include "platform/table_printer.h"
#include "platform/text_printer.h"
#include "platform/ui.h"
#include "service/till_receipt.h"

namespace {

// An embedded database holding the receipt's title and a tail line.
platform::Database& receipt_texts() {
    static platform::Database* db = [] {
        auto* opened = new platform::Database();
        if (!opened->open("DRIVER=SQLite3;Database=:memory:;")) __builtin_trap();
        opened->execute("create table list_system_info ([ID] integer primary key, [ULTEM] text, [VULTEMALUE] text);");
        opened->execute("insert into list_system_info ([ULTEM],[VULTEMALUE]) values ('小票主标题','Mirvane餐饮');");
        opened->execute("insert into list_system_info ([ULTEM],[VULTEMALUE]) values ('小票尾标一','谢谢惠顾');");
        return opened;
    }();
    return *db;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& folder = fuzz::scratch_folder();
    platform::set_program_folder(folder);
    fuzz::write_input("sysset.ini", data, size);
    fuzz::write_input("tableprintset.ini", data, size);

    const service::ReceiptSettings s = service::read_receipt_settings();
    core::current_user_number = "201200000000";
    const service::ReceiptPayment payment{s.pay_way, "100", "0", "0", "0", "0", "0"};
    auto pdf = platform::make_pdf_printer(folder + "receipt.pdf");
    service::compose_and_print_receipt(s.paper_width, receipt_texts(), "201203050709", payment, s.register_number,
                                       s.drawer_flag, s.left_margin, s.top_margin, s.title_font_face,
                                       s.title_font_size, nullptr, *pdf);

    platform::PageSetup setup;
    backoffice::ReportPrintWindow::read_print_settings(setup, "", true);
    platform::PrintTable table;
    if (!table.load_template_text(backoffice::built_in_report_template())) __builtin_trap();
    for (int r = 0; r < 3; ++r) {
        table.insert_row(table.row_count() + 1);
        table.set_cell_text(table.row_count(), 1, "啤酒 12.50");
    }
    setup.print_into_file = 0;
    table.apply_page_setup(setup);
    table.print_to_pdf(folder + "report.pdf");
    return 0;
}
