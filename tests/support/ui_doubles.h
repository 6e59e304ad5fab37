// Scripted test doubles of the window-system seams. Install them with
// ScopedUiDoubles; every message box, input box, chooser, clock reading,
// delay, browser call and program exit is recorded or answered from a script.
#pragma once

#include <QDateTime>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui.h"

namespace test {

struct ShownMessage {
    std::string title;
    std::string text;
    platform::MessageIcon icon;
    platform::MessageButtons buttons;
};

class ScriptedDialogs final : public platform::Dialogs {
public:
    std::vector<ShownMessage> messages;
    // Answers for Yes/No boxes in order; when empty, the default button (as
    // one Enter would answer): Yes, No for MessageButtons::YesNoDefaultNo.
    std::deque<platform::MessageAnswer> answers;
    // Answers for input boxes in order (nullopt = cancelled); when empty, cancelled.
    std::deque<std::optional<std::string>> text_answers;
    std::deque<std::optional<double>> number_answers;
    std::deque<std::optional<std::string>> folder_answers;
    std::deque<std::optional<std::string>> file_answers;
    std::deque<std::optional<platform::FontChoice>> font_answers;
    std::vector<std::string> input_prompts;
    std::vector<std::string> input_titles;
    std::vector<bool> input_masked;

    platform::MessageAnswer message_box(QWidget*, const std::string& title, const std::string& text,
                                        platform::MessageIcon icon, platform::MessageButtons buttons) override;
    std::optional<std::string> input_text(QWidget*, const std::string& title, const std::string& prompt,
                                          const std::string& initial, bool masked) override;
    std::optional<double> input_number(QWidget*, const std::string& title, const std::string& prompt,
                                       double initial, int decimals) override;
    std::optional<std::string> choose_folder(QWidget*, const std::string& title,
                                             const std::string& start_folder) override;
    std::optional<std::string> choose_open_file(QWidget*, const std::string& title, const std::string& start_folder,
                                                const std::string& filter) override;
    std::optional<std::string> choose_save_file(QWidget*, const std::string& title, const std::string& start_folder,
                                                const std::string& filter) override;
    std::optional<platform::FontChoice> choose_font(QWidget*, const platform::FontChoice& initial) override;

    // Texts of every message shown, in order.
    std::vector<std::string> texts() const;
    const ShownMessage* last() const { return messages.empty() ? nullptr : &messages.back(); }
    void clear() { messages.clear(); }
};

class FixedClock final : public platform::Clock {
public:
    QDateTime moment = QDateTime(QDate(2012, 3, 5), QTime(14, 7, 9));
    QDateTime now() override { return moment; }
};

class RecordingSystem final : public platform::System {
public:
    std::vector<std::string> opened;
    // What open_in_browser answers (false: no browser on this machine).
    bool browser_opens = true;
    std::vector<std::pair<std::string, std::vector<std::string>>> started;
    std::vector<int> exit_codes;
    std::vector<int> delays;

    bool open_in_browser(const std::string& file_or_url) override {
        opened.push_back(file_or_url);
        return browser_opens;
    }
    bool start_program(const std::string& program, const std::vector<std::string>& arguments) override {
        started.emplace_back(program, arguments);
        return true;
    }
    void exit_program(int code) override { exit_codes.push_back(code); }
    void delay_ms(int milliseconds) override { delays.push_back(milliseconds); }
    bool exited() const { return !exit_codes.empty(); }
};

// Installs the three doubles for the lifetime of the object.
struct ScopedUiDoubles {
    ScriptedDialogs dialogs;
    FixedClock clock;
    RecordingSystem system;
    ScopedUiDoubles();
    ~ScopedUiDoubles();
};

}  // namespace test
