#include "platform/controls.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace platform {

namespace {

// Presses its button on Enter while the button has the focus.
class EnterWhenFocused final : public QObject {
public:
    explicit EnterWhenFocused(QPushButton* button) : QObject(button), button_(button) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != button_ || event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (!enter || modifiers != Qt::NoModifier) return false;
        if (button_->isEnabled() && button_->isVisible()) button_->click();
        return true;
    }

private:
    QPushButton* button_;
};

// Before a list without a current row handles its focus-in, marks the empty
// current row as set on purpose, so that Qt does not make the first row
// current. A list that has a selection but no current row is left alone
// (marking would clear the selection).
class NoCurrentRowOnFocus final : public QObject {
public:
    explicit NoCurrentRowOnFocus(QAbstractItemView* list) : QObject(list), list_(list) {
        setObjectName(QStringLiteral("keep_without_current_row"));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != list_ || event->type() != QEvent::FocusIn) return false;
        const QItemSelectionModel* selection = list_->selectionModel();
        if (selection && !selection->currentIndex().isValid() && !selection->hasSelection())
            list_->setCurrentIndex(QModelIndex());
        return false;
    }

private:
    QAbstractItemView* list_;
};

}  // namespace

void keep_without_current_row(QAbstractItemView* list) {
    if (!list || list->findChild<QObject*>(QStringLiteral("keep_without_current_row"), Qt::FindDirectChildrenOnly))
        return;
    list->installEventFilter(new NoCurrentRowOnFocus(list));
}

void remove_list_row(QTreeWidget* list, QTreeWidgetItem* row) {
    if (!row) return;
    if (list->currentItem() == row) list->setCurrentItem(nullptr);
    delete row;
}

void clear_current_item(QComboBox* combo) {
    combo->setCurrentIndex(-1);
    if (combo->isEditable()) combo->clearEditText();
}

void take_enter_only_when_focused(QPushButton* button) {
    button->setAutoDefault(false);
    button->installEventFilter(new EnterWhenFocused(button));
}

QTreeWidget* make_list(QWidget* parent, const char* name, const std::vector<GridColumn>& columns) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QString::fromUtf8(name));
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    keep_without_current_row(list);
    QStringList titles;
    for (const GridColumn& c : columns) titles << QString::fromUtf8(c.title);
    list->setHeaderLabels(titles);
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
        if (columns[i].width == 0)
            list->setColumnHidden(i, true);
        else
            list->setColumnWidth(i, columns[i].width);
    }
    return list;
}

QLabel* make_label(QWidget* parent, const char* text, int x, int y, int w) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setGeometry(x, y + 3, w, 18);
    return label;
}

QLineEdit* make_edit(QWidget* parent, const char* name, int x, int y, int w, int h) {
    return make_edit(parent, name, "", x, y, w, h);
}

QLineEdit* make_edit(QWidget* parent, const char* name, const char* text, int x, int y, int w, int h) {
    auto* box = new QLineEdit(QString::fromUtf8(text), parent);
    box->setObjectName(QString::fromUtf8(name));
    box->setGeometry(x, y, w, h);
    return box;
}

QPushButton* make_button(QWidget* parent, const char* name, const char* caption, int x, int y, int w, int h) {
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromUtf8(name));
    button->setGeometry(x, y, w, h);
    take_enter_only_when_focused(button);
    return button;
}

}  // namespace platform
