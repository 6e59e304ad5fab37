#include "tests/support/modal_driver.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>

#include "core/shared_services.h"

namespace test {

namespace {

// How often the driver looks for the active modal window.
constexpr int poll_interval_ms = 5;
// How long the driver waits for an activation it asked for before it asks
// again.
constexpr int reactivation_ms = 200;
// How long an item view may take to lay out a row the operator wants.
constexpr int layout_wait_ms = 5000;

std::string name_of(const QWidget* window) {
    return window ? window->objectName().toStdString() : std::string("(none)");
}

// Where the row or item is shown in the view's viewport, once laid out.
QPoint centre_of(QAbstractItemView& view, const QModelIndex& index) {
    view.scrollTo(index);
    QRect rect;
    const bool shown = QTest::qWaitFor(
        [&] {
            rect = view.visualRect(index);
            return rect.isValid() && view.viewport()->rect().contains(rect.center());
        },
        layout_wait_ms);
    EXPECT_TRUE(shown) << "row not shown in " << name_of(&view);
    return rect.center();
}

// A double click as the window system delivers it: press, release, then the
// second press as a double click, and its release.
void double_click_at(QWidget* target, QPoint position) {
    QTest::mousePress(target, Qt::LeftButton, {}, position);
    QTest::mouseRelease(target, Qt::LeftButton, {}, position);
    QTest::mouseDClick(target, Qt::LeftButton, {}, position);
    QTest::mouseRelease(target, Qt::LeftButton, {}, position);
}

QTreeWidget* report_list(QWidget& window, const char* name) { return control<QTreeWidget>(window, name); }

}  // namespace

ModalDriver::ModalDriver(int watchdog_ms) : watchdog_ms_(watchdog_ms) {
    poll_.setInterval(poll_interval_ms);
    QObject::connect(&poll_, &QTimer::timeout, [this] { poll(); });
}

ModalDriver::~ModalDriver() { poll_.stop(); }

ModalDriver& ModalDriver::on(const std::string& window_name, Act act) {
    steps_.push_back({window_name, std::move(act)});
    return *this;
}

ModalDriver& ModalDriver::lets_pass(const std::string& window_name) {
    passing_.insert(window_name);
    return *this;
}

void ModalDriver::run(const std::function<void()>& action) {
    since_progress_.start();
    poll_.start();
    action();
    poll_.stop();
    if (!gave_up_ && !steps_.empty())
        ADD_FAILURE() << "step " << step_number_ + 1 << " (" << steps_.front().window_name
                      << ") never ran: the operator action returned before its window came up";
}

void ModalDriver::poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (gave_up_) {
        // Windows that the unwinding code still opens are closed as they come.
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
        return;
    }
    if (modal && passing_.count(name_of(modal)) > 0) return;
    const bool acting_on_it = modal && busy_.count(modal) > 0;
    if (modal && !acting_on_it) {
        if (steps_.empty() || modal->objectName() != QString::fromStdString(steps_.front().window_name)) {
            give_up("the modal window " + name_of(modal) + " came up while " +
                    (steps_.empty() ? std::string("no step was left")
                                    : "step " + std::to_string(step_number_ + 1) + " waited for " +
                                          steps_.front().window_name));
            return;
        }
        if (!modal->isActiveWindow()) {
            // A window system hands the activation back to the window under
            // a closed dialog; where none does it, the driver asks for it.
            // Asked again after a while: a window that closed itself over
            // it in between (the start-up picture) took the activation along.
            if (activation_asked_ != modal || since_activation_asked_.elapsed() > reactivation_ms) {
                activation_asked_ = modal;
                since_activation_asked_.restart();
                modal->activateWindow();
            }
        } else {
            Step step = std::move(steps_.front());
            steps_.pop_front();
            ++step_number_;
            activation_asked_ = nullptr;
            busy_.insert(modal);
            since_progress_.restart();
            // The act runs from an event of its own, so that this poll goes
            // on while the act waits in a window it opened.
            QTimer::singleShot(0, &poll_, [this, window = QPointer<QWidget>(modal), raw = modal,
                                           act = std::move(step.act)] {
                if (window) act(*window);
                busy_.erase(busy_.find(raw));
                since_progress_.restart();
            });
            return;
        }
    }
    if (since_progress_.elapsed() > watchdog_ms_) {
        const std::string state =
            acting_on_it ? "the active modal window " + name_of(modal) +
                               " still waits for an earlier step, which never returned from a window it opened"
                         : "the active modal window is " + name_of(modal);
        give_up(steps_.empty() ? "the windows did not close after the last step (" + state + ")"
                               : "step " + std::to_string(step_number_ + 1) + ": " + steps_.front().window_name +
                                     " did not come up (" + state + ")");
    }
}

