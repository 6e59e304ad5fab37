/*
 * Puts a time limit on a blocking name lookup by running it on a detached thread while the caller
 * waits on a condition variable. The two share a heap-allocated Answer, guarded by its mutex, and
 * the thread finishes on its own if the caller has already given up.
 */
#include "platform/host_lookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

namespace {

bool system_resolver(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int result = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (found) freeaddrinfo(found);
    return result == 0;
}

std::atomic<HostResolver> resolver{&system_resolver};

// Shared by the waiting caller and the looking-up thread, which may outlive
// the caller's wait.
struct Answer {
    std::mutex mutex;
    std::condition_variable ready;
    bool done = false;
    bool found = false;
};

}  // namespace

HostLookup look_up_host(const std::string& host, int timeout_ms) {
    // A numeric address needs no name server: no thread for it (every
    // window connects through here).
    unsigned char address[sizeof(in6_addr)];
    if (inet_pton(AF_INET, host.c_str(), address) == 1 || inet_pton(AF_INET6, host.c_str(), address) == 1)
        return HostLookup::found;
    // The thread's lambda copies this pointer, so the mutex and condition variable still exist
    // when a late answer arrives after the caller timed out.
    auto answer = std::make_shared<Answer>();
    const HostResolver resolve = resolver.load();
    std::thread([answer, host, resolve] {
        const bool found = resolve(host);
        std::lock_guard lock(answer->mutex);
        answer->found = found;
        answer->done = true;
        answer->ready.notify_all();
    }).detach();
    std::unique_lock lock(answer->mutex);
    // Testing done covers an answer stored before the wait began, as well as spurious wake-ups.
    if (!answer->ready.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return answer->done; }))
        return HostLookup::timed_out;
    return answer->found ? HostLookup::found : HostLookup::not_found;
}

void set_host_resolver(HostResolver replacement) { resolver.store(replacement ? replacement : &system_resolver); }

}  // namespace platform
