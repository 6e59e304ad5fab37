// Print servers for the printing tests: the private one scripts/test.sh
// starts (PLATTERO_TEST_PRINT_SERVER, its socket; PLATTERO_TEST_PRINT_OUTPUT,
// the folder its file devices write to), one that is down (a socket nobody
// listens on) and one that is hung (it takes the connection and never
// answers). ScopedPrintServer points the print system of this process at
// one of them, with a default queue, for the object's lifetime.
#pragma once

#include <cups/cups.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace test {

// The private print server's socket, "" when the run has none.
inline std::string private_print_server() {
    const char* server = std::getenv("PLATTERO_TEST_PRINT_SERVER");
    return server ? server : "";
}
// The folder its file devices write the jobs to.
inline std::string private_print_output() {
    const char* folder = std::getenv("PLATTERO_TEST_PRINT_OUTPUT");
    return folder ? folder : "";
}

// Sets the environment's print server and default queue ("" unsets it),
// restoring both at the end.
class ScopedPrintServer {
public:
    ScopedPrintServer(const std::string& server, const std::string& queue) {
        for (const char* name : {"CUPS_SERVER", "LPDEST", "PRINTER"}) {
            const char* value = std::getenv(name);
            saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
        }
        ::setenv("CUPS_SERVER", server.c_str(), 1);
        if (queue.empty()) ::unsetenv("LPDEST");
        else ::setenv("LPDEST", queue.c_str(), 1);
        ::unsetenv("PRINTER");
    }
    ~ScopedPrintServer() {
        for (const auto& [name, value] : saved_) {
            if (value) ::setenv(name, value->c_str(), 1);
            else ::unsetenv(name);
        }
        // The print system's remembered server is the environment's again.
        cupsSetServer(nullptr);
    }
    ScopedPrintServer(const ScopedPrintServer&) = delete;
    ScopedPrintServer& operator=(const ScopedPrintServer&) = delete;

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// A server that takes connections (the system queues them) and never
// reads or answers a request.
class HungPrintServer {
public:
    HungPrintServer() {
        path_ = folder_.filePath(QStringLiteral("hung.sock")).toStdString();
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path_.copy(address.sun_path, sizeof address.sun_path - 1);
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd_, 64) != 0)
            path_.clear();
    }
    ~HungPrintServer() {
        if (fd_ >= 0) ::close(fd_);
    }
    HungPrintServer(const HungPrintServer&) = delete;
    HungPrintServer& operator=(const HungPrintServer&) = delete;
    // The socket, "" when it could not be made.
    const std::string& address() const { return path_; }

private:
    QTemporaryDir folder_;
    std::string path_;
    int fd_ = -1;
};

// A server that is down: nobody listens on its socket.
inline std::string down_print_server() { return "/nonexistent/plattero-test/cups.sock"; }

// Runs one of the print system's administration commands (cupsenable, ...)
// on the private server; false when it failed.
inline bool print_server_command(const QString& program, const QStringList& arguments) {
    QProcess command;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CUPS_SERVER"), QString::fromStdString(private_print_server()));
    command.setProcessEnvironment(environment);
    command.start(program, arguments);
    return command.waitForFinished(20000) && command.exitStatus() == QProcess::NormalExit && command.exitCode() == 0;
}

// Milliseconds since `start`.
inline long long elapsed_ms(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace test
