// Small builders for the designed controls of a window: a control with its
// object name, caption and geometry in one call.
#pragma once

#include <vector>

class QAbstractItemView;
class QComboBox;
class QWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {

// A column of a report-style list: its title and width; width 0 hides it.
struct GridColumn {
    const char* title;
    int width;
};

// A single-selection, read-only report-style list with titled columns,
// kept without a current row until one is made (keep_without_current_row).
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

// A list acts on its current row, so a row becomes current only when the
// operator picks it or the program makes it so. Qt would make the first row
// current when a list without one takes the focus by keyboard or by the
// window's activation; from this call on the list keeps no current row
// then. Calling it again for the same list changes nothing.
void keep_without_current_row(QAbstractItemView* list);

// Takes the row out of the list and deletes it, leaving no current row when
// it was the current one (Qt would make a neighbouring row current, which
// the next action would then take).
void remove_list_row(QTreeWidget* list, QTreeWidgetItem* row);

// Leaves the combo box without a current item (Qt makes the first item
// current when items come into an empty box); an editable box's text is
// emptied with it. No item-selected (activated) signal is raised.
void clear_current_item(QComboBox* combo);

}  // namespace platform
