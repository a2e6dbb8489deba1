// The spreadsheet import of the contact document: rows of "Sheet1" to cards.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "../support/encode_text.h"
#include "../support/run_process.h"
#include "document/my_home_page_state.h"
#include "document/save_text.h"
#include "log.h"
#include "workbook_fixtures.h"

namespace qf {
namespace {

using namespace qf::testing_fixtures;

// E is a default-constructed Value that the row tables use as an empty cell. S and N wrap text and
// numbers, so each row literal reads like a line of the sheet.
const Value E;
Value S(const char* text) { return std::string(text); }
Value N(double number) { return number; }

// This is the text a row with no usable value turns into: each property line appears once and
// empty. The expected cards below are all this text with some lines swapped.
constexpr std::string_view kBareCard =
    "BEGIN:VCARD\n"
    "VERSION:2.1\n"
    "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;;;\n"
    "FN:\n"
    "TEL;CELL:\n"
    "TEL;WORK:\n"
    "TEL;HOME:\n"
    "ORG;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:\n"
    "ADR;HOME;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;;;;;\n"
    "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:\n"
    "END:VCARD\n";

// The bare card with some of its lines replaced: {old line, new line}.
std::string card(std::initializer_list<std::pair<std::string_view, std::string>> changes) {
    // Each pair is applied in turn to the text as it stands after the earlier pairs. Two pairs
    // naming the same old line therefore fail, because the first one has already replaced that
    // line.
    std::string text(kBareCard);
    for (const auto& [from, to] : changes) {
        // Searching with a newline on both sides matches only a whole line, so "TEL;CELL:" never
        // matches inside "TEL;CELL:1". The same rule means the first line, BEGIN:VCARD, cannot be
        // replaced.
        const std::size_t at = text.find("\n" + std::string(from) + "\n");
        // A line that is not found fails the test with that line in the message. The text is left
        // as it is for that pair, and the remaining pairs still apply.
        EXPECT_NE(at, std::string::npos) << from;
        // The replacement starts after the leading newline and covers only the old line's length.
        // For example, {kCell, "TEL;CELL:1"} overwrites the 9 characters of "TEL;CELL:". A new
        // line holding "\n" can add lines, as the second-mobile case does.
        if (at != std::string::npos) text.replace(at + 1, from.size(), to);
    }
    return text;
}

// These are the bare card's own lines, used as the "old line" half of card()'s pairs.
constexpr std::string_view kN = "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;;;";
constexpr std::string_view kFN = "FN:";
constexpr std::string_view kCell = "TEL;CELL:";
constexpr std::string_view kWork = "TEL;WORK:";
constexpr std::string_view kHome = "TEL;HOME:";
constexpr std::string_view kNote = "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:";

// The name goes in the second field of N. For example, "A" gives "...PRINTABLE:;A;;;", which keeps
// the five fields of the bare ";;;;".
std::string nameLine(const std::string& name) {
    return "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;" + name + ";;;";
}

// The title row picks the line for each column. The third row holds only a name and still makes a
// second card, appended after the first in row order. The numeric cell under 住家 is expected as
// "33334444", with no decimal part.
TEST(OpenExcel, FullRowFillsEveryLine) {
    MyHomePageState document;
    const std::string bytes = xlsxSheet1({
        {S("名字"), S("手機"), S("公司"), S("住家"), S("備註")},
        {S("王小明"), S("0912345678"), S("02-1234"), N(33334444), S("朋友")},
        {S("B")},
    });
    // Importing through the document first means a failed import stops the test before the text
    // comparison.
    ASSERT_TRUE(document.openExcel(bytes).ok);
    EXPECT_EQ(importedText(bytes), card({{kN, nameLine("王小明")},
                                         {kFN, "FN:王小明"},
                                         {kCell, "TEL;CELL:0912345678"},
                                         {kWork, "TEL;WORK:02-1234"},
                                         {kHome, "TEL;HOME:33334444"},
                                         {kNote, std::string(kNote) + "朋友"}}) +
                                       card({{kN, nameLine("B")}, {kFN, "FN:B"}}));
    // Two data rows give exactly two cards, and the first card is the selected one.
    ASSERT_EQ(document.cards.size(), 2u);
    EXPECT_EQ(document.selectedIndex, 0);
}

// Each case is a title row and its data rows, compared with the exact card text. The cases
// therefore also fix the order of lines, such as a second note column's "b" going in front of "a".
TEST(OpenExcel, KeywordRules) {
    struct Case {
        const char* what;
        Rows rows;  // title row and one data row
        std::string expected;
    } cases[] = {
        {"a keyword inside a longer title counts",
         {{S("手機號碼"), S("公司電話")}, {S("1"), S("2")}},
         card({{kCell, "TEL;CELL:1"}, {kWork, "TEL;WORK:2"}})},
        {"a title with two keywords counts for the first in rule order",
         {{S("手機名字")}, {S("A")}},
         card({{kN, nameLine("A")}, {kFN, "FN:A"}})},
        {"simplified script matches through the synonyms",
         {{S("手机"), S("备注")}, {S("1"), S("2")}},
         card({{kCell, "TEL;CELL:1"}, {kNote, std::string(kNote) + "2"}})},
        {"a row with values only under titles without a keyword gives the bare card",
         {{S("名字"), S("x")}, {E, S("1")}, {S("A")}},
         card({}) + card({{kN, nameLine("A")}, {kFN, "FN:A"}})},
        {"an empty row gives the bare card",
         {{S("名字")}, {}, {S("A")}},
         card({}) + card({{kN, nameLine("A")}, {kFN, "FN:A"}})},
        {"a second mobile column adds its own line after the first",
         {{S("手機1"), S("手機2")}, {S("111"), S("222")}},
         card({{kCell, "TEL;CELL:111\nTEL;CELL:222"}})},
        {"three home columns, the middle one empty, give two lines",
         {{S("住家1"), S("住家2"), S("住家3")}, {S("1"), E, S("3")}},
         card({{kHome, "TEL;HOME:1\nTEL;HOME:3"}})},
        {"a second note column goes in front of the first",
         {{S("備註1"), S("備註2")}, {S("a"), S("b")}},
         card({{kNote, std::string(kNote) + "ba"}})},
        {"once a name is in, a later name column changes nothing",
         {{S("名字"), S("英文名字")}, {S("甲"), S("A")}},
         card({{kN, nameLine("甲")}, {kFN, "FN:甲"}})},
        {"a value holding a later pattern is not rewritten",
         {{S("名字"), S("住家")}, {S("x TEL;HOME:"), S("5")}},
         card({{kN, nameLine("x TEL;HOME:")}, {kFN, "FN:x TEL;HOME:"}, {kHome, "TEL;HOME:5"}})},
        {"a mobile value holding the name patterns stays as it is",
         {{S("手機"), S("名字")}, {S("FN:   , TEL;CELL:"), S("A")}},
         card({{kN, nameLine("A")}, {kFN, "FN:A"}, {kCell, "TEL;CELL:FN:   , TEL;CELL:"}})},
        {"values are put in unchanged, without encoding",
         {{S("備註")}, {S("a=b;c\\d")}},
         card({{kNote, std::string(kNote) + "a=b;c\\d"}})},
    };
    // All cases share one EXPECT, so the trace names which case failed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(importedText(xlsxSheet1(c.rows)), c.expected);
    }
}

// Cell A2 is written as raw sheet XML, so the stored form (type attribute, formula, number
// spelling) is exactly controlled. The expected values show that t="b" with 1 becomes "true" and
// that a formula gives its formula text rather than its stored <v>0</v>.
TEST(OpenExcel, TextFormsOfValues) {
    struct Case {
        const char* what;
        std::string cell;  // the stored cell of A2, under the title 手機
        const char* expected;
    } cases[] = {
        {"an integer in decimal", R"(<c r="A2"><v>912345678</v></c>)", "912345678"},
        {"a whole real with .0", R"(<c r="A2"><v>9.12345678E+8</v></c>)", "912345678.0"},
        {"a real in its shortest form", R"(<c r="A2"><v>0.30000000000000004</v></c>)",
         "0.30000000000000004"},
        {"a boolean", R"(<c r="A2" t="b"><v>1</v></c>)", "true"},
        {"the text false", R"(<c r="A2" t="inlineStr"><is><t>false</t></is></c>)", "false"},
        {"a formula", R"(<c r="A2"><f>A1*2</f><v>0</v></c>)", "A1*2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HandWorkbook book;
        // Row 1 holds the inline title 手機, so whatever A2 becomes lands on the TEL;CELL line.
        book.sheetData = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>手機</t></is></c></row>)"
                         "<row r=\"2\">" +
                         c.cell + "</row>";
        EXPECT_EQ(importedText(book.bytes()),
                  card({{kCell, std::string("TEL;CELL:") + c.expected}}));
    }
}

// Sheet1 is found by its name, not its position. It is listed second here, and the "X" of the
// first sheet must not appear.
TEST(OpenExcel, OnlySheet1IsImported) {
    const std::string bytes = xlsxWithSheets({
        {"Other", {{S("名字")}, {S("X")}}},
        {"Sheet1", {{S("名字")}, {S("A")}}},
    });
    EXPECT_EQ(importedText(bytes), card({{kN, nameLine("A")}, {kFN, "FN:A"}}));
}

// A document holding one card before the import, to see what the import leaves.
void loadOneCard(MyHomePageState& document) {
    // Opening vCard text named old.vcf gives the failure cases a card, a raw text and a path to
    // check afterwards. An ASSERT failure here only returns from this helper.
    document.openText("BEGIN:VCARD\nVERSION:2.1\nFN:Old\nEND:VCARD\n", "old.vcf");
    ASSERT_EQ(document.cards.size(), 1u);
}

// A failed import, and a dialog without a file, leave the document exactly as it was: its
// text, its cards, its path; nothing asks for a rebuild.
// A workbook whose one sheet has the given name, with a title and a row.
std::string sheetNamed(const std::string& name) {
    // The name attribute is rewritten in the first part, which is taken to be the workbook part,
    // and the parts are zipped again. find() must locate name="Sheet1" for the replace to be
    // valid.
    HandWorkbook book;
    auto parts = book.parts();
    std::string& workbook = parts[0].second;
    const std::string sheet = R"(name="Sheet1")";
    workbook.replace(workbook.find(sheet), sheet.size(), "name=\"" + name + "\"");
    return zipEntries(parts);
}

TEST(OpenExcel, FailureLeavesTheDocumentAlone) {
    // Removing the one sheet element leaves a workbook part that lists no sheets; the expected
    // problem is noSheet.
    const std::string noSheets = [] {
        HandWorkbook book;
        auto parts = book.parts();
        const std::string sheet = R"(<sheet name="Sheet1" sheetId="1" r:id="rId1"/>)";
        parts[0].second.erase(parts[0].second.find(sheet), sheet.size());
        return zipEntries(parts);
    }();
    // A1 is a shared-string cell (t="s") pointing at index 9, which the expectations treat as
    // damaged with "Shared string index out of range".
    const std::string brokenSheet = [] {
        HandWorkbook book;
        book.sheetData = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>9</v></c></row>";
        return book.bytes();
    }();
    // This is 8 given bytes followed by 504 zero bytes, 512 in all. The cases use it under .xls,
    // .xlsx and .csv names and expect oldXls each time, so the bytes decide the problem, not the
    // name.
    const std::string oldXls =
        std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0');

    struct Case {
        const char* what;
        std::optional<std::string> bytes;
        const char* fileName;
        bool ok;
        ImportProblem problem;
        const char* logged;  // nullptr: nothing is written to the debug console
    } cases[] = {
        {"no file chosen", std::nullopt, "", true, ImportProblem::none, nullptr},
        {"a comma-separated text not named .csv", std::string("名字,手機\nA,1\n"), "list.xlsx",
         false, ImportProblem::notWorkbook, "Not a zip-based workbook"},
        {"an old binary workbook", oldXls, "list.xls", false, ImportProblem::oldXls,
         "save it as .xlsx"},
        {"an old binary workbook named .xlsx", oldXls, "list.xlsx", false, ImportProblem::oldXls,
         "save it as .xlsx"},
        {"an old binary workbook named .csv", oldXls, "list.csv", false, ImportProblem::oldXls,
         "save it as .xlsx"},
        {"an OpenDocument file",
         zipEntries({{"mimetype", "application/x"}, {"xl/workbook.xml", ""}}), "list.xlsx", false,
         ImportProblem::notWorkbook, "OpenDocument"},
        {"a workbook without sheets", noSheets, "list.xlsx", false, ImportProblem::noSheet,
         "\nDamaged Excel file: Corrupted Excel file.\n"},
        {"a sheet that names a missing shared string", brokenSheet, "list.xlsx", false,
         ImportProblem::damaged, "Shared string index out of range"},
        {"a header row only", xlsxSheet1({{S("名字"), S("手機")}}), "list.xlsx", false,
         ImportProblem::noRows, "no row with a value"},
        {"an empty sheet", xlsxSheet1({}), "list.xlsx", false, ImportProblem::noRows,
         "no row with a value"},
        {"no title with a keyword or synonym", xlsxSheet1({{S("x"), S("y")}, {S("1"), S("2")}}),
         "list.xlsx", false, ImportProblem::noKnownTitles, "No title of the sheet"},
        {"values only under untitled columns", xlsxSheet1({{S("名字")}, {E, S("x")}}), "list.xlsx",
         false, ImportProblem::noRows, "no row with a value"},
        {"a CSV with a title row only", std::string("名字,手機\r\n"), "list.csv", false,
         ImportProblem::noRows, "no row with a value"},
        {"a CSV with a quote never closed", std::string("名字\n\"A\n"), "list.csv", false,
         ImportProblem::damaged, "never closed"},
        {"a CSV in no encoding that fits", std::string("\xEF\xBB\xBF\xFF\xFE\xFD"), "a.csv", false,
         ImportProblem::unknownEncoding, "cannot be recognised"},
        {"a CSV whose first line, where the titles belong, is blank",
         std::string("\r\n名字,手機\r\nA,1\r\n"), "a.csv", false, ImportProblem::noKnownTitles,
         "first line of the CSV file"},
        {"a CSV in UTF-16 without mark, cut short",
         testing_support::encodeFromUtf8("名字,手機\r\nA,1\r\n", "UTF-16LE") + "x", "a.csv", false,
         ImportProblem::damaged, "UTF-16 cut short"},
        {"a sheet name that is no UTF-8", sheetNamed("Sheet\xFF"), "list.xlsx", false,
         ImportProblem::damaged, "not valid UTF-8"},
        {"a CSV with more rows under its titles than a sheet holds",
         "名字\n" + std::string(1'048'575, '\n') + "A\n", "a.csv", false, ImportProblem::tooLarge,
         "The CSV file holds more than 1048575 cards"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MyHomePageState document;
        loadOneCard(document);
        // The pointer and raw text are kept so the checks below prove the very same card object
        // survives, with its text unchanged.
        const Svcard* before = document.cards.front().get();
        const std::string textBefore = before->rawText();
        // The capture records what the import logs, for the checks on c.logged.
        log::Capture capture;
        // nullopt stands for a dialog closed without a file. It is expected to report ok with
        // problem none, yet still import zero cards.
        const ImportResult result = c.bytes
                                        ? document.openExcel(std::string_view(*c.bytes), c.fileName)
                                        : document.openExcel(std::nullopt);
        EXPECT_EQ(result.ok, c.ok) << result.message;
        EXPECT_EQ(result.problem, c.problem) << result.message;
        EXPECT_EQ(result.cards, 0u);
        ASSERT_EQ(document.cards.size(), 1u);
        EXPECT_EQ(document.cards.front().get(), before);
        EXPECT_EQ(before->rawText(), textBefore);
        EXPECT_TRUE(document.isLoaded());
        // The path stays "old.vcf" in every case, including the one without a file.
        EXPECT_EQ(document.filePath, "old.vcf");
        // A library's own wording never stands in for the reason.
        EXPECT_EQ(result.message.find("json"), std::string::npos) << result.message;
        // An expected text must show up both in the log and in the returned message. When c.logged
        // is nullptr, not a single line may be logged.
        if (c.logged) {
            EXPECT_TRUE(capture.contains(c.logged));
            EXPECT_NE(result.message.find(c.logged), std::string::npos) << result.message;
        } else {
            EXPECT_TRUE(capture.lines().empty());
        }
    }
}

// The message must match exactly, leading and trailing newlines included, and be logged as one
// captured line.
TEST(OpenExcel, DamagedFileMessageIsExact) {
    HandWorkbook book;
    auto parts = book.parts();
    const std::string sheet = R"(<sheet name="Sheet1" sheetId="1" r:id="rId1"/>)";
    parts[0].second.erase(parts[0].second.find(sheet), sheet.size());
    MyHomePageState document;
    log::Capture capture;
    const ImportResult status = document.openExcel(zipEntries(parts));
    EXPECT_EQ(status.message, "\nDamaged Excel file: Corrupted Excel file.\n");
    EXPECT_EQ(capture.lines(),
              std::vector<std::string>{"\nDamaged Excel file: Corrupted Excel file.\n"});
}

// The old card is replaced, not kept: one title row and two data rows leave exactly 2 cards.
TEST(OpenExcel, SuccessReplacesTheCards) {
    MyHomePageState document;
    loadOneCard(document);
    ASSERT_TRUE(document.openExcel(xlsxSheet1({{S("名字")}, {S("A")}, {S("B")}})).ok);
    ASSERT_EQ(document.cards.size(), 2u);
    EXPECT_EQ(document.selectedIndex, 0);
    // The import leaves the path of the vCard file opened last alone.
    EXPECT_EQ(document.filePath, "old.vcf");
}

// A value that holds a later rule's pattern many times is not rewritten by that rule: the
// card holds each value once (a small workbook used to ask for more text than any machine
// holds).
TEST(OpenExcel, PatternsInsideValuesAreNotMultiplied) {
    // 100,000 copies of the 9-character "TEL;HOME:" make a 900,000-character name. If each copy
    // were replaced by a line holding the 6,000-digit number, the name alone would pass 600
    // million characters.
    std::string name;
    for (int i = 0; i < 100'000; ++i) name += "TEL;HOME:";
    const std::string home(6'000, '5');
    MyHomePageState document;
    // Beyond what a writer accepts in one cell, so the part is made by hand.
    HandWorkbook book;
    // Shared strings 0 to 3 are the two titles, the name and the number, and the cells of row 2
    // refer to indexes 2 and 3.
    book.sharedStrings = "<si><t>名字</t></si><si><t>住家</t></si><si><t>" + name +
                         "</t></si><si><t>" + home + "</t></si>";
    book.sheetData = R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row>)"
                     R"(<row r="2"><c r="A2" t="s"><v>2</v></c><c r="B2" t="s"><v>3</v></c></row>)";
    const ImportResult result = document.openExcel(book.bytes());
    ASSERT_TRUE(result.ok) << result.message;
    // The expected card holds the name once in N and once in FN, and the number once, exactly as
    // given.
    EXPECT_EQ(importedText(book.bytes()),
              card({{kN, nameLine(name)}, {kFN, "FN:" + name + ""}, {kHome, "TEL;HOME:" + home}}));
}

// quillfold-convert writes for a workbook what the save button writes after the import.
struct ToolRun {
    int exitCode = -1;
    std::string out;
};

// The tool runs with the input and "-", with its standard output and standard error sent to two
// temporary files. On exit 0, out holds standard output; otherwise it holds standard error. Both
// temporary files are removed either way.
ToolRun runConvert(const std::filesystem::path& input) {
    const std::filesystem::path output = uniqueTempPath(".out");
    const std::filesystem::path errors = uniqueTempPath(".err");
    const testing::ProcessResult process = testing::runProcess(
        QUILLFOLD_CONVERT_EXE, {input.string(), "-"}, output.string(), errors.string());
    ToolRun run;
    run.exitCode = process.exitCode;
    run.out = readWholeFile(run.exitCode == 0 ? output : errors);
    std::filesystem::remove(output);
    std::filesystem::remove(errors);
    return run;
}

// Writing in binary mode keeps line ends and zero bytes as given. The extension matters because
// the tool picks CSV by the file's name.
std::filesystem::path writeTemp(const std::string& bytes, const std::string& extension) {
    const std::filesystem::path path = uniqueTempPath(extension);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// The expected output is built in-process from the same import, so the tool must match what the
// save button writes byte for byte.
TEST(OpenExcel, ConvertToolWritesTheImportedCards) {
    const std::string bytes = xlsxSheet1({
        {S("名字"), S("手機"), S("備註")},
        {S("王小明"), N(912345678), S("朋友")},
        {S("B"), S("0987")},
    });
    MyHomePageState document;
    ASSERT_TRUE(document.openExcel(bytes).ok);
    const std::string expected = buildOutputText(document.cards);
    // An empty expectation could be matched by an empty tool output, so it is ruled out first.
    ASSERT_FALSE(expected.empty());

    const std::filesystem::path input = writeTemp(bytes, ".xlsx");
    const ToolRun run = runConvert(input);
    std::filesystem::remove(input);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(run.out, expected);
}

TEST(OpenExcel, ConvertToolReadsCsvByItsName) {
    // This is UTF-8 text with a leading byte-order mark and CRLF line ends. The name people.csv is
    // what makes openExcel read it as CSV.
    const std::string csv = "\xEF\xBB\xBF名字,手機,備註\r\n王小明,0912345678,朋友\r\n";
    MyHomePageState document;
    ASSERT_TRUE(document.openExcel(csv, "people.csv").ok);
    const std::string expected = buildOutputText(document.cards);
    ASSERT_NE(expected.find("0912345678"), std::string::npos);

    const std::filesystem::path input = writeTemp(csv, ".csv");
    const ToolRun run = runConvert(input);
    std::filesystem::remove(input);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(run.out, expected);
}

// Each case here expects exit code 1 and a text that must appear in standard error, which
// runConvert returns whenever the exit code is not 0.
TEST(OpenExcel, ConvertToolOnWorkbooksThatImportNothing) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* extension;
        int exitCode;
        const char* output;  // standard output on success, a part of standard error otherwise
    } cases[] = {
        {"a header row only", xlsxSheet1({{S("名字")}}), ".xlsx", 1, "no row with a value"},
        {"a comma-separated text named .xlsx", "名字,手機\nA,1\n", ".xlsx", 1,
         "Not a zip-based workbook"},
        {"an old binary workbook", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8), ".xls", 1,
         "save it as .xlsx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The extension is chosen per case, so the same bytes are checked under the name they
        // would arrive with.
        const std::filesystem::path input = writeTemp(c.bytes, c.extension);
        const ToolRun run = runConvert(input);
        std::filesystem::remove(input);
        EXPECT_EQ(run.exitCode, c.exitCode);
        if (c.exitCode == 0) {
            EXPECT_EQ(run.out, c.output);
        } else {
            EXPECT_NE(run.out.find(c.output), std::string::npos) << run.out;
        }
    }
}

}  // namespace
}  // namespace qf
