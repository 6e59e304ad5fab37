/*
 * Tests the company details window, which keeps its data as item and value rows in
 * list_system_info instead of one column per detail. The fixture seeds and reads that table
 * directly, and a table of item names and member pointers lets one loop fill or check the
 * single-line boxes. The multi-line culture text is handled separately beside that loop. From
 * there the tests follow the data from the table into the boxes and back, then cover duplicate
 * rows, the edit right, closing without saving and a failed write.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <map>

#include "core/globals.h"
#include "masterdata/company_info_window.h"
#include "tests/support/test_database.h"
#include "tests/support/window_test.h"

namespace {

using platform::qs;
using platform::ss;

// Works on raw table rows, so a test can set up states the window would not create itself, such as
// an item stored twice.
class CompanyInfoWindowTest : public test::WindowTest {
protected:
    void add_item(const std::string& item, const std::string& value) {
        ASSERT_TRUE(db().execute("insert into list_system_info ([ULTEM],[VULTEMALUE]) values (?,?);", {item, value}))
            << db().last_error();
    }
    // ULTEM -> values of its rows, in ID order.
    std::map<std::string, std::vector<std::string>> stored() {
        // Values are grouped per item and not overwritten, so a second row for the same item shows
        // up as a second value.
        std::map<std::string, std::vector<std::string>> rows;
        auto rs = db().query("select [ULTEM],[VULTEMALUE] from list_system_info order by [ID];");
        for (; !rs->is_after_last(); rs->move_next())
            rows[rs->read_field("ULTEM").text()].push_back(rs->read_field("VULTEMALUE").text());
        return rows;
    }
    struct Field {
        const char* item;
        // A pointer to member, not to a box, so the same entry works for whichever window a test
        // has open; it is applied with window.*(f.box).
        QLineEdit* masterdata::CompanyInfoWindow::*box;
    };
    static const std::vector<Field>& fields() {
        using W = masterdata::CompanyInfoWindow;
        // Item and box names differ in places: 企业简称 belongs to the box 简称, and email to Email.
        // 企业文化 is missing because its box is a QPlainTextEdit. Eight entries here plus that one
        // make the nine rows expected after a save.
        static const std::vector<Field> all = {{"企业名称", &W::企业名称}, {"企业简称", &W::简称},
                                               {"企业地址", &W::企业地址}, {"企业电话", &W::企业电话},
                                               {"企业传真", &W::企业传真}, {"网站", &W::网站},
                                               {"email", &W::Email},       {"邮编", &W::邮编}};
        return all;
    }
};

TEST_F(CompanyInfoWindowTest, WindowFrameAndControls) {
    test::Shown<masterdata::CompanyInfoWindow> window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("企业信息"));
    EXPECT_EQ(window.size(), QSize(478, 490));
    EXPECT_EQ(window.按钮1->text(), QStringLiteral("确定(&O)"));
    // Each box must also be found by its object name, which equals the member's name.
    for (const char* name : {"企业名称", "简称", "企业地址", "企业电话", "企业传真", "网站", "Email", "邮编"})
        EXPECT_NE(window.findChild<QLineEdit*>(QString::fromUtf8(name)), nullptr) << name;
    EXPECT_EQ(window.findChild<QPlainTextEdit*>("企业文化"), window.企业文化);
    EXPECT_EQ(window.企业文化->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST_F(CompanyInfoWindowTest, OpeningShowsEveryItemInItsBox) {
    // The trailing space shows that values reach the boxes untrimmed.
    for (const Field& f : fields()) add_item(f.item, std::string("值-") + f.item + " ");
    add_item("企业文化", "诚信\n用心");
    // Other settings share the table; this item has no box here and must not disturb the nine that
    // have.
    add_item("小票主标题", "不属于本窗口");
    test::Shown<masterdata::CompanyInfoWindow> window;
    for (const Field& f : fields()) EXPECT_EQ(ss((window.*(f.box))->text()), std::string("值-") + f.item + " ") << f.item;
    EXPECT_EQ(ss(window.企业文化->toPlainText()), "诚信\n用心");
}

TEST_F(CompanyInfoWindowTest, FirstSaveInsertsNineRowsAndLaterSavesUpdateThem) {
    struct Round {
        const char* suffix;
    };
    // The first round inserts and the second updates. The third, with an empty suffix, blanks all
    // the boxes: the rows must stay with empty values instead of being deleted or keeping the old
    // text.
    const Round rounds[] = {{"一"}, {"二"}, {""}};
    for (const Round& r : rounds) {
        SCOPED_TRACE(r.suffix);
        test::Shown<masterdata::CompanyInfoWindow> window;
        window.show();
        for (const Field& f : fields()) (window.*(f.box))->setText(qs(*r.suffix ? std::string(f.item) + r.suffix : ""));
        window.企业文化->setPlainText(qs(*r.suffix ? std::string("文化") + r.suffix + "\n第二行" : ""));
        QTest::mouseClick(window.按钮1, Qt::LeftButton);
        EXPECT_EQ(window.result(), QDialog::Accepted);
        EXPECT_FALSE(window.isVisible());
        const auto rows = stored();
        EXPECT_EQ(rows.size(), 9u);
        for (const Field& f : fields()) {
            ASSERT_EQ(rows.count(f.item), 1u) << f.item;
            // Comparing with a list of exactly one value also catches a save that inserts again
            // instead of updating.
            EXPECT_EQ(rows.at(f.item), std::vector<std::string>{*r.suffix ? std::string(f.item) + r.suffix : ""});
        }
        ASSERT_EQ(rows.count("企业文化"), 1u);
        EXPECT_EQ(rows.at("企业文化"),
                  std::vector<std::string>{*r.suffix ? std::string("文化") + r.suffix + "\n第二行" : ""});
        EXPECT_TRUE(ui.dialogs.messages.empty());
    }
}

TEST_F(CompanyInfoWindowTest, AnItemWithTwoRowsShowsTheFirstAndSavesBoth) {
    add_item("企业电话", "111");
    add_item("企业电话", "222");
    test::Shown<masterdata::CompanyInfoWindow> window;
    EXPECT_EQ(window.企业电话->text(), QStringLiteral("111"));
    window.企业电话->setText(QStringLiteral("333"));
    // The save writes by item name, so both rows receive 333, although only the first by ID was
    // displayed.
    window.按钮1->click();
    EXPECT_EQ(stored().at("企业电话"), (std::vector<std::string>{"333", "333"}));
}

TEST_F(CompanyInfoWindowTest, SavingNeedsTheEditRight) {
    struct Case {
        const char* rights;
        bool saves;
    };
    // The second letter alone decides: it is the one missing in the first case and the only one
    // granted in the second. Lower-case letters grant nothing.
    const Case cases[] = {{"YNYYY", false}, {"NYNNN", true}, {"yyyyy", false}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rights);
        // Emptied for each case, so nine rows or none can only come from this case's save.
        db().execute("delete from list_system_info;");
        const std::string type = "类型" + std::to_string(++n);
        add_user_type(type, c.rights);
        log_in_as(type);
        ui.dialogs.clear();
        test::Shown<masterdata::CompanyInfoWindow> window;
        window.show();
        window.企业名称->setText(QStringLiteral("海滨酒楼"));
        window.按钮1->click();
        if (c.saves) {
            EXPECT_EQ(window.result(), QDialog::Accepted);
            EXPECT_EQ(stored().size(), 9u);
            EXPECT_TRUE(ui.dialogs.messages.empty());
        } else {
            // A refusal gives one message, writes nothing and leaves the window open with the
            // typed name still in its box.
            ASSERT_EQ(ui.dialogs.messages.size(), 1u);
            EXPECT_EQ(ui.dialogs.messages[0].text, "无操作权限！");
            EXPECT_TRUE(stored().empty());
            EXPECT_TRUE(window.isVisible());
            EXPECT_EQ(window.企业名称->text(), QStringLiteral("海滨酒楼"));
        }
    }
}

TEST_F(CompanyInfoWindowTest, ClosingByTheFrameWritesNothing) {
    add_item("企业名称", "旧名");
    test::Shown<masterdata::CompanyInfoWindow> window;
    window.show();
    window.企业名称->setText(QStringLiteral("新名"));
    window.close();
    EXPECT_EQ(window.result(), QDialog::Rejected);
    EXPECT_EQ(stored().at("企业名称"), std::vector<std::string>{"旧名"});
    // One row in total: closing neither changes the name nor creates rows for the other items.
    EXPECT_EQ(stored().size(), 1u);
}

TEST_F(CompanyInfoWindowTest, AFailedWriteIsReportedAndTheWindowStaysOpen) {
    test::Shown<masterdata::CompanyInfoWindow> window;
    window.show();
    window.企业名称->setText(QStringLiteral("海滨酒楼"));
    // Dropped after the window has opened, so loading succeeds and the save is what fails.
    ASSERT_TRUE(db().execute("drop table list_system_info;")) << db().last_error();
    window.按钮1->click();
    // Nine items are to be written, but the operator must be told of the failure once, not once
    // per item.
    ASSERT_EQ(ui.dialogs.messages.size(), 1u);
    EXPECT_EQ(ui.dialogs.messages[0].title, "企业信息");
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.企业名称->text(), QStringLiteral("海滨酒楼"));
    // Puts the dropped table back for whatever uses the database next.
    test::load_schema(db());
}

}  // namespace
