/*
 * Turns a settled checkout into a receipt: print_till_receipt reads the settings, stops there if
 * printing is switched off, and otherwise composes a plain text body and sends it to the printer
 * below a bold title. Columns are built from spaces alone, so their alignment rests on gbk_length,
 * which counts bytes in GBK although the strings are UTF-8. The payment amounts and the operator
 * number come from globals in core, which must be filled before the call. If the printer reports
 * failure, the whole receipt is composed again for a PDF printer, and receipt_notice words the
 * outcome for the operator.
 */
#include "service/till_receipt.h"

#include <QTreeWidget>
#include <cerrno>
#include <cmath>
#include <iconv.h>

#include "core/decimal.h"
#include "core/globals.h"
#include "core/program_settings.h"
#include "core/shared_services.h"
#include "platform/ui.h"

namespace service {

using core::Decimal;

namespace {

const char* const crlf = "\r\n";
// Width of the label column of the payment lines, in bytes.
constexpr int label_column = 13;

// Zero and negative counts give an empty string. The column arithmetic below relies on this: a
// text too long for its column simply gets no padding, so callers subtract lengths without
// checking the sign.
std::string pad(long long n) { return n > 0 ? std::string(static_cast<std::size_t>(n), ' ') : std::string(); }
std::string rule(int width) { return width > 0 ? std::string(static_cast<std::size_t>(width), '-') : std::string(); }

std::string amount(const std::string& text) { return Decimal::parse(text).to_amount_text(); }


std::string system_text(platform::Database& db, const char* item) {
    return core::read_field_value(db, "list_system_info", "VULTEMALUE", "[ULTEM]=?", {item});
}

// A negative column index reads as empty text, so a column that was not located does not reach the
// row.
std::string cell(const QTreeWidgetItem* row, int column) {
    return column >= 0 ? platform::ss(row->text(column)) : std::string();
}

// label, way from byte 13, amount ending at byte w.
std::string label_line(int width, const std::string& label, const std::string& way, const Decimal& value) {
    // With width 30, the label "付款: " takes 6 bytes and gets 7 spaces, "现金" takes 4, and a 5-byte
    // amount gets 30 - 13 - 4 - 5 = 8 spaces before it, 30 bytes in all. The second gap assumes
    // that the label fills exactly 13 bytes; a longer label pushes the amount to the right by the
    // excess.
    const std::string a = value.to_amount_text();
    return label + pad(label_column - gbk_length(label)) + way +
           pad(static_cast<long long>(width) - label_column - gbk_length(way) - gbk_length(a)) + a + crlf;
}

std::string centred_line(int width, const std::string& text) {
    // At width 30 a 7-byte text gets 23 / 2 = 11 leading spaces. A text wider than the paper gives
    // a negative count and starts at the left edge, uncut.
    const long long n = (static_cast<long long>(width) - gbk_length(text)) / 2;  // truncation
    return pad(n) + text + crlf;
}

}  // namespace

// Walks the UTF-8 text one character at a time and adds up what each would take in GBK: "a现" is 4
// bytes in UTF-8 but counts 1 + 2 = 3. The converter is opened once and kept for the life of the
// process; if it cannot be opened, each multi-byte character counts 2.
int gbk_length(const std::string& text) {
    static iconv_t to_gbk = iconv_open("GBK", "UTF-8");
    int length = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        // The lead byte tells the length of the sequence. A stray continuation byte (0x80 to 0xBF)
        // is taken as a single byte, so the loop moves on even in malformed text.
        std::size_t size = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // A sequence cut off at the end of the text is shortened to the bytes left, which keeps
        // the copy below within the string.
        if (i + size > text.size()) size = text.size() - i;
        if (size == 1) {
            length += 1;
            ++i;
            continue;
        }
        // Stays 1 when the conversion fails, the width of a one-byte substitute.
        int bytes = 1;
        if (to_gbk != reinterpret_cast<iconv_t>(-1)) {
            char in_buffer[4];
            char out_buffer[8];
            std::copy(text.begin() + static_cast<long>(i), text.begin() + static_cast<long>(i + size), in_buffer);
            char* in = in_buffer;
            char* out = out_buffer;
            std::size_t in_left = size, out_left = sizeof out_buffer;
            // Puts the shared descriptor back into its initial state, so that a failed conversion
            // of an earlier character cannot affect this one.
            iconv(to_gbk, nullptr, nullptr, nullptr, nullptr);
            if (iconv(to_gbk, &in, &in_left, &out, &out_left) != static_cast<std::size_t>(-1))
                bytes = static_cast<int>(sizeof out_buffer - out_left);
        } else {
            bytes = 2;
        }
        length += bytes;
        i += size;
    }
    return length;
}

