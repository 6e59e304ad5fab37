/*
 * Runs short IPP exchanges with CUPS over connections that carry a deadline. Functions that need
 * the server create a Connection on the stack, hand their requests to ask(), which takes
 * ownership, and delete the answers they get. A null answer means the exchange itself failed and
 * failure() says why, while a refusal arrives as an answer with an error status. submit() yields
 * the job number that watch_job() then follows. The counter silenced links Silence to Connection,
 * which lifts the CUPS server override just long enough to find the real server.
 */
#include "platform/print_server.h"

#include <cups/cups.h>
#include <cups/pwg.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <thread>
#include <vector>

namespace platform::print_server {

namespace {

using Clock = std::chrono::steady_clock;

// Where the print system's own look-ups go while they are silenced: a
// socket that does not exist, so that a connection fails at once.
constexpr const char* no_server = "/nonexistent/plattero-no-print-server";
// Number of living Silence objects made with needed set. Counting lets them nest: the first sets
// the override and the last removes it.
int silenced = 0;

// No password is ever asked for: the print system's own prompt would wait
// on the terminal.
const char* no_password(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

// One connection to the server with the moment its exchanges give up.
class Connection {
public:
    explicit Connection(int bound_ms = answer_bound_ms) {
        static const bool prompt_off = [] {
            cupsSetPasswordCB2(&no_password, nullptr);
            return true;
        }();
        (void)prompt_off;
        // The server named now (the environment may have changed since the
        // last exchange); a silenced thread keeps its silence afterwards.
        cupsSetServer(nullptr);
        // Copied into a string, and read before the override goes back: afterwards cupsServer()
        // would name the socket that does not exist.
        const std::string server = cupsServer();
        const int port = ippPort();
        if (silenced > 0) cupsSetServer(no_server);
        // Set before connecting, so the time spent on the connection counts against the answers
        // too.
        deadline_ = Clock::now() + std::chrono::milliseconds(bound_ms);
        int cancel = 0;
        http_ = httpConnect2(server.c_str(), port, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1, bound_ms,
                             &cancel);
        if (!http_) {
            // httpConnect2 returns null in both cases, so the clock tells them apart: a refused
            // connection fails early, while a silent server uses up the whole bound.
            failure_ = Clock::now() >= deadline_ ? Failure{Failure::no_answer, silent_text}
                                                 : Failure{Failure::unreachable, unreachable_text};
            return;
        }
        // CUPS calls keep_waiting after each 0.1 s without data, which is how closely the deadline
        // is kept. It holds this object's address, so a Connection must not be copied or moved.
        httpSetTimeout(http_, 0.1, &keep_waiting, this);
    }
    ~Connection() {
        if (http_) httpClose(http_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Sends a request (taking it over) and gives the answer, nullptr when
    // the server did not give one (failure() says why). With a file, the
    // file is the request's document.
    ipp_t* ask(ipp_t* request, const char* resource = "/", const char* file = nullptr) {
        // ask() owns the request on every path. The CUPS calls below free it themselves, so it
        // needs deleting here only when it was never sent.
        if (!http_) {
            ippDelete(request);
            return nullptr;
        }
        ipp_t* answer = file ? cupsDoFileRequest(http_, request, resource, file) : cupsDoRequest(http_, request, resource);
        if (!answer) {
            failure_ = timed_out_ ? Failure{Failure::no_answer, silent_text}
                                  : Failure{Failure::unreachable, unreachable_text};
            // Nothing more is asked on a connection that failed.
            httpClose(http_);
            // With the pointer null, open() turns false, later calls of ask() return at once and
            // the destructor does not close the connection a second time.
            http_ = nullptr;
        }
        return answer;
    }

    const Failure& failure() const { return failure_; }
    bool open() const { return http_ != nullptr; }
    Clock::time_point deadline() const { return deadline_; }
    // Gives further requests fresh time on a connection that still works; one that has failed
    // stays closed.
    void extend(int bound_ms) { deadline_ = Clock::now() + std::chrono::milliseconds(bound_ms); }

    static constexpr const char* unreachable_text = "无法连接打印服务";
    static constexpr const char* silent_text = "打印服务没有回应";

private:
    static int keep_waiting(http_t*, void* data) {
        auto* self = static_cast<Connection*>(data);
        if (Clock::now() < self->deadline_) return 1;
        self->timed_out_ = true;
        return 0;
    }

    http_t* http_ = nullptr;
    Clock::time_point deadline_;
    bool timed_out_ = false;
    Failure failure_;
};

std::string printer_uri(const std::string& queue) {
    char uri[HTTP_MAX_URI];
    // The host is part of the printer's identifier and does not choose the server contacted.
    // Encoding makes any queue name fit in a URI: "A B" ends in "/printers/A%20B".
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     queue.c_str());
    return uri;
}

ipp_t* request_for(ipp_op_t operation, const std::string& queue) {
    ipp_t* request = ippNewRequest(operation);
    // ippNewRequest has already added the charset and language, which IPP requires to come first.
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printer_uri(queue).c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    return request;
}

void ask_for(ipp_t* request, std::initializer_list<const char*> names) {
    std::vector<const char*> list(names);
    // Restricts the answer to the named attributes. They belong to the operation group, so they
    // must be added before any job attribute.
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", static_cast<int>(list.size()),
                  nullptr, list.data());
}

// The server's default queue, asked for its name.
ipp_t* default_request() {
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_DEFAULT);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ask_for(request, {"printer-name"});
    return request;
}

// The success codes form the lowest range, so this also accepts a job taken with some attributes
// ignored or substituted.
bool ok(ipp_status_t status) { return status <= IPP_STATUS_OK_EVENTS_COMPLETE; }

// What the operator is told of a queue's refusal.
std::string refusal_text(const std::string& queue, ipp_status_t status) {
    const std::string printer = "打印机“" + queue + "”";
    switch (status) {
        case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS: return printer + "不接受打印任务";
        case IPP_STATUS_ERROR_NOT_FOUND: return printer + "不存在";
        case IPP_STATUS_ERROR_FORBIDDEN:
        case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
        case IPP_STATUS_ERROR_NOT_AUTHORIZED: return "打印服务不允许向" + printer + "打印";
        case IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED: return printer + "不能打印 PDF 文件";
        case IPP_STATUS_ERROR_REQUEST_ENTITY:
        case IPP_STATUS_ERROR_REQUEST_VALUE: return printer + "无法接受这么大的打印任务";
        case IPP_STATUS_ERROR_BUSY:
        case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE: return printer + "暂时无法接受打印任务";
        default: break;
    }
    // A status with no wording of its own is shown as four hexadecimal digits, for example 0x0500.
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(status));
    return printer + "未接受打印任务（错误代码 " + code + "）";
}

// The queue named by the first "Default" line of an option file.
std::string default_in_options(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word, name;
        // A blank or one-word line leaves name empty and is skipped by the next test.
        words >> word >> name;
        if (word != "Default" || name.empty()) continue;
        return name.substr(0, name.find('/'));  // without the instance
    }
    return {};
}

