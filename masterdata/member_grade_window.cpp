#include "masterdata/member_grade_window.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTreeWidget>

#include "core/decimal.h"
#include "core/globals.h"
#include "core/window_registry.h"

namespace masterdata {

using platform::qs;
using platform::ss;

// The profile is filled by position, so the order of the values matters. list_order is not set
// here and keeps whatever CatalogueProfile gives it, unlike in the grade profile.
CatalogueProfile member_category_profile() {
    CatalogueProfile profile{"list_member_cate",
                             "CATEGORY",
                             {{"会员分类", 180, false, "CATEGORY"}},
                             &core::member_category_edit_mode,
                             "分类管理",
                             "分类名称",
                             "分类",
                             "分类信息"};
    return profile;
}

CatalogueProfile member_grade_profile() {
    // The column widths add up to 110 + 4 * 80 = 430, which fits the 455 pixel wide list made in
    // build_grade_editor.
    CatalogueProfile profile{"list_member_grad",
                             "CATEGORY",
                             {{"会员等级", 110, false, "CATEGORY"},
                              {"积分下限", 80, false, "CRLOWER"},
                              {"积分上限", 80, false, "CRUPPER"},
                              {"每消费满", 80, false, "EACHSPEND"},
                              {"积分额度", 80, false, "COINTEG"}},
                             &core::member_grade_edit_mode,
                             "等级管理",
                             "等级类型",
                             "等级",
                             "等级信息"};
    profile.list_order = "ID";  // grades are listed in the order they were made
    return profile;
}

core::ColumnValues MemberListEditor::computed_values() {
    core::ColumnValues values;
    written_texts_.clear();
    for (std::size_t i = 0; i < two_decimal_fields.size(); ++i) {
        std::string typed = ss(two_decimal_fields[i]->text());
        std::erase(typed, ' ');
        const std::string text = core::Decimal::parse(typed).to_amount_text();
        written_texts_.push_back(text);
        values.push_back({two_decimal_columns[i], platform::DbValue::decimal(text)});
    }
    return values;
}

void MemberListEditor::name_test_passed() {
    for (std::size_t i = 0; i < two_decimal_fields.size() && i < written_texts_.size(); ++i)
        two_decimal_fields[i]->setText(qs(written_texts_[i]));
}

namespace {

// Right-aligned boxes that take only decimal-number input.
void make_number_box(QLineEdit* box) {
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Every part of the pattern is optional, so an empty box, a lone "-" and negative numbers all
    // pass, while letters and a second point do not. There is no limit on range or number of
    // decimals; computed_values does the rounding to an amount. The box is the validator's parent
    // and deletes it.
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*\\.?[0-9]*")), box));
}

// An editor becomes a part of the window rather than a window of its own;
// its add and save buttons take the window's design names and captions, and
// it has no delete button (the Delete key on its list deletes).
void embed(MemberListEditor* editor, const QPoint& place, const char* number_name, const char* add_name,
           const char* add_caption, const char* save_name, const char* save_caption) {
    // Must come before move: changing the flags can reset the position, and only a widget that is
    // not a window takes its place relative to its parent.
    editor->setWindowFlags(Qt::Widget);
    editor->move(place);
    editor->编号编辑框->setObjectName(QString::fromUtf8(number_name));
    editor->添加按钮->setObjectName(QString::fromUtf8(add_name));
    editor->添加按钮->setText(QString::fromUtf8(add_caption));
    editor->保存按钮->setObjectName(QString::fromUtf8(save_name));
    editor->保存按钮->setText(QString::fromUtf8(save_caption));
    // The button is hidden, not destroyed, so the editor's pointer to it stays valid.
    editor->删除按钮->setObjectName(QString());
    editor->删除按钮->setVisible(false);
}

}  // namespace

MemberGradeWindow::MemberGradeWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("MemberGradeWindow"));
    setWindowTitle(QStringLiteral("会员分类与等级"));
    // The height is the sum of the two editors, 170 + 280.
    setFixedSize(487, 450);
    build_category_editor();
    build_grade_editor();
    handle_created();
}

MemberGradeWindow::~MemberGradeWindow() = default;

void MemberGradeWindow::build_category_editor() {
    categories_ = new MemberListEditor(this, member_category_profile(), "MemberCategoryEditor", 487, 170);
    embed(categories_, QPoint(0, 0), "分类编号框", "分类添加", "添加分类(&A)", "分类保存", "保存分类(&O)");
    auto* browse = make_group(categories_, "会员分类", QRect(8, 6, 220, 160));
    分类超级框 = make_report_list(browse, "分类超级框", categories_->profile().list_columns, QRect(8, 20, 204, 132));
    auto* area = make_group(categories_, "分类编辑", QRect(236, 6, 243, 160));
    make_label(area, "编号", QRect(12, 26, 36, 22));
    // The number box is the editor's own widget under a second name, not a copy. It is moved into
    // the group first and placed afterwards, because setParent resets the position and the
    // coordinates are relative to the new parent.
    分类编号框 = categories_->编号编辑框;
    分类编号框->setParent(area);
    分类编号框->setGeometry(52, 26, 176, 22);
    make_label(area, "分类", QRect(12, 58, 36, 22));
    分类编辑框 = make_edit(area, "分类编辑框", QRect(52, 58, 176, 22));
    原类编辑框 = make_hidden_edit(area, "原类编辑框");
    分类添加 = categories_->添加按钮;
    分类保存 = categories_->保存按钮;
    for (QPushButton* button : {分类添加, 分类保存}) button->setParent(area);
    分类添加->setGeometry(12, 110, 104, 28);
    分类保存->setGeometry(124, 110, 104, 28);

    MemberListEditor::Controls controls;
    controls.list = 分类超级框;
    controls.name_field = 分类编辑框;
    controls.remembered_name = 原类编辑框;
    // The callbacks are matched by position: save, row change, double click, key. The first three
    // have the same signature, so swapping two of them would still compile. controls is moved from
    // and must be complete by now.
    categories_->attach(std::move(controls), {[this] { save_category(); }, [this] { handle_category_grid_row_change(); },
                                              [this] { handle_category_grid_double_click(); },
                                              [this](int key) { handle_category_grid_key_down(key); }});
}

