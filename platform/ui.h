// Window-system seams: message and input boxes, choosers, the clock, event
// pumping, delays, external commands and program exit. Each seam has a real
// Qt implementation and can be replaced as a whole (tests install scripted
// doubles through the set_* functions).
#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace platform {

// None: a plain notice without an icon.
enum class MessageIcon { Information, Question, Exclamation, Critical, None };
// YesNoDefaultNo: 是 and 否 with 否 as the default button.
enum class MessageButtons { Ok, YesNo, YesNoDefaultNo };
enum class MessageAnswer { Ok, Yes, No };

struct FontChoice {
    std::string face;
    int size = 9;
};

// Modal boxes and choosers. A cancelled input or chooser gives std::nullopt.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual MessageAnswer message_box(QWidget* parent, const std::string& title, const std::string& text,
                                      MessageIcon icon, MessageButtons buttons) = 0;
    virtual std::optional<std::string> input_text(QWidget* parent, const std::string& title,
                                                  const std::string& prompt, const std::string& initial,
                                                  bool masked) = 0;
    virtual std::optional<double> input_number(QWidget* parent, const std::string& title,
                                               const std::string& prompt, double initial, int decimals) = 0;
    virtual std::optional<std::string> choose_folder(QWidget* parent, const std::string& title,
                                                     const std::string& start_folder) = 0;
    virtual std::optional<std::string> choose_open_file(QWidget* parent, const std::string& title,
                                                        const std::string& start_folder,
                                                        const std::string& filter) = 0;
    virtual std::optional<std::string> choose_save_file(QWidget* parent, const std::string& title,
                                                        const std::string& start_folder,
                                                        const std::string& filter) = 0;
    virtual std::optional<FontChoice> choose_font(QWidget* parent, const FontChoice& initial) = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() = 0;
};

// Processes, the browser and program exit.
class System {
public:
    virtual ~System() = default;
    // Opens a local file or a web address in the system's browser. False when
    // it could not be opened: a local file that does not exist, or no
    // browser (nor opener) to hand it to.
    virtual bool open_in_browser(const std::string& file_or_url) = 0;
    // Starts a program detached, with its arguments passed as separate words.
    virtual bool start_program(const std::string& program, const std::vector<std::string>& arguments) = 0;
    // Ends the program with the exit code. The real form does not return; a
    // test double records the call and returns, so callers return at once.
    virtual void exit_program(int code) = 0;
    // Waits the given milliseconds while window events keep running.
    virtual void delay_ms(int milliseconds) = 0;
};

Dialogs& dialogs();
Clock& clock();
System& system();
// Installs a replacement; nullptr restores the real implementation. The
// caller keeps ownership.
void set_dialogs(Dialogs* replacement);
void set_clock(Clock* replacement);
void set_system(System* replacement);

// Convenience forms over dialogs().
MessageAnswer message_box(QWidget* parent, const std::string& title, const std::string& text,
                          MessageIcon icon = MessageIcon::Information,
                          MessageButtons buttons = MessageButtons::Ok);
inline void info_box(QWidget* parent, const std::string& title, const std::string& text) {
    message_box(parent, title, text, MessageIcon::Information, MessageButtons::Ok);
}
// Yes/No question; true for Yes. default_answer: the button Enter presses
// (MessageButtons::YesNoDefaultNo when it is No).
bool ask_yes_no(QWidget* parent, const std::string& title, const std::string& text, MessageIcon icon,
                MessageAnswer default_answer = MessageAnswer::Yes);

QDateTime now();
// Lets pending window events run, except while a transaction is open on
// this thread or off the windows' thread (then it does nothing).
void process_events();
void exit_program(int code);
void delay_ms(int milliseconds);

// Lets pending window events run during a long piece of work (a list fill)
// at most once per interval: often enough for the window to stay responsive,
// seldom enough that the work is not spent on event passes, relayouts and
// repaints.
class EventPacer {
public:
    explicit EventPacer(int interval_ms = 40);
    // process_events() when the interval has passed since the pacer was made
    // or since its last pass.
    void tick();

private:
    long long started_ms_;
    int interval_ms_;
};

// Host-name conversion applied to a server name at login (pass-through).
std::string convert_host_name(const std::string& host);

// The folder of the program file, with a trailing separator. Tests may point
// it elsewhere.
std::string program_folder();
void set_program_folder(const std::string& folder);
// program_folder() + relative (relative uses "/" separators).
std::string program_path(const std::string& relative);
// The program file itself.
std::string program_file();

// Texts between std::string (UTF-8) and QString.
inline QString qs(const std::string& text) { return QString::fromStdString(text); }
inline std::string ss(const QString& text) { return text.toStdString(); }

}  // namespace platform
