#include "platform/controls.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTreeWidget>

namespace platform {

namespace {

// Enter or the keypad's Enter, with any modifiers.
bool is_enter(const QKeyEvent* key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }

// Presses its button on Enter while the button has the focus.
class EnterWhenFocused final : public QObject {
public:
    explicit EnterWhenFocused(QPushButton* button) : QObject(button), button_(button) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != button_ || event->type() != QEvent::KeyPress) return false;
        if (!is_plain_enter(static_cast<QKeyEvent*>(event))) return false;
        if (button_->isEnabled() && button_->isVisible()) button_->click();
        return true;
    }

private:
    QPushButton* button_;
};

// Activates the list's current row on Enter.
class ActivateOnEnter final : public QObject {
public:
    ActivateOnEnter(QAbstractItemView* list, std::function<void()> act)
        : QObject(list), list_(list), act_(std::move(act)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != list_ || event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!is_plain_enter(key)) return false;
        if (!key->isAutoRepeat() && list_->currentIndex().isValid()) {
            // The action may open a modal window or close this one; this
            // filter is not touched after it.
            const std::function<void()> act = act_;
            act();
        }
        return true;
    }

private:
    QAbstractItemView* list_;
    std::function<void()> act_;
};

// Selects the box's whole text after the click that gave it the focus.
class WholeTextOnEntry final : public QObject {
public:
    explicit WholeTextOnEntry(QLineEdit* box) : QObject(box), box_(box) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != box_) return false;
        switch (event->type()) {
        case QEvent::FocusIn: {
            // Whatever brought the focus (the window putting it there too),
            // the first click in the box enters it anew.
            entering_ = true;
            // Qt selects the text on Tab itself, but keeps a part selected
            // from before. Where the window puts the focus into a box that
            // still shows what the program wrote there, typing replaces it
            // too; a text the operator has typed is kept as it is.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                (reason != Qt::PopupFocusReason && !box_->isModified()))
                box_->selectAll();
            break;
        }
        case QEvent::FocusOut:
        case QEvent::KeyPress:
            entering_ = false;
            break;
        case QEvent::MouseButtonRelease:
            // The press placed the cursor; a drag selected a part: kept.
            if (entering_ && !box_->hasSelectedText()) box_->selectAll();
            entering_ = false;
            break;
        default:
            break;
        }
        return false;
    }

private:
    QLineEdit* box_;
    // The focus came and neither a key nor a click followed yet.
    bool entering_ = false;
};

// Swallows the key presses of Alt with a printable key (and without Ctrl or
// Meta) that the shortcuts left over. The shortcuts are tried before a key
// press is delivered, so an enabled mnemonic has taken its key already.
class UnusedMnemonicFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (!(modifiers & Qt::AltModifier) || (modifiers & (Qt::ControlModifier | Qt::MetaModifier))) return false;
        const QString text = key->text();
        return !text.isEmpty() && text.at(0).isPrint();
    }
};

// Lets an editable combo box handle Enter, then hands a copy of the key to
// the box's parent, from where it travels up to the window as Enter in an
// edit box does. Qt's combo box would otherwise keep it whenever the typed
// text names no item (and so the window's default button was not pressed).
class EnterToWindow final : public QObject {
public:
    explicit EnterToWindow(QComboBox* box) : QObject(box), box_(box) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != box_ || event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (!is_enter(key)) return false;
        if (box_->view() && box_->view()->isVisible()) return false;
        QWidget* parent = box_->parentWidget();
        if (!parent) return false;
        static_cast<QObject*>(box_)->event(event);
        QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                       static_cast<ushort>(key->count()));
        QCoreApplication::sendEvent(parent, &copy);
        event->accept();  // handed on already: the original goes no further
        return true;
    }

private:
    QComboBox* box_;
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

// Widens a column of its list when cells that come into it or change need
// more room than the column has, so that a long amount or name is shown
// whole instead of cut short with "…"; a column is never narrowed, and a
// hidden column stays hidden. Text is measured with the list's font plus the
// cell padding of the list's delegate, found once; cells with a check box,
// an icon or a font of their own are measured by the delegate itself. Of a
// large insert only the first rows are measured, as Qt's own fitting to
// contents does, so that a long report fills as fast as before.
class ColumnsFitCells final : public QObject {
public:
    static constexpr int measured_rows = 1000;

