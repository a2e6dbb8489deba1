/*
 * Tests the workbook reader against workbooks written by libxlsxwriter, zip packages assembled
 * part by part, and corpus files. Each test reads every sheet through readAll and renders the
 * cells with cellText into strings such as "B2:i=12", so one comparison checks references, kinds
 * and values together. Other tests check failure messages for damaged or oversized input and the
 * size limit given to open. They also check readSheetRows, which hands rows to a RowSink and must
 * give the same cells and messages as reading a sheet whole.
 */
#include "spreadsheet/xlsx_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "log.h"
#include "spreadsheet/workbook_problem.h"
#include "text_encoding/utf8.h"
#include "workbook_fixtures.h"

namespace qf {
namespace {

using namespace qf::testing_fixtures;

// A default-constructed Value holds std::monostate, which writeRows skips, so E leaves a gap in
// its row.
const Value E;  // an empty cell
Value S(const char* text) { return std::string(text); }
Value N(double number) { return number; }

// A column's letters: 1 is A, 27 is AA.
std::string columnName(std::uint32_t column) {
    // This is base 26 without a zero digit: each step takes the last letter from (column - 1) % 26
    // and continues with (column - 1) / 26. For 28: 27 % 26 gives B and 27 / 26 is 1, then 0 % 26
    // gives A, so AB. 16384 gives D, F and X in turn, so XFD. Column 0 gives an empty name.
    std::string name;
    for (; column > 0; column = (column - 1) / 26)
        name.insert(name.begin(), char('A' + (column - 1) % 26));
    return name;
}

// A cell as "B2:i=12": its reference, its kind (t text, i integer, r real, b boolean,
// f formula) and its value as text.
std::string cellText(const xlsx::SheetCell& at) {
    // Indexed by the numeric value of cell.kind, so this table relies on the kinds being numbered
    // in the order of these letters, starting from 0.
    static constexpr char kKinds[] = {'-', 't', 'i', 'r', 'b', 'f'};
    return columnName(at.column) + std::to_string(at.row) + ":" +
           kKinds[static_cast<int>(at.cell.kind)] + "=" + xlsx::cellText(at.cell);
}

// The cells of a sheet (of one row of it, when row is not 0), separated by spaces.
std::string cellsOf(const xlsx::Sheet& sheet, std::uint32_t row = 0) {
    std::string text;
    for (const xlsx::SheetCell& at : sheet.cells) {
        // Row 0 stands for the whole sheet because sheet rows start at 1. Cells keep the order
        // they have in sheet.cells.
        if (row != 0 && at.row != row) continue;
        text += (text.empty() ? "" : " ") + cellText(at);
    }
    return text;
}
std::string rowCells(const xlsx::Sheet& sheet, std::uint32_t row) { return cellsOf(sheet, row); }

// A workbook read whole: its sheets' names and cells (which may point into the workbook).
struct WorkbookCells {
    // Members are destroyed in reverse order, so the sheets, whose cells may point into the
    // workbook, go before the workbook itself.
    std::unique_ptr<xlsx::Workbook> workbook;
    std::vector<std::string> names;
    std::vector<xlsx::Sheet> sheets;
};

// Opens the workbook and reads every sheet; the first failure.
Status readAll(const std::string& bytes, WorkbookCells* out = nullptr) {
    // Reads into a local so that *out is only replaced when every step succeeds. Moving the
    // unique_ptr leaves the workbook object where it is, so cells pointing into it stay valid.
    WorkbookCells read;
    // The steps run in order: open, then the names, then each sheet by index. The first failing
    // Status is returned unchanged.
    if (Status status = xlsx::Workbook::open(bytes, read.workbook); !status) return status;
    if (Status status = read.workbook->sheetNames(read.names); !status) return status;
    for (std::size_t index = 0; index < read.names.size(); ++index) {
        xlsx::Sheet sheet;
        if (Status status = read.workbook->readSheet(index, sheet); !status) return status;
        read.sheets.push_back(std::move(sheet));
    }
    if (out) *out = std::move(read);
    return {};
}

// A workbook that must read; bytes must outlive the result.
WorkbookCells readOk(const std::string& bytes) {
    WorkbookCells read;
    const Status status = readAll(bytes, &read);
    // A failure marks the test as failed but still returns what was read. A following sheets.at(0)
    // on an empty result then throws std::out_of_range, which the test reports.
    EXPECT_TRUE(status.ok) << status.message;
    return read;
}

// Cells written by a real writer.
TEST(XlsxReader, WrittenCellKinds) {
    // D2 is left empty and is absent from the expected text. -3 and 912345678 have no fraction and
    // come back as integers, 1e20 comes back as a real, and formulas give their text without the
    // leading =.
    const std::string bytes = xlsxSheet1({
        {S("名字"), N(2024), N(1.5), N(1e20), Bool{true}, Formula{"=1+2"}},
        {S("A"), N(912345678), N(-3), E, Bool{false}, Formula{"=SUM(B2:B3)"}},
    });
    EXPECT_EQ(cellsOf(readOk(bytes).sheets.at(0)),
              "A1:t=名字 B1:i=2024 C1:r=1.5 D1:r=100000000000000000000.0 E1:b=true F1:f=1+2 "
              "A2:t=A B2:i=912345678 C2:i=-3 E2:b=false F2:f=SUM(B2:B3)");
    // A sheet without cells reads as none.
    EXPECT_EQ(cellsOf(readOk(xlsxSheet1({})).sheets.at(0)), "");
}

TEST(XlsxReader, SheetsInWorkbookOrder) {
    // The names are neither alphabetical nor start with Sheet1, and the third sheet has no rows.
    // The check therefore shows that order follows the workbook and that an empty sheet is still
    // listed.
    const std::string bytes = xlsxWithSheets({
        {"People", {{S("名字")}, {S("A")}}},
        {"Sheet1", {{S("手機"), S("x")}, {N(1), N(2)}}},
        {"Empty", {}},
    });
    const WorkbookCells read = readOk(bytes);
    const std::vector<xlsx::Sheet>& sheets = read.sheets;
    EXPECT_EQ(read.names, (std::vector<std::string>{"People", "Sheet1", "Empty"}));
    ASSERT_EQ(sheets.size(), 3U);
    EXPECT_EQ(cellsOf(sheets[0]), "A1:t=名字 A2:t=A");
    EXPECT_EQ(cellsOf(sheets[1]), "A1:t=手機 B1:t=x A2:i=1 B2:i=2");
    EXPECT_EQ(cellsOf(sheets[2]), "");
}

TEST(XlsxReader, StoredCellForms) {
    // The xf entries are numbered from 0 and a cell's s attribute picks one. s="1" is numFmtId 14,
    // s="2" is 22, s="3" is 21, and s="4" to s="8" reach the custom formats 164 to 168 in order.
    const std::string styles =
        R"(<numFmts><numFmt numFmtId="164" formatCode="yyyy\-mm\-dd"/>)"
        R"(<numFmt numFmtId="165" formatCode="[h]:mm:ss"/>)"
        R"(<numFmt numFmtId="166" formatCode="0.00&quot;d&quot;"/>)"
        R"(<numFmt numFmtId="167" formatCode="[Red]0.00"/>)"
        R"(<numFmt numFmtId="168" formatCode="h:mm AM/PM"/></numFmts>)"
        R"(<cellXfs><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="22"/><xf numFmtId="21"/>)"
        R"(<xf numFmtId="164"/><xf numFmtId="165"/><xf numFmtId="166"/><xf numFmtId="167"/>)"
        R"(<xf numFmtId="168"/></cellXfs>)";
    // Worked numbers: serial 45358 is 2024-03-07 in the 1900 system, and in the 1904 system 43896
    // plus the 1462 days between the two origins gives the same day. A fraction of 0.378483796296
    // of a day is 32701 seconds, or 09:05:01. 1.5 days under [h] is 36 hours. Serial 60 is the 29
    // February 1900 that the 1900 system counts. 123456789012345678901 becomes the nearest double,
    // which prints as 123456789012345683968.0.
    struct Case {
        const char* what;
        std::string data;  // the cell of row 2 under the title "v"
        const char* sharedStrings;
        const char* workbookPr;
        const char* expected;  // the cells of row 2
    } cases[] = {
        {"an integer", R"(<c r="A2"><v>12</v></c>)", "", "", "A2:i=12"},
        {"a signed integer", R"(<c r="A2"><v>+7</v></c>)", "", "", "A2:i=7"},
        {"a decimal point makes a real", R"(<c r="A2"><v>1.50</v></c>)", "", "", "A2:r=1.5"},
        {"an exponent makes a real", R"(<c r="A2"><v>9.12345678E+8</v></c>)", "", "",
         "A2:r=912345678.0"},
        {"an integer beyond 64 bits is a real", R"(<c r="A2"><v>123456789012345678901</v></c>)", "",
         "", "A2:r=123456789012345683968.0"},
        {"shared string with rich-text runs, without the phonetic guide",
         R"(<c r="A2" t="s"><v>1</v></c>)",
         "<si><t>v</t></si><si><r><t>名</t></r><r><rPr><b/></rPr><t>字</t></r>"
         "<rPh sb=\"0\" eb=\"1\"><t>めい</t></rPh></si>",
         "", "A2:t=名字"},
        {"escaped characters in shared strings", R"(<c r="A2" t="s"><v>1</v></c>)",
         "<si><t>v</t></si><si><t>A_x000D_B _x005F_x000D_ _x00e9_</t></si>", "",
         "A2:t=A\rB _x000D_ é"},
        {"whitespace-only text is kept", R"(<c r="A2" t="s"><v>1</v></c>)",
         "<si><t>v</t></si><si><t xml:space=\"preserve\"> </t></si>", "", "A2:t= "},
        {"an empty shared string is an empty cell", R"(<c r="A2" t="s"><v>1</v></c>)",
         "<si><t>v</t></si><si><t/></si>", "", ""},
        {"inline string", R"(<c r="A2" t="inlineStr"><is> <t>in</t> <r><t>line</t></r></is></c>)",
         "", "", "A2:t=inline"},
        {"formula with a text result", R"(<c r="A2" t="str"><f>A1&amp;"x"</f><v>vx</v></c>)", "",
         "", "A2:t=vx"},
        {"formula with a boolean result", R"(<c r="A2" t="b"><f>1=1</f><v>1</v></c>)", "", "",
         "A2:b=true"},
        {"formula with an error result", R"(<c r="A2" t="e"><f>1/0</f><v>#DIV/0!</v></c>)", "", "",
         "A2:t=#DIV/0!"},
        {"formula with a number result gives its text, without a leading =",
         R"(<c r="A2"><f>=SUM(1,2)</f><v>3</v></c>)", "", "", "A2:f=SUM(1,2)"},
        {"a cell sharing a formula stored elsewhere gives its value",
         R"(<c r="A2"><f t="shared" si="0"/><v>4</v></c>)", "", "", "A2:i=4"},
        {"an ISO date cell", R"(<c r="A2" t="d"><v>2021-01-01T10:10:10</v></c>)", "", "",
         "A2:t=2021-01-01T10:10:10"},
        {"built-in date format", R"(<c r="A2" s="1"><v>45358</v></c>)", "", "", "A2:t=2024-03-07"},
        {"built-in date and time format", R"(<c r="A2" s="2"><v>45358.378483796296</v></c>)", "",
         "", "A2:t=2024-03-07T09:05:01"},
        {"built-in time format", R"(<c r="A2" s="3"><v>0.378483796296</v></c>)", "", "",
         "A2:t=09:05:01"},
        {"custom date format", R"(<c r="A2" s="4"><v>45358</v></c>)", "", "", "A2:t=2024-03-07"},
        {"elapsed time", R"(<c r="A2" s="5"><v>1.5</v></c>)", "", "", "A2:t=36:00:00"},
        {"a quoted d is no date", R"(<c r="A2" s="6"><v>2.5</v></c>)", "", "", "A2:r=2.5"},
        {"a colour in brackets is no date", R"(<c r="A2" s="7"><v>2</v></c>)", "", "", "A2:i=2"},
        {"the minutes of a time format", R"(<c r="A2" s="8"><v>0.75</v></c>)", "", "",
         "A2:t=18:00:00"},
        {"1904 date system", R"(<c r="A2" s="1"><v>43896</v></c>)", "", R"(date1904="1")",
         "A2:t=2024-03-07"},
        {"the day the 1900 date system invents", R"(<c r="A2" s="1"><v>60</v></c>)", "", "",
         "A2:t=1900-02-29"},
        {"a style index beyond the styles is no date", R"(<c r="A2" s="99"><v>5</v></c>)", "", "",
         "A2:i=5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HandWorkbook book;
        // With shared strings the title is string 0, so each case's cell refers to index 1.
        // Without them the title is written inline and no sharedStrings part is made.
        const bool sharedTitle = *c.sharedStrings != '\0';
        book.sheetData = std::string("<row r=\"1\">") +
                         (sharedTitle ? R"(<c r="A1" t="s"><v>0</v></c>)"
                                      : R"(<c r="A1" t="inlineStr"><is><t>v</t></is></c>)") +
                         "</row><row r=\"2\">" + c.data + "</row>";
        book.sharedStrings = c.sharedStrings;
        // Every case gets the same styles. A cell without s uses the first xf, whose numFmtId 0 is
        // General.
        book.styles = styles;
        book.workbookPr = c.workbookPr;
        // An expected row of "" means that the row holds no value.
        EXPECT_EQ(rowCells(readOk(book.bytes()).sheets.at(0), 2), c.expected);
    }
}

TEST(XlsxReader, CellsWithoutReferencesAndOutOfOrder) {
    HandWorkbook book;
    // Rows without r follow on from the previous row, and cells without r from the previous
    // column, so the first two rows become 1 and 2. Row 4 comes before row 3, and B4 before A4,
    // yet the expected text is sorted by row and then by column.
    book.sheetData =
        R"(<row><c t="inlineStr"><is><t>a</t></is></c><c t="inlineStr"><is><t>b</t></is></c></row>)"
        R"(<row><c><v>1</v></c><c><v>2</v></c></row>)"
        R"(<row r="4"><c r="B4"><v>4</v></c><c r="A4"><v>3</v></c></row>)"
        R"(<row r="3"><c r="A3"><v>9</v></c></row>)";
    EXPECT_EQ(cellsOf(readOk(book.bytes()).sheets.at(0)),
              "A1:t=a B1:t=b A2:i=1 B2:i=2 A3:i=9 A4:i=3 B4:i=4");
}

TEST(XlsxReader, SheetPartsFoundThroughRelationships) {
    HandWorkbook book;
    book.sheetData =
        R"(<row r="1"><c r="A1"><v>1</v></c></row><row r="2"><c r="A2"><v>2</v></c></row>)";
    // Works on the parts rather than on bytes() so that an entry can be renamed and its
    // relationship rewritten before zipping.
    auto parts = book.parts();
    // An absolute target to a part under an unusual name.
    for (auto& [name, data] : parts) {
        if (name == "xl/worksheets/sheet1.xml") name = "xl/sheets/people.xml";
        if (name == "xl/_rels/workbook.xml.rels") {
            // 21 is the length of "worksheets/sheet1.xml". The new target starts with /, so it is
            // resolved from the package root instead of from xl/.
            data.replace(data.find("worksheets/sheet1.xml"), 21, "/xl/sheets/people.xml");
        }
    }
    EXPECT_EQ(cellsOf(readOk(zipEntries(parts)).sheets.at(0)), "A1:i=1 A2:i=2");

    // A sheet whose part is missing is present with no cells.
    parts.erase(
        std::remove_if(parts.begin(), parts.end(),
                       [](const auto& part) { return part.first == "xl/sheets/people.xml"; }),
        parts.end());
    // With the part gone, the relationship leads nowhere, yet the read still succeeds and the
    // sheet is still named.
    const std::string withoutPart = zipEntries(parts);
    const WorkbookCells read = readOk(withoutPart);
    EXPECT_EQ(read.names, std::vector<std::string>{"Sheet1"});
    EXPECT_EQ(cellsOf(read.sheets.at(0)), "");
}

// A far cell costs one cell in memory.
TEST(XlsxReader, FarCellIsReadSparsely) {
    // XFD1048576 is the last column, 16384, in the last row, 1048576. A dense grid up to it would
    // hold over 17 billion cells, while the sheet lists just two.
    HandWorkbook book;
    book.sheetData = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>名字</t></is></c></row>)"
                     R"(<row r="1048576"><c r="XFD1048576"><v>1</v></c></row>)";
    const std::string bytes = book.bytes();
    const WorkbookCells read = readOk(bytes);
    ASSERT_EQ(read.sheets.size(), 1U);
    EXPECT_EQ(cellsOf(read.sheets[0]), "A1:t=名字 XFD1048576:i=1");
}

std::string replaceOnce(std::string text, std::string_view from, std::string_view to) {
    // Only the first occurrence is replaced, and the text comes back unchanged when from is
    // absent.
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Overwrites the 4-byte little-endian field at offset.
void putU32(std::string& bytes, std::size_t offset, std::uint32_t value) {
    // Byte i of the field takes bits 8i to 8i+7, least significant first. offset + 3 must fall
    // inside bytes.
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

TEST(XlsxReader, BadInputFailsCleanly) {
    HandWorkbook good;
    good.sheetData =
        R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row><row r="2"><c r="A2"><v>1</v></c></row>)";
    good.sharedStrings = "<si><t>a</t></si>";
    const std::string goodBytes = good.bytes();
    // Asserted first so that each case's failure comes from its own damage and not from the base
    // workbook.
    ASSERT_EQ(cellsOf(readOk(goodBytes).sheets.at(0)), "A1:t=a A2:i=1");

    // Both helpers start from good and change one thing: withSheet changes the sheet's XML, and
    // withPart replaces the whole text of one named part. A name that is not among the parts
    // changes nothing.
    const auto withSheet = [&](std::string sheetData) {
        HandWorkbook book = good;
        book.sheetData = std::move(sheetData);
        return book.bytes();
    };
    const auto withPart = [&](const std::string& partName, const std::string& data) {
        auto parts = good.parts();
        for (auto& part : parts) {
            if (part.first == partName) part.second = data;
        }
        return zipEntries(parts);
    };
    std::string corrupted = goodBytes;
    // Damage the compressed data of the first entry (the workbook part).
    for (std::size_t i = 60; i < 90; ++i) corrupted[i] = static_cast<char>(~corrupted[i]);

    // An empty message matches any text, since find("") returns 0, so those cases only require
    // that reading fails.
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;  // a part of the failure's text
    } cases[] = {
        {"comma-separated text", "名字,手機\nA,123\n", "Not a zip-based workbook"},
        {"no bytes at all", "", ""},
        {"a truncated file", goodBytes.substr(0, goodBytes.size() / 2), "Not a zip-based workbook"},
        {"damaged compressed data", corrupted, ""},
        {"a zip without xl/workbook.xml", zipEntries({{"word/document.xml", "<w/>"}}),
         "no xl/workbook.xml"},
        {"an OpenDocument file",
         zipEntries({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                     {"xl/workbook.xml", "<workbook/>"}}),
         "OpenDocument"},
        {"an XML error in the workbook part", withPart("xl/workbook.xml", "<workbook><sheets>"),
         "XML error in xl/workbook.xml"},
        {"an XML error in the sheet", withSheet(R"(<row r="1"><c r="A1"><v>1</c></row>)"),
         "XML error in xl/worksheets/sheet1.xml"},
        {"an XML error in the shared strings", withPart("xl/sharedStrings.xml", "<sst><si>"),
         "XML error in xl/sharedStrings.xml"},
        {"a shared-string index out of range",
         withSheet(R"(<row r="1"><c r="A1" t="s"><v>1</v></c></row>)"),
         "Shared string index out of range in cell A1"},
        {"a row beyond the last row", withSheet(R"(<row r="1048577"><c><v>1</v></c></row>)"),
         "Invalid row number"},
        {"a reference beyond the last row",
         withSheet(R"(<row r="1"><c r="A1048577"><v>1</v></c></row>)"),
         "beyond the last row: A1048577"},
        {"a reference beyond the last column",
         withSheet(R"(<row r="1"><c r="XFE1"><v>1</v></c></row>)"), "beyond the last column: XFE1"},
        {"a huge reference",
         withSheet(R"(<row r="1"><c r="A99999999999999999999"><v>1</v></c></row>)"),
         "beyond the last row"},
        {"a malformed reference", withSheet(R"(<row r="1"><c r="1A"><v>1</v></c></row>)"),
         "Invalid cell reference: 1A"},
        {"cells without references past the last column",
         withSheet(R"(<row r="1"><c r="XFD1"/><c><v>1</v></c></row>)"), "beyond the last column"},
        {"a number that is no number", withSheet(R"(<row r="1"><c r="A1"><v>12abc</v></c></row>)"),
         "Invalid number in cell A1"},
        {"an unknown cell type", withSheet(R"(<row r="1"><c r="A1" t="zz"><v>1</v></c></row>)"),
         "Unknown cell type in cell A1"},
    };
    log::Capture quiet;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Status status = readAll(c.bytes);
        EXPECT_FALSE(status.ok);
        EXPECT_NE(status.message.find(c.message), std::string::npos) << status.message;
    }
}

// Collects the rows a sheet hands out, as cellsOf writes them.
struct CollectedRows final : xlsx::RowSink {
    std::string text;
    int restarts = 0;
    // Appends each row's cells exactly as cellsOf writes them, so the collected text can be
    // compared with the whole-sheet rendering.
    void row(xlsx::SheetRow cells) override {
        for (const xlsx::SheetCell& at : cells) text += (text.empty() ? "" : " ") + cellText(at);
    }
    // The sink starts over from nothing whenever the reader calls restart, and restarts counts
    // those calls.
    void restart() override {
        text.clear();
        ++restarts;
    }
};

// Parts far larger than the pieces they are inflated and read in: every kind of token is cut
// by a piece's end somewhere, and the cells are those of the text read whole.
TEST(XlsxReader, LargePartsReadInPieces) {
    constexpr int kRows = 20'000;
    HandWorkbook book;
    std::string expected;
    std::vector<std::string> rows;
    // Row r holds three cells: shared string r - 1 (so A1 refers to string 0), the number r, and
    // inline text. Entity and character references are decoded, and the \r\n becomes \n as XML
    // line-end handling requires. expected is built to match.
    for (int r = 1; r <= kRows; ++r) {
        const std::string n = std::to_string(r);
        book.sharedStrings += "<si><t>名字 " + n + " &amp; é&#x1F600;</t></si>";
        rows.push_back("<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>" +
                       std::to_string(r - 1) + "</v></c><c r=\"B" + n + "\"><v>" + n +
                       "</v></c><c r=\"C" + n + "\" t=\"inlineStr\"><is><t>陳&lt;" + n +
                       "\r\n</t></is></c></row>");
        expected += (expected.empty() ? "" : " ") + ("A" + n + ":t=名字 " + n + " & é😀 B" + n +
                                                     ":i=" + n + " C" + n + ":t=陳<" + n + "\n");
    }
    const auto joined = [](const std::vector<std::string>& parts) {
        std::string all;
        for (const std::string& part : parts) all += part;
        return all;
    };
    book.sheetData = joined(rows);
    // More than 2 MiB of sheet XML, so the part spans many pieces.
    ASSERT_GT(book.sheetData.size(), std::size_t{2} << 20);

    // Swapping the last two rows puts the disorder at the very end, after most rows may already
    // have gone to the sink.
    HandWorkbook outOfOrder = book;  // the last two rows swapped: read again and sorted
    std::swap(rows[kRows - 1], rows[kRows - 2]);
    outOfOrder.sheetData = joined(rows);
    HandWorkbook damagedAtTheEnd = book;
    // The appended row lacks its closing </v>, so the error comes only after 20,000 good rows.
    damagedAtTheEnd.sheetData += "<row r=\"99999\"><c><v>1</c></row>";

    // The same sheet in UTF-16 (with its mark), which is converted whole before it is read.
    auto utf16 = book.parts();
    for (auto& [name, text] : utf16) {
        if (name != "xl/worksheets/sheet1.xml") continue;
        std::u16string units;
        ASSERT_TRUE(utf8ToUtf16(text, units));
        // \xFF\xFE is the little-endian byte order mark, and each 16-bit unit follows as its low
        // byte and then its high byte.
        text = "\xFF\xFE";
        for (const char16_t unit : units) {
            text += static_cast<char>(unit & 0xFF);
            text += static_cast<char>(unit >> 8);
        }
    }

    struct Case {
        const char* what;
        std::string bytes;
        std::string cells;  // or the start of the failure's message
        bool fails;
    } cases[] = {
        {"in order", book.bytes(), expected, false},
        {"rows out of order", outOfOrder.bytes(), expected, false},
        {"in UTF-16", zipEntries(utf16), expected, false},
        {"an XML error at the end", damagedAtTheEnd.bytes(),
         "XML error in xl/worksheets/sheet1.xml", true},
    };
    log::Capture quiet;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkbookCells whole;
        const Status status = readAll(c.bytes, &whole);
        std::unique_ptr<xlsx::Workbook> workbook;
        // Opened a second time so that readSheetRows works on its own workbook, separate from the
        // one readAll made.
        ASSERT_TRUE(xlsx::Workbook::open(c.bytes, workbook).ok);
        CollectedRows collected;
        const Status byRows = workbook->readSheetRows(0, collected);
        if (c.fails) {
            // In the failing case, the whole read and the row-by-row read must end in the same
            // message. Rows that reached the sink before the error are not checked.
            EXPECT_TRUE(status.message.starts_with(c.cells)) << status.message;
            EXPECT_EQ(byRows.message, status.message);
            continue;
        }
        ASSERT_TRUE(status.ok) << status.message;
        // Comparing with == inside EXPECT_TRUE keeps a failure from printing the multi-megabyte
        // strings.
        EXPECT_TRUE(cellsOf(whole.sheets.at(0)) == c.cells);
        ASSERT_TRUE(byRows.ok) << byRows.message;
        EXPECT_TRUE(collected.text == c.cells);
    }
}

