// The mnemonics of the open-table window's buttons while no seating is
// chosen (the buttons disabled): Alt with the letter types nothing into the
// box that has the focus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "service/open_table_order_window.h"
#include "tests/support/window_test.h"

namespace {

using service::OpenTableOrderWindow;

class UnusedMnemonicTest : public test::WindowTest {};

struct Case {
    const char* box;
    Qt::Key letter;
    const char* button;
};

TEST_F(UnusedMnemonicTest, TheLetterOfADisabledButtonStaysOutOfTheFocusedBox) {
    const Case cases[] = {
        {"数量编辑框", Qt::Key_F, "结账按钮"}, {"数量编辑框", Qt::Key_T, "开台退桌"},
        {"数量编辑框", Qt::Key_H, "开台换桌"}, {"折扣编辑框", Qt::Key_A, "开台加桌"},
        {"雅室编辑框", Qt::Key_F, "结账按钮"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " / " + c.button);
        test::Shown<OpenTableOrderWindow> w;
        auto* button = w.findChild<QPushButton*>(QString::fromUtf8(c.button));
        auto* box = w.findChild<QLineEdit*>(QString::fromUtf8(c.box));
        ASSERT_NE(button, nullptr);
        ASSERT_NE(box, nullptr);
        ASSERT_FALSE(button->isEnabled());
        QTest::mouseClick(box, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), box);
        const QString before = box->text();
        QTest::keyClick(box, c.letter, Qt::AltModifier);
        EXPECT_EQ(box->text().toStdString(), before.toStdString());
        // The box still takes the same letter typed plainly.
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClick(box, Qt::Key_5);
        EXPECT_EQ(box->text().toStdString(), before.toStdString() + "5");
    }
}

}  // namespace
