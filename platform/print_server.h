// Talks with the print server (the spooler's IPP service) in bounded
// exchanges: every connection and every answer is waited for at most
// answer_bound_ms, so that a window never waits long on a server that is
// down, hung or slow. The server is the one the print system names for the
// program (its environment's server, else its client settings, else the
// local one), looked up anew at every exchange.
//
// Every text given back is in the operator's language: the server's own
// wording (or that of its command-line tools) is never shown.
#pragma once

#include <optional>
#include <string>

#include "platform/table_printer.h"

namespace platform::print_server {

// The longest wait for a connection or for one answer of the server.
constexpr int answer_bound_ms = 3000;
// The longest time a job is watched after the queue took it.
constexpr int watch_bound_ms = 4000;

// Why an exchange failed: "" when the server answered.
struct Failure {
    enum Kind { none, unreachable, no_answer } kind = none;
    std::string text;  // what the operator is told
    explicit operator bool() const { return kind != none; }
};

// The default queue: the one named by the environment (LPDEST, PRINTER),
// else the user's or the system's option files, else the server's default.
// "" when there is none, or when the server failed (see failure).
std::string default_queue(Failure& failure);

// A queue's own paper, its printable area the whole page when the queue
// does not say. nullopt when the queue names no paper of its own, or when
// the server failed (see failure).
std::optional<QueuePaper> queue_paper(const std::string& queue, Failure& failure);

// Hands the PDF file to the queue as one job. Gives the reason when the
// queue did not take it (refused, unknown, server down or silent), "" when
// it did; job_id is then the job's number.
std::string submit(const std::string& queue, const std::string& pdf_path, const std::string& title, int copies,
                   const std::string& media, int& job_id);

// Watches a job the queue took for at most `bound_ms`: gives "" when it was
// printed, or is still waiting or printing on a queue that runs when the
// time is up (or when the server stops answering meanwhile); else why it
// was not printed (the queue stopped on it or had been stopped, the job
// was held, aborted or cancelled). A job that was not printed is cancelled,
// so that it does not come out later beside the copy kept instead.
std::string watch_job(const std::string& queue, int job_id, int bound_ms = watch_bound_ms);

// Whether the server answers a short question within the bound.
bool answers();

// While an object made with `needed` lives, the print system's own look-ups
// on this thread (those of Qt's printer classes) are pointed at no server,
// so that they fail at once instead of waiting on a server that does not
// answer. The exchanges above still reach the real server.
class Silence {
public:
    explicit Silence(bool needed);
    ~Silence();
    Silence(const Silence&) = delete;
    Silence& operator=(const Silence&) = delete;

private:
    bool active_;
};

}  // namespace platform::print_server
