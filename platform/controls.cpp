#include "platform/controls.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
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
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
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

}  // namespace

void keep_unused_mnemonics_out_of_widgets() {
    static UnusedMnemonicFilter* installed = nullptr;
    if (installed || !QCoreApplication::instance()) return;
    installed = new UnusedMnemonicFilter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(installed);
}

void take_enter_only_when_focused(QPushButton* button) {
    button->setAutoDefault(false);
    button->installEventFilter(new EnterWhenFocused(button));
}

void pass_enter_to_window(QComboBox* box) { box->installEventFilter(new EnterToWindow(box)); }

QTreeWidget* make_list(QWidget* parent, const char* name, const std::vector<GridColumn>& columns) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QString::fromUtf8(name));
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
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
