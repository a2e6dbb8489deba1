// The CSV reader: encodings, the separator, and RFC 4180 records with their hard cases.
#include "spreadsheet/csv_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/encode_text.h"

namespace qf {
namespace {

using Records = std::vector<std::vector<std::string>>;

// Turns UTF-8 test text into the bytes of the named encoding through the test support helper, so a
// case can feed the reader what a spreadsheet program would write.
std::string encode(const std::string& utf8, const char* encoding) {
    return testing_support::encodeFromUtf8(utf8, encoding);
}

// Each case gives the text, the separator and the records expected. CR, LF or CRLF ends a record
// outside quotes and is kept inside them. Text after a closing quote joins the field, so "a"b
// gives ab. An empty line is one record with one empty field, while empty text gives no record at
// all.
TEST(CsvReader, RecordsAndTheirHardCases) {
    struct Case {
        const char* what;
        std::string text;
        char separator;
        Records expected;
    } cases[] = {
        {"plain fields, LF", "a,b\nc,d\n", ',', {{"a", "b"}, {"c", "d"}}},
        {"CRLF", "a,b\r\nc,d\r\n", ',', {{"a", "b"}, {"c", "d"}}},
        {"a lone CR ends a record too", "a,b\rc,d", ',', {{"a", "b"}, {"c", "d"}}},
        {"no line break at the end", "a,b\nc,d", ',', {{"a", "b"}, {"c", "d"}}},
        {"a separator inside quotes", "\"a,b\",c\n", ',', {{"a,b", "c"}}},
        {"doubled quotes", "\"say \"\"hi\"\"\",x\n", ',', {{"say \"hi\"", "x"}}},
        {"a line break inside quotes",
         "\"line 1\nline 2\",x\r\ny,z\n",
         ',',
         {{"line 1\nline 2", "x"}, {"y", "z"}}},
        {"CRLF inside quotes is kept", "\"a\r\nb\"\r\n", ',', {{"a\r\nb"}}},
        {"an empty quoted field", "\"\",b\n", ',', {{"", "b"}}},
        {"empty fields", ",,\n", ',', {{"", "", ""}}},
        {"a separator at the very end", "a,", ',', {{"a", ""}}},
        {"ragged rows", "a,b,c\nd\ne,f,g,h\n", ',', {{"a", "b", "c"}, {"d"}, {"e", "f", "g", "h"}}},
        {"an empty line is a record of one empty field", "a\n\nb\n", ',', {{"a"}, {""}, {"b"}}},
        {"a quote inside an unquoted field is a character", "a\"b,c\n", ',', {{"a\"b", "c"}}},
        {"text after a closing quote is kept", "\"a\"b,c\n", ',', {{"ab", "c"}}},
        {"blanks around fields are kept", " a , b \n", ',', {{" a ", " b "}}},
        {"semicolons", "a;\"b;c\"\n", ';', {{"a", "b;c"}}},
        {"tabs", "a\tb,c\n", '\t', {{"a", "b,c"}}},
        {"nothing at all", "", ',', {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // records starts empty for each case, and a parse that fails ends the whole test here.
        Records records;
        ASSERT_TRUE(CsvReader::parse(c.text, c.separator, records).ok);
        EXPECT_EQ(records, c.expected);
    }
}

TEST(CsvReader, UnclosedQuoteFails) {
    Records records;
    // The quote opened on the second line is still open at the end of the text, so the parse
    // fails; only the words "never closed" of the message are checked.
    const Status status = CsvReader::parse("a,b\n\"c,d\ne\n", ',', records);
    EXPECT_FALSE(status.ok);
    EXPECT_NE(status.message.find("never closed"), std::string::npos) << status.message;
}

// Only the title row decides: in the first case the second row holds more semicolons, yet the
// commas of the title win. Separators inside quotes, quoted line breaks included, are passed over.
// A row with one separator of each kind, or with none, gives a comma. A leading sep= line names
// the separator whatever the row below holds.
TEST(CsvReader, SeparatorFromTheTitleRow) {
    struct Case {
        const char* what;
        std::string text;
        char expected;
    } cases[] = {
        {"commas", "名字,手機,備註\n1;2;3;4;5\n", ','},
        {"semicolons, as in locales with a decimal comma", "名字;手機;備註\n1,5;2\n", ';'},
        {"tabs, as in Unicode text", "名字\t手機\t備註\n", '\t'},
        {"separators inside quotes do not count", "\"a;b;c\",d,e\n", ','},
        {"a quoted line break does not end the title row", "\"a\nb\";c;d\n", ';'},
        {"one column: comma", "名字\nA\n", ','},
        {"a tie goes to the comma", "a,b;c\n", ','},
        {"an Excel sep= line", "sep=;\na,b,c\n", ';'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CsvReader::sniffSeparator(c.text), c.expected);
    }
}

TEST(CsvReader, DecodesTheEncodingsSpreadsheetProgramsWrite) {
    // The same table arrives in each encoding and must decode back to its UTF-8 text. UTF-16 LE is
    // recognized even without a mark, and code page 936 bytes of traditional characters come back
    // as those characters.
    const std::string traditional = "名字,手機,備註\n王小明,0912,朋友\n陳大文,0922,同事\n";
    const std::string simplified = "姓名,手机,备注\n王小明,0912,朋友\n陈大文,0922,同事\n";
    // le serves twice: once behind a mark and once bare.
    const std::string le = encode(traditional, "UTF-16LE");
    struct Case {
        const char* what;
        std::string bytes;
        std::string expected;
    } cases[] = {
        {"UTF-8", traditional, traditional},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + traditional, traditional},
        {"UTF-16 LE with a mark", "\xFF\xFE" + le, traditional},
        {"UTF-16 BE with a mark", "\xFE\xFF" + encode(traditional, "UTF-16BE"), traditional},
        {"UTF-16 LE without a mark", le, traditional},
        {"Big5 (code page 950)", encode(traditional, "CP950"), traditional},
        {"GBK (code page 936)", encode(simplified, "CP936"), simplified},
        {"GBK holding traditional characters", encode(traditional, "CP936"), traditional},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<std::string> text = CsvReader::decodeText(c.bytes);
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(*text, c.expected);
    }
    // A byte-order mark of UTF-8 in front of bytes that are not UTF-8.
    EXPECT_FALSE(CsvReader::decodeText("\xEF\xBB\xBF\xFF\xFE\xFD").has_value());
}

// Records reach the sink numbered from 1, with their non-empty fields only; a "sep=" line is
// no record.
TEST(CsvReader, RowsGoToTheSinkAsTextCells) {
    // Collect keeps each row as (row, column, text) triples and checks that every cell arrives as
    // text, even "true", which is not turned into another kind; restart empties what was gathered.
    struct Collect : xlsx::RowSink {
        std::vector<std::vector<std::tuple<std::uint32_t, std::uint32_t, std::string>>> rows;
        void row(xlsx::SheetRow cells) override {
            auto& out = rows.emplace_back();
            for (const xlsx::SheetCell& cell : cells) {
                EXPECT_EQ(cell.cell.kind, xlsx::CellKind::text);
                out.emplace_back(cell.row, cell.column, cell.cell.textValue());
            }
        }
        void restart() override { rows.clear(); }
    } sink;
    // Traced: the sep=; line sets the separator and makes no record. 名字;;備註 is record 1, giving
    // cells in columns 1 and 3 with the empty middle field dropped. ;; is record 2, all empty, so
    // no row is sent. A;;true is record 3. Hence two rows, numbered 1 and 3.
    ASSERT_TRUE(CsvReader::readRows("sep=;\r\n名字;;備註\r\n;;\r\nA;;true\r\n", sink).ok);
    using Row = std::vector<std::tuple<std::uint32_t, std::uint32_t, std::string>>;
    ASSERT_EQ(sink.rows.size(), 2u);
    EXPECT_EQ(sink.rows[0], (Row{{1, 1, "名字"}, {1, 3, "備註"}}));
    EXPECT_EQ(sink.rows[1], (Row{{3, 1, "A"}, {3, 3, "true"}}));
}

// One leading apostrophe comes off only where the rest starts with =, +, -, @, tab or CR, or with
// more apostrophes that lead to one of these: ''=1 gives '=1. An apostrophe before anything else,
// or before nothing, stays, as in 'plain, ' and ''.
TEST(CsvReader, TheGuardOfTheExportComesOff) {
    struct Case {
        std::string field;
        std::string read;
    } cases[] = {
        {"'=1+2", "=1+2"},    {"'+886 912", "+886 912"},
        {"'-", "-"},          {"'@x", "@x"},
        {"'\t1", "\t1"},      {"'\r1", "\r1"},
        {"''=1", "'=1"},      {"'''+1", "''+1"},
        {"'plain", "'plain"}, {"'", "'"},
        {"''", "''"},         {"=1", "=1"},
        {"it's", "it's"},     {"", ""},
    };
    for (Case& c : cases) {
        // The field is copied because dropFormulaGuard changes its argument in place.
        std::string field = c.field;
        CsvReader::dropFormulaGuard(field);
        EXPECT_EQ(field, c.read) << c.field;
    }
}

// A sink that is full after a given number of rows.
struct Filling : xlsx::RowSink {
    // readRows asks full() and stops reading once it returns true; numbers records the row number
    // of each row's first cell, one per row sent.
    explicit Filling(std::size_t room) : room(room) {}
    void row(xlsx::SheetRow cells) override { numbers.push_back(cells.front().row); }
    void restart() override { numbers.clear(); }
    bool full() const override { return numbers.size() >= room; }
    std::size_t room;
    std::vector<std::uint32_t> numbers;
};

TEST(CsvReader, ReadingStopsOnceTheSinkIsFull) {
    Filling sink(2);
    // Traced: a is record 1, the two blank lines are records 2 and 3 and send nothing, b is record
    // 4. After those two rows the sink is full, so the unclosed quote further on is never read and
    // the call succeeds.
    ASSERT_TRUE(CsvReader::readRows("a\n\n\nb\nc\nd\n\"never closed\n", sink).ok);
    EXPECT_EQ(sink.numbers, (std::vector<std::uint32_t>{1, 4}));
}

TEST(CsvReader, ABlankFirstLineIsNoTitleRow) {
    Filling sink(100);
    // A blank first line fails with kBlankTitleLineMessage before any row reaches the sink.
    Status status = CsvReader::readRows("\r\n名字\r\nA\r\n", sink);
    EXPECT_FALSE(status.ok);
    EXPECT_EQ(status.message, CsvReader::kBlankTitleLineMessage);
    EXPECT_TRUE(sink.numbers.empty());
    // Blank lines and nothing else: no row at all, which the import names itself.
    status = CsvReader::readRows(",,\r\n\r\n", sink);
    EXPECT_TRUE(status.ok);
    EXPECT_TRUE(sink.numbers.empty());
}

TEST(CsvReader, EncodingsWithoutAnAnswerOfTheirOwn) {
    Filling sink(100);
    std::vector<std::string> candidates;
    // A forced encoding reads what no detector would.
    ASSERT_TRUE(CsvReader::readRows(encode("名字\n王\n", "CP950"), sink, "BIG5", &candidates).ok);
    EXPECT_EQ(sink.numbers, (std::vector<std::uint32_t>{1, 2}));
    // A name that no encoding has fails, and the message carries that name.
    const Status wrong = CsvReader::readRows("\xFF\xFE\xFD", sink, "NO-SUCH-ENCODING");
    EXPECT_FALSE(wrong.ok);
    EXPECT_NE(wrong.message.find("NO-SUCH-ENCODING"), std::string::npos) << wrong.message;
    // UTF-16 without mark whose last character lost a byte.
    const Status cut = CsvReader::readRows(encode("名字,手機\nA,1\n", "UTF-16LE") + "x", sink);
    // One stray byte after UTF-16 LE text leaves an odd count of bytes, which is reported as cut
    // short.
    EXPECT_FALSE(cut.ok);
    EXPECT_NE(cut.message.find("cut short"), std::string::npos) << cut.message;
}

}  // namespace
}  // namespace qf