std::string queue_from_settings() {
    // PRINTER=lp is the old systems' placeholder, not a queue's name.
    for (const char* variable : {"LPDEST", "PRINTER"}) {
        const char* value = std::getenv(variable);
        if (!value || !*value || (std::string(variable) == "PRINTER" && std::string(value) == "lp")) continue;
        // Cuts off an instance as well: "office/draft" gives "office". Without a slash, find()
        // gives npos and substr() keeps the whole value.
        return std::string(value).substr(0, std::string(value).find('/'));
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        if (std::string name = default_in_options(std::string(home) + "/.cups/lpoptions"); !name.empty()) return name;
    }
    // An empty variable counts as unset. A file that cannot be opened yields no line and therefore
    // "".
    const char* root = std::getenv("CUPS_SERVERROOT");
    return default_in_options(std::string(root && *root ? root : "/etc/cups") + "/lpoptions");
}

}  // namespace

std::string default_queue(Failure& failure) {
    failure = {};
    // A queue named in the settings is returned without asking the server, so it may not exist;
    // submit() reports that when it prints.
    if (std::string named = queue_from_settings(); !named.empty()) return named;
    Connection connection;
    ipp_t* answer = connection.ask(default_request());
    if (!answer) {
        failure = connection.failure();
        return {};
    }
    std::string name;
    // An error status leaves both the name and failure empty, which callers can tell from a server
    // that did not answer.
    if (ok(ippGetStatusCode(answer))) {
        if (ipp_attribute_t* a = ippFindAttribute(answer, "printer-name", IPP_TAG_NAME)) {
            // The text belongs to the answer, so it is copied before ippDelete() frees it.
            if (const char* text = ippGetString(a, 0, nullptr)) name = text;
        }
    }
    ippDelete(answer);
    return name;  // "" also when the server knows no default (not-found)
}

