// The list and combo-box helpers on shown, active widgets: a list keeps no
// current row that nobody made, whichever way it takes the focus; a current
// row the program made stays; a removed current row leaves none behind; a
// column widens for a cell it cannot show whole; an amount box keeps what
// the operator typed and selects what the program wrote.
#include "platform/controls.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeWidget>
#include <functional>

#include "tests/support/window_test.h"

namespace {

// A window with a box, then a list of three rows, in the focus chain.
struct ListWindow {
    QDialog window;
    QLineEdit* box = new QLineEdit(&window);
    QTreeWidget* list = platform::make_list(&window, "列表", {{"名称", 100}});
    int row_changes = 0;

    ListWindow() {
        box->setGeometry(0, 0, 100, 24);
        list->setGeometry(0, 30, 200, 100);
        refill();
        QObject::connect(list, &QTreeWidget::currentItemChanged, [this] { ++row_changes; });
    }
    void refill() {
        list->clear();
        for (const char* text : {"一", "二", "三"}) list->addTopLevelItem(new QTreeWidgetItem({QString::fromUtf8(text)}));
    }
};

struct FocusCase {
    const char* name;
    std::function<void(ListWindow&)> act;
    std::function<void(ListWindow&)> before = [](ListWindow&) {};  // the program's own steps first
};

TEST(KeepWithoutCurrentRow, NoWayOfTakingTheFocusMakesARowCurrent) {
    const FocusCase cases[] = {
        {"Tab from the box", [](ListWindow& w) { QTest::keyClick(w.box, Qt::Key_Tab); }},
        {"Shift+Tab back", [](ListWindow& w) {
             QTest::keyClick(w.box, Qt::Key_Tab);
             QTest::keyClick(w.list, Qt::Key_Tab);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
         }},
        {"the program's setFocus", [](ListWindow& w) { w.list->setFocus(); }},
        {"refilled, then focused", [](ListWindow& w) {
             w.refill();
             w.list->setFocus();
         }},
        {"refilled while focused", [](ListWindow& w) {
             w.list->setFocus();
             w.refill();
             w.box->setFocus();
             w.list->setFocus();
         }},
        {"a row made current and cleared, refilled, focused",
         [](ListWindow& w) {
             w.refill();
             w.list->setFocus(Qt::TabFocusReason);
         },
         [](ListWindow& w) {
             w.list->setCurrentItem(w.list->topLevelItem(1));
             w.list->setCurrentItem(nullptr);
         }},
        {"the window activated again with the focus in the list", [](ListWindow& w) {
             w.list->setFocus();
             QApplication::setActiveWindow(nullptr);
             QApplication::setActiveWindow(&w.window);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ListWindow w;
        test::show_active(w.window);
        w.box->setFocus();
        QApplication::processEvents();
        c.before(w);
        w.row_changes = 0;
        c.act(w);
        QApplication::processEvents();
        EXPECT_EQ(w.list->currentItem(), nullptr);
        EXPECT_EQ(w.row_changes, 0);
    }
}

TEST(KeepWithoutCurrentRow, ARowTheProgramMadeCurrentStays) {
    ListWindow w;
    test::show_active(w.window);
    w.list->setCurrentItem(w.list->topLevelItem(2));
    QTest::keyClick(w.box, Qt::Key_Tab);
    EXPECT_EQ(w.list->currentItem(), w.list->topLevelItem(2));
    // The operator's arrow key picks a row.
    w.list->setCurrentItem(nullptr);
    w.list->setFocus();
    QTest::keyClick(w.list, Qt::Key_Down);
    EXPECT_EQ(w.list->currentItem(), w.list->topLevelItem(0));
}

TEST(RemoveListRow, ARemovedCurrentRowLeavesNoneCurrent) {
    struct Case {
        int current;  // -1: none
        int removed;
        int left_current;
    } cases[] = {{0, 0, -1}, {1, 1, -1}, {2, 2, -1}, {0, 2, 0}, {-1, 1, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " " << c.removed);
        ListWindow w;
        test::show_active(w.window);
        if (c.current >= 0) w.list->setCurrentItem(w.list->topLevelItem(c.current));
        platform::remove_list_row(w.list, w.list->topLevelItem(c.removed));
        EXPECT_EQ(w.list->topLevelItemCount(), 2);
        EXPECT_EQ(w.list->indexOfTopLevelItem(w.list->currentItem()), c.left_current);
    }
}

// A window with an amount box showing the program's "1.00", and a list
// after it in the focus chain.
struct AmountWindow {
    QDialog window;
    QLineEdit* box = new QLineEdit(&window);
    QTreeWidget* list = platform::make_list(&window, "列表", {{"名称", 100}});

    AmountWindow() {
        box->setGeometry(0, 0, 100, 24);
        list->setGeometry(0, 30, 200, 100);
        platform::take_whole_text_on_entry(box);
        box->setText(QStringLiteral("1.00"));
    }
};

// What the operator has typed into an amount box is kept when the window
// loses the activation and gets it back: typing goes on after it. A box
// showing the program's text is entered anew: the typing replaces it.
TEST(AmountBox, TypingGoesOnAfterTheWindowIsActivatedAgain) {
    struct Case {
        const char* name;
        const char* typed_first;  // before the window loses the activation ("" nothing)
        std::function<void(AmountWindow&)> away_and_back;
        const char* text;  // after "5" is typed
    };
    const auto another_window = [](AmountWindow& w) {
        QDialog other;
        other.resize(100, 50);
        test::show_active(other);
        EXPECT_FALSE(w.window.isActiveWindow());
        other.hide();
        test::show_active(w.window);
    };
    const auto no_window = [](AmountWindow& w) {
        QApplication::setActiveWindow(nullptr);
        EXPECT_FALSE(w.window.isActiveWindow());
        test::show_active(w.window);
    };
    const Case cases[] = {
        {"typed, another window active meanwhile", "3", another_window, "35"},
        {"typed, no window active meanwhile", "3", no_window, "35"},
        {"typed over the program's text, then a second digit", "34", no_window, "345"},
        {"the program's text, another window active meanwhile", "", another_window, "5"},
        {"the program's text, no window active meanwhile", "", no_window, "5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AmountWindow w;
        test::show_active(w.window);
        w.box->setFocus();
        QApplication::processEvents();
        QTest::keyClicks(w.box, QString::fromUtf8(c.typed_first));
        c.away_and_back(w);
        ASSERT_TRUE(w.box->hasFocus());
        QTest::keyClicks(w.box, QStringLiteral("5"));
        EXPECT_EQ(w.box->text().toStdString(), c.text);
    }
}

// Where the box kept the focus and the program writes its text anew (a form
// reset for the next entry), putting the focus into it selects that text as
// at the window's opening; so too when the focus comes from elsewhere or
// the window is not active yet.
TEST(AmountBox, TheFocusPutIntoItSelectsTheProgramsText) {
    struct Case {
        const char* name;
        std::function<void(AmountWindow&)> before;  // where the focus is first
    };
    const Case cases[] = {
        {"the box kept the focus", [](AmountWindow& w) { QTest::keyClicks(w.box, QStringLiteral("3")); }},
        {"the focus in the list", [](AmountWindow& w) { w.list->setFocus(); }},
        {"the window not active", [](AmountWindow& w) {
             QTest::keyClicks(w.box, QStringLiteral("3"));
             QApplication::setActiveWindow(nullptr);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AmountWindow w;
        test::show_active(w.window);
        w.box->setFocus();
        QApplication::processEvents();
        c.before(w);
        w.box->setText(QStringLiteral("1.00"));
        platform::focus_with_whole_text(w.box);
        test::show_active(w.window);
        ASSERT_TRUE(w.box->hasFocus());
        QTest::keyClicks(w.box, QStringLiteral("2"));
        EXPECT_EQ(w.box->text().toStdString(), "2");
    }
}

TEST(ClearCurrentItem, AFilledComboBoxShowsNothingChosen) {
    for (bool editable : {false, true}) {
        SCOPED_TRACE(editable);
        QComboBox combo;
        combo.setEditable(editable);
        int activated = 0;
        QObject::connect(&combo, &QComboBox::activated, [&] { ++activated; });
        combo.addItems({QStringLiteral("甲"), QStringLiteral("乙")});
        platform::clear_current_item(&combo);
        EXPECT_EQ(combo.currentIndex(), -1);
        EXPECT_EQ(combo.currentText(), QString());
        EXPECT_EQ(activated, 0);
    }
}

}  // namespace

// A list's columns widen to show a long cell whole, however the cell came
// in; they never narrow, and a hidden column stays hidden.
TEST(FitColumnsToCells, AColumnWidensForACellThatNeedsMoreRoomAndNeverNarrows) {
    struct Case {
        const char* name;
        std::function<void(QTreeWidget*)> fill;
        int widened_column;  // -1: no column widens
    };
    const QString long_amount = QStringLiteral("1234567.89");
    const Case cases[] = {
        {"rows added at once", [&](QTreeWidget* l) {
             l->addTopLevelItems({new QTreeWidgetItem({"甲", "1.00"}), new QTreeWidgetItem({"乙", long_amount})});
         }, 1},
        {"a cell set after its row came in", [&](QTreeWidget* l) {
             auto* row = new QTreeWidgetItem(l);
             row->setText(0, "甲");
             row->setText(1, long_amount);
         }, 1},
        {"a ticked first cell", [&](QTreeWidget* l) {
             auto* row = new QTreeWidgetItem(l, {"铁板黑椒牛仔骨", "1.00"});
             row->setCheckState(0, Qt::Checked);
         }, 0},
        {"short cells", [&](QTreeWidget* l) { new QTreeWidgetItem(l, {"甲", "1.00"}); }, -1},
        {"a long text in the hidden column", [&](QTreeWidget* l) {
             new QTreeWidgetItem(l, {"甲", "1.00", long_amount + long_amount});
         }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDialog window;
        QTreeWidget* list = platform::make_list(&window, "列表", {{"名称", 40}, {"金额", 40}, {"ID", 0}});
        list->setGeometry(0, 0, 300, 100);
        list->header()->setStretchLastSection(false);  // widths as set, not stretched to the list's
        test::show_active(window);
        c.fill(list);
        for (int column = 0; column < 2; ++column) {
            if (column == c.widened_column) {
                EXPECT_GT(list->columnWidth(column), 40) << column;
            } else {
                EXPECT_EQ(list->columnWidth(column), 40) << column;
            }
            for (int r = 0; r < list->topLevelItemCount(); ++r) {
                const QModelIndex index = list->model()->index(r, column);
                QStyleOptionViewItem option;
                option.initFrom(list);
                EXPECT_LE(list->itemDelegateForIndex(index)->sizeHint(option, index).width(),
                          list->visualRect(index).width())
                    << "row " << r << " column " << column;
            }
        }
        EXPECT_TRUE(list->isColumnHidden(2));
        // Emptied and refilled with short cells, the column keeps its width.
        const int widened = c.widened_column >= 0 ? list->columnWidth(c.widened_column) : 0;
        list->clear();
        new QTreeWidgetItem(list, {"甲", "1.00"});
        if (c.widened_column >= 0) EXPECT_EQ(list->columnWidth(c.widened_column), widened);
    }
}
