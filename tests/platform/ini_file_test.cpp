#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <fstream>
#include <sstream>

namespace {

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/plattero_ini_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        path_ = dir_ + "/sysset.ini";
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    std::string slurp() {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void spit(const std::string& bytes) {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    std::string dir_;
    std::string path_;
};

const std::string kSample =
    "; receipt settings\n"
    "[possale]\n"
    "copaywayer=现金\n"
    "prinposppa = 1 \n"
    "\n"
    "# font of the receipt\n"
    "[PoFonte]\n"
    "FontName=宋体\n"
    "  FontSize  =  9\n"
    "empty=\n"
    "quoted=\"  padded  \"\n"
    "notakey\n"
    "eq=a=b\n"
    "[possale]\n"
    "late=second section\n";

TEST_F(IniFileTest, ReadsValues) {
    spit(kSample);
    struct Case {
        std::string section, key, expected;
    };
    const std::vector<Case> cases = {
        {"possale", "copaywayer", "现金"},
        {"possale", "prinposppa", "1"},       // blanks around key and value are ignored
        {"POSSALE", "COPAYWAYER", "现金"},     // names match without regard to case
        {"pofonte", "fontname", "宋体"},
        {"pofonte", "FontSize", "9"},
        {"pofonte", "empty", ""},             // present but empty is not the default
        {"pofonte", "quoted", "  padded  "},  // quotes keep the blanks
        {"pofonte", "eq", "a=b"},             // only the first "=" separates
        {"pofonte", "notakey", "<none>"},
        {"pofonte", "copaywayer", "<none>"},  // keys belong to their own section
        {"possale", "late", "<none>"},        // the first of two equal sections wins
        {"nosuch", "copaywayer", "<none>"},
        {"possale", "", "<none>"},
        {"; receipt settings", "x", "<none>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::ini_read(path_, c.section, c.key, "<none>"), c.expected) << c.section << "/" << c.key;
}

TEST_F(IniFileTest, MissingFileGivesTheDefault) {
    EXPECT_EQ(platform::ini_read(path_, "possale", "copaywayer", "默认"), "默认");
    EXPECT_EQ(platform::ini_read(dir_ + "/no/such.ini", "a", "b", ""), "");
}

TEST_F(IniFileTest, WritesAndKeepsEverythingElse) {
    struct Case {
        std::string before, section, key, value, after;
    };
    const std::vector<Case> cases = {
        // replace a value in place
        {"; c\n[a]\nx=1\ny=2\n[b]\nx=3\n", "a", "x", "9", "; c\n[a]\nx=9\ny=2\n[b]\nx=3\n"},
        // the key keeps its spelling in the file, whatever case is asked for
        {"[A]\nKey=1\n", "a", "KEY", "2", "[A]\nKey=2\n"},
        // a new key goes after the section's last line, before blank lines
        {"[a]\nx=1\n\n[b]\ny=2\n", "a", "z", "新", "[a]\nx=1\nz=新\n\n[b]\ny=2\n"},
        // a new key in the last section
        {"[a]\nx=1\n[b]\ny=2", "b", "z", "3", "[a]\nx=1\n[b]\ny=2\nz=3\n"},
        // a new key in an empty section
        {"[a]\n[b]\n", "a", "k", "v", "[a]\nk=v\n[b]\n"},
        // a new section at the end
        {"[a]\nx=1\n", "c", "k", "v", "[a]\nx=1\n[c]\nk=v\n"},
        // comments and blank lines stay where they are
        {"# top\n\n[a]\n; inside\nx=1\n", "a", "x", "2", "# top\n\n[a]\n; inside\nx=2\n"},
        // Windows line endings are kept
        {"[a]\r\nx=1\r\n", "a", "y", "2", "[a]\r\nx=1\r\ny=2\r\n"},
        // a byte order mark is kept
        {"\xEF\xBB\xBF[a]\nx=1\n", "a", "x", "2", "\xEF\xBB\xBF[a]\nx=2\n"},
        // values that would lose blanks or quotes are written in quotes
        {"[a]\n", "a", "x", " pad ", "[a]\nx=\" pad \"\n"},
        {"[a]\n", "a", "x", "\"q\"", "[a]\nx=\"\"q\"\"\n"},
        {"[a]\n", "a", "x", "", "[a]\nx=\n"},
        // only the first of two equal sections is written
        {"[a]\nx=1\n[a]\nx=2\n", "a", "x", "3", "[a]\nx=3\n[a]\nx=2\n"},
    };
    for (const auto& c : cases) {
        spit(c.before);
        ASSERT_TRUE(platform::ini_write(path_, c.section, c.key, c.value)) << c.before;
        EXPECT_EQ(slurp(), c.after) << c.before;
        EXPECT_EQ(platform::ini_read(path_, c.section, c.key, "<none>"), c.value) << c.before;
    }
}

TEST_F(IniFileTest, CreatesTheFileAndRoundTripsValues) {
    const std::vector<std::pair<std::string, std::string>> values = {
        {"copaywayer", "会员卡"}, {"prinposppa", "0"}, {"title", "Mirvane餐饮 欢迎光临"},
        {"spaces", "  两边有空格  "}, {"semicolon", "a;b # c"}, {"equals", "x=y"},
    };
    for (const auto& [k, v] : values) ASSERT_TRUE(platform::ini_write(path_, "possale", k, v)) << k;
    for (const auto& [k, v] : values) EXPECT_EQ(platform::ini_read(path_, "possale", k, ""), v) << k;
    EXPECT_EQ(slurp().rfind("[possale]\ncopaywayer=会员卡\nprinposppa=0\n", 0), 0u);
    EXPECT_FALSE(platform::ini_write(dir_ + "/no/such/folder.ini", "a", "b", "c"));
}

TEST_F(IniFileTest, RefusesWhatCannotBeWrittenAsOneLine) {
    spit("[a]\nx=1\n");
    struct Case {
        std::string section, key, value;
    };
    const std::vector<Case> cases = {
        {"", "x", "1"}, {"a", "", "1"}, {"a", "x", "two\nlines"}, {"a", "x", "cr\r"},
        {"a]b", "x", "1"}, {"a", "k=v", "1"}, {"a", "[k", "1"}, {"a", ";k", "1"}, {"a\nb", "x", "1"},
    };
    for (const auto& c : cases) EXPECT_FALSE(platform::ini_write(path_, c.section, c.key, c.value)) << c.key;
    EXPECT_EQ(slurp(), "[a]\nx=1\n");
}

// A settings path that exists but cannot be read is left as it is instead of
// being replaced by a file holding only the new key. A link to a folder and
// a folder cannot be read by anyone, root included; missing read permission
// binds only other users.
TEST_F(IniFileTest, UnreadableFileIsNotOverwritten) {
    const std::string folder = dir_ + "/folder";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    struct Case {
        const char* what;
        std::function<void()> make_unreadable;
        std::function<void()> check_untouched;
        bool binds_root;
    };
    const Case cases[] = {
        {"a link to a folder",
         [&] { ASSERT_EQ(symlink(folder.c_str(), path_.c_str()), 0); },
         [&] {
             char target[256] = {};
             ASSERT_GT(readlink(path_.c_str(), target, sizeof target - 1), 0) << "the link is still there";
             EXPECT_EQ(std::string(target), folder);
             EXPECT_EQ(unlink(path_.c_str()), 0);
         },
         true},
        {"a folder",
         [&] { ASSERT_EQ(mkdir(path_.c_str(), 0700), 0); },
         [&] {
             struct stat st {};
             ASSERT_EQ(stat(path_.c_str(), &st), 0);
             EXPECT_TRUE(S_ISDIR(st.st_mode));
             EXPECT_EQ(rmdir(path_.c_str()), 0);
         },
         true},
        {"no read permission",
         [&] {
             spit("[a]\nx=1\n");
             ASSERT_EQ(chmod(path_.c_str(), 0200), 0);
         },
         [&] {
             ASSERT_EQ(chmod(path_.c_str(), 0600), 0);
             EXPECT_EQ(slurp(), "[a]\nx=1\n");
             EXPECT_EQ(unlink(path_.c_str()), 0);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.binds_root && geteuid() == 0) continue;  // permissions do not bind root
        c.make_unreadable();
        EXPECT_FALSE(platform::ini_write(path_, "a", "y", "2"));
        c.check_untouched();
    }
    EXPECT_EQ(rmdir(folder.c_str()), 0) << "the folder behind the link stays empty";
}

TEST_F(IniFileTest, ReplacesTheFileAtomically) {
    spit("[a]\nx=1\n");
    struct stat before {};
    ASSERT_EQ(stat(path_.c_str(), &before), 0);
    ASSERT_TRUE(platform::ini_write(path_, "a", "x", "2"));
    struct stat after {};
    ASSERT_EQ(stat(path_.c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);  // a new file renamed into place, not rewritten
    EXPECT_EQ(slurp(), "[a]\nx=2\n");
}

}  // namespace
