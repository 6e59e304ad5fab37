/*
 * Loads the company details into a form, one database row per item, and writes them back as a set.
 * The constructor builds the controls and ends with the load, which opens the connection that the
 * later save also uses. Load and save each pair a box with an item name, and that name is the
 * row's key, so both sides have to agree on it. A save passes the edit right, then writes every
 * item in one transaction, and the dialog closes only when that succeeded.
 */
#include "masterdata/company_info_window.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/database_connection.h"
#include "core/shared_services.h"
#include "core/user_rights.h"
#include "core/window_registry.h"
#include "platform/controls.h"
#include "platform/ui.h"

namespace masterdata {

using platform::qs;
using platform::ss;

namespace {
constexpr const char* system_info = "list_system_info";
constexpr const char* window_caption = "企业信息";
}  // namespace

CompanyInfoWindow::CompanyInfoWindow(QWidget* parent)
    : QDialog(parent), 外部数据库(std::make_unique<platform::Database>()) {
    setObjectName(QStringLiteral("CompanyInfoWindow"));
    setWindowTitle(QString::fromUtf8(window_caption));
    setFixedSize(478, 490);

    框架1 = new QGroupBox(this);
    框架1->setObjectName(QStringLiteral("框架1"));
    框架1->setGeometry(12, 8, 454, 428);

    // `box` is the address of a member pointer, so the loop can create the edit box and store it
    // in the matching member. `name` becomes the object name and `label` the caption; neither is
    // used as the item name in the table.
    struct Row {
        QLineEdit** box;
        const char* name;
        const char* label;
    };
    const Row rows[] = {{&企业名称, "企业名称", "企业名称"}, {&简称, "简称", "企业简称"},
                        {&企业地址, "企业地址", "企业地址"}, {&企业电话, "企业电话", "企业电话"},
                        {&企业传真, "企业传真", "企业传真"}, {&网站, "网站", "网 站"},
                        {&Email, "Email", "Email"},          {&邮编, "邮编", "邮编"}};
    // Eight rows of 32 from 22 leave top at 22 + 8 * 32 = 278, so the text box below them is 428 -
    // 278 - 14 = 136 high. One more row would take 32 from it.
    int top = 22;
    for (const Row& row : rows) {
        auto* label = new QLabel(QString::fromUtf8(row.label), 框架1);
        label->setGeometry(16, top + 3, 64, 18);
        auto* box = new QLineEdit(框架1);
        box->setObjectName(QString::fromUtf8(row.name));
        box->setGeometry(86, top, 350, 24);
        *row.box = box;
        top += 32;
    }
    auto* culture_label = new QLabel(QStringLiteral("企业文化"), 框架1);
    culture_label->setGeometry(16, top + 3, 64, 18);
    企业文化 = new QPlainTextEdit(框架1);
    企业文化->setObjectName(QStringLiteral("企业文化"));
    企业文化->setGeometry(86, top, 350, 428 - top - 14);
    企业文化->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    按钮1 = new QPushButton(QStringLiteral("确定(&O)"), this);
    按钮1->setObjectName(QStringLiteral("按钮1"));
    按钮1->setGeometry(378, 448, 88, 30);
    platform::take_enter_only_when_focused(按钮1);
    按钮1->setDefault(true);
    connect(按钮1, &QPushButton::clicked, this, [this] { save(); });

    // Comes last because loading writes into the boxes created above.
    handle_created();
}

CompanyInfoWindow::~CompanyInfoWindow() = default;

std::string CompanyInfoWindow::read_item(const std::string& item) {
    return core::read_field_value(*外部数据库, system_info, "VULTEMALUE", "[ULTEM]=?", {item});
}

// When the connection does not open, the boxes are left as the constructor made them, empty.
void CompanyInfoWindow::handle_created() {
    if (!core::open_window_database(*外部数据库)) return;
    platform::process_events();
    企业名称->setText(qs(read_item("企业名称")));
    企业地址->setText(qs(read_item("企业地址")));
    企业电话->setText(qs(read_item("企业电话")));
    企业传真->setText(qs(read_item("企业传真")));
    网站->setText(qs(read_item("网站")));
    // The key is lower-case here and in save(), unlike the name of the box.
    Email->setText(qs(read_item("email")));
    邮编->setText(qs(read_item("邮编")));
    // The box 简称 is stored under the item name 企业简称.
    简称->setText(qs(read_item("企业简称")));
    企业文化->setPlainText(qs(read_item("企业文化")));
}

// Looks for the item's row first to choose between update and insert. These are separate
// statements, so the caller has to hold the lock across both.
bool CompanyInfoWindow::write_item(const std::string& item, const std::string& value) {
    if (core::rows_exist(*外部数据库, system_info, "[ULTEM]=?", {item}))
        return core::update_rows(*外部数据库, system_info, {{"VULTEMALUE", value}}, "[ULTEM]=?", {item});
    return core::insert_row(*外部数据库, system_info, {{"ULTEM", item}, {"VULTEMALUE", value}});
}

void CompanyInfoWindow::save() {
    platform::process_events();
    if (!core::check_current_right(*外部数据库, core::right_edit, this)) return;
    // Blank boxes are in the list too, so clearing a box stores an empty text instead of keeping
    // the old value.
    const std::pair<const char*, std::string> items[] = {
        {"企业名称", ss(企业名称->text())}, {"企业地址", ss(企业地址->text())},
        {"企业电话", ss(企业电话->text())}, {"企业传真", ss(企业传真->text())},
        {"网站", ss(网站->text())},         {"企业简称", ss(简称->text())},
        {"邮编", ss(邮编->text())},         {"email", ss(Email->text())},
        {"企业文化", ss(企业文化->toPlainText())}};
    // An item that no row holds yet has no row to lock: the writers of
    // these rows take the table's lock by name, so that two saves at once
    // make one row per item; the items stand or fall together.
    const bool written = platform::in_one_transaction(*外部数据库, true, false, [&] {
        // Has to come before the first write_item, whose row test is only reliable under the lock.
        if (!外部数据库->lock_name("named rows of " + std::string(system_info))) return false;
        for (const auto& [item, value] : items)
            if (!write_item(item, value)) return false;
        return true;
    });
    if (!written) {
        // The window stays open with the typed values so that saving can be tried again.
        platform::info_box(this, window_caption, "您好，企业信息未能全部保存，请稍后重试，谢谢！");
        return;
    }
    accept();
}

void register_company_info_windows() {
    core::register_window("CompanyInfoWindow", core::modal_opener<CompanyInfoWindow>());
}

}  // namespace masterdata
