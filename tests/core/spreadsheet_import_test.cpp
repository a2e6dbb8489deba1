// The import beyond a "Sheet1" with the five keyword titles: CSV files against their workbook
// twins, the first sheet, title synonyms, trailing empty rows and UTF-16 workbook parts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/encode_text.h"
#include "document/my_home_page_state.h"
#include "spreadsheet/import_card.h"
#include "workbook_fixtures.h"

namespace qf {
namespace {

using namespace qf::testing_fixtures;
using Field = ImportCard::Field;

std::string encode(const std::string& utf8, const char* encoding) {
    return testing_support::encodeFromUtf8(utf8, encoding);
}

// The imported cards' text; empty when the import fails.
std::string imported(const std::string& bytes, const std::string& fileName = "list.xlsx") {
    MyHomePageState document;
    const ImportResult result = document.openExcel(bytes, fileName);
    EXPECT_TRUE(result.ok) << fileName << ": " << result.message;
    return testing_fixtures::importedText(bytes, fileName);
}

using Table = std::vector<std::vector<std::string>>;

Rows rowsOf(const Table& table) {
    Rows rows;
    for (const auto& line : table) {
        auto& row = rows.emplace_back();
        for (const std::string& cell : line) {
            row.push_back(cell.empty() ? Value() : Value(cell));
        }
    }
    return rows;
}

// The table as CSV text: fields with a separator, a quote or a line break are quoted.
std::string csvOf(const Table& table, char separator, const char* lineEnd) {
    std::string out;
    for (const auto& line : table) {
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (i > 0) out += separator;
            const std::string& field = line[i];
            if (field.find_first_of(std::string("\"\r\n") + separator) == std::string::npos) {
                out += field;
                continue;
            }
            out += '"';
            for (const char c : field) {
                if (c == '"') out += '"';
                out += c;
            }
            out += '"';
        }
        out += lineEnd;
    }
    return out;
}

const Table kContacts = {
    {"名字", "手機", "公司", "住家", "備註"},
    {"王小明", "0912345678", "02-2345-6789", "03-3334444", "朋友, \"老同學\""},
    {"陳大文", "0922333444", "", "", "兩行\n備註"},
    {"", "", "", "", ""},
    {"林美玲", "", "04-1234", "", "同事"},
};

TEST(SpreadsheetImport, CsvGivesTheCardsOfItsWorkbookTwin) {
    const std::string expected = imported(xlsxSheet1(rowsOf(kContacts)));
    ASSERT_FALSE(expected.empty());
    const std::string comma = csvOf(kContacts, ',', "\r\n");
    const std::string tab = csvOf(kContacts, '\t', "\r\n");
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"UTF-8 with a byte-order mark, as Excel writes it", "\xEF\xBB\xBF" + comma},
        {"UTF-8 without a mark, LF line ends", csvOf(kContacts, ',', "\n")},
        {"Big5, as Excel on Traditional Chinese systems writes it", encode(comma, "CP950")},
        {"GBK, as Excel on Simplified Chinese systems writes it", encode(comma, "CP936")},
        {"UTF-16 LE separated by tabs (\"Unicode text\")", "\xFF\xFE" + encode(tab, "UTF-16LE")},
        {"semicolons", csvOf(kContacts, ';', "\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(imported(c.bytes, "people.csv"), expected);
    }
}

TEST(SpreadsheetImport, ZipWorkbookNamedCsvIsReadAsWorkbook) {
    const std::string bytes = xlsxSheet1(rowsOf(kContacts));
    EXPECT_EQ(imported(bytes, "people.csv.xlsx"), imported(bytes));
}

TEST(SpreadsheetImport, FirstSheetWhenNoneIsNamedSheet1) {
    const Rows rows = rowsOf(kContacts);
    const std::string expected = imported(xlsxSheet1(rows));
    EXPECT_EQ(imported(xlsxWithSheets({{"工作表1", rows}})), expected);
    EXPECT_EQ(imported(xlsxWithSheets({{"工作表1", rows}, {"工作表2", rowsOf({{"名字"}, {"X"}})}})),
              expected);
    // A sheet named Sheet1 still wins over the first.
    EXPECT_EQ(imported(xlsxWithSheets({{"Other", rowsOf({{"名字"}, {"X"}})}, {"Sheet1", rows}})),
              expected);
}

TEST(SpreadsheetImport, SynonymTitlesFillLikeTheKeywords) {
    const std::string expected = imported(xlsxSheet1(rowsOf(kContacts)));
    const std::vector<std::vector<std::string>> titleSets = {
        {"姓名", "手机", "单位", "家庭电话", "备注"},
        {"聯絡人", "行動電話", "辦公電話", "住宅電話", "說明"},
        {"Name", "Mobile Phone", "Work", " home phone ", "NOTES"},
        {"contact", "cell", "Office Phone", "Home", "comment"},
    };
    for (const auto& titles : titleSets) {
        SCOPED_TRACE(titles.front());
        Table table = kContacts;
        table.front() = titles;
        EXPECT_EQ(imported(xlsxSheet1(rowsOf(table))), expected);
    }
}

TEST(SpreadsheetImport, FieldOfTitle) {
    struct Case {
        const char* title;
        Field expected;
    } cases[] = {
        {"名字", Field::name},
        {"公司電話", Field::work},  // a keyword comes before any synonym
        {"住家電話", Field::home},
        {"手機號碼", Field::mobile},
        {"姓名", Field::name},
        {"名稱", Field::name},
        {"联系人", Field::name},
        {"办公室", Field::work},
        {"單位電話", Field::work},  // the work group comes before "any telephone"
        {"住宅", Field::home},
        {"家庭电话", Field::home},
        {"備考", Field::note},
        {"说明", Field::note},
        {"移动电话", Field::mobile},
        {"行動", Field::mobile},
        {"電話", Field::mobile},
        {"联系电话", Field::mobile},  // 联系人 is not in it; 电话 is
        {"Full Name", Field::name},
        {"  Display name\t", Field::name},
        {"BUSINESS PHONE", Field::work},
        {"Remarks", Field::note},
        {"memo", Field::note},
        {"Cell Phone", Field::mobile},
        {"tel", Field::mobile},
        {"Phone Number", Field::mobile},
        {"phone numbers", Field::none},  // English titles must be equal, not contained
        {"names", Field::none},
        {"電郵", Field::none},
        {"", Field::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(ImportCard::fieldOfTitle(c.title), c.expected);
    }
}

TEST(SpreadsheetImport, TelephoneColumnsOfOneKindGiveALineEach) {
    const std::string text = imported(xlsxSheet1(rowsOf({
        {"名字", "手機", "行動電話", "Mobile", "公司", "Office"},
        {"A", "111", "222", "", "7", "8"},
    })));
    EXPECT_NE(text.find("TEL;CELL:111\nTEL;CELL:222\nTEL;WORK:7\nTEL;WORK:8\nTEL;HOME:\n"),
              std::string::npos)
        << text;
}

// A cell's line break (Alt+Enter) comes into the NOTE line quoted-printable, as the line
// declares, so the note is not cut; a note without a line break is written as it is.
TEST(SpreadsheetImport, NoteLineBreaksAreWrittenQuotedPrintable) {
    struct Case {
        const char* note;
        const char* line;  // the NOTE line of the imported card
    } cases[] = {
        {"兩行\n備註",
         "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:"
         "=E5=85=A9=E8=A1=8C=0A=E5=82=99=E8=A8=BB\n"},
        {"a b\r\nc=d", "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:a=20b=0D=0Ac=3Dd\n"},
        {"同事 a=b", "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:同事 a=b\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        MyHomePageState document;
        const ImportResult result =
            document.openExcel(xlsxSheet1(rowsOf({{"名字", "備註"}, {"A", c.note}})), "n.xlsx");
        ASSERT_TRUE(result.ok) << result.message;
        ASSERT_EQ(document.cards.size(), 1u);
        EXPECT_NE(document.cards[0]->rawText().find(c.line), std::string::npos)
            << document.cards[0]->rawText();
        EXPECT_EQ(document.cards[0]->noteText(), c.note);
    }
}

TEST(SpreadsheetImport, TrailingEmptyRowsMakeNoCards) {
    // A value under an untitled column far below the table stretches the sheet's grid.
    HandWorkbook book;
    book.sheetData =
        R"(<row r="1"><c r="A1" t="inlineStr"><is><t>名字</t></is></c></row>)"
        R"(<row r="2"><c r="A2" t="inlineStr"><is><t>A</t></is></c></row>)"
        R"(<row r="4"><c r="A4" t="inlineStr"><is><t>B</t></is></c></row>)"
        R"(<row r="6"><c r="B6" t="inlineStr"><is><t>x</t></is></c></row>)"
        R"(<row r="1048576"><c r="C1048576" t="inlineStr"><is><t>end</t></is></c></row>)";
    MyHomePageState document;
    const ImportResult result = document.openExcel(book.bytes());
    ASSERT_TRUE(result.ok) << result.message;
    // A, the empty row 3 between two rows with values, B.
    EXPECT_EQ(result.cards, 3u);
    EXPECT_EQ(document.cards.size(), 3u);
    EXPECT_EQ(result.skippedEmptyRows, 1048576u - 4u);
}

// A UTF-16 copy of a part, with or without a byte-order mark.
std::string utf16Part(const std::string& utf8, bool little, bool mark) {
    std::string part = encode(utf8, little ? "UTF-16LE" : "UTF-16BE");
    if (mark) part.insert(0, little ? "\xFF\xFE" : "\xFE\xFF");
    return part;
}

TEST(SpreadsheetImport, Utf16PartsAreRead) {
    HandWorkbook book;
    book.sharedStrings = "<si><t>名字</t></si><si><t>王小明 😀</t></si><si><t>手機</t></si>";
    book.sheetData =
        R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>2</v></c></row>)"
        R"(<row r="2"><c r="A2" t="s"><v>1</v></c><c r="B2"><v>912345678</v></c></row>)";
    const std::string expected = imported(book.bytes());
    ASSERT_NE(expected.find("王小明 😀"), std::string::npos);
    for (const bool little : {true, false}) {
        for (const bool mark : {true, false}) {
            SCOPED_TRACE(std::string(little ? "LE" : "BE") + (mark ? " with mark" : ""));
            auto parts = book.parts();
            for (auto& [name, data] : parts) {
                if (name == "xl/worksheets/sheet1.xml" || name == "xl/sharedStrings.xml") {
                    std::string text = data;
                    text.replace(text.find("?>"), 2, " encoding=\"UTF-16\"?>");
                    data = utf16Part(text, little, mark);
                }
            }
            EXPECT_EQ(imported(zipEntries(parts)), expected);
        }
    }
}

}  // namespace
}  // namespace qf