TEST(XlsxReader, WorkbookWithoutSheetsIsDamaged) {
    HandWorkbook book;
    auto parts = book.parts();
    // parts[0] is xl/workbook.xml, given the order of parts(). Removing its only sheet element
    // leaves a workbook with no sheets.
    parts[0].second =
        replaceOnce(parts[0].second, R"(<sheet name="Sheet1" sheetId="1" r:id="rId1"/>)", "");
    const Status status = readAll(zipEntries(parts));
    EXPECT_FALSE(status.ok);
    EXPECT_EQ(status.message, "\nDamaged Excel file: Corrupted Excel file.\n");
}

TEST(XlsxReader, OversizedPartsAreRefused) {
    HandWorkbook book;
    std::string rows;
    // Rows are added until the XML reaches 2 MiB, twice the 1 MiB limit given to open.
    for (int r = 1; rows.size() < (2u << 20); ++r) {
        rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) +
                "\"><v>1</v></c></row>";
    }
    book.sheetData = rows;
    const std::string bytes = book.bytes();
    const std::uint64_t limit = 1u << 20;

    std::unique_ptr<xlsx::Workbook> workbook;
    ASSERT_TRUE(xlsx::Workbook::open(bytes, workbook, limit).ok);
    xlsx::Sheet sheet;
    // The limit is enforced when the sheet is read, not when the workbook is opened, and the
    // refusal leaves sheet without cells.
    const Status declared = workbook->readSheet(0, sheet);
    EXPECT_FALSE(declared.ok);
    EXPECT_NE(declared.message.find("too large"), std::string::npos) << declared.message;
    EXPECT_TRUE(sheet.cells.empty());

    // The same part claiming a small size in both zip headers: inflating stops all the same.
    std::string lying = bytes;
    const std::string name = "xl/worksheets/sheet1.xml";
    // The name follows a local header 30 bytes after that header's signature, and a central
    // directory record 46 bytes after its signature. The signature checks skip any other
    // occurrence. Both uncompressed-size fields, at offset 22 of the local header and 24 of the
    // central record, are set to 100.
    for (std::size_t at = lying.find(name); at != std::string::npos;
         at = lying.find(name, at + 1)) {
        if (at >= 30 && lying.compare(at - 30, 4, "PK\x03\x04") == 0)
            putU32(lying, at - 30 + 22, 100);
        if (at >= 46 && lying.compare(at - 46, 4, "PK\x01\x02") == 0)
            putU32(lying, at - 46 + 24, 100);
    }
    ASSERT_TRUE(xlsx::Workbook::open(lying, workbook, limit).ok);
    EXPECT_FALSE(workbook->readSheet(0, sheet).ok);
}

