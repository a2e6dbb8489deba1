// Runs the built quillfold-convert as a separate process, as batch users do.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "../support/run_converter.h"
#include "../support/saved_text_lines.h"
#include "../support/temp_folder.h"
#include "document/my_home_page_state.h"
#include "document/save_text.h"
#include "log.h"
#include "platform/file_io.h"
#include "text_encoding/utf8.h"
#include "text_encoding/vcard_text.h"

namespace qf {
namespace {

namespace fs = std::filesystem;
using testing::holdsHexEscape;
using testing::linesOf;

constexpr std::string_view kBom = "\xEF\xBB\xBF";
const std::string kUntouched = "an OUTPUT that must survive a failed run\n";

// Saving the output of a first round again may only change what decodes once more: a line
// that still holds "=" and two hex digits. Lines are never added or lost.
void expectSecondRoundOnlyDecodes(std::string_view first, std::string_view second) {
    if (first == second) return;
    const std::vector<std::string_view> a = linesOf(first);
    const std::vector<std::string_view> b = linesOf(second);
    ASSERT_EQ(a.size(), b.size()) << "the second round changed the number of lines";
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            EXPECT_TRUE(holdsHexEscape(a[i])) << a[i] << "\nbecame\n" << b[i];
        }
    }
}

// What the save button would write after the window opened the file as vCard text.
std::string savedTextOf(const std::string& path) {
    log::Capture quiet;
    FileResult bytes = readFileBytes(path);
    EXPECT_TRUE(bytes.ok) << bytes.error;
    DecodedText text = decodeVcardText(std::move(bytes.data));
    EXPECT_TRUE(text.ok) << text.message;
    MyHomePageState doc;
    doc.openText(std::move(text.text), path);
    return buildOutputText(doc.cards);
}

using Outcome = testing::ConvertOutcome;
using testing::readWholeFile;
using testing::writeWholeFile;

class ConvertTest : public ::testing::Test {
  protected:
    fs::path path(const std::string& name) const { return dir_ / name; }

    // Runs quillfold-convert with the arguments and collects its exit code and output.
    // Standard output goes to stdoutDevice instead when one is named (and is not collected).
    Outcome convert(const std::vector<std::string>& args,
                    const std::string& stdoutDevice = {}) const {
        return testing::runConverter(args, dir_, stdoutDevice);
    }

    // A failed run: non-zero exit, one line on standard error, nothing on standard output.
    static void expectCleanFailure(const Outcome& run) {
        EXPECT_NE(run.exitCode, 0);
        EXPECT_GT(run.exitCode, 0) << "the tool crashed";
        EXPECT_EQ(run.out, "");
        ASSERT_FALSE(run.err.empty());
        EXPECT_EQ(run.err.back(), '\n');
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }

    testing::TempFolder folder_{"quillfold-convert"};
    const fs::path& dir_ = folder_.path();
};

