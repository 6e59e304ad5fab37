/*
 * Repeats the running test in a child process of the same binary that has given up root. The
 * parent passes the user's name in an environment variable; the child's main reads it and drops to
 * that user before anything else, and the test itself can ask on which side it runs. The child's
 * merged output goes into the parent's failure messages.
 */
#include "tests/support/unprivileged_run.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdio>
#include <cstdlib>

namespace test {

namespace {

// Names the user the child drops to.
constexpr const char* user_variable = "PLATTERO_TEST_UNPRIVILEGED_USER";
constexpr const char* unprivileged_user = "nobody";

}  // namespace

bool running_as_root() { return geteuid() == 0; }

bool in_unprivileged_run() { return std::getenv(user_variable) != nullptr; }

void drop_privileges_if_asked() {
    const char* name = std::getenv(user_variable);
    if (!name) return;
    const passwd* user = getpwnam(name);
    // The order matters: once setuid has given up root, the process may no longer change its
    // groups. The last two checks also refuse a name that leads back to root's user or group.
    if (!user || setgroups(0, nullptr) != 0 || setgid(user->pw_gid) != 0 || setuid(user->pw_uid) != 0 ||
        geteuid() == 0 || getegid() == 0) {
        std::fprintf(stderr, "the test binary could not drop to the user %s\n", name);
        std::_Exit(97);
    }
    // Root's home is not the user's: caches go into the run's folder.
    const char* temp = std::getenv("TMPDIR");
    setenv("HOME", temp && *temp ? temp : "/tmp", 1);
    unsetenv("XDG_RUNTIME_DIR");
}

void run_current_test_as_unprivileged_user() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    ASSERT_NE(info, nullptr);
    const std::string name = std::string(info->test_suite_name()) + "." + info->name();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromUtf8(user_variable), QString::fromUtf8(unprivileged_user));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromStdString("--gtest_filter=" + name)});
    ASSERT_TRUE(child.waitForStarted(10000)) << child.errorString().toStdString();
    // A generous bound: the child runs a few cases of one test.
    const bool ended = child.waitForFinished(300000);
    const std::string output = child.readAll().toStdString();
    // The output is read before this check so that a run that hangs still shows how far it came.
    ASSERT_TRUE(ended) << "the run as " << unprivileged_user << " did not end\n" << output;
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(child.exitCode(), 0) << "the run as " << unprivileged_user << " failed:\n" << output;
    // Exit code 0 is not enough: GoogleTest also ends with 0 when the test was skipped or the
    // filter matched nothing.
    EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos)
        << "the run as " << unprivileged_user << " ran no test:\n" << output;
}

}  // namespace test
