// The real print devices against real print servers: the private one the
// test script starts (skipped without it), one that is down and one that
// is hung. No look-up or job waits more than a few seconds, and every
// reason is told in Chinese.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>

#include "platform/table_printer.h"
#include "tests/support/pdf_text.h"
#include "tests/support/print_server.h"

namespace {

// Every one of the server's answers is bounded; a generous upper bound.
constexpr long long few_seconds_ms = 10000;

// A one-page PDF job with a text on it.
std::string write_job(const QTemporaryDir& dir, const QString& text) {
    const QString path = dir.filePath(QStringLiteral("job.pdf"));
    QPdfWriter writer(path);
    QPainter painter(&writer);
    painter.drawText(QPointF(500, 500), text);
    painter.end();
    return path.toStdString();
}

// A reason told to the operator: no English words of the print system and
// no path of a command.
void expect_chinese_reason(const std::string& reason, const std::string& queue) {
    const QString text = QString::fromStdString(reason);
    QString rest = text;
    rest.remove(QString::fromStdString(queue));
    EXPECT_FALSE(rest.contains(QRegularExpression(QStringLiteral("[A-Za-z]{3,}")))) << reason;
    EXPECT_FALSE(rest.contains(QLatin1Char('/'))) << reason;
}

TEST(PrintServerDevices, EachQueueOfTheServerAnswersAsItIs) {
    const std::string server = test::private_print_server();
    if (server.empty()) GTEST_SKIP() << "no private print server (scripts/test.sh starts one)";
    // The failing queue stops itself on its first job: it runs again for
    // this test.
    ASSERT_TRUE(test::print_server_command(QStringLiteral("cupsenable"), {QStringLiteral("plattero-failing")}));
    struct Case {
        const char* queue;
        const char* refusal;  // in what submit gives; "" taken
        const char* outcome;  // in what job_outcome gives; "" printed
    };
    const Case cases[] = {
        {"plattero-raw", "", ""},
        {"plattero-rejecting", "不接受打印任务", ""},
        {"plattero-no-such-queue", "不存在", ""},
        {"plattero-stopped", "", "已停止"},
        {"plattero-failing", "", "已停止"},
        {"plattero-aborting", "", "中止"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string job = write_job(dir, QStringLiteral("plattero test job"));
    const std::string written = test::private_print_output() + "/raw.pdf";
    QFile::remove(QString::fromStdString(written));
    test::ScopedPrintServer scoped(server, "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.queue);
        const auto start = std::chrono::steady_clock::now();
        const std::string refused = platform::print_devices().submit(c.queue, job, "测试", 1, "");
        if (*c.refusal) {
            EXPECT_NE(refused.find(c.refusal), std::string::npos) << refused;
            EXPECT_NE(refused.find(c.queue), std::string::npos) << refused;
            expect_chinese_reason(refused, c.queue);
            continue;
        }
        ASSERT_EQ(refused, "");
        const std::string outcome = platform::print_devices().job_outcome(c.queue);
        EXPECT_LT(test::elapsed_ms(start), few_seconds_ms);
        if (*c.outcome) {
            EXPECT_NE(outcome.find(c.outcome), std::string::npos) << outcome;
            expect_chinese_reason(outcome, c.queue);
        } else {
            EXPECT_EQ(outcome, "");
        }
    }
    // The job the raw queue printed is the PDF handed to it.
    EXPECT_NE(test::pdf_text(written).find("plattero test job"), std::string::npos);
    // The jobs that were not printed were taken back: none is left waiting.
    QProcess jobs;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CUPS_SERVER"), QString::fromStdString(server));
    jobs.setProcessEnvironment(environment);
    jobs.start(QStringLiteral("lpstat"), {QStringLiteral("-o")});
    ASSERT_TRUE(jobs.waitForFinished(20000));
    EXPECT_EQ(jobs.readAllStandardOutput().trimmed().toStdString(), "");
}

TEST(PrintServerDevices, TheQueuesPaperIsItsDriversWithThePrintableArea) {
    const std::string server = test::private_print_server();
    if (server.empty()) GTEST_SKIP() << "no private print server (scripts/test.sh starts one)";
    test::ScopedPrintServer scoped(server, "");
    const auto a4 = platform::print_devices().queue_paper("plattero-a4");
    ASSERT_TRUE(a4.has_value());
    EXPECT_NEAR(a4->size.width(), 210, 0.5);
    EXPECT_NEAR(a4->size.height(), 297, 0.5);
    // "18 36 577 806" points from the bottom left corner.
    EXPECT_NEAR(a4->printable.left(), 18 * 25.4 / 72, 0.1);
    EXPECT_NEAR(a4->printable.top(), (842 - 806) * 25.4 / 72, 0.1);
    EXPECT_NEAR(a4->printable.right(), 577 * 25.4 / 72, 0.1);
    EXPECT_NEAR(a4->printable.bottom(), (842 - 36) * 25.4 / 72, 0.1);
    const auto roll = platform::print_devices().queue_paper("plattero-roll");
    ASSERT_TRUE(roll.has_value());
    EXPECT_NEAR(roll->size.width(), 80, 0.5);
    EXPECT_NEAR(roll->size.height(), 297, 0.5);
    EXPECT_NEAR(roll->printable.width(), 80, 0.5);
    EXPECT_FALSE(platform::print_devices().queue_paper("plattero-raw").has_value()) << "a raw queue names no paper";
    EXPECT_EQ(platform::print_devices().lookup_failure(), "");
}

// A server that is down or hung: every look-up and every job gives up
// within a few seconds, with the reason.
TEST(PrintServerDevices, AServerThatIsDownOrHungIsGivenUpOnWithTheReason) {
    test::HungPrintServer hung;
    ASSERT_FALSE(hung.address().empty());
    struct Case {
        const char* what;
        std::string server;
        const char* reason;
    };
    const Case cases[] = {
        {"down", test::down_print_server(), "无法连接打印服务"},
        {"hung", hung.address(), "打印服务没有回应"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string job = write_job(dir, QStringLiteral("job"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ScopedPrintServer scoped(c.server, "");
        platform::PrintDevices& devices = platform::print_devices();
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(devices.default_printer(), "");
        EXPECT_NE(devices.lookup_failure().find(c.reason), std::string::npos) << devices.lookup_failure();
        EXPECT_LT(test::elapsed_ms(start), few_seconds_ms);
        start = std::chrono::steady_clock::now();
        EXPECT_FALSE(devices.queue_paper("收银小票机").has_value());
        EXPECT_NE(devices.lookup_failure().find(c.reason), std::string::npos) << devices.lookup_failure();
        EXPECT_LT(test::elapsed_ms(start), few_seconds_ms);
        start = std::chrono::steady_clock::now();
        const std::string refused = devices.submit("收银小票机", job, "测试", 1, "");
        EXPECT_NE(refused.find(c.reason), std::string::npos) << refused;
        expect_chinese_reason(refused, "收银小票机");
        EXPECT_LT(test::elapsed_ms(start), few_seconds_ms);
    }
}

// A report printed while the server hangs: the window's printing gives up
// within a few seconds (Qt's own printer classes included) with the reason.
TEST(PrintServerDevices, AReportOnAHungServerGivesUpWithTheReason) {
    test::HungPrintServer hung;
    ASSERT_FALSE(hung.address().empty());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    platform::PrintTable table;
    ASSERT_TRUE(table.load_template_text("grd 1\nrow 60 | a | b |\n"));
    struct Case {
        const char* what;
        bool into_file;
        const char* reason;  // "" printed
    };
    const Case cases[] = {{"on the default queue", false, "打印服务没有回应"}, {"into a file", true, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::PageSetup setup;
        setup.print_into_file = c.into_file ? 1 : 0;
        setup.file_name = dir.filePath(QStringLiteral("report.pdf")).toStdString();
        table.apply_page_setup(setup);
        test::ScopedPrintServer scoped(hung.address(), "");
        const auto start = std::chrono::steady_clock::now();
        const std::string error = table.print(nullptr, false);
        EXPECT_LT(test::elapsed_ms(start), few_seconds_ms);
        if (*c.reason) EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        else EXPECT_EQ(error, "");
    }
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("report.pdf"))));
}

}  // namespace