std::string format_clock_time(const QDateTime& moment) {
    return platform::ss(moment.time().toString(QStringLiteral("HH:mm:ss")));
}

ReceiptSettings read_receipt_settings() {
    // An untouched copy that supplies the fallback for values outside their bounds. Missing keys
    // are handled separately, by the third argument of read_setting, so a changed default has to
    // be changed in both places.
    const ReceiptSettings defaults;
    ReceiptSettings s;
    s.register_number = core::read_setting("possale", "comuputer", "1");
    s.pay_way = core::read_setting("possale", "copaywayer", "现金");
    s.title_font_face = core::read_setting("pofonte", "fontname", "宋体");
    s.title_font_size = core::whole_number_part(core::read_setting("pofonte", "fontsize", "9"));
    // Above the largest title size: the receipt's default size (0 and
    // negative sizes are passed on; the printer keeps its own size then).
    if (s.title_font_size > largest_title_font_size) s.title_font_size = defaults.title_font_size;
    s.print_flag = core::whole_number_part(core::read_setting("possale", "prinposppa", "1"));
    s.drawer_flag = core::whole_number_part(core::read_setting("possale", "openmonbox", "1"));
    s.left_margin = Decimal::parse(core::read_setting("popapsize", "paleftsize", "0")).to_double();
    s.top_margin = Decimal::parse(core::read_setting("popapsize", "patopusize", "0")).to_double();
    // Beyond a metre: the default margin 0. A margin below 0 would move the
    // receipt off the paper's edge (at -500 mm nothing is left on the page):
    // it counts 0.
    for (double* margin : {&s.left_margin, &s.top_margin}) {
        if (*margin > widest_margin_mm) *margin = 0;
        if (*margin < 0) *margin = 0;
    }
    s.paper_width = core::whole_number_part(core::read_setting("popapsize", "pahexasize", "30"));
    // Negative or wider than the widest paper: the default width 30 (a
    // width of 0 stays 0).
    if (s.paper_width < 0 || s.paper_width > widest_paper) s.paper_width = defaults.paper_width;
    return s;
}

