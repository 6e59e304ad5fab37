/*
 * Drives the category and grade window and the member window through their own boxes and buttons,
 * then checks the form, the messages shown and the rows in the database. Tests mostly insert rows
 * first and open the window afterwards, because the window loads its lists when it opens. Answers
 * to questions, password prompts and amount prompts are queued in ui.dialogs before the click or
 * key that asks for them. The edit modes in core and the printed record are shared globals, so the
 * order of pick, save and check matters inside a test.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "app/all_windows.h"
#include "core/globals.h"
#include "core/window_registry.h"
#include "masterdata/member_admin_window.h"
#include "masterdata/member_grade_window.h"
#include "core/text_cipher.h"
#include <QCheckBox>
#include <QDateEdit>
#include <map>
#include "tests/masterdata/catalogue_test_support.h"
#include "tests/support/window_test.h"

namespace {

using masterdata::MemberGradeWindow;
using platform::DbValue;
using platform::qs;
using platform::ss;
using test::column_texts;
using test::list_column;
using test::pick_row;

// ---------------------------------------------------------------- categories and grades

class MemberGradeWindowTest : public test::WindowTest {
protected:
    // Writes the row directly, past the window's own checks, so call it before the window opens if
    // the list must show it. A failed assertion here leaves only this helper; the test itself runs
    // on.
    void add_category(const std::string& name) {
        ASSERT_TRUE(db().execute("insert into list_member_cate ([NUMER],[CATEGORY]) values (?,?);", {"1", name}))
            << db().last_error();
    }
    // The step is fixed at 100 and the points at 1, which is why rows made here end in "100.00
    // 1.00" when grades() reads them back.
    void add_grade(const std::string& name, const std::string& lower, const std::string& upper) {
        ASSERT_TRUE(db().execute("insert into list_member_grad ([NUMER],[CATEGORY],[CRLOWER],[CRUPPER],[EACHSPEND],"
                                 "[COINTEG]) values (?,?,?,?,?,?);",
                                 {"1", name, DbValue::decimal(lower), DbValue::decimal(upper), DbValue::decimal("100"),
                                  DbValue::decimal("1")}))
            << db().last_error();
    }
    // "name lower upper step points" of every grade in ID order, numbers in
    // two decimals.
    std::vector<std::string> grades() {
        std::vector<std::string> rows;
        auto rs = db().query("select [CATEGORY],[CRLOWER],[CRUPPER],[EACHSPEND],[COINTEG] from list_member_grad "
                             "order by [ID];");
        // An empty table puts the record set after its last row at once, so the result is an empty
        // vector.
        for (; !rs->is_after_last(); rs->move_next()) {
            std::string row = rs->read_field("CATEGORY").text();
            for (const char* column : {"CRLOWER", "CRUPPER", "EACHSPEND", "COINTEG"})
                row += " " + core::format_amount(rs->read_field(column).number());
            rows.push_back(row);
        }
        return rows;
    }
};

TEST_F(MemberGradeWindowTest, FrameListsAndRegistration) {
    add_category("银卡会员");
    add_category("VIP");
    // 二级 goes in before 一级, so the list check below can tell the order of creation from an order
    // by name or by lower limit.
    add_grade("二级", "1000", "4999");
    add_grade("一级", "0", "999");
    test::Shown<MemberGradeWindow> window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("会员分类与等级"));
    EXPECT_EQ(window.size(), QSize(487, 450));
    EXPECT_EQ(window.findChild<QPushButton*>("分类添加")->text(), QStringLiteral("添加分类(&A)"));
    EXPECT_EQ(window.findChild<QPushButton*>("分类保存")->text(), QStringLiteral("保存分类(&O)"));
    EXPECT_EQ(window.findChild<QPushButton*>("等级添加")->text(), QStringLiteral("添加等级(&A)"));
    EXPECT_EQ(window.findChild<QPushButton*>("等级保存")->text(), QStringLiteral("保存等级(&O)"));
    // The window has no delete button; rows are deleted with the Delete key in the lists, as a
    // later test does.
    EXPECT_EQ(window.findChild<QPushButton*>("删除按钮"), nullptr);
    for (const char* name : {"分类编号框", "分类编辑框", "原类编辑框", "等级编号框", "等级编辑框", "原等编辑框",
                             "下限编辑框", "上限编辑框", "每消编辑框", "积分编辑框"})
        EXPECT_NE(window.findChild<QLineEdit*>(QString::fromUtf8(name)), nullptr) << name;
    // Categories by name, grades in the order they were made.
    EXPECT_EQ(list_column(window.分类超级框), (std::vector<std::string>{"VIP", "银卡会员"}));
    EXPECT_EQ(list_column(window.等级超级框), (std::vector<std::string>{"二级", "一级"}));
    EXPECT_EQ(window.等级超级框->headerItem()->text(4), QStringLiteral("积分额度"));
    EXPECT_EQ(window.下限编辑框->text(), QStringLiteral("0.00"));
    // The mask drops the other alignment flags, so only the right alignment is compared.
    EXPECT_EQ(window.下限编辑框->alignment() & Qt::AlignRight, Qt::AlignRight);
    // Nothing was clicked yet: the window has already put a 12-character number into the box for a
    // new category.
    EXPECT_EQ(window.分类编号框->text().size(), 12);
}

// The four numbers are given as typed text. stored is the rest of the line that grades() returns
// after the name, so one string checks all four columns.
struct GradeSaveCase {
    const char* name;
    const char* lower;
    const char* upper;
    const char* step;
    const char* points;
    const char* stored;
};

class GradeSaveCases : public MemberGradeWindowTest, public ::testing::WithParamInterface<GradeSaveCase> {};

TEST_P(GradeSaveCases, NumbersAreStoredWithTwoDecimals) {
    const GradeSaveCase& c = GetParam();
    test::Shown<MemberGradeWindow> window;
    window.等级编辑框->setText("金卡");
    window.下限编辑框->setText(qs(c.lower));
    window.上限编辑框->setText(qs(c.upper));
    window.每消编辑框->setText(qs(c.step));
    window.积分编辑框->setText(qs(c.points));
    QTest::mouseClick(window.等级保存, Qt::LeftButton);
    // A list with content would mean that the save was questioned or refused.
    EXPECT_TRUE(ui.dialogs.messages.empty());
    EXPECT_EQ(grades(), (std::vector<std::string>{std::string("金卡 ") + c.stored}));
    EXPECT_EQ(list_column(window.等级超级框), (std::vector<std::string>{"金卡"}));
    // A save leaves the editor in new-record mode with an empty name, ready for the next grade.
    EXPECT_EQ(core::member_grade_edit_mode, 0);
    EXPECT_EQ(window.等级编辑框->text(), QString());
}

// The empty text and the single space both count as zero. Rounding goes to the nearest hundredth
// with halves upwards: 0.125 becomes 0.13, 99.994 becomes 99.99 and 0.005 becomes 0.01. The last
// argument names each test after its case, so the names must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(Cases, GradeSaveCases,
                         ::testing::Values(GradeSaveCase{"Whole", "1000", "4999", "100", "2",
                                                         "1000.00 4999.00 100.00 2.00"},
                                           GradeSaveCase{"EmptyCountsZero", "", " ", "50.5", "0.1",
                                                         "0.00 0.00 50.50 0.10"},
                                           GradeSaveCase{"RoundedToTwoPlaces", "0.125", "99.994", "0.005", "1",
                                                         "0.13 99.99 0.01 1.00"}),
                         [](const auto& info) { return std::string(info.param.name); });

// One table serves both editors. An empty message means that the save must succeed; otherwise
// exactly one notice with this text and title is expected.
struct EditorCase {
    const char* name;
    bool grade;  // the grade editor, else the category editor
    const char* typed;
    const char* message;  // "" when saved
    const char* title;
};

class EditorSaveCases : public MemberGradeWindowTest, public ::testing::WithParamInterface<EditorCase> {};

TEST_P(EditorSaveCases, NameChecksOfANewRecord) {
    const EditorCase& c = GetParam();
    // One category and one grade exist beforehand. They provide the names for the taken cases and
    // set the row counts: two after a save, one after a refusal.
    add_category("VIP");
    add_grade("一级", "0", "999");
    test::Shown<MemberGradeWindow> window;
    (c.grade ? window.等级编辑框 : window.分类编辑框)->setText(qs(c.typed));
    QTest::mouseClick(c.grade ? window.等级保存 : window.分类保存, Qt::LeftButton);
    const auto names = c.grade ? column_texts(db(), "list_member_grad", "CATEGORY")
                               : column_texts(db(), "list_member_cate", "CATEGORY");
    if (std::string(c.message).empty()) {
        EXPECT_TRUE(ui.dialogs.messages.empty());
        EXPECT_EQ(names.size(), 2u);
        // The names come back in the order of insertion, so the new record is the last one.
        EXPECT_EQ(names.back(), c.typed);
    } else {
        ASSERT_EQ(ui.dialogs.messages.size(), 1u);
        EXPECT_EQ(ui.dialogs.messages[0].text, c.message);
        EXPECT_EQ(ui.dialogs.messages[0].title, c.title);
        EXPECT_EQ(names.size(), 1u);
    }
}

// The blank category is two spaces, so a name of spaces alone is refused like an empty one. Each
// editor has its own wording and title for its notices.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditorSaveCases,
    ::testing::Values(EditorCase{"CategorySaved", false, "普通会员", "", ""},
                      EditorCase{"CategoryBlank", false, "  ", "您好，请录入分类名称，谢谢！", "分类管理"},
                      EditorCase{"CategoryTaken", false, "VIP",
                                 "您好，系统中存在相同名称的分类，不能重复添加，谢谢！", "分类管理"},
                      EditorCase{"GradeSaved", true, "二级", "", ""},
                      EditorCase{"GradeBlank", true, "", "您好，请录入等级类型，谢谢！", "等级管理"},
                      EditorCase{"GradeTaken", true, "一级", "您好，系统中存在相同名称的等级，不能重复添加，谢谢！",
                                 "等级管理"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MemberGradeWindowTest, LoadedGradeIsEditedInPlaceAndRenamingChecksDuplicates) {
    add_grade("一级", "0", "999");
    add_grade("二级", "1000", "4999");
    test::Shown<MemberGradeWindow> window;
    pick_row(window.等级超级框, "二级");
    EXPECT_EQ(core::member_grade_edit_mode, 1);
    EXPECT_EQ(window.原等编辑框->text(), QStringLiteral("二级"));
    // Compared as a number, because the test does not fix how a loaded amount is written in the
    // box.
    EXPECT_EQ(core::text_to_number(ss(window.下限编辑框->text())), 1000);
    window.上限编辑框->setText("5999");
    QTest::mouseClick(window.等级保存, Qt::LeftButton);
    // Still two rows in the same order: the save changed the loaded grade and added none.
    EXPECT_EQ(grades(), (std::vector<std::string>{"一级 0.00 999.00 100.00 1.00", "二级 1000.00 5999.00 100.00 1.00"}));

    // The save before this emptied the form, so the grade has to be loaded again before it can be
    // renamed.
    pick_row(window.等级超级框, "二级");
    window.等级编辑框->setText("一级");
    QTest::mouseClick(window.等级保存, Qt::LeftButton);
    EXPECT_EQ(ui.dialogs.texts(),
              (std::vector<std::string>{"您好，系统中存在相同名称的等级，不能重复添加，谢谢！"}));
    // The refused rename leaves both names in the table as they were.
    EXPECT_EQ(column_texts(db(), "list_member_grad", "CATEGORY"), (std::vector<std::string>{"一级", "二级"}));
}

struct TakenGradeCase {
    const char* name;
    bool loaded_first;  // the grade 二级 is loaded and renamed, else a new grade
};

class TakenGradeCases : public MemberGradeWindowTest, public ::testing::WithParamInterface<TakenGradeCase> {};

// The four boxes are rewritten with two decimals only once the name test has
// passed: after the duplicate notice they show what the operator typed.
TEST_P(TakenGradeCases, TheNumbersStayAsTypedAfterTheDuplicateNotice) {
    add_grade("一级", "0", "999");
    add_grade("二级", "5000", "9999");
    test::Shown<MemberGradeWindow> window;
    if (GetParam().loaded_first) pick_row(window.等级超级框, "二级");
    window.等级编辑框->setText(QStringLiteral("一级"));
    // These texts differ from their two-decimal forms, so a rewrite would show: "1000" would turn
    // into "1000.00" and "2.5" into "2.50".
    const std::pair<QLineEdit*, const char*> typed[] = {
        {window.下限编辑框, "1000"}, {window.上限编辑框, "4999"}, {window.每消编辑框, "100"}, {window.积分编辑框, "2.5"}};
    for (const auto& [box, text] : typed) {
        QTest::mouseClick(box, Qt::LeftButton);
        // The box already holds a number. Selecting it makes the typed keys replace it instead of
        // being added to it.
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    QTest::mouseClick(window.等级保存, Qt::LeftButton);
    EXPECT_EQ(ui.dialogs.texts(),
              (std::vector<std::string>{"您好，系统中存在相同名称的等级，不能重复添加，谢谢！"}));
    for (const auto& [box, text] : typed) EXPECT_EQ(ss(box->text()), text) << ss(box->objectName());
    // The refusal also leaves the table alone: in the renamed case 二级 keeps its limits 5000 and
    // 9999.
    EXPECT_EQ(grades(), (std::vector<std::string>{"一级 0.00 999.00 100.00 1.00", "二级 5000.00 9999.00 100.00 1.00"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, TakenGradeCases,
                         ::testing::Values(TakenGradeCase{"NewGrade", false}, TakenGradeCase{"RenamedGrade", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MemberGradeWindowTest, RightsOfTheTwoEditors) {
    add_category("VIP");
    add_user_type("录入", "YNNYN");  // data operations, no edit right
    log_in_as("录入");
    test::Shown<MemberGradeWindow> window;
    window.分类编辑框->setText("新分类");
    QTest::mouseClick(window.分类保存, Qt::LeftButton);
    // Adding a category passes with the data operation right alone.
    EXPECT_TRUE(ui.dialogs.messages.empty());
    // Loading VIP makes the next save an edit, which this user type may not do; the notice below
    // comes from that second save.
    pick_row(window.分类超级框, "VIP");
    window.分类编辑框->setText("VIP2");
    QTest::mouseClick(window.分类保存, Qt::LeftButton);
    EXPECT_EQ(ui.dialogs.texts(), (std::vector<std::string>{"无操作权限！"}));
    EXPECT_EQ(column_texts(db(), "list_member_cate", "CATEGORY"), (std::vector<std::string>{"VIP", "新分类"}));
}

TEST_F(MemberGradeWindowTest, DeleteKeyDeletesAfterYesAndLeavesMembersAlone) {
    add_category("VIP");
    add_grade("一级", "0", "999");
    // The member names its category and grade by text, so the test can see whether deleting the
    // category reaches into the member's row.
    ASSERT_TRUE(db().execute("insert into list_member ([NUMER],[MEMNAME],[CATEGORY],[MGRADE]) values (?,?,?,?);",
                             {"1", "张三", "VIP", "一级"}));
    test::Shown<MemberGradeWindow> window;
    pick_row(window.等级超级框, "一级");
    // Each answer is queued just before the key that uses it. The No keeps the grade; the Yes
    // further down removes the category.
    ui.dialogs.answers.push_back(platform::MessageAnswer::No);
    QTest::keyClick(window.等级超级框, Qt::Key_Delete);
    EXPECT_EQ(grades().size(), 1u);
    pick_row(window.分类超级框, "VIP");
    ui.dialogs.answers.push_back(platform::MessageAnswer::Yes);
    QTest::keyClick(window.分类超级框, Qt::Key_Delete);
    ASSERT_EQ(ui.dialogs.messages.size(), 2u);
    EXPECT_EQ(ui.dialogs.messages[0].text, "您好，是否确定删除当前选中等级信息？");
    EXPECT_EQ(ui.dialogs.messages[0].title, "等级管理");
    EXPECT_EQ(ui.dialogs.messages[1].text, "您好，是否确定删除当前选中分类信息？");
    EXPECT_EQ(ui.dialogs.messages[1].icon, platform::MessageIcon::Exclamation);
    EXPECT_TRUE(column_texts(db(), "list_member_cate", "CATEGORY").empty());
    EXPECT_TRUE(list_column(window.分类超级框).empty());
    // The category row is gone but the member still carries its name.
    EXPECT_EQ(column_texts(db(), "list_member", "CATEGORY"), (std::vector<std::string>{"VIP"}));
}

// Esc ends the window's modal loop wherever the focus is in either editor,
// and both editors are still part of the window (no section is hidden).
TEST_F(MemberGradeWindowTest, EscapeClosesTheWindowWhereverTheFocusIs) {
    add_category("VIP");
    add_grade("一级", "0", "999");
    const char* focused[] = {"分类编辑框", "分类超级框", "分类保存", "等级编辑框", "下限编辑框", "等级超级框",
                             "等级添加"};
    // Differs from QDialog::Rejected, which is 0, and from Accepted, which is 1. The value
    // returned by exec therefore tells whether Esc or the fallback ended the window.
    constexpr int still_open = 42;
    for (const char* name : focused) {
        SCOPED_TRACE(name);
        test::Shown<MemberGradeWindow> window;
        bool sections_shown = false;
        // exec blocks until the window ends, so the key press is scheduled beforehand. A timer of
        // 0 fires as soon as the window's event loop runs. Passing the window as context drops the
        // call if the window is destroyed first.
        QTimer::singleShot(0, &window, [&] {
            QWidget* control = window.findChild<QWidget*>(QString::fromUtf8(name));
            if (!control) {
                ADD_FAILURE() << "no control";
                // Without this, exec would never return, because no key is sent when the control
                // is not found.
                window.done(still_open);
                return;
            }
            control->setFocus();
            QTest::keyClick(control, Qt::Key_Escape);
            sections_shown = true;
            // By now Esc may have hidden the window. isVisibleTo looks at the sections relative to
            // the window, so it still reports whether one of them was hidden by itself.
            for (QWidget* part : std::initializer_list<QWidget*>{window.分类超级框, window.分类编辑框, window.等级超级框,
                                                                 window.等级编辑框})
                sections_shown = sections_shown && part->isVisibleTo(&window);
            // A window that Esc did not close is ended here, so that the test
            // does not wait for ever.
            if (window.isVisible()) window.done(still_open);
        });
        EXPECT_EQ(window.exec(), QDialog::Rejected);
        EXPECT_TRUE(sections_shown);
    }
}

// ---------------------------------------------------------------- members

struct PrintRequest {
    // Counts the calls, so a test can tell "not opened" from "opened once".
    int opened = 0;
    std::string title, subtitle;
    int rows = 0;
};
// The function that fills this is a free function with no object of its own, so the record is kept
// here. SetUp empties it before each member test.
PrintRequest printed;

// Takes the place of the print window. It copies the title, the subtitle and the row count at the
// moment printing is asked for.
void record_print_request(QWidget*) {
    ++printed.opened;
    printed.title = core::report_title;
    printed.subtitle = core::report_subtitle;
    // -1 marks a print request that came without a grid, apart from a grid with 0 rows.
    printed.rows = core::report_source_grid ? core::report_source_grid->topLevelItemCount() : -1;
}

using masterdata::MemberAdminWindow;
using Columns = std::map<std::string, std::string>;

// The fixture's clock stands at 2012-3-5 14:07:09.
class MemberAdminWindowTest : public test::WindowTest {
protected:
    void SetUp() override {
        test::WindowTest::SetUp();
        // Removes what an earlier test recorded; the print tests expect the count to start at 0.
        printed = {};
        core::set_report_print_opener(&record_print_request);
        // A member needs a grade to be saved, so one has to exist. It is the one grade in the
        // list, and the form opens with it chosen.
        ASSERT_TRUE(db().execute("insert into list_member_grad ([NUMER],[CATEGORY],[CRLOWER],[CRUPPER]) values "
                                 "(?,?,?,?);",
                                 {"1", "普通", DbValue::decimal("0"), DbValue::decimal("999")}));
        ASSERT_TRUE(db().execute("insert into list_member_cate ([NUMER],[CATEGORY]) values (?,?);", {"1", "散客"}));
    }
    void TearDown() override {
        // The opener is global and would otherwise still point at the recorder when later tests
        // run, so it is taken out before the base class cleans up.
        core::set_report_print_opener(nullptr);
        test::WindowTest::TearDown();
    }
    // Inserts a member directly, with defaults for the columns that the caller does not name. The
    // defaults describe an active card with no expiry, an empty balance and no password, so the
    // test states just what matters to it.
    void add_member(const std::string& name, Columns columns = {}) {
        const Columns defaults = {{"NUMER", "M-" + name}, {"MEMNAME", name},      {"GENDER", "男"},
                                  {"CATEGORY", "散客"},   {"CARDNUM", "C-" + name}, {"INDATE", "2012-3-1"},
                                  {"TODATE", "2013-3-1"}, {"MEMPASS", ""},        {"MSTATUS", "正常"},
                                  {"MGRADE", "普通"},     {"STOVAAMO", "0"},      {"HAVETODA", "N"}};
        // emplace does nothing when the key is already there, so the caller's values win. With
        // {"STOVAAMO", "50.5"} given, the default "0" is dropped.
        for (const auto& [column, value] : defaults) columns.emplace(column, value);
        std::string names, marks;
        platform::DbParams params;
        // The column name, its question mark and its parameter are added in the same pass, so the
        // n-th mark belongs to the n-th value whatever order the map gives.
        for (const auto& [column, value] : columns) {
            names += (names.empty() ? "[" : ",[") + column + "]";
            marks += marks.empty() ? "?" : ",?";
            // Dates and the two amounts are bound with their own types. The rest goes in as text,
            // CONSUNUME included.
            if (column == "INDATE" || column == "TODATE")
                params.push_back(DbValue::date(value));
            else if (column == "STOVAAMO" || column == "TOTPOINT")
                params.push_back(DbValue::decimal(value));
            else
                params.push_back(DbValue(value));
        }
        ASSERT_TRUE(db().execute("insert into list_member (" + names + ") values (" + marks + ");", params))
            << db().last_error();
    }
    std::string member_field(const std::string& name, const std::string& column) {
        return test::field_of(db(), "list_member", "MEMNAME", name, column);
    }
    // Picking a row loads the member. If the operator is not the administrator and the member has
    // a password, a prompt comes up, so its answer must be queued before this call.
    static void pick(MemberAdminWindow& window, const std::string& name) { pick_row(window.会员超级框, name); }
    // Sets the name and the card number and leaves the rest at the window's start values. The save
    // tests show that this is enough for a new member.
    static void fill_new(MemberAdminWindow& window, const std::string& name) {
        window.会员名称->setText(qs(name));
        window.会员卡号->setText("8001");
    }
};

TEST_F(MemberAdminWindowTest, FrameListAndRegistration) {
    add_member("张三", {{"STOVAAMO", "50.5"}});
    add_member("李四", {{"INDATE", "2012-3-6"}});  // joined after today: outside the range
    test::Shown<MemberAdminWindow> window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("会员管理"));
    EXPECT_EQ(window.size(), QSize(800, 509));
    EXPECT_EQ(window.按钮9->text(), QStringLiteral("充"));
    // The top-up works on a loaded member, so its button stays off until one is picked.
    EXPECT_FALSE(window.按钮9->isEnabled());
    EXPECT_EQ(window.会员密码->echoMode(), QLineEdit::Password);
    EXPECT_EQ(window.会员超级框->headerItem()->text(11), QStringLiteral("折扣"));
    EXPECT_EQ(list_column(window.会员超级框), (std::vector<std::string>{"张三"}));
    // The column is read as a number, so 50.5 and 50.50 would both pass.
    EXPECT_EQ(core::text_to_number(ss(window.会员超级框->topLevelItem(0)->text(8))), 50.5);
    EXPECT_EQ(window.折扣->text(), QStringLiteral("1.00"));
    EXPECT_EQ(window.储值金额->text(), QStringLiteral("0.00"));
    // The one grade from SetUp is already chosen, which lets a new member be saved without
    // touching the box.
    EXPECT_EQ(window.会员等级->currentText(), QStringLiteral("普通"));
    EXPECT_EQ(core::member_edit_mode, 0);
}

// has_expiry is the HAVETODA flag that decides whether expires counts at all; after is the status
// once the window has opened.
struct LockCase {
    const char* name;
    const char* expires;
    const char* has_expiry;
    const char* status;
    const char* after;
};

class MemberLockCases : public MemberAdminWindowTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(MemberLockCases, OpeningLocksExpiredCards) {
    const LockCase& c = GetParam();
    add_member("张三", {{"TODATE", c.expires}, {"HAVETODA", c.has_expiry}, {"MSTATUS", c.status}});
    test::Shown<MemberAdminWindow> window;
    // No button was pressed: opening the window alone updates the stored status.
    EXPECT_EQ(member_field("张三", "MSTATUS"), c.after);
}

// The clock stands at 2012-3-5. A card that ends on that day is still valid, one that ended the
// day before is locked, and a cancelled card is overwritten with 锁定 too. As text "2012-10-1" sorts
// before "2012-3-5", because 1 comes before 3, so the last case fails if the dates are compared as
// strings.
INSTANTIATE_TEST_SUITE_P(Cases, MemberLockCases,
                         ::testing::Values(LockCase{"ExpiredYesterday", "2012-3-4", "Y", "正常", "锁定"},
                                           LockCase{"CancelledIsLockedToo", "2011-12-31", "Y", "注销", "锁定"},
                                           LockCase{"ExpiresTodayStays", "2012-3-5", "Y", "正常", "正常"},
                                           LockCase{"NoExpiryStays", "2012-3-4", "N", "正常", "正常"},
                                           LockCase{"CalendarNotTextOrder", "2012-10-1", "Y", "正常", "正常"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MemberAdminWindowTest, NewMemberIsStoredWithNormalisedNumbersAndEncipheredPassword) {
    test::Shown<MemberAdminWindow> window;
    fill_new(window, "王五");
    // The three boxes test the clean-up on saving: "0100.50" is stored as 100.5, empty points
    // become 0, and an empty discount becomes 1, the value that the form itself starts with.
    window.储值金额->setText("0100.50");
    window.会员积分->setText("");
    window.折扣->setText("");
    window.会员密码->setText("1234");
    window.确认密码->setText("1234");
    window.选择框2->setChecked(true);
    QTest::mouseClick(window.保存按钮, Qt::LeftButton);
    // The text after the assertion is evaluated only when it fails, so front() is not called on an
    // empty list.
    ASSERT_TRUE(ui.dialogs.messages.empty()) << ui.dialogs.texts().front();
    EXPECT_EQ(member_field("王五", "STOVAAMO"), "100.5");
    EXPECT_EQ(member_field("王五", "TOTPOINT"), "0");
    EXPECT_EQ(member_field("王五", "MDISCOUN"), "1");
    // Today by the fixture's clock; the test leaves the joining date as the window set it.
    EXPECT_EQ(member_field("王五", "INDATE"), "2012-3-5");
    EXPECT_EQ(member_field("王五", "HAVETODA"), "Y");
    EXPECT_EQ(member_field("王五", "MECENABLE"), "N");
    EXPECT_EQ(member_field("王五", "MGRADE"), "普通");
    EXPECT_EQ(member_field("王五", "CREATER"), core::current_operator_name());
    const std::string enciphered = member_field("王五", "MEMPASS");
    EXPECT_NE(enciphered, "1234");
    // The stored text must differ from the typed password and yet give it back when deciphered
    // with the same key. Loading a member depends on this round trip.
    EXPECT_EQ(core::decipher_text(enciphered, core::text_cipher_key()), "1234");
    EXPECT_EQ(list_column(window.会员超级框), (std::vector<std::string>{"王五"}));
    EXPECT_EQ(window.会员名称->text(), QString());
}

TEST_F(MemberAdminWindowTest, EmptyPasswordStoresEmptyText) {
    test::Shown<MemberAdminWindow> window;
    fill_new(window, "王五");
    // Both password boxes are empty and therefore equal, so the confirmation check lets the save
    // through.
    QTest::mouseClick(window.保存按钮, Qt::LeftButton);
    EXPECT_EQ(member_field("王五", "MEMPASS"), "");
}

// Each case breaks one rule and keeps the others, so the message shows which check refused the
// save.
struct SaveRefusal {
    const char* name;
    const char* number;
    const char* member;
    bool no_grade;
    const char* confirm;
    const char* message;
};

class MemberSaveRefusals : public MemberAdminWindowTest, public ::testing::WithParamInterface<SaveRefusal> {};

TEST_P(MemberSaveRefusals, NothingIsSaved) {
    const SaveRefusal& c = GetParam();
    test::Shown<MemberAdminWindow> window;
    window.会员编号->setText(qs(c.number));
    window.会员名称->setText(qs(c.member));
    // -1 takes away the choice that the window made on opening. In the other cases the grade stays
    // chosen.
    if (c.no_grade) window.会员等级->setCurrentIndex(-1);
    window.会员密码->setText("1234");
    window.确认密码->setText(qs(c.confirm));
    QTest::mouseClick(window.保存按钮, Qt::LeftButton);
    // Exactly one message: the save stops at the first failed check.
    ASSERT_EQ(ui.dialogs.messages.size(), 1u);
    EXPECT_EQ(ui.dialogs.messages[0].text, c.message);
    EXPECT_EQ(ui.dialogs.messages[0].title, "Mirvane餐饮");
    EXPECT_EQ(test::row_count(db(), "list_member"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MemberSaveRefusals,
    ::testing::Values(SaveRefusal{"NoNumber", "", "王五", false, "1234", "会员编号与名称不能为空，请重新输入！"},
                      SaveRefusal{"NoName", "1", "", false, "1234", "会员编号与名称不能为空，请重新输入！"},
                      SaveRefusal{"NoGrade", "1", "王五", true, "1234", "会员状态或等级不能为空，请重新输入！"},
                      SaveRefusal{"ConfirmationDiffers", "1", "王五", false, "123",
                                  "两次会员密码输入不相同，请重新输入！"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MemberAdminWindowTest, SaveNeedsTheDataOperationRight) {
    // The fourth letter is N here, while the type "YNNYN" used with the grade window has Y there
    // and could add a category.
    add_user_type("浏览", "YYYNN");
    log_in_as("浏览");
    test::Shown<MemberAdminWindow> window;
    fill_new(window, "王五");
    QTest::mouseClick(window.保存按钮, Qt::LeftButton);
    EXPECT_EQ(ui.dialogs.texts(), (std::vector<std::string>{"无操作权限！"}));
    EXPECT_EQ(test::row_count(db(), "list_member"), 0);
}

// asked tells whether a prompt must appear, loaded whether the member must end up in the form. The
// two differ when the prompt is cancelled or answered wrongly, and when none is needed.
struct PasswordCase {
    const char* name;
    bool administrator;
    const char* stored;                // the member's password
    std::optional<std::string> typed;  // nullopt: cancelled
    bool asked;
    bool loaded;
};

class MemberPasswordCases : public MemberAdminWindowTest, public ::testing::WithParamInterface<PasswordCase> {};

TEST_P(MemberPasswordCases, LoadingAsksForTheMembersPassword) {
    const PasswordCase& c = GetParam();
    // The password goes into the table enciphered, in the form that the window writes and reads.
    add_member("张三", {{"MEMPASS", core::encipher_text(c.stored, core::text_cipher_key())}, {"CARDNUM", "9001"}});
    // Without a login of its own the test runs as the administrator, for whom no prompt is
    // expected.
    if (!c.administrator) {
        add_user_type("收银", "YYYYN");
        log_in_as("收银");
    }
    // Queued in every case, even where no prompt is due. The number of recorded prompts then shows
    // whether the window asked.
    ui.dialogs.text_answers.push_back(c.typed);
    test::Shown<MemberAdminWindow> window;
    pick(window, "张三");
    EXPECT_EQ(ui.dialogs.input_prompts.size(), c.asked ? 1u : 0u);
    if (c.asked) {
        EXPECT_EQ(ui.dialogs.input_prompts[0], "请输入会员密码");
        EXPECT_EQ(ui.dialogs.input_titles[0], "会员密码");
        EXPECT_TRUE(ui.dialogs.input_masked[0]);
    }
    EXPECT_EQ(window.会员卡号->text(), c.loaded ? QStringLiteral("9001") : QString());
    EXPECT_EQ(core::member_edit_mode, c.loaded ? 1 : 0);
    EXPECT_EQ(window.按钮9->isEnabled(), c.loaded);
    // A loaded member shows the password in plain form in the masked box, so it can be compared
    // with the confirmation on saving.
    EXPECT_EQ(window.会员密码->text(), c.loaded ? qs(c.stored) : QString());
    // After a refused prompt no row stays current, so the list does not point at a member that the
    // form does not show.
    EXPECT_EQ(window.会员超级框->currentItem() != nullptr, c.loaded);
    EXPECT_TRUE(ui.dialogs.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MemberPasswordCases,
    ::testing::Values(PasswordCase{"AdministratorNeverAsked", true, "1234", std::nullopt, false, true},
                      PasswordCase{"NoPasswordNotAsked", false, "", std::nullopt, false, true},
                      PasswordCase{"RightPasswordLoads", false, "1234", std::string("1234"), true, true},
                      PasswordCase{"WrongPasswordLoadsNothing", false, "1234", std::string("1235"), true, false},
                      PasswordCase{"CancelLoadsNothing", false, "1234", std::nullopt, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A refused prompt for a second member leaves the first one's form as it
// was: saving it then needs the first member's password confirmed as
// before, and it never stores an emptied password over that member.
struct RefusedPromptCase {
    // The cases differ in how the second prompt is refused and in what is then typed as
    // confirmation. Only the confirmation decides whether the save passes.
    const char* name;
    std::optional<std::string> typed;  // for the second member; nullopt: cancelled
    const char* confirmation;          // typed into 确认密码 before saving
    bool saved;
};

class MemberRefusedPromptCases : public MemberAdminWindowTest,
                                 public ::testing::WithParamInterface<RefusedPromptCase> {};

TEST_P(MemberRefusedPromptCases, LeavesTheLoadedMemberAsItWas) {
    const RefusedPromptCase& c = GetParam();
    // Kept for an exact comparison at the end. When the save goes through, "1111" is enciphered
    // again and must give the same text, so the check relies on the cipher being repeatable.
    const std::string first_cipher = core::encipher_text("1111", core::text_cipher_key());
    const std::string second_cipher = core::encipher_text("2222", core::text_cipher_key());
    add_member("张三", {{"MEMPASS", first_cipher}});
    add_member("李四", {{"MEMPASS", second_cipher}, {"MPHONE", "666"}});
    add_user_type("收银", "YYYYN");
    log_in_as("收银");
    // The answers are used in the order they are queued: "1111" opens 张三, the next one belongs to
    // 李四.
    ui.dialogs.text_answers.push_back(std::string("1111"));
    ui.dialogs.text_answers.push_back(c.typed);
    test::Shown<MemberAdminWindow> window;
    pick(window, "张三");
    ASSERT_EQ(core::member_edit_mode, 1);
    pick(window, "李四");
    EXPECT_EQ(ui.dialogs.input_prompts.size(), 2u);
    // The second pick was refused, so name and password still belong to 张三, and the save below is
    // a save of that member.
    EXPECT_EQ(window.会员名称->text(), QStringLiteral("张三"));
    EXPECT_EQ(window.会员密码->text(), QStringLiteral("1111"));
    window.电话->setText("555");
    // The password box holds 1111. An empty confirmation differs from it and refuses the save;
    // "1111" matches and lets the phone number through.
    window.确认密码->setText(qs(c.confirmation));
    QTest::mouseClick(window.保存按钮, Qt::LeftButton);
    EXPECT_EQ(ui.dialogs.texts(), c.saved ? std::vector<std::string>{}
                                          : std::vector<std::string>{"两次会员密码输入不相同，请重新输入！"});
    EXPECT_EQ(member_field("张三", "MEMPASS"), first_cipher);
    EXPECT_EQ(member_field("张三", "MPHONE"), c.saved ? "555" : "");
    EXPECT_EQ(member_field("李四", "MEMPASS"), second_cipher);
    // 李四 was the row clicked last. The unchanged number shows that the save did not go to that
    // row.
    EXPECT_EQ(member_field("李四", "MPHONE"), "666");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MemberRefusedPromptCases,
    ::testing::Values(RefusedPromptCase{"WrongPasswordUnconfirmed", std::string("9999"), "", false},
                      RefusedPromptCase{"CancelledUnconfirmed", std::nullopt, "", false},
                      RefusedPromptCase{"WrongPasswordConfirmed", std::string("9999"), "1111", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MemberAdminWindowTest, EditChangesExactlyTheLoadedMember) {
    // Both members share the number 1 on purpose. An update that looked for the row by NUMER would
    // change both of them.
    add_member("张三", {{"NUMER", "1"}});
    add_member("李四", {{"NUMER", "1"}});
    test::Shown<MemberAdminWindow> window;
    pick(window, "李四");
    // The balance of an existing member cannot be typed over; it changes through the top-up
    // button.
    EXPECT_FALSE(window.储值金额->isEnabled());
    window.会员编号->setText("77");
    window.电话->setText("555");
    QTest::mouseClick(window.保存按钮, Qt::LeftButton);
    EXPECT_TRUE(ui.dialogs.messages.empty());
    EXPECT_EQ(member_field("李四", "NUMER"), "77");
    EXPECT_EQ(member_field("李四", "MPHONE"), "555");
    EXPECT_EQ(member_field("张三", "NUMER"), "1");
    EXPECT_EQ(member_field("张三", "MPHONE"), "");
    EXPECT_EQ(core::member_edit_mode, 0);
}

TEST_F(MemberAdminWindowTest, EditOfAMemberRemovedElsewhereIsReported) {
    add_member("张三");
    test::Shown<MemberAdminWindow> window;
    pick(window, "张三");
    // The row disappears while the form still holds it, as if another workstation had deleted it.
    ASSERT_TRUE(db().execute("delete from list_member;"));
    QTest::mouseClick(window.保存按钮, Qt::LeftButton);
    EXPECT_EQ(ui.dialogs.texts(), (std::vector<std::string>{"您好，会员信息未能保存，请核对后再继续，谢谢！"}));
    // The form keeps its content after the failed save, and no new row is made in place of the
    // deleted one.
    EXPECT_EQ(window.会员名称->text(), QStringLiteral("张三"));
    EXPECT_EQ(test::row_count(db(), "list_member"), 0);
}

// The form writes the counters back as it loaded them: once a checkout on
// another workstation has changed them, saving the edit would undo it, so
// nothing is saved; a top-up made in this window counts as loaded.
TEST_F(MemberAdminWindowTest, AnEditDoesNotUndoACheckoutMadeElsewhere) {
    add_member("张三", {{"STOVAAMO", "50"}, {"CONSUNUME", "2"}});
    test::Shown<MemberAdminWindow> window;
    pick(window, "张三");
    // Plays the checkout: the balance goes from 50 to 40 and the count from 2 to 3 while the form
    // still holds the old values. No condition is needed because 张三 is the only member.
    ASSERT_TRUE(db().execute("update list_member set [STOVAAMO]=?,[CONSUNUME]=?;",
                             {DbValue::decimal("40"), DbValue::decimal("3")}));
    window.电话->setText("555");
    QTest::mouseClick(window.保存按钮, Qt::LeftButton);
    EXPECT_EQ(ui.dialogs.texts(), (std::vector<std::string>{"您好，会员信息未能保存，请核对后再继续，谢谢！"}));
    EXPECT_EQ(member_field("张三", "STOVAAMO"), "40");
    EXPECT_EQ(member_field("张三", "CONSUNUME"), "3");
    // The save is all or nothing: the phone number is not stored either, although it had no
    // conflict.
    EXPECT_EQ(member_field("张三", "MPHONE"), "");
}

TEST_F(MemberAdminWindowTest, AnEditAfterATopUpInTheWindowIsSaved) {
    add_member("张三", {{"STOVAAMO", "50"}});
    test::Shown<MemberAdminWindow> window;
    pick(window, "张三");
    ui.dialogs.number_answers.push_back(100.0);
    QTest::mouseClick(window.按钮9, Qt::LeftButton);
    // The top-up shows a notice of its own. Removing it lets the check below speak for the save
    // alone.
    ui.dialogs.messages.clear();
    window.电话->setText("555");
    QTest::mouseClick(window.保存按钮, Qt::LeftButton);
    EXPECT_TRUE(ui.dialogs.messages.empty());
    // 50 + 100 = 150. The save that followed neither reported a conflict nor wrote the old 50
    // back.
    EXPECT_EQ(member_field("张三", "STOVAAMO"), "150");
    EXPECT_EQ(member_field("张三", "MPHONE"), "555");
}

TEST_F(MemberAdminWindowTest, MemberWithDeletedGradeCannotBeSavedUntilOneIsChosen) {
    add_member("张三", {{"MGRADE", "旧等级"}});
    test::Shown<MemberAdminWindow> window;
    pick(window, "张三");
    // The stored grade is not in the list, so nothing is chosen. Falling back to 普通 would change
    // the member's grade with the next save.
    EXPECT_EQ(window.会员等级->currentIndex(), -1);
    QTest::mouseClick(window.保存按钮, Qt::LeftButton);
    EXPECT_EQ(ui.dialogs.texts(), (std::vector<std::string>{"会员状态或等级不能为空，请重新输入！"}));
    EXPECT_EQ(member_field("张三", "MGRADE"), "旧等级");
}

// An amount of nullopt means that the prompt is cancelled. An empty shown means the box keeps its
// text, and an empty message means no notice is expected.
struct TopUpCase {
    const char* name;
    const char* balance;
    std::optional<double> amount;
    const char* stored;
    const char* shown;
    const char* message;
};

class MemberTopUpCases : public MemberAdminWindowTest, public ::testing::WithParamInterface<TopUpCase> {};

TEST_P(MemberTopUpCases, BalanceIsExact) {
    const TopUpCase& c = GetParam();
    add_member("张三", {{"STOVAAMO", c.balance}});
    test::Shown<MemberAdminWindow> window;
    pick(window, "张三");
    const QString before = window.储值金额->text();
    ui.dialogs.number_answers.push_back(c.amount);
    QTest::mouseClick(window.按钮9, Qt::LeftButton);
    // Compared as text, which makes the check exact. Adding 0.1 and 0.2 as doubles gives
    // 0.30000000000000004, so "0.3" needs decimal arithmetic.
    EXPECT_EQ(member_field("张三", "STOVAAMO"), c.stored);
    EXPECT_EQ(window.储值金额->text(), std::string(c.shown).empty() ? before : qs(c.shown));
    EXPECT_EQ(ui.dialogs.texts(), std::string(c.message).empty() ? std::vector<std::string>{}
                                                                 : std::vector<std::string>{c.message});
    // last() gives null when nothing was shown, as in the cancelled case, and the checks of the
    // notice are then left out.
    if (const test::ShownMessage* shown = ui.dialogs.last()) {
        // A plain notice with an OK button, without an icon.
        EXPECT_EQ(shown->icon, platform::MessageIcon::None);
        EXPECT_EQ(shown->buttons, platform::MessageButtons::Ok);
        EXPECT_EQ(shown->title, "会员充值");
    }
    EXPECT_FALSE(window.储值金额->isEnabled());
}

// A negative amount is accepted and lowers the balance: 10 - 2.5 = 7.5. The notice names the
// amount as typed and the new balance, both without trailing zeros.
INSTANTIATE_TEST_SUITE_P(
    Cases, MemberTopUpCases,
    ::testing::Values(TopUpCase{"HundredOntoFifty", "50", 100.0, "150", "150",
                                "会员[张三]充值成功，谢谢！\r\n充值金额：100\r\n帐户金额：150"},
                      TopUpCase{"DecimalsAreExact", "0.1", 0.2, "0.3", "0.3",
                                "会员[张三]充值成功，谢谢！\r\n充值金额：0.2\r\n帐户金额：0.3"},
                      TopUpCase{"NegativeAsTyped", "10", -2.5, "7.5", "7.5",
                                "会员[张三]充值成功，谢谢！\r\n充值金额：-2.5\r\n帐户金额：7.5"},
                      TopUpCase{"CancelChangesNothing", "50", std::nullopt, "50", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MemberAdminWindowTest, TopUpOfARemovedMemberIsReportedAndTheBoxKept) {
    add_member("张三", {{"STOVAAMO", "50"}});
    test::Shown<MemberAdminWindow> window;
    pick(window, "张三");
    ASSERT_TRUE(db().execute("delete from list_member;"));
    ui.dialogs.number_answers.push_back(100.0);
    QTest::mouseClick(window.按钮9, Qt::LeftButton);
    EXPECT_EQ(ui.dialogs.texts(), (std::vector<std::string>{"您好，会员[张三]已不存在，本次充值未执行，谢谢！"}));
    // The box stays at 50 and does not show 150, because the top-up did not take place.
    EXPECT_EQ(core::text_to_number(ss(window.储值金额->text())), 50);
}

TEST_F(MemberAdminWindowTest, TopUpAddsToTheStoredBalanceNotAStaleBox) {
    add_member("张三", {{"STOVAAMO", "50"}});
    test::Shown<MemberAdminWindow> window;
    pick(window, "张三");
    // A checkout on another workstation charges the card meanwhile.
    ASSERT_TRUE(db().execute("update list_member set [STOVAAMO]=?;", {DbValue::decimal("20")}));
    ui.dialogs.number_answers.push_back(100.0);
    QTest::mouseClick(window.按钮9, Qt::LeftButton);
    // The amount is added to the stored 20, which gives 120. Adding it to the 50 in the box would
    // give 150 and undo the charge.
    EXPECT_EQ(member_field("张三", "STOVAAMO"), "120");
    // The box takes over the new stored balance, so the form no longer shows the outdated 50.
    EXPECT_EQ(window.储值金额->text(), QStringLiteral("120"));
}

TEST_F(MemberAdminWindowTest, TopUpNeedsTheDataOperationRight) {
    add_member("张三", {{"STOVAAMO", "50"}});
    add_user_type("浏览", "YYYNN");
    log_in_as("浏览");
    test::Shown<MemberAdminWindow> window;
    // Loading works for this operator because the member has no password; the refusal comes from
    // the top-up button.
    pick(window, "张三");
    ui.dialogs.number_answers.push_back(100.0);
    QTest::mouseClick(window.按钮9, Qt::LeftButton);
    EXPECT_EQ(ui.dialogs.texts(), (std::vector<std::string>{"无操作权限！"}));
    // The queued 100 had no effect on the balance.
    EXPECT_EQ(member_field("张三", "STOVAAMO"), "50");
}

struct SearchCase {
    const char* name;
    const char* keyword;
    std::vector<std::string> found;
};

class MemberSearchCases : public MemberAdminWindowTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(MemberSearchCases, KeywordMatchesAnyOfNineColumnsWithinTheRange) {
    const SearchCase& c = GetParam();
    // The members differ in phone, address, identity number and gender, so most keywords can match
    // just one of them. Card numbers come from add_member as "C-" and the name.
    add_member("张三", {{"MPHONE", "13900001111"}, {"TADDRESS", "北京路1号"}});
    add_member("李四", {{"CIDMUM", "440101"}, {"GENDER", "女"}});
    // Joined one day before the start date set below, so no keyword may bring this member up.
    add_member("张大", {{"INDATE", "2011-12-31"}});
    test::Shown<MemberAdminWindow> window;
    // Only the start of the range is set; its end stays at the fixture's today, 2012-3-5.
    window.加入日期框1->setDate(QDate(2012, 1, 1));
    window.关键字->setText(qs(c.keyword));
    // Return in the keyword box starts the search without the query button.
    QTest::keyClick(window.关键字, Qt::Key_Return);
    EXPECT_EQ(list_column(window.会员超级框), c.found);
}

// Keywords match inside a value: "0000111" is found in the middle of 13900001111. 张 fits two
// members, but 张大 lies outside the range. An empty keyword lists the whole range.
INSTANTIATE_TEST_SUITE_P(Cases, MemberSearchCases,
                         ::testing::Values(SearchCase{"EmptyListsTheRange", "", {"张三", "李四"}},
                                           SearchCase{"NameOutsideRangeIsLeftOut", "张", {"张三"}},
                                           SearchCase{"Phone", "0000111", {"张三"}},
                                           SearchCase{"Address", "北京", {"张三"}},
                                           SearchCase{"IdentityNumber", "4401", {"李四"}},
                                           SearchCase{"Gender", "女", {"李四"}},
                                           SearchCase{"CardNumber", "C-李", {"李四"}},
                                           SearchCase{"NoMatch", "无此人", {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MemberAdminWindowTest, SearchNeedsTheQueryRight) {
    add_member("张三");
    add_user_type("录入", "YYNYN");
    log_in_as("录入");
    test::Shown<MemberAdminWindow> window;
    // This keyword matches nobody. If the search ran in spite of the refusal, the list would be
    // empty, so the 张三 still listed proves that it did not.
    window.关键字->setText("无此人");
    QTest::mouseClick(window.查询按钮, Qt::LeftButton);
    EXPECT_EQ(ui.dialogs.texts(), (std::vector<std::string>{"无操作权限！"}));
    EXPECT_EQ(list_column(window.会员超级框), (std::vector<std::string>{"张三"}));
}

TEST_F(MemberAdminWindowTest, DeleteKeyAsksAndDeletesTheListedMember) {
    add_member("张三");
    add_member("李四");
    test::Shown<MemberAdminWindow> window;
    pick(window, "张三");
    ui.dialogs.answers.push_back(platform::MessageAnswer::No);
    QTest::keyClick(window.会员超级框, Qt::Key_Delete);
    // After the No both rows are still there and 张三 is still picked, so the second Delete needs no
    // new pick.
    EXPECT_EQ(test::row_count(db(), "list_member"), 2);
    ui.dialogs.answers.push_back(platform::MessageAnswer::Yes);
    QTest::keyClick(window.会员超级框, Qt::Key_Delete);
    // Entry 0 is the question that was answered with No; at(1) is the second one, for the delete
    // that went through.
    EXPECT_EQ(ui.dialogs.messages.at(1).text, "您好，是否确定删除当前选中会员信息？");
    EXPECT_EQ(ui.dialogs.messages.at(1).title, "会员管理");
    EXPECT_EQ(ui.dialogs.messages.at(1).icon, platform::MessageIcon::Exclamation);
    EXPECT_EQ(column_texts(db(), "list_member", "MEMNAME"), (std::vector<std::string>{"李四"}));
    EXPECT_EQ(list_column(window.会员超级框), (std::vector<std::string>{"李四"}));
    // The deleted member was the loaded one, so the window leaves edit mode.
    EXPECT_EQ(core::member_edit_mode, 0);
}

TEST_F(MemberAdminWindowTest, PrintHandsTheListOver) {
    // Opened before a member exists, so its list is empty and the print button must not open
    // anything.
    test::Shown<MemberAdminWindow> empty;
    QTest::mouseClick(empty.打印按钮, Qt::LeftButton);
    EXPECT_EQ(printed.opened, 0);
    add_member("张三");
    add_member("李四");
    // A second window is needed because the first one loaded its list before the members were
    // added.
    test::Shown<MemberAdminWindow> window;
    window.加入日期框1->setDate(QDate(2012, 3, 1));
    QTest::mouseClick(window.打印按钮, Qt::LeftButton);
    EXPECT_EQ(printed.opened, 1);
    EXPECT_EQ(printed.title, "会员信息表");
    // The dates are those of the two range boxes, written without leading zeros. The member count
    // appears with two decimals, so 2 reads "2.00".
    EXPECT_EQ(printed.subtitle, "日期：2012-3-1 - 2012-3-5 --- 会员总数：2.00");
    EXPECT_EQ(printed.rows, 2);
}

TEST_F(MemberAdminWindowTest, PrintNeedsTheBrowseRight) {
    // Puts a row in the table, so an empty table cannot be the reason why nothing is printed.
    add_member("张三");
    add_user_type("无", "NNNNN");
    log_in_as("无");
    test::Shown<MemberAdminWindow> window;
    QTest::mouseClick(window.打印按钮, Qt::LeftButton);
    EXPECT_EQ(printed.opened, 0);
    EXPECT_EQ(ui.dialogs.texts(), (std::vector<std::string>{"无操作权限！"}));
}

TEST_F(MemberAdminWindowTest, PlusButtonsRefillBothListsAndKeepTheChoice) {
    // The destructor registers the real windows again when the test ends, also when a failed
    // assertion leaves it early. Without it later tests would open the replacement registered
    // below.
    struct Restore {
        ~Restore() { app::register_all_windows(); }
    } restore;
    // Acts as the operator in the grade window: opening it adds one grade and one category and
    // returns at once.
    core::register_window("MemberGradeWindow", [this](QWidget*) {
        ASSERT_TRUE(db().execute("insert into list_member_grad ([NUMER],[CATEGORY]) values (?,?);", {"2", "金卡"}));
        ASSERT_TRUE(db().execute("insert into list_member_cate ([NUMER],[CATEGORY]) values (?,?);", {"2", "团体"}));
    });
    test::Shown<MemberAdminWindow> window;
    QTest::mouseClick(window.按钮5, Qt::LeftButton);
    // One entry from SetUp and one from the replacement make two in each box, so a single plus
    // button refills both lists.
    EXPECT_EQ(window.会员等级->count(), 2);
    EXPECT_EQ(window.会员分类->count(), 2);
    // The refill puts the earlier choice back by its text; the new 金卡 and 团体 are offered but not
    // chosen.
    EXPECT_EQ(window.会员等级->currentText(), QStringLiteral("普通"));
    EXPECT_EQ(window.会员分类->currentText(), QStringLiteral("散客"));
}

}  // namespace
