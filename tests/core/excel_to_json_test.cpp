/*
 * Checks that converting workbook bytes gives a JSON text with one member per sheet, each an array
 * of row objects keyed by the texts of that sheet's first row. Packages come from fixtures. Some
 * are written from cell values by a real writer (xlsxSheet1, xlsxWithSheets), and others are built
 * part by part (HandWorkbook, zipEntries). A few tests open xlsx::Workbook directly to look at
 * parsed cells or its size limit. Failure tests require a not-ok status, no text, and a known
 * phrase in the message or the captured log. Corpus tests read real files from a folder fixed at
 * build time.
 */
#include "spreadsheet/excel_to_json.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "log.h"
#include "spreadsheet/xlsx_reader.h"
#include "workbook_fixtures.h"

namespace qf {
namespace {

using namespace qf::testing_fixtures;

std::string convertOk(const std::string& bytes) {
    const ExcelToJson::Result result = ExcelToJson().convert(bytes);
    EXPECT_TRUE(result.status.ok) << result.status.message;
    EXPECT_TRUE(result.text.has_value());
    return result.text.value_or("<none>");
}

const Value E;  // an empty cell
// Builds the value from a std::string rather than the raw pointer, so each table cell states its
// kind in a few letters.
Value S(const char* text) { return std::string(text); }
Value N(double number) { return number; }

// A missing input (nullopt) is not an error: the status is ok and there is no text. An empty byte
// string, by contrast, fails in BadInputFailsCleanly.
TEST(ExcelToJson, NoBytesGiveNone) {
    const ExcelToJson::Result result = ExcelToJson().convert(std::nullopt);
    EXPECT_TRUE(result.status.ok);
    EXPECT_FALSE(result.text.has_value());
}

// Table text of workbooks written by a real writer.
TEST(ExcelToJson, MemberRules) {
    // The first row of rows is the title row of Sheet1. Expected is the whole text, compared byte
    // for byte, so member order and the spelling of numbers both count.
    struct Case {
        const char* what;
        Rows rows;
        const char* expected;
    } cases[] = {
        {"titles key the members; an empty cell gives no member",
         {{S("名字"), S("手機")}, {S("A"), N(123)}, {S("B"), E}},
         R"({"Sheet1":[{"名字":"A","手機":123},{"名字":"B"}]})"},
        {"a header row only gives an empty array", {{S("名字"), S("手機")}}, R"({"Sheet1":[]})"},
        {"a sheet without cells gives an empty array", {}, R"({"Sheet1":[]})"},
        {"an empty row between data rows gives an empty object; none after the last",
         {{S("a")}, {N(1)}, {}, {N(3)}, {}, {}},
         R"({"Sheet1":[{"a":1},{},{"a":3}]})"},
        {"a row with a value only in an untitled column still counts",
         {{S("a")}, {N(1)}, {}, {E, S("x")}},
         R"({"Sheet1":[{"a":1},{},{}]})"},
        {"an empty first row: no titles, every data row is an empty object",
         {{}, {S("x"), N(1)}, {N(2)}},
         R"({"Sheet1":[{},{}]})"},
        {"a blank header cell leaves its column out, the others keep their titles",
         {{S("a"), E, S("c")}, {N(1), N(2), N(3)}},
         R"({"Sheet1":[{"a":1,"c":3}]})"},
        {"columns titled alike: the right-most value wins, at the first one's place",
         {{S("a"), S("b"), S("a")}, {N(1), N(2), N(3)}, {N(1), N(2), E}, {E, N(2), N(3)}},
         R"({"Sheet1":[{"a":3,"b":2},{"a":1,"b":2},{"b":2,"a":3}]})"},
        {"the texts true and false become booleans, other cases stay strings",
         {{S("t")}, {S("true")}, {S("false")}, {S("TRUE")}, {S("False")}},
         R"({"Sheet1":[{"t":true},{"t":false},{"t":"TRUE"},{"t":"False"}]})"},
        {"boolean cells",
         {{S("b")}, {Bool{true}}, {Bool{false}}},
         R"({"Sheet1":[{"b":true},{"b":false}]})"},
        {"a formula gives its text, not its result",
         {{S("sum"), S("x")}, {Formula{"=SUM(B2:B3)"}, N(2)}},
         R"j({"Sheet1":[{"sum":"SUM(B2:B3)","x":2}]})j"},
        {"numbers: whole ones are integers, others and exponent forms are reals",
         {{S("n")}, {N(912345678)}, {N(-3)}, {N(1.5)}, {N(1e20)}},
         R"({"Sheet1":[{"n":912345678},{"n":-3},{"n":1.5},{"n":1e+20}]})"},
        {"text forms of titles",
         {{N(2024), N(1.5), N(1e20), Bool{true}, Formula{"=1+2"}, S("名字")},
          {N(1), N(2), N(3), N(4), N(5), N(6)}},
         R"({"Sheet1":[{"2024":1,"1.5":2,"100000000000000000000.0":3,"true":4,"1+2":5,"名字":6}]})"},
    };
    // Each case becomes its own one-sheet workbook. The trace label names the case in any failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(convertOk(xlsxSheet1(c.rows)), c.expected);
    }
}

// Each sheet takes its titles from its own first row, sheets keep the workbook's order, and a
// sheet without cells still appears, as an empty array.
TEST(ExcelToJson, SheetsInWorkbookOrderEachWithItsOwnTitles) {
    const std::string bytes = xlsxWithSheets({
        {"People", {{S("名字")}, {S("A")}}},
        {"Sheet1", {{S("手機"), S("x")}, {N(1), N(2)}}},
        {"Empty", {}},
    });
    EXPECT_EQ(convertOk(bytes),
              R"({"People":[{"名字":"A"}],"Sheet1":[{"手機":1,"x":2}],"Empty":[]})");
}

// Hand-made packages show how stored cells are read.
TEST(ExcelToJson, StoredCellForms) {
    // The s attribute of a cell indexes cellXfs, and that entry picks a numFmtId. The cases below
    // use s="1" for built-in 14 (date), "2" for 22 (date and time), "3" for 21 (time), and "4" to
    // "8" for the custom formats 164 to 168 declared here.
    const std::string styles =
        R"(<numFmts><numFmt numFmtId="164" formatCode="yyyy\-mm\-dd"/>)"
        R"(<numFmt numFmtId="165" formatCode="[h]:mm:ss"/>)"
        R"(<numFmt numFmtId="166" formatCode="0.00&quot;d&quot;"/>)"
        R"(<numFmt numFmtId="167" formatCode="[Red]0.00"/>)"
        R"(<numFmt numFmtId="168" formatCode="h:mm AM/PM"/></numFmts>)"
        R"(<cellXfs><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="22"/><xf numFmtId="21"/>)"
        R"(<xf numFmtId="164"/><xf numFmtId="165"/><xf numFmtId="166"/><xf numFmtId="167"/>)"
        R"(<xf numFmtId="168"/></cellXfs>)";
    // An empty sharedStrings means the package gets no shared strings and the title is written
    // inline. A non-empty one must start with the title "v" as item 0, so the case's cell uses
    // index 1.
    struct Case {
        const char* what;
        std::string data;  // the cell of row 2 under the title "v"
        const char* sharedStrings;
        const char* workbookPr;
        const char* expected;  // the row object
    } cases[] = {
        {"an integer", R"(<c r="A2"><v>12</v></c>)", "", "", R"({"v":12})"},
        {"a signed integer", R"(<c r="A2"><v>+7</v></c>)", "", "", R"({"v":7})"},
        {"a decimal point makes a real", R"(<c r="A2"><v>1.50</v></c>)", "", "", R"({"v":1.5})"},
        {"an exponent makes a real", R"(<c r="A2"><v>9.12345678E+8</v></c>)", "", "",
         R"({"v":912345678.0})"},
        {"an integer beyond 64 bits is a real", R"(<c r="A2"><v>123456789012345678901</v></c>)", "",
         "", R"({"v":1.2345678901234568e+20})"},
        {"shared string with rich-text runs, without the phonetic guide",
         R"(<c r="A2" t="s"><v>1</v></c>)",
         "<si><t>v</t></si><si><r><t>名</t></r><r><rPr><b/></rPr><t>字</t></r>"
         "<rPh sb=\"0\" eb=\"1\"><t>めい</t></rPh></si>",
         "", R"({"v":"名字"})"},
        {"escaped characters in shared strings", R"(<c r="A2" t="s"><v>1</v></c>)",
         "<si><t>v</t></si><si><t>A_x000D_B _x005F_x000D_ _x00e9_</t></si>", "",
         R"({"v":"A\rB _x000D_ é"})"},
        {"whitespace-only text is kept", R"(<c r="A2" t="s"><v>1</v></c>)",
         "<si><t>v</t></si><si><t xml:space=\"preserve\"> </t></si>", "", R"({"v":" "})"},
        {"an empty shared string is an empty cell", R"(<c r="A2" t="s"><v>1</v></c>)",
         "<si><t>v</t></si><si><t/></si>", "", ""},
        {"inline string", R"(<c r="A2" t="inlineStr"><is> <t>in</t> <r><t>line</t></r></is></c>)",
         "", "", R"({"v":"inline"})"},
        {"formula with a text result", R"(<c r="A2" t="str"><f>A1&amp;"x"</f><v>vx</v></c>)", "",
         "", R"({"v":"vx"})"},
        {"formula with a boolean result", R"(<c r="A2" t="b"><f>1=1</f><v>1</v></c>)", "", "",
         R"({"v":true})"},
        {"formula with an error result", R"(<c r="A2" t="e"><f>1/0</f><v>#DIV/0!</v></c>)", "", "",
         R"({"v":"#DIV/0!"})"},
        {"formula with a number result gives its text, without a leading =",
         R"(<c r="A2"><f>=SUM(1,2)</f><v>3</v></c>)", "", "", R"j({"v":"SUM(1,2)"})j"},
        {"a cell sharing a formula stored elsewhere gives its value",
         R"(<c r="A2"><f t="shared" si="0"/><v>4</v></c>)", "", "", R"({"v":4})"},
        {"an ISO date cell", R"(<c r="A2" t="d"><v>2021-01-01T10:10:10</v></c>)", "", "",
         R"({"v":"2021-01-01T10:10:10"})"},
        {"built-in date format", R"(<c r="A2" s="1"><v>45358</v></c>)", "", "",
         R"({"v":"2024-03-07"})"},
        {"built-in date and time format", R"(<c r="A2" s="2"><v>45358.378483796296</v></c>)", "",
         "", R"({"v":"2024-03-07T09:05:01"})"},
        {"built-in time format", R"(<c r="A2" s="3"><v>0.378483796296</v></c>)", "", "",
         R"({"v":"09:05:01"})"},
        {"custom date format", R"(<c r="A2" s="4"><v>45358</v></c>)", "", "",
         R"({"v":"2024-03-07"})"},
        {"elapsed time", R"(<c r="A2" s="5"><v>1.5</v></c>)", "", "", R"({"v":"36:00:00"})"},
        {"a quoted d is no date", R"(<c r="A2" s="6"><v>2.5</v></c>)", "", "", R"({"v":2.5})"},
        {"a colour in brackets is no date", R"(<c r="A2" s="7"><v>2</v></c>)", "", "",
         R"({"v":2})"},
        {"the minutes of a time format", R"(<c r="A2" s="8"><v>0.75</v></c>)", "", "",
         R"({"v":"18:00:00"})"},
        {"1904 date system", R"(<c r="A2" s="1"><v>43896</v></c>)", "", R"(date1904="1")",
         R"({"v":"2024-03-07"})"},
        {"the day the 1900 date system invents", R"(<c r="A2" s="1"><v>60</v></c>)", "", "",
         R"({"v":"1900-02-29"})"},
        {"a style index beyond the styles is no date", R"(<c r="A2" s="99"><v>5</v></c>)", "", "",
         R"({"v":5})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HandWorkbook book;
        // The choice of title form follows from whether the case supplies shared strings, because
        // an index into a missing table would fail the conversion.
        const bool sharedTitle = *c.sharedStrings != '\0';
        // Row 1 holds only the title "v" at A1, and row 2 holds only the case's cell, so the
        // result has at most one row object.
        book.sheetData = std::string("<row r=\"1\">") +
                         (sharedTitle ? R"(<c r="A1" t="s"><v>0</v></c>)"
                                      : R"(<c r="A1" t="inlineStr"><is><t>v</t></is></c>)") +
                         "</row><row r=\"2\">" + c.data + "</row>";
        book.sharedStrings = c.sharedStrings;
        book.styles = styles;
        // workbookPr carries date1904. Under it the serial 43896 reaches the same day that 45358
        // reaches in the 1900 system, 1462 days apart. Time cases work the same way:
        // 0.378483796296 × 86400 ≈ 32701 s, which is 09:05:01.
        book.workbookPr = c.workbookPr;
        // An expected row of "" means that the row holds no value and gives no object.
        EXPECT_EQ(convertOk(book.bytes()), std::string(R"({"Sheet1":[)") + c.expected + "]}");
    }
}

// Cells without r take the next column after the previous cell in their row, and rows without r
// take the next row number. Rows and cells written out of order come out sorted: row 3 (9) before
// row 4, and in row 4 A (3) before B (4).
TEST(ExcelToJson, CellsWithoutReferencesAndOutOfOrder) {
    HandWorkbook book;
    book.sheetData =
        R"(<row><c t="inlineStr"><is><t>a</t></is></c><c t="inlineStr"><is><t>b</t></is></c></row>)"
        R"(<row><c><v>1</v></c><c><v>2</v></c></row>)"
        R"(<row r="4"><c r="B4"><v>4</v></c><c r="A4"><v>3</v></c></row>)"
        R"(<row r="3"><c r="A3"><v>9</v></c></row>)";
    EXPECT_EQ(convertOk(book.bytes()), R"({"Sheet1":[{"a":1,"b":2},{"a":9},{"a":3,"b":4}]})");
}

// The renamed part is reached only through the workbook's relationship. Its title is "1" because
// the number in A1 becomes title text.
TEST(ExcelToJson, SheetPartsFoundThroughRelationships) {
    HandWorkbook book;
    book.sheetData =
        R"(<row r="1"><c r="A1"><v>1</v></c></row><row r="2"><c r="A2"><v>2</v></c></row>)";
    auto parts = book.parts();
    // An absolute target to a part under an unusual name.
    for (auto& [name, data] : parts) {
        if (name == "xl/worksheets/sheet1.xml") name = "xl/sheets/people.xml";
        if (name == "xl/_rels/workbook.xml.rels") {
            // 21 is the length of "worksheets/sheet1.xml". The relative target is swapped for an
            // absolute one starting at the package root.
            data.replace(data.find("worksheets/sheet1.xml"), 21, "/xl/sheets/people.xml");
        }
    }
    EXPECT_EQ(convertOk(zipEntries(parts)), R"({"Sheet1":[{"1":2}]})");

    // A sheet whose part is missing is present with no rows.
    parts.erase(
        std::remove_if(parts.begin(), parts.end(),
                       [](const auto& part) { return part.first == "xl/sheets/people.xml"; }),
        parts.end());
    EXPECT_EQ(convertOk(zipEntries(parts)), R"({"Sheet1":[]})");
}

// A far cell costs one cell in memory; the rows in between are empty objects in the text.
TEST(ExcelToJson, FarCellIsReadSparsely) {
    HandWorkbook book;
    book.sheetData = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>名字</t></is></c></row>)"
                     R"(<row r="1048576"><c r="XFD1048576"><v>1</v></c></row>)";
    const std::string bytes = book.bytes();

    // The reader stores only the cells it found: the title and the one at XFD1048576, not a grid
    // of a million rows.
    std::unique_ptr<xlsx::Workbook> workbook;
    ASSERT_TRUE(xlsx::Workbook::open(bytes, workbook).ok);
    xlsx::Sheet sheet;
    ASSERT_TRUE(workbook->readSheet(0, sheet).ok);
    EXPECT_EQ(sheet.cells.size(), 2u);

    const std::string text = convertOk(bytes);
    // Row 2 gives the first {}, and each later row through kMaxRows adds ",{}". The last row is {}
    // as well, because its only value sits in an untitled column.
    std::string expected = R"({"Sheet1":[{})";
    for (std::uint32_t row = 3; row <= xlsx::kMaxRows; ++row) expected += ",{}";
    expected += "]}";
    EXPECT_EQ(text, expected);
}

// Replaces only the first match. When from is absent, the text comes back unchanged.
std::string replaceOnce(std::string text, std::string_view from, std::string_view to) {
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Overwrites the 4-byte little-endian field at offset.
void putU32(std::string& bytes, std::size_t offset, std::uint32_t value) {
    // Least significant byte first: for example, 100 becomes the bytes 0x64, 0, 0, 0.
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

TEST(ExcelToJson, BadInputFailsCleanly) {
    HandWorkbook good;
    good.sheetData =
        R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row><row r="2"><c r="A2"><v>1</v></c></row>)";
    good.sharedStrings = "<si><t>a</t></si>";
    const std::string goodBytes = good.bytes();
    // The unchanged package must convert, so in each case below the failure comes from the one
    // change that case makes.
    ASSERT_EQ(convertOk(goodBytes), R"({"Sheet1":[{"a":1}]})");

    // Copies the good package with other sheet XML and zips it again.
    const auto withSheet = [&](std::string sheetData) {
        HandWorkbook book = good;
        book.sheetData = std::move(sheetData);
        return book.bytes();
    };
    // Swaps the data of the part named partName. A name that matches no part leaves the package as
    // it was.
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

    // find("") returns 0, so a case with an empty message checks only that the conversion fails
    // and yields no text.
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
    // Collects the log lines these failures write; their contents are not checked here.
    log::Capture quiet;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ExcelToJson::Result result = ExcelToJson().convert(c.bytes);
        EXPECT_FALSE(result.status.ok);
        EXPECT_FALSE(result.text.has_value());
        EXPECT_NE(result.status.message.find(c.message), std::string::npos)
            << result.status.message;
    }
}

// parts[0] is the workbook part. With its only sheet entry removed, the message is compared whole,
// including its leading and trailing newline.
TEST(ExcelToJson, WorkbookWithoutSheetsIsDamaged) {
    HandWorkbook book;
    auto parts = book.parts();
    parts[0].second =
        replaceOnce(parts[0].second, R"(<sheet name="Sheet1" sheetId="1" r:id="rId1"/>)", "");
    const ExcelToJson::Result result = ExcelToJson().convert(zipEntries(parts));
    EXPECT_FALSE(result.status.ok);
    EXPECT_EQ(result.status.message, "\nDamaged Excel file: Corrupted Excel file.\n");
}

// Index 7 points into an empty shared-string table. The reason must reach the log, not only the
// status.
TEST(ExcelToJson, FailureReadingRowsIsLogged) {
    HandWorkbook book;
    book.sheetData = R"(<row r="1"><c r="A1" t="s"><v>7</v></c></row>)";
    log::Capture capture;
    const ExcelToJson::Result result = ExcelToJson().convert(book.bytes());
    EXPECT_FALSE(result.status.ok);
    EXPECT_TRUE(capture.contains("Shared string index out of range")) << result.status.message;
}

// Rows are added until the sheet XML reaches 2 MiB (2u << 20), twice the 1 MiB limit given to
// open. open still succeeds, because the size is checked when the sheet is read; the read then
// fails and leaves the sheet empty.
TEST(ExcelToJson, OversizedPartsAreRefused) {
    HandWorkbook book;
    std::string rows;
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
    const Status declared = workbook->readSheet(0, sheet);
    EXPECT_FALSE(declared.ok);
    EXPECT_NE(declared.message.find("too large"), std::string::npos) << declared.message;
    EXPECT_TRUE(sheet.cells.empty());

    // The same part claiming a small size in both zip headers: inflating stops all the same.
    std::string lying = bytes;
    const std::string name = "xl/worksheets/sheet1.xml";
    // In the zip format the entry name follows a 30-byte local header, whose uncompressed-size
    // field is at offset 22. It also follows a 46-byte central directory header, where that field
    // is at offset 24. Each signature check confirms which header precedes this occurrence.
    for (std::size_t at = lying.find(name); at != std::string::npos;
         at = lying.find(name, at + 1)) {
        if (at >= 30 && lying.compare(at - 30, 4, "PK\x03\x04") == 0)
            putU32(lying, at - 30 + 22, 100);
        if (at >= 46 && lying.compare(at - 46, 4, "PK\x01\x02") == 0)
            putU32(lying, at - 46 + 24, 100);
    }
    ASSERT_TRUE(xlsx::Workbook::open(lying, workbook, limit).ok);
    // Both headers now claim 100 bytes, yet the read still fails. The limit therefore holds while
    // inflating, not only against the declared sizes.
    EXPECT_FALSE(workbook->readSheet(0, sheet).ok);
}

// Every workbook of the corpus converts or fails with a clear message.
TEST(ExcelToJson, CorpusWorkbooks) {
    const std::filesystem::path folder = std::filesystem::path(QUILLFOLD_CORPUS_DIR) / "xlsx";
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    int converted = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".xlsx") continue;
        SCOPED_TRACE(entry.path().filename().string());
        const ExcelToJson::Result result = ExcelToJson().convert(readWholeFile(entry.path()));
        if (entry.path().filename() == "encrypted_password_protected.xlsx") {
            EXPECT_FALSE(result.status.ok);
            EXPECT_NE(result.status.message.find("Not a zip-based workbook"), std::string::npos);
            EXPECT_EQ(result.problem, ImportProblem::encrypted);
            continue;
        }
        ASSERT_TRUE(result.status.ok) << result.status.message;
        ASSERT_TRUE(result.text.has_value());
        EXPECT_TRUE(nlohmann::ordered_json::accept(*result.text));
        ++converted;
    }
    // Fails when the folder held no convertible .xlsx files, so an empty folder does not pass
    // silently.
    EXPECT_GT(converted, 0);
}

