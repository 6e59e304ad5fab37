// The program as it starts: its entry sets up the application for every
// window it opens. Run in a child process of the test binary, so that the
// entry creates the application itself as the program does, with nothing
// set up before it by the test main: an Alt+letter that no enabled mnemonic
// takes types nothing into the login window's password box.
#include "tests/core/program_start_probe.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/all_windows.h"
#include "core/login_window.h"
#include "platform/ui.h"

namespace test {

namespace {

// Where the operator's keys are typed and what the child prints of them.
constexpr const char* typed_prefix = "密码编辑框=";

// Waits for the login window to be the active modal window after its
// start-up picture has gone, then types into its password box: Alt+Q (no
// mnemonic of the window has Q) and a plain z. Prints the box's text and
// leaves the login window; the start routine then returns.
void act_on_login_window() {
    auto* poll = new QTimer(QCoreApplication::instance());
    auto splash_seen = std::make_shared<bool>(false);
    QObject::connect(poll, &QTimer::timeout, [poll, splash_seen] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        if (modal->objectName() == QStringLiteral("SplashWindow")) *splash_seen = true;
        if (!*splash_seen || modal->objectName() != QStringLiteral("LoginWindow")) return;
        if (!modal->isActiveWindow()) {
            // No window system hands the activation back here.
            modal->activateWindow();
            return;
        }
        poll->stop();
        auto* login = qobject_cast<QDialog*>(modal);
        auto* box = modal->findChild<QLineEdit*>(QStringLiteral("密码编辑框"));
        if (box) {
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Q, Qt::AltModifier);
            QTest::keyClick(box, Qt::Key_Z);
            std::printf("%s%s\n", typed_prefix, box->text().toUtf8().constData());
            std::fflush(stdout);
        }
        if (login) login->reject();
    });
    poll->start(10);
}

}  // namespace

int run_program_start(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::set_program_folder(std::getenv(program_start_folder_variable));
    return core::program_entry(argc, argv, [] {
        app::register_all_windows();
        act_on_login_window();
    });
}

}  // namespace test

namespace {

TEST(ProgramStart, AnAltLetterThatNoMnemonicTakesTypesNothingIntoTheLoginWindow) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromUtf8(test::program_start_folder_variable), folder.path());
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {});
    ASSERT_TRUE(child.waitForStarted(10000)) << child.errorString().toStdString();
    // The start-up picture alone takes two seconds; the bound is generous.
    ASSERT_TRUE(child.waitForFinished(60000)) << "the program did not end";
    const std::string output = child.readAllStandardOutput().toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << child.readAllStandardError().toStdString();
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_NE(output.find(std::string(test::typed_prefix) + "z\n"), std::string::npos) << output;
}

}  // namespace
