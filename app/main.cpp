#include "app/all_windows.h"
#include "core/login_window.h"

int main(int argc, char** argv) { return core::program_entry(argc, argv, app::register_all_windows); }
