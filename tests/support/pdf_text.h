// The text layer of a PDF file as pdftotext reads it (also word by word with
// the words' boxes), and its page size, page count and title as pdfinfo
// reads them.
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <string>
#include <vector>

namespace test {

// layout: keep the page's columns (pdftotext -layout). A failed read is a
// test failure and gives "".
inline std::string pdf_text(const std::string& path, bool layout = false) {
    QStringList arguments;
    if (layout) arguments << QStringLiteral("-layout");
    arguments << QString::fromStdString(path) << QStringLiteral("-");
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"), arguments);
    if (!reader.waitForFinished(30000) || reader.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed on " << path << ": " << reader.readAllStandardError().toStdString();
        return {};
    }
    return reader.readAllStandardOutput().toStdString();
}

// The size of the first page in millimetres; a failed read is a test
// failure and gives an empty size.
inline QSizeF pdf_page_mm(const std::string& path) {
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {QString::fromStdString(path)});
    if (!info.waitForFinished(30000) || info.exitCode() != 0) {
        ADD_FAILURE() << "pdfinfo failed on " << path;
        return {};
    }
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(text);
    if (!m.hasMatch()) {
        ADD_FAILURE() << "no page size in pdfinfo's answer: " << text.toStdString();
        return {};
    }
    return {m.captured(1).toDouble() * 25.4 / 72, m.captured(2).toDouble() * 25.4 / 72};
}

// pdfinfo's answer on the file; a failed read is a test failure and gives "".
inline QString pdf_info(const std::string& path) {
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {QString::fromStdString(path)});
    if (!info.waitForFinished(30000) || info.exitCode() != 0) {
        ADD_FAILURE() << "pdfinfo failed on " << path;
        return {};
    }
    return QString::fromUtf8(info.readAllStandardOutput());
}

inline int pdf_page_count(const std::string& path) {
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("(?m)^Pages:\\s+([0-9]+)")).match(pdf_info(path));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// The document's title ("" when it has none).
inline std::string pdf_title(const std::string& path) {
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("(?m)^Title:[ \\t]*(.*)$")).match(pdf_info(path));
    return m.hasMatch() ? m.captured(1).trimmed().toStdString() : std::string();
}

// One word of the text layer: its page (from 1) and its box on the page in
// millimetres from the page's top left corner.
struct PdfWord {
    std::string text;
    int page = 0;
    QRectF box;
};

// The words of the file in reading order (pdftotext -bbox); a failed read
// is a test failure and gives none.
inline std::vector<PdfWord> pdf_words(const std::string& path) {
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QString::fromStdString(path), QStringLiteral("-")});
    if (!reader.waitForFinished(30000) || reader.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext -bbox failed on " << path;
        return {};
    }
    const QString html = QString::fromUtf8(reader.readAllStandardOutput());
    const QRegularExpression tag(QStringLiteral(
        "<page [^>]*>|<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    std::vector<PdfWord> words;
    int page = 0;
    constexpr double mm = 25.4 / 72;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(QStringLiteral("<page"))) {
            ++page;
            continue;
        }
        const double x0 = m.captured(1).toDouble(), y0 = m.captured(2).toDouble();
        const double x1 = m.captured(3).toDouble(), y1 = m.captured(4).toDouble();
        QString text = m.captured(5);
        text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        words.push_back({text.toStdString(), page, QRectF(QPointF(x0 * mm, y0 * mm), QPointF(x1 * mm, y1 * mm))});
    }
    return words;
}

}  // namespace test
