// The import's cards built straight from a sheet's rows: the row rules on hand-made sheets
// (shared strings out of order, inline strings, gaps, titles alike, rows out of order), a
// sheet larger than one piece of inflated text, the failures every sheet can cause, and the
// UTF-8 check.
#include "spreadsheet/sheet_cards.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/my_home_page_state.h"
#include "log.h"
#include "workbook_fixtures.h"

namespace qf {
namespace {

using namespace qf::testing_fixtures;

// Each card of the text in short: its FN value, then its telephone and note values that are
// not empty, joined by "|"; cards joined by " / ".
std::string summary(const std::string& text) {
    // Builds the summary line by line: cards counts the "BEGIN:VCARD" lines so that " / " goes
    // before every card but the first, and a blank card adds nothing between its separators, which
    // is how four cards with two blank ones read "A /  /  / B".
    std::string out;
    std::size_t cards = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        // A text without a final line break still gives its last line, since a missing '\n' makes
        // the line run to the end of the text.
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view line = std::string_view(text).substr(start, end - start);
        // When end is the text's size, start passes it and the loop ends, so no empty line follows
        // the last one.
        start = end + 1;
        // Gives the rest of the line after label, or an empty view when the line does not start
        // with it, so an absent label and an empty value are alike and neither adds "|".
        const auto value = [&](std::string_view label) {
            return line.starts_with(label) ? line.substr(label.size()) : std::string_view();
        };
        if (line == "BEGIN:VCARD") {
            if (cards++ > 0) out += " / ";
        } else if (line.starts_with("FN:")) {
            out += value("FN:");
        } else {
            // At most one of these labels can start a line, so values come out in the card's own
            // line order, not in the order of this list; the note's value is taken as written,
            // without decoding.
            for (const std::string_view label : {"TEL;CELL:", "TEL;WORK:", "TEL;HOME:",
                                                 "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:"}) {
                if (!value(label).empty()) {
                    out += "|";
                    out += value(label);
                }
            }
        }
    }
    return out;
}

// The text goes into the XML as it is, so callers write their own entities, such as "&#10;" for a
// line break inside a cell.
std::string inlineCell(const std::string& ref, const std::string& text) {
    return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

std::string titleRow(const std::vector<std::string>& titles) {
    std::string row = "<row r=\"1\">";
    for (std::size_t i = 0; i < titles.size(); ++i) {
        // Column letters run from 'A' by position, so this holds for at most 26 titles, all in row
        // 1.
        row += inlineCell(std::string(1, static_cast<char>('A' + i)) + "1", titles[i]);
    }
    return row + "</row>";
}

TEST(SheetCards, RowRules) {
    // Title row shared by most cases; the expected summaries show its first title fills FN and its
    // second a telephone.
    const std::string names = titleRow({"名字", "手機", "備註"});
    struct Case {
        const char* what;
        std::string sharedStrings;
        std::string sheetData;
        // cards is the expected count in both the result and the document; skipped is the expected
        // skippedEmptyRows.
        std::string expected;  // the summary of the cards
        std::size_t cards;
        std::size_t skipped;
    } cases[] = {
        {"shared strings named out of their order",
         "<si><t>Ann</t></si><si><t>0911</t></si><si><t>名字</t></si><si><t>手機</t></si>",
         R"(<row r="1"><c r="A1" t="s"><v>2</v></c><c r="B1" t="s"><v>3</v></c></row>)"
         R"(<row r="2"><c r="A2" t="s"><v>0</v></c><c r="B2" t="s"><v>1</v></c></row>)"
         R"(<row r="3"><c r="A3" t="s"><v>1</v></c><c r="B3" t="s"><v>0</v></c></row>)",
         "Ann|0911 / 0911|Ann", 2, 0},
        {"inline strings, plain and in runs", "",
         names + "<row r=\"2\">" + inlineCell("A2", "Bo") +
             R"(<c r="B2" t="inlineStr"><is><r><t>09</t></r><r><t>12</t></r></is></c></row>)",
         "Bo|0912", 1, 0},
        {"rows between two rows with values are blank cards", "",
         names + "<row r=\"2\">" + inlineCell("A2", "A") + "</row><row r=\"3\"/>" +
             "<row r=\"5\">" + inlineCell("A5", "B") + "</row>",
         "A /  /  / B", 4, 0},
        {"empty rows after the last value make no card", "",
         names + "<row r=\"2\">" + inlineCell("A2", "A") + "</row><row r=\"3\">" +
             inlineCell("D3", "untitled") + "</row><row r=\"6\"><c r=\"A6\"/></row>",
         "A", 1, 1},
        {"a value under a title that fills no field makes a blank card", "",
         titleRow({"名字", "Something"}) + "<row r=\"2\">" + inlineCell("B2", "x") +
             "</row><row r=\"3\">" + inlineCell("A3", "A") + "</row>",
         " / A", 2, 0},
        {"of titles alike the right-most value counts, at the first place with a value", "",
         titleRow({"手機", "名字", "手機", "備註"}) + "<row r=\"2\">" + inlineCell("A2", "1") +
             inlineCell("B2", "N") + inlineCell("C2", "3") + "</row><row r=\"3\">" +
             inlineCell("B3", "M") + inlineCell("C3", "5") + "</row>",
         "N|3 / M|5", 2, 0},
        {"telephones of one kind each get a line, in column order", "",
         titleRow({"名字", "手機", "mobile"}) + "<row r=\"2\">" + inlineCell("A2", "N") +
             inlineCell("C2", "2") + inlineCell("B2", "1") + "</row>",
         "N|1|2", 1, 0},
        {"a telephone cell of several lines holds a number a line, blank lines none", "",
         names + "<row r=\"2\">" + inlineCell("A2", "N") +
             inlineCell("B2", "0912 111\n0933 222&#13;&#10;&#13;&#10; &#10;0944") + "</row>",
         "N|0912 111|0933 222|0944", 1, 0},
        {"so does a numbered telephone column", "",
         titleRow({"Name", "Phone 1 - Type", "Phone 1 - Value"}) + "<row r=\"2\">" +
             inlineCell("A2", "N") + inlineCell("B2", "Mobile") +
             inlineCell("C2", "0912 ::: 0933&#10;0944") + "</row>",
         "N|0912|0933|0944", 1, 0},
        {"rows stored out of order are read in row order", "",
         names + "<row r=\"3\">" + inlineCell("A3", "Second") + "</row><row r=\"2\">" +
             inlineCell("A2", "First") + "</row>",
         "First / Second", 2, 0},
        {"cells and rows without references follow the ones before", "",
         names + "<row><c t=\"inlineStr\"><is><t>A</t></is></c><c><v>912</v></c></row>", "A|912", 1,
         0},
        {"numbers and booleans in their text forms", "",
         names + "<row r=\"2\">" + inlineCell("A2", "N") +
             R"(<c r="B2"><v>1.5</v></c><c r="C2" t="b"><v>1</v></c></row>)",
         "N|1.5|true", 1, 0},
    };
    // Traced for the first case: shared strings 2 and 3 are the titles, row 2 points at 0 and 1
    // and gives "Ann|0911", row 3 swaps them and gives "0911|Ann".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HandWorkbook book;
        book.sharedStrings = c.sharedStrings;
        book.sheetData = c.sheetData;
        MyHomePageState document;
        const ImportResult result = document.openExcel(book.bytes());
        // ASSERT_TRUE returns from the whole test, so once it fails the cases after it are not
        // run.
        ASSERT_TRUE(result.ok) << result.message;
        // The summary comes from importing the same bytes again through importedText, so it checks
        // the built text while the lines after it check the counts of the first import.
        EXPECT_EQ(summary(importedText(book.bytes())), c.expected);
        EXPECT_EQ(result.cards, c.cards);
        EXPECT_EQ(result.skippedEmptyRows, c.skipped);
        EXPECT_EQ(document.cards.size(), c.cards);
    }
}

// A sheet of many rows, far more than one piece of inflated text, with shared strings: the
// sheet part inflates beside the shared strings and every row becomes its card in order.
TEST(SheetCards, SheetLargerThanOnePiece) {
    // Data rows are numbered 2 to kRows + 1, under the two titles in shared strings 0 and 1.
    constexpr int kRows = 6000;
    HandWorkbook book;
    book.sharedStrings = "<si><t>名字</t></si><si><t>手機</t></si>";
    book.sheetData = R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row>)";
    std::string expected;
    for (int i = 2; i <= kRows + 1; ++i) {
        const std::string n = std::to_string(i);
        // Each name is appended as shared string number i, so the <v>i</v> in row i refers to it:
        // row 2 gives "Person 2" and the number 2, summarised "Person 2|2".
        book.sharedStrings += "<si><t>Person " + n + "</t></si>";
        book.sheetData += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>" +
                          std::to_string(i) + "</v></c><c r=\"B" + n + "\"><v>" + n +
                          "</v></c></row>";
        if (!expected.empty()) expected += " / ";
        expected += "Person " + n + "|" + n;
    }
    // 1 << 17 is 131072 bytes; the sheet text must exceed it or the test no longer covers a sheet
    // of several pieces.
    ASSERT_GT(book.sheetData.size(), std::size_t{1} << 17);
    // Empty rows after the last value: three without cells, one with a value under no title.
    const std::string last = std::to_string(kRows + 5);
    // Row kRows + 5, here 6005, holds only a column-Z value with no title, and rows 6002 to 6004
    // are absent, which makes the four skipped rows counted below.
    book.sheetData += "<row r=\"" + last + "\">" + inlineCell("Z" + last, "x") + "</row>";
    MyHomePageState document;
    const ImportResult result = document.openExcel(book.bytes());
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(result.cards, std::size_t{kRows});
    EXPECT_EQ(result.skippedEmptyRows, 4u);
    EXPECT_EQ(summary(importedText(book.bytes())), expected);
}