std::optional<QueuePaper> queue_paper(const std::string& queue, Failure& failure) {
    failure = {};
    Connection connection;
    ipp_t* request = request_for(IPP_OP_GET_PRINTER_ATTRIBUTES, queue);
    ask_for(request, {"media-col-default", "media-default", "printer-make-and-model"});
    ipp_t* answer = connection.ask(request);
    if (!answer) {
        failure = connection.failure();
        return std::nullopt;
    }
    std::optional<QueuePaper> paper;
    if (ok(ippGetStatusCode(answer))) {
        // A queue without a driver (raw) passes jobs on unchanged: it names
        // no paper, whatever its defaults say.
        ipp_attribute_t* model = ippFindAttribute(answer, "printer-make-and-model", IPP_TAG_TEXT);
        const char* model_text = model ? ippGetString(model, 0, nullptr) : nullptr;
        const bool raw = model_text && std::string(model_text).find("Raw") != std::string::npos;
        // Hundredths of a millimetre.
        int width = 0, height = 0, left = 0, right = 0, top = 0, bottom = 0;
        if (ipp_attribute_t* col = raw ? nullptr : ippFindAttribute(answer, "media-col-default", IPP_TAG_BEGIN_COLLECTION)) {
            // This collection and those inside it belong to the answer and must not be deleted
            // separately.
            ipp_t* media = ippGetCollection(col, 0);
            if (ipp_attribute_t* size = ippFindAttribute(media, "media-size", IPP_TAG_BEGIN_COLLECTION)) {
                ipp_t* dimensions = ippGetCollection(size, 0);
                if (ipp_attribute_t* x = ippFindAttribute(dimensions, "x-dimension", IPP_TAG_INTEGER)) width = ippGetInteger(x, 0);
                if (ipp_attribute_t* y = ippFindAttribute(dimensions, "y-dimension", IPP_TAG_INTEGER)) height = ippGetInteger(y, 0);
            }
            auto margin = [media](const char* name) {
                // A margin that is missing or negative counts as 0.
                ipp_attribute_t* a = ippFindAttribute(media, name, IPP_TAG_INTEGER);
                return a ? std::max(0, ippGetInteger(a, 0)) : 0;
            };
            left = margin("media-left-margin");
            right = margin("media-right-margin");
            top = margin("media-top-margin");
            bottom = margin("media-bottom-margin");
        }
        // Falls back on the paper's name when the collection gave no usable size:
        // "iso_a4_210x297mm" yields 21000 by 29700.
        if ((width <= 0 || height <= 0) && !raw) {
            // IPP_TAG_ZERO accepts any value type, as this attribute may be a keyword or a name.
            if (ipp_attribute_t* name = ippFindAttribute(answer, "media-default", IPP_TAG_ZERO)) {
                const char* keyword = ippGetString(name, 0, nullptr);
                if (pwg_media_t* media = keyword ? pwgMediaForPWG(keyword) : nullptr) {
                    width = media->width;
                    height = media->length;
                    // Margins found earlier came without a usable size, so they are not applied to
                    // this paper.
                    left = right = top = bottom = 0;
                }
            }
        }
        if (width > 0 && height > 0) {
            QueuePaper p;
            p.size = QSizeF(width / 100.0, height / 100.0);
            // Margins that leave no printable area are dropped and the whole page is used. With A4
            // and margins of 500 on every side, the rectangle below starts at (5, 5) and measures
            // 200 by 287 mm.
            if (left + right >= width || top + bottom >= height) left = right = top = bottom = 0;
            p.printable = QRectF(left / 100.0, top / 100.0, (width - left - right) / 100.0, (height - top - bottom) / 100.0);
            paper = p;
        }
    }
    ippDelete(answer);
    return paper;
}

std::string submit(const std::string& queue, const std::string& pdf_path, const std::string& title, int copies,
                   const std::string& media, int& job_id) {
    // Stays 0 when the job is refused or the answer carries no number, and watch_job() returns at
    // once for 0.
    job_id = 0;
    Connection connection;
    // Reads failure() when called, so it serves both a failed connection and a failed request.
    const auto unusable = [&] { return "打印机“" + queue + "”无法使用：" + connection.failure().text; };
    if (!connection.open()) return unusable();
    ipp_t* request = request_for(IPP_OP_PRINT_JOB, queue);
    // Operation attributes come first, since IPP wants their group complete before the job group
    // that starts with copies.
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, "application/pdf");
    ippAddInteger(request, IPP_TAG_JOB, IPP_TAG_INTEGER, "copies", std::max(1, copies));
    // With no media given, the attribute is left out and the queue's own default applies.
    if (!media.empty()) ippAddString(request, IPP_TAG_JOB, IPP_TAG_KEYWORD, "media", nullptr, media.c_str());
    ipp_t* answer = connection.ask(request, "/", pdf_path.c_str());
    if (!answer) return unusable();
    // Kept in a variable because it is still needed after the answer is deleted.
    const ipp_status_t status = ippGetStatusCode(answer);
    if (ok(status)) {
        if (ipp_attribute_t* id = ippFindAttribute(answer, "job-id", IPP_TAG_INTEGER)) job_id = ippGetInteger(id, 0);
    }
    ippDelete(answer);
    if (!ok(status)) return refusal_text(queue, status);
    return {};
}

