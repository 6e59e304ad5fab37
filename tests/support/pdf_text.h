// The text layer of a PDF file as pdftotext reads it.
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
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

}  // namespace test