// Adds a second sheet "Other" with the given XML inside its <sheetData>.
std::vector<std::pair<std::string, std::string>> withSecondSheet(
    std::vector<std::pair<std::string, std::string>> parts, const std::string& sheetData) {
    // Each of the two parts must already hold its closing tag: find would give npos, and inserting
    // at npos throws std::out_of_range.
    for (auto& [name, text] : parts) {
        if (name == "xl/workbook.xml") {
            text.insert(text.find("</sheets>"), R"(<sheet name="Other" sheetId="2" r:id="rId9"/>)");
        } else if (name == "xl/_rels/workbook.xml.rels") {
            text.insert(text.find("</Relationships>"),
                        R"(<Relationship Id="rId9" Type="worksheet" Target="worksheets/o.xml"/>)");
        }
    }
    // The new part's path is the relationship's target resolved against the xl/ folder, so the
    // "Other" sheet entry, rId9 and this part refer to one another.
    parts.emplace_back("xl/worksheets/o.xml", std::string("<worksheet xmlns=\"") + kMainNamespace +
                                                  "\"><sheetData>" + sheetData +
                                                  "</sheetData></worksheet>");
    return parts;
}

TEST(SheetCards, Failures) {
    // The second column's title fills no field, so a sound import of this sheet summarises to "A"
    // alone.
    const std::string good = titleRow({"名字", "Other"}) + "<row r=\"2\">" + inlineCell("A2", "A") +
                             inlineCell("B2", "x") + "</row>";
    // Swaps the content of the named part and keeps every other part as it was.
    const auto replaced = [](std::vector<std::pair<std::string, std::string>> parts,
                             const std::string& part, const std::string& text) {
        for (auto& [name, content] : parts) {
            if (name == part) content = text;
        }
        return parts;
    };
    HandWorkbook book;
    book.sheetData = good;
    // The sheet never refers to this string, yet the damaged-shared-strings case still fails, so
    // the part is read whether or not it is used.
    book.sharedStrings = "<si><t>unused</t></si>";
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> parts;
        bool ok;
        ImportProblem problem;
        // An empty message is found at position 0 of any text, so the passing cases check nothing
        // here.
        const char* message;  // a part of the failure's message
    } cases[] = {
        {"a damaged sheet beside the imported one fails the import",
         withSecondSheet(book.parts(), "<row r=\"1\"><c r=\"A1\"><v>1</v></row>"), false,
         ImportProblem::damaged, "XML error in xl/worksheets/o.xml"},
        {"a sound sheet beside it is left out",
         withSecondSheet(book.parts(),
                         titleRow({"名字"}) + "<row r=\"2\">" + inlineCell("A2", "B") + "</row>"),
         true, ImportProblem::none, ""},
        {"text that is no UTF-8 under a title of a sheet beside it",
         withSecondSheet(book.parts(), titleRow({"名字"}) + "<row r=\"2\">" +
                                           inlineCell("A2", "\xFF") + "</row>"),
         false, ImportProblem::damaged, "invalid UTF-8"},
        {"text that is no UTF-8 under a title",
         replaced(book.parts(), "xl/worksheets/sheet1.xml",
                  std::string("<worksheet xmlns=\"") + kMainNamespace + "\"><sheetData>" +
                      titleRow({"名字"}) + "<row r=\"2\">" + inlineCell("A2", "A\xC3") +
                      "</row></sheetData></worksheet>"),
         false, ImportProblem::damaged, "UTF-8"},
        {"text that is no UTF-8 under no title is never read",
         replaced(book.parts(), "xl/worksheets/sheet1.xml",
                  std::string("<worksheet xmlns=\"") + kMainNamespace + "\"><sheetData>" +
                      titleRow({"名字"}) + "<row r=\"2\">" + inlineCell("A2", "A") +
                      inlineCell("C2", "\xFF") + "</row></sheetData></worksheet>"),
         true, ImportProblem::none, ""},
        {"damaged shared strings", replaced(book.parts(), "xl/sharedStrings.xml", "<sst><si>"),
         false, ImportProblem::damaged, "XML error in xl/sharedStrings.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log::Capture quiet;
        MyHomePageState document;
        const ImportResult result = document.openExcel(zipEntries(c.parts));
        EXPECT_EQ(result.ok, c.ok) << result.message;
        EXPECT_EQ(result.problem, c.problem);
        EXPECT_NE(result.message.find(c.message), std::string::npos) << result.message;
        // "A" alone means the second sheet's "B" never reaches the cards; only the first sheet is
        // imported.
        if (c.ok) {
            EXPECT_EQ(summary(importedText(zipEntries(c.parts))), "A");
        } else {
            // A failed import leaves the document with no cards at all, not those read before the
            // failure.
            EXPECT_TRUE(document.cards.empty());
        }
    }
}

