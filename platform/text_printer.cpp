#include "platform/text_printer.h"

#include <QDateTime>
#include <QDir>
#include <QFont>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>

#include "platform/pdf_fonts.h"
#include "platform/table_printer.h"
#include "platform/ui.h"

namespace platform {

namespace {

TextPrinter* replacement_printer = nullptr;

// Paper width of a PDF receipt when its lines are narrower.
constexpr double pdf_paper_width_mm = 80.0;
constexpr double pdf_edge_mm = 4.0;
// The smallest side of a page sized to its lines (a receipt without lines).
constexpr double smallest_page_mm = 10.0;
// A queue's paper no wider than this is a receipt printer's roll, cut after
// each receipt, not a sheet.
constexpr double widest_roll_mm = 112.0;
// Dots per inch of the drawn job.
constexpr int pdf_resolution = 1200;

// The face a text is drawn and measured in: the chosen face, with the plain
// CJK face as the first fallback, or the plain face alone when the chosen
// face would garble the PDF's text.
QFont to_qfont(const PrinterFont& font, const QString& text) {
    QFont qfont(qs(font.face));
    if (font.size > 0) qfont.setPointSizeF(font.size);
    qfont.setBold(font.bold);
    return readable_font(qfont, text);
}

// Collects the job's lines with their positions and draws them at the end,
// so that the page can be sized to the receipt.
class SystemTextPrinter final : public TextPrinter {
public:
    enum class Target {
        queue_or_folder,  // the default queue when one exists, else a stamped PDF file in the folder
        folder,           // a stamped PDF file in the folder
        file,             // the PDF file at the path
    };
    SystemTextPrinter(Target target, std::string location) : target_(target), location_(std::move(location)) {}

    void set_document_name(const std::string& name) override { document_name_ = name; }
    PrinterFont font() const override { return font_; }
    void set_font(const PrinterFont& font) override { font_ = font; }

    bool start_document() override {
        queue_.clear();
        output_path_.clear();
        error_.clear();
        unreachable_.clear();
        job_folder_.reset();
        if (target_ == Target::queue_or_folder) {
            queue_ = print_devices().default_printer();
            // The print server could not be asked: the job fails at its end
            // (and is drawn meanwhile, so that its lines can be measured).
            if (queue_.empty()) unreachable_ = print_devices().lookup_failure();
        }
        std::string path;
        if (!queue_.empty() || !unreachable_.empty()) {
            job_folder_ = std::make_unique<QTemporaryDir>();
            path = ss(job_folder_->filePath(QStringLiteral("receipt.pdf")));
        } else if (target_ == Target::file) {
            path = location_;
            QDir().mkpath(QFileInfo(qs(path)).absolutePath());
        } else {
            QDir().mkpath(qs(location_));
            const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
            path = ss(QDir(qs(location_)).filePath(QStringLiteral("receipt-") + stamp + QStringLiteral(".pdf")));
        }
        // Every job is drawn into a PDF file (never through the print
        // system's own printer classes, which wait on the print server
        // without a bound); a queue's job is handed to the queue from there,
        // so that its answer can be checked.
        printer_ = std::make_unique<QPdfWriter>(qs(path));
        printer_->setResolution(pdf_resolution);
        printer_->setTitle(qs(document_name_));
        if (!job_folder_) output_path_ = path;
        job_path_ = path;
        font_ = standing_font_;
        x_ = y_ = left_ = 0;
        ops_.clear();
        return true;
    }

    double text_width(const std::string& text) override {
        return to_tenths(metrics(qs(text)).metrics.horizontalAdvance(qs(text)));
    }

    void move_to(double x, std::optional<double> y) override {
        x_ = left_ = x;
        if (y) y_ = *y;
    }

    void print_line(const std::string& text) override {
        const Measured m = metrics(qs(text));
        ops_.push_back({text, x_, y_, m.font, to_tenths(m.metrics.ascent()),
                        to_tenths(m.metrics.horizontalAdvance(qs(text))), to_tenths(m.metrics.lineSpacing())});
        y_ += to_tenths(m.metrics.lineSpacing());
        x_ = left_;
    }

    void print_text(const std::string& text) override {
        for (const auto& line : split_print_lines(text)) print_line(line);
    }

