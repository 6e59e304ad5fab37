/*
 * Sets up the drinks editor on the shared catalogue pattern: a profile names the table and list
 * columns, and field bindings tie each control to its column. Loading, saving and deleting run in
 * the base class, which calls back here for the field checks and for the one column worked out
 * from others. Three boxes show the same selling unit and are kept equal by copying from whichever
 * the user changed, while only one of them is written. The checks also fill in a missing count and
 * missing units, so they have to run before the values are stored.
 */
#include "masterdata/drink_admin_window.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "core/globals.h"

namespace masterdata {

using platform::DbValue;
using platform::ss;

namespace {

// The alias 单位 is the column name the field bindings ask for. All four unit boxes share this exact
// text, and a look-up button refills the boxes whose query equals its own, so a variant for one
// box would drop it from that refill.
constexpr const char* unit_query = "select [ID],[UNITNAME] as [单位] from list_dishes_unit order by [UNITNAME]";

// The braces fill CatalogueProfile by position, so a member added in the middle of that struct
// shifts the values here. The last four texts are the message title and the nouns for the name
// prompt, the record and the delete question. Setting the category table makes the category part
// of the duplicate check.
CatalogueProfile drink_profile() {
    CatalogueProfile p{"list_drinks",
                       "DRINKNAME",
                       {{"酒水名称", 220, false, "DRINKNAME"},
                        {"卖价", 80, true, "UNSALES"},
                        {"瓶盖", 60, true, "UNGAIZ"},
                        {"折合数量", 80, true, "UNNUBER"},
                        {"单位", 60, false, "UNIT"},
                        {"进价", 80, true, "UNBUY"},
                        {"大单位", 60, false, "BIGUNIT"}},
                       &core::drink_edit_mode, "酒水管理", "酒水名称", "酒水", "酒水"};
    p.category_table = "list_drinks_cate";
    p.category_window = "DrinkCategoryWindow";
    return p;
}

// A small-unit box that shows the selling unit without storing it.
FieldBinding shown_selling_unit(QComboBox* combo) {
    // Bound to UNIT like the main unit box, so loading a row fills it as well. With `written` off,
    // UNIT is supplied to a save by 单位组合框 alone.
    FieldBinding field = choice_field("UNIT", combo, unit_query, "单位");
    field.written = false;
    return field;
}

}  // namespace

// The order matters: controls are created first, then handed to attach_grid, and handle_created
// runs last, once the base class knows them and the signals are connected.
DrinkAdminWindow::DrinkAdminWindow(QWidget* parent)
    : CatalogueWindow(parent, drink_profile(), "DrinkAdminWindow", "酒水管理", 850, 480) {
    auto* browse = make_group(this, "浏览区", QRect(8, 6, 834, 256));
    酒水类别超级框 = make_report_list(browse, "酒水类别超级框", {{"类别", 80}}, QRect(8, 20, 110, 228));
    酒水超级列表框 = make_report_list(browse, "酒水超级列表框", profile().list_columns, QRect(124, 20, 702, 228));
    auto* edit = make_edit_area(QRect(8, 268, 834, 164), QRect(14, 28, 40, 22), QRect(58, 28, 150, 22));
    make_label(edit, "类别", QRect(230, 28, 40, 22));
    类别组合框 = make_combo(edit, "类别组合框", true, QRect(274, 28, 150, 22));
    按钮1 = make_button(edit, "按钮1", "...", QRect(428, 28, 24, 22));
    make_label(edit, "酒水名", QRect(474, 28, 50, 22));
    酒水编辑框 = make_edit(edit, "酒水编辑框", QRect(528, 28, 290, 22));

    make_label(edit, "进价", QRect(14, 70, 40, 22));
    进价编辑框 = make_edit(edit, "进价编辑框", QRect(58, 70, 84, 22));
    进价单位框 = make_combo(edit, "进价单位框", true, QRect(144, 70, 60, 22));
    按钮2 = make_button(edit, "按钮2", "...", QRect(192, 70, 24, 22));
    make_label(edit, "单位折合", QRect(230, 70, 56, 22));
    瓶数编辑框 = make_edit(edit, "瓶数编辑框", QRect(288, 70, 70, 22));
    单位组合框 = make_combo(edit, "单位组合框", true, QRect(360, 70, 60, 22));
    按钮3 = make_button(edit, "按钮3", "...", QRect(422, 70, 24, 22));
    make_label(edit, "瓶盖", QRect(474, 70, 40, 22));
    瓶盖编辑框 = make_edit(edit, "瓶盖编辑框", QRect(514, 70, 70, 22));
    瓶盖单位框 = make_combo(edit, "瓶盖单位框", true, QRect(586, 70, 60, 22));
    make_label(edit, "卖价", QRect(652, 70, 32, 22));
    卖价编辑框 = make_edit(edit, "卖价编辑框", QRect(684, 70, 84, 22));
    卖价单位框 = make_combo(edit, "卖价单位框", true, QRect(770, 70, 58, 22));

    make_label(edit, "备注", QRect(14, 112, 40, 22));
    备注编辑框 = make_edit(edit, "备注编辑框", QRect(58, 112, 760, 22));
    原类编辑框 = make_hidden_edit(this, "原类编辑框");
    原名编辑框 = make_hidden_edit(this, "原名编辑框");
    // With a step of 105 the four buttons start at 420, 525, 630 and 735; the returned one is the
    // last.
    返回按钮 = place_buttons(QRect(420, 442, 90, 30), 105, "返回按钮");

    Controls controls;
    controls.list = 酒水超级列表框;
    controls.name_field = 酒水编辑框;
    controls.remembered_name = 原名编辑框;
    controls.close_button = 返回按钮;
    controls.category_list = 酒水类别超级框;
    controls.category_box = 类别组合框;
    controls.remembered_category = 原类编辑框;
    controls.category_lookup = 按钮1;
    // The start texts are what a reset shows. The count starts at 1.00 rather than 0.00 because
    // the purchase price is divided by it.
    controls.fields = {amount_field("UNBUY", 进价编辑框, "0.00"),
                       choice_field("BIGUNIT", 进价单位框, unit_query, "单位"),
                       amount_field("UNNUBER", 瓶数编辑框, "1.00"),
                       choice_field("UNIT", 单位组合框, unit_query, "单位"),
                       amount_field("UNGAIZ", 瓶盖编辑框, "0.00"),
                       shown_selling_unit(瓶盖单位框),
                       amount_field("UNSALES", 卖价编辑框, "0.00"),
                       shown_selling_unit(卖价单位框),
                       text_field("REMARK", 备注编辑框)};
    attach_grid(std::move(controls));
    connect(按钮2, &QPushButton::clicked, this, [this] { edit_units_big(); });
    connect(按钮3, &QPushButton::clicked, this, [this] { edit_units(); });
    // activated and textEdited fire on user action only, not when code calls setEditText. That is
    // why the three boxes can copy into each other without setting off one another's handlers.
    connect(单位组合框, qOverload<int>(&QComboBox::activated), this, [this] { handle_unit_select(); });
    connect(单位组合框->lineEdit(), &QLineEdit::textEdited, this, [this] { handle_unit_edit(); });
    connect(瓶盖单位框, qOverload<int>(&QComboBox::activated), this, [this] { handle_cap_unit_select(); });
    connect(瓶盖单位框->lineEdit(), &QLineEdit::textEdited, this, [this] { handle_cap_unit_edit(); });
    connect(卖价单位框, qOverload<int>(&QComboBox::activated), this, [this] { handle_sell_unit_select(); });
    connect(卖价单位框->lineEdit(), &QLineEdit::textEdited, this, [this] { handle_sell_unit_edit(); });
    handle_created();
}

// Copies the source's text, listed or freely typed, into the other two boxes; the source is
// skipped so that the box being typed in is not rewritten.
void DrinkAdminWindow::copy_selling_unit(QComboBox* source) {
    for (QComboBox* box : {单位组合框, 瓶盖单位框, 卖价单位框})
        if (box != source) box->setEditText(source->currentText());
}

void DrinkAdminWindow::handle_unit_select() { copy_selling_unit(单位组合框); }
void DrinkAdminWindow::handle_unit_edit() { copy_selling_unit(单位组合框); }
void DrinkAdminWindow::handle_cap_unit_select() { copy_selling_unit(瓶盖单位框); }
void DrinkAdminWindow::handle_cap_unit_edit() { copy_selling_unit(瓶盖单位框); }
void DrinkAdminWindow::handle_sell_unit_select() { copy_selling_unit(卖价单位框); }
void DrinkAdminWindow::handle_sell_unit_edit() { copy_selling_unit(卖价单位框); }

// The checks stop at the first one that fails, so the user sees one message at a time. Category
// and name are required, while an odd price or a blank unit only asks and may be accepted. The
// corrections below run only after all of them have passed.
bool DrinkAdminWindow::check_fields() {
    if (!(require_choice(类别组合框, category_text(), "酒水类别") && require_text(酒水编辑框, name_text(), "酒水名称") &&
          confirm_amount(进价编辑框, "您好，酒水进价不正常，是否继续？") &&
          confirm_amount(卖价编辑框, "您好，酒水卖价不正常，是否继续？") &&
          confirm_filled(单位组合框, ss(单位组合框->currentText()), "您好，酒水单位不正常，是否继续？")))
        return false;
    // A count per purchase unit that is not above zero would divide by zero.
    if (!amount_of(ss(瓶数编辑框->text())).is_positive()) 瓶数编辑框->setText(QStringLiteral("1.00"));
    // Blank units take the selling unit, so with 瓶 as selling unit and no purchase unit, 瓶 is
    // stored as BIGUNIT too. If the user accepted a blank selling unit, they stay blank.
    for (QComboBox* box : {进价单位框, 瓶盖单位框, 卖价单位框})
        if (is_blank(ss(box->currentText()))) box->setEditText(单位组合框->currentText());
    return true;
}

// A price of 60.00 and a count of 24 give 60 / 24 = 2.5 for UNZEBUY.
core::ColumnValues DrinkAdminWindow::computed_values() {
    // The purchase price per selling unit; the count is above zero after the
    // field checks.
    // The purchase price and the count are the values the save stores.
    core::Decimal count = amount_of(ss(瓶数编辑框->text()));
    // Keeps the division valid even if this runs without check_fields before it.
    if (!count.is_positive()) count = core::Decimal(1);
    const double per_unit = amount_of(ss(进价编辑框->text())).to_double() / count.to_double();
    return {{"UNZEBUY", DbValue::decimal(core::Decimal::from_double(per_unit).to_plain_text())}};
}

// The refill restores the remembered text in the purchase-unit box only, though the small-unit
// boxes are filled again as well. The copy then brings those back in line with what 单位组合框 shows.
void DrinkAdminWindow::edit_units_big() {
    edit_field_choices(进价单位框, "UnitWindow");
    copy_selling_unit(单位组合框);
}

// Here 单位组合框 is the box whose text is restored, so it is the source for the other two. The copy
// leaves the purchase-unit box alone.
void DrinkAdminWindow::edit_units() {
    edit_field_choices(单位组合框, "UnitWindow");
    copy_selling_unit(单位组合框);
}

}  // namespace masterdata