TEST(ExcelToJson, CorpusTableTexts) {
    const std::filesystem::path folder = std::filesystem::path(QUILLFOLD_CORPUS_DIR) / "xlsx";
    struct Case {
        const char* file;
        const char* expected;
    } cases[] = {
        {"excel_mac2008_celltypes_1904.xlsx",
         R"({"Sheet1":[{"hello world":"日本語","string":"string"},{"hello world":12345,"string":"int"},)"
         R"({"hello world":1.024,"string":"float"},{"hello world":"2015-01-01","string":"date"},)"
         R"({"hello world":true,"string":"bool"},{"hello world":"10+20","string":"formula"},)"
         R"({"hello world":"#DIV/0!","string":"error"}]})"},
        {"libreoffice64_empty_cells.xlsx",
         R"({"Sheet1":[{"C1":"C2","D1":"D2"},{"B1":"B3","D1":"D3"},{"B1":"B4","C1":"C4"}]})"},
        {"libreoffice74_dates_durations.xlsx",
         R"({"Sheet1":[{"2021-01-01":"2021-01-02","15":16},{"2021-01-01":"255:10:10","15":17}]})"},
        {"excel_mac2008_empty_rows_cols_3sheets.xlsx",
         R"({"EmptyRows":[{},{},{}],"EmptyCols":[{"C1":"C2","D1":"D2"}],"EmptyRowsAndCols":[{},{},{}]})"},
        {"tencent_office_x_prefix.xlsx", R"({"Sheet1":[{"w":"w"}]})"},
        {"apple_numbers_export_chinese.xlsx", R"({"主动技能":[]})"},
        {"wps_office_chinese_sparse_rows.xlsx", R"({"Sheet1":[{},{"编号":"编号"},{},{}]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(convertOk(readWholeFile(folder / c.file)), c.expected);
    }

    // Sheet order comes from the workbook, not from the part names.
    const std::string reordered =
        convertOk(readWholeFile(folder / "libreoffice_4sheets_reordered.xlsx"));
    // ordered_json keeps members in text order, so the sheet names come out as the converter wrote
    // them.
    const nlohmann::ordered_json table = nlohmann::ordered_json::parse(reordered);
    std::vector<std::string> names;
    for (const auto& [name, rows] : table.items()) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"b", "e", "d", "a"}));

    // Strict namespaces read like the usual ones.
    const std::string strict = convertOk(readWholeFile(folder / "excel_strict_ooxml.xlsx"));
    // The ml_out sheet of the strict-namespace file must yield 75 row objects.
    EXPECT_EQ(nlohmann::ordered_json::parse(strict)["ml_out"].size(), 75u);
}

