// Every registered window, shown as the program shows it at its default
// size: each edit box, combo box and list column holds the longest value an
// operator realistically puts there (a twelve-digit serial, a seven-digit
// amount, a long name, ...) and shows it whole, without cutting or
// scrolling it. The report printing's grid shows a report's cells whole.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTableView>
#include <QTreeWidget>
#include <map>
#include <string>
#include <vector>

#include "app/all_windows.h"
#include "core/globals.h"
#include "core/window_registry.h"
#include "service/print_settings_window.h"
#include "tests/support/modal_driver.h"
#include "tests/support/window_test.h"

namespace {

constexpr const char* serial = "202701021845";
constexpr const char* amount = "1234567.89";
// A line's quantity, and a drink's in stock.
constexpr const char* quantity = "999.00";
constexpr const char* stock_quantity = "9999.00";

// Boxes and columns named for what they hold: the first rule whose part
// occurs in the object name or the column title gives the value. Names
// first, so that 菜品名称 is a dish name and not the 菜品 amount of a sale.
struct Rule {
    const char* part;
    const char* value;
};

// Whole names that the rules below would not tell apart.
const std::map<std::string, const char*> by_name = {
    {"服务中心名称_编辑框", "演示餐厅二号分店"},
    {"服务器地址_编辑框", "192.168.100.200"},
    {"服务器端口_编辑框", "54321"},
    {"操作员_编辑框", "plattero_admin"},
    {"数据库_组合框", "plattero_branch2"},
    {"时钟编辑框", "23"},
    {"分钟编辑框", "59"},
    {"人数编辑框", "120"},
    {"超时编辑框", "120"},
    {"编辑框_收银机台号", "12"},
    {"编辑框_横打长度", "48"},
    {"编辑框_左边距", "10.00"},
    {"编辑框_顶边距", "10.00"},
    {"编辑框_主标题", "深圳市美味轩餐饮有限公司"},
    {"编辑框_副标题", "谢谢惠顾，欢迎再次光临！"},
    {"编辑框_尾标题1", "谢谢惠顾，欢迎再次光临！"},
    {"编辑框_尾标题2", "谢谢惠顾，欢迎再次光临！"},
    {"编辑框_尾标题3", "谢谢惠顾，欢迎再次光临！"},
    {"编辑框_其他", service::PrintSettingsWindow::other_line_hint},
    {"组合框1", service::PrintSettingsWindow::other_line_hint},
    {"销售付款编辑框1", "￥1234567.89"},
    {"企业名称", "深圳市美味轩餐饮管理有限公司"},
    {"简称", "美味轩"},
    {"Email", "service@meiweixuan-food.com"},
    {"网站", "www.meiweixuan-food.com"},
    {"邮编", "518000"},
    {"证件号码", "440301199001011234"},
    {"姓氏", "欧阳"},
    {"查询编辑框", "202701021845"},
    {"关键字", "欧阳建国"},
    {"性别", "女"},
    {"会员状态", "正常"},
    {"午别", "中午"},
    {"时刻", "18:30"},
    {"折扣", "0.85"},
    {"折扣编辑框", "0.85"},
    {"积分编辑框", "100.00"},
    {"进货总量", stock_quantity},
    {"销货总量", stock_quantity},
    {"库存总量", stock_quantity},
    {"浏览信息", "Y"},
    {"编辑信息", "Y"},
    {"查询统计", "Y"},
    {"数据操作", "Y"},
    {"管理用户", "Y"},
};

const Rule rules[] = {
    {"电话", "13912345678"}, {"传真", "0755-88889999"},
    {"菜名", "铁板黑椒牛仔骨"}, {"菜品名称", "铁板黑椒牛仔骨"}, {"酒水名称", "长城干红葡萄酒"},
    {"酒菜名称", "铁板黑椒牛仔骨"}, {"酒水编辑框", "长城干红葡萄酒"}, {"品名", "铁板黑椒牛仔骨"},
    {"货品", "一次性环保餐盒"},
    {"编号", serial}, {"流水", serial}, {"卡号", serial}, {"用户编辑框", serial},
    {"日期", "2027-12-31"},
    {"姓名", "欧阳建国"}, {"服务员", "欧阳建国"}, {"收银员", "欧阳建国"}, {"收员", "欧阳建国"},
    {"服员", "欧阳建国"}, {"会员名称", "欧阳建国"},
    {"席桌", "大厅A08"}, {"房桌", "大厅A08"}, {"姓氏", "欧阳"}, {"人数", "120"},
    {"单位", "公斤"},
    {"类别", "特色凉菜"}, {"分类", "白金会员"}, {"等级", "钻石会员"}, {"职位", "大堂经理"},
    {"类型", "收银主管"}, {"类名", "特色凉菜"},
    {"备注", "少放辣椒不要香菜"}, {"说明", "靠窗八人圆桌"}, {"地址", "深圳市南山区科技园路88号"},
    {"次数", "12345.00"},
    {"数量", quantity}, {"入库", stock_quantity}, {"出库", stock_quantity}, {"瓶数", quantity},
    {"瓶盖", "99.00"},
    {"金额", amount}, {"价", amount}, {"额", amount}, {"合计", amount}, {"折后", amount}, {"实收", amount}, {"雅室", amount},
    {"纸巾", amount}, {"味碟", amount}, {"外卖", amount}, {"菜品", amount}, {"酒水", amount}, {"盈利", amount},
    {"积分", amount}, {"下限", amount}, {"上限", amount}, {"每消", amount}, {"消费满", amount}, {"返现", amount},
};

// The boxes of 16 pixels that only hold a value for the window's editor.
const char* const not_shown[] = {"权限编辑框", "原权编辑框"};

// The value of a box or column; nullptr when nothing names it.
const char* value_for(const QString& name) {
    const std::string text = name.toStdString();
    if (auto it = by_name.find(text); it != by_name.end()) return it->second;
    for (const Rule& rule : rules)
        if (text.find(rule.part) != std::string::npos) return rule.value;
    return nullptr;
}

// Combo boxes of fixed items: each of their items is shown whole.
const char* const fixed_combos[] = {"数据库_类型", "会员性别", "会员状态", "午别组合框", "纸张方向"};

bool has_fixed_items(const QComboBox* combo) {
    for (const char* name : fixed_combos)
        if (combo->objectName() == QString::fromUtf8(name)) return true;
    return false;
}

// Combo boxes whose lines are shown whole in their open list (the picked
// line goes into a box of its own).
bool listed_in_popup(const QComboBox* combo) { return combo->objectName() == QStringLiteral("组合框1"); }

bool skipped(const QWidget* widget) {
    for (const char* name : not_shown)
        if (widget->objectName() == QString::fromUtf8(name)) return true;
    return false;
}

// The width a line edit shows its text in.
int text_room(const QLineEdit* box) {
    QStyleOptionFrame option;
    option.initFrom(box);
    option.rect = box->contentsRect();
    option.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    QRect room = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
    room = room.marginsRemoved(box->textMargins());
    return room.width() - 2 * 2;  // the line edit's own margin on either side
}

int combo_room(const QComboBox* combo) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    return field.width() - 2 * 2;
}

