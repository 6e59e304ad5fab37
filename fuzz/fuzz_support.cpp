/*
 * Prepares the process once for all runs, through function-local statics, and hands each input to
 * the code under test as a real file.
 */
#include "fuzz/fuzz_support.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "platform/database.h"

namespace fuzz {

const std::string& scratch_folder() {
    static const std::string folder = [] {
        // Must precede QApplication, which reads the variable in its constructor.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication keeps references to argc and argv, so both must outlive this lambda.
        static int argc = 1;
        static char name[] = "plattero_fuzz";
        static char* argv[] = {name, nullptr};
        static QApplication* application = new QApplication(argc, argv);
        (void)application;
        platform::use_c_number_format();
        // Static, so the folder lasts until the process exits and is then removed.
        static QTemporaryDir dir;
        dir.setAutoRemove(true);
        return dir.path().toStdString() + "/";
    }();
    return folder;
}

std::string write_input(const std::string& name, const uint8_t* data, std::size_t size) {
    const std::string path = scratch_folder() + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
    return path;
}

}  // namespace fuzz
