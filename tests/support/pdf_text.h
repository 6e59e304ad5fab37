// The text layer of a PDF file as pdftotext reads it, and its page size
// as pdfinfo reads it.
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <string>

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

}  // namespace test