std::string where(const std::string& window, const QWidget* widget, const QString& what) {
    return window + " " + widget->objectName().toStdString() + " " + what.toStdString();
}

// Cells of a view (the first rows) that are narrower than their text needs.
void expect_cells_whole(const std::string& window, QAbstractItemView* view, int rows) {
    QAbstractItemModel* model = view->model();
    auto* table = qobject_cast<QTableView*>(view);
    for (int r = 0; r < std::min(rows, model->rowCount()); ++r) {
        for (int c = 0; c < model->columnCount(); ++c) {
            const QModelIndex index = model->index(r, c);
            const QString text = index.data().toString();
            if (text.isEmpty()) continue;
            if (table && (table->isColumnHidden(c) || table->columnSpan(r, c) > 1)) continue;
            if (auto* tree = qobject_cast<QTreeView*>(view); tree && tree->isColumnHidden(c)) continue;
            QStyleOptionViewItem option;
            option.initFrom(view);
            option.font = view->font();
            const int needed = view->itemDelegateForIndex(index)->sizeHint(option, index).width();
            const int shown = view->visualRect(index).width();
            EXPECT_LE(needed, shown) << where(window, view, QStringLiteral("row %1 column %2 \"%3\"").arg(r).arg(c).arg(text))
                                      << " (" << shown << " wide, " << needed << " needed)";
        }
    }
}