// Both large parts damaged: the sheet part's failure comes first, as when they are read one
// after the other, though they inflate side by side.
TEST(SheetCards, SheetFailureBeforeSharedStringsFailure) {
    HandWorkbook book;
    book.sheetData = titleRow({"名字"}) + "<row r=\"2\">" + inlineCell("A2", "A") + "</row>";
    book.sharedStrings = "<si><t>x</t></si>";
    auto parts = book.parts();
    for (auto& [name, content] : parts) {
        // The shared strings are made unreadable XML too, so both large parts fail.
        if (name == "xl/sharedStrings.xml") content = "<sst><si>";
    }
    std::string bytes = zipEntries(parts);
    // The deflated data of the sheet part, after its name in the local header, damaged.
    const std::size_t at = bytes.find("xl/worksheets/sheet1.xml");
    ASSERT_NE(at, std::string::npos);
    // Each of ten bytes a short way past the name is inverted with ~, so the sheet's compressed
    // data cannot inflate.
    for (std::size_t i = at + 30; i < at + 40; ++i) bytes[i] = static_cast<char>(~bytes[i]);
    log::Capture quiet;
    MyHomePageState document;
    const ImportResult result = document.openExcel(bytes);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.problem, ImportProblem::damaged);
    // The message names the sheet part rather than the shared strings, which shows which failure
    // came first.
    EXPECT_NE(result.message.find("xl/worksheets/sheet1.xml"), std::string::npos) << result.message;
}

