// Benchmark entry: a real QApplication on the offscreen platform (the window
// benchmarks create and show real windows) and the program's globals, as the
// program itself starts them.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>

#include "app/all_windows.h"
#include "core/globals.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    core::init_globals();
    app::register_all_windows();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
