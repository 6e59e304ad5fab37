// Test entry: a real QApplication on the offscreen platform so that windows
// are created and driven through their controls.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "app/all_windows.h"
#include "core/globals.h"
#include "platform/controls.h"
#include "platform/database.h"
#include "platform/translations.h"
#include "tests/core/program_start_probe.h"
#include "tests/support/unprivileged_run.h"

int main(int argc, char** argv) {
    // A child run as an ordinary user (tests/support/unprivileged_run.h).
    test::drop_privileges_if_asked();
    // A child run of the program's own start (tests/core/program_start_test.cpp).
    if (std::getenv(test::program_start_folder_variable)) return test::run_program_start(argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    // As the program does at start-up.
    platform::use_c_number_format();
    platform::use_default_locale(QStringLiteral("zh_CN"));
    platform::keep_unused_mnemonics_out_of_widgets();
    QApplication::setQuitOnLastWindowClosed(false);
    core::init_globals();
    app::register_all_windows();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
