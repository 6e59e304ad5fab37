// The program's own start, run in a child process of the test binary: the
// test main hands over to it when the variable names a program folder.
#pragma once

namespace test {

// The environment variable that holds the child's program folder.
constexpr const char* program_start_folder_variable = "PLATTERO_TEST_PROGRAM_START";

// Runs the program's entry with the program's windows and its settings from
// the folder, acts on the login window as an operator and prints what the
// password box holds afterwards; gives the entry's result.
int run_program_start(int argc, char** argv);

}  // namespace test
