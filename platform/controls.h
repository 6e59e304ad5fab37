// Small builders for the designed controls of a window: a control with its
// object name, caption and geometry in one call.
#pragma once

#include <vector>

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
QPushButton* make_button(QWidget* parent, const char* name, const char* caption, int x, int y, int w, int h);

}  // namespace platform