// The shared string holds an _x000D_ escape before a line break; decoding gives "\r\n" between the
// two words. The sheet has exactly one cell.
TEST(XlsxReader, CarriageReturnEscapeInSharedString) {
    const std::filesystem::path file =
        std::filesystem::path(QUILLFOLD_CORPUS_DIR) / "xlsx" / "excel2016_x000D_escape.xlsx";
    const std::string bytes = readWholeFile(file);
    std::unique_ptr<xlsx::Workbook> workbook;
    ASSERT_TRUE(xlsx::Workbook::open(bytes, workbook).ok);
    xlsx::Sheet sheet;
    ASSERT_TRUE(workbook->readSheet(0, sheet).ok);
    ASSERT_EQ(sheet.cells.size(), 1u);
    EXPECT_EQ(sheet.cells[0].cell.textValue(), "ABC\r\nDEF");
}

// From these cases, a whole real keeps ".0" (-2 gives "-2.0"), and plain digits last up to 1e20
// with 1e21 switching to exponent form. Small values stay plain down to 1.5e-7, while 1e-8 is
// written with a two-digit exponent.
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

}  // namespace
}  // namespace qf

namespace qf {
namespace {

using namespace qf::testing_fixtures;

// Sheet names are unique in a sound workbook; a repeated one keeps its first place and the
// rows of its last sheet, as setting a member of an object twice does.
TEST(ExcelToJson, RepeatedSheetName) {
    // Three sheets named A, B and A have titles t1 to t3 and values 1 to 3. A stays first but
    // holds the third sheet's row, and B follows with its own.
    const std::string ns = kMainNamespace;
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
    // Sheet i gets relationship rIdi and part xl/worksheets/si.xml, so the three sheets differ
    // only in name and content.
    const char* names[] = {"A", "B", "A"};
    std::vector<std::pair<std::string, std::string>> parts;
    for (int i = 1; i <= 3; ++i) {
        const std::string n = std::to_string(i);
        workbook += "<sheet name=\"" + std::string(names[i - 1]) + "\" sheetId=\"" + n +
                    "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"worksheet\" Target=\"worksheets/s" + n +
                ".xml\"/>";
        parts.emplace_back("xl/worksheets/s" + n + ".xml", sheet("t" + n, n));
    }
    parts.emplace_back("xl/workbook.xml", workbook + "</sheets></workbook>");
    parts.emplace_back("xl/_rels/workbook.xml.rels", rels + "</Relationships>");
    const ExcelToJson::Result result = ExcelToJson().convert(zipEntries(parts));
    ASSERT_TRUE(result.status.ok) << result.status.message;
    EXPECT_EQ(*result.text, R"({"A":[{"t3":3}],"B":[{"t2":2}]})");
}

}  // namespace
}  // namespace qf

