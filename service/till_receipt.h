// The till receipt printed after a settled checkout: a bold, centred title
// and a body of byte-counted columns (GBK byte lengths: an ASCII character
// counts 1, a Chinese character 2) for a narrow receipt printer. Paper width,
// margins, title font, register number, way of payment and whether to print
// at all come from sysset.ini, read anew at every checkout; the title, the
// tail lines and the further lines from list_system_info; the operator and
// the payment amounts from the globals the payment dialog filled.
#pragma once

#include <QDateTime>
#include <string>

#include "platform/database.h"
#include "platform/text_printer.h"

class QTreeWidget;

namespace service {

// What the checkout window hands over besides the globals: its bill list
// (columns titled 类别, 品名, 单价, 数量, 金额, 折后), the caption of its
// receivable label, the text of its received box and its serial box.
struct ReceiptBill {
    const QTreeWidget* bill_list = nullptr;
    std::string receivable;
    std::string received;
    std::string serial;
};

// Where a receipt went.
struct ReceiptOutcome {
    bool printed = false;  // false: printing is off (prinposppa), nothing else happened
    bool refused = false;  // the printer failed or refused the job
    std::string error;     // why it was refused
    // The PDF file the receipt was written into: the printer's own file when
    // it prints into files, or the file the refused receipt was written into
    // instead (in receipts/ of the program folder); "" when it went to a
    // printer queue, or when even the file could not be written.
    std::string file;
};

// Reads the settings and, when receipt printing is on (prinposppa counts 1),
// composes and prints the receipt on the printer. A receipt the printer
// did not print (the print server could not be reached or did not answer,
// the queue refused the job, stopped on it or aborted it) is printed again
// into a PDF file in receipts/, so that it is not lost.
ReceiptOutcome print_till_receipt(platform::Database& db, const ReceiptBill& bill,
                                  platform::TextPrinter& printer = platform::text_printer());
// The lines the checkout's end adds about the receipt, each ending CR LF:
// none when it was printed on a printer (or not printed at all, by choice).
std::string receipt_notice(const ReceiptOutcome& outcome);

// The receipt's settings with its own defaults for missing keys.
struct ReceiptSettings {
    std::string register_number = "1";  // possale/comuputer
    std::string pay_way = "现金";        // possale/copaywayer
    std::string title_font_face = "宋体"; // pofonte/fontname
    int title_font_size = 9;             // pofonte/fontsize
    int print_flag = 1;                  // possale/prinposppa
    int drawer_flag = 1;                 // possale/openmonbox
    double left_margin = 0;              // popapsize/paleftsize, millimetres
    double top_margin = 0;               // popapsize/patopusize, millimetres
    int paper_width = 30;                // popapsize/pahexasize, bytes
};
// Bounds of the settings the receipt can use. A value beyond them is taken
// for damage, not intent, and the receipt uses its own default instead.
//  - Title font size: no receipt prints a title above 200 points (7 cm
//    high); sizes far beyond that bring the font engine down.
constexpr int largest_title_font_size = 200;
//  - Paper width: 1000 bytes is wider than any page, let alone a receipt;
//    every body line is built at that width, so a width of millions of
//    bytes would take gigabytes per receipt. A negative width means nothing.
constexpr int widest_paper = 1000;
//  - Margins: one metre, beyond any paper. A margin below 0 counts 0.
constexpr double widest_margin_mm = 1000;
ReceiptSettings read_receipt_settings();

struct ReceiptPayment {
    std::string pay_way;
    std::string paid;
    std::string stored_value;
    std::string voucher;
    std::string bank_card;
    std::string reduction;
    std::string change;
};

// The body text (lines ending CR LF) for a paper width of w bytes.
std::string compose_receipt_body(int width, platform::Database& db, const std::string& serial,
                                 const ReceiptPayment& payment, const std::string& register_number,
                                 const QTreeWidget* bill_list, const QDateTime& moment);

// Composes the body, then prints title and body at the margins. False when
// the printer failed or refused the job.
bool compose_and_print_receipt(int width, platform::Database& db, const std::string& serial,
                               const ReceiptPayment& payment, const std::string& register_number, int drawer_flag,
                               double left_margin, double top_margin, const std::string& title_font_face,
                               int title_font_size, const QTreeWidget* bill_list, platform::TextPrinter& printer);

// "14:07:09"
std::string format_clock_time(const QDateTime& moment);
// The cash-drawer step between the body and the end of the job.
void open_cash_drawer(int drawer_flag, platform::TextPrinter& printer);
// Byte length of a text in the GBK code page (a character GBK cannot hold
// counts 1, as its replacement "?" would).
int gbk_length(const std::string& text);

}  // namespace service