std::string watch_job(const std::string& queue, int job_id, int bound_ms) {
    if (job_id <= 0) return {};
    // Limits the loop as a whole. The connection gets a deadline of the same length, which cuts
    // off a single answer that is slow to come.
    const auto end = Clock::now() + std::chrono::milliseconds(bound_ms);
    Connection connection(bound_ms);
    const std::string printer = "打印机“" + queue + "”";
    std::string reason;
    while (connection.open()) {
        ipp_t* request = request_for(IPP_OP_GET_JOB_ATTRIBUTES, queue);
        ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job_id);
        ask_for(request, {"job-state"});
        ipp_t* answer = connection.ask(request);
        if (!answer) return {};  // the queue has the job; nothing more is known
        ipp_attribute_t* state_attribute = ippFindAttribute(answer, "job-state", IPP_TAG_ENUM);
        // 0 is no IPP job state. It marks an answer without the attribute, for example when the
        // server no longer knows the job, and is treated below like a completed job.
        const int job_state = state_attribute ? ippGetInteger(state_attribute, 0) : 0;
        ippDelete(answer);
        if (job_state == IPP_JSTATE_COMPLETED || job_state == 0) return {};
        if (job_state == IPP_JSTATE_ABORTED) return printer + "未能打印：打印任务因打印机故障而中止";
        if (job_state == IPP_JSTATE_CANCELED) return printer + "未能打印：打印任务已被取消";
        if (job_state == IPP_JSTATE_STOPPED) {
            reason = printer + "已停止，未能打印";
            break;
        }
        // A job can stay pending on a stopped printer without its own state showing it, so the
        // printer's state is asked for as well.
        ipp_t* printer_request = request_for(IPP_OP_GET_PRINTER_ATTRIBUTES, queue);
        ask_for(printer_request, {"printer-state"});
        ipp_t* printer_answer = connection.ask(printer_request);
        if (!printer_answer) return {};
        ipp_attribute_t* printer_state = ippFindAttribute(printer_answer, "printer-state", IPP_TAG_ENUM);
        const bool stopped = printer_state && ippGetInteger(printer_state, 0) == IPP_PSTATE_STOPPED;
        ippDelete(printer_answer);
        if (stopped) {
            reason = printer + "已停止，未能打印";
            break;
        }
        if (Clock::now() >= end) {
            // A hold is reported only when the time is up, because the job may be released before
            // then.
            if (job_state != IPP_JSTATE_HELD) return {};  // waiting or printing on a queue that runs
            reason = printer + "的打印任务被挂起，未能打印";
            break;
        }
        // Spaces out the questions: with a bound of 4000 ms there are at most about 40 rounds.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Reached without a reason when the connection could not be opened and the loop never ran.
    if (reason.empty()) return {};
    // Not printed: the job is cancelled (within the bound of one more
    // answer), so that the queue does not print it later.
    connection.extend(answer_bound_ms / 3);
    // The first deadline may have passed by now, so the cancel request depends on the extension
    // above, 3000 / 3 = 1000 ms.
    ipp_t* cancel = request_for(IPP_OP_CANCEL_JOB, queue);
    ippAddInteger(cancel, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job_id);
    // The outcome is not examined: the reason is returned whether or not the server cancelled the
    // job.
    if (ipp_t* answer = connection.ask(cancel)) ippDelete(answer);
    return reason;
}

// Any answer counts, even one with an error status such as no default queue being set.
bool answers() {
    Connection connection;
    ipp_t* answer = connection.ask(default_request());
    if (!answer) return false;
    ippDelete(answer);
    return true;
}

Silence::Silence(bool needed) : active_(needed) {
    // The old count is tested, so only the step from 0 to 1 sets the override.
    if (active_ && silenced++ == 0) cupsSetServer(no_server);
}

Silence::~Silence() {
    // Passing nullptr removes the override, and CUPS works out the server anew at its next
    // look-up.
    if (active_ && --silenced == 0) cupsSetServer(nullptr);
}

}  // namespace platform::print_server