TEST(SheetCards, CardsBeyondTheLimitAreRefused) {
    std::vector<xlsx::SheetCell> titles(1), row(1);
    titles[0] = {1, 1, {}};
    titles[0].cell.kind = xlsx::CellKind::text;
    titles[0].cell.text = "名字";
    row[0] = titles[0];
    row[0].cell.text = "A";
    // 600 bounds the built text, as the check on text().size() below shows.
    SheetCards cards(true, 600);
    cards.row(titles);
    // Four name rows, numbered 2 to 5, follow the title row, but only two cards fit in the 600
    // bytes; the others are refused rather than cut short, so the text stays within the limit.
    for (std::uint32_t number = 2; number < 6; ++number) {
        row[0].row = number;
        cards.row(row);
    }
    EXPECT_TRUE(cards.tooLarge());
    EXPECT_LE(cards.text().size(), 600u);
    EXPECT_EQ(cards.cardCount(), 2u);
    // A restart forgets it all.
    cards.restart();
    EXPECT_FALSE(cards.tooLarge());
    EXPECT_EQ(cards.cardCount(), 0u);
    EXPECT_TRUE(cards.text().empty());
}

// Rows of one "名字" cell at the given row numbers, after a title row.
void feedNames(SheetCards& cards, const std::vector<std::uint32_t>& numbers) {
    // The same cell is sent first as the title row, numbered 1, then again with the text "A" under
    // each given row number.
    std::vector<xlsx::SheetCell> row(1);
    row[0] = {1, 1, {}};
    row[0].cell.kind = xlsx::CellKind::text;
    row[0].cell.text = "名字";
    cards.row(row);
    row[0].cell.text = "A";
    for (const std::uint32_t number : numbers) {
        row[0].row = number;
        cards.row(row);
    }
}

