// The import beyond a "Sheet1" with the five keyword titles: CSV files against their workbook
// twins, the first sheet, title synonyms, trailing empty rows and UTF-16 workbook parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "../support/encode_text.h"
#include "document/my_home_page_state.h"
#include "l10n/l10n.h"
#include "l10n/l10n_testing.h"
#include "spreadsheet/import_card.h"
#include "spreadsheet/import_notice.h"
#include "spreadsheet/spreadsheet_import.h"
#include "workbook_fixtures.h"

namespace qf {
namespace {

using namespace qf::testing_fixtures;
using Field = ImportCard::Field;

// Converts UTF-8 text to the named encoding, such as "CP950" or "UTF-16LE", through the test
// support helper.
std::string encode(const std::string& utf8, const char* encoding) {
    return testing_support::encodeFromUtf8(utf8, encoding);
}

// The imported cards' text; empty when the import fails.
std::string imported(const std::string& bytes, const std::string& fileName = "list.xlsx") {
    // The import runs twice. Here it runs through a document to check result.ok, with the file
    // name in the failure message. It runs again inside the fixture's importedText to produce the
    // returned text.
    MyHomePageState document;
    const ImportResult result = document.openExcel(bytes, fileName);
    EXPECT_TRUE(result.ok) << fileName << ": " << result.message;
    // Qualified so the call names the fixture's function of bytes and file name, not this file's
    // importedText of a table and a result.
    return testing_fixtures::importedText(bytes, fileName);
}

using Table = std::vector<std::vector<std::string>>;

// An empty string becomes a default Value and any other string a Value holding it. So the
// all-empty fourth row of kContacts holds five default Values.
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
    // Every row, the last one too, ends with lineEnd, and no separator trails. A quoted field
    // doubles its quotes, so the note 朋友, "老同學" is written as "朋友, ""老同學""". A field holding only
    // a comma is quoted for a comma separator but not for a tab.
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

// The columns run name, mobile, work, home, note, matching the synonym sets below. The empty
// fourth row sits between two filled rows. The notes carry a comma, quotes and a line break, so
// every CSV form must quote them.
const Table kContacts = {
    {"名字", "手機", "公司", "住家", "備註"},
    {"王小明", "0912345678", "02-2345-6789", "03-3334444", "朋友, \"老同學\""},
    {"陳大文", "0922333444", "", "", "兩行\n備註"},
    {"", "", "", "", ""},
    {"林美玲", "", "04-1234", "", "同事"},
};

// The workbook import is the reference, and the ASSERT stops an empty reference from letting empty
// CSV results pass. Every CSV form, whatever its encoding, line ends, byte-order mark or
// separator, must give the same cards.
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

// The name ends in .xlsx though it holds ".csv", and the cards must equal those from the same
// bytes named list.xlsx.
TEST(SpreadsheetImport, ZipWorkbookNamedCsvIsReadAsWorkbook) {
    const std::string bytes = xlsxSheet1(rowsOf(kContacts));
    EXPECT_EQ(imported(bytes, "people.csv.xlsx"), imported(bytes));
}

// A workbook without a sheet named Sheet1 is read from its first sheet, and later sheets are
// ignored.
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

// Each title set replaces only the title row. Simplified and traditional synonyms, and English
// ones in any case or padded like " home phone ", must give the cards of the keyword titles.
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

// Chinese titles are matched by containment, with keywords before synonyms and the work group
// before a bare telephone word, so 公司電話 is work and 電話 alone is mobile. English titles must equal
// a synonym once trimmed and case-folded: "Phone Number" is mobile, but "phone numbers" is none.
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
        {"電郵", Field::email},
        {"", Field::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(ImportCard::fieldOfTitle(c.title), c.expected);
    }
}

// Each filled telephone column gives one line, in column order within its kind, and cell lines
// come before work lines. The empty "Mobile" cell gives none, and an empty TEL;HOME: follows
// although no home column exists.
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
    // Where the note holds a line break, the whole value is encoded: a space as =20, "=" as =3D
    // and CR LF as =0D=0A. The third note has no break and is written unencoded, though its line
    // declares quoted-printable. noteText must give the cell text back exactly, CR LF included.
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

// Rows 5 through 1048576, the last row a workbook sheet has, count as skipped: 1048576 - 4 =
// 1048572. These include row 6 and the last row, whose values sit only under untitled columns. Row
// 3 lies between rows with values and still makes a card.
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

TEST(SpreadsheetImport, CsvInUtf32GivesTheCardsOfItsUtf8Twin) {
    const std::string utf8 = csvOf(kContacts, ',', "\r\n");
    const std::string expected = imported(utf8, "list.csv");
    // UTF-32 by hand: four bytes a code point, in either order.
    const auto utf32 = [&utf8](bool little) {
        std::string out;
        const std::string le = encode(utf8, "UTF-16LE");
        // Each two-byte UTF-16LE unit is widened to four bytes. For little endian, two zero bytes
        // follow the unit; for big endian, they come first and the unit's bytes are swapped.
        for (std::size_t i = 0; i < le.size(); i += 2) {
            // The fixture holds no character beyond U+FFFF.
            const std::string unit = little ? std::string{le[i], le[i + 1], '\0', '\0'}
                                            : std::string{'\0', '\0', le[i + 1], le[i]};
            out += unit;
        }
        return out;
    };
    for (const bool little : {true, false}) {
        for (const bool mark : {true, false}) {
            SCOPED_TRACE(std::string(little ? "LE" : "BE") + (mark ? " with mark" : ""));
            std::string bytes = utf32(little);
            if (mark) {
                // The marks are built with an explicit length of 4 because they contain zero
                // bytes, where a string made from a plain char pointer would end.
                bytes.insert(
                    0, little ? std::string("\xFF\xFE\0\0", 4) : std::string("\0\0\xFE\xFF", 4));
            }
            EXPECT_EQ(imported(bytes, "list.csv"), expected);
        }
    }
}

TEST(SpreadsheetImport, CsvInAnEncodingNamedByTheCaller) {
    // Too little Big5 text for the detector to decide: it offers candidates, and the
    // encoding the user names reads it.
    const std::string big5 = encode("名字\r\n王小明\r\n", "CP950");
    std::string text;
    // Without a named encoding the import fails with unknownEncoding and offers candidates. Naming
    // "big5" in lower case reads the Chinese, while naming UTF-8 fails with a message saying the
    // bytes are not valid UTF-8. All three calls reuse text.
    ImportResult result = importSpreadsheet(std::string_view(big5), SpreadsheetFormat::csv, text);
    ASSERT_FALSE(result.ok);
    EXPECT_EQ(result.problem, ImportProblem::unknownEncoding);
    EXPECT_NE(std::find(result.encodingCandidates.begin(), result.encodingCandidates.end(), "BIG5"),
              result.encodingCandidates.end());
    result = importSpreadsheet(std::string_view(big5), SpreadsheetFormat::csv, text, "big5");
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_NE(text.find("王小明"), std::string::npos);
    result = importSpreadsheet(std::string_view(big5), SpreadsheetFormat::csv, text, "UTF-8");
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find("not valid UTF-8"), std::string::npos) << result.message;
}

