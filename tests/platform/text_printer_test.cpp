#include "platform/text_printer.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

#include "tests/support/pdf_text.h"
#include "tests/support/recording_printer.h"

namespace {

// Whatever face the receipt is printed in (the operator chooses the title's),
// the PDF's text reads back as printed, including characters that CJK faces
// draw with the glyph of a radical.
TEST(PdfTextPrinter, TextReadsBackAsPrintedInEveryFace) {
    const std::string line = "主食/米饭 现金 长城门店 Cola 3.50";
    for (const std::string face : {"", "Noto Sans CJK SC", "Noto Sans Mono CJK SC", "Noto Serif CJK SC",
                                   "WenQuanYi Micro Hei", "DejaVu Sans", "无此字体"}) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("r.pdf"));
        auto printer = platform::make_pdf_printer(path.toStdString());
        ASSERT_TRUE(printer->start_document());
        if (!face.empty()) printer->set_font({face, 12, false});
        const double width = printer->text_width(line);
        EXPECT_GT(width, 0) << face;
        printer->print_line(line);
        printer->set_font({face.empty() ? "WenQuanYi Micro Hei Mono" : face, 9, true});
        printer->print_line("合计: 41.00");
        ASSERT_TRUE(printer->end_document()) << face;
        const std::string text = test::pdf_text(path.toStdString());
        EXPECT_NE(text.find(line), std::string::npos) << face << ": " << text;
        EXPECT_NE(text.find("合计: 41.00"), std::string::npos) << face << ": " << text;
    }
}

// A queue's paper from its printable area as the queue states it: points
// from the paper's bottom left corner (left, bottom, right, top).
platform::QueuePaper paper_of(QSizeF size_mm, double left, double bottom, double right, double top) {
    constexpr double mm = 25.4 / 72;
    return {size_mm, QRectF(QPointF(left * mm, size_mm.height() - top * mm),
                            QPointF(right * mm, size_mm.height() - bottom * mm))};
}

// A receipt at the margins 2.5 mm (left) and 3 mm (top): a title line and
// `lines` numbered lines below it.
void print_receipt_lines(platform::TextPrinter& printer, int lines) {
    printer.set_document_name("打印-201203050709");
    ASSERT_TRUE(printer.start_document());
    printer.move_to(25, 30);
    printer.print_line("Receipt");
    for (int i = 1; i <= lines; ++i) printer.print_line("Line" + std::to_string(i) + " 宫保鸡丁 28.00");
}

// On a queue that names its paper the receipt lies inside the area the
// device prints on, with the receipt's margins on top of it. A roll's page
// is the roll's width and the receipt's length, handed to the queue as that
// size; a sheet is the queue's own paper, and a receipt longer than its
// printable area goes on to further pages, each starting at the top margin
// again. A queue that names no paper gets a page of the lines' size.
TEST(QueueTextPrinter, TheReceiptLiesInsideThePrintableAreaOnARollOrASheet) {
    struct Case {
        const char* what;
        std::optional<platform::QueuePaper> paper;
        int lines;
        bool roll;          // the page is as long as the receipt
        int pages;          // at least
    };
    const Case cases[] = {
        {"A4, printable 18 36 577 806 pt", paper_of({210, 297}, 18, 36, 577, 806), 20, false, 1},
        {"A4, a receipt longer than the printable area", paper_of({210, 297}, 18, 36, 577, 806), 150, false, 2},
        {"a roll of 80 x 297 mm, printable 8.5 2.8 218.3 839.2 pt", paper_of({80, 297}, 8.5, 2.8, 218.3, 839.2), 20,
         true, 1},
        {"a roll of 80 x 297 mm, printable all over", platform::QueuePaper{{80, 297}, {0, 0, 80, 297}}, 20, true, 1},
        {"a roll of 112 mm", platform::QueuePaper{{112, 297}, {3, 0, 106, 297}}, 20, true, 1},
        {"a queue naming no paper", std::nullopt, 20, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ScopedQueue queue;
        queue.devices.paper = c.paper;
        QTemporaryDir dir;
        auto printer = platform::make_system_printer(dir.path().toStdString());
        print_receipt_lines(*printer, c.lines);
        ASSERT_TRUE(printer->end_document()) << printer->last_error();
        ASSERT_EQ(queue.devices.jobs.size(), 1u);
        const test::QueueDevices::Job& job = queue.devices.jobs[0];
        const QRectF printable = c.paper ? c.paper->printable : QRectF();
        const QSizeF page = test::pdf_page_mm(job.pdf);
        const std::vector<test::PdfWord> words = test::pdf_words(job.pdf);
        ASSERT_FALSE(words.empty());
        ASSERT_EQ(words.front().text, "Receipt");
        ASSERT_EQ(words.back().text, "28.00");
        // The title's corner: the printable area's corner plus the margins.
        EXPECT_NEAR(words.front().box.left(), printable.left() + 2.5, 0.6);
        EXPECT_NEAR(words.front().box.top(), printable.top() + 3, 1.2);
        const int pages = test::pdf_page_count(job.pdf);
        EXPECT_GE(pages, c.pages);
        if (c.roll) {
            EXPECT_EQ(pages, 1);
            if (c.paper) EXPECT_NEAR(page.width(), c.paper->size.width(), 0.3);
            // As long as the receipt: its last line, the top margin again
            // below it, and the strip below the printable area.
            const double foot = c.paper ? c.paper->size.height() - printable.bottom() : 0;
            EXPECT_GT(page.height(), words.back().box.bottom() + 3 + foot - 0.5);
            EXPECT_LT(page.height(), words.back().box.bottom() + 3 + foot + 3);
            EXPECT_LT(page.height(), 150) << "not a whole roll's length";
            EXPECT_TRUE(test::custom_media_of(job.media, page)) << job.media;
        } else {
            EXPECT_NEAR(page.width(), 210, 0.5);
            EXPECT_NEAR(page.height(), 297, 0.5);
            EXPECT_EQ(job.media, "") << "the queue's own paper";
            // Nothing outside the printable area; every page's first line
            // at the top margin.
            int page_seen = 0;
            for (const test::PdfWord& word : words) {
                EXPECT_GE(word.box.left(), printable.left()) << word.text;
                EXPECT_LE(word.box.right(), printable.right()) << word.text;
                EXPECT_GE(word.box.top(), printable.top()) << word.text;
                EXPECT_LE(word.box.bottom(), printable.bottom()) << word.text << " on page " << word.page;
                if (word.page != page_seen) {
                    page_seen = word.page;
                    EXPECT_NEAR(word.box.top(), printable.top() + 3, 1.2) << word.text << " on page " << word.page;
                }
            }
            EXPECT_EQ(page_seen, pages);
        }
        // Every line is printed once.
        int numbered = 0;
        for (const test::PdfWord& word : words) numbered += word.text.rfind("Line", 0) == 0;
        EXPECT_EQ(numbered, c.lines);
    }
}

}  // namespace