TEST_F(ConvertTest, EveryCorpusFileConvertsAndASecondRoundChangesNothing) {
    const fs::path corpus = fs::path(QUILLFOLD_CORPUS_DIR) / "vcf";
    ASSERT_TRUE(fs::is_directory(corpus)) << corpus << " is missing; set QUILLFOLD_CORPUS_DIR";
    std::vector<fs::path> inputs;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        inputs.push_back(entry.path());
    }
    std::sort(inputs.begin(), inputs.end());
    ASSERT_EQ(inputs.size(), 76u);

    // The files that are not UTF-8, with a name each must show readably once converted.
    const std::map<std::string, std::string> legacyNames = {
        {"cp1251_21.vcf", "Иванов"},
        {"cp1252_21.vcf", "Doë"},
        {"japanese21_sjis_3cards.vcf", "安藤ロイド"},
        {"japanese21_sjis_8bit.vcf", "安藤ロイド"},
        {"japanese21_sjis_qp_halfwidth.vcf", "安藤ロイド"},
        {"japanese30_sjis.vcf", "伊能"},
        {"owncloud30_utf8_fold_splits_char.vcf", "ㄓㄕㄖ"},
        {"utf16be_no_bom_30.vcf", "Monté"},
    };
    const fs::path first = path("first.vcf");
    const fs::path second = path("second.vcf");
    std::size_t legacySeen = 0;
    for (const fs::path& input : inputs) {
        SCOPED_TRACE(input.filename().string());
        writeWholeFile(first, kUntouched);
        const Outcome run = convert({input.string(), first.string()});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const std::string output = readWholeFile(first);
        EXPECT_EQ(output, savedTextOf(input.string()));
        EXPECT_FALSE(output.starts_with(kBom));
        EXPECT_TRUE(isValidUtf8(output));

        std::string bytes = readWholeFile(input);
        if (bytes.starts_with(kBom)) bytes.erase(0, kBom.size());
        if (const auto legacy = legacyNames.find(input.filename().string());
            legacy != legacyNames.end()) {
            ++legacySeen;
            EXPECT_FALSE(isValidUtf8(bytes) && bytes.find('\0') == std::string::npos);
            EXPECT_NE(output.find(legacy->second), std::string::npos) << output;
        } else {
            EXPECT_TRUE(isValidUtf8(bytes));
        }

        const Outcome again = convert({first.string(), second.string()});
        ASSERT_EQ(again.exitCode, 0) << again.err;
        expectSecondRoundOnlyDecodes(output, readWholeFile(second));
    }
    EXPECT_EQ(legacySeen, legacyNames.size());
}

TEST_F(ConvertTest, EncodingOptionDecidesWhatCannotBeRecognised) {
    const std::string shortBig5 =
        std::string(QUILLFOLD_TEST_DATA_DIR) + "/encoding/big5_short_undeclared.vcf";
    writeWholeFile(path("out.vcf"), kUntouched);
    const Outcome undecided = convert({shortBig5, path("out.vcf").string()});
    expectCleanFailure(undecided);
    EXPECT_NE(undecided.err.find("--encoding NAME"), std::string::npos) << undecided.err;
    EXPECT_NE(undecided.err.find("BIG5"), std::string::npos) << undecided.err;
    EXPECT_EQ(readWholeFile(path("out.vcf")), kUntouched);

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--encoding", "big5", shortBig5, "-"},
          std::vector<std::string>{"--encoding=BIG5", shortBig5, "-"}}) {
        const Outcome forced = convert(args);
        ASSERT_EQ(forced.exitCode, 0) << forced.err;
        EXPECT_NE(forced.out.find("N:;王小明;;;"), std::string::npos) << forced.out;
    }

    // A forced encoding also reads files that would be recognised otherwise.
    writeWholeFile(path("latin1.vcf"),
                   "BEGIN:VCARD\nN:;Ren\xE9"
                   "e;;;\nEND:VCARD\n");
    const Outcome latin = convert({"--encoding", "ISO-8859-15", path("latin1.vcf").string(), "-"});
    ASSERT_EQ(latin.exitCode, 0) << latin.err;
    EXPECT_NE(latin.out.find("Renée"), std::string::npos) << latin.out;

    const Outcome unknown = convert({"--encoding", "NO-SUCH", shortBig5, "-"});
    expectCleanFailure(unknown);
    EXPECT_NE(unknown.err.find("NO-SUCH"), std::string::npos);
    const Outcome invalid = convert({"--encoding", "UTF-8", shortBig5, "-"});
    expectCleanFailure(invalid);
    const Outcome missingName = convert({"--encoding"});
    EXPECT_NE(missingName.exitCode, 0);
    const Outcome usage = convert({"--encoding", "BIG5", shortBig5});
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_NE(usage.err.find("--encoding NAME"), std::string::npos);
}

