#include "core/login_window.h"

int main(int argc, char** argv) { return core::program_entry(argc, argv); }
