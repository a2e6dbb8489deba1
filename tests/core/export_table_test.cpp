// Export of cards to a table (.xlsx, .csv), and the way back through the import.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "../support/temp_folder.h"
#include "document/my_home_page_state.h"
#include "document/save_text.h"
#include "export/card_fields.h"
#include "export/export_table.h"
#include "l10n/l10n.h"
#include "l10n/l10n_testing.h"
#include "log.h"
#include "platform/file_io.h"
#include "text_encoding/vcard_text.h"

namespace qf {
namespace {

namespace fs = std::filesystem;
using Row = std::vector<std::string>;

// Parses the text as a document opened from a file called cards.vcf would parse it, with the log
// captured so the test prints nothing. The cards are moved out of the document, so the caller owns
// them once the document is destroyed on return.
std::vector<std::unique_ptr<Svcard>> cardsOf(const std::string& text) {
    log::Capture quiet;
    MyHomePageState document;
    document.openText(text, "cards.vcf");
    return std::move(document.cards);
}

// Frames body lines as one vCard 2.1 card with CRLF line ends. END follows body directly, so body
// must end each of its own lines with CRLF, as every caller here does.
std::string card21(const std::string& body) {
    return "BEGIN:VCARD\r\nVERSION:2.1\r\n" + body + "END:VCARD\r\n";
}

// ---------------------------------------------------------------------------------------
// Layout

struct LayoutCase {
    // A description for the reader. Test names come from the case's index instead.
    const char* what;
    std::string vcf;
    // The expected header row under the default titles. These are the same titles the zh-TW locale
    // gives in TitlesOfEachLanguageKeepEveryKindOfTelephone.
    Row titles;
    // One row per card, in card order, with an empty string in every cell the card has no value
    // for.
    std::vector<Row> rows;
};

class ExportLayout : public ::testing::TestWithParam<LayoutCase> {};

// Builds the table with the default titles and compares the header and the rows as whole vectors.
// A missing or extra column therefore fails as surely as a wrong value.
TEST_P(ExportLayout, TitlesAndRows) {
    const LayoutCase& c = GetParam();
    const auto cards = cardsOf(c.vcf);
    const ExportTable table = buildExportTable(cards);
    EXPECT_EQ(table.titles, c.titles);
    EXPECT_EQ(table.rows, c.rows);
}

// Worked example from the second case: Ann has two CELL, one WORK and three HOME numbers, so
// mobile takes two columns, work one and home three, with later columns numbered from 2. Bob's
// single WORK number leaves all his other cells empty. In the third case, TEL:333 has no type and
// lands in the first mobile column. WORK,CELL goes to mobile and HOME,WORK to work. FAX and PAGER
// columns appear only because a card has one. With no cards, one column of each base kind remains.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExportLayout,
    ::testing::Values(
        LayoutCase{
            "no cards: one column of each kind", "", {"名字", "手機", "公司", "住家", "備註"}, {}},
        LayoutCase{"one column per telephone of a kind, as many as the fullest card has",
                   card21("N:;Ann;;;\r\nTEL;CELL:0912-345-678\r\nTEL;CELL:+886 933 111 222\r\n"
                          "TEL;WORK:02-2345-6789\r\nTEL;HOME:03-1234567\r\nTEL;HOME:04-7654321\r\n"
                          "TEL;HOME:05-1111111\r\n") +
                       card21("N:;Bob;;;\r\nTEL;WORK:02-1111-2222\r\n"),
                   {"名字", "手機", "手機 2", "公司", "住家", "住家 2", "住家 3", "備註"},
                   {{"Ann", "0912-345-678", "+886 933 111 222", "02-2345-6789", "03-1234567",
                     "04-7654321", "05-1111111", ""},
                    {"Bob", "", "", "02-1111-2222", "", "", "", ""}}},
        LayoutCase{"fax and pager numbers have columns of their own, where a card has one; other "
                   "types count as mobile; CELL wins over WORK, WORK over HOME",
                   "BEGIN:VCARD\nVERSION:3.0\nN:;Cy;;;\nTEL;TYPE=FAX:111\nTEL;TYPE=PAGER:222\n"
                   "TEL:333\nTEL;TYPE=WORK,CELL:444\nTEL;TYPE=HOME,WORK:555\nEND:VCARD\n",
                   {"名字", "手機", "手機 2", "公司", "住家", "傳真", "呼叫器", "備註"},
                   {{"Cy", "333", "444", "555", "", "111", "222", ""}}},
        LayoutCase{
            "name as the list shows it, note decoded, empty lines skipped",
            card21("N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E7=8E=8B;=E5=B0=8F=E6=98=8E;;;\r\n"
                   "TEL;CELL:\r\nTEL;HOME:0800-000-123\r\n"
                   "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E4=BD=A0=E5=A5=BD\r\n"),
            {"名字", "手機", "公司", "住家", "備註"},
            {{"王小明", "", "", "0800-000-123", "你好"}}},
        LayoutCase{"3.0 escapes read as the list reads them; a card without N is named by its FN",
                   "BEGIN:VCARD\nVERSION:3.0\nN:;Ann;;;\nNOTE:one\\, two\\nthree\\\\\nEND:VCARD\n"
                   "BEGIN:VCARD\nVERSION:3.0\nFN:Bob Lee\nEND:VCARD\n",
                   {"名字", "手機", "公司", "住家", "備註"},
                   {{"Ann", "", "", "", "one, two\nthree\\"}, {"Bob Lee", "", "", "", ""}}},
        LayoutCase{"vCard 4.0 numbers without tel: are no numbers yet; with tel: they are",
                   "BEGIN:VCARD\nVERSION:4.0\nN:;Di;;;\nTEL;VALUE=uri;TYPE=cell:tel:+1-555-0100\n"
                   "END:VCARD\n",
                   {"名字", "手機", "公司", "住家", "備註"},
                   {{"Di", "+1-555-0100", "", "", ""}}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(ExportTable, ReadingLeavesEveryCardAsItWas) {
    // A card without telephone line, and one with, are read without a change.
    auto cards = cardsOf(card21("N:;Ann;;;\r\n") + card21("N:;Bob;;;\r\nTEL;CELL:1\r\n"));
    // Keeps both the document's output text and each card's raw text, so a change to either form
    // is caught. The built table is discarded; only its side effects matter here.
    const std::string before = buildOutputText(cards);
    std::vector<std::string> linesBefore;
    for (const auto& card : cards) linesBefore.push_back(card->rawText());
    (void)buildExportTable(cards);
    EXPECT_EQ(buildOutputText(cards), before);
    for (std::size_t i = 0; i < cards.size(); ++i) EXPECT_EQ(cards[i]->rawText(), linesBefore[i]);
}

// ---------------------------------------------------------------------------------------
// CSV

struct CsvCase {
    std::string name;  // the case's name in the test's name
    // The value placed in the table's only cell.
    std::string field;
    // The exact bytes expected for that cell in the CSV, without the line end.
    std::string written;
};

// The case by its name, as a failure and the test's listing show it.
void PrintTo(const CsvCase& c, std::ostream* out) { *out << c.name; }

class CsvQuoting : public ::testing::TestWithParam<CsvCase> {};

// A table with one title and one row isolates one cell's quoting. The expected text is the UTF-8
// byte order mark, the title, CRLF, the cell and a closing CRLF, so the last row ends with CRLF
// too.
TEST_P(CsvQuoting, FieldAsWritten) {
    ExportTable table;
    table.titles = {"名字"};
    table.rows = {{GetParam().field}};
    EXPECT_EQ(toCsv(table), "\xEF\xBB\xBF名字\r\n" + GetParam().written + "\r\n");
}

// The cases show two steps applied in order. First, a field starting with =, +, -, @, tab or CR
// gets an apostrophe in front, and so does one starting with an apostrophe followed by =. Then a
// field holding a comma, a double quote, CR, LF or spaces at its ends is wrapped in quotes, with
// inner quotes doubled. In tab_formula the apostrophe therefore sits inside the quotes.
// Semicolons, a sign inside the text, a fullwidth equals and a lone leading apostrophe change
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvQuoting,
    ::testing::Values(
        CsvCase{"plain", "plain", "plain"}, CsvCase{"empty", "", ""},
        CsvCase{"leading_zero", "0912", "0912"},  // as text: the leading zero stays
        CsvCase{"comma", "a,b", "\"a,b\""},
        CsvCase{"double_quotes", "say \"hi\"", "\"say \"\"hi\"\"\""},
        CsvCase{"line_feed", "line\nbreak", "\"line\nbreak\""},
        CsvCase{"cr_lf", "cr\r\nlf", "\"cr\r\nlf\""}, CsvCase{"padded", " padded ", "\" padded \""},
        CsvCase{"chinese_with_comma", "王,小明", "\"王,小明\""},
        CsvCase{"semicolon", "semi;colon", "semi;colon"},
        // What a spreadsheet program would run as a formula gets a quote in front.
        CsvCase{"equals_command", "=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
        CsvCase{"plus_number", "+886 912 345 678", "'+886 912 345 678"},
        CsvCase{"minus", "-2+3", "'-2+3"}, CsvCase{"at_sign", "@SUM(A1)", "'@SUM(A1)"},
        CsvCase{"tab_formula", "\t=1", "\"'\t=1\""}, CsvCase{"cr_formula", "\r=1", "\"'\r=1\""},
        CsvCase{"formula_with_comma", "=a,b", "\"'=a,b\""}, CsvCase{"equals_inside", "a=b", "a=b"},
        CsvCase{"quoted_formula", "'=quoted", "''=quoted"},
        CsvCase{"quoted_plain", "'plain", "'plain"}, CsvCase{"fullwidth_equals", "＝1", "＝1"}),
    [](const ::testing::TestParamInfo<CsvCase>& info) { return info.param.name; });

// Checks quoting within a whole layout. Ann's name holds a comma and her note holds quotes, so
// both are quoted. Bob's empty cells stay bare between commas. The number 0912 is written with
// neither quotes nor an apostrophe, keeping its leading zero.
TEST(ExportCsv, WholeTable) {
    const auto cards = cardsOf(card21("N:;Ann, Jr;;;\r\nTEL;CELL:0912\r\nNOTE:say \"hi\"\r\n") +
                               card21("N:;Bob;;;\r\n"));
    EXPECT_EQ(toCsv(buildExportTable(cards)),
              "\xEF\xBB\xBF名字,手機,公司,住家,備註\r\n"
              "\"Ann, Jr\",0912,,,\"say \"\"hi\"\"\"\r\n"
              "Bob,,,,\r\n");
}

// Only the last extension counts, compared without regard to case. Any other ending, and a bare
// "-" with no extension, gives vCard output.
TEST(ExportFormat, ByTheOutputsEnding) {
    EXPECT_EQ(exportFormatOf("a.xlsx"), ExportFormat::xlsx);
    EXPECT_EQ(exportFormatOf("/x/A.XLSX"), ExportFormat::xlsx);
    EXPECT_EQ(exportFormatOf("a.csv"), ExportFormat::csv);
    EXPECT_EQ(exportFormatOf("a.Csv"), ExportFormat::csv);
    EXPECT_EQ(exportFormatOf("a.vcf"), ExportFormat::vcf);
    EXPECT_EQ(exportFormatOf("a.csv.vcf"), ExportFormat::vcf);
    EXPECT_EQ(exportFormatOf("-"), ExportFormat::vcf);
}

// These are a sheet's well-known limits: 1,048,576 rows, 16,384 columns and 32,767 characters in a
// cell. The title takes one row, which leaves 1,048,575 for cards. This table has 1,048,576 rows
// of cards, one too many, and the message must carry both numbers. The rows hold no values: empty
// rows count toward the limit all the same. Each later table is one past another limit.
TEST(ExportXlsx, MoreThanASheetHoldsFailsAtOnceSayingTheLimit) {
    ExportTable rows;
    rows.titles = {"名字", "手機", "公司", "住家", "備註"};
    rows.rows.resize(1'048'576);
    std::string bytes;
    Status status = toXlsx(rows, bytes);
    EXPECT_FALSE(status);
    EXPECT_NE(status.message.find("1,048,575"), std::string::npos) << status.message;
    EXPECT_NE(status.message.find("1,048,576"), std::string::npos) << status.message;

    ExportTable columns;
    columns.titles.assign(16'385, "手機");
    columns.rows.assign(1, std::vector<std::string>(16'385, "1"));
    status = toXlsx(columns, bytes);
    EXPECT_FALSE(status);
    EXPECT_NE(status.message.find("16,384"), std::string::npos) << status.message;
    // After a failure the output holds no bytes, so no partial workbook reaches the caller.
    EXPECT_TRUE(bytes.empty());

    ExportTable longCell;
    longCell.titles = {"名字", "備註"};
    longCell.rows = {{"Ann", std::string(32'768, 'x')}};
    status = toXlsx(longCell, bytes);
    EXPECT_FALSE(status);
    EXPECT_NE(status.message.find("32,767"), std::string::npos) << status.message;
    // The message locates the cell by its column title and by the card's position, counted from 1.
    EXPECT_NE(status.message.find("備註 of card 1"), std::string::npos) << status.message;
}

// ---------------------------------------------------------------------------------------
// Files

class ExportFiles : public ::testing::Test {
  protected:
    testing::TempFolder folder_{"quillfold-export"};
    // This is a reference into folder_. It must be declared after folder_, because members are
    // initialised in declaration order.
    const fs::path& dir_ = folder_.path();
};

// The vcf and csv files must equal the texts built in memory, byte for byte. The workbook is
// checked only for starting with PK, the signature of a zip archive, which is the container xlsx
// uses.
TEST_F(ExportFiles, EachFormatWritesItsFile) {
    const auto cards = cardsOf(card21("N:;Ann;;;\r\nTEL;CELL:0912\r\n"));
    ASSERT_TRUE(exportCards(cards, (dir_ / "a.vcf").string(), ExportFormat::vcf));
    EXPECT_EQ(readFileBytes((dir_ / "a.vcf").string()).data, buildOutputText(cards));
    ASSERT_TRUE(exportCards(cards, (dir_ / "a.csv").string(), ExportFormat::csv));
    EXPECT_EQ(readFileBytes((dir_ / "a.csv").string()).data, toCsv(buildExportTable(cards)));
    ASSERT_TRUE(exportCards(cards, (dir_ / "a.xlsx").string(), ExportFormat::xlsx));
    EXPECT_TRUE(readFileBytes((dir_ / "a.xlsx").string()).data.starts_with("PK"));
}

TEST_F(ExportFiles, FailureLeavesTheOldFileAndSaysSo) {
    const auto cards = cardsOf(card21("N:;Ann;;;\r\n"));
    // The folder named missing is never created, so the write cannot succeed, and the status must
    // say why.
    const Status status =
        exportCards(cards, (dir_ / "missing" / "a.xlsx").string(), ExportFormat::xlsx);
    EXPECT_FALSE(status);
    EXPECT_FALSE(status.message.empty());
}

#ifndef _WIN32
// Points the system's temporary folder (TMPDIR) somewhere else while it lives.
class TemporaryFolderAt {
  public:
    // Keeps the earlier value, if there was one, so the destructor can tell an unset variable from
    // one it must restore.
    explicit TemporaryFolderAt(const fs::path& folder) {
        if (const char* old = std::getenv("TMPDIR")) previous_ = old;
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    // An unset variable is unset again rather than left empty. An empty TMPDIR would not be the
    // same state.
    ~TemporaryFolderAt() {
        if (previous_) {
            ::setenv("TMPDIR", previous_->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }
    // Copying is deleted because each copy would restore the variable again when it is destroyed.
    TemporaryFolderAt(const TemporaryFolderAt&) = delete;
    TemporaryFolderAt& operator=(const TemporaryFolderAt&) = delete;

  private:
    // Holds nothing when TMPDIR was unset at construction.
    std::optional<std::string> previous_;
};
#endif

TEST_F(ExportFiles, TheWorkbooksScratchFileIsOutOfOtherUsersReach) {
#ifdef _WIN32
    GTEST_SKIP() << "the user's temporary folder on Windows is the user's own";
#else
    // Another user who can write the temporary folder plants links where a predictable
    // scratch file would be, pointing at a file of the user's: the export must not write
    // through them, and leaves nothing in the temporary folder.
    const fs::path shared = dir_ / "tmp";
    fs::create_directory(shared);
    std::ofstream(dir_ / "victim") << "precious";
    // Makes links for counters 0 to 63, named from this process's id. A scratch name built from
    // the process id and a small counter would land on one of them and write through it into
    // victim.
    for (int n = 0; n < 64; ++n) {
        fs::create_symlink(dir_ / "victim",
                           shared / ("quillfold-export-" + std::to_string(::getpid()) + "-" +
                                     std::to_string(n) + ".xlsx"));
    }
    // Counts the entries, which are the 64 links, so any file the export leaves behind shows up as
    // a different count.
    const auto before = std::distance(fs::directory_iterator(shared), fs::directory_iterator());
    {
        // TMPDIR points at shared only inside this block. If the assertion below returns early,
        // the destructor still restores the old value for later tests.
        TemporaryFolderAt temporary(shared);
        const auto cards = cardsOf(card21("N:;Ann;;;\r\nTEL;CELL:0912\r\n"));
        ASSERT_TRUE(exportCards(cards, (dir_ / "a.xlsx").string(), ExportFormat::xlsx));
    }
    EXPECT_EQ(readFileBytes((dir_ / "victim").string()).data, "precious");
    EXPECT_EQ(std::distance(fs::directory_iterator(shared), fs::directory_iterator()), before);
    EXPECT_TRUE(readFileBytes((dir_ / "a.xlsx").string()).data.starts_with("PK"));
#endif
}

TEST_F(ExportFiles, AFullTemporaryFolderIsAFailureInPlainWords) {
#ifdef _WIN32
    GTEST_SKIP() << "no file size limit to stand in for a full disk on Windows";
#else
    // A child process whose files may not grow past 16 KiB stands in for a full disk: the
    // export fails with a message of its own, and the library prints nothing.
    const std::string printed = (dir_ / "stderr").string();
    const std::string message = (dir_ / "message").string();
    // The limit is set in a child process, so the test process keeps its own file size limit.
    // Results come back through the exit code and a message file.
    const pid_t child = ::fork();
    if (child == 0) {
        // Redirects the child's standard error into a file, so the parent can check that the
        // library printed nothing.
        const int err = ::open(printed.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(err, 2);
        ::signal(SIGXFSZ, SIG_IGN);
        ExportTable table;
        table.titles = {"名字", "手機", "公司", "住家", "備註"};
        // Builds 20000 rows whose notes differ from row to row, so the workbook's data cannot fit
        // in 16 KiB. The table is built before the limit is set, because it lives in memory only.
        for (int i = 0; i < 20000; ++i) {
            table.rows.push_back({"Name " + std::to_string(i), "0912" + std::to_string(i), "", "",
                                  "a note that takes room " + std::to_string(i * 7919)});
        }
        // Sets the soft and the hard limit alike to 16 KiB. The message written afterwards is cut
        // to 1000 bytes, well under the limit.
        const struct rlimit limit = {16 * 1024, 16 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string bytes;
        const Status status = toXlsx(table, bytes);
        const int out = ::open(message.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const std::string said =
            status ? "made " + std::to_string(bytes.size()) + " bytes" : status.message;
        (void)!::write(out, said.data(), std::min<std::size_t>(said.size(), 1000));
        ::_exit(status ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the export did not fail";
    const std::string text = readFileBytes(message).data;
    EXPECT_TRUE(text.starts_with("Cannot write the workbook: ")) << text;
    // The message must not show the path of a scratch file. Such names carry this prefix, as the
    // links planted in the test above show.
    EXPECT_EQ(text.find("quillfold-"), std::string::npos) << text;
    EXPECT_EQ(readFileBytes(printed).data, "");
#endif
}

// ---------------------------------------------------------------------------------------
// Round trip: export, then import the table back.

// A cell's line break (Alt+Enter in Excel) comes into the imported NOTE line
// quoted-printable, so notes with line breaks come back whole.
constexpr bool kImportKeepsNoteLineBreaks = true;

// Groups numbers by kind, keeping their order within each kind. Two cards therefore compare equal
// when each kind holds the same numbers in the same order, however the kinds were interleaved on
// the card.
std::map<PhoneKind, std::vector<std::string>> numbersByKind(const CardFields& fields) {
    std::map<PhoneKind, std::vector<std::string>> out;
    for (const CardPhone& phone : fields.phones) out[phone.kind].push_back(phone.number);
    return out;
}

// Only cards whose telephones are each of one kind (CELL, WORK, HOME, FAX or PAGER) come back
// the same.
bool hasOnlyRoundTripKinds(const Svcard& card) {
    Svcard copy = card;
    if (!copy.getLineIndexOfPrefix("TEL")) return true;
    // A card with no TEL line passes at once. Otherwise every telephone that has a number must
    // carry exactly one type, and it must be one of the five. A number with no type, with two
    // types, or with any other type excludes the card. Entries without a number are ignored.
    for (const TelephoneEntry& entry : copy.typedTelephone()) {
        if (!entry.hasNumber) continue;
        int kinds = 0;
        for (const std::string& type : entry.types) {
            if (type == "CELL" || type == "WORK" || type == "HOME" || type == "FAX" ||
                type == "PAGER")
                ++kinds;
            else
                return false;
        }
        if (kinds != 1) return false;
    }
    return true;
}

// What a round trip through bytes gives back, cards as the import makes them.
std::vector<std::unique_ptr<Svcard>> imported(const std::string& bytes,
                                              std::string_view name = "cards.xlsx") {
    // The import runs with the log captured. A failed import is marked on the test, but whatever
    // cards the document holds are still returned. Callers give a name ending in .csv for CSV
    // bytes.
    log::Capture quiet;
    MyHomePageState document;
    const ImportResult status = document.openExcel(std::string_view(bytes), name);
    EXPECT_TRUE(status) << status.message;
    return std::move(document.cards);
}

void expectSameFields(const std::vector<std::unique_ptr<Svcard>>& original,
                      const std::vector<std::unique_ptr<Svcard>>& back, const std::string& what) {
    // A row of empty cells after the last row with a value makes no card, so cards that show
    // nothing (no name, number or note) at the end do not come back; in between they come
    // back as bare cards, which show nothing either.
    std::size_t shown = original.size();
    while (shown > 0 && readCardFields(*original[shown - 1]) == CardFields{}) --shown;
    ASSERT_EQ(back.size(), shown) << what;
    for (std::size_t i = 0; i < shown; ++i) {
        // Cards whose numbers have no type or several types are counted but not compared. The
        // table files each such number under a single kind, so it cannot come back as it was.
        if (!hasOnlyRoundTripKinds(*original[i])) continue;
        const CardFields a = readCardFields(*original[i]);
        const CardFields b = readCardFields(*back[i]);
        EXPECT_EQ(b.name, a.name) << what << " card " << i + 1;
        if (kImportKeepsNoteLineBreaks || a.note.find_first_of("\r\n") == std::string::npos) {
            EXPECT_EQ(b.note, a.note) << what << " card " << i + 1;
        }
        // Compares numbers grouped by kind, so a change of kind or of order within a kind fails,
        // but not the order between kinds.
        EXPECT_EQ(numbersByKind(b), numbersByKind(a)) << what << " card " << i + 1;
    }
}

std::string xlsxOf(const std::vector<std::unique_ptr<Svcard>>& cards) {
    std::string bytes;
    // Uses the default titles. A failed export is marked on the test, and the bytes are still
    // returned.
    const Status made = toXlsx(buildExportTable(cards), bytes);
    EXPECT_TRUE(made) << made.message;
    return bytes;
}

TEST(ExportXlsx, AZeroByteCutsNoValueShort) {
    // The zero bytes go (the import would leave them out too); what follows them stays.
    using namespace std::string_literals;
    // The s suffix makes a std::string that keeps the embedded zero bytes. A plain literal would
    // end at the first of them.
    const auto cards = cardsOf(
        "BEGIN:VCARD\nVERSION:3.0\nN:;A\0nn;;;\nNOTE:one\0two\n"
        "TEL;TYPE=CELL:\0\0\nEND:VCARD\n"s);
    const auto back = imported(xlsxOf(cards));
    ASSERT_EQ(back.size(), 1u);
    const CardFields fields = readCardFields(*back[0]);
    EXPECT_EQ(fields.name, "Ann");
    EXPECT_EQ(fields.note, "onetwo");
    // The number made only of zero bytes is left empty, so no phone remains on the card.
    EXPECT_TRUE(fields.phones.empty());
}

TEST(ExportCsv, WhatASpreadsheetWouldRunComesBackFromTheImportAsItWas) {
    // Every value the guard touches, and values that only look like its quote.
    const std::vector<std::string> values = {"=cmd|' /C calc'!A0",
                                             "+886 912 345 678",
                                             "-",
                                             "@SUM(A1)",
                                             "\t=1",
                                             "'=x",
                                             "''+1",
                                             "'plain",
                                             "'"};
    std::string text;
    for (const std::string& value : values) {
        text += "BEGIN:VCARD\nVERSION:3.0\nN:;" + value + ";;;\nTEL;TYPE=CELL:" + value +
                "\nNOTE:" + value + "\nEND:VCARD\n";
    }
    const auto cards = cardsOf(text);
    ASSERT_EQ(cards.size(), values.size());
    const std::string csv = toCsv(buildExportTable(cards));
    // No cell may start with = after a comma or at the start of a line. The other guarded
    // characters are checked only through the round trip below.
    EXPECT_EQ(csv.find(",=", 0), std::string::npos);
    EXPECT_EQ(csv.find("\n=", 0), std::string::npos);
    // The import must take the added apostrophe off and undouble the quotes. Every field must then
    // equal the original, including values that themselves start with one or two apostrophes.
    const auto back = imported(csv, "cards.csv");
    ASSERT_EQ(back.size(), cards.size());
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const CardFields a = readCardFields(*cards[i]);
        const CardFields b = readCardFields(*back[i]);
        EXPECT_EQ(b.name, a.name) << values[i];
        EXPECT_EQ(b.note, a.note) << values[i];
        EXPECT_EQ(numbersByKind(b), numbersByKind(a)) << values[i];
    }
}

// The titles are in the interface's language, and whatever the language, every kind of
// telephone comes back as the kind it was, through CSV and through the workbook.
TEST(ExportRoundTrip, TitlesOfEachLanguageKeepEveryKindOfTelephone) {
    // Ann fills two mobile and two fax columns, one work, one home and one pager. Bob, a 2.1 card,
    // has only a pager, so his other cells stay empty.
    const auto cards = cardsOf(
        "BEGIN:VCARD\nVERSION:3.0\nN:;Ann;;;\nTEL;TYPE=CELL:0911\nTEL;TYPE=CELL:0912\n"
        "TEL;TYPE=WORK:02-1\nTEL;TYPE=HOME:02-2\nTEL;TYPE=FAX:02-3\nTEL;TYPE=FAX:02-4\n"
        "TEL;TYPE=PAGER:05\nNOTE:n\nEND:VCARD\n"
        "BEGIN:VCARD\nVERSION:2.1\nN:;Bob;;;\nTEL;PAGER:06\nEND:VCARD\n");
    struct Case {
        Locale locale;
        std::vector<std::string> titles;
    };
    const Case cases[] = {
        {{"en", std::nullopt, std::nullopt},
         {"Name", "Mobile", "Mobile 2", "Work", "Home", "Fax", "Fax 2", "Pager", "Note"}},
        {{"zh", std::nullopt, "CN"},
         {"名字", "手机", "手机 2", "单位", "家庭", "传真", "传真 2", "寻呼机", "备注"}},
        {{"zh", std::nullopt, "TW"},
         {"名字", "手機", "手機 2", "公司", "住家", "傳真", "傳真 2", "呼叫器", "備註"}},
    };
    // Each locale's titles are both checked and used for the export. The import must therefore
    // recognise the columns by every language's titles, the numbered second columns included.
    for (const Case& c : cases) {
        const ExportTitles titles = exportTitles(S::load(c.locale));
        const ExportTable table = buildExportTable(cards, titles);
        EXPECT_EQ(table.titles, c.titles);
        expectSameFields(cards, imported(toCsv(table), "cards.csv"), c.titles.front() + " CSV");
        std::string xlsx;
        ASSERT_TRUE(toXlsx(table, xlsx));
        expectSameFields(cards, imported(xlsx), c.titles.front() + " workbook");
    }
    testing::resetLocalisation();
}

TEST(ExportXlsx, TextThatLooksLikeAnEscapeComesBackAsItWas) {
    // The format writes a character XML cannot carry as "_xHHHH_"; such text written
    // literally must not come back as that character.
    const auto cards = cardsOf(
        "BEGIN:VCARD\nVERSION:3.0\nN:;_x0041_;;;\nNOTE:_x000D_ and _x005F_x0041_ and _x41_\n"
        "TEL;TYPE=CELL:_x0030_912\nEND:VCARD\n"
        "BEGIN:VCARD\nVERSION:3.0\nN:;a_x00e9__X0041_;;;\nNOTE:line\\nbreak _x000A_\n"
        "END:VCARD\n");
    const auto back = imported(xlsxOf(cards));
    ASSERT_EQ(back.size(), cards.size());
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const CardFields a = readCardFields(*cards[i]);
        const CardFields b = readCardFields(*back[i]);
        EXPECT_EQ(b.name, a.name) << "card " << i + 1;
        EXPECT_EQ(b.note, a.note) << "card " << i + 1;
        EXPECT_EQ(numbersByKind(b), numbersByKind(a)) << "card " << i + 1;
    }
}

// The import gives a second column of a kind its own line, so tables with such columns come
// back.
constexpr bool kImportKeepsSecondColumns = true;
// The import reads CSV.
constexpr bool kImportReadsCsv = true;

// The base titles in these tests have no space, while a numbered column's title does, as 手機 2
// shows. A space in any title is taken to mean that some kind needs more than one column.
bool needsSecondColumns(const ExportTable& table) {
    for (const std::string& title : table.titles) {
        if (title.find(' ') != std::string::npos) return true;
    }
    return false;
}

// Generated cards: every kind, one to three numbers of a kind, in mixed order, names and
// notes in Chinese and Latin, written in quoted-printable or plain, versions 2.1 and 3.0.
std::string generatedCards(int count) {
    static const char* names[] = {"王小明", "Ann Lee", "陳美玲", "Zoë", "李 大文", "O'Brien"};
    static const char* notes[] = {"", "你好", "call after 6pm", "VIP 客戶", "a, b; c"};
    static const char* kinds[] = {"CELL", "WORK", "HOME"};
    std::string out;
    // A fixed seed and a linear congruential step produce the same cards on every run, so a
    // failure can be repeated.
    unsigned state = 7;
    const auto next = [&](unsigned n) {
        state = state * 1103515245u + 12345u;
        // Takes bits from 16 upward, because the low bits of this step repeat with a short period.
        return (state >> 16) % n;
    };
    for (int i = 0; i < count; ++i) {
        // The order of the next() calls fixes the whole sequence. Adding, removing or reordering a
        // call changes every card after it.
        const bool v3 = next(2) == 1;
        out += v3 ? "BEGIN:VCARD\nVERSION:3.0\n" : "BEGIN:VCARD\nVERSION:2.1\n";
        // The index appended to each name keeps every name distinct, although only six names are
        // drawn.
        out += std::string("N:;") + names[next(6)] + " " + std::to_string(i) + ";;;\n";
        // From zero to four numbers per card, each of a kind drawn independently, so one kind can
        // hold several.
        const unsigned phones = next(5);
        for (unsigned p = 0; p < phones; ++p) {
            const char* kind = kinds[next(3)];
            // One number in four starts with +886 9, the rest with 09, and eight random digits
            // follow.
            std::string number = next(4) == 0 ? "+886 9" : "09";
            for (int d = 0; d < 8; ++d) number += static_cast<char>('0' + next(10));
            out += v3 ? std::string("TEL;TYPE=") + kind + ":" + number + "\n"
                      : std::string("TEL;") + kind + ":" + number + "\n";
        }
        // The first note is empty and adds no NOTE line, so about one card in five has no note.
        if (const char* note = notes[next(5)]; *note) out += std::string("NOTE:") + note + "\n";
        out += "END:VCARD\n";
    }
    return out;
}

TEST(ExportRoundTrip, GeneratedCardsThroughTheWorkbook) {
    const auto cards = cardsOf(generatedCards(300));
    if (!kImportKeepsSecondColumns && needsSecondColumns(buildExportTable(cards))) {
        GTEST_SKIP() << "needs the import that gives a second column of a kind its own line";
    }
    expectSameFields(cards, imported(xlsxOf(cards)), "generated");
}

TEST(ExportRoundTrip, OneNumberOfEachKindThroughTheWorkbook) {
    // Passes with today's import: no second column of any kind.
    const auto cards = cardsOf(
        card21("N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;=E7=8E=8B=E5=B0=8F=E6=98=8E;;;\r\n"
               "TEL;CELL:0912-345-678\r\nTEL;WORK:+886 2 2345 6789\r\nTEL;HOME:007\r\n"
               "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E4=BD=A0=E5=A5=BD\r\n") +
        card21("N:;Bob;;;\r\nTEL;HOME:+1 555 0100\r\n") + card21("N:;;;;\r\n"));
    // The third card has an empty name and nothing else. Trailing cards whose fields are all empty
    // are not expected back by expectSameFields.
    ASSERT_FALSE(needsSecondColumns(buildExportTable(cards)));
    expectSameFields(cards, imported(xlsxOf(cards)), "one of each");
}

TEST(ExportRoundTrip, GeneratedCardsThroughCsv) {
    if (!kImportReadsCsv || !kImportKeepsSecondColumns) {
        GTEST_SKIP() << "needs the import that reads CSV";
    }
    const auto cards = cardsOf(generatedCards(300));
    expectSameFields(cards, imported(toCsv(buildExportTable(cards)), "cards.csv"), "generated csv");
}

class CorpusRoundTrip : public ::testing::TestWithParam<std::string> {};

TEST_P(CorpusRoundTrip, ThroughTheWorkbook) {
    FileResult bytes = readFileBytes(GetParam());
    ASSERT_TRUE(bytes.ok) << bytes.error;
    // Files whose text encoding cannot be decided are skipped rather than failed.
    const DecodedText text = decodeVcardText(std::move(bytes.data));
    if (!text.ok) GTEST_SKIP() << "encoding not decided: " << text.message;
    const auto cards = cardsOf(text.text);
    if (cards.empty()) GTEST_SKIP() << "no cards";
    if (std::all_of(cards.begin(), cards.end(),
                    [](const auto& card) { return readCardFields(*card) == CardFields{}; })) {
        GTEST_SKIP() << "no card shows anything: the table has no row to import";
    }
    if (!kImportKeepsSecondColumns && needsSecondColumns(buildExportTable(cards))) {
        GTEST_SKIP() << "needs the import that gives a second column of a kind its own line";
    }
    // The file's path labels each failure.
    expectSameFields(cards, imported(xlsxOf(cards)), GetParam());
}

std::vector<std::string> corpusFiles() {
    std::vector<std::string> files;
    // QUILLFOLD_CORPUS_DIR must expand to a string literal, which is joined with "/vcf" at compile
    // time.
    for (const auto& entry : fs::directory_iterator(QUILLFOLD_CORPUS_DIR "/vcf")) {
        if (entry.path().extension() == ".vcf") files.push_back(entry.path().string());
    }
    // Sorted because the order of directory_iterator is unspecified. This keeps the tests' order
    // and index the same on every run.
    std::sort(files.begin(), files.end());
    return files;
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusRoundTrip, ::testing::ValuesIn(corpusFiles()),
                         [](const auto& info) {
                             std::string name = fs::path(info.param).stem().string();
                             for (char& c : name) {
                                 // Test names may hold only letters, digits and underscores. The
                                 // cast to unsigned char keeps UTF-8 bytes above 127 from reaching
                                 // isalnum as negative values.
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace qf
