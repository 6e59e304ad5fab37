/*
 * Drives the main window's table board through simulated clicks, key presses and direct calls,
 * then compares captions, pictures, labels, messages and opened windows with expected values. The
 * tests put rows straight into the database first and then create the window, because creating it
 * already loads the board. Rows changed later show up only after another load, which a test starts
 * with the refresh button, load_table_board or a double click. Questions are answered in advance
 * through ui.dialogs, time comes from ui.clock, and windows the board would open are recorded in
 * opened.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <memory>

#include "core/globals.h"
#include "app/main_window.h"
#include "core/shared_services.h"
#include "tests/support/seating_rows.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/window_test.h"

namespace {

using platform::DbValue;
using platform::MessageAnswer;
using platform::qs;
using platform::ss;

using test::OpenedWindow;

// Adds row builders and board lookups to the main window fixture. The builders write through db(),
// so they also work while a window exists, and the board then stays stale until its next load.
class TableBoardTest : public test::MainWindowFixture {
protected:
    // Hides the fixture's version so that messages recorded while the window was being created are
    // dropped. Tests can then expect an empty list, or exactly one message, for their own action.
    std::unique_ptr<app::MainWindow> make_window() {
        auto window = MainWindowFixture::make_window();
        ui.dialogs.clear();
        return window;
    }
    // The defaults give a free table with no description, seating or main table. The serial links
    // a table to its seating, and main_table names the table it is joined to.
    void add_table(const std::string& name, const std::string& status = "K", const std::string& info = "",
                   const std::string& serial = "", const std::string& main_table = "") {
        // The row takes serial and main table before the description, unlike the parameter list,
        // so the order here must follow the row type and not the signature.
        test::add_dining_table(db(), {name, status, serial, main_table, info});
    }
    void add_seating(const std::string& serial, const std::string& table, const std::string& status,
                     const std::string& surname, const std::string& phone, const std::string& date = "2012-3-5") {
        // A fatal assertion in a helper only leaves the helper. The test itself goes on after a
        // failed insert, with the database error in the log.
        ASSERT_TRUE(db().execute(
            "insert into list_booking_desk ([SERIALNUM],[CATEGORY],[BODATE],[NOONCAT],[BOOTIME],[MANNUM],[LANAME],"
            "[PHONE],[AUTOCAN],[CMINUTE],[STATUS]) values (?,?,?,?,?,?,?,?,?,?,?);",
            {serial, table, DbValue::date(date), "晚上", "18:30", "6", surname, phone, "N", "10", status}))
            << db().last_error();
    }
    // Quantity, price and discount arrive as text, and both totals are derived here so that they
    // agree with each other. For price 18, quantity 2 and discount 1 the total is 36 and the
    // discounted total is 36 as well.
    void add_item(const std::string& serial, const std::string& table, const std::string& name,
                  const std::string& quantity, const std::string& price, const std::string& discount,
                  const std::string& status = "O") {
        const double total = core::text_to_number(price) * core::text_to_number(quantity);
        // The discount is a factor and not a percentage to take off: 1 leaves the total unchanged.
        const double discounted = total * core::text_to_number(discount);
        test::add_seating_item(db(), {.serial = serial,
                                      .table = table,
                                      .status = status,
                                      .waiter = "阿明",
                                      .category = "热菜",
                                      .name = name,
                                      .price = price,
                                      .quantity = quantity,
                                      .total = std::to_string(total),
                                      .discount = discount,
                                      .discounted = std::to_string(discounted)});
    }
    // Matches the whole caption, so a table with a description is found only with its parentheses
    // included. Returns null when nothing matches. The pointer belongs to the list, so fetch it
    // again after a load.
    QListWidgetItem* board_item(app::MainWindow& window, const std::string& caption) {
        for (int row = 0; row < window.超级图表框->count(); ++row)
            if (window.超级图表框->item(row)->text() == qs(caption)) return window.超级图表框->item(row);
        return nullptr;
    }
    // The text "(none)" stands for no current item, which lets the case tables compare a cleared
    // selection like any other caption.
    std::string current_caption(app::MainWindow& window) {
        QListWidgetItem* item = window.超级图表框->currentItem();
        return item ? ss(item->text()) : std::string("(none)");
    }
    // Finds the picture number by comparing rendered pixels, since an icon carries no number of
    // its own. It returns the first match, so it relies on the four pictures being different,
    // which PicturesFollowTheTableStatus checks. The result is -1 when no picture matches.
    int picture_of(app::MainWindow& window, QListWidgetItem* item) {
        const QImage shown = item->icon().pixmap(128, 128).toImage();
        for (int i = 0; i < 4; ++i)
            if (window.status_picture(i).pixmap(128, 128).toImage() == shown) return i;
        return -1;
    }

    // Free K1; booked D1 (guest 张); open O1 with three items; A1 joined to
    // D1, A2 joined to O1, A3 joined to a main table that is free again.
    void build_scene() {
        // Captions equal table names here because no description is given, so tests can look
        // tables up by name alone. Six tables are added, a count the double click test builds on.
        add_table("K1");
        add_table("D1", "D", "", "201203051001");
        add_table("O1", "O", "", "201203051002");
        add_table("A1", "A", "", "201203051001", "D1");
        // A2 carries the same serial as O1 and names it as main table, so picking A2 should lead
        // to the seating and items of O1.
        add_table("A2", "A", "", "201203051002", "O1");
        add_table("A3", "A", "", "201203051003", "K1");
        add_seating("201203051001", "D1", "D", "张", "13800000001");
        add_seating("201203051002", "O1", "O", "默认", "默认");
        add_seating("201203040900", "O1", "W", "李", "13900000009");
        add_seating("201203040901", "K1", "T", "赵", "13700000007");
        add_item("201203051002", "O1", "宫保鸡丁", "2", "18", "1");
        add_item("201203051002", "O1", "啤酒", "1", "15.5", "1");
        // A line with quantity 0 is still listed but adds nothing to the quantity or the amount.
        add_item("201203051002", "O1", "退掉的菜", "0", "30", "1");
        // Items of the settled seating of the same table are not shown, nor
        // items of another table under the open seating's serial.
        add_item("201203040900", "O1", "昨日的菜", "5", "10", "1", "W");
        add_item("201203051002", "K1", "别桌的菜", "1", "12", "1");
    }

};

// A description of spaces only counts as blank, while one with other text is kept exactly,
// including its leading space.
TEST_F(TableBoardTest, CaptionsCarryTheDescriptionWhenNotBlank) {
    struct Case {
        const char* name;
        const char* info;
        const char* caption;
    };
    const Case cases[] = {{"大厅1", "", "大厅1"},
                          {"大厅2", "   ", "大厅2"},
                          {"包间1", "靠窗", "包间1(靠窗)"},
                          {"包间2", " 十人桌", "包间2( 十人桌)"},
                          {"包间3", "8 人", "包间3(8 人)"}};
    for (const Case& c : cases) add_table(c.name, "K", c.info);
    auto window = make_window();
    ASSERT_EQ(window->超级图表框->count(), static_cast<int>(std::size(cases)));
    auto ids = db().query("select [ID],[CATEGORY] from list_xedesk_cate order by [ID];");
    // The query is ordered by ID and advances together with the row number, so this also checks
    // that the board lists tables in ID order and that each item stores the ID of its own table.
    for (int row = 0; row < static_cast<int>(std::size(cases)); ++row, ids->move_next()) {
        SCOPED_TRACE(cases[row].name);
        QListWidgetItem* item = window->超级图表框->item(row);
        EXPECT_EQ(ss(item->text()), cases[row].caption);
        EXPECT_EQ(item->data(core::row_data_role).toLongLong(), static_cast<long long>(ids->read_field("ID").number()));
    }
    EXPECT_EQ(window->超级图表框->viewMode(), QListView::IconMode);
    EXPECT_EQ(window->超级图表框->iconSize(), QSize(128, 128));
    EXPECT_FALSE(window->board_loading());
}

// K, D and A have their own pictures. O shares picture 2 with statuses the board does not know,
// here X and the empty text.
TEST_F(TableBoardTest, PicturesFollowTheTableStatus) {
    struct Case {
        const char* status;
        int picture;
    };
    const Case cases[] = {{"K", 0}, {"D", 1}, {"O", 2}, {"A", 3}, {"X", 2}, {"", 2}};
    int n = 0;
    for (const Case& c : cases) add_table("桌" + std::to_string(++n), c.status);
    auto window = make_window();
    // Compares each pair once. If two pictures were equal, picture_of would report the lower
    // number for both and the checks below would mean little.
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            EXPECT_NE(window->status_picture(i).pixmap(128, 128).toImage(),
                      window->status_picture(j).pixmap(128, 128).toImage());
    for (int row = 0; row < static_cast<int>(std::size(cases)); ++row) {
        SCOPED_TRACE(cases[row].status);
        // Checks the icon actually shown as well as the mapping function, so a correct index with
        // a wrongly assigned icon still fails.
        EXPECT_EQ(picture_of(*window, window->超级图表框->item(row)), cases[row].picture);
        EXPECT_EQ(app::MainWindow::status_picture_index(cases[row].status), cases[row].picture);
    }
}

// Column order matters beyond the headings: other tests read the item name from column 3 and the
// table from column 0. The labels are checked before any table is picked, when they hold zeros and
// not the empty text a free table gives.
TEST_F(TableBoardTest, ConsumptionListHasItsColumns) {
    const std::pair<const char*, int> columns[] = {{"席桌", 80},   {"服务员", 60}, {"类别", 60},  {"酒菜名称", 150},
                                                   {"单价", 50},   {"数量", 50},   {"金额", 70},  {"折扣", 40},
                                                   {"折后价", 70}, {"是否结帐", 60}};
    auto window = make_window();
    QTreeWidget* list = window->消费菜品超级框;
    ASSERT_EQ(list->columnCount(), 10);
    for (int c = 0; c < 10; ++c) {
        EXPECT_EQ(ss(list->headerItem()->text(c)), columns[c].first);
        EXPECT_EQ(list->columnWidth(c), columns[c].second);
    }
    EXPECT_EQ(window->会员_人数标签1->text(), QStringLiteral("0"));
    EXPECT_EQ(window->会员_消费标签1->text(), QStringLiteral("0.00"));
}

TEST_F(TableBoardTest, SingleClickShowsTheDetailsOfThePickedTable) {
    struct Case {
        const char* table;
        const char* first_label;
        const char* second_label;
        std::vector<std::string> items;  // 酒菜名称 of the consumption list, in order
    };
    // The two labels change meaning with the status: guest and telephone for a booked table,
    // quantity and amount for an open one. O1 gives 2 + 1 + 0 = 3.00 and 36 + 15.5 + 0 = 51.50.
    // Counting the other table's dish would give 4.00 and 63.50. Joined tables show their main
    // table's details, so A3 is blank like the free K1.
    const Case cases[] = {
        {"K1", "", "", {}},
        {"D1", "张", "13800000001", {}},
        {"O1", "3.00", "51.50", {"宫保鸡丁", "啤酒", "退掉的菜"}},
        {"A1", "张", "13800000001", {}},
        {"A2", "3.00", "51.50", {"宫保鸡丁", "啤酒", "退掉的菜"}},
        {"A3", "", "", {}},
    };
    build_scene();
    auto window = make_window();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        // Start from another table so that every pick raises the change event.
        window->超级图表框->setCurrentItem(nullptr);
        // Setting the current item raises the same change event as a single click on another item,
        // so no mouse position is needed.
        window->超级图表框->setCurrentItem(board_item(*window, c.table));
        EXPECT_EQ(ss(window->会员_人数标签1->text()), c.first_label);
        EXPECT_EQ(ss(window->会员_消费标签1->text()), c.second_label);
        QTreeWidget* list = window->消费菜品超级框;
        ASSERT_EQ(list->topLevelItemCount(), static_cast<int>(c.items.size()));
        for (size_t i = 0; i < c.items.size(); ++i) {
            EXPECT_EQ(ss(list->topLevelItem(i)->text(3)), c.items[i]);
            // Column 0 names the table the items were ordered for, so it reads O1 even when the
            // joined table A2 was picked.
            EXPECT_EQ(ss(list->topLevelItem(i)->text(0)), "O1");
            EXPECT_EQ(ss(list->topLevelItem(i)->text(1)), "阿明");
            EXPECT_EQ(ss(list->topLevelItem(i)->text(9)), "N");
        }
        // Picking a table must have no side effect: the global current table stays empty, nothing
        // opens and no question appears.
        EXPECT_TRUE(core::current_table.empty());
        EXPECT_TRUE(opened.empty());
        EXPECT_TRUE(ui.dialogs.messages.empty());
    }
}

// A free or booked table asks first, and the answer selects the window, while an open table goes
// straight to its order window. For a joined table the status of the main table decides.
TEST_F(TableBoardTest, DoubleClickAsksAndOpensTheRightWindow) {
    struct Case {
        const char* table;
        MessageAnswer answer;
        const char* title;  // nullptr: no question
        const char* text;
        const char* window;  // nullptr: nothing opens
        const char* handed_table;
    };
    // The question names the table that was clicked, but the window receives the main table: A1
    // asks about [A1] and hands over D1. A3 is joined to the free K1, so it neither asks nor opens
    // anything.
    const Case cases[] = {
        {"K1", MessageAnswer::Yes, "开台订席 - [K1]", "您好，席桌[K1]为空置状态！\r\n开台请单击[是]，预订请单击[否]！",
         "OpenTableOrderWindow", "K1"},
        {"K1", MessageAnswer::No, "开台订席 - [K1]", "您好，席桌[K1]为空置状态！\r\n开台请单击[是]，预订请单击[否]！",
         "BookingWindow", "K1"},
        {"D1", MessageAnswer::Yes, "开台退席 - [D1]", "您好，席桌[D1]为预订状态！\r\n开台请单击[是]，退订请单击[否]！",
         "OpenTableOrderWindow", "D1"},
        {"D1", MessageAnswer::No, "开台退席 - [D1]", "您好，席桌[D1]为预订状态！\r\n开台请单击[是]，退订请单击[否]！",
         "BookingWindow", "D1"},
        {"O1", MessageAnswer::Yes, nullptr, nullptr, "OpenTableOrderWindow", "O1"},
        {"A1", MessageAnswer::Yes, "开台退席 - [A1]", "您好，席桌[A1]为预订状态！\r\n开台请单击[是]，退订请单击[否]！",
         "OpenTableOrderWindow", "D1"},
        {"A1", MessageAnswer::No, "开台退席 - [A1]", "您好，席桌[A1]为预订状态！\r\n开台请单击[是]，退订请单击[否]！",
         "BookingWindow", "D1"},
        {"A2", MessageAnswer::Yes, nullptr, nullptr, "OpenTableOrderWindow", "O1"},
        {"A3", MessageAnswer::Yes, nullptr, nullptr, nullptr, ""},
    };
    build_scene();
    auto window = make_window();
    int added = 0;
    // The opened window changes the tables; the board must show it afterwards.
    on_open = [&] { add_table("新桌" + std::to_string(++added)); };
    // One window serves all cases, so the recorded windows, messages and prepared answers are
    // reset on each pass.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + (c.answer == MessageAnswer::Yes ? " yes" : " no"));
        opened.clear();
        ui.dialogs.clear();
        ui.dialogs.answers = {c.answer};
        // Loads before looking the item up, because a load can replace the items and leave an
        // earlier pointer dangling.
        window->load_table_board();
        QListWidgetItem* item = board_item(*window, c.table);
        ASSERT_NE(item, nullptr);
        window->超级图表框->setCurrentItem(item);
        // Emits the signal directly instead of simulating a double click, which keeps the test
        // independent of scrolling and item positions.
        emit window->超级图表框->itemDoubleClicked(item);
        if (c.title) {
            ASSERT_EQ(ui.dialogs.messages.size(), 1u);
            EXPECT_EQ(ui.dialogs.messages[0].title, c.title);
            EXPECT_EQ(ui.dialogs.messages[0].text, c.text);
            EXPECT_EQ(ui.dialogs.messages[0].icon, platform::MessageIcon::Information);
            EXPECT_EQ(ui.dialogs.messages[0].buttons, platform::MessageButtons::YesNo);
        } else {
            EXPECT_TRUE(ui.dialogs.messages.empty());
        }
        if (c.window) {
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened[0].name, c.window);
            EXPECT_EQ(opened[0].table, c.handed_table);
            // Each opened window adds one table, so the first opening gives 6 + 1 = 7 items. The
            // new table can appear only if the board loads again after the window was opened.
            EXPECT_EQ(window->超级图表框->count(), 6 + added);
        } else {
            EXPECT_TRUE(opened.empty());
        }
        // The name is passed on through a global, which has to be empty again afterwards whether
        // or not a window opened.
        EXPECT_TRUE(core::current_table.empty());
    }
}

// The board still shows K1 after its row is gone. The double click reads the database again, finds
// no name, and treats the table as free, so the question carries empty brackets and the answer No
// leads to booking with an empty name.
TEST_F(TableBoardTest, DoubleClickOnATableDeletedSinceTheLoadAsksAboutAnEmptyName) {
    add_table("K1");
    auto window = make_window();
    db().execute("delete from list_xedesk_cate;");
    ui.dialogs.answers = {MessageAnswer::No};
    window->超级图表框->setCurrentItem(window->超级图表框->item(0));
    emit window->超级图表框->itemDoubleClicked(window->超级图表框->item(0));
    ASSERT_EQ(ui.dialogs.messages.size(), 1u);
    EXPECT_EQ(ui.dialogs.messages[0].title, "开台订席 - []");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].name, "BookingWindow");
    EXPECT_EQ(opened[0].table, "");
    // The load that follows the window removes the stale item.
    EXPECT_EQ(window->超级图表框->count(), 0);
}

// The text must match in full and is not trimmed, so " K1" finds nothing. Guest and telephone
// count only for booked or open seatings here. A search without a result clears the current item
// instead of leaving the old one.
TEST_F(TableBoardTest, SearchFindsTablesByNameGuestOrTelephoneOfALiveSeating) {
    struct Case {
        const char* text;
        const char* found;  // caption of the current item afterwards
        const char* first_label;
    };
    const Case cases[] = {
        {"K1", "K1", ""},
        {"D1", "D1", "张"},
        {"13800000001", "D1", "张"},
        {"张", "D1", "张"},
        {"O1", "O1", "3.00"},
        {"13900000009", "(none)", ""},  // settled seating
        {"13700000007", "(none)", ""},  // cancelled seating
        {"默认", "O1", "3.00"},
        {"k1", "(none)", ""},
        {" K1", "(none)", ""},
        {"无此桌", "(none)", ""},
    };
    build_scene();
    auto window = make_window();
    // Alternates between the Return key and the button, so both ways of starting a search are
    // covered without doubling the cases.
    bool by_button = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Start each search from another current table.
        window->超级图表框->setCurrentItem(board_item(*window, "A3"));
        window->销货_关键字->setText(qs(c.text));
        if (by_button)
            QTest::mouseClick(window->查询按钮, Qt::LeftButton);
        else
            QTest::keyClick(window->销货_关键字, Qt::Key_Return);
        // Must flip before the skip below, otherwise a skipped case would break the alternation.
        by_button = !by_button;
        if (std::string("k1") == c.text && (window->database().dbms_name().find("MySQL") != std::string::npos ||
                                                   window->database().dbms_name().find("MariaDB") != std::string::npos))
            continue;  // that server compares texts without regard to case
        EXPECT_EQ(current_caption(*window), c.found);
        EXPECT_EQ(ss(window->会员_人数标签1->text()), c.first_label);
        EXPECT_TRUE(ui.dialogs.messages.empty());
    }
}

// Selecting the item that is already current raises no change event, so the search has to refresh
// the labels itself. The guest's name is changed in the database in between, which makes a label
// that was merely left alone show up as a failure.
TEST_F(TableBoardTest, SearchOfTheCurrentTableShowsItsDetailsAgain) {
    build_scene();
    auto window = make_window();
    window->超级图表框->setCurrentItem(board_item(*window, "D1"));
    db().execute("update list_booking_desk set [LANAME]=? where [CATEGORY]=?;", {"王", "D1"});
    window->search_table("D1");
    EXPECT_EQ(current_caption(*window), "D1");
    EXPECT_EQ(ss(window->会员_人数标签1->text()), "王");
}

// The third letter of the rights text governs searching: N there refuses although the others are
// Y, and Y there allows although the others are N. Blank text ends quietly even without the right,
// so no refusal is shown for it.
TEST_F(TableBoardTest, SearchNeedsTheQueryRightButBlankTextAsksNothing) {
    struct Case {
        const char* rights;
        const char* text;
        bool refused;
        const char* found;
    };
    const Case cases[] = {
        {"YYNYY", "K1", true, "(none)"}, {"YYNYY", "   ", false, "(none)"}, {"YYNYY", "", false, "(none)"},
        {"NNYNN", "K1", false, "K1"},    {"NNYNN", " ", false, "(none)"},
    };
    build_scene();
    auto window = make_window();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rights) + " [" + c.text + "]");
        const std::string type = "类型" + std::to_string(++n);
        add_user_type(type, c.rights);
        // The user changes while the same window stays open, so the window has to check the right
        // at each search and cannot remember the result of an earlier case.
        log_in_as(type);
        window->超级图表框->setCurrentItem(nullptr);
        ui.dialogs.clear();
        window->销货_关键字->setText(qs(c.text));
        QTest::keyClick(window->销货_关键字, Qt::Key_Return);
        EXPECT_EQ(current_caption(*window), c.found);
        if (c.refused) {
            ASSERT_EQ(ui.dialogs.messages.size(), 1u);
            EXPECT_EQ(ui.dialogs.messages[0].text, "无操作权限！");
        } else {
            EXPECT_TRUE(ui.dialogs.messages.empty());
        }
    }
}

// Logs in a user without the query right on purpose: an unwanted search for K1 would show the
// refusal message, so an empty message list proves that typing and Tab started none.
TEST_F(TableBoardTest, OtherKeysInTheSearchBoxDoNotSearch) {
    build_scene();
    add_user_type("无查询", "YYNYY");
    log_in_as("无查询");
    auto window = make_window();
    QTest::keyClicks(window->销货_关键字, "K1");
    QTest::keyClick(window->销货_关键字, Qt::Key_Tab);
    EXPECT_TRUE(ui.dialogs.messages.empty());
    EXPECT_EQ(window->销货_关键字->text(), QStringLiteral("K1"));
}

// The flag is the tag property of the refresh button, where Y means a load is running. Setting it
// by hand imitates a running load without needing one.
TEST_F(TableBoardTest, LoadingFlagSkipsALoadThatStartsDuringALoad) {
    add_table("K1");
    auto window = make_window();
    add_table("K2");
    window->刷新按钮->setProperty("tag", QStringLiteral("Y"));
    EXPECT_TRUE(window->board_loading());
    window->load_table_board();
    QTest::mouseClick(window->刷新按钮, Qt::LeftButton);
    // K2 is already in the database, so a count of 1 shows that both the direct call and the click
    // were skipped.
    EXPECT_EQ(window->超级图表框->count(), 1);
    window->刷新按钮->setProperty("tag", QString());
    QTest::mouseClick(window->刷新按钮, Qt::LeftButton);
    EXPECT_EQ(window->超级图表框->count(), 2);
    EXPECT_FALSE(window->board_loading());
    // A finished load has to leave the tag empty, otherwise every later load would be skipped.
    EXPECT_EQ(window->刷新按钮->property("tag").toString(), QString());
}

TEST_F(TableBoardTest, LoadAskedForDuringALoadRunsWhenThatLoadHasFinished) {
    for (int i = 1; i <= 80; ++i) add_table("桌" + std::to_string(i));
    auto window = make_window();
    bool ran = false;
    bool loading_when_run = false;
    // Runs among the events that the load lets through, as a timer tick or a
    // click on the refresh button would.
    QTimer::singleShot(0, window.get(), [&] {
        // Locals are captured by reference, which holds because the timer fires inside the load
        // below, while they are still alive. The window is the context object, so the timer is
        // dropped if the window goes first.
        ran = true;
        loading_when_run = window->board_loading();
        window->load_table_board();
    });
    db().execute("update list_xedesk_cate set [STATUS]=? where [CATEGORY]=?;", {"O", "桌80"});
    window->load_table_board();
    // These two flags show that the load processed events and that the second request really
    // arrived while the first was running. Without them the remaining checks could pass with no
    // overlap at all.
    EXPECT_TRUE(ran);
    EXPECT_TRUE(loading_when_run);
    EXPECT_FALSE(window->board_loading());
    // Exactly 80 items means the overlapping request neither added tables twice nor left the list
    // cut short.
    ASSERT_EQ(window->超级图表框->count(), 80);
    EXPECT_EQ(picture_of(*window, board_item(*window, "桌80")), 2);
}

// Changes go directly to the database, past the window, as another workstation's would. The cases
// build on each other: K1 is first opened and later joined to D1, and D1 is deleted last.
TEST_F(TableBoardTest, RefreshShowsWhatAnotherWorkstationChanged) {
    struct Case {
        const char* statement;
        std::vector<std::string> params;
        const char* table;
        int picture;  // -1: gone from the board
    };
    const Case cases[] = {
        {"update list_xedesk_cate set [STATUS]=? where [CATEGORY]=?;", {"O", "K1"}, "K1", 2},
        {"update list_xedesk_cate set [STATUS]=? where [CATEGORY]=?;", {"K", "O1"}, "O1", 0},
        {"update list_xedesk_cate set [STATUS]=?,[PACATEGORY]=? where [CATEGORY]=?;", {"A", "D1", "K1"}, "K1", 3},
        {"delete from list_xedesk_cate where [CATEGORY]=?;", {"D1"}, "D1", -1},
    };
    build_scene();
    auto window = make_window();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        platform::DbParams params(c.params.begin(), c.params.end());
        ASSERT_TRUE(db().execute(c.statement, params)) << db().last_error();
        QTest::mouseClick(window->刷新按钮, Qt::LeftButton);
        QListWidgetItem* item = board_item(*window, c.table);
        if (c.picture < 0) {
            EXPECT_EQ(item, nullptr);
        } else {
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(picture_of(*window, item), c.picture);
        }
        auto count = db().query("select count([ID]) from list_xedesk_cate;");
        // Comparing the total with the database catches leftover or doubled items that the lookup
        // of a single table would miss.
        EXPECT_EQ(window->超级图表框->count(), static_cast<int>(count->read_field(1).number()));
    }
}

// The seating is booked for 18:30 on the day the clock shows. At 8:00 the table still has the free
// picture, and a refresh at 18:00 turns it into a booked one.
TEST_F(TableBoardTest, RefreshActivatesTodaysBookings) {
    ui.clock.moment = QDateTime(QDate(2012, 3, 5), QTime(18, 0, 0));
    add_table("包间1");
    add_seating("201203051800", "包间1", "D", "钱", "13611112222", "2012-3-5");
    ui.clock.moment = QDateTime(QDate(2012, 3, 5), QTime(8, 0, 0));
    auto window = make_window();
    EXPECT_EQ(picture_of(*window, board_item(*window, "包间1")), 0);
    ui.clock.moment = QDateTime(QDate(2012, 3, 5), QTime(18, 0, 0));
    QTest::mouseClick(window->刷新按钮, Qt::LeftButton);
    EXPECT_EQ(picture_of(*window, board_item(*window, "包间1")), 1);
    // The refresh writes the new status to the table's row as well, so the change is not limited
    // to the picture.
    EXPECT_EQ(core::read_field_value(db(), "list_xedesk_cate", "STATUS", "[CATEGORY]=?", {"包间1"}), "D");
}

TEST_F(TableBoardTest, HundredsOfTablesLoadQuickly) {
    for (int i = 1; i <= 400; ++i) add_table("桌" + std::to_string(i), i % 3 == 0 ? "O" : "K", i % 2 ? "大厅" : "");
    QElapsedTimer timer;
    // Starts after the inserts, so the limit covers creating the window with its first load plus
    // five more loads, and not the setup.
    timer.start();
    auto window = make_window();
    for (int i = 0; i < 5; ++i) window->load_table_board();
    // Six loads still leave 400 items and not 2400, since each load replaces the list.
    EXPECT_EQ(window->超级图表框->count(), 400);
    EXPECT_LT(timer.elapsed(), 5000);
}

}  // namespace
