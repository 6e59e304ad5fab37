// "打印设置": how the till receipt is set up. Register number, paper width,
// margins, whether to print the receipt and open the cash drawer, and the
// title font live in sysset.ini (sections possale, pofonte, popapsize); the
// receipt title, the three tail lines and the further lines live in
// list_system_info. The receipt reads all of them afresh at every checkout,
// so nothing is refreshed when this window closes.
//
// Every edit exists only in the window until 确定. Saving writes the receipt
// texts in one transaction on the window's connection (the further lines are
// replaced as a whole, and kept in the order of the list), then the settings
// file. When either fails the operator is told what was not saved and the
// window stays open with all edits, so that saving can be tried again.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "platform/database.h"
#include "platform/ui.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace service {

class PrintSettingsWindow : public QDialog {
    Q_OBJECT
public:
    explicit PrintSettingsWindow(QWidget* parent = nullptr);
    ~PrintSettingsWindow() override;

    static constexpr const char* caption = "打印设置";
    // The initial text of 编辑框_其他.
    static constexpr const char* other_line_hint = "请妥善保留此单,若有质量问题凭此单退换货!";

    QGroupBox* 打印设置分组框1 = nullptr;
    QLineEdit* 编辑框_收银机台号 = nullptr;
    QLineEdit* 编辑框_横打长度 = nullptr;
    // The two margin boxes hold free text (the value is stored as typed,
    // except that 确定 refuses a margin below 0); each has an up and a down
    // spin button beside it, and the Up and Down keys in the box step it as
    // well, down to 0.00 at the lowest.
    QLineEdit* 编辑框_左边距 = nullptr;
    QToolButton* 左边距上调按钮 = nullptr;
    QToolButton* 左边距下调按钮 = nullptr;
    QLineEdit* 编辑框_顶边距 = nullptr;
    QToolButton* 顶边距上调按钮 = nullptr;
    QToolButton* 顶边距下调按钮 = nullptr;
    QCheckBox* 打印设置选择框2 = nullptr;
    QCheckBox* 打印设置选择框3 = nullptr;
    QLineEdit* 编辑框_主标题 = nullptr;
    QLineEdit* 编辑框_副标题 = nullptr;
    QLineEdit* 编辑框_尾标题1 = nullptr;
    QLineEdit* 编辑框_尾标题2 = nullptr;
    QLineEdit* 编辑框_尾标题3 = nullptr;
    // The further line being added or edited. Its tag (dynamic property
    // "tag", a text) holds the position, counted from 1, of the list line
    // being edited, or is empty.
    QLineEdit* 编辑框_其他 = nullptr;
    QComboBox* 组合框1 = nullptr;
    QPushButton* 按钮1 = nullptr;  // "+"
    QPushButton* 按钮4 = nullptr;  // "-"
    QPushButton* 按钮2 = nullptr;  // "主标题字体"
    QPushButton* 保存 = nullptr;
    QPushButton* 按钮3 = nullptr;
    // The font dialog's face and size: loaded from the settings, changed by
    // the font chooser, saved by 确定.
    platform::FontChoice 通用对话框1{"宋体", 11};

    // The tag of 编辑框_其他.
    std::string other_line_tag() const;

    void handle_created();
    void handle_ok_click();
    void handle_cancel_click();
    void choose_title_font();
    void handle_add_line_click();
    void remove_other_line();
    void handle_other_line_selected(int index);
    // direction +1: up one step (0.01), -1: down one step.
    void handle_left_margin_spin(int direction);
    void handle_top_margin_spin(int direction);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load_settings();
    void load_other_lines();
    // True when everything was written; otherwise the operator has been told.
    bool save_settings();
    void add_or_replace_other_line();

    void set_other_line_tag(const std::string& tag);
    // Title, tail lines and further lines in one transaction.
    bool save_receipt_texts();
    // One of the single items: update its row when there is one, else insert.
    bool write_item(const std::string& item, const std::string& text);
    // One spin step of a margin box; a margin does not go below 0.
    void step_margin(QLineEdit* box, int direction);
    // A margin typed below 0 is refused with a message (the box gets the
    // focus); true when both margins can be saved.
    bool margins_valid();

    std::unique_ptr<platform::Database> 外部数据库;
};

// Registers PrintSettingsWindow.
void register_print_settings_windows();

}  // namespace service
