// Small builders for the designed controls of a window: a control with its
// object name, caption and geometry in one call.
#pragma once

#include <vector>

class QComboBox;
class QWidget;
class QTreeWidget;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {

// A column of a report-style list: its title and width; width 0 hides it.
struct GridColumn {
    const char* title;
    int width;
};

// A single-selection, read-only report-style list with titled columns.
QTreeWidget* make_list(QWidget* parent, const char* name, const std::vector<GridColumn>& columns);
// A label whose text sits level with an edit box placed at the same y.
QLabel* make_label(QWidget* parent, const char* text, int x, int y, int w);
QLineEdit* make_edit(QWidget* parent, const char* name, int x, int y, int w, int h = 24);
QLineEdit* make_edit(QWidget* parent, const char* name, const char* text, int x, int y, int w, int h = 24);
// A push button that takes Enter only while it has the focus (see
// take_enter_only_when_focused).
QPushButton* make_button(QWidget* parent, const char* name, const char* caption, int x, int y, int w, int h);

// Turns off a dialog's auto-default for the button: it no longer becomes the
// button that Enter presses merely because it comes first after the focus
// (a small "…" or "+" beside a box would then take the Enter typed in the
// box). Enter presses it while it has the focus, as Space does; Enter in a
// box presses the window's default button (QPushButton::setDefault), or
// nothing when the window has none.
void take_enter_only_when_focused(QPushButton* button);

// Installs into the running application, once: an Alt+letter (a button's or
// a label's mnemonic) that no enabled shortcut took, because its button is
// disabled or hidden, reaches no widget. Without it a text box types the
// letter ("1.00f") and a list jumps to a row starting with it.
void keep_unused_mnemonics_out_of_widgets();

// Enter in an editable combo box goes on to its window, as from an edit box
// (the window's default button takes it, or nothing when it has none): the
// box first does with it what it does with a typed text (one that names an
// item selects it), but never keeps it, whatever the text. While the box's
// list is open, Enter picks the row there as before.
void pass_enter_to_window(QComboBox* box);

}  // namespace platform
