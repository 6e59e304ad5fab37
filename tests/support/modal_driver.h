// Drives the program's modal windows as an operator does, while their real
// exec() loops run. An operator action (a double click on the board, a key
// press) opens the first window and returns only when every window it opened
// has closed; meanwhile each step of the driver waits until its window is
// the active modal window and the active window, then acts on it with key
// and mouse events. A step may itself open further windows: later steps act
// on those while it waits.
//
// A window that does not come up (or never returns, so that the step after
// it cannot come), and a modal window that no step expects, fail the test:
// the driver then closes every open dialog, so that the run goes on instead
// of hanging.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <set>
#include <string>

class QListWidget;
class QTreeWidget;

namespace test {

class ModalDriver {
public:
    using Act = std::function<void(QWidget& window)>;

    // watchdog_ms: how long a step may wait for its window.
    explicit ModalDriver(int watchdog_ms = 15000);
    ~ModalDriver();
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;

    // Appends a step: act on the window whose object name is window_name
    // (the window's class design name, e.g. "CheckoutWindow").
    ModalDriver& on(const std::string& window_name, Act act);

    // A modal window that closes itself (the start-up picture over the
    // login window): the driver leaves it alone whenever it comes up, and
    // no step waits for it.
    ModalDriver& lets_pass(const std::string& window_name);

    // Runs the operator action with the steps acting as their windows come
    // up; afterwards a step that never ran fails the test.
    void run(const std::function<void()>& action);

    // True when the driver had to close the windows itself.
    bool gave_up() const { return gave_up_; }

private:
    struct Step {
        std::string window_name;
        Act act;
    };
    void poll();
    void give_up(const std::string& why);
    static void close_every_dialog();

    std::deque<Step> steps_;
    std::set<std::string> passing_;
    // Windows whose step has started and not yet returned.
    std::multiset<const QWidget*> busy_;
    QTimer poll_;
    QElapsedTimer since_progress_;
    int watchdog_ms_;
    int step_number_ = 0;
    bool gave_up_ = false;
    const QWidget* activation_asked_ = nullptr;
    QElapsedTimer since_activation_asked_;
};

// Operator input on the controls of a window, found by object name. A
// control that is missing fails the test and nothing is sent.
template <typename Control>
Control* control(QWidget& window, const char* name);
QWidget* find_control(QWidget& window, const char* name);

// A left click in the middle of the button.
void click(QWidget& window, const char* button);
// Types the text into the box as keys (over its selection, if any).
void type_into(QWidget& window, const char* box, const QString& text);
// Presses and releases one key in the named control.
void press(QWidget& window, const char* control_name, int key);
// Clicks or double-clicks the row of a report list whose cell in the
// column titled title holds text.
void click_row(QWidget& window, const char* list, const std::string& title, const std::string& text);
void double_click_row(QWidget& window, const char* list, const std::string& title, const std::string& text);
// Double-clicks the item of an icon or list view with this caption.
void double_click_item(QListWidget& list, const QString& caption);
// The row of the report list (column titled title = text); -1 when none.
int find_row(const QTreeWidget& list, const std::string& title, const std::string& text);

template <typename Control>
Control* control(QWidget& window, const char* name) {
    return qobject_cast<Control*>(find_control(window, name));
}

}  // namespace test
