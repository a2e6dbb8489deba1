// The CSV reader: encodings, the separator, and RFC 4180 records with their hard cases.
#include "spreadsheet/csv_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/encode_text.h"

namespace qf {
namespace {

using Records = std::vector<std::vector<std::string>>;

std::string encode(const std::string& utf8, const char* encoding) {
    return testing_support::encodeFromUtf8(utf8, encoding);
}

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
        Records records;
        ASSERT_TRUE(CsvReader::parse(c.text, c.separator, records).ok);
        EXPECT_EQ(records, c.expected);
    }
}

TEST(CsvReader, UnclosedQuoteFails) {
    Records records;
    const Status status = CsvReader::parse("a,b\n\"c,d\ne\n", ',', records);
    EXPECT_FALSE(status.ok);
    EXPECT_NE(status.message.find("never closed"), std::string::npos) << status.message;
}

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
    const std::string traditional = "名字,手機,備註\n王小明,0912,朋友\n陳大文,0922,同事\n";
    const std::string simplified = "姓名,手机,备注\n王小明,0912,朋友\n陈大文,0922,同事\n";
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
    ASSERT_TRUE(CsvReader::readRows("sep=;\r\n名字;;備註\r\n;;\r\nA;;true\r\n", sink).ok);
    using Row = std::vector<std::tuple<std::uint32_t, std::uint32_t, std::string>>;
    ASSERT_EQ(sink.rows.size(), 2u);
    EXPECT_EQ(sink.rows[0], (Row{{1, 1, "名字"}, {1, 3, "備註"}}));
    EXPECT_EQ(sink.rows[1], (Row{{3, 1, "A"}, {3, 3, "true"}}));
}

}  // namespace
}  // namespace qf
