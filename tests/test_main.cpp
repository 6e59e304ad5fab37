// Test entry: a real QApplication on the offscreen platform so that windows
// are created and driven through their controls.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "core/globals.h"
#include "core/window_registry.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    core::init_globals();
    core::register_all_windows();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
