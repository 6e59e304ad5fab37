/*
 * Answers the program's dialogs from queues that a test fills beforehand, and puts the doubles in
 * place of the window-system seams. Message and input boxes are recorded before an answer is taken
 * from the front of a queue; an empty queue gives the default button or a cancel, so nothing waits
 * for a person. ScopedUiDoubles hands out the addresses of its own members, so it must outlive the
 * code that uses them.
 */
#include "tests/support/ui_doubles.h"

namespace test {

platform::MessageAnswer ScriptedDialogs::message_box(QWidget*, const std::string& title, const std::string& text,
                                                     platform::MessageIcon icon, platform::MessageButtons buttons) {
    messages.push_back({title, text, icon, buttons});
    // An Ok box takes nothing from answers, so a script holds replies for the Yes/No boxes alone.
    if (buttons == platform::MessageButtons::Ok) return platform::MessageAnswer::Ok;
    if (answers.empty())
        return buttons == platform::MessageButtons::YesNoDefaultNo ? platform::MessageAnswer::No
                                                                    : platform::MessageAnswer::Yes;
    const auto answer = answers.front();
    answers.pop_front();
    return answer;
}

namespace {
template <typename T>
std::optional<T> next(std::deque<std::optional<T>>& queue) {
    // An empty queue and a queued nullopt both read as cancelled, but the queued one is used up.
    if (queue.empty()) return std::nullopt;
    auto value = queue.front();
    queue.pop_front();
    return value;
}
}  // namespace

std::optional<std::string> ScriptedDialogs::input_text(QWidget*, const std::string& title, const std::string& prompt,
                                                       const std::string&, bool masked) {
    input_titles.push_back(title);
    input_prompts.push_back(prompt);
    input_masked.push_back(masked);
    return next(text_answers);
}

std::optional<double> ScriptedDialogs::input_number(QWidget*, const std::string& title, const std::string& prompt,
                                                    double, int) {
    input_titles.push_back(title);
    input_prompts.push_back(prompt);
    // Keeps the three input lists equally long, so one index describes one input box.
    input_masked.push_back(false);
    return next(number_answers);
}

std::optional<std::string> ScriptedDialogs::choose_folder(QWidget*, const std::string&, const std::string&) {
    return next(folder_answers);
}

std::optional<std::string> ScriptedDialogs::choose_open_file(QWidget*, const std::string&, const std::string&,
                                                             const std::string&) {
    return next(file_answers);
}

std::optional<std::string> ScriptedDialogs::choose_save_file(QWidget*, const std::string&, const std::string&,
                                                             const std::string&) {
    // Shares file_answers with choose_open_file, so a script queues both kinds in the order the
    // program asks.
    return next(file_answers);
}

std::optional<platform::FontChoice> ScriptedDialogs::choose_font(QWidget*, const platform::FontChoice&) {
    return next(font_answers);
}

std::vector<std::string> ScriptedDialogs::texts() const {
    std::vector<std::string> all;
    for (const auto& m : messages) all.push_back(m.text);
    return all;
}

ScopedUiDoubles::ScopedUiDoubles() {
    platform::set_dialogs(&dialogs);
    platform::set_clock(&clock);
    platform::set_system(&system);
}

ScopedUiDoubles::~ScopedUiDoubles() {
    platform::set_dialogs(nullptr);
    platform::set_clock(nullptr);
    platform::set_system(nullptr);
}

}  // namespace test