void MemberGradeWindow::build_grade_editor() {
    grades_ = new MemberListEditor(this, member_grade_profile(), "MemberGradeEditor", 487, 280);
    embed(grades_, QPoint(0, 170), "等级编号框", "等级添加", "添加等级(&A)", "等级保存", "保存等级(&O)");
    auto* browse = make_group(grades_, "会员等级", QRect(8, 0, 471, 150));
    等级超级框 = make_report_list(browse, "等级超级框", grades_->profile().list_columns, QRect(8, 20, 455, 122));
    auto* area = make_group(grades_, "等级编辑", QRect(8, 156, 471, 118));
    make_label(area, "等级", QRect(12, 24, 52, 22));
    等级编辑框 = make_edit(area, "等级编辑框", QRect(66, 24, 150, 22));
    等级编号框 = grades_->编号编辑框;
    等级编号框->setParent(area);
    等级编号框->setGeometry(226, 24, 100, 22);
    原等编辑框 = make_hidden_edit(area, "原等编辑框");
    // Holds the address of the member pointer rather than the pointer itself, because the boxes do
    // not exist yet when the table is written; the loop below creates each one and stores it
    // through that address.
    struct NumberRow {
        QLineEdit** box;
        const char* name;
        const char* label;
        QRect label_place;
        QRect place;
    };
    const NumberRow rows[] = {
        {&下限编辑框, "下限编辑框", "积分下限", QRect(12, 54, 52, 22), QRect(66, 54, 150, 22)},
        {&上限编辑框, "上限编辑框", "积分上限", QRect(236, 54, 52, 22), QRect(290, 54, 160, 22)},
        {&每消编辑框, "每消编辑框", "每消费满", QRect(12, 84, 52, 22), QRect(66, 84, 150, 22)},
        {&积分编辑框, "积分编辑框", "积分", QRect(236, 84, 52, 22), QRect(290, 84, 60, 22)}};
    for (const NumberRow& row : rows) {
        make_label(area, row.label, row.label_place);
        *row.box = make_edit(area, row.name, row.place);
        make_number_box(*row.box);
    }
    等级添加 = grades_->添加按钮;
    等级保存 = grades_->保存按钮;
    for (QPushButton* button : {等级添加, 等级保存}) button->setParent(area);
    等级添加->setGeometry(336, 20, 126, 28);
    等级保存->setGeometry(356, 84, 106, 28);

    MemberListEditor::Controls controls;
    controls.list = 等级超级框;
    controls.name_field = 等级编辑框;
    controls.remembered_name = 原等编辑框;
    // The four numbers are loaded into their boxes; the save writes them
    // with two decimals.
    const std::pair<QLineEdit*, const char*> numbers[] = {
        {下限编辑框, "CRLOWER"}, {上限编辑框, "CRUPPER"}, {每消编辑框, "EACHSPEND"}, {积分编辑框, "COINTEG"}};
    for (const auto& [box, column] : numbers) {
        FieldBinding field = amount_field(column, box, "0.00");
        // Keeps the raw box text out of the ordinary field writing, since computed_values supplies
        // these columns in normalised form.
        field.written = false;
        controls.fields.push_back(field);
        // Box and column are added in the same pass, which keeps the indexes that computed_values
        // relies on in step.
        grades_->two_decimal_fields.push_back(box);
        grades_->two_decimal_columns.push_back(column);
    }
    grades_->attach(std::move(controls), {[this] { save_grade(); }, [this] { handle_grade_grid_row_change(); },
                                          [this] { handle_grade_grid_double_click(); },
                                          [this](int key) { handle_grade_grid_key_down(key); }});
}

// Categories start first, and their database decides whether the grades are started at all; if it
// is not open, the grade editor is left untouched.
void MemberGradeWindow::handle_created() {
    categories_->handle_created();
    if (!categories_->database().is_open()) return;  // the program is ending
    grades_->handle_created();
}

void MemberGradeWindow::handle_category_grid_key_down(int key) {
    if (key == Qt::Key_Delete) delete_selected_category();
}

void MemberGradeWindow::handle_grade_grid_key_down(int key) {
    if (key == Qt::Key_Delete) delete_selected_grade();
}

// These forwarders only choose the editor. A change inside MemberListEditor affects both halves of
// the window, so behaviour meant for one half belongs in its profile, its controls or here.
void MemberGradeWindow::save_category() { categories_->save(); }
void MemberGradeWindow::save_grade() { grades_->save(); }
void MemberGradeWindow::load_selected_category() { categories_->load_selected(); }
void MemberGradeWindow::load_selected_grade() { grades_->load_selected(); }
void MemberGradeWindow::delete_selected_category() { categories_->delete_selected(); }
void MemberGradeWindow::delete_selected_grade() { grades_->delete_selected(); }
void MemberGradeWindow::reset_category_form() { categories_->reset(); }
void MemberGradeWindow::reset_grade_form() { grades_->reset(); }

void register_member_grade_windows() {
    // The window is opened by this exact text, so it has to match the name callers ask the
    // registry for.
    core::register_window("MemberGradeWindow", core::modal_opener<MemberGradeWindow>());
}

}  // namespace masterdata