std::string compose_receipt_body(int width, platform::Database& db, const std::string& serial,
                                 const ReceiptPayment& payment, const std::string& register_number,
                                 const QTreeWidget* bill_list, const QDateTime& moment) {
    const long long w = width;
    // Price, quantity and subtotal each get 3/16 of the width, rounded, and the name column takes
    // the remainder, so the four add up to the width exactly. At width 30: 5.625 rounds to 6,
    // leaving 30 - 18 = 12 for the name.
    const int c1 = static_cast<int>(std::lround(3.0 * width / 16.0));
    const int c2 = c1, c3 = c1;
    const long long c0 = w - c1 - c2 - c3;

    std::string body;
    const std::string subheading = core::read_setting("possale", "subheading", "");
    if (!subheading.empty()) body += subheading + crlf;
    body += core::current_user_number + " " + serial + crlf;
    body += core::format_shifted_date(moment) + " " + format_clock_time(moment) + crlf;
    const std::string left = "收银机: " + register_number;
    const std::string right = "收银员: " + core::current_user_number;
    body += left + pad(w - gbk_length(left) - gbk_length(right)) + right + crlf;
    body += rule(width) + crlf;
    // The constants are the GBK lengths of the headings: 9 for "货号/品名" and 4 for the others. They
    // must change along with the wording, or the headings drift off the figures below them.
    body += "货号/品名" + pad(c0 - 9) + pad(c1 - 4) + "单价" + pad(c2 - 4) + "数量" + pad(c3 - 4) + "小计" + crlf;

    Decimal quantity_sum, amount_sum, discount_sum;
    // Without a bill list no goods lines are written, but the totals and payment lines still are.
    const int rows = bill_list ? bill_list->topLevelItemCount() : 0;
    if (bill_list) {
        const int category_column = core::find_grid_column(bill_list, "类别");
        const int name_column = core::find_grid_column(bill_list, "品名");
        const int price_column = core::find_grid_column(bill_list, "单价");
        const int quantity_column = core::find_grid_column(bill_list, "数量");
        const int amount_column = core::find_grid_column(bill_list, "金额");
        const int discounted_column = core::find_grid_column(bill_list, "折后");
        for (int r = 0; r < rows; ++r) {
            const QTreeWidgetItem* row = bill_list->topLevelItem(r);
            std::string category = cell(row, category_column);
            const std::string name = cell(row, name_column);
            const std::string price = amount(cell(row, price_column));
            const std::string quantity = amount(cell(row, quantity_column));
            const std::string total = amount(cell(row, amount_column));
            quantity_sum += Decimal::parse(cell(row, quantity_column));
            amount_sum += Decimal::parse(cell(row, amount_column));
            const std::string discounted = cell(row, discounted_column);
            // Subtracts from the formatted amount, as printed on the line, while the sum above
            // takes the cell's own text. A row with 金额 20 and 折后 18 adds 2; a row with an empty 折后
            // adds nothing.
            if (!discounted.empty()) discount_sum += Decimal::parse(total) - Decimal::parse(discounted);
            // A row without a category shows its name on both sides of the slash, such as "茶/茶".
            if (category.empty()) category = name;
            const std::string name_part = category + "/" + name;
            const int quantity_length = gbk_length(quantity);
            // Centres the quantity in its column, with an odd space going to the left: in 6 bytes,
            // a 5-byte quantity gives 0.5, rounded to 1 before it and 0 after. The remainder is
            // derived from q, so the column keeps its width as long as the quantity fits.
            const long long q = std::lround((c2 - quantity_length) / 2.0);
            const long long rest = c2 - q - quantity_length;
            const std::string figures = pad(c1 - gbk_length(price)) + price + pad(q) + quantity + pad(rest) +
                                        pad(c3 - gbk_length(total)) + total;
            const int name_length = gbk_length(name_part);
            // A name longer than its column gets a line of its own, and the figures follow on the
            // next line, indented by c0 so that they stay in their columns. A name of exactly c0
            // bytes still shares the line.
            if (name_length > c0)
                body += name_part + crlf + pad(c0) + figures + crlf;
            else
                body += name_part + pad(c0 - name_length) + figures + crlf;
        }
    }
    body += rule(width) + crlf;
    // 数量 is the sum of the quantities, 件数 the number of rows: two rows of 2 and 3 give 5 and 2.
    body += "数量: " + quantity_sum.to_amount_text() + " 件数: " + Decimal(rows).to_amount_text() + crlf;
    body += "合计: " + amount_sum.to_amount_text() + crlf;

    // A joint settlement lists all four means of payment, zero amounts included; any other way of
    // payment gets one line with the paid amount.
    if (payment.pay_way != "联合结帐") {
        body += label_line(width, "付款: ", payment.pay_way, Decimal::parse(payment.paid));
    } else {
        body += payment.pay_way + ":" + crlf;
        body += label_line(width, "付款额: ", "现金", Decimal::parse(payment.paid));
        body += label_line(width, "储值卡: ", "储值卡", Decimal::parse(payment.stored_value));
        body += label_line(width, "代金券: ", "代金券", Decimal::parse(payment.voucher));
        body += label_line(width, "银行卡: ", "银行卡", Decimal::parse(payment.bank_card));
    }
    // Only an exact zero suppresses the line; a negative discount is printed too. The same holds
    // for the reduction below.
    if (!discount_sum.is_zero()) body += label_line(width, "折扣: ", "现金", discount_sum);
    const Decimal reduction = Decimal::parse(payment.reduction);
    if (!reduction.is_zero()) body += label_line(width, "优惠: ", "现金", reduction);
    body += label_line(width, "找零: ", "现金", Decimal::parse(payment.change));
    body += std::string(crlf) + crlf;

    for (const char* item : {"小票尾标一", "小票尾标二", "小票尾标三"}) {
        const std::string tail = system_text(db, item);
        if (!tail.empty()) body += centred_line(width, tail);
    }
    // The further lines in the order they were saved.
    auto others = db.query("select [VULTEMALUE] from list_system_info where [ULTEM]=? order by [ID];", {"小票其他信"});
    // The separating rule is written only when there are rows to follow, so a failed or empty
    // query leaves no trace on the receipt.
    if (others && !others->failed() && core::recordset_has_rows(*others)) {
        body += rule(width) + crlf;
        for (; !others->is_after_last(); others->move_next())
            body += centred_line(width, others->read_field("VULTEMALUE").text());
    }
    if (others) others->close_recordset();
    return body;
}

void open_cash_drawer(int drawer_flag, platform::TextPrinter& printer) {
    // A flag of 1 is where a cash drawer would be kicked open. The text
    // printer has no raw command channel and no drawer is attached, so
    // nothing is sent.
    (void)drawer_flag;
    (void)printer;
}

