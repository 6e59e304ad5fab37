// Cases that need an ordinary user (file permissions do not bind root): when
// the suite runs as root, as it does in CI, the test runs them once more in a
// child process of the test binary that has dropped to the user `nobody`.
#pragma once

#include <string>

namespace test {

// True when this process runs as root: the cases of an ordinary user are
// left to run_as_unprivileged_user.
bool running_as_root();

// True in the child that run_as_unprivileged_user starts: there only the
// cases of an ordinary user run.
bool in_unprivileged_run();

// Runs the current test again in a child process as `nobody` and fails the
// test when the child's run fails or runs nothing. The child reaches what
// the test binary reaches: the run's TMPDIR must be writable for everyone
// (scripts/test.sh makes it so), the database servers are reached by TCP.
void run_current_test_as_unprivileged_user();

// Called first by the test main: in that child, drops root's user, group
// and supplementary groups for those of `nobody`; the process ends at once
// when that fails.
void drop_privileges_if_asked();

}  // namespace test
