// Checks of report lists laid out at their window's design size.
#pragma once

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>
#include <QAbstractItemView>
#include <string>
#include <vector>

namespace test {

struct ListedColumn {
    const char* title;
    int width;
};

// Every listed column of the list is shown at least at its width, and the
// listed widths together fit the list's viewport even with a vertical scroll
// bar beside them, so that no column hides behind a horizontal scroll bar
// however many rows the list holds.
inline void expect_columns_fit(const QTreeWidget* list, const std::vector<ListedColumn>& listed) {
    SCOPED_TRACE(list->objectName().toStdString());
    int total = 0;
    for (const ListedColumn& column : listed) {
        int found = -1;
        for (int c = 0; c < list->columnCount(); ++c)
            if (list->headerItem()->text(c) == QString::fromUtf8(column.title)) found = c;
        ASSERT_GE(found, 0) << column.title;
        EXPECT_FALSE(list->isColumnHidden(found)) << column.title;
        EXPECT_GE(list->columnWidth(found), column.width) << column.title;
        total += column.width;
    }
    const int scroll_bar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list->verticalScrollBar());
    EXPECT_LE(total, list->width() - 2 * list->frameWidth() - scroll_bar);
}

// The list as shown: no horizontal scrolling and the column's right edge
// inside the viewport.
inline void expect_column_in_view(const QTreeWidget* list, const std::string& title) {
    SCOPED_TRACE(list->objectName().toStdString() + " " + title);
    int column = -1;
    for (int c = 0; c < list->columnCount(); ++c)
        if (list->headerItem()->text(c) == QString::fromStdString(title)) column = c;
    ASSERT_GE(column, 0);
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
    const QHeaderView* header = list->header();
    EXPECT_LE(header->sectionViewportPosition(column) + header->sectionSize(column), list->viewport()->width());
}

// Every value the list holds is shown whole: each shown column is as wide
// as its widest cell needs in the list's font (text, margins and, in the
// first column, the row's check box), and the shown columns together fit the
// viewport beside a vertical scroll bar, so that none hides behind a
// horizontal scroll bar. The list is laid out as its window shows it.
inline void expect_values_shown_whole(const QTreeWidget* list) {
    SCOPED_TRACE(list->objectName().toStdString());
    ASSERT_GT(list->topLevelItemCount(), 0);
    // QTreeView's column hint is protected; the base class's is the same call.
    const auto* view = static_cast<const QAbstractItemView*>(list);
    int last = -1;
    for (int c = 0; c < list->columnCount(); ++c)
        if (!list->isColumnHidden(c)) last = c;
    int total = 0;
    for (int c = 0; c <= last; ++c) {
        if (list->isColumnHidden(c)) continue;
        const int needed = view->sizeHintForColumn(c);
        EXPECT_GE(list->columnWidth(c), needed)
            << list->headerItem()->text(c).toStdString() << ": " << list->topLevelItem(0)->text(c).toStdString();
        // The last column stretches over what is left: it needs its values.
        total += c == last && list->header()->stretchLastSection() ? needed : list->columnWidth(c);
    }
    const int scroll_bar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list->verticalScrollBar());
    EXPECT_LE(total, list->width() - 2 * list->frameWidth() - scroll_bar);
}

// A group box's title and its labels are not cut, and every control of the
// group lies within it.
inline void expect_group_fits(const QGroupBox* group) {
    SCOPED_TRACE(group->objectName().toStdString());
    // The title starts a few pixels in from the frame's left end.
    EXPECT_LE(QFontMetrics(group->font()).horizontalAdvance(group->title()) + 16, group->width());
    ASSERT_NE(group->parentWidget(), nullptr);
    EXPECT_TRUE(group->parentWidget()->rect().contains(group->geometry()));
    for (const QWidget* child : group->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!child->isHidden()) EXPECT_TRUE(group->rect().contains(child->geometry())) << child->objectName().toStdString();
    // Its labels show their whole text.
    for (const QLabel* label : group->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        if (!label->text().isEmpty())
            EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->contentsRect().width())
                << label->text().toStdString();
}

// The lists both ordering windows have: the two consumption lists with the
// columns they show and 折后价 in view, and the dish and drink lists.
template <typename OrderingWindow>
void expect_ordering_lists_fit(const OrderingWindow& w) {
    const std::vector<ListedColumn> dish_columns = {{"流水号", 100}, {"类别", 60}, {"菜品名称", 100}, {"单价", 50},
                                                    {"数量", 50},    {"金额", 50}, {"折后价", 60}};
    std::vector<ListedColumn> drink_columns = dish_columns;
    drink_columns[2].title = "酒水名称";
    expect_columns_fit(w.消费菜品超级列表框, dish_columns);
    expect_columns_fit(w.消费酒水超级列表框, drink_columns);
    expect_column_in_view(w.消费菜品超级列表框, "折后价");
    expect_column_in_view(w.消费酒水超级列表框, "折后价");
    expect_columns_fit(w.点菜品超级列表框, {{"菜品名称", 150}, {"单价", 70}});
    expect_columns_fit(w.点酒水超级列表框, {{"酒水名称", 150}, {"单价", 70}});
    expect_columns_fit(w.点菜类别超级列表框, {{"类别", 80}});
    expect_columns_fit(w.点酒类别超级列表框, {{"类别", 80}});
}

}  // namespace test
