// quillfold-convert's export (OUTPUT named *.xlsx or *.csv) and --duplicates, run as a
// separate process as scripts do.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../support/run_converter.h"
#include "../support/temp_folder.h"
#include "document/my_home_page_state.h"
#include "export/export_table.h"
#include "log.h"

namespace qf {
namespace {

namespace fs = std::filesystem;

using Outcome = testing::ConvertOutcome;
using testing::readWholeFile;
using testing::writeWholeFile;

// Each test gets a fresh temporary folder, and the converter runs in it as a separate process,
// reporting an exit code, standard output and standard error.
class ConvertExport : public ::testing::Test {
  protected:
    Outcome convert(const std::vector<std::string>& args) const {
        return testing::runConverter(args, dir_);
    }

    testing::TempFolder folder_{"quillfold-dupexp"};
    // This is a reference into folder_, so it must be declared after folder_: members are
    // initialised in declaration order.
    const fs::path& dir_ = folder_.path();
};

// Card numbers as the converter prints them, from 1: Ann (1) and Cy (3) hold one Taiwanese mobile
// number, written nationally and internationally. Bob (2) and the full-width "ＢＯＢ " (4) hold one
// US number. Dee (5) has no telephone.
const std::string kCards =
    "BEGIN:VCARD\nVERSION:3.0\nN:;Ann;;;\nTEL;TYPE=CELL:0912-345-678\nEND:VCARD\n"
    "BEGIN:VCARD\nVERSION:3.0\nN:;Bob;;;\nTEL;TYPE=CELL:(650) 253-0000\nEND:VCARD\n"
    "BEGIN:VCARD\nVERSION:3.0\nN:;Cy;;;\nTEL;TYPE=WORK:+886 912 345 678\nEND:VCARD\n"
    "BEGIN:VCARD\nVERSION:3.0\nN:;ＢＯＢ ;;;\nTEL;TYPE=HOME:+1 650 253 0000\nEND:VCARD\n"
    "BEGIN:VCARD\nVERSION:3.0\nN:;Dee;;;\nEND:VCARD\n";

TEST_F(ConvertExport, DuplicatesAsJsonLinesByRegion) {
    // The QUILLFOLD_WITH_DUPLICATES flag is tested at run time, so the test compiles either way
    // and skips itself.
    if (!QUILLFOLD_WITH_DUPLICATES) GTEST_SKIP() << "this build has no duplicate finder";
    // Numbers of both countries: the region given decides how the national ones read.
    std::string cards = kCards;
    // Replaces the 9 characters "TYPE=WORK" on Cy's line with "TYPE=CELL", so both of the
    // Taiwanese numbers are mobiles.
    cards.replace(cards.find("TYPE=WORK:+886"), 9, "TYPE=CELL");
    writeWholeFile(dir_ / "in.vcf", cards);
    const std::string in = (dir_ / "in.vcf").string();
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    for (const Case& c : {
             // Under TW, Ann's "0912-345-678" reads as Cy's +886 number, giving [1,3]. Bob's
             // "(650)" number does not read as the US one, so [2,4] pairs the two Bobs by their
             // names.
             Case{{"--duplicates", in, "--region", "TW"}, "[1,3]\n[2,4]\n"},  // Bob by name
             Case{{"--duplicates", in, "--region", "US"}, "[2,4]\n"},
             Case{{"--region", "us", "--duplicates", in}, "[2,4]\n"},
             Case{{"--duplicates", in, "--region", "TW"}, "[1,3]\n[2,4]\n"},
         }) {
        const Outcome run = convert(c.args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, c.out) << c.args.size();
        EXPECT_EQ(run.err, "");
    }
}

TEST_F(ConvertExport, DuplicatesFailuresAreOneLine) {
    writeWholeFile(dir_ / "in.vcf", kCards);
    const std::string in = (dir_ / "in.vcf").string();
    // No region, an unknown region, a three-letter code, a missing file and two inputs each fail.
    // In a build without the duplicate finder they fail too, so this test does not skip.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--duplicates"},
                                               {"--duplicates", in, "--region", "QQ"},
                                               {"--duplicates", in, "--region", "TWN"},
                                               {"--duplicates", (dir_ / "missing.vcf").string()},
                                               {"--duplicates", in, in}}) {
        const Outcome run = convert(args);
        EXPECT_GT(run.exitCode, 0);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

// A build without the duplicate finder says so, whatever the input and region, and writes
// nothing.
TEST_F(ConvertExport, DuplicatesMissingFromTheBuildIsAFailure) {
    if (QUILLFOLD_WITH_DUPLICATES) GTEST_SKIP() << "this build finds duplicates";
    writeWholeFile(dir_ / "in.vcf", kCards);
    const std::string in = (dir_ / "in.vcf").string();
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--duplicates", in},
                                               {"--duplicates", in, "--region", "US"},
                                               {"--duplicates", (dir_ / "missing.vcf").string()}}) {
        const Outcome run = convert(args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        // One line, ended as the system ends lines on the error stream ("\r\n" on Windows).
        EXPECT_TRUE(
            run.err.starts_with("quillfold-convert: --duplicates is not available in "
                                "this build (it was built without libphonenumber)"))
            << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

TEST_F(ConvertExport, OutputNameChoosesTheFormat) {
    writeWholeFile(dir_ / "in.vcf", kCards);
    const std::string in = (dir_ / "in.vcf").string();
    ASSERT_EQ(convert({in, (dir_ / "out.csv").string()}).exitCode, 0);
    // A byte-order mark, a header, then one CRLF row per card. Each telephone lands in the column
    // of its TYPE (CELL, WORK, HOME), a number starting with "+" gets a leading apostrophe, and
    // the trailing space of "ＢＯＢ " is dropped.
    EXPECT_EQ(readWholeFile(dir_ / "out.csv"),
              "\xEF\xBB\xBF名字,手機,公司,住家,備註\r\n"
              "Ann,0912-345-678,,,\r\n"
              "Bob,(650) 253-0000,,,\r\n"
              "Cy,,'+886 912 345 678,,\r\n"
              "ＢＯＢ,,,'+1 650 253 0000,\r\n"
              "Dee,,,,\r\n");
    // The ending is matched without regard to case and gives the same bytes.
    ASSERT_EQ(convert({in, (dir_ / "OUT.CSV").string()}).exitCode, 0);
    EXPECT_EQ(readWholeFile(dir_ / "OUT.CSV"), readWholeFile(dir_ / "out.csv"));
    ASSERT_EQ(convert({in, (dir_ / "out.xlsx").string()}).exitCode, 0);
    // The workbook converts back to the cards' table.
    ASSERT_EQ(convert({(dir_ / "out.xlsx").string(), (dir_ / "back.csv").string()}).exitCode, 0);
    EXPECT_EQ(readWholeFile(dir_ / "back.csv"), readWholeFile(dir_ / "out.csv"));
    ASSERT_EQ(convert({in, (dir_ / "out.vcf").string()}).exitCode, 0);
    EXPECT_TRUE(readWholeFile(dir_ / "out.vcf").starts_with("BEGIN:VCARD\nVERSION:3.0\nN:;Ann;;;"));
}

TEST_F(ConvertExport, ATableIsNeverWrittenOverItsOwnInput) {
    // The table keeps a name, telephones and a note: written over its own input it would
    // lose every other column (or, over a vCard file, every other line).
    const std::string csv = "名字,手機,生日\r\nAnn,0912,2000-01-01\r\n";
    writeWholeFile(dir_ / "e.csv", csv);
    writeWholeFile(dir_ / "in.vcf", kCards);
    ASSERT_EQ(convert({(dir_ / "e.csv").string(), (dir_ / "x.xlsx").string()}).exitCode, 0);
    const std::string xlsx = readWholeFile(dir_ / "x.xlsx");
    // Hard links give a second name to an existing file: hard.csv is e.csv itself, and
    // in-table.csv is the vCard input under a table's name.
    fs::create_hard_link(dir_ / "e.csv", dir_ / "hard.csv");
    fs::create_hard_link(dir_ / "in.vcf", dir_ / "in-table.csv");
    struct Case {
        const char* what;
        std::string input;
        std::string output;
    };
    std::vector<Case> cases = {
        {"the same name", "e.csv", "e.csv"},
        {"a workbook", "x.xlsx", "x.xlsx"},
        {"the same file by another path", "e.csv", "./e.csv"},
        {"a hard link", "e.csv", "hard.csv"},
        {"a vCard file under a table's name", "in.vcf", "in-table.csv"},
    };
    // Symbolic links are made only off Windows.
    if (!testing::kWindows) {
        fs::create_symlink("e.csv", dir_ / "link.csv");
        cases.push_back({"a symbolic link", "link.csv", "e.csv"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome run = convert({(dir_ / c.input).string(), (dir_ / c.output).string()});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("is INPUT itself"), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    // Every refused run left all of the inputs as they were.
    EXPECT_EQ(readWholeFile(dir_ / "e.csv"), csv);
    EXPECT_EQ(readWholeFile(dir_ / "x.xlsx"), xlsx);
    EXPECT_EQ(readWholeFile(dir_ / "in.vcf"), kCards);
    // Saving a vCard file onto itself stays what it was: open, then save.
    ASSERT_EQ(convert({(dir_ / "in.vcf").string(), (dir_ / "in.vcf").string()}).exitCode, 0);
}

TEST_F(ConvertExport, FailedExportLeavesTheOldOutput) {
    writeWholeFile(dir_ / "in.vcf", kCards);
    writeWholeFile(dir_ / "old.csv", "old");
    fs::create_directory(dir_ / "ro");
    writeWholeFile(dir_ / "ro" / "old.xlsx", "old");
    // Read and execute permission only, with no permission to write into the folder.
    fs::permissions(dir_ / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    // A folder without write permission stops writes on POSIX, except for root; on Windows
    // its read-only attribute does not: the part runs where a trial write fails.
    const bool folderStopsWrites = !std::ofstream(dir_ / "ro" / "probe");
    // The probe is removed in case the write went through.
    fs::remove(dir_ / "ro" / "probe");
    if (folderStopsWrites) {
        const Outcome run =
            convert({(dir_ / "in.vcf").string(), (dir_ / "ro" / "old.xlsx").string()});
        EXPECT_GT(run.exitCode, 0);
        EXPECT_EQ(readWholeFile(dir_ / "ro" / "old.xlsx"), "old");
    }
    // Write permission returns, which POSIX needs before any entry of the folder can be deleted.
    fs::permissions(dir_ / "ro", fs::perms::owner_all);
    // A missing input fails before the existing output is touched.
    const Outcome run = convert({(dir_ / "missing.vcf").string(), (dir_ / "old.csv").string()});
    EXPECT_GT(run.exitCode, 0);
    EXPECT_EQ(readWholeFile(dir_ / "old.csv"), "old");
}

}  // namespace
}  // namespace qf
