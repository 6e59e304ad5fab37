// The program's default locale is Chinese (China): the drop-down calendar of
// a date picker names months and weekdays in Chinese, and the file and
// folder choosers show sizes and dates in Chinese, while the numbers the
// program reads and writes keep their decimal point (number_locale_test).
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <ctime>
#include <string>
#include <utime.h>

#include "backoffice/drink_purchase_window.h"
#include "platform/ui.h"
#include "tests/support/modal_driver.h"
#include "tests/support/window_test.h"

namespace {

const QDateTime last_change(QDate(2026, 12, 30), QTime(15, 4));

class ProgramLocaleTest : public test::WindowTest {};

TEST_F(ProgramLocaleTest, TheDatePickersCalendarIsChinese) {
    EXPECT_EQ(QLocale().name(), QStringLiteral("zh_CN"));
    test::Shown<backoffice::DrinkPurchaseWindow> window;
    QDateEdit* picker = window.进货日期框;
    ASSERT_TRUE(picker->calendarPopup());
    picker->setDate(QDate(2026, 12, 30));
    QCalendarWidget* calendar = picker->calendarWidget();
    ASSERT_NE(calendar, nullptr);
    calendar->setSelectedDate(QDate(2026, 12, 30));
    auto* month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->text(), QStringLiteral("十二月"));
    auto* days = calendar->findChild<QAbstractItemView*>(QStringLiteral("qt_calendar_calendarview"));
    ASSERT_NE(days, nullptr);
    // The header row names the weekdays 周日, 周一, ...
    QStringList names;
    for (int c = 0; c < days->model()->columnCount(); ++c) {
        const QString name = days->model()->index(0, c).data().toString();
        if (!name.isEmpty()) names << name;
    }
    EXPECT_EQ(names.size(), 7);
    for (const QString& name : names) EXPECT_TRUE(name.startsWith(QStringLiteral("周"))) << name.toStdString();
}

// The file list of an open chooser: the cells of the entry named name, once
// the chooser has read its folder.
QStringList shown_cells(QWidget& chooser, const QString& name) {
    auto* view = chooser.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view) {
        ADD_FAILURE() << "no detail view";
        return {};
    }
    QAbstractItemModel* files = view->model();
    QStringList cells;
    QTest::qWaitFor(
        [&] {
            for (int r = 0; r < files->rowCount(view->rootIndex()); ++r) {
                const QModelIndex entry = files->index(r, 0, view->rootIndex());
                if (entry.data().toString() != name) continue;
                cells.clear();
                for (int c = 0; c < files->columnCount(view->rootIndex()); ++c)
                    cells << files->index(r, c, view->rootIndex()).data().toString();
                return !cells.value(3).isEmpty();
            }
            return false;
        },
        10000);
    return cells;
}

void set_last_change(const QString& path) {
    const utimbuf times{static_cast<std::time_t>(last_change.toSecsSinceEpoch()),
                        static_cast<std::time_t>(last_change.toSecsSinceEpoch())};
    ASSERT_EQ(utime(QFile::encodeName(path).constData(), &times), 0);
}

// The chooser of the backup and restore folders and the file chooser of a
// restore, through their real modal loops.
TEST(FileChoosers, ShowSizesAndDatesInChinese) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("备份")));
    QFile file(dir.path() + QStringLiteral("/datatable.mdb"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(500, 'x'));
    file.close();
    set_last_change(dir.path() + QStringLiteral("/备份"));
    set_last_change(file.fileName());
    const QString date = QLocale(QLocale::Chinese, QLocale::China).toString(last_change, QLocale::ShortFormat);

    QStringList folder_cells, file_cells;
    test::ModalDriver driver;
    driver.on("FileChooser", [&](QWidget& w) {
        folder_cells = shown_cells(w, QStringLiteral("备份"));
        static_cast<QDialog&>(w).reject();
    });
    driver.on("FileChooser", [&](QWidget& w) {
        file_cells = shown_cells(w, QStringLiteral("datatable.mdb"));
        static_cast<QDialog&>(w).reject();
    });
    driver.run([&] {
        EXPECT_EQ(platform::dialogs().choose_folder(nullptr, "请选择一个文件夹", platform::ss(dir.path())),
                  std::nullopt);
        EXPECT_EQ(platform::dialogs().choose_open_file(nullptr, "恢复", platform::ss(dir.path()),
                                                       "Access 数据库 (*.mdb)"),
                  std::nullopt);
    });
    EXPECT_FALSE(driver.gave_up());
    ASSERT_EQ(folder_cells.size(), 4);
    EXPECT_EQ(folder_cells[3], date);
    EXPECT_FALSE(folder_cells[3].contains(QStringLiteral("Dec")));
    ASSERT_EQ(file_cells.size(), 4);
    EXPECT_EQ(file_cells[1], QStringLiteral("500 字节"));
    EXPECT_EQ(file_cells[3], date);
}

}  // namespace
