#include "platform/translations.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <memory>

namespace {

// Qt's standard dialogs and text-box menus come up in Chinese once the
// translations are installed, as the program does at start-up.
TEST(QtTranslations, StandardDialogsAndTextBoxMenusSpeakChinese) {
    ASSERT_TRUE(platform::install_qt_translations(QStringLiteral("zh_CN")));
    // A second call keeps the loaded translation.
    ASSERT_TRUE(platform::install_qt_translations(QStringLiteral("zh_CN")));

    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "OK"), QStringLiteral("确定"));

    // The folder chooser of backup and restore is Qt's own dialog.
    QFileDialog chooser(nullptr, QStringLiteral("选择文件夹"));
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setFileMode(QFileDialog::Directory);
    auto* look_in = chooser.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    ASSERT_NE(look_in, nullptr);
    EXPECT_NE(look_in->text(), QStringLiteral("Look in:"));
    EXPECT_TRUE(look_in->text().contains(QStringLiteral("查看")) || look_in->text().contains(QStringLiteral("查找")))
        << look_in->text().toStdString();

    QLineEdit box;
    std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
    QStringList texts;
    for (QAction* action : menu->actions())
        if (!action->isSeparator()) texts << action->text();
    EXPECT_FALSE(texts.join(' ').contains(QStringLiteral("Copy"))) << texts.join(' ').toStdString();
    EXPECT_TRUE(texts.join(' ').contains(QStringLiteral("复制"))) << texts.join(' ').toStdString();
}

}  // namespace
