// The folder chooser of backup and restore, drawn by Qt with the program's
// translations: every text it shows is Chinese.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QListView>

#include "platform/translations.h"
#include "platform/ui.h"
#include "tests/support/modal_driver.h"

namespace {

// Every text the chooser shows, except the names of files, folders and
// places (the folders' list column 名称, the look-in paths, the side bar):
// captions, tool tips, column titles, cells, filters and its menu's actions.
QStringList shown_texts(QWidget& chooser) {
    QStringList texts;
    for (QAction* action : chooser.findChildren<QAction*>()) texts << action->text();
    for (QWidget* widget : chooser.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&chooser)) continue;
        if (widget->objectName() == QStringLiteral("lookInCombo") || widget->objectName() == QStringLiteral("sidebar"))
            continue;
        if (auto* label = qobject_cast<QLabel*>(widget)) texts << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) texts << button->text();
        texts << widget->toolTip();
        if (auto* combo = qobject_cast<QComboBox*>(widget))
            for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
        if (auto* view = qobject_cast<QTreeView*>(widget)) {
            QAbstractItemModel* model = view->model();
            for (int c = 0; c < model->columnCount(view->rootIndex()); ++c)
                texts << model->headerData(c, Qt::Horizontal).toString();
            for (int r = 0; r < model->rowCount(view->rootIndex()); ++r)
                for (int c = 1; c < model->columnCount(view->rootIndex()); ++c)
                    texts << model->index(r, c, view->rootIndex()).data().toString();
        }
    }
    return texts;
}

// The type a folder's row shows in the folders' list.
QString folder_type(QWidget& chooser, const QString& name) {
    auto* view = chooser.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view) return {};
    QAbstractItemModel* model = view->model();
    for (int r = 0; r < model->rowCount(view->rootIndex()); ++r)
        if (model->index(r, 0, view->rootIndex()).data().toString() == name)
            return model->index(r, 2, view->rootIndex()).data().toString();
    return {};
}

TEST(FolderChooser, EveryTextIsChinese) {
    // As the program does at start-up.
    ASSERT_TRUE(platform::install_qt_translations(QStringLiteral("zh_CN")));
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("backup")));
    platform::Dialogs& doubles = platform::dialogs();
    platform::set_dialogs(nullptr);
    QStringList texts;
    QString type;
    test::ModalDriver driver;
    driver.on("FileChooser", [&](QWidget& chooser) {
        // The folder is read in the background.
        QTest::qWaitFor([&] { return !folder_type(chooser, QStringLiteral("backup")).isEmpty(); }, 5000);
        type = folder_type(chooser, QStringLiteral("backup"));
        texts = shown_texts(chooser);
        qobject_cast<QDialog*>(&chooser)->reject();
    });
    driver.run([&] { platform::dialogs().choose_folder(nullptr, "选择备份文件夹", dir.path().toStdString()); });
    platform::set_dialogs(&doubles);
    EXPECT_FALSE(driver.gave_up());
    EXPECT_EQ(type.toStdString(), "文件夹");
    const QRegularExpression mnemonic(QStringLiteral("\\(&[A-Za-z]\\)"));
    const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    ASSERT_FALSE(texts.isEmpty());
    for (QString text : texts) EXPECT_FALSE(text.remove(mnemonic).contains(latin)) << text.toStdString();
}

}  // namespace