TEST_F(ConvertTest, EncodingOptionReadsCsvToo) {
    // "名字\r\n王小明\r\n" in Big5: too short for the detector.
    const std::string big5 = "\xA6\x57\xA6\x72\r\n\xA4\xFD\xA4\x70\xA9\xFA\r\n";
    writeWholeFile(path("short.csv"), big5);
    writeWholeFile(path("out.vcf"), kUntouched);
    const Outcome undecided = convert({path("short.csv").string(), path("out.vcf").string()});
    expectCleanFailure(undecided);
    EXPECT_NE(undecided.err.find("--encoding NAME"), std::string::npos) << undecided.err;
    EXPECT_NE(undecided.err.find("likely BIG5"), std::string::npos) << undecided.err;
    EXPECT_EQ(readWholeFile(path("out.vcf")), kUntouched);
    const Outcome forced = convert({"--encoding", "BIG5", path("short.csv").string(), "-"});
    ASSERT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_NE(forced.out.find("王小明"), std::string::npos) << forced.out;
    const Outcome invalid = convert({"--encoding", "UTF-8", path("short.csv").string(), "-"});
    expectCleanFailure(invalid);
    EXPECT_NE(invalid.err.find("not valid UTF-8"), std::string::npos) << invalid.err;
}

// An option the tool does not know is named, in one line; a sheet that cannot be imported names
// its file.
TEST_F(ConvertTest, FailuresNameTheOptionAndTheFile) {
    for (const char* option : {"--frobnicate", "-x"}) {
        const Outcome unknown = convert({option, path("a.vcf").string(), "-"});
        EXPECT_EQ(unknown.exitCode, 2);
        EXPECT_TRUE(unknown.err.starts_with(std::string("quillfold-convert: unknown option ") +
                                            option + " "))
            << unknown.err;
        EXPECT_EQ(std::count(unknown.err.begin(), unknown.err.end(), '\n'), 1);
    }
    writeWholeFile(path("titles.csv"), "名字\n");
    const Outcome sheet = convert({path("titles.csv").string(), "-"});
    expectCleanFailure(sheet);
    EXPECT_NE(sheet.err.find("titles.csv"), std::string::npos) << sheet.err;
}

TEST_F(ConvertTest, ByteOrderMarkIsNeitherACardNorWritten) {
    const std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nTEL:555\r\nEND:VCARD\r\n";
    writeWholeFile(path("bom.vcf"), std::string(kBom) + card);
    writeWholeFile(path("plain.vcf"), card);

    const Outcome withBom = convert({path("bom.vcf").string(), path("a.vcf").string()});
    const Outcome without = convert({path("plain.vcf").string(), path("b.vcf").string()});
    ASSERT_EQ(withBom.exitCode, 0) << withBom.err;
    ASSERT_EQ(without.exitCode, 0) << without.err;
    EXPECT_EQ(readWholeFile(path("a.vcf")), card);
    EXPECT_EQ(readWholeFile(path("a.vcf")), readWholeFile(path("b.vcf")));
}