TEST(SheetCards, EmptyRowsPastALimitMakeNoBlankCardAtAll) {
    struct Case {
        const char* what;
        std::size_t maxText;
        std::size_t maxCards;
        std::vector<std::uint32_t> rows;
        bool tooLarge;
        bool tooMany;
        std::size_t cards;
    } cases[] = {
        {"within both limits", 100000, 10, {2, 5, 6}, false, false, 5},
        {"as many cards as allowed", 100000, 5, {2, 6}, false, false, 5},
        {"empty rows that would pass the card count", 100000, 5, {2, 7}, false, true, 1},
        {"empty rows that would pass the text size", 1500, 100, {2, 100}, true, false, 1},
        {"a row of its own past the count", 100000, 2, {2, 3, 4}, false, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // In the last case row 4 has its own value but would be a third card against a limit of 2,
        // so it is refused and the count stays 2.
        SheetCards cards(true, c.maxText, c.maxCards);
        feedNames(cards, c.rows);
        EXPECT_EQ(cards.tooLarge(), c.tooLarge);
        EXPECT_EQ(cards.tooMany(), c.tooMany);
        // full is set when either limit is reached.
        EXPECT_EQ(cards.full(), c.tooLarge || c.tooMany);
        EXPECT_EQ(cards.cardCount(), c.cards);
    }
}

}  // namespace
}  // namespace qf
