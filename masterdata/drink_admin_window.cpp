#include "masterdata/drink_admin_window.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "core/globals.h"

namespace masterdata {

using platform::DbValue;
using platform::qs;
using platform::ss;

namespace {

constexpr const char* unit_query = "select [ID],[UNITNAME] as [单位] from list_dishes_unit order by [UNITNAME]";

CatalogueProfile drink_profile() {
    const std::string columns =
        "select [ID],[DRINKNAME] as [酒水名称],[UNSALES] as [卖价],[UNGAIZ] as [瓶盖],[UNNUBER] as [折合数量],"
        "[UNIT] as [单位],[UNBUY] as [进价],[BIGUNIT] as [大单位] from list_drinks";
    CatalogueProfile p;
    p.table = "list_drinks";
    p.name_column = "DRINKNAME";
    p.name_title = "酒水名称";
    p.load_columns = "[ID],[NUMER],[CATEGORY],[DRINKNAME],[UNBUY],[UNGAIZ],[UNSALES],[UNIT],[BIGUNIT],[UNNUBER],[REMARK]";
    p.list_query = columns + " order by [DRINKNAME]";
    p.edit_mode = &core::drink_edit_mode;
    p.message_title = "酒水管理";
    p.name_noun = "酒水名称";
    p.record_noun = "酒水";
    p.delete_noun = "酒水";
    p.category_column = "CATEGORY";
    p.category_query = "select [ID],[CATEGORY] as [类别] from list_drinks_cate order by [CATEGORY]";
    p.category_title = "类别";
    p.category_list_query = columns + " where [CATEGORY]=? order by [DRINKNAME]";
    p.category_window = "DrinkCategoryWindow";
    return p;
}

}  // namespace

DrinkAdminWindow::DrinkAdminWindow(QWidget* parent)
    : CatalogueWindow(parent, drink_profile(), "DrinkAdminWindow", "酒水管理", 850, 480) {
    auto* browse = make_group(this, "浏览区", QRect(8, 6, 834, 256));
    酒水类别超级框 = make_report_list(browse, "酒水类别超级框", {{"类别", 80}}, QRect(8, 20, 110, 228));
    酒水超级列表框 = make_report_list(browse, "酒水超级列表框",
                                      {{"酒水名称", 220},
                                       {"卖价", 80, true},
                                       {"瓶盖", 60, true},
                                       {"折合数量", 80, true},
                                       {"单位", 60},
                                       {"进价", 80, true},
                                       {"大单位", 60}},
                                      QRect(124, 20, 702, 228));
    auto* edit = make_group(this, "编辑区", QRect(8, 268, 834, 164));
    make_label(edit, "编号", QRect(14, 28, 40, 22));
    编号编辑框->setParent(edit);
    编号编辑框->setGeometry(58, 28, 150, 22);
    make_label(edit, "类别", QRect(230, 28, 40, 22));
    类别组合框 = make_combo(edit, "类别组合框", true, QRect(274, 28, 150, 22));
    按钮1 = make_button(edit, "按钮1", "...", QRect(428, 28, 24, 22));
    make_label(edit, "酒水名", QRect(474, 28, 50, 22));
    酒水编辑框 = make_edit(edit, "酒水编辑框", QRect(528, 28, 290, 22));

    make_label(edit, "进价", QRect(14, 70, 40, 22));
    进价编辑框 = make_edit(edit, "进价编辑框", QRect(58, 70, 70, 22));
    进价单位框 = make_combo(edit, "进价单位框", true, QRect(130, 70, 60, 22));
    按钮2 = make_button(edit, "按钮2", "...", QRect(192, 70, 24, 22));
    make_label(edit, "单位折合", QRect(230, 70, 56, 22));
    瓶数编辑框 = make_edit(edit, "瓶数编辑框", QRect(288, 70, 70, 22));
    单位组合框 = make_combo(edit, "单位组合框", true, QRect(360, 70, 60, 22));
    按钮3 = make_button(edit, "按钮3", "...", QRect(422, 70, 24, 22));
    make_label(edit, "瓶盖", QRect(474, 70, 40, 22));
    瓶盖编辑框 = make_edit(edit, "瓶盖编辑框", QRect(514, 70, 70, 22));
    瓶盖单位框 = make_combo(edit, "瓶盖单位框", true, QRect(586, 70, 60, 22));
    make_label(edit, "卖价", QRect(660, 70, 40, 22));
    卖价编辑框 = make_edit(edit, "卖价编辑框", QRect(698, 70, 60, 22));
    卖价单位框 = make_combo(edit, "卖价单位框", true, QRect(760, 70, 60, 22));

    make_label(edit, "备注", QRect(14, 112, 40, 22));
    备注编辑框 = make_edit(edit, "备注编辑框", QRect(58, 112, 760, 22));
    原类编辑框 = make_hidden_edit(this, "原类编辑框");
    原名编辑框 = make_hidden_edit(this, "原名编辑框");
    添加按钮->setGeometry(420, 442, 90, 30);
    保存按钮->setGeometry(525, 442, 90, 30);
    删除按钮->setGeometry(630, 442, 90, 30);
    返回按钮 = make_button(this, "返回按钮", "返回(&C)", QRect(735, 442, 90, 30));

    Controls controls;
    controls.list = 酒水超级列表框;
    controls.name_field = 酒水编辑框;
    controls.remembered_name = 原名编辑框;
    controls.close_button = 返回按钮;
    controls.category_list = 酒水类别超级框;
    controls.category_box = 类别组合框;
    controls.remembered_category = 原类编辑框;
    controls.category_lookup = 按钮1;
    attach_grid(controls);
    connect(按钮2, &QPushButton::clicked, this, [this] { edit_units_big(); });
    connect(按钮3, &QPushButton::clicked, this, [this] { edit_units(); });
    connect(单位组合框, qOverload<int>(&QComboBox::activated), this, [this] { handle_unit_select(); });
    connect(单位组合框->lineEdit(), &QLineEdit::textEdited, this, [this] { handle_unit_edit(); });
    connect(瓶盖单位框, qOverload<int>(&QComboBox::activated), this, [this] { handle_cap_unit_select(); });
    connect(瓶盖单位框->lineEdit(), &QLineEdit::textEdited, this, [this] { handle_cap_unit_edit(); });
    connect(卖价单位框, qOverload<int>(&QComboBox::activated), this, [this] { handle_sell_unit_select(); });
    connect(卖价单位框->lineEdit(), &QLineEdit::textEdited, this, [this] { handle_sell_unit_edit(); });
    handle_created();
}

void DrinkAdminWindow::fill_choices() {
    for (QComboBox* box : {进价单位框, 单位组合框, 瓶盖单位框, 卖价单位框})
        core::fill_combo_from_query(database(), box, unit_query, {}, "单位");
}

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

bool DrinkAdminWindow::check_fields() {
    if (!(require_choice(类别组合框, category_text(), "酒水类别") && require_text(酒水编辑框, name_text(), "酒水名称") &&
          confirm_amount(进价编辑框, "您好，酒水进价不正常，是否继续？") &&
          confirm_amount(卖价编辑框, "您好，酒水卖价不正常，是否继续？") &&
          confirm_filled(单位组合框, ss(单位组合框->currentText()), "您好，酒水单位不正常，是否继续？")))
        return false;
    // A count per purchase unit that is not above zero would divide by zero.
    if (amount_number(ss(瓶数编辑框->text())) <= 0.0000001) 瓶数编辑框->setText(QStringLiteral("1.00"));
    for (QComboBox* box : {进价单位框, 瓶盖单位框, 卖价单位框})
        if (is_blank(ss(box->currentText()))) box->setEditText(单位组合框->currentText());
    return true;
}

core::ColumnValues DrinkAdminWindow::field_values() {
    const std::string purchase_price = ss(进价编辑框->text());
    const std::string count = ss(瓶数编辑框->text());
    double per_unit = amount_number(count);
    if (per_unit <= 0.0000001) per_unit = 1;
    return {{"CATEGORY", DbValue(category_text())},
            {"DRINKNAME", DbValue(name_text())},
            {"UNBUY", amount_value(purchase_price)},
            {"UNGAIZ", amount_value(ss(瓶盖编辑框->text()))},
            {"UNSALES", amount_value(ss(卖价编辑框->text()))},
            {"UNIT", DbValue(ss(单位组合框->currentText()))},
            {"BIGUNIT", DbValue(ss(进价单位框->currentText()))},
            {"UNNUBER", amount_value(count)},
            {"UNZEBUY", DbValue::decimal(plain_decimal_text(amount_number(purchase_price) / per_unit))},
            {"REMARK", DbValue(ss(备注编辑框->text()))}};
}

void DrinkAdminWindow::clear_fields() {
    备注编辑框->clear();
    for (QComboBox* box : {进价单位框, 单位组合框, 瓶盖单位框, 卖价单位框}) select_first_item(box);
    进价编辑框->setText(QStringLiteral("0.00"));
    瓶数编辑框->setText(QStringLiteral("1.00"));
    瓶盖编辑框->setText(QStringLiteral("0.00"));
    卖价编辑框->setText(QStringLiteral("0.00"));
}

void DrinkAdminWindow::show_record(const platform::Recordset& record) {
    进价编辑框->setText(qs(record.read_field("UNBUY").text()));
    瓶盖编辑框->setText(qs(record.read_field("UNGAIZ").text()));
    卖价编辑框->setText(qs(record.read_field("UNSALES").text()));
    瓶数编辑框->setText(qs(record.read_field("UNNUBER").text()));
    备注编辑框->setText(qs(record.read_field("REMARK").text()));
    单位组合框->setEditText(qs(record.read_field("UNIT").text()));
    进价单位框->setEditText(qs(record.read_field("BIGUNIT").text()));
    copy_selling_unit(单位组合框);
}

void DrinkAdminWindow::refill_unit_boxes_except(QComboBox* kept) {
    for (QComboBox* box : {进价单位框, 单位组合框, 瓶盖单位框, 卖价单位框})
        if (box != kept) core::fill_combo_from_query(database(), box, unit_query, {}, "单位");
}

void DrinkAdminWindow::edit_units_big() {
    run_lookup_button(this, database(), 进价单位框, "UnitWindow", unit_query, "单位",
                      [this] { refill_unit_boxes_except(进价单位框); });
    copy_selling_unit(单位组合框);
}

void DrinkAdminWindow::edit_units() {
    run_lookup_button(this, database(), 单位组合框, "UnitWindow", unit_query, "单位",
                      [this] { refill_unit_boxes_except(单位组合框); });
    copy_selling_unit(单位组合框);
}

}  // namespace masterdata
