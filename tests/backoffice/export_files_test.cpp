// The export file and the server's export read without a database or a
// window: every field kind, every escape, and every way a file can be
// damaged, which restore must refuse before it touches a table.
#include "backoffice/export_files.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <string>
#include <vector>

namespace {

using backoffice::export_files::ExportFile;
using platform::DbValue;
using Kind = platform::FieldValue::Kind;

class ExportFilesTest : public ::testing::Test {
protected:
    // Binary mode keeps line feeds and carriage returns as the test spells them. The stream is a
    // temporary, so it is flushed and closed before the path is returned and the reader opens the
    // file.
    std::string file_with(const std::string& content) {
        const std::string path = dir.path().toStdString() + "/table" + std::to_string(++files) + ".txt";
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    // A value's kind and text as one text, for comparing rows.
    static std::string shown(const DbValue& v) {
        // The prefix keeps values of different kinds apart, so the text "5" and the integer 5 do
        // not compare equal. Doubles go through std::to_string and show six decimals: 0.5 becomes
        // F:0.500000.
        switch (v.kind()) {
            case DbValue::Kind::Null: return "null";
            case DbValue::Kind::Text: return "T:" + v.text_value();
            case DbValue::Kind::Integer: return "I:" + std::to_string(v.integer_value());
            case DbValue::Kind::Decimal: return "D:" + v.text_value();
            case DbValue::Kind::Double: return "F:" + std::to_string(v.double_value());
            case DbValue::Kind::Date: return "A:" + v.text_value();
            case DbValue::Kind::Timestamp: return "S:" + v.text_value();
        }
        return "?";
    }
    // The values form one flat list, row after row, with no mark between rows.
    static std::vector<std::string> shown(const ExportFile& file) {
        std::vector<std::string> out;
        for (const DbValue& v : file.values) out.push_back(shown(v));
        return out;
    }

    QTemporaryDir dir;
    // Numbers the files, so that a test can write several without overwriting an earlier one.
    int files = 0;
};

// The columns of the table as it spells them; a name in a file is matched against these without
// regard to case.
const std::vector<std::string> known = {"ID", "CATEGORY", "AMOUNT"};

TEST_F(ExportFilesTest, AWholeFileGivesItsColumnsAsTheTableSpellsThemAndEveryRow) {
    ExportFile file;
    std::string error;
    // The doubled backslashes of the literal reach the file as escapes: \t, \\, \r and \n after 大厅
    // stand for a tab, a backslash, a carriage return and a line feed. In the next rows N alone is
    // null, while T with nothing after it is an empty text.
    ASSERT_TRUE(backoffice::export_files::read_export_file(
        "list_t",
        file_with("PLATTERO-TABLE\t1\nTABLE\tlist_t\nCOLUMNS\tid\tCategory\tAMOUNT\n"
                  "ROW\tI7\tT大厅\\t1\\\\\\r\\n\tD-12.5\n"
                  "ROW\tI8\tN\tD0\n"
                  "ROW\tI9\tT\tD3\n"
                  "END\t3\n"),
        known, file, error))
        << error;
    EXPECT_EQ(file.columns, (std::vector<std::string>{"ID", "CATEGORY", "AMOUNT"}));
    EXPECT_EQ(file.rows, 3u);
    // Three rows of three columns give nine values; the value of row r and column c, both from 0,
    // is at r * 3 + c.
    EXPECT_EQ(shown(file), (std::vector<std::string>{"I:7", "T:大厅\t1\\\r\n", "D:-12.5", "I:8", "null", "D:0", "I:9",
                                                     "T:", "D:3"}));
    // The same ExportFile is passed again on purpose: the three rows of the first read must be
    // gone afterwards. A table without rows is a whole file as long as its end line says 0.
    ASSERT_TRUE(backoffice::export_files::read_export_file(
        "list_t", file_with("PLATTERO-TABLE\t1\nTABLE\tlist_t\nCOLUMNS\tID\nEND\t0\n"), known, file, error))
        << error;
    EXPECT_EQ(file.rows, 0u);
    EXPECT_TRUE(file.values.empty());
}

TEST_F(ExportFilesTest, ADamagedFileIsRefusedWithItsReason) {
    const std::string head = "PLATTERO-TABLE\t1\nTABLE\tlist_t\nCOLUMNS\tID\tCATEGORY\n";
    struct Case {
        const char* what;
        std::string content;
        const char* reason;
    };
    // Each case is meant to break one rule, so that its reason can be told from the others. "cut
    // off" lacks the final line feed and is incomplete. "no end line" does end with a line feed,
    // so its last row line is taken where the end line belongs and the count fails. "column twice"
    // repeats ID as id, which shows that case doesn't make a new column. 2012-2-30 has the form of
    // a date but is not in the calendar.
    const Case cases[] = {
        {"empty", "", "the file is incomplete"},
        {"cut off", head + "ROW\tI1\tTa\nEND\t1", "the file is incomplete"},
        {"other table", "PLATTERO-TABLE\t1\nTABLE\tlist_u\nCOLUMNS\tID\nEND\t0\n", "not an export of this table"},
        {"other format", "PLATTERO-TABLE\t2\nTABLE\tlist_t\nCOLUMNS\tID\nEND\t0\n", "not an export of this table"},
        {"no column line", "PLATTERO-TABLE\t1\nTABLE\tlist_t\nROWS\tID\nEND\t0\n", "no column line"},
        {"unknown column", "PLATTERO-TABLE\t1\nTABLE\tlist_t\nCOLUMNS\tID\tPRICE\nEND\t0\n", "unknown column PRICE"},
        {"column twice", "PLATTERO-TABLE\t1\nTABLE\tlist_t\nCOLUMNS\tID\tid\nEND\t0\n", "column ID twice"},
        {"field missing", head + "ROW\tI1\nEND\t1\n", "damaged row on line 4"},
        {"field too many", head + "ROW\tI1\tTa\tTb\nEND\t1\n", "damaged row on line 4"},
        {"no row mark", head + "ROW\tI1\tTa\nRAW\tI2\tTb\nEND\t2\n", "damaged row on line 5"},
        {"unknown kind", head + "ROW\tX1\tTa\nEND\t1\n", "damaged field on line 4"},
        {"bad escape", head + "ROW\tI1\tTa\\x\nEND\t1\n", "damaged field on line 4"},
        {"escape at the end", head + "ROW\tI1\tTa\\\nEND\t1\n", "damaged field on line 4"},
        {"null with text", head + "ROW\tI1\tNx\nEND\t1\n", "damaged field on line 4"},
        {"not an integer", head + "ROW\tI1.5\tTa\nEND\t1\n", "damaged field on line 4"},
        {"not a decimal", head + "ROW\tI1\tD1,5\nEND\t1\n", "damaged field on line 4"},
        {"not a date", head + "ROW\tI1\tA2012-2-30\nEND\t1\n", "damaged field on line 4"},
        {"not a stamp", head + "ROW\tI1\tS2012-03-05 25:00:00\nEND\t1\n", "damaged field on line 4"},
        {"empty field", head + "ROW\tI1\t\nEND\t1\n", "damaged field on line 4"},
        {"row count", head + "ROW\tI1\tTa\nEND\t2\n", "the row count does not match"},
        {"no end line", head + "ROW\tI1\tTa\nROW\tI2\tTb\n", "the row count does not match"},
        {"count not a number", head + "END\tnone\n", "the row count does not match"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh for each case, so a reason left over from the case before can't match by chance.
        ExportFile file;
        std::string error;
        EXPECT_FALSE(backoffice::export_files::read_export_file("list_t", file_with(c.content), known, file, error));
        EXPECT_EQ(error, c.reason);
    }
    ExportFile file;
    std::string error;
    // Nothing was written under this name. A missing file has its own reason, apart from the empty
    // file above, which opens and is incomplete.
    EXPECT_FALSE(backoffice::export_files::read_export_file("list_t", dir.path().toStdString() + "/none.txt", known,
                                                            file, error));
    EXPECT_EQ(error, "cannot open the file");
}

TEST_F(ExportFilesTest, EveryKindWrittenIsReadBackAsTheSameValue) {
    struct Case {
        Kind kind;
        const char* text;
        // The value read back, in the form shown() gives it.
        const char* value;
    };
    // Text carries the characters that would split a field or a line if written raw. Bytes have no
    // kind of their own when read back: they return as text with the same content. The date keeps
    // its short form 2012-3-5.
    const Case cases[] = {
        {Kind::Text, "a\tb\\c\r\nd", "T:a\tb\\c\r\nd"}, {Kind::Integer, "-42", "I:-42"},
        {Kind::Decimal, "12.3456", "D:12.3456"},        {Kind::Double, "0.5", "F:0.500000"},
        {Kind::Date, "2012-3-5", "A:2012-3-5"},          {Kind::Timestamp, "2012-03-05 14:07:09", "S:2012-03-05 14:07:09"},
        {Kind::Bytes, "raw", "T:raw"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A field is its kind letter followed by the escaped text, so -42 as an integer is written
        // I-42.
        std::string field(1, backoffice::export_files::kind_letter(c.kind));
        backoffice::export_files::append_escaped(field, c.text);
        // The reader splits lines at line feeds and fields at tabs, so a raw one inside a value
        // would shift everything after it.
        EXPECT_EQ(field.find_first_of("\t\r\n"), std::string::npos) << "one field stays on one line";
        std::string scratch;
        DbValue value;
        ASSERT_TRUE(backoffice::export_files::field_value(field, scratch, value));
        EXPECT_EQ(shown(value), c.value);
    }
    std::string scratch;
    DbValue value;
    // Null is the letter N alone; with text after it, the field counts as damaged.
    ASSERT_TRUE(backoffice::export_files::field_value("N", scratch, value));
    EXPECT_EQ(value.kind(), DbValue::Kind::Null);
}

TEST_F(ExportFilesTest, TheServersExportReadsNullsEscapesAndItsColumnsKinds) {
    const std::vector<std::string> columns = {"ID", "CATEGORY", "AMOUNT", "BODATE"};
    // The server's export has no column line and no kind letters, so the kinds come from the
    // caller, matched to the columns by position.
    const std::vector<Kind> kinds = {Kind::Integer, Kind::Text, Kind::Decimal, Kind::Date};
    ExportFile file;
    std::string error;
    // Here a backslash before a real tab or line feed keeps that character inside the field, so
    // the first row still has four fields and the third runs over two lines. \N alone is null, but
    // \\N is an escaped backslash and an N, hence text. The empty field in the last row is an
    // empty text, not null.
    ASSERT_TRUE(backoffice::export_files::read_server_export(
        file_with("1\t大厅\\\t1\t12.50\t2012-03-05\n"
                  "2\t\\N\t\\N\t\\N\n"
                  "3\t\\\\N\\0\\b\\n\\r\\t\\Z\\\nx\t0\t2012-3-5\n"
                  "4\t\t-1\t2012-12-31\n"),
        columns, kinds, file, error))
        << error;
    EXPECT_EQ(file.columns, columns);
    EXPECT_EQ(file.rows, 4u);
    // Decimals and dates are brought to a short form: 12.50 becomes 12.5 and 2012-03-05 becomes
    // 2012-3-5. The long text holds a zero byte, where a plain literal would end, so its length is
    // given: two characters of prefix and ten of content make 12.
    EXPECT_EQ(shown(file),
              (std::vector<std::string>{"I:1", "T:大厅\t1", "D:12.5", "A:2012-3-5", "I:2", "null", "null", "null",
                                        "I:3", std::string("T:\\N\0\b\n\r\t\x1a\nx", 12), "D:0", "A:2012-3-5", "I:4",
                                        "T:", "D:-1", "A:2012-12-31"}));
    // An empty file is a valid export of no rows here, because this format has no head or end line
    // that could be missing. read_export_file refuses the same content as incomplete.
    ASSERT_TRUE(backoffice::export_files::read_server_export(file_with(""), columns, kinds, file, error)) << error;
    EXPECT_EQ(file.rows, 0u);
}

TEST_F(ExportFilesTest, ADamagedServerExportIsRefusedWithItsLine) {
    const std::vector<std::string> columns = {"ID", "CATEGORY"};
    const std::vector<Kind> kinds = {Kind::Integer, Kind::Text};
    struct Case {
        const char* what;
        std::string content;
        const char* reason;
    };
    const Case cases[] = {
        {"cut off", "1\ta\n2\tb", "the file is incomplete"},
        {"too many fields", "1\ta\n2\tb\tc\n", "more fields than the table has columns on line 2"},
        {"too few fields", "1\ta\n2\n", "fewer fields than the table has columns on line 2"},
        {"not an integer", "1\ta\nzwei\tb\n", "the field of ID does not fit its column on line 2"},
        {"escaped line feed counts", "1\ta\\\nb\nx\tc\n", "the field of ID does not fit its column on line 3"},
        {"ends inside a field", "1\ta\\", "the file is incomplete"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExportFile file;
        std::string error;
        EXPECT_FALSE(backoffice::export_files::read_server_export(file_with(c.content), columns, kinds, file, error));
        EXPECT_EQ(error, c.reason);
    }
}

}  // namespace

namespace {

using backoffice::export_files::BackupSet;

// The backup set tests have their own directory and file counter, and file_with works as in the
// fixture above.
class BackupSetFilesTest : public ::testing::Test {
protected:
    std::string file_with(const std::string& content) {
        const std::string path = dir.path().toStdString() + "/file" + std::to_string(++files) + ".txt";
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    QTemporaryDir dir;
    int files = 0;
};

// A table file of a set names the set and reads as the older form does; its
// rows can be read a second time, as restore writes them after checking.
TEST_F(BackupSetFilesTest, ATableFileOfASetNamesItAndReadsItsRowsTwice) {
    struct Case {
        const char* what;
        std::string head;
        std::string set;
        const char* damaged_line;
    };
    for (const Case& c : {Case{"of a set", "PLATTERO-TABLE\t2\nSET\t20270103-1\n", "20270103-1", "damaged row on line 7"},
                          Case{"older", "PLATTERO-TABLE\t1\n", "", "damaged row on line 6"}}) {
        SCOPED_TRACE(c.what);
        const std::string body = "TABLE\tlist_t\nCOLUMNS\tID\tCATEGORY\nROW\tI1\tTa\nROW\tI2\tN\n";
        backoffice::export_files::ExportFileReader reader;
        std::string error;
        ASSERT_TRUE(reader.open("list_t", file_with(c.head + body + "END\t2\n"), known, error)) << error;
        // The older form has no SET line, and its set name reads as empty.
        EXPECT_EQ(reader.set_name(), c.set);
        // Both passes use the same open reader, so the second one depends on rewind() alone.
        for (int pass = 0; pass < 2; ++pass) {
            platform::DbParams row;
            std::vector<std::string> ids;
            // The loop ends on anything but a row, be it the end or an error. The list of IDs
            // below is what shows that both rows arrived.
            while (reader.next(row, error) == backoffice::export_files::ExportFileReader::Next::row)
                ids.push_back(std::to_string(row[0].integer_value()));
            EXPECT_EQ(ids, (std::vector<std::string>{"1", "2"})) << error;
            // Goes back to the first row, not to the head of the file: the next call to next()
            // gives row 1 again.
            reader.rewind();
        }
        // open() accepts this file although its third row is damaged, and the damage comes out
        // only when next() reaches it. A caller must therefore read all rows once before relying
        // on any. The end line says 3, so the count gives no other reason to refuse it.
        ASSERT_TRUE(reader.open("list_t", file_with(c.head + body + "RAW\tI3\tTb\nEND\t3\n"), known, error));
        platform::DbParams row;
        // The rows themselves don't matter here; the loop runs on until the reader stops and
        // leaves its reason in error.
        while (reader.next(row, error) == backoffice::export_files::ExportFileReader::Next::row) {
        }
        EXPECT_EQ(error, c.damaged_line);
    }
    backoffice::export_files::ExportFileReader reader;
    std::string error;
    // In the set form the name must not be empty, and open() refuses such a file before any row is
    // read.
    EXPECT_FALSE(reader.open("list_t", file_with("PLATTERO-TABLE\t2\nSET\t\nTABLE\tlist_t\nCOLUMNS\tID\nEND\t0\n"),
                             known, error));
    EXPECT_EQ(error, "not an export of this table");
}

TEST_F(BackupSetFilesTest, TheSetFileNamesTheSetAndEachFileAndIsRefusedWhenDamaged) {
    BackupSet set;
    set.name = backoffice::export_files::new_set_name();
    // Table name, number of rows and size in bytes, in the order the FILE lines write them.
    set.files = {{"list_a", 3, 120}, {"list_b", 0, 41}};
    const std::string text = backoffice::export_files::set_file_text(set);
    // The number in the end line counts the FILE lines, not the rows of the tables.
    EXPECT_EQ(text, "PLATTERO-SET\t1\nSET\t" + set.name + "\nFILE\tlist_a\t3\t120\nFILE\tlist_b\t0\t41\nEND\t2\n");
    BackupSet read;
    std::string error;
    ASSERT_TRUE(backoffice::export_files::read_set_file(file_with(text), read, error)) << error;
    EXPECT_EQ(read.name, set.name);
    ASSERT_EQ(read.files.size(), 2u);
    // These are ASSERTs because the lines below follow the pointers find() returns.
    ASSERT_NE(read.find("list_b"), nullptr);
    EXPECT_EQ(read.find("list_a")->rows, 3u);
    EXPECT_EQ(read.find("list_a")->bytes, 120);
    // A table that isn't in the set gives a null pointer, so callers must check before using the
    // result.
    EXPECT_EQ(read.find("list_c"), nullptr);
    // Two names made within one run differ, so the files of one set can't pass for those of
    // another.
    EXPECT_NE(backoffice::export_files::new_set_name(), set.name);

    struct Case {
        const char* what;
        std::string content;
        const char* reason;
    };
    // "cut off" drops just the final line feed, and that is enough to be incomplete; the other
    // cases end properly and are damaged. "a file line lost" has one FILE line where the end line
    // says 2. "a table twice" has a matching count, so the repeated name alone is the reason.
    const Case cases[] = {
        {"cut off", text.substr(0, text.size() - 1), "the set file is incomplete"},
        {"a file line lost", "PLATTERO-SET\t1\nSET\tx\nFILE\tlist_a\t3\t120\nEND\t2\n", "the set file is damaged"},
        {"no name", "PLATTERO-SET\t1\nSET\t\nEND\t0\n", "the set file is damaged"},
        {"other format", "PLATTERO-SET\t2\nSET\tx\nEND\t0\n", "the set file is damaged"},
        {"rows no number", "PLATTERO-SET\t1\nSET\tx\nFILE\tlist_a\tthree\t120\nEND\t1\n", "the set file is damaged"},
        {"a table twice", "PLATTERO-SET\t1\nSET\tx\nFILE\tlist_a\t1\t1\nFILE\tlist_a\t1\t1\nEND\t2\n",
         "the set file is damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The set read earlier is passed in again, so only the answer and the reason are checked,
        // not what a refused read leaves in it.
        EXPECT_FALSE(backoffice::export_files::read_set_file(file_with(c.content), read, error));
        EXPECT_EQ(error, c.reason);
    }
}

}  // namespace