// Every workbook of the corpus reads, or fails as an encrypted one does.
TEST(XlsxReader, CorpusWorkbooks) {
    // QUILLFOLD_CORPUS_DIR comes from the build. The assertion stops a missing folder from passing
    // with nothing read.
    const std::filesystem::path folder = std::filesystem::path(QUILLFOLD_CORPUS_DIR) / "xlsx";
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    int read = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".xlsx") continue;
        SCOPED_TRACE(entry.path().filename().string());
        const std::string bytes = readWholeFile(entry.path());
        Status status = readAll(bytes);
        // This file must fail as something other than a zip, and workbookOpenProblem, given its
        // bytes and the failed status, must classify it as encrypted.
        if (entry.path().filename() == "encrypted_password_protected.xlsx") {
            EXPECT_FALSE(status.ok);
            EXPECT_NE(status.message.find("Not a zip-based workbook"), std::string::npos);
            EXPECT_EQ(workbookOpenProblem(bytes, status), ImportProblem::encrypted);
            continue;
        }
        EXPECT_TRUE(status.ok) << status.message;
        ++read;
    }
    // Requires at least one readable .xlsx, so an empty corpus does not pass.
    EXPECT_GT(read, 0);
}

TEST(XlsxReader, CorpusCells) {
    const std::filesystem::path folder = std::filesystem::path(QUILLFOLD_CORPUS_DIR) / "xlsx";
    // Each case lists one rendered string per sheet, in workbook order, so a different number of
    // sheets also fails the comparison.
    struct Case {
        const char* file;
        std::vector<std::string> sheets;  // the cells of each sheet
    } cases[] = {
        // Under the titles "hello world" and "string": a value of each kind and its name.
        {"excel_mac2008_celltypes_1904.xlsx",
         {"A1:t=hello world B1:t=string A2:t=日本語 B2:t=string A3:i=12345 B3:t=int "
          "A4:r=1.024 B4:t=float A5:t=2015-01-01 B5:t=date A6:b=true B6:t=bool "
          "A7:f=10+20 B7:t=formula A8:t=#DIV/0! B8:t=error"}},
        {"libreoffice64_empty_cells.xlsx",
         {"B1:t=B1 C1:t=C1 D1:t=D1 A2:t=A2 C2:t=C2 D2:t=D2 A3:t=A3 B3:t=B3 D3:t=D3 A4:t=A4 "
          "B4:t=B4 C4:t=C4"}},
        {"libreoffice74_dates_durations.xlsx",
         {"A1:t=2021-01-01 B1:i=15 A2:t=2021-01-02 B2:i=16 A3:t=255:10:10 B3:i=17"}},
        {"excel_mac2008_empty_rows_cols_3sheets.xlsx",
         {"A3:t=A3 B3:t=B3 A4:t=A4 B4:t=B4", "C1:t=C1 D1:t=D1 C2:t=C2 D2:t=D2",
          "C3:t=C3 D3:t=D3 C4:t=C4 D4:t=D4"}},
        {"tencent_office_x_prefix.xlsx",
         {"A1:t=w B1:t=w C1:t=w D1:t=w E1:t=w F1:t=w G1:t=w H1:t=w I1:t=w J1:t=w K1:t=w L1:t=w "
          "M1:t=w A2:t=w B2:t=w E2:t=w F2:t=w G2:t=w H2:t=w I2:t=w J2:t=w L2:t=w"}},
        {"apple_numbers_export_chinese.xlsx", {"A1:t=编号"}},
        {"wps_office_chinese_sparse_rows.xlsx", {"A1:t=编号 A3:t=编号 C5:t=编号"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string bytes = readWholeFile(folder / c.file);
        std::vector<std::string> cells;
        for (const xlsx::Sheet& sheet : readOk(bytes).sheets) cells.push_back(cellsOf(sheet));
        EXPECT_EQ(cells, c.sheets);
    }

    // Sheet order comes from the workbook, not from the part names.
    EXPECT_EQ(readOk(readWholeFile(folder / "libreoffice_4sheets_reordered.xlsx")).names,
              (std::vector<std::string>{"b", "e", "d", "a"}));

    // Strict namespaces read like the usual ones: 75 rows under the titles.
    const std::string strictBytes = readWholeFile(folder / "excel_strict_ooxml.xlsx");
    const WorkbookCells strict = readOk(strictBytes);
    const auto ml = std::find(strict.names.begin(), strict.names.end(), "ml_out");
    ASSERT_NE(ml, strict.names.end());
    const xlsx::Sheet& sheet =
        strict.sheets.at(static_cast<std::size_t>(ml - strict.names.begin()));
    ASSERT_FALSE(sheet.cells.empty());
    // Cells are sorted by row, so the last cell is on row 76: the title row plus 75 rows.
    EXPECT_EQ(sheet.cells.back().row, 76U);
}

TEST(XlsxReader, CarriageReturnEscapeInSharedString) {
    const std::filesystem::path file =
        std::filesystem::path(QUILLFOLD_CORPUS_DIR) / "xlsx" / "excel2016_x000D_escape.xlsx";
    const std::string bytes = readWholeFile(file);
    std::unique_ptr<xlsx::Workbook> workbook;
    ASSERT_TRUE(xlsx::Workbook::open(bytes, workbook).ok);
    xlsx::Sheet sheet;
    ASSERT_TRUE(workbook->readSheet(0, sheet).ok);
    ASSERT_EQ(sheet.cells.size(), 1u);
    // The escape becomes a real carriage return, so the value holds \r\n.
    EXPECT_EQ(sheet.cells[0].cell.textValue(), "ABC\r\nDEF");
}

TEST(XlsxReader, RealText) {
    struct Case {
        double value;
        const char* expected;
    } cases[] = {
        {1.5, "1.5"},    {912345678, "912345678.0"},
        {-2, "-2.0"},    {0, "0.0"},
        {0.1, "0.1"},    {1e20, "100000000000000000000.0"},
        {1e21, "1e+21"}, {1.5e-7, "0.00000015"},
        {1e-8, "1e-08"}, {1.024, "1.024"},
    };
    for (const Case& c : cases) EXPECT_EQ(xlsx::realText(c.value), c.expected) << c.value;
}

// Sheet names are unique in a sound workbook; a repeated one is listed as often as it comes,
// each with its own cells.
TEST(XlsxReader, RepeatedSheetName) {
    const std::string ns = kMainNamespace;
    // Each sheet has its own title, t1 to t3, in A1 and its own number in A2, so the rendered
    // cells show which part was read for each name.
    const auto sheet = [&](const std::string& title, const std::string& value) {
        return "<worksheet xmlns=\"" + ns +
               "\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + title +
               "</t></is></c></row><row r=\"2\"><c r=\"A2\"><v>" + value +
               "</v></c></row></sheetData></worksheet>";
    };
    std::string workbook = "<workbook xmlns=\"" + ns +
                           "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                           "relationships\"><sheets>";
    std::string rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    const char* names[] = {"A", "B", "A"};
    std::vector<std::pair<std::string, std::string>> parts;
    for (int i = 1; i <= 3; ++i) {
        const std::string n = std::to_string(i);
        workbook += "<sheet name=\"" + std::string(names[i - 1]) + "\" sheetId=\"" + n +
                    "\" r:id=\"rId" + n + "\"/>";
        // Type holds only "worksheet" rather than a full relationship URI, and the targets are
        // named s1 to s3. The sheets still read, as the expectations show.
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"worksheet\" Target=\"worksheets/s" + n +
                ".xml\"/>";
        parts.emplace_back("xl/worksheets/s" + n + ".xml", sheet("t" + n, n));
    }
    // The sheets are stored before the workbook and relationships parts, so the zip order differs
    // from HandWorkbook's.
    parts.emplace_back("xl/workbook.xml", workbook + "</sheets></workbook>");
    parts.emplace_back("xl/_rels/workbook.xml.rels", rels + "</Relationships>");
    const std::string bytes = zipEntries(parts);
    const WorkbookCells read = readOk(bytes);
    EXPECT_EQ(read.names, (std::vector<std::string>{"A", "B", "A"}));
    ASSERT_EQ(read.sheets.size(), 3U);
    EXPECT_EQ(cellsOf(read.sheets[0]), "A1:t=t1 A2:i=1");
    // The two sheets named A keep their own cells, t1 and t3.
    EXPECT_EQ(cellsOf(read.sheets[2]), "A1:t=t3 A2:i=3");
}

// Damaged XML inside a sound zip: every variant reads or fails with a message, and never
// crashes (the sanitizer build runs this as well).
TEST(XlsxReader, DamagedPartsOfRealWorkbooksFailCleanly) {
    const std::filesystem::path folder = std::filesystem::path(QUILLFOLD_CORPUS_DIR) / "xlsx";
    const char* files[] = {"excel_mac2008_celltypes_1904.xlsx", "google_sheets_export.xlsx",
                           "libreoffice41_numbers_formulas.xlsx", "tencent_office_x_prefix.xlsx"};
    const char* damages[] = {"<",    ">",  "&",   "\"",   "/",
                             "\xFF", "&#", "]]>", "<!--", "<c r=\"ZZZZ9\">"};
    log::Capture quiet;
    for (const char* file : files) {
        const auto entries = unzipEntries(readWholeFile(folder / file));
        for (std::size_t part = 0; part < entries.size(); ++part) {
            const std::string& name = entries[part].first;
            // Only XML and relationship parts under xl/ are damaged, and theme parts are left
            // alone.
            if (!name.starts_with("xl/") || name.starts_with("xl/theme/") ||
                !(name.ends_with(".xml") || name.ends_with(".rels"))) {
                continue;
            }
            const std::string& xml = entries[part].second;
            for (std::size_t step = 1; step <= 8; ++step) {
                // Eight cut points at ninths of the part's size: for 900 bytes, 100, 200 and so on
                // up to 800. Each cut gives the part truncated there, plus one variant per damage
                // string replacing the byte at the cut, eleven variants in all.
                const std::size_t at = xml.size() * step / 9;
                std::vector<std::string> variants = {xml.substr(0, at)};
                for (const char* damage : damages) {
                    variants.push_back(xml.substr(0, at) + damage + xml.substr(at + 1));
                }
                for (const std::string& variant : variants) {
                    auto damaged = entries;
                    damaged[part].second = variant;
                    const Status status = readAll(zipEntries(damaged));
                    // A read may succeed because some damage leaves valid XML. Only a failure
                    // without a message counts against the reader.
                    if (!status.ok) {
                        EXPECT_FALSE(status.message.empty());
                    }
                }
            }
        }
    }
}

// The fixtures the workbook fuzzing starts from, so that it reaches the reader's limits: a
// sheet entry claiming 2 GiB in its zip headers is refused before anything is inflated, a
// reference beyond the last row is refused, and the last column is read like any other.
TEST(XlsxReader, ResourceLimitFixtures) {
    const std::filesystem::path data(QUILLFOLD_TEST_DATA_DIR);
    struct Case {
        const char* file;
        const char* message;
    };
    // Each fixture is checked by a part of its message: the zip bomb must be refused for its size,
    // and the huge reference for its row.
    for (const Case& c : {Case{"workbook_zip_bomb.xlsx", "too large"},
                          Case{"workbook_huge_reference.xlsx", "beyond the last row"}}) {
        const Status status = readAll(readWholeFile(data / c.file));
        EXPECT_FALSE(status.ok) << c.file;
        EXPECT_NE(status.message.find(c.message), std::string::npos)
            << c.file << ": " << status.message;
    }
    const std::string far = readWholeFile(data / "workbook_far_reference.xlsx");
    const WorkbookCells read = readOk(far);
    ASSERT_EQ(read.sheets.size(), 1U);
    // XFD is the last column, and the cells there read like any other.
    EXPECT_EQ(cellsOf(read.sheets[0]), "A1:t=Name XFD1:t=Far A2:t=Ann XFD2:i=7");
}

}  // namespace
}  // namespace qf