void ModalDriver::give_up(const std::string& why) {
    ADD_FAILURE() << "modal driver: " << why << "; closing every window";
    gave_up_ = true;
    steps_.clear();
    close_every_dialog();
}

void ModalDriver::close_every_dialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (!dialog || !dialog->testAttribute(Qt::WA_ShowModal)) continue;
        // A dialog hidden behind QDialog's back still runs its exec() loop,
        // which QDialog ends only when it hides a shown dialog.
        if (dialog->isHidden()) dialog->show();
        dialog->reject();
    }
}

// ---------------------------------------------------------------- operator input

QWidget* find_control(QWidget& window, const char* name) {
    QWidget* found = window.findChild<QWidget*>(QString::fromUtf8(name));
    if (!found) ADD_FAILURE() << "no control " << name << " in " << name_of(&window);
    return found;
}

void click(QWidget& window, const char* button) {
    auto* target = control<QAbstractButton>(window, button);
    if (!target) return;
    EXPECT_TRUE(target->isVisible() && target->isEnabled()) << button << " cannot be clicked";
    QTest::mouseClick(target, Qt::LeftButton);
}

void type_into(QWidget& window, const char* box, const QString& text) {
    if (QWidget* target = find_control(window, box)) QTest::keyClicks(target, text);
}

void press(QWidget& window, const char* control_name, int key) {
    if (QWidget* target = find_control(window, control_name)) QTest::keyClick(target, static_cast<Qt::Key>(key));
}

int find_row(const QTreeWidget& list, const std::string& title, const std::string& text) {
    const int column = core::find_grid_column(&list, title);
    if (column < 0) return -1;
    for (int row = 0; row < list.topLevelItemCount(); ++row)
        if (list.topLevelItem(row)->text(column).toStdString() == text) return row;
    return -1;
}

namespace {

// The viewport of the report list and where its row (column titled title =
// text) is shown in it; false, with the test failed, when there is none.
bool locate_row(QWidget& window, const char* list, const std::string& title, const std::string& text,
                QWidget*& viewport, QPoint& at) {
    QTreeWidget* view = report_list(window, list);
    if (!view) return false;
    const int row = find_row(*view, title, text);
    if (row < 0) {
        ADD_FAILURE() << "no row " << text << " in " << list;
        return false;
    }
    at = centre_of(*view, view->model()->index(row, 0));
    viewport = view->viewport();
    return true;
}

}  // namespace

void click_row(QWidget& window, const char* list, const std::string& title, const std::string& text) {
    QWidget* viewport = nullptr;
    QPoint at;
    if (locate_row(window, list, title, text, viewport, at)) QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
}

void double_click_row(QWidget& window, const char* list, const std::string& title, const std::string& text) {
    QWidget* viewport = nullptr;
    QPoint at;
    if (locate_row(window, list, title, text, viewport, at)) double_click_at(viewport, at);
}

void double_click_item(QListWidget& list, const QString& caption) {
    const QList<QListWidgetItem*> found = list.findItems(caption, Qt::MatchExactly);
    if (found.isEmpty()) {
        ADD_FAILURE() << "no item " << caption.toStdString() << " in " << name_of(&list);
        return;
    }
    double_click_at(list.viewport(), centre_of(list, list.indexFromItem(found.front())));
}

}  // namespace test
