// Small builders for the designed controls of a window (a control with its
// object name, caption and geometry in one call), and what the window's
// buttons, lists, combo boxes and edit boxes do with the keyboard and the
// mouse beyond Qt's own.
#pragma once

#include <functional>
#include <vector>

class QAbstractItemView;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace platform {

// ---------------------------------------------------------------- builders

// A column of a report-style list: its title and width; width 0 hides it.
struct GridColumn {
    const char* title;
    int width;
};

// A single-selection, read-only report-style list with titled columns,
// kept without a current row until one is made (keep_without_current_row),
// whose columns widen to show their cells whole (fit_columns_to_cells).
QTreeWidget* make_list(QWidget* parent, const char* name, const std::vector<GridColumn>& columns);
// A label whose text sits level with an edit box placed at the same y.
QLabel* make_label(QWidget* parent, const char* text, int x, int y, int w);
QLineEdit* make_edit(QWidget* parent, const char* name, int x, int y, int w, int h = 24);
QLineEdit* make_edit(QWidget* parent, const char* name, const char* text, int x, int y, int w, int h = 24);
// A push button that takes Enter only while it has the focus (see
// take_enter_only_when_focused).
QPushButton* make_button(QWidget* parent, const char* name, const char* caption, int x, int y, int w, int h);

// ---------------------------------------------------------------- buttons

// Turns off a dialog's auto-default for the button: it no longer becomes the
// button that Enter presses merely because it comes first after the focus
// (a small "…" or "+" beside a box would then take the Enter typed in the
// box). Enter presses it while it has the focus, as Space does; Enter in a
// box presses the window's default button (QPushButton::setDefault), or
// nothing when the window has none.
void take_enter_only_when_focused(QPushButton* button);

// ---------------------------------------------------------------- lists

// Runs act when the operator activates a row of the list: a double click on
// a row, or Enter (or the keypad's Enter) while the list has the focus and a
// current row. The list keeps Enter to itself, with or without a current
// row, so that it presses no default button of the window; held down, Enter
// acts once. A single click never activates, whatever the desktop's setting
// for item views.
void on_row_activated(QTreeWidget* list, std::function<void()> act);
void on_row_activated(QListWidget* list, std::function<void()> act);

// A list acts on its current row, so a row becomes current only when the
// operator picks it or the program makes it so. Qt would make the first row
// current when a list without one takes the focus by keyboard or by the
// window's activation; from this call on the list keeps no current row
// then. Calling it again for the same list changes nothing.
void keep_without_current_row(QAbstractItemView* list);

// From this call on, a column of the list widens when a cell put into it
// needs more room than the column's width (set from the window's design),
// so that amounts and names are shown whole; columns never narrow, hidden
// ones stay hidden. Calling it again for the same list changes nothing.
void fit_columns_to_cells(QTreeWidget* list);

// Takes the row out of the list and deletes it, leaving no current row when
// it was the current one (Qt would make a neighbouring row current, which
// the next action would then take).
void remove_list_row(QTreeWidget* list, QTreeWidgetItem* row);

// ---------------------------------------------------------------- combo boxes

// An editable combo box whose typed text stays text: Enter never adds it to
// the items, which hold what the program put there.
void make_editable(QComboBox* combo);

// The same, and Enter in the box goes on to its window, as from an edit box
// (the window's default button takes it, or nothing when it has none): the
// box first does with it what it does with a typed text (one that names an
// item selects it), but never keeps it, whatever the text. While the box's
// list is open, Enter picks the row there as before.
void make_editable_passing_enter(QComboBox* combo);

// Leaves the combo box without a current item (Qt makes the first item
// current when items come into an empty box); an editable box's text is
// emptied with it. No item-selected (activated) signal is raised.
void clear_current_item(QComboBox* combo);

// ---------------------------------------------------------------- edit boxes

// An amount or quantity box that shows a default: when it is entered by a
// mouse click or by Tab its whole text is selected, so that what the
// operator types replaces the default; so too when the window puts the
// focus into it while it shows what the program wrote there. Entering by a
// click is the first click since the box took the focus (by the click
// itself, or where the window put the focus) with no key typed in between;
// later clicks place the cursor as usual, and dragging selects what was
// dragged over.
void take_whole_text_on_entry(QLineEdit* box);

// Puts the focus into such a box with its whole text selected, as where the
// window puts the focus at its opening. A box that has kept the focus gets
// no focus-in, and a text the program writes into it takes the selection
// away: its text is selected here.
void focus_with_whole_text(QLineEdit* box);

// ---------------------------------------------------------------- keys

// The key numbers the windows compare key presses with: only these keys
// have one; every other key gives 0 (so that "." (Qt's 46) is not taken for
// Delete).
constexpr int key_enter = 13;
constexpr int key_escape = 27;
constexpr int key_delete = 46;
constexpr int key_f1 = 112;  // F1 to F12: 112 to 123
int virtual_key(const QKeyEvent* key);

// Enter or the keypad's Enter, without Shift, Ctrl or Alt.
bool is_plain_enter(const QKeyEvent* key);

// Installs into the running application, once: an Alt+letter (a button's or
// a label's mnemonic) that no enabled shortcut took, because its button is
// disabled or hidden, reaches no widget. Without it a text box types the
// letter ("1.00f") and a list jumps to a row starting with it.
void keep_unused_mnemonics_out_of_widgets();

}  // namespace platform
