// A line printer for text documents: a document name, a current font, a
// print position in tenths of a millimetre, text measuring and printing of
// lines. The real form prints through the system's default printer queue when
// there is one (through the print devices of table_printer.h, which tests
// replace), else into a PDF file; a recording form keeps what was printed
// for tests. Install a replacement with set_text_printer.
//
// The real form never waits long on the print server: a server that cannot
// be reached or does not answer within a few seconds fails the job, as
// does a queue that refuses it, stops on it or aborts it (last_error says
// why, in the operator's language).
//
// On a queue that names its own paper the lines lie inside the area of the
// paper the device prints on, their own positions (the receipt's margins)
// counted from that area's top left corner. A paper no wider than a receipt
// printer's roll (112 mm) gives a page of the roll's width and the
// receipt's own length: the lines with their top margin below them too, and
// the device's unprintable strips above and below; it is handed to the
// queue as that size. A wider paper is a sheet: the page is the paper, and
// lines below its printable area go on to further pages, each again with
// the top margin. On a queue that names no paper the page is the printed
// lines themselves: as wide as the widest line and as high as the lines,
// with the left and top margin of the lines on the other side too, so that
// a receipt printer is handed a page of the receipt's size and not a sheet
// of office paper.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct PrinterFont {
    std::string face;
    double size = 9;  // points
    bool bold = false;
    bool operator==(const PrinterFont&) const = default;
};

class TextPrinter {
public:
    virtual ~TextPrinter() = default;
    virtual void set_document_name(const std::string& name) = 0;
    virtual PrinterFont font() const = 0;
    virtual void set_font(const PrinterFont& font) = 0;
    // Starts a print job without a printer dialog; the position goes to (0, 0)
    // and the font to the printer's standing font.
    virtual bool start_document() = 0;
    // Width of the text in the current font, in tenths of a millimetre.
    virtual double text_width(const std::string& text) = 0;
    // Moves the print position; without y the vertical position stays.
    virtual void move_to(double x, std::optional<double> y = std::nullopt) = 0;
    // Prints one line at the position, then moves below it, back to the x of
    // the last move.
    virtual void print_line(const std::string& text) = 0;
    // Prints the lines of a text separated by CR LF (or LF), each like
    // print_line; a final line break adds no empty line.
    virtual void print_text(const std::string& text) = 0;
    // Ends the job and hands it to its destination; false when the job
    // failed or the printer queue refused it (last_error says why).
    virtual bool end_document() = 0;
    // The file the last job was written into; "" when it went to a printer.
    virtual std::string output_file() const { return {}; }
    // Why the last job failed; "" when it did not.
    virtual std::string last_error() const { return {}; }
};

// The printer used for receipts: the installed replacement, else the system
// printer of the program.
TextPrinter& text_printer();
// Installs a replacement; nullptr restores the system printer. The caller
// keeps ownership.
void set_text_printer(TextPrinter* replacement);

// Prints to the system's default printer queue when one exists, else to a
// PDF file receipt-<stamp>.pdf in pdf_folder (created when missing).
std::unique_ptr<TextPrinter> make_system_printer(const std::string& pdf_folder);
// As above, always into a PDF file at pdf_path.
std::unique_ptr<TextPrinter> make_pdf_printer(const std::string& pdf_path);
// Always into a PDF file receipt-<stamp>.pdf in pdf_folder, even when there
// is a printer queue.
std::unique_ptr<TextPrinter> make_pdf_folder_printer(const std::string& pdf_folder);

// Keeps every drawn line with its position and font. Widths are measured as
// half-width units: an ASCII character counts 1, any other 2, and each unit
// is (font size × unit_per_point) tenths of a millimetre wide; a line is
// (font size × line_per_point) high.
class RecordingTextPrinter final : public TextPrinter {
public:
    struct Line {
        std::string text;
        double x = 0;
        double y = 0;
        PrinterFont font;
    };
    PrinterFont standing_font{"WenQuanYi Micro Hei Mono", 9, false};
    double unit_per_point = 2.0;
    double line_per_point = 4.0;

    std::string document_name;
    std::vector<Line> lines;
    int started = 0;
    int ended = 0;
    // Not empty: end_document fails with this error, as a printer queue
    // that refuses jobs does.
    std::string refusal;

    void set_document_name(const std::string& name) override { document_name = name; }
    PrinterFont font() const override { return font_; }
    void set_font(const PrinterFont& font) override { font_ = font; }
    bool start_document() override;
    double text_width(const std::string& text) override;
    void move_to(double x, std::optional<double> y = std::nullopt) override;
    void print_line(const std::string& text) override;
    void print_text(const std::string& text) override;
    bool end_document() override;
    std::string last_error() const override { return ended > 0 ? refusal : std::string(); }

    // The texts of the lines, in order.
    std::vector<std::string> texts() const;

private:
    PrinterFont font_ = standing_font;
    double x_ = 0, y_ = 0, left_ = 0;
};

// Splits a text at CR LF or LF; a final break adds no empty line.
std::vector<std::string> split_print_lines(const std::string& text);

}  // namespace platform
