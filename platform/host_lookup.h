// Looking up a server's host name with a bound on the time it may take.
//
// A name server that cannot be reached makes the system's lookup wait for
// its retries, a minute and more. The ODBC drivers look the server's name
// up themselves before their login timeout starts, so the program looks it
// up first, on a thread of its own, and gives up on the connection when no
// answer comes within the bound.
#pragma once

#include <string>

namespace platform {

enum class HostLookup { found, not_found, timed_out };

// The lookup of `host` (a name or a numeric address), waiting at most
// `timeout_ms` for the answer. A lookup that times out goes on in the
// background and its answer is dropped.
HostLookup look_up_host(const std::string& host, int timeout_ms);

// For tests: the lookup itself, giving true when the host was found (it may
// block); nullptr restores the system's.
using HostResolver = bool (*)(const std::string& host);
void set_host_resolver(HostResolver resolver);

}  // namespace platform