void expect_boxes_whole(const std::string& window_name, QWidget& window) {
    for (QLineEdit* box : window.findChildren<QLineEdit*>()) {
        if (!box->isVisibleTo(&window) || skipped(box) || box->echoMode() != QLineEdit::Normal) continue;
        if (qobject_cast<QComboBox*>(box->parentWidget()) || qobject_cast<QAbstractSpinBox*>(box->parentWidget()))
            continue;
        const char* value = value_for(box->objectName());
        if (!value) {
            ADD_FAILURE() << where(window_name, box, QStringLiteral("has no longest value"));
            continue;
        }
        box->setText(QString::fromUtf8(value));
        const int needed = box->fontMetrics().horizontalAdvance(box->text());
        EXPECT_LE(needed, text_room(box)) << where(window_name, box, box->text()) << " (" << box->width() << " wide, "
                                          << needed - text_room(box) << " short)";
    }
    for (QComboBox* combo : window.findChildren<QComboBox*>()) {
        if (!combo->isVisibleTo(&window)) continue;
        const char* value = has_fixed_items(combo) ? "" : value_for(combo->objectName());
        if (!value) {
            ADD_FAILURE() << where(window_name, combo, QStringLiteral("has no longest value"));
            continue;
        }
        if (listed_in_popup(combo)) {
            // Too long for any box of its window's row: its lines show whole
            // in the open list, and the picked line in a box of its own.
            combo->addItem(QString::fromUtf8(value));
            combo->showPopup();
            const int shown = combo->view()->viewport()->width();
            const int needed = combo->view()->sizeHintForColumn(0);
            combo->hidePopup();
            combo->removeItem(combo->count() - 1);
            EXPECT_LE(needed, shown) << where(window_name, combo, QString::fromUtf8(value)) << " (open list " << shown
                                     << " wide, " << needed << " needed)";
            continue;
        }
        QStringList texts;
        if (*value) {
            texts << QString::fromUtf8(value);
        } else {
            for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
        }
        for (const QString& text : texts) {
            const int needed = combo->fontMetrics().horizontalAdvance(text);
            EXPECT_LE(needed, combo_room(combo)) << where(window_name, combo, text) << " (" << combo->width()
                                                 << " wide, " << needed - combo_room(combo) << " short)";
        }
    }
    for (QTreeWidget* list : window.findChildren<QTreeWidget*>()) {
        if (!list->isVisibleTo(&window)) continue;
        auto* row = new QTreeWidgetItem();
        for (int c = 0; c < list->columnCount(); ++c) {
            if (list->isColumnHidden(c)) continue;
            const QString title = list->headerItem()->text(c);
            const char* value = value_for(title);
            if (!value) {
                ADD_FAILURE() << where(window_name, list, QStringLiteral("column %1 has no longest value").arg(title));
                continue;
            }
            row->setText(c, QString::fromUtf8(value));
        }
        list->insertTopLevelItem(0, row);
        expect_cells_whole(window_name, list, 1);
    }
}

class WholeValuesTest : public test::WindowTest {};

TEST_F(WholeValuesTest, EveryBoxComboAndListColumnShowsItsLongestValueWhole) {
    app::register_all_windows();
    for (const std::string& name : core::registered_window_names()) {
        SCOPED_TRACE(name);
        test::ModalDriver driver;
        driver.on(name, [&](QWidget& window) {
            expect_boxes_whole(name, window);
            qobject_cast<QDialog*>(&window)->reject();
        });
        driver.run([&] { core::open_window(name, nullptr); });
        EXPECT_FALSE(driver.gave_up());
    }
}

// A report handed over from a list with the goods store's columns: the
// printing window's grid shows each cell whole.
TEST_F(WholeValuesTest, TheReportGridShowsTheCellsOfAListWhole) {
    QWidget source_window;
    QTreeWidget source(&source_window);
    source.setHeaderLabels({"编号", "货品", "数量", "单位", "备注"});
    const int widths[] = {100, 160, 80, 60, 246};
    for (int c = 0; c < 5; ++c) source.setColumnWidth(c, widths[c]);
    for (int r = 0; r < 3; ++r)
        source.addTopLevelItem(new QTreeWidgetItem(
            QStringList{serial, "一次性环保餐盒", stock_quantity, "公斤", "少放辣椒不要香菜"}));
    core::report_title = "货品库存";
    core::report_subtitle = "2027-01-02";
    core::report_source_window = &source_window;
    core::report_source_grid = &source;
    test::ModalDriver driver;
    driver.on("ReportPrintWindow", [&](QWidget& window) {
        auto* grid = window.findChild<QTableView*>(QStringLiteral("模拟表格"));
        ASSERT_NE(grid, nullptr);
        expect_cells_whole("ReportPrintWindow", grid, grid->model()->rowCount());
        qobject_cast<QDialog*>(&window)->reject();
    });
    driver.run([&] { core::open_window("ReportPrintWindow", nullptr); });
    core::report_source_window = nullptr;
    core::report_source_grid = nullptr;
    EXPECT_FALSE(driver.gave_up());
}

}  // namespace
