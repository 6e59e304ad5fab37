/*
 * Exercises a password-protected record container against real files, from round trips to
 * tampering and a killed writer. Most tests go through the one-call helpers container_write and
 * container_read, and FileContainer objects are used directly where the order of open, read,
 * replace and close matters. The damage tests write a good file, keep its bytes, put back an
 * altered copy and let read_error report the outcome. The last test forks a child and stops it
 * just before its rename, so the old file and the leftover can both be examined.
 */
#include "platform/file_container.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using platform::ContainerError;
using platform::FileContainer;

const std::string kPassword = "tam3864@wexa71309452mintgrove";

// Every test gets its own empty folder, and path_ names a file that does not exist until the test
// writes it. That lets folder contents be compared with an exact list.
class FileContainerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the trailing X characters in place, so this has to be a writable
        // array and not a pointer to a literal.
        char tmpl[] = "/tmp/plattero_container_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        path_ = dir_ + "/Connect.dat";
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    // Binary mode keeps sizes and offsets equal to those on disk. A file that cannot be opened
    // yields an empty string.
    std::string slurp(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Truncation matters when a shorter copy replaces a longer one. The stream closes on return,
    // so the bytes are written out before the test opens the file again.
    void spit(const std::string& p, const std::string& bytes) {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    // readdir gives no particular order, so callers compare a single name or look at each name
    // separately.
    std::vector<std::string> folder_entries() {
        std::vector<std::string> names;
        DIR* d = opendir(dir_.c_str());
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        closedir(d);
        return names;
    }
    // Opens and reads in one go and returns the error of whichever step failed, so a caller cannot
    // tell the two apart. None means that both succeeded.
    ContainerError read_error(const std::string& password = kPassword) {
        FileContainer c;
        if (!c.open_existing(path_, password)) return c.last_error();
        // The marker shows that a failed read leaves the caller's vector as it was, with no partly
        // decoded fields.
        std::vector<std::string> out{"untouched"};
        bool ok = c.read_record(out);
        EXPECT_EQ(ok, c.last_error() == ContainerError::None);
        if (!ok) {
            EXPECT_EQ(out, std::vector<std::string>{"untouched"});
        }
        return c.last_error();
    }

    std::string dir_;
    std::string path_;
};

const std::vector<std::string> kSeven = {
    "DRIVER={SQLite3};DATABASE=/srv/shop.db;", "localhost", "餐饮数据", "sa", "", "1433", "SQL Server",
};

TEST_F(FileContainerTest, RoundTripsRecords) {
    std::string big(100000, 'x');
    // No fields, one empty field and three empty fields must come back as different records. The
    // string with an embedded NUL needs its explicit length of 10 (3 + 1 + 6), or it would end at
    // "nul".
    const std::vector<std::vector<std::string>> records = {
        kSeven,
        {},
        {""},
        {"", "", ""},
        {"管理员", "Mirvane餐饮", "密码 with spaces "},
        {std::string("nul\0inside", 10), big},
    };
    for (const auto& r : records) {
        ASSERT_TRUE(platform::container_write(path_, kPassword, r));
        // Reading must replace the old contents, not append to them; for the record without fields
        // the result has to be empty.
        std::vector<std::string> out{"stale"};
        ASSERT_TRUE(platform::container_read(path_, kPassword, out));
        EXPECT_EQ(out, r);
    }
}

TEST_F(FileContainerTest, EmptyPasswordIsAPasswordToo) {
    ASSERT_TRUE(platform::container_write(path_, "", kSeven));
    std::vector<std::string> out;
    EXPECT_TRUE(platform::container_read(path_, "", out));
    EXPECT_EQ(out, kSeven);
    EXPECT_EQ(read_error(kPassword), ContainerError::Unreadable);
}

TEST_F(FileContainerTest, ShorterContentLeavesNoTraceOfTheOlder) {
    ASSERT_TRUE(platform::container_write(path_, kPassword, {std::string(5000, 'L'), "long"}));
    const auto long_size = slurp(path_).size();
    ASSERT_TRUE(platform::container_write(path_, kPassword, {"s"}));
    // The expected sum is 70 bytes, which leaves no room for remains of the 5000-byte field.
    const std::string bytes = slurp(path_);
    // magic+version 5, salt 16, nonce 24, count 4, length 4, text 1, tag 16.
    EXPECT_EQ(bytes.size(), 5u + 16 + 24 + 4 + 4 + 1 + 16);
    EXPECT_LT(bytes.size(), long_size);
    std::vector<std::string> out;
    ASSERT_TRUE(platform::container_read(path_, kPassword, out));
    EXPECT_EQ(out, std::vector<std::string>{"s"});
    EXPECT_EQ(folder_entries(), std::vector<std::string>{"Connect.dat"});  // no temporary files left
}

TEST_F(FileContainerTest, WrongPasswordFailsCleanly) {
    ASSERT_TRUE(platform::container_write(path_, kPassword, kSeven));
    for (const std::string& wrong : {std::string(""), kPassword + "x", kPassword.substr(1), std::string("TAM3864")}) {
        EXPECT_EQ(read_error(wrong), ContainerError::Unreadable) << wrong;
    }
    // The right password still works afterwards, so the failed attempts did not change the file.
    EXPECT_EQ(read_error(), ContainerError::None);
}

TEST_F(FileContainerTest, TruncatedFileFailsCleanly) {
    ASSERT_TRUE(platform::container_write(path_, kPassword, kSeven));
    const std::string whole = slurp(path_);
    // With the layout of 5, 16 and 24 leading bytes, 3 cuts the magic and version, 5 ends right
    // after them, 20 falls inside the salt, 45 ends after the nonce, and 60 leaves 15 bytes behind
    // it, one short of a tag.
    for (std::size_t len : {std::size_t{0}, std::size_t{3}, std::size_t{5}, std::size_t{20}, std::size_t{45},
                            std::size_t{60}, whole.size() / 2, whole.size() - 16, whole.size() - 1}) {
        spit(path_, whole.substr(0, len));
        const ContainerError e = read_error();
        EXPECT_TRUE(e == ContainerError::BadFormat || e == ContainerError::Unreadable) << "length " << len;
        EXPECT_EQ(e == ContainerError::BadFormat, len < 5) << "length " << len;
    }
    // Surplus bytes at the end must be rejected just like missing ones.
    spit(path_, whole + "extra");
    EXPECT_EQ(read_error(), ContainerError::Unreadable);
}

TEST_F(FileContainerTest, EveryTamperedByteIsDetected) {
    ASSERT_TRUE(platform::container_write(path_, kPassword, {"餐", "x"}));
    const std::string whole = slurp(path_);
    for (std::size_t pos = 0; pos < whole.size(); ++pos) {
        // Starting from the intact bytes on each pass keeps exactly one byte wrong. XOR with 1
        // changes any value, so no pass tests an undamaged file.
        std::string bad = whole;
        bad[pos] = static_cast<char>(bad[pos] ^ 0x01);
        spit(path_, bad);
        const ContainerError e = read_error();
        // The first five bytes are the magic and version.
        EXPECT_EQ(e, pos < 5 ? ContainerError::BadFormat : ContainerError::Unreadable) << "byte " << pos;
    }
    spit(path_, "not a container at all, just some text");
    EXPECT_EQ(read_error(), ContainerError::BadFormat);
}

TEST_F(FileContainerTest, MissingFileAndFolder) {
    FileContainer c;
    EXPECT_FALSE(c.open_existing(path_, kPassword));
    EXPECT_EQ(c.last_error(), ContainerError::NotFound);
    std::vector<std::string> out;
    EXPECT_FALSE(platform::container_read(path_, kPassword, out));
    // The same object is used again after a failed open, so last_error has to move on from
    // NotFound.
    EXPECT_FALSE(c.open_existing(dir_, kPassword));  // a folder is not a container
    EXPECT_EQ(c.last_error(), ContainerError::OpenFailed);

    FileContainer w;
    EXPECT_FALSE(w.open_for_writing(dir_ + "/no/such/folder/a.qcf", kPassword));
    EXPECT_EQ(w.last_error(), ContainerError::OpenFailed);
    EXPECT_FALSE(platform::container_write(dir_ + "/no/such/folder/a.qcf", kPassword, kSeven));
}

TEST_F(FileContainerTest, OpenForWritingCreatesTheFileWithItsFirstRecord) {
    FileContainer c;
    // Opening succeeds although there is no file yet. Until the first replace_record, a read
    // reports NotFound and the path stays absent; after close the error is NotOpen instead.
    ASSERT_TRUE(c.open_for_writing(path_, kPassword));
    std::vector<std::string> out;
    EXPECT_FALSE(c.read_record(out));
    EXPECT_EQ(c.last_error(), ContainerError::NotFound);
    EXPECT_EQ(access(path_.c_str(), F_OK), -1);
    ASSERT_TRUE(c.replace_record(kSeven));
    ASSERT_TRUE(c.read_record(out));
    EXPECT_EQ(out, kSeven);
    c.close();
    EXPECT_FALSE(c.read_record(out));
    EXPECT_EQ(c.last_error(), ContainerError::NotOpen);
    EXPECT_FALSE(c.replace_record(kSeven));
    EXPECT_EQ(c.last_error(), ContainerError::NotOpen);
}

TEST_F(FileContainerTest, ReadThenReplaceInOneOpening) {
    ASSERT_TRUE(platform::container_write(path_, kPassword, kSeven));
    FileContainer c;
    ASSERT_TRUE(c.open_existing(path_, kPassword));
    std::vector<std::string> fields;
    ASSERT_TRUE(c.read_record(fields));
    fields[0] = "新的连接";
    ASSERT_TRUE(c.replace_record(fields));
    std::vector<std::string> again;
    // The read after a replacement must return the new record through the same object, without
    // reopening. The later container_read confirms that it also reached the disk.
    ASSERT_TRUE(c.read_record(again));
    EXPECT_EQ(again, fields);
    c.close();
    ASSERT_TRUE(platform::container_read(path_, kPassword, again));
    EXPECT_EQ(again, fields);
}

TEST_F(FileContainerTest, ReadersAreNeverShutOut) {
    ASSERT_TRUE(platform::container_write(path_, kPassword, {"old"}));
    FileContainer writer;
    ASSERT_TRUE(writer.open_for_writing(path_, kPassword));
    // The reader must be opened before replace_record runs, since the test depends on it holding
    // the old file.
    FileContainer early_reader;
    ASSERT_TRUE(early_reader.open_existing(path_, kPassword));
    ASSERT_TRUE(writer.replace_record({"new"}));
    std::vector<std::string> out;
    // A reader opened before the replacement still sees the old file whole.
    ASSERT_TRUE(early_reader.read_record(out));
    EXPECT_EQ(out, std::vector<std::string>{"old"});
    ASSERT_TRUE(platform::container_read(path_, kPassword, out));
    EXPECT_EQ(out, std::vector<std::string>{"new"});
}

TEST_F(FileContainerTest, ReplacingKeepsTheFileMode) {
    ASSERT_TRUE(platform::container_write(path_, kPassword, {"a"}));
    // The mode is changed after the first write, so the second write has to take it over from the
    // existing file.
    ASSERT_EQ(chmod(path_.c_str(), 0640), 0);
    ASSERT_TRUE(platform::container_write(path_, kPassword, {"b"}));
    struct stat st {};
    ASSERT_EQ(stat(path_.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(FileContainerTest, OpeningAndReadingIsFast) {
    ASSERT_TRUE(platform::container_write(path_, kPassword, kSeven));
    constexpr int kRuns = 20;
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < kRuns; ++n) {
        std::vector<std::string> out;
        ASSERT_TRUE(platform::container_read(path_, kPassword, out));
    }
    // This is an average: 20 runs may take just under 400 ms together, and a single slow run can
    // be evened out by the others.
    const auto per_open = (std::chrono::steady_clock::now() - start) / kRuns;
    EXPECT_LT(per_open, std::chrono::milliseconds(20));
}

// The hook receives only a string, so the pipe's write end reaches it through this global, which
// is set in the child alone.
int g_hook_pipe = -1;
// Runs in the child. One byte tells the parent that this point was reached, then the process waits
// to be killed.
void pause_before_rename(const std::string&) {
    char c = 'r';
    (void)!write(g_hook_pipe, &c, 1);
    // pause returns after a handled signal, hence the loop.
    for (;;) pause();
}

TEST_F(FileContainerTest, WriterKilledBeforeRenameLeavesTheOldFileReadable) {
    ASSERT_TRUE(platform::container_write(path_, kPassword, kSeven));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        g_hook_pipe = fds[1];
        // Installed after the fork, so the parent's own writes later in the test still rename
        // normally.
        platform::file_replace_testing::set_before_rename_hook(&pause_before_rename);
        platform::container_write(path_, kPassword, {"half-written", std::string(3000, 'n')});
        _exit(3);  // not reached: the hook never returns
    }
    // Without this close the parent would itself hold the pipe open, and read would block forever
    // if the child exited early. With it, read returns 0 and the assertion fails.
    close(fds[1]);
    char c = 0;
    ASSERT_EQ(read(fds[0], &c, 1), 1);  // the child's new file is complete, not yet renamed
    close(fds[0]);
    // SIGKILL cannot be caught, so the child gets no chance to remove its temporary file.
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    std::vector<std::string> out;
    ASSERT_TRUE(platform::container_read(path_, kPassword, out));
    EXPECT_EQ(out, kSeven);
    // The abandoned temporary file sits beside the original without a ".dat" ending.
    const auto names = folder_entries();
    ASSERT_EQ(names.size(), 2u);
    for (const auto& n : names) {
        if (n != "Connect.dat") {
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test.
            EXPECT_EQ(n.rfind(".Connect.dat.", 0), 0u) << n;
            EXPECT_EQ(n.substr(n.size() - 4), ".tmp") << n;
        }
    }
    // A later write still works.
    ASSERT_TRUE(platform::container_write(path_, kPassword, {"after"}));
    ASSERT_TRUE(platform::container_read(path_, kPassword, out));
    EXPECT_EQ(out, std::vector<std::string>{"after"});
}

}  // namespace