    explicit ColumnsFitCells(QTreeWidget* list) : QObject(list), list_(list) {
        setObjectName(QStringLiteral("fit_columns_to_cells"));
        QAbstractItemModel* model = list->model();
        connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent, int first, int last) {
            fit(parent, first, std::min(last, first + measured_rows - 1), 0, list_->columnCount() - 1);
        });
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& top_left, const QModelIndex& bottom_right, const QList<int>& roles) {
                    if (!roles.isEmpty() && !roles.contains(Qt::DisplayRole) && !roles.contains(Qt::CheckStateRole) &&
                        !roles.contains(Qt::DecorationRole) && !roles.contains(Qt::FontRole))
                        return;
                    fit(top_left.parent(), top_left.row(), std::min(bottom_right.row(), top_left.row() + measured_rows - 1),
                        top_left.column(), bottom_right.column());
                });
    }

private:
    void fit(const QModelIndex& parent, int first_row, int last_row, int first_column, int last_column) {
        const QAbstractItemModel* model = list_->model();
        const QFontMetrics metrics(list_->font());
        for (int c = first_column; c <= last_column; ++c) {
            if (list_->isColumnHidden(c) || list_->columnWidth(c) <= 0) continue;
            // The room a cell of column 0 loses to the root's branch.
            const int branch = c == 0 && list_->rootIsDecorated() ? list_->indentation() : 0;
            int needed = 0;
            for (int r = first_row; r <= last_row; ++r) {
                const QModelIndex index = model->index(r, c, parent);
                const QString text = index.data(Qt::DisplayRole).toString();
                const bool plain = index.data(Qt::CheckStateRole).isNull() && index.data(Qt::DecorationRole).isNull() &&
                                   index.data(Qt::FontRole).isNull();
                if (plain && text.isEmpty()) continue;
                if (plain && padding_ >= 0) {
                    const int estimate = metrics.horizontalAdvance(text) + padding_ + 1;  // 1: rounding
                    if (estimate + branch <= list_->columnWidth(c) || estimate <= needed) continue;
                }
                const int exact = cell_width(index);
                if (plain && padding_ < 0) padding_ = std::max(0, exact - metrics.horizontalAdvance(text));
                needed = std::max(needed, exact);
            }
            if (needed + branch > list_->columnWidth(c)) list_->setColumnWidth(c, needed + branch);
        }
    }

    int cell_width(const QModelIndex& index) const {
        QStyleOptionViewItem option;
        option.initFrom(list_);
        option.font = list_->font();
        return list_->itemDelegateForIndex(index)->sizeHint(option, index).width();
    }

    QTreeWidget* list_;
    // What the delegate adds to a plain text's width; -1 until measured.
    int padding_ = -1;
};

}  // namespace

void keep_unused_mnemonics_out_of_widgets() {
    static UnusedMnemonicFilter* installed = nullptr;
    if (installed || !QCoreApplication::instance()) return;
    installed = new UnusedMnemonicFilter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(installed);
}

void on_row_activated(QTreeWidget* list, std::function<void()> act) {
    QObject::connect(list, &QTreeWidget::itemDoubleClicked, list, [act](QTreeWidgetItem*, int) { act(); });
    list->installEventFilter(new ActivateOnEnter(list, std::move(act)));
}

void on_row_activated(QListWidget* list, std::function<void()> act) {
    QObject::connect(list, &QListWidget::itemDoubleClicked, list, [act](QListWidgetItem*) { act(); });
    list->installEventFilter(new ActivateOnEnter(list, std::move(act)));
}

void make_editable(QComboBox* combo) {
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
}

void make_editable_passing_enter(QComboBox* combo) {
    make_editable(combo);
    combo->installEventFilter(new EnterToWindow(combo));
}

void take_whole_text_on_entry(QLineEdit* box) { box->installEventFilter(new WholeTextOnEntry(box)); }

void focus_with_whole_text(QLineEdit* box) {
    box->setFocus();
    // Where the window is not active, its focus-in comes on activation and
    // selects the text again.
    if (box->window()->focusWidget() == box) box->selectAll();
}

bool is_plain_enter(const QKeyEvent* key) {
    return is_enter(key) && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

int virtual_key(const QKeyEvent* key) {
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return key_enter;
    case Qt::Key_Escape:
        return key_escape;
    case Qt::Key_Delete:
        return key_delete;
    default:
        break;
    }
    if (key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F12) return key_f1 + (key->key() - Qt::Key_F1);
    return 0;
}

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

void fit_columns_to_cells(QTreeWidget* list) {
    if (!list || list->findChild<QObject*>(QStringLiteral("fit_columns_to_cells"), Qt::FindDirectChildrenOnly)) return;
    new ColumnsFitCells(list);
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
    fit_columns_to_cells(list);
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
    // An edit box of the default height 24 at y 100 has its middle at 112; this label spans 103 to
    // 121 and has the same middle.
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
