// The help page and the vendor page on a machine without a browser: the
// operator is told that the page could not be opened, and where it is.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QToolBar>
#include <functional>
#include <string>

#include "app/main_window.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/window_test.h"

namespace {

class HelpPagesTest : public test::MainWindowFixture {};

struct PageCase {
    const char* name;
    std::function<void(app::MainWindow&)> open;
    const char* page;  // "": the program folder's help page
    const char* message_start;
};

TEST_F(HelpPagesTest, APageThatCouldNotBeOpenedIsReportedWithItsPlace) {
    const std::string help_failed = "您好，帮助主题未能打开：系统中没有可用的浏览器，或帮助文件不存在。\r\n帮助文件：";
    const PageCase cases[] = {
        {"F1", [](app::MainWindow& w) { QTest::keyClick(&w, Qt::Key_F1); }, "", help_failed.c_str()},
        {"toolbar 软件帮助",
         [](app::MainWindow& w) {
             QTest::mouseClick(w.工作选择_工具条1->widgetForAction(w.工具条按钮[8]), Qt::LeftButton);
         },
         "", help_failed.c_str()},
        {"公司主页", [](app::MainWindow& w) { QTest::mouseClick(w.主_公司主页_标签, Qt::LeftButton); },
         "https://www.mirvane.example/", "您好，公司主页未能打开：系统中没有可用的浏览器。\r\n网址："},
    };
    for (const PageCase& c : cases) {
        for (const bool browser : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (browser ? " with a browser" : " without a browser"));
            const std::string page = *c.page ? std::string(c.page) : folder() + "help/helpme.htm";
            ui.system.opened.clear();
            ui.system.browser_opens = browser;
            ui.dialogs.clear();
            auto window = make_window();
            test::show_active(*window);
            c.open(*window);
            EXPECT_EQ(ui.system.opened, std::vector<std::string>{page});
            if (browser) {
                EXPECT_TRUE(ui.dialogs.messages.empty());
                continue;
            }
            ASSERT_EQ(ui.dialogs.messages.size(), 1u);
            EXPECT_EQ(ui.dialogs.messages[0].text.rfind(c.message_start, 0), 0u) << ui.dialogs.messages[0].text;
            EXPECT_NE(ui.dialogs.messages[0].text.find(page), std::string::npos) << ui.dialogs.messages[0].text;
            EXPECT_EQ(ui.dialogs.messages[0].title, "Mirvane餐饮收银管理系统");
        }
    }
}

}  // namespace