    bool end_document() override {
        if (!printer_) return fail("打印任务没有开始");
        if (!unreachable_.empty()) return fail(unreachable_);
        const bool to_queue = !queue_.empty();
        const double dpi = printer_->resolution();
        auto px = [dpi](double tenths) { return tenths / 254.0 * dpi; };
        double left = 0, top = 0, right = 0, bottom = 0;
        for (std::size_t i = 0; i < ops_.size(); ++i) {
            const Op& op = ops_[i];
            left = i == 0 ? op.x : std::min(left, op.x);
            top = i == 0 ? op.y : std::min(top, op.y);
            right = std::max(right, op.x + op.width);
            bottom = std::max(bottom, op.y + op.line_spacing);
        }
        left = std::max(0.0, left);
        top = std::max(0.0, top);
        // The page in millimetres; where the lines' origin lies on it and
        // how high a page's lines may reach (tenths).
        QSizeF page;
        double origin_x = 0, origin_y = 0;
        double reach = 0;  // 0: one page, however long
        std::string media;
        std::optional<QueuePaper> paper;
        if (to_queue) {
            paper = print_devices().queue_paper(queue_);
            if (!paper) {
                if (std::string failure = print_devices().lookup_failure(); !failure.empty()) return fail(failure);
            }
        }
        if (paper && (paper->size.width() <= 0 || paper->size.height() <= 0)) paper.reset();
        if (paper) {
            // The lines lie inside the area the device prints on, their own
            // margins on top of it; an area outside the paper is the paper.
            const QRectF whole(QPointF(0, 0), paper->size);
            QRectF printable = paper->printable.intersected(whole);
            if (printable.width() <= 0 || printable.height() <= 0) printable = whole;
            origin_x = printable.left() * 10;
            origin_y = printable.top() * 10;
            if (paper->size.width() <= widest_roll_mm) {
                // A roll: the page is as long as the receipt, with the
                // device's unprintable strips above and below it and the
                // top margin of the lines again below them.
                const double foot = whole.bottom() - printable.bottom();
                page = QSizeF(paper->size.width(),
                              std::max(smallest_page_mm, printable.top() + (bottom + top) / 10.0 + foot));
                media = media_name(QPageSize(page, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
            } else {
                // A sheet: the lines go on to further pages at its printable
                // foot, each page again with the top margin of the lines.
                page = paper->size;
                reach = std::max(1.0, printable.height() * 10);
            }
        } else if (to_queue) {
            page = QSizeF(std::max(smallest_page_mm, (right + left) / 10.0),
                          std::max(smallest_page_mm, (bottom + top) / 10.0));
            media = media_name(QPageSize(page, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
        } else {
            origin_x = origin_y = pdf_edge_mm * 10;
            page = QSizeF(std::max(pdf_paper_width_mm, right / 10.0 + 2 * pdf_edge_mm),
                          std::max(40.0, bottom / 10.0 + 2 * pdf_edge_mm));
        }
        printer_->setPageLayout(QPageLayout(QPageSize(page, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                                            QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter painter;
        if (!painter.begin(printer_.get()))
            return fail(to_queue ? "无法为打印机“" + queue_ + "”准备打印任务" : "无法写入文件“" + job_path_ + "”");
        // A page's lines are drawn from page_top on (tenths, in the lines'
        // own positions), page_top lying the top margin above the first.
        double page_top = 0;
        bool first_on_page = true;
        for (const auto& op : ops_) {
            if (reach > 0 && !first_on_page && op.y - page_top + op.line_spacing > reach) {
                printer_->newPage();
                page_top = op.y - top;
            }
            first_on_page = false;
            painter.setFont(op.font);
            painter.drawText(QPointF(px(origin_x + op.x), px(origin_y + op.y - page_top + op.ascent)), qs(op.text));
        }
        const bool painted = painter.end();
        printer_.reset();
        if (!painted || !QFileInfo(qs(job_path_)).exists() || QFileInfo(qs(job_path_)).size() == 0)
            return fail(to_queue ? "无法为打印机“" + queue_ + "”准备打印任务" : "文件“" + job_path_ + "”写入失败");
        if (to_queue) {
            std::string refused = print_devices().submit(queue_, job_path_, document_name_, 1, media);
            job_folder_.reset();
            if (!refused.empty()) return fail(refused);
            // Taken; a device that fails on it (paper jam, printer off)
            // stops the queue or aborts the job a moment later.
            if (std::string failed = print_devices().job_outcome(queue_); !failed.empty()) return fail(failed);
        }
        return true;
    }

    std::string output_file() const override { return output_path_; }
    std::string last_error() const override { return error_; }

private:
    // Ends a job that failed: nothing was printed or written. The drawing
    // ends before the job's folder goes.
    bool fail(const std::string& error) {
        error_ = error;
        output_path_.clear();
        printer_.reset();
        job_folder_.reset();
        return false;
    }

    // A printed line with the face it is drawn in and its measures, taken
    // once when it is printed.
    struct Op {
        std::string text;
        double x, y;
        QFont font;
        double ascent, width, line_spacing;
    };

    // The face a text of the current font is drawn in, with its metrics on
    // the printer.
    struct Measured {
        QFont font;
        QFontMetricsF metrics;
    };
    Measured metrics(const QString& text) const {
        const QFont font = to_qfont(font_, text);
        return {font, QFontMetricsF(font, printer_.get())};
    }
    double to_tenths(double pixels) const {
        const double dpi = printer_ ? printer_->resolution() : pdf_resolution;
        return pixels / dpi * 254.0;
    }

    Target target_;
    std::string location_;
    std::string queue_;        // the queue of the job, "" into a file
    std::string job_path_;     // the PDF file the job is drawn into
    std::string output_path_;  // the file a job into a file went to
    std::string error_;
    std::unique_ptr<QTemporaryDir> job_folder_;  // holds a queue's job until it is handed over
    std::string document_name_;
    // A fixed-pitch face whose Chinese characters are two half widths wide,
    // so that byte-counted columns line up.
    PrinterFont standing_font_{ss(plain_cjk_face()), 9, false};
    PrinterFont font_ = standing_font_;
    std::string unreachable_;  // why the print server could not be asked for the queue
    std::unique_ptr<QPdfWriter> printer_;
    double x_ = 0, y_ = 0, left_ = 0;
    std::vector<Op> ops_;
};

}  // namespace

std::vector<std::string> split_print_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string current;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (c == '\n') {
            lines.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) lines.push_back(current);
    return lines;
}

TextPrinter& text_printer() {
    if (replacement_printer) return *replacement_printer;
    static std::unique_ptr<TextPrinter> system_printer;
    // The program folder may be pointed elsewhere after the first use, so the
    // system printer is made anew when its folder has changed.
    static std::string folder;
    const std::string wanted = program_path("receipts");
    if (!system_printer || folder != wanted) {
        system_printer = make_system_printer(wanted);
        folder = wanted;
    }
    return *system_printer;
}

void set_text_printer(TextPrinter* replacement) { replacement_printer = replacement; }

std::unique_ptr<TextPrinter> make_system_printer(const std::string& pdf_folder) {
    return std::make_unique<SystemTextPrinter>(SystemTextPrinter::Target::queue_or_folder, pdf_folder);
}

std::unique_ptr<TextPrinter> make_pdf_printer(const std::string& pdf_path) {
    return std::make_unique<SystemTextPrinter>(SystemTextPrinter::Target::file, pdf_path);
}

std::unique_ptr<TextPrinter> make_pdf_folder_printer(const std::string& pdf_folder) {
    return std::make_unique<SystemTextPrinter>(SystemTextPrinter::Target::folder, pdf_folder);
}

// Recording printer.

bool RecordingTextPrinter::start_document() {
    ++started;
    font_ = standing_font;
    x_ = y_ = left_ = 0;
    return true;
}

double RecordingTextPrinter::text_width(const std::string& text) {
    double units = 0;
    const QString q = qs(text);
    for (QChar c : q) {
        if (c.isLowSurrogate()) continue;
        units += c.unicode() < 0x80 ? 1 : 2;
    }
    return units * font_.size * unit_per_point;
}

void RecordingTextPrinter::move_to(double x, std::optional<double> y) {
    x_ = left_ = x;
    if (y) y_ = *y;
}

void RecordingTextPrinter::print_line(const std::string& text) {
    lines.push_back({text, x_, y_, font_});
    y_ += font_.size * line_per_point;
    x_ = left_;
}

void RecordingTextPrinter::print_text(const std::string& text) {
    for (const auto& line : split_print_lines(text)) print_line(line);
}

bool RecordingTextPrinter::end_document() {
    ++ended;
    return refusal.empty();
}

std::vector<std::string> RecordingTextPrinter::texts() const {
    std::vector<std::string> result;
    for (const auto& line : lines) result.push_back(line.text);
    return result;
}

}  // namespace platform
