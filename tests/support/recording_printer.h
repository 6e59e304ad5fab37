// Printer doubles: a recording text printer installed for the lifetime of
// the object, so that receipts printed through platform::text_printer() can
// be inspected; and printer queues behind the real printers (the print
// devices of platform/table_printer.h), which keep the jobs handed to them
// or refuse them.
#pragma once

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QRectF>
#include <QSizeF>
#include <QTemporaryDir>
#include <optional>
#include <string>
#include <vector>

#include "platform/table_printer.h"
#include "platform/text_printer.h"

namespace test {

struct ScopedRecordingPrinter {
    platform::RecordingTextPrinter printer;
    ScopedRecordingPrinter() { platform::set_text_printer(&printer); }
    ~ScopedRecordingPrinter() { platform::set_text_printer(nullptr); }
    ScopedRecordingPrinter(const ScopedRecordingPrinter&) = delete;
    ScopedRecordingPrinter& operator=(const ScopedRecordingPrinter&) = delete;
};

// A default printer queue named `name`. It names `paper` as its own paper
// with the area the device prints on (nullopt: none) and keeps a copy of every job it
// takes; with a refusal it takes none and answers with that text, as a
// queue that rejects jobs does. With an unreachable text the print server
// answers no look-up (as one that is down or hung); with a device failure
// a taken job is reported as not printed afterwards (as when the device
// fails on it).
struct QueueDevices final : platform::PrintDevices {
    struct Job {
        std::string queue, title, media;
        int copies = 0;
        std::string pdf;  // the kept copy of the job's file
    };
    std::string name = "收银小票机";
    std::optional<platform::QueuePaper> paper;
    std::string refusal;
    std::string unreachable;
    std::string device_failure;
    std::vector<Job> jobs;
    int refused = 0;
    int watched = 0;
    QTemporaryDir kept;

    std::string default_printer() override { return unreachable.empty() ? name : std::string(); }
    std::string lookup_failure() override { return unreachable; }
    void preview(QWidget*, QPrinter&, const std::function<void(QPrinter*)>&) override {}
    bool pre_print(QWidget*, QPrinter&) override { return true; }
    std::optional<platform::QueuePaper> queue_paper(const std::string&) override { return paper; }
    std::string submit(const std::string& queue, const std::string& pdf_path, const std::string& title, int copies,
                       const std::string& media) override {
        if (!refusal.empty()) {
            ++refused;
            return refusal;
        }
        if (!unreachable.empty()) return unreachable;
        const QString copy = kept.filePath(QString::number(jobs.size()) + QStringLiteral(".pdf"));
        QFile::copy(QString::fromStdString(pdf_path), copy);
        jobs.push_back({queue, title, media, copies, copy.toStdString()});
        return {};
    }
    std::string job_outcome(const std::string&) override {
        ++watched;
        return device_failure;
    }
};

// Installs QueueDevices for the lifetime of the object.
struct ScopedQueue {
    QueueDevices devices;
    ScopedQueue() { platform::set_print_devices(&devices); }
    ~ScopedQueue() { platform::set_print_devices(nullptr); }
    ScopedQueue(const ScopedQueue&) = delete;
    ScopedQueue& operator=(const ScopedQueue&) = delete;
};

// Whether a job's media is "Custom.<w>x<h>mm" with the page's size rounded
// up to whole millimetres (the PDF gives the page in whole points, up to
// 0.36 mm off the size the job was drawn at).
inline bool custom_media_of(const std::string& media, QSizeF page_mm) {
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Custom\\.([0-9]+)x([0-9]+)mm$")).match(QString::fromStdString(media));
    if (!m.hasMatch()) return false;
    auto fits = [](double whole, double size) { return whole >= size - 0.4 && whole < size + 1.4; };
    return fits(m.captured(1).toDouble(), page_mm.width()) && fits(m.captured(2).toDouble(), page_mm.height());
}

}  // namespace test