TEST(SpreadsheetImport, ZeroBytesOfACellReachNoCard) {
    using namespace std::string_literals;
    // The literal is split after "09\0" because "\0" directly followed by "12" would be read as
    // the octal escape \012. The s suffix keeps the embedded zeros in the string.
    const std::string csv =
        "名字,手機,備註\r\nA\0nn,09\0"
        "12,one\0\r\n"s +
        "Bob,,\"two\nlines\0\"\r\n"s;
    const std::string cards = imported(csv, "list.csv");
    // Zero bytes are dropped, not replaced. "A", zero, "nn" gives the given name Ann, and "09",
    // zero, "12" gives 0912. The note with a line break comes out quoted-printable as
    // "two=0Alines".
    EXPECT_EQ(cards.find('\0'), std::string::npos);
    EXPECT_NE(cards.find(";Ann;;;"), std::string::npos) << cards;
    EXPECT_NE(cards.find("TEL;CELL:0912\n"), std::string::npos) << cards;
    EXPECT_NE(cards.find(":one\n"), std::string::npos) << cards;
    EXPECT_NE(cards.find(":two=0Alines\n"), std::string::npos) << cards;
}

// The two parts get an ISO-8859-1 declaration, their Chinese letters become character references,
// and the text is then converted, so é, ü and ë become single Latin-1 bytes. The cards must match
// those of the UTF-8 book.
TEST(SpreadsheetImport, PartsInTheEncodingTheyDeclareAreRead) {
    HandWorkbook book;
    book.sharedStrings = "<si><t>名字</t></si><si><t>Renée Müller</t></si><si><t>手機</t></si>";
    book.sheetData =
        R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>2</v></c></row>)"
        R"(<row r="2"><c r="A2" t="s"><v>1</v></c><c r="B2" t="inlineStr"><is><t>Zoë</t></is></c></row>)";
    const std::string expected = imported(book.bytes());
    ASSERT_NE(expected.find("Renée Müller"), std::string::npos);
    auto parts = book.parts();
    for (auto& [name, data] : parts) {
        if (name == "xl/worksheets/sheet1.xml" || name == "xl/sharedStrings.xml") {
            // The Chinese titles have no Latin-1 form: written as character references.
            std::string text = data;
            // The insertion relies on each of the two parts opening with an XML declaration that
            // ends in "?>".
            text.replace(text.find("?>"), 2, " encoding=\"ISO-8859-1\"?>");
            for (const auto& [character, reference] : {std::pair{"名", "&#21517;"},
                                                       {"字", "&#23383;"},
                                                       {"手", "&#25163;"},
                                                       {"機", "&#27231;"}}) {
                // Searches again from the start after each replacement, until no occurrence is
                // left. The length comes from string_view because character is a plain char
                // pointer.
                for (std::size_t at; (at = text.find(character)) != std::string::npos;) {
                    text.replace(at, std::string_view(character).size(), reference);
                }
            }
            data = encode(text, "ISO-8859-1");
        }
    }
    EXPECT_EQ(imported(zipEntries(parts)), expected);
}