bool compose_and_print_receipt(int width, platform::Database& db, const std::string& serial,
                               const ReceiptPayment& payment, const std::string& register_number, int drawer_flag,
                               double left_margin, double top_margin, const std::string& title_font_face,
                               int title_font_size, const QTreeWidget* bill_list, platform::TextPrinter& printer) {
    // Title and body are complete before the print job starts, so the database reads do not take
    // place inside an open document.
    const std::string title = system_text(db, "小票主标题");
    const std::string body =
        compose_receipt_body(width, db, serial, payment, register_number, bill_list, platform::now());

    printer.set_document_name("打印-" + serial);
    const platform::PrinterFont standing = printer.font();
    printer.start_document();
    // Measured before the title font is set, because the body is printed in the standing font. The
    // title is then centred over the body's real width, not over the page.
    const double body_width = printer.text_width(pad(width));
    printer.set_font({title_font_face, static_cast<double>(title_font_size), true});
    // Millimetres become whole tenths, cut off rather than rounded: 3.27 mm gives 32.
    const double x = std::trunc(left_margin * 10);
    printer.move_to(x, std::trunc(top_margin * 10));
    if (!title.empty()) {
        const double title_width = printer.text_width(title);
        const double space_width = printer.text_width(" ");
        // The title is centred with spaces of its own font: a body of 600, a title of 200 and a
        // space of 10 give 400 / 10 / 2 = 20 spaces. A title wider than the body gives a negative
        // count and gets none.
        const long long n =
            space_width > 0 ? static_cast<long long>(std::trunc((body_width - title_width) / space_width / 2)) : 0;
        printer.print_line(pad(n) + title);
    }
    // Must come before the body is printed, or the columns would appear in the bold title font
    // instead of the one measured above.
    printer.set_font(standing);
    printer.move_to(x);
    printer.print_text(body);
    open_cash_drawer(drawer_flag, printer);
    return printer.end_document();
}

ReceiptOutcome print_till_receipt(platform::Database& db, const ReceiptBill& bill, platform::TextPrinter& printer) {
    ReceiptOutcome outcome;
    const ReceiptSettings s = read_receipt_settings();
    if (s.print_flag != 1) return outcome;
    // What was waived at the till: 100 receivable and 95 received give 5. Equal amounts give zero,
    // and the body then omits the 优惠 line.
    const std::string reduction = (Decimal::parse(bill.receivable) - Decimal::parse(bill.received)).to_plain_text();
    // Filled by position, in the field order of ReceiptPayment. The fields are all strings, so a
    // swapped pair would compile and print under the wrong label.
    const ReceiptPayment payment{s.pay_way,           core::amount_paid, core::stored_value_payment,
                                 core::voucher_payment, core::bank_card_payment, reduction,
                                 core::change_amount};
    // Each call composes the receipt afresh, so the file copy reads the database and the clock
    // again and may bear a later time than the failed print.
    auto print_on = [&](platform::TextPrinter& target, int drawer_flag) {
        return compose_and_print_receipt(s.paper_width, db, bill.serial, payment, s.register_number, drawer_flag,
                                         s.left_margin, s.top_margin, s.title_font_face, s.title_font_size,
                                         bill.bill_list, target);
    };
    // Set before the attempt: it records that printing is switched on, not that paper came out,
    // and stays true for a refused receipt.
    outcome.printed = true;
    if (print_on(printer, s.drawer_flag)) {
        outcome.file = printer.output_file();
        return outcome;
    }
    // Refused or failed: the settlement stands, so the receipt goes into a
    // file instead. The cash drawer's step is not repeated for the file.
    outcome.refused = true;
    outcome.error = printer.last_error();
    const auto file_printer = platform::make_pdf_folder_printer(platform::program_path("receipts"));
    if (print_on(*file_printer, 0)) outcome.file = file_printer->output_file();
    return outcome;
}

// Covers four cases: nothing to say, saved as a file, refused but saved as a file, and refused
// with no file either. The printer's error text is put in brackets only when there is one.
std::string receipt_notice(const ReceiptOutcome& outcome) {
    std::string notice;
    if (outcome.refused)
        notice += "小票未能打印" + (outcome.error.empty() ? std::string() : "（" + outcome.error + "）") + "。" + crlf;
    if (!outcome.file.empty())
        notice += (outcome.refused ? "小票已改为保存为文件：" : "小票已保存为文件：") + outcome.file + crlf;
    else if (outcome.refused)
        notice += std::string("小票也未能保存为文件，请检查打印机和程序文件夹中的 receipts 文件夹。") + crlf;
    return notice;
}

}  // namespace service
