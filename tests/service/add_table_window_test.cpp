/*
 * Drives the window that joins further tables to a seating and checks what ends up in the
 * database, the widgets and the recorded dialogs. The seating reaches the window through four
 * globals in core, so a test fills them and seeds its rows before it builds the window. It then
 * clicks the add or delete button and compares three things: the join rows, the live row of the
 * table in list_xedesk_cate, and the list on screen. Join rows and live rows are seeded by
 * separate helpers, so a test can make them disagree on purpose. Two parameterised suites cover
 * the conflict check and the removal, and single tests cover rights, empty selections and changes
 * made elsewhere.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "app/all_windows.h"
#include "core/globals.h"
#include "core/window_registry.h"
#include "service/add_table_window.h"
#include "tests/support/seating_rows.h"
#include "tests/support/window_test.h"

namespace {

using platform::DbValue;
using platform::qs;
using platform::ss;
using service::AddTableWindow;

// The fixture's clock stands at 2012-3-5 14:07:09: today's current meal
// period is "晚上".
class AddTableWindowTest : public test::WindowTest {
protected:
    // The base SetUp has to run first because add_table writes through db(). Four free tables are
    // created, A01 becomes the main table of seating S1, and the other three are left as
    // candidates for joining.
    void SetUp() override {
        test::WindowTest::SetUp();
        for (const char* name : {"A01", "A02", "A03", "B01"}) add_table(name, "K");
        hand_over("S1", "A01", "2012-3-5", "晚上");
    }
    // The seating globals outlive the fixture object, so they are emptied here. Otherwise the next
    // test in the same process would start with S1 at A01 still handed over.
    void TearDown() override {
        hand_over("", "", "", "");
        test::WindowTest::TearDown();
    }
    // Sets all four values together so that no test runs with the serial of one seating and the
    // date of another. A second call replaces the first completely, which AddTableCases uses to
    // move the seating to another day or period.
    static void hand_over(const std::string& serial, const std::string& table, const std::string& date,
                          const std::string& period) {
        core::seating_serial = serial;
        core::seating_table = table;
        core::seating_date = date;
        core::seating_period = period;
    }
    void add_table(const std::string& name, const std::string& status, const std::string& serial = "",
                   const std::string& parent = "") {
        test::add_dining_table(db(), {.name = name, .status = status, .serial = serial, .main_table = parent, .number = "1"});
    }
    // Rewrites the live row of a table that add_table has already created; an update adds no row
    // for an unknown name. A failing ASSERT leaves this helper only, and the calling test goes on.
    void set_table(const std::string& name, const std::string& status, const std::string& serial,
                   const std::string& parent) {
        ASSERT_TRUE(db().execute("update list_xedesk_cate set [STATUS]=?,[SERIALNUM]=?,[PACATEGORY]=? where [CATEGORY]=?;",
                                 {status, serial, parent, name}))
            << db().last_error();
    }
    // Writes the seating alone and leaves the live row in list_xedesk_cate as it was. That is why
    // a refused case can still expect B01 to read "K//" although a booking holds it.
    void add_seating(const std::string& serial, const std::string& table, const std::string& date,
                     const std::string& period, const std::string& status) {
        ASSERT_TRUE(db().execute("insert into list_booking_desk ([SERIALNUM],[CATEGORY],[BODATE],[NOONCAT],[STATUS]) "
                                 "values (?,?,?,?,?);",
                                 {serial, table, DbValue::date(date), period, status}))
            << db().last_error();
    }
    // The status comes last in the parameters so that it can default to "A", an active join, but
    // fourth in the column list. Keep the value list in column order when adding a field.
    void add_join(const std::string& serial, const std::string& parent, const std::string& joined,
                  const std::string& date, const std::string& period, const std::string& status = "A") {
        ASSERT_TRUE(db().execute("insert into list_booking_desk_add "
                                 "([SERIALNUM],[PACATEGORY],[SOCATEGORY],[STATUS],[BODATE],[NOONCAT]) "
                                 "values (?,?,?,?,?,?);",
                                 {serial, parent, joined, status, DbValue::date(date), period}))
            << db().last_error();
    }
    // Packs the three live columns into one comparable text: a free table reads "K//", and B01
    // joined to S1 at A01 reads "A/S1/A01". The name must exist, since the first row is read
    // without a check.
    std::string table_state(const std::string& name) {
        auto rs = db().query("select [STATUS],[SERIALNUM],[PACATEGORY] from list_xedesk_cate where [CATEGORY]=?;",
                             {name});
        return rs->read_field("STATUS").text() + "/" + rs->read_field("SERIALNUM").text() + "/" +
               rs->read_field("PACATEGORY").text();
    }
    // "serial parent joined status date period" of every join, in ID order.
    std::vector<std::string> joins() {
        // Ordering by ID keeps the rows in the order they were inserted, so a new join is expected
        // at the end. The date comes back unpadded, as in "S1 A01 B01 A 2012-3-5 晚上".
        std::vector<std::string> rows;
        auto rs = db().query("select [SERIALNUM],[PACATEGORY],[SOCATEGORY],[STATUS],[BODATE],[NOONCAT],[CREATER] "
                             "from list_booking_desk_add order by [ID];");
        for (; !rs->is_after_last(); rs->move_next())
            rows.push_back(rs->read_field("SERIALNUM").text() + " " + rs->read_field("PACATEGORY").text() + " " +
                           rs->read_field("SOCATEGORY").text() + " " + rs->read_field("STATUS").text() + " " +
                           rs->read_field("BODATE").text() + " " + rs->read_field("NOONCAT").text());
        return rows;
    }
    // Reads the first column of the tree as displayed, not the database, so comparing it with
    // joins() shows whether the window refreshed itself after a click.
    static std::vector<std::string> listed(const AddTableWindow& window) {
        std::vector<std::string> names;
        for (int i = 0; i < window.房桌超级框->topLevelItemCount(); ++i)
            names.push_back(ss(window.房桌超级框->topLevelItem(i)->text(0)));
        return names;
    }
    static std::vector<std::string> offered(const AddTableWindow& window) {
        std::vector<std::string> names;
        for (int i = 0; i < window.房桌组合框->count(); ++i) names.push_back(ss(window.房桌组合框->itemText(i)));
        return names;
    }
    // findText gives -1 for a name that is not offered, which leaves the combo box without a
    // selection. A mistyped table would then behave as in NoTableChosenDoesNothing instead of
    // failing here.
    static void choose(AddTableWindow& window, const std::string& table) {
        window.房桌组合框->setCurrentIndex(window.房桌组合框->findText(qs(table)));
    }
};

// The list is filtered by serial and join status but not by date. Of the four joins, the "T" row
// and the S2 row drop out, and B01 comes before A02 because it was inserted first. A03 is set to
// "O" to show that the combo box ignores the live status.
TEST_F(AddTableWindowTest, FrameCaptionListAndCombo) {
    set_table("A03", "O", "S9", "");
    add_join("S1", "A01", "B01", "2012-3-1", "中午");  // another date: still listed
    add_join("S1", "A01", "A02", "2012-3-5", "晚上");
    add_join("S1", "A01", "A03", "2012-3-5", "晚上", "T");
    add_join("S2", "A01", "A03", "2012-3-5", "晚上");
    test::Shown<AddTableWindow> window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("席桌增加"));
    EXPECT_EQ(window.size(), QSize(356, 290));
    EXPECT_EQ(window.点菜品点席桌分组框->title(), QStringLiteral("[A01]-已加席桌浏览区"));
    EXPECT_EQ(window.添加按钮->text(), QStringLiteral("添加(&A)"));
    EXPECT_EQ(window.删除按钮->text(), QStringLiteral("删除(&D)"));
    EXPECT_EQ(window.按钮1->size(), QSize(20, 20));
    EXPECT_EQ(listed(window), (std::vector<std::string>{"B01", "A02"}));
    // Every table but the main one, whatever its status.
    EXPECT_EQ(offered(window), (std::vector<std::string>{"A02", "A03", "B01"}));
}

// One row of the conflict table. The name becomes part of the test name, so it must be unique and
// made of letters, digits or underscores. A setup word that no branch of the test knows, such as
// "none", seeds nothing.
struct AddCase {
    const char* name;
    const char* date;    // the seating's date
    const char* period;  // the seating's meal period
    const char* setup;   // what holds B01 at 2012-3-5 晚上
    // When true, exactly one message is expected and the join rows must be the same as before the
    // click.
    bool refused;
    const char* status_after;  // B01 in list_xedesk_cate
};

class AddTableCases : public AddTableWindowTest, public ::testing::WithParamInterface<AddCase> {};

TEST_P(AddTableCases, ConflictCheckInsertAndStatus) {
    const AddCase& c = GetParam();
    // Replaces the seating from SetUp, and has to come before the window is built. What holds B01
    // stays at the fixed date and period, so moving the seating is what separates the two.
    hand_over("S1", "A01", c.date, c.period);
    // Turned into a std::string so that the comparisons below compare text and not pointers.
    const std::string setup = c.setup;
    if (setup == "booked") add_seating("S7", "B01", "2012-3-5", "晚上", "D");
    if (setup == "open") add_seating("S7", "B01", "2012-3-5", "晚上", "O");
    if (setup == "cancelled") add_seating("S7", "B01", "2012-3-5", "晚上", "T");
    if (setup == "settled") add_seating("S7", "B01", "2012-3-5", "晚上", "W");
    if (setup == "other_day") add_seating("S7", "B01", "2012-3-6", "晚上", "D");
    if (setup == "other_period") add_seating("S7", "B01", "2012-3-5", "中午", "O");
    if (setup == "joined_elsewhere") add_join("S7", "A02", "B01", "2012-3-5", "晚上");
    if (setup == "joined_here") add_join("S1", "A01", "B01", "2012-3-5", "晚上");
    if (setup == "join_removed") add_join("S7", "A02", "B01", "2012-3-5", "晚上", "T");
    if (setup == "live_status_only") set_table("B01", "O", "S8", "");
    // Taken after the seeding, because some setups already insert a join. The expected result is
    // then this snapshot, either unchanged or with one row added.
    const std::vector<std::string> before = joins();

    test::Shown<AddTableWindow> window;
    choose(window, "B01");
    QTest::mouseClick(window.添加按钮, Qt::LeftButton);

    if (c.refused) {
        ASSERT_EQ(ui.dialogs.messages.size(), 1u);
        EXPECT_EQ(ui.dialogs.messages[0].title, "席桌增加");
        // The message quotes the date and period of the seating without a space between them, as
        // in "在2012-3-5晚上不为空置状态".
        EXPECT_EQ(ui.dialogs.messages[0].text, std::string("您好，席桌[B01]在") + c.date + c.period +
                                                   "不为空置状态，请核对后再继续，谢谢！");
        EXPECT_EQ(ui.dialogs.messages[0].icon, platform::MessageIcon::Information);
        EXPECT_EQ(joins(), before);
    } else {
        // The streamed text is evaluated only when the expectation fails, so messages[0] is not
        // touched while the vector is empty.
        EXPECT_TRUE(ui.dialogs.messages.empty()) << ui.dialogs.messages[0].text;
        std::vector<std::string> expected = before;
        expected.push_back(std::string("S1 A01 B01 A ") + c.date + " " + c.period);
        EXPECT_EQ(joins(), expected);
        // The window must show the new join at once, at the end of the list, without being
        // reopened.
        EXPECT_EQ(listed(window).back(), "B01");
    }
    EXPECT_EQ(table_state("B01"), c.status_after);
}

// Joining for the clock's own sitting, 2012-3-5 晚上, also marks the live row, giving "A/S1/A01".
// For 2012-3-6 or for 中午 the join row is written but B01 stays "K//", as the table is still free
// now. Seatings with "D" or "O" block the table while "T" and "W" do not, and an active join
// blocks it even when it belongs to S1 itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddTableCases,
    ::testing::Values(AddCase{"FreeTableNowIsJoinedAtOnce", "2012-3-5", "晚上", "none", false, "A/S1/A01"},
                      AddCase{"OtherDateLeavesStatus", "2012-3-6", "晚上", "none", false, "K//"},
                      AddCase{"OtherPeriodLeavesStatus", "2012-3-5", "中午", "none", false, "K//"},
                      AddCase{"BookedSeatingRefused", "2012-3-5", "晚上", "booked", true, "K//"},
                      AddCase{"OpenSeatingRefused", "2012-3-5", "晚上", "open", true, "K//"},
                      AddCase{"CancelledSeatingIsNoConflict", "2012-3-5", "晚上", "cancelled", false, "A/S1/A01"},
                      AddCase{"SettledSeatingIsNoConflict", "2012-3-5", "晚上", "settled", false, "A/S1/A01"},
                      AddCase{"BookingOfAnotherDayIsNoConflict", "2012-3-5", "晚上", "other_day", false, "A/S1/A01"},
                      AddCase{"SeatingOfOtherPeriodIsNoConflict", "2012-3-5", "晚上", "other_period", false,
                              "A/S1/A01"},
                      AddCase{"JoinedToAnotherSeatingRefused", "2012-3-5", "晚上", "joined_elsewhere", true, "K//"},
                      AddCase{"JoinedToThisSeatingRefused", "2012-3-5", "晚上", "joined_here", true, "K//"},
                      AddCase{"RemovedJoinIsNoConflict", "2012-3-5", "晚上", "join_removed", false, "A/S1/A01"},
                      // The check reads the seatings only; a table in use
                      // elsewhere is joined but keeps its live status.
                      AddCase{"TakenLiveTableKeepsItsStatus", "2012-3-5", "晚上", "live_status_only", false,
                              "O/S8/"}),
    [](const auto& info) { return std::string(info.param.name); });

// A seating settled, left or cancelled on another workstation while the
// window was open takes no further table: the table would stay joined to a
// seating that nothing frees any more.
TEST_F(AddTableWindowTest, ASeatingEndedElsewhereTakesNoFurtherTable) {
    // Both ways of ending are tried. In AddTableCases S1 has no row in list_booking_desk and the
    // join still goes through, so it is the ended status that stops it here, not the lack of a
    // live seating row.
    for (const char* status : {"W", "T"}) {
        SCOPED_TRACE(status);
        ASSERT_TRUE(db().execute("delete from list_booking_desk;"));
        add_seating("S1", "A01", "2012-3-5", "晚上", "O");
        // The window opens while the seating is still "O" and the status changes behind it
        // afterwards. The refusal therefore depends on the status being read again at the click.
        test::Shown<AddTableWindow> window;
        ASSERT_TRUE(db().execute("update list_booking_desk set [STATUS]=?;", {status}));
        choose(window, "B01");
        QTest::mouseClick(window.添加按钮, Qt::LeftButton);
        EXPECT_EQ(ui.dialogs.texts(), (std::vector<std::string>{
                                          "您好，席桌[A01]的本次消费已在其他位置结账或退席，本次操作未执行，"
                                          "请核对后再继续，谢谢！"}));
        EXPECT_TRUE(joins().empty());
        EXPECT_EQ(table_state("B01"), "K//");
        // Emptied so that texts() in the next round holds that round's message alone.
        ui.dialogs.messages.clear();
    }
    // While the seating is live the table is joined and marked at once.
    ASSERT_TRUE(db().execute("update list_booking_desk set [STATUS]='O';"));
    test::Shown<AddTableWindow> window;
    choose(window, "B01");
    QTest::mouseClick(window.添加按钮, Qt::LeftButton);
    EXPECT_TRUE(ui.dialogs.messages.empty());
    EXPECT_EQ(joins(), (std::vector<std::string>{"S1 A01 B01 A 2012-3-5 晚上"}));
    EXPECT_EQ(table_state("B01"), "A/S1/A01");
}

TEST_F(AddTableWindowTest, NoTableChosenDoesNothing) {
    test::Shown<AddTableWindow> window;
    // Index -1 means no current entry. The click must then end quietly, with neither a join nor a
    // message.
    window.房桌组合框->setCurrentIndex(-1);
    QTest::mouseClick(window.添加按钮, Qt::LeftButton);
    EXPECT_TRUE(joins().empty());
    EXPECT_TRUE(ui.dialogs.messages.empty());
}

// B01 is chosen and A02 selected before the clicks, so a missing selection cannot be the reason
// that nothing changes. Two refusals and no confirmation question show that the right is checked
// before the delete button asks.
TEST_F(AddTableWindowTest, RightsRefusedChangeNothing) {
    add_join("S1", "A01", "A02", "2012-3-5", "晚上");
    set_table("A02", "A", "S1", "A01");
    add_user_type("收银", "YYYNN");
    log_in_as("收银");
    test::Shown<AddTableWindow> window;
    choose(window, "B01");
    QTest::mouseClick(window.添加按钮, Qt::LeftButton);
    window.房桌超级框->setCurrentItem(window.房桌超级框->topLevelItem(0));
    QTest::mouseClick(window.删除按钮, Qt::LeftButton);
    EXPECT_EQ(ui.dialogs.texts(), (std::vector<std::string>{"无操作权限！", "无操作权限！"}));
    EXPECT_EQ(joins(), (std::vector<std::string>{"S1 A01 A02 A 2012-3-5 晚上"}));
    EXPECT_EQ(table_state("A02"), "A/S1/A01");
    EXPECT_EQ(table_state("B01"), "K//");
}

// One row of the removal table. The state texts have the same form as table_state(), so the value
// before can be seeded and the value after compared directly.
struct RemoveCase {
    const char* name;
    platform::MessageAnswer answer;
    const char* date;
    const char* a02_state;  // A02 before: status/serial/parent
    bool removed;
    const char* a02_after;
};

class RemoveTableCases : public AddTableWindowTest, public ::testing::WithParamInterface<RemoveCase> {};

// Two joins are seeded so that removing the first also proves that the second is left alone.
TEST_P(RemoveTableCases, JoinEndedAndTableFreedOnlyForThisSeating) {
    const RemoveCase& c = GetParam();
    hand_over("S1", "A01", c.date, "晚上");
    add_join("S1", "A01", "A02", c.date, "晚上");
    add_join("S1", "A01", "B01", c.date, "晚上");
    const std::string state = c.a02_state;
    // Splits the text at its first and last slash. For "A/S1/A01" these are positions 1 and 4,
    // giving "A", "S1" and "A01"; for "K//" they are 1 and 2, giving "K" and two empty texts.
    const auto first = state.find('/'), second = state.rfind('/');
    set_table("A02", state.substr(0, first), state.substr(first + 1, second - first - 1), state.substr(second + 1));
    // The answer must be queued before the click, because the question is asked and answered while
    // the click is being handled.
    ui.dialogs.answers.push_back(c.answer);

    test::Shown<AddTableWindow> window;
    window.房桌超级框->setCurrentItem(window.房桌超级框->topLevelItem(0));
    QTest::mouseClick(window.删除按钮, Qt::LeftButton);

    ASSERT_EQ(ui.dialogs.messages.size(), 1u);
    EXPECT_EQ(ui.dialogs.messages[0].text, "您好，是否确定删除当前选中席桌？");
    EXPECT_EQ(ui.dialogs.messages[0].title, "席桌增加");
    EXPECT_EQ(ui.dialogs.messages[0].icon, platform::MessageIcon::Exclamation);
    // A removed join is not deleted. Its row stays with status "T" and merely disappears from the
    // window's list.
    const std::string status = c.removed ? "T" : "A";
    EXPECT_EQ(joins(), (std::vector<std::string>{"S1 A01 A02 " + status + " " + c.date + " 晚上",
                                                 std::string("S1 A01 B01 A ") + c.date + " 晚上"}));
    const std::vector<std::string> remaining =
        c.removed ? std::vector<std::string>{"B01"} : std::vector<std::string>{"A02", "B01"};
    EXPECT_EQ(listed(window), remaining);
    EXPECT_EQ(table_state("A02"), c.a02_after);
}

// The table is freed only if its live row still names this seating. "A/S1/A01" becomes "K//",
// while "A/S5/B01" stays as it is, because another seating has the table now although the S1 join
// for 2012-3-6 is ended.
INSTANTIATE_TEST_SUITE_P(
    Cases, RemoveTableCases,
    ::testing::Values(RemoveCase{"YesFreesTheJoinedTable", platform::MessageAnswer::Yes, "2012-3-5", "A/S1/A01",
                                 true, "K//"},
                      RemoveCase{"NoKeepsEverything", platform::MessageAnswer::No, "2012-3-5", "A/S1/A01", false,
                                 "A/S1/A01"},
                      RemoveCase{"TableJoinedToAnotherSeatingKeepsA", platform::MessageAnswer::Yes, "2012-3-6",
                                 "A/S5/B01", true, "A/S5/B01"},
                      RemoveCase{"FreeTableOfLaterBookingStaysFree", platform::MessageAnswer::Yes, "2012-3-6",
                                 "K//", true, "K//"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AddTableWindowTest, RemovingAJoinEndedElsewhereIsReportedAndReloaded) {
    add_join("S1", "A01", "A02", "2012-3-5", "晚上");
    set_table("A02", "A", "S1", "A01");
    test::Shown<AddTableWindow> window;
    // Selected while the join is still active, so the window holds an entry that the database has
    // given up by the time of the click.
    window.房桌超级框->setCurrentItem(window.房桌超级框->topLevelItem(0));
    // Another workstation ends the join and hands the table to its own seating.
    ASSERT_TRUE(db().execute("update list_booking_desk_add set [STATUS]='T';"));
    QTest::mouseClick(window.删除按钮, Qt::LeftButton);
    // The confirmation question is shown first, so the report is the last text. The window then
    // reloads and drops the stale entry, and the live row is not freed, because this click ended
    // no join.
    EXPECT_EQ(ui.dialogs.texts().back(), "您好，席桌[A02]未能删除，请核对后再继续，谢谢！");
    EXPECT_TRUE(listed(window).empty());
    EXPECT_EQ(table_state("A02"), "A/S1/A01");
}

TEST_F(AddTableWindowTest, NothingSelectedRemovesNothing) {
    add_join("S1", "A01", "A02", "2012-3-5", "晚上");
    test::Shown<AddTableWindow> window;
    // Clears any current item, so that the button finds nothing to remove and does not even ask.
    window.房桌超级框->setCurrentItem(nullptr);
    QTest::mouseClick(window.删除按钮, Qt::LeftButton);
    EXPECT_TRUE(ui.dialogs.messages.empty());
    EXPECT_EQ(joins().size(), 1u);
}

TEST_F(AddTableWindowTest, TableAdminButtonRefillsAndReselects) {
    // Stands in for the table administration window and adds a table while it is "open". It
    // captures this fixture, so the registry must not keep it once the test is over.
    core::register_window("TableAdminWindow", [this](QWidget*) { add_table("C01", "K"); });
    test::Shown<AddTableWindow> window;
    choose(window, "A03");
    QTest::mouseClick(window.按钮1, Qt::LeftButton);
    // Registers the application's own windows again. An ASSERT placed between the stub and this
    // line could return early and leave the stub behind.
    app::register_all_windows();
    EXPECT_EQ(offered(window), (std::vector<std::string>{"A02", "A03", "B01", "C01"}));
    // Refilling the combo box must not lose the user's choice: A03 is still current after C01 has
    // been added.
    EXPECT_EQ(window.房桌组合框->currentText(), QStringLiteral("A03"));
}

}  // namespace