// A UTF-16 copy of a part, with or without a byte-order mark.
std::string utf16Part(const std::string& utf8, bool little, bool mark) {
    // The marks FF FE and FE FF contain no zero byte, so inserting them from string literals is
    // enough.
    std::string part = encode(utf8, little ? "UTF-16LE" : "UTF-16BE");
    if (mark) part.insert(0, little ? "\xFF\xFE" : "\xFE\xFF");
    return part;
}

// The shared string with the emoji needs a surrogate pair in UTF-16, and B2 is a number cell
// without a type. Each byte order, with and without a mark, must give the cards of the UTF-8 book,
// even though the declaration says only "UTF-16", also for big endian without a mark.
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

// The cards' text an import makes, before any card reads it; the result beside it.
std::string importedText(const Table& table, ImportResult& result) {
    // The result is written through the reference, so the caller can check notImported and the
    // message as well as the text.
    std::string text;
    result = importSpreadsheet(csvOf(table, ',', "\r\n"), SpreadsheetFormat::csv, text);
    EXPECT_TRUE(result.ok) << result.message;
    return text;
}

// Address books' CSV exports bring every field a card carries: the name in its parts, each
// telephone with its type (fax and pager too), e-mail, organisation, address, birthday, web
// site, groups and note; the columns no card takes are named.
TEST(SpreadsheetImport, AddressBookExportsBringEveryField) {
    // The whole card text is compared. " ::: " in a Google value gives one TEL line per number,
    // and "Work Fax" gives TEL;WORK;FAX. The starred group "* myContacts" is left out of
    // CATEGORIES. Outlook's Title becomes the name prefix, while Job Title becomes TITLE.
    // "5/17/1985" is written as 1985-05-17, and "Business;VIP" becomes "Business,VIP".
    struct Case {
        const char* what;
        Table table;
        const char* card;
        std::vector<std::string> notImported;
    };
    const Case cases[] = {
        {"Google, old layout",
         {{"Name",
           "Given Name",
           "Additional Name",
           "Family Name",
           "Yomi Name",
           "Name Prefix",
           "Name Suffix",
           "Nickname",
           "Birthday",
           "Gender",
           "Notes",
           "Group Membership",
           "E-mail 1 - Type",
           "E-mail 1 - Value",
           "Phone 1 - Type",
           "Phone 1 - Value",
           "Phone 2 - Type",
           "Phone 2 - Value",
           "Address 1 - Type",
           "Address 1 - Formatted",
           "Address 1 - Street",
           "Address 1 - City",
           "Address 1 - Postal Code",
           "Address 1 - Country",
           "Organization 1 - Type",
           "Organization 1 - Name",
           "Organization 1 - Title",
           "Website 1 - Type",
           "Website 1 - Value"},
          {"John Smith",
           "John",
           "Q",
           "Smith",
           "",
           "Dr.",
           "Jr.",
           "Johnny",
           "1980-05-17",
           "male",
           "Met at work",
           "* myContacts ::: Friends",
           "* Work",
           "john@example.com",
           "Mobile",
           "+1 555 0100 ::: +1 555 0101",
           "Work Fax",
           "+1 555 0199",
           "Home",
           "1 Main St, Springfield",
           "1 Main St",
           "Springfield",
           "12345",
           "USA",
           "",
           "Acme",
           "Engineer",
           "Profile",
           "https://example.com"}},
         "BEGIN:VCARD\nVERSION:2.1\nN:Smith;John;Q;Dr.;Jr.\nFN:John Smith\nNICKNAME:Johnny\n"
         "TEL;CELL:+1 555 0100\nTEL;CELL:+1 555 0101\nTEL;WORK:\nTEL;HOME:\n"
         "TEL;WORK;FAX:+1 555 0199\nEMAIL;INTERNET;WORK:john@example.com\nORG:Acme\n"
         "TITLE:Engineer\nADR;HOME:;;1 Main St;Springfield;;12345;USA\nBDAY:1980-05-17\n"
         "URL:https://example.com\nCATEGORIES:Friends\n"
         "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Met at work\nEND:VCARD\n",
         {"Gender"}},
        {"Google, new layout",
         {{"First Name", "Middle Name", "Last Name", "Phonetic First Name", "Organization Name",
           "Organization Title", "Birthday", "Notes", "Labels", "E-mail 1 - Label",
           "E-mail 1 - Value", "Phone 1 - Label", "Phone 1 - Value", "Phone 2 - Label",
           "Phone 2 - Value"},
          {"大文", "", "陳", "Da-wen", "", "", "--05-17", "同事", "* myContacts", "Home",
           "dawen@example.tw", "Mobile", "0912-345-678", "Pager", "0941-111-222"}},
         "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=UTF-8:陳;大文;;;\nFN;CHARSET=UTF-8:陳大文\n"
         "TEL;CELL:0912-345-678\nTEL;WORK:\nTEL;HOME:\nTEL;PAGER:0941-111-222\n"
         "EMAIL;INTERNET;HOME:dawen@example.tw\nORG;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:\n"
         "ADR;HOME;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;;;;;\nBDAY:--05-17\n"
         "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:同事\nEND:VCARD\n",
         {"Phonetic First Name"}},
        {"Outlook",
         {{"Title",
           "First Name",
           "Middle Name",
           "Last Name",
           "Company",
           "Department",
           "Job Title",
           "Business Street",
           "Business City",
           "Business Postal Code",
           "Business Country/Region",
           "Home Street",
           "Home City",
           "Business Fax",
           "Business Phone",
           "Business Phone 2",
           "Home Phone",
           "Mobile Phone",
           "Pager",
           "Primary Phone",
           "Birthday",
           "Categories",
           "E-mail Address",
           "E-mail Type",
           "E-mail 2 Address",
           "Gender",
           "Notes",
           "Web Page"},
          {"Ms.",
           "Ann",
           "",
           "Lee",
           "Contoso",
           "Sales",
           "Manager",
           "1 Office Rd",
           "Taipei",
           "110",
           "Taiwan",
           "2 Home St",
           "Taipei",
           "02-1111-2222",
           "02-3333-4444",
           "02-3333-5555",
           "02-5555-6666",
           "0912-000-111",
           "0941-000-222",
           "",
           "5/17/1985",
           "Business;VIP",
           "ann@contoso.com",
           "SMTP",
           "ann@home.example",
           "Female",
           "two\nlines",
           "www.contoso.com"}},
         "BEGIN:VCARD\nVERSION:2.1\nN:Lee;Ann;;Ms.;\nFN:Ms. Ann Lee\n"
         "TEL;CELL:0912-000-111\nTEL;WORK:02-3333-4444\nTEL;WORK:02-3333-5555\n"
         "TEL;HOME:02-5555-6666\nTEL;WORK;FAX:02-1111-2222\nTEL;PAGER:0941-000-222\n"
         "EMAIL;INTERNET:ann@contoso.com\nEMAIL;INTERNET:ann@home.example\n"
         "ORG:Contoso;Sales\nTITLE:Manager\nADR;HOME:;;2 Home St;Taipei;;;\n"
         "ADR;WORK:;;1 Office Rd;Taipei;;110;Taiwan\nBDAY:1985-05-17\nURL:www.contoso.com\n"
         "CATEGORIES:Business,VIP\nNOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:two=0Alines\n"
         "END:VCARD\n",
         {"Gender"}},
        {"the titles of the other fields, in Chinese",
         {{"名字", "手機", "電子郵件", "地址", "機構", "職稱", "生日", "網站", "群組", "傳真"},
          {"王小明", "0912", "ming@example.tw", "台北市信義路 1 號", "公司甲", "經理", "1990-01-02",
           "https://example.tw", "家人", "02-2222-3333"}},
         "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;王小明;;;\n"
         "FN:王小明\nTEL;CELL:0912\nTEL;WORK:\nTEL;HOME:\nTEL;FAX:02-2222-3333\n"
         "EMAIL;INTERNET:ming@example.tw\nORG;CHARSET=UTF-8:公司甲\nTITLE;CHARSET=UTF-8:經理\n"
         "ADR;HOME;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;;;;;\n"
         "ADR;CHARSET=UTF-8:;;台北市信義路 1 號;;;;\nBDAY:1990-01-02\nURL:https://example.tw\n"
         "CATEGORIES;CHARSET=UTF-8:家人\nNOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:\n"
         "END:VCARD\n",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImportResult result;
        EXPECT_EQ(importedText(c.table, result), c.card);
        // Empty columns, such as Yomi Name, are not named in notImported.
        EXPECT_EQ(result.notImported, c.notImported);
    }
}

// columnOfTitle adds a group index and a type to the field. Google's numbered columns carry their
// number, so "Phone 3 - Value" has index 3. Outlook's Business and Other groups give 1002 and
// 1003, and "Home Fax" gives phone with type "HOME;FAX". A group number that is not digits, as in
// "Phone x - Value", gives none.
TEST(SpreadsheetImport, ColumnsOfAddressBookLayouts) {
    struct Case {
        const char* title;
        Field field;
        int index;
        const char* type;
    } cases[] = {
        {"Phone 3 - Value", Field::phone, 3, ""},
        {"Phone 3 - Label", Field::phoneType, 3, ""},
        {"E-mail 2 - Type", Field::emailType, 2, ""},
        {"E-mail 2 Address", Field::email, 2, ""},
        {"Address 1 - PO Box", Field::pobox, 1, ""},
        {"Other Street 2", Field::street, 1003, ""},
        {"Business Country/Region", Field::country, 1002, "WORK"},
        {"Home Fax", Field::phone, 0, "HOME;FAX"},
        {"PAGER", Field::phone, 0, "PAGER"},
        {"Home Phone 2", Field::home, 0, ""},
        {"Mobile Phone", Field::mobile, 0, ""},  // a synonym before any layout
        {"Relation 1 - Value", Field::none, 0, ""},
        {"Phone x - Value", Field::none, 0, ""},
        {"Gender", Field::none, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const ImportCard::Column column = ImportCard::columnOfTitle(c.title);
        EXPECT_EQ(column.field, c.field);
        EXPECT_EQ(column.index, c.index);
        EXPECT_EQ(column.type, c.type);
    }
}

// A sheet whose titles fill no field fails, naming the titles found and those not known; a
// success names the columns whose values no card took.
TEST(SpreadsheetImport, NoticesNameTheTitles) {
    // The import fails although 名字 is a known title, whose column here holds only an empty cell.
    // titles lists every title in order, and unknownTitles lists only those that match no field.
    std::string text;
    const ImportResult failed =
        importSpreadsheet(csvOf({{"名字", "Gender", "Hobby"}, {"", "f", "chess"}}, ',', "\n"),
                          SpreadsheetFormat::csv, text);
    ASSERT_FALSE(failed.ok);
    EXPECT_EQ(failed.problem, ImportProblem::noKnownTitles);
    EXPECT_EQ(failed.titles, (std::vector<std::string>{"名字", "Gender", "Hobby"}));
    EXPECT_EQ(failed.unknownTitles, (std::vector<std::string>{"Gender", "Hobby"}));
    EXPECT_EQ(failed.message,
              "No title of the sheet names a field of a card (titles: 名字, Gender, Hobby; "
              "unknown: Gender, Hobby)");

    // Birthday, Website and Gender have empty cells and are not named. Only Hobby is named,
    // because its x reached no card.
    ImportResult done;
    importedText({{"Name", "Birthday", "Website", "Gender", "Hobby"}, {"Ann", "", "", "", "x"}},
                 done);
    EXPECT_EQ(done.notImported, std::vector<std::string>{"Hobby"});

    // importNotice builds the user's message from the result and the file name, in the language
    // loaded into S. The same two results are checked in English and in Chinese for Taiwan.
    const S en = S::load({"en", std::nullopt, std::nullopt});
    EXPECT_EQ(importNotice(en, failed, "a.csv"),
              "Could not import “a.csv”: no column title names a field of a contact (titles "
              "found: 名字, Gender, Hobby; not known: Gender, Hobby).");
    EXPECT_EQ(importNotice(en, done, "b.csv"),
              "“b.csv”: contacts imported: 1. Not imported: Hobby");
    const S zhTW = S::load({"zh", std::nullopt, "TW"});
    EXPECT_EQ(importNotice(zhTW, failed, "a.csv"),
              "無法匯入「a.csv」：沒有任何欄位標題對應到聯絡人的欄位（找到的標題：名字、Gender、"
              "Hobby；無法辨識：Gender、Hobby）。");
    EXPECT_EQ(importNotice(zhTW, done, "b.csv"),
              "「b.csv」：已匯入 1 筆聯絡人。未匯入的欄位：Hobby");
    // Called last so that the localisation loaded here does not carry into later tests.
    testing::resetLocalisation();
}

}  // namespace
}  // namespace qf
