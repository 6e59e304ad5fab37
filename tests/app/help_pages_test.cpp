// The help page and the vendor page on a machine without a browser: the
// operator is told that the page could not be opened, and where it is. And
// through the system's own opener, with a handler of the test's own
// registered for web pages and addresses: a present help file and the
// vendor's address are handed to it, a missing help file is reported.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QUrl>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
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

// A private desktop environment for the processes this one starts: a
// handler script that appends each argument it is given to a record file,
// registered as the default for web pages and http(s) addresses through
// the XDG configuration (mimeapps.list, a .desktop entry) and as the
// browser that the opener falls back on where no desktop is running. The
// variables naming a running desktop are cleared, so that the opener takes
// its generic way. Everything is put back at the end.
class PrivateOpener {
public:
    PrivateOpener() {
        const std::string root = dir_.path().toStdString();
        record_ = root + "/opened.txt";
        handler_ = root + "/handler.sh";
        std::ofstream(handler_) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >>'" << record_ << "'\n";
        std::filesystem::permissions(handler_, std::filesystem::perms::owner_all);
        std::filesystem::create_directories(root + "/data/applications");
        std::filesystem::create_directories(root + "/config");
        std::ofstream(root + "/data/applications/plattero-test-opener.desktop")
            << "[Desktop Entry]\nType=Application\nName=Test opener\nExec=" << handler_
            << " %u\nMimeType=text/html;x-scheme-handler/http;x-scheme-handler/https;\nNoDisplay=true\n";
        std::ofstream(root + "/config/mimeapps.list")
            << "[Default Applications]\ntext/html=plattero-test-opener.desktop\n"
               "x-scheme-handler/http=plattero-test-opener.desktop\n"
               "x-scheme-handler/https=plattero-test-opener.desktop\n";
        set("XDG_DATA_HOME", root + "/data");
        set("XDG_CONFIG_HOME", root + "/config");
        set("BROWSER", handler_);
        for (const char* desktop :
             {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
            set(desktop, std::nullopt);
    }
    ~PrivateOpener() {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    PrivateOpener(const PrivateOpener&) = delete;
    PrivateOpener& operator=(const PrivateOpener&) = delete;

    // The arguments the handler was given, one a line.
    std::vector<std::string> opened() const {
        std::vector<std::string> lines;
        std::ifstream in(record_);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

private:
    void set(const char* name, const std::optional<std::string>& value) {
        if (!saved_.count(name)) {
            const char* before = std::getenv(name);
            saved_[name] = before ? std::optional<std::string>(before) : std::nullopt;
        }
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }

    QTemporaryDir dir_;
    std::string record_, handler_;
    std::map<std::string, std::optional<std::string>> saved_;
};

// What the handler was given, as a local file where it names one.
std::string as_local_file(const std::string& opened) {
    const QUrl url(QString::fromStdString(opened));
    return url.isLocalFile() ? url.toLocalFile().toStdString() : opened;
}

TEST_F(HelpPagesTest, ThroughTheSystemsOpenerAPresentPageOpensAndAMissingHelpFileIsReported) {
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        << "the system's opener xdg-open is not installed (xdg-utils, scripts/install-deps.sh)";
    const std::string help_failed = "您好，帮助主题未能打开：系统中没有可用的浏览器，或帮助文件不存在。\r\n帮助文件：";
    struct Case {
        const char* name;
        bool help_file;  // helpme.htm present in help/
        std::function<void(app::MainWindow&)> open;
        std::string handed;  // "" nothing handed to the handler; "help": the help file
        std::string message_start;
    };
    const auto f1 = [](app::MainWindow& w) { QTest::keyClick(&w, Qt::Key_F1); };
    const std::vector<Case> cases = {
        {"F1, the help file missing", false, f1, "", help_failed},
        {"F1, the help file present", true, f1, "help", ""},
        {"公司主页", false, [](app::MainWindow& w) { QTest::mouseClick(w.主_公司主页_标签, Qt::LeftButton); },
         "https://www.mirvane.example/", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrivateOpener opener;
        const std::string help = folder() + "help/helpme.htm";
        std::filesystem::remove_all(folder() + "help");
        if (c.help_file) {
            std::filesystem::create_directories(folder() + "help");
            std::ofstream(help) << "<html><body>帮助</body></html>\n";
        }
        ui.dialogs.clear();
        auto window = make_window();
        test::show_active(*window);
        platform::set_system(nullptr);  // the system's own opener
        c.open(*window);
        platform::set_system(&ui.system);
        if (c.message_start.empty()) {
            EXPECT_TRUE(ui.dialogs.messages.empty()) << ui.dialogs.texts().front();
        } else {
            ASSERT_EQ(ui.dialogs.messages.size(), 1u);
            EXPECT_EQ(ui.dialogs.messages[0].text.rfind(c.message_start, 0), 0u) << ui.dialogs.messages[0].text;
            EXPECT_NE(ui.dialogs.messages[0].text.find(help), std::string::npos) << ui.dialogs.messages[0].text;
        }
        if (c.handed.empty()) {
            // A file reported as missing is handed to nobody.
            EXPECT_TRUE(opener.opened().empty()) << opener.opened().front();
            continue;
        }
        const std::string expected = c.handed == "help" ? help : c.handed;
        // The opener runs on its own: its handler is waited for, within a
        // generous bound.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !opener.opened().empty(); }, 20000)) << "nothing was opened";
        ASSERT_EQ(opener.opened().size(), 1u);
        EXPECT_EQ(as_local_file(opener.opened().front()), expected);
    }
}

}  // namespace