namespace qf {
namespace {

using namespace qf::testing_fixtures;

// Damaged XML inside a sound zip: every variant converts or fails with a message, and never
// crashes (the sanitizer build runs this as well).
TEST(ExcelToJson, DamagedPartsOfRealWorkbooksFailCleanly) {
    // Only XML and relationship parts under xl/ are damaged; theme parts are skipped. Each part is
    // cut at eight points, at = size × step / 9. For a 900-byte part these are 100, 200 and so on
    // up to 800, which gives 88 conversions per part.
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
            if (!name.starts_with("xl/") || name.starts_with("xl/theme/") ||
                !(name.ends_with(".xml") || name.ends_with(".rels"))) {
                continue;
            }
            const std::string& xml = entries[part].second;
            for (std::size_t step = 1; step <= 8; ++step) {
                const std::size_t at = xml.size() * step / 9;
                std::vector<std::string> variants = {xml.substr(0, at)};
                for (const char* damage : damages) {
                    // Each damage string replaces the single character at at (substr(at + 1) skips
                    // it), while the first variant simply ends there.
                    variants.push_back(xml.substr(0, at) + damage + xml.substr(at + 1));
                }
                for (const std::string& variant : variants) {
                    auto damaged = entries;
                    damaged[part].second = variant;
                    const ExcelToJson::Result result = ExcelToJson().convert(zipEntries(damaged));
                    // An ok result must be valid JSON, and a failure must at least carry a
                    // message.
                    if (result.status.ok) {
                        ASSERT_TRUE(result.text.has_value());
                        EXPECT_TRUE(nlohmann::ordered_json::accept(*result.text))
                            << file << " " << entries[part].first << " at " << at;
                    } else {
                        EXPECT_FALSE(result.status.message.empty());
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace qf

namespace qf {
namespace {

using namespace qf::testing_fixtures;

// The table text repeats every title in every row, so a small file could ask for a huge
// text; it is refused once it would pass the limit, before the row that passes it is built.
TEST(ExcelToJson, TableTextBeyondTheLimitFails) {
    // Every row, the title row included, uses shared string 0, so each of the 39 row objects
    // repeats the 10,000-character text as key and value. That is about 20,000 characters per row
    // and well over 780,000 in all, against a limit of 262,144. The default converter must still
    // accept it.
    const std::string big(10'000, 'x');
    HandWorkbook book;
    book.sheetData = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>";
    for (int r = 2; r <= 40; ++r) {
        book.sheetData += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) +
                          "\" t=\"s\"><v>0</v></c></row>";
    }
    book.sharedStrings = "<si><t>" + big + "</t></si>";
    const std::size_t limit = 256 * 1024;
    EXPECT_TRUE(ExcelToJson().convert(book.bytes()).status.ok);

    // The refusal must show both in the status message and in the log.
    log::Capture capture;
    const ExcelToJson::Result result = ExcelToJson(limit).convert(book.bytes());
    EXPECT_FALSE(result.status.ok);
    EXPECT_NE(result.status.message.find("would pass"), std::string::npos);
    EXPECT_TRUE(capture.contains("would pass"));

    // Empty rows count as well.
    HandWorkbook far;
    // Rows 2 to 899,999 each add "{}," to the text, about 2.7 MB, so the empty rows alone pass the
    // 256 KiB limit.
    far.sheetData =
        R"(<row r="1"><c r="A1"><v>1</v></c></row><row r="900000"><c r="A900000"><v>1</v></c></row>)";
    EXPECT_FALSE(ExcelToJson(limit).convert(far.bytes()).status.ok);
}

}  // namespace
}  // namespace qf

namespace qf {
namespace {

using namespace qf::testing_fixtures;

// The fixtures the workbook fuzzing starts from, so that it reaches the reader's limits: a
// sheet entry claiming 2 GiB in its zip headers is refused before anything is inflated, a
// reference beyond the last row is refused, and the last column is read like any other.
TEST(ExcelToJson, ResourceLimitFixtures) {
    const std::filesystem::path data(QUILLFOLD_TEST_DATA_DIR);
    struct Case {
        const char* file;
        const char* logged;
    };
    // Each fixture must fail, and the captured log must name the reader's reason.
    for (const Case& c : {Case{"workbook_zip_bomb.xlsx", "too large"},
                          Case{"workbook_huge_reference.xlsx", "beyond the last row"}}) {
        log::Capture capture;
        const ExcelToJson::Result result = ExcelToJson().convert(readWholeFile(data / c.file));
        EXPECT_FALSE(result.status.ok) << c.file;
        EXPECT_TRUE(capture.contains(c.logged)) << c.file << ": " << result.status.message;
    }
    // The far fixture converts fully, its distant column read under its title like any other.
    EXPECT_EQ(convertOk(readWholeFile(data / "workbook_far_reference.xlsx")),
              R"({"Sheet1":[{"Name":"Ann","Far":7}]})");
}

}  // namespace
}  // namespace qf
