/*
 * Drives the table picker through its real widgets against a test database. A test adds tables
 * with a status code, builds the window, which fills its list from the database, then acts on a
 * row or a button and reads the choice from the global core::current_table. Opening the window
 * clears that global, so an empty string afterwards means nothing was chosen. The tables have to
 * be added before the window is built, because no test asks it to reload.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "core/globals.h"
#include "service/select_table_window.h"
#include "tests/support/seating_rows.h"
#include "tests/support/window_test.h"

namespace {

using platform::qs;
using platform::ss;
using service::SelectTableWindow;

class SelectTableWindowTest : public test::WindowTest {
protected:
    // Each table gets the same number "1", so the tests tell tables apart by name only. The order
    // of the calls is the order in which the list is expected to show them.
    void add_table(const std::string& name, const std::string& status) {
        test::add_dining_table(db(), {.name = name, .status = status, .number = "1"});
    }
    // Reads column 0 of the top-level items from top to bottom, so comparing the result checks the
    // order as well as the names. An empty list gives an empty vector.
    static std::vector<std::string> listed(const SelectTableWindow& window) {
        std::vector<std::string> names;
        for (int i = 0; i < window.席桌类别超级列表框->topLevelItemCount(); ++i)
            names.push_back(ss(window.席桌类别超级列表框->topLevelItem(i)->text(0)));
        return names;
    }
};

TEST_F(SelectTableWindowTest, Frame) {
    test::Shown<SelectTableWindow> window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("选择席桌"));
    EXPECT_EQ(window.size(), QSize(356, 326));
    EXPECT_EQ(window.findChild<QPushButton*>("确定按钮")->text(), QStringLiteral("确定(&O)"));
    EXPECT_EQ(window.findChild<QPushButton*>("取消按钮")->text(), QStringLiteral("取消(&C)"));
    EXPECT_EQ(window.席桌类别超级列表框->headerItem()->text(0), QStringLiteral("席桌"));
}

TEST_F(SelectTableWindowTest, OnlyLiveFreeTablesAreOfferedInIdOrder) {
    // Bookings for later dates or the other meal period leave the table "K":
    // only the live status decides.
    add_table("A03", "K");
    add_table("A01", "D");
    add_table("A02", "O");
    add_table("B01", "A");
    // A00 is added last although its name sorts first: the expected A03, A00 would come out as
    // A00, A03 if the list were sorted by name.
    add_table("A00", "K");
    ASSERT_TRUE(db().execute("insert into list_booking_desk ([SERIALNUM],[CATEGORY],[BODATE],[NOONCAT],[STATUS]) "
                             "values (?,?,?,?,?);",
                             {"1", "A03", platform::DbValue::date("2012-3-6"), "晚上", "D"}))
        << db().last_error();
    // Stands for the result of an earlier choice. The window must clear it on opening, before any
    // button is pressed, or a cancelled choice would hand back the old table.
    core::current_table = "旧值";
    test::Shown<SelectTableWindow> window;
    EXPECT_EQ(listed(window), (std::vector<std::string>{"A03", "A00"}));
    EXPECT_EQ(window.席桌类别超级列表框->currentItem(), window.席桌类别超级列表框->topLevelItem(0));
    EXPECT_EQ(core::current_table, "");
}

struct EndCase {
    // Becomes the last part of the test's name, so it must be unique in the suite and free of
    // spaces and punctuation.
    const char* name;
    int row;           // row made current before the action; -1 none
    const char* action;  // "ok", "double", "cancel", "close"
    const char* result;
    bool closed;
};

// The base fixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class SelectTableEnd : public SelectTableWindowTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(SelectTableEnd, ResultAndClosing) {
    const EndCase& c = GetParam();
    add_table("A01", "K");
    add_table("A02", "K");
    test::Shown<SelectTableWindow> window;
    window.show();
    if (c.row < 0)
        window.席桌类别超级列表框->setCurrentItem(nullptr);
    else
        window.席桌类别超级列表框->setCurrentItem(window.席桌类别超级列表框->topLevelItem(c.row));
    // Copied into a std::string because == on two const char* would compare addresses, not text.
    const std::string action = c.action;
    if (action == "ok") QTest::mouseClick(window.确定按钮, Qt::LeftButton);
    // The signal is raised directly, so this case covers the window's answer to it and not the
    // mouse handling of the list.
    if (action == "double") emit window.席桌类别超级列表框->itemDoubleClicked(window.席桌类别超级列表框->currentItem(), 0);
    if (action == "cancel") QTest::mouseClick(window.取消按钮, Qt::LeftButton);
    if (action == "close") window.close();
    EXPECT_EQ(core::current_table, c.result);
    EXPECT_EQ(window.isVisible(), !c.closed);
    EXPECT_TRUE(ui.dialogs.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, SelectTableEnd,
                         ::testing::Values(EndCase{"FirstRowTaken", 0, "ok", "A01", true},
                                           EndCase{"SecondRowTaken", 1, "ok", "A02", true},
                                           EndCase{"DoubleClickTakes", 1, "double", "A02", true},
                                           EndCase{"NoCurrentRowStaysOpen", -1, "ok", "", false},
                                           EndCase{"CancelGivesEmpty", 1, "cancel", "", true},
                                           EndCase{"CloseBoxGivesEmpty", 1, "close", "", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Enter in the list, where the window puts the focus, takes the current
// table and closes the window, as 确定 and a double-click on the row do.
TEST_F(SelectTableWindowTest, EnterInTheListTakesTheCurrentTableAsOkDoes) {
    add_table("A01", "K");
    add_table("A02", "K");
    test::Shown<SelectTableWindow> window;
    ASSERT_EQ(QApplication::focusWidget(), window.席桌类别超级列表框);
    window.席桌类别超级列表框->setCurrentItem(window.席桌类别超级列表框->topLevelItem(1));
    QTest::keyClick(window.席桌类别超级列表框, Qt::Key_Return);
    EXPECT_EQ(core::current_table, "A02");
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(ui.dialogs.messages.empty());
}

TEST_F(SelectTableWindowTest, NoFreeTableOnlyCancelEnds) {
    add_table("A01", "O");
    test::Shown<SelectTableWindow> window;
    window.show();
    EXPECT_TRUE(listed(window).empty());
    // With an empty list there is no current row, so this click must leave the window open.
    QTest::mouseClick(window.确定按钮, Qt::LeftButton);
    EXPECT_TRUE(window.isVisible());
    QTest::mouseClick(window.取消按钮, Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(core::current_table, "");
}

TEST_F(SelectTableWindowTest, PickerChangesNothingInTheDatabase) {
    add_table("A01", "K");
    test::Shown<SelectTableWindow> window;
    // No row is selected first: the window makes the first row current on opening, so this click
    // takes A01.
    QTest::mouseClick(window.确定按钮, Qt::LeftButton);
    EXPECT_EQ(core::current_table, "A01");
    auto rs = db().query("select [STATUS] from list_xedesk_cate;");
    EXPECT_EQ(rs->read_field("STATUS").text(), "K");
}

}  // namespace