TEST_F(ConvertTest, DashWritesToStandardOutput) {
    writeWholeFile(path("in.vcf"), "BEGIN:VCARD\nTEL:1\n\nBEGIN:VCARD\nTEL:2\n");
    const Outcome run = convert({path("in.vcf").string(), "-"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "BEGIN:VCARD\nTEL:1\n\nBEGIN:VCARD\nTEL:2\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(ConvertTest, InputWithoutCardsHoldsNoContacts) {
    // Neither an empty file nor text without a card's first or last line becomes a blank card.
    // (A card that lost its BEGIN line still opens: see the corpus.)
    for (const auto& [name, text] :
         {std::pair{"empty.vcf", ""}, std::pair{"notes.txt", "hello world\n"},
          std::pair{"notes.vcf", "VERSION:3.0\nFN:Ann\n"}}) {
        SCOPED_TRACE(name);
        writeWholeFile(path(name), text);
        writeWholeFile(path("out.vcf"), kUntouched);
        const Outcome run = convert({path(name).string(), path("out.vcf").string()});
        expectCleanFailure(run);
        // The error stream ends its line as the system does ("\r\n" on Windows).
        std::string err = run.err;
        std::erase(err, '\r');
        EXPECT_EQ(err, "quillfold-convert: " + path(name).string() + " holds no contacts\n");
        EXPECT_EQ(readWholeFile(path("out.vcf")), kUntouched);
        expectCleanFailure(convert({path(name).string(), "-"}));
    }
}

TEST_F(ConvertTest, BadInputFailsCleanlyAndLeavesOutputAlone) {
    // Bytes that hold no card in any encoding.
    writeWholeFile(path("binary.vcf"), std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\xFF\xD8", 18));
    fs::create_directory(path("folder.vcf"));
    for (const fs::path& input : {path("missing.vcf"), path("binary.vcf"), path("folder.vcf")}) {
        SCOPED_TRACE(input.filename().string());
        writeWholeFile(path("out.vcf"), kUntouched);
        const Outcome run = convert({input.string(), path("out.vcf").string()});
        expectCleanFailure(run);
        EXPECT_NE(run.err.find(input.string()), std::string::npos) << run.err;
        EXPECT_EQ(readWholeFile(path("out.vcf")), kUntouched);
    }
    const Outcome missing = convert({path("missing.vcf").string(), path("new.vcf").string()});
    expectCleanFailure(missing);
    EXPECT_FALSE(fs::exists(path("new.vcf")));
}

TEST_F(ConvertTest, UnwritableOutputFailsCleanly) {
    writeWholeFile(path("in.vcf"), "BEGIN:VCARD\nTEL:1\n");
    fs::create_directory(path("folder"));
    writeWholeFile(path("folder/kept.vcf"), kUntouched);
    writeWholeFile(path("plain-file"), kUntouched);
    std::vector<fs::path> outputs = {path("folder"), path("plain-file/out.vcf"),
                                     path("no-such-folder/out.vcf")};
    // A full disk: the device is written in place, and the failure must be noticed.
    if (fs::exists("/dev/full")) outputs.emplace_back("/dev/full");
    for (const fs::path& output : outputs) {
        SCOPED_TRACE(output.string());
        const Outcome run = convert({path("in.vcf").string(), output.string()});
        expectCleanFailure(run);
        EXPECT_NE(run.err.find(output.string()), std::string::npos) << run.err;
    }
    if (fs::exists("/dev/full")) {
        const Outcome run = convert({path("in.vcf").string(), "-"}, "/dev/full");
        expectCleanFailure(run);
        EXPECT_NE(run.err.find("standard output"), std::string::npos) << run.err;
    }
    EXPECT_TRUE(fs::is_directory(path("folder")));
    EXPECT_EQ(readWholeFile(path("folder/kept.vcf")), kUntouched);
    EXPECT_EQ(readWholeFile(path("plain-file")), kUntouched);
}

TEST_F(ConvertTest, WrongNumberOfArgumentsFails) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, std::vector<std::string>{"in.vcf"},
          std::vector<std::string>{"in.vcf", "out.vcf", "extra"}}) {
        expectCleanFailure(convert(args));
    }
}

