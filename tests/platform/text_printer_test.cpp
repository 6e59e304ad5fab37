#include "platform/text_printer.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "tests/support/pdf_text.h"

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

}  // namespace
