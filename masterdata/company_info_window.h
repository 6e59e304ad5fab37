// "企业信息": the restaurant's own details (name, short name, address,
// telephone, fax, web site, e-mail, postcode and a text about the company),
// kept as item/value rows of list_system_info.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "platform/database.h"

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace masterdata {

class CompanyInfoWindow : public QDialog {
    Q_OBJECT
public:
    explicit CompanyInfoWindow(QWidget* parent = nullptr);
    ~CompanyInfoWindow() override;

    QGroupBox* 框架1 = nullptr;
    QLineEdit* 企业名称 = nullptr;
    QLineEdit* 简称 = nullptr;
    QLineEdit* 企业地址 = nullptr;
    QLineEdit* 企业电话 = nullptr;
    QLineEdit* 企业传真 = nullptr;
    QLineEdit* 网站 = nullptr;
    QLineEdit* Email = nullptr;
    QLineEdit* 邮编 = nullptr;
    QPlainTextEdit* 企业文化 = nullptr;
    QPushButton* 按钮1 = nullptr;

    void handle_created();
    void save();

private:
    std::string read_item(const std::string& item);
    bool write_item(const std::string& item, const std::string& value);

    std::unique_ptr<platform::Database> 外部数据库;
};

// Registers CompanyInfoWindow.
void register_company_info_windows();

}  // namespace masterdata