TEST_F(ConvertTest, TheFileNamesEndingAndTheContentDecideTheKind) {
    const std::string vcard = "BEGIN:VCARD\nVERSION:3.0\nTEL:1\nEND:VCARD\n";
    fs::create_directory(path("exports.xls.d"));
    struct Case {
        std::string name;
        bool opens;  // as the vCard it holds; else handed to the import, which cannot read it
    };
    std::vector<Case> cases = {
        // As CSV text its one title, "BEGIN:VCARD", names no field.
        {"people.csv", false},
        {"PEOPLE.CSV", false},
        // A workbook's name on text that holds cards: the text is what it is.
        {"people.xls", true},
        {"people.xlsx", true},
        {"list.XLSX", true},
        // Only the ending counts, not a name's middle or the folders above it.
        {"old.csv-backup.vcf", true},
        {"people.csv.vcf", true},
        {"exports.xls.d/people.vcf", true},
    };
    // Windows separates folders with '\\' too, and a drive from the rest with ':'.
    if (testing::kWindows) cases.push_back({"exports.xls.d\\people.vcf", true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeWholeFile(path(c.name), vcard);
        writeWholeFile(path("out.vcf"), kUntouched);
        const Outcome run = convert({path(c.name).string(), path("out.vcf").string()});
        if (c.opens) {
            ASSERT_EQ(run.exitCode, 0) << run.err;
            EXPECT_EQ(readWholeFile(path("out.vcf")), vcard);  // saved as read
        } else {
            expectCleanFailure(run);
            EXPECT_EQ(readWholeFile(path("out.vcf")), kUntouched);
        }
    }
}

TEST_F(ConvertTest, AWorkbookIsAWorkbookWhateverItsName) {
    // A zip container is read as a workbook (this one is no valid workbook), even named .vcf
    // or .csv; so is the old binary workbook format, which the import names.
    const std::string zip("PK\x03\x04\x14\x00\x00\x00", 8);
    const std::string oldWorkbook("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\x00\x00", 10);
    for (const auto& [name, bytes] : {std::pair{"zipped.vcf", zip}, std::pair{"zipped.csv", zip},
                                      std::pair{"old.vcf", oldWorkbook}}) {
        SCOPED_TRACE(name);
        writeWholeFile(path(name), bytes);
        const Outcome run = convert({path(name).string(), "-"});
        expectCleanFailure(run);
        EXPECT_EQ(run.err.find("vCard"), std::string::npos) << run.err;
    }
}

TEST_F(ConvertTest, NamesInAnyScriptReachTheFiles) {
    // On Windows the arguments must be read as UTF-16, or these names arrive as "?".
    const std::string input = "\xE7\x8E\x8B\xE5\xB0\x8F\xE6\x98\x8E \xE9\x80\x9A\xE8\xA8\x8A.vcf";
    const std::string output = "\xE8\xBC\xB8\xE5\x87\xBA \xF0\x9F\x98\x80.vcf";
    // Kept as UTF-8 text all along: a std::string in a path is ANSI on Windows.
    const std::string in = dir_.string() + "/" + input;
    const std::string out = dir_.string() + "/" + output;
    writeWholeFile(testing::pathFromUtf8(in),
                   "BEGIN:VCARD\r\nFN:\xE7\x8E\x8B\r\nTEL:1\r\nEND:VCARD\r\n");
    const Outcome run = convert({in, out});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(readWholeFile(testing::pathFromUtf8(out)),
              "BEGIN:VCARD\r\nFN:\xE7\x8E\x8B\r\nTEL:1\r\nEND:VCARD\r\n");
}

TEST_F(ConvertTest, TheNullDeviceTakesTheOutputAndStays) {
    writeWholeFile(path("in.vcf"), "BEGIN:VCARD\nTEL:1\n");
    const Outcome run = convert({path("in.vcf").string(), testing::kNullDevice});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "");
    if (!testing::kWindows) {
        EXPECT_TRUE(fs::is_character_file(testing::kNullDevice));
    }
}

}  // namespace
}  // namespace qf

namespace qf {
namespace {

// --list prints each card as the window shows it, one JSON object per line, in list order.
// The fields a card without any of them lists after its note.
const std::string kNoMoreFields =
    R"(, "nickname": "", "emails": [], "addresses": [], "org": [], "title": "", "birthday": "", )"
    R"("urls": [], "categories": [], "photo": null})";

TEST_F(ConvertTest, ListPrintsEveryCardAsTheWindowShowsIt) {
    writeWholeFile(
        path("in.vcf"),
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Binary JPEG\r\nNOTE:line one\\nline two\\, more\r\n"
        "END:VCARD\r\n"
        "BEGIN:VCARD\nVERSION:4.0\nN:;Doe\\, Jr.;;;\nTEL;TYPE=cell:+1 555 0100\n"
        "TEL;VALUE=uri;TYPE=work:tel:+1-555-0101\nEND:VCARD\n"
        "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E7=8E=8B;;;;\n"
        "TEL;HOME:\nEND:VCARD\n");
    const std::string saved = savedTextOf(path("in.vcf").string());
    // The option may stand after the path as well.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--list", path("in.vcf").string()},
          std::vector<std::string>{path("in.vcf").string(), "--list"}}) {
        const Outcome run = convert(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(
            run.out,
            R"({"name": "Binary JPEG", "phones": [], )"
            R"("note": "line one\nline two, more")" +
                kNoMoreFields +
                "\n"
                R"({"name": "Doe, Jr.", "phones": [{"number": "+1 555 0100", "types": ["CELL"]}, )"
                R"({"number": "+1-555-0101", "types": ["WORK"]}], "note": "")" +
                kNoMoreFields +
                "\n"
                R"({"name": "王", "phones": [{"number": "", "types": ["HOME"]}], "note": "")" +
                kNoMoreFields + "\n");
    }
    // Listing writes nothing: the file and what a save would write stay as they were.
    EXPECT_EQ(savedTextOf(path("in.vcf").string()), saved);
    const Outcome converted = convert({path("in.vcf").string(), "-"});
    EXPECT_EQ(converted.out, saved);
}

TEST_F(ConvertTest, ListFailsCleanlyOnBadArgumentsAndInput) {
    writeWholeFile(path("in.vcf"), "BEGIN:VCARD\nTEL:1\nEND:VCARD\n");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--list"},
          std::vector<std::string>{"--list", path("in.vcf").string(), "out.vcf"},
          std::vector<std::string>{"--lists", path("in.vcf").string()},
          std::vector<std::string>{"--list", path("missing.vcf").string()}}) {
        expectCleanFailure(convert(args));
    }
    // A file whose encoding cannot be recognised fails as the conversion does; named, it lists.
    const std::string shortBig5 =
        std::string(QUILLFOLD_TEST_DATA_DIR) + "/encoding/big5_short_undeclared.vcf";
    const Outcome undecided = convert({"--list", shortBig5});
    expectCleanFailure(undecided);
    EXPECT_NE(undecided.err.find("--encoding NAME"), std::string::npos) << undecided.err;
    const Outcome named = convert({"--list", "--encoding", "BIG5", shortBig5});
    ASSERT_EQ(named.exitCode, 0) << named.err;
    EXPECT_TRUE(named.out.starts_with(R"({"name": "王小明", )")) << named.out;
    // A file without cards is refused, as the conversion refuses it.
    writeWholeFile(path("empty.vcf"), "");
    const Outcome empty = convert({"--list", path("empty.vcf").string()});
    expectCleanFailure(empty);
    EXPECT_NE(empty.err.find("holds no contacts"), std::string::npos) << empty.err;
}

// Every readable corpus file lists one JSON object per card of the window's list, with the
// escapes of names and notes read.
TEST_F(ConvertTest, ListReadsEveryCorpusFile) {
    const fs::path corpus = fs::path(QUILLFOLD_CORPUS_DIR);
    std::vector<fs::path> inputs;
    for (const char* folder : {"vcf", "xlsx"}) {
        for (const auto& entry : fs::directory_iterator(corpus / folder)) {
            inputs.push_back(entry.path());
        }
    }
    std::sort(inputs.begin(), inputs.end());
    ASSERT_FALSE(inputs.empty());
    for (const fs::path& input : inputs) {
        SCOPED_TRACE(input.filename().string());
        const Outcome run = convert({"--list", input.string()});
        EXPECT_GE(run.exitCode, 0) << "the tool crashed";
        if (run.exitCode != 0) {
            expectCleanFailure(run);
            // Every vCard file of the corpus opens; some workbooks do not.
            EXPECT_NE(input.extension(), ".vcf") << run.err;
            continue;
        }
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(isValidUtf8(run.out));
        std::size_t cards = 0;
        std::vector<std::string_view> lines = linesOf(run.out);
        EXPECT_EQ(lines.back(), "");  // every line ends in a line feed
        lines.pop_back();
        for (std::string_view line : lines) {
            const nlohmann::json card = nlohmann::json::parse(line, nullptr, false);
            ASSERT_TRUE(card.is_object()) << line;
            ASSERT_TRUE(card["name"].is_string()) << line;
            ASSERT_TRUE(card["phones"].is_array()) << line;
            ASSERT_TRUE(card["note"].is_string()) << line;
            ++cards;
            const std::string name = card["name"];
            EXPECT_EQ(name.find("\\,"), std::string::npos) << line;
            EXPECT_EQ(name.find('\n'), std::string::npos) << line;
        }
        if (input.extension() == ".vcf") {
            log::Capture quiet;
            FileResult bytes = readFileBytes(input.string());
            ASSERT_TRUE(bytes.ok);
            DecodedText text = decodeVcardText(std::move(bytes.data));
            ASSERT_TRUE(text.ok);
            MyHomePageState doc;
            doc.openText(std::move(text.text), input.string());
            EXPECT_EQ(cards, doc.cards.size());
        }
    }
}

}  // namespace
}  // namespace qf
