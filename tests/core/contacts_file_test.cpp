#include "document/contacts_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "../support/temp_folder.h"
#include "document/my_home_page_state.h"
#include "document/save_text.h"
#include "workbook_fixtures.h"

namespace qf {
namespace {

namespace fs = std::filesystem;
using testing_fixtures::xlsxSheet1;

const std::string kVcard = "BEGIN:VCARD\nVERSION:3.0\nFN:Ann\nTEL:1\nEND:VCARD\n";
const std::string kZip("PK\x03\x04\x14\x00", 6);
const std::string kOldWorkbook("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\x00", 9);

TEST(ContactsFileKind, TheEndingOfTheNameAndTheContentDecide) {
    struct Case {
        const char* name;
        std::string bytes;
        ContactsFileKind kind;
    };
    const std::vector<Case> cases = {
        {"people.vcf", kVcard, ContactsFileKind::vcard},
        {"people.csv", "Name,Mobile\nAnn,1\n", ContactsFileKind::csv},
        {"PEOPLE.CSV", "Name,Mobile\nAnn,1\n", ContactsFileKind::csv},
        // A CSV name on vCard text is still a CSV table, as a CSV file is read.
        {"people.csv", kVcard, ContactsFileKind::csv},
        {"people.xlsx", "not a zip", ContactsFileKind::workbook},
        {"people.xls", "not a zip", ContactsFileKind::workbook},
        // Text holding cards under a workbook's name is vCard text.
        {"people.xlsx", kVcard, ContactsFileKind::vcard},
        {"list.XLSX", "begin:vcard\n", ContactsFileKind::vcard},
        {"lost-begin.xls", "FN:Ann\nEND:VCARD\n", ContactsFileKind::vcard},
        // A zip container or an old binary workbook is a workbook whatever its name.
        {"zipped.vcf", kZip, ContactsFileKind::workbook},
        {"zipped.csv", kZip, ContactsFileKind::workbook},
        {"old.vcf", kOldWorkbook, ContactsFileKind::workbook},
        // Only the last ending counts.
        {"old.csv-backup.vcf", "Name\nAnn\n", ContactsFileKind::vcard},
        {"people.csv.vcf", kVcard, ContactsFileKind::vcard},
        {"people.xlsx.txt", "Name\nAnn\n", ContactsFileKind::vcard},
        {"people_csv", "Name\nAnn\n", ContactsFileKind::vcard},
        {"", "", ContactsFileKind::vcard},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(contactsFileKind(c.name, c.bytes), c.kind) << c.name << ": " << c.bytes;
    }
}

class OpenContactsFile : public ::testing::Test {
  protected:
    std::string put(const std::string& name, const std::string& bytes) {
        const fs::path path = folder_.path() / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    testing::TempFolder folder_{"quillfold-contacts-file"};
};

TEST_F(OpenContactsFile, AVcardFileGivesItsText) {
    const OpenedContacts opened = openContactsFile(put("people.vcf", kVcard));
    ASSERT_TRUE(opened) << opened.message;
    EXPECT_EQ(opened.kind, ContactsFileKind::vcard);
    EXPECT_EQ(opened.text, kVcard);
}

TEST_F(OpenContactsFile, TextWithoutCardsHoldsNoContacts) {
    for (const std::string& text : {std::string(), std::string("hello world\n"),
                                    std::string("\xEF\xBB\xBF"), std::string("VERSION:3.0\n")}) {
        const OpenedContacts opened = openContactsFile(put("notes.vcf", text));
        EXPECT_EQ(opened.problem, OpenProblem::noContacts) << text;
        EXPECT_TRUE(opened.text.empty());
    }
    // A card that lost its first line still has cards to show.
    const std::string lostBegin = "VERSION:3.0\nFN:Ann\nEND:vCard\n";
    const OpenedContacts opened = openContactsFile(put("lost.vcf", lostBegin));
    ASSERT_TRUE(opened) << opened.message;
    EXPECT_EQ(opened.text, lostBegin);
}

TEST_F(OpenContactsFile, AnUnreadableFileSaysWhy) {
    const OpenedContacts missing = openContactsFile((folder_.path() / "missing.vcf").string());
    EXPECT_EQ(missing.problem, OpenProblem::unreadable);
    EXPECT_EQ(missing.errorNumber, ENOENT);
    EXPECT_FALSE(missing.message.empty());
}

TEST_F(OpenContactsFile, SpreadsheetsAreImported) {
    const OpenedContacts workbook = openContactsFile(
        put("people.xlsx", xlsxSheet1({{std::string("名字")}, {std::string("Ann")}})));
    ASSERT_TRUE(workbook) << workbook.message;
    EXPECT_EQ(workbook.kind, ContactsFileKind::workbook);
    EXPECT_EQ(workbook.imported.cards, 1U);
    EXPECT_TRUE(workbook.text.starts_with("BEGIN:VCARD")) << workbook.text;

    const OpenedContacts csv = openContactsFile(put("people.csv", "Name,Mobile\nAnn,0912\n"));
    ASSERT_TRUE(csv) << csv.message;
    EXPECT_EQ(csv.kind, ContactsFileKind::csv);
    EXPECT_EQ(csv.imported.cards, 1U);

    // A failed import says why, worded by the import.
    const OpenedContacts old = openContactsFile(put("old.xls", kOldWorkbook));
    EXPECT_EQ(old.problem, OpenProblem::importFailed);
    EXPECT_EQ(old.imported.problem, ImportProblem::oldXls);
    EXPECT_TRUE(old.text.empty());
}

TEST_F(OpenContactsFile, AnUndecidedEncodingWaitsForTheChoice) {
    const std::string big5 =
        std::string(QUILLFOLD_TEST_DATA_DIR) + "/encoding/big5_short_undeclared.vcf";
    OpenedContacts opened = openContactsFile(big5);
    ASSERT_EQ(opened.problem, OpenProblem::undecidedEncoding);
    EXPECT_FALSE(opened.candidates.empty());
    EXPECT_FALSE(opened.text.empty());  // the bytes, for the second read
    chooseEncoding(opened, "BIG5");
    ASSERT_TRUE(opened) << opened.message;
    EXPECT_NE(opened.text.find("王小明"), std::string::npos);

    // Named at once, the encoding is not asked about; an encoding that does not fit fails.
    EXPECT_TRUE(openContactsFile(big5, "BIG5"));
    EXPECT_EQ(openContactsFile(big5, "NO-SUCH-ENCODING").problem, OpenProblem::unknownEncoding);
}

// A vCard file that opens without a question opens from its mapping, its text the one
// openContactsFile gives (in UTF-8 the mapped bytes themselves, in another encoding their
// conversion); every file that asks, fails or is no vCard is left to openContactsFile.
TEST_F(OpenContactsFile, AMappedFileOpensAsTheReadOneDoes) {
#if defined(_WIN32)
    GTEST_SKIP() << "files are read on Windows, never mapped";
#endif
    for (const std::string& text :
         {kVcard, "\xEF\xBB\xBF" + kVcard, "Notes in front\n" + kVcard + "BEGIN:VCARD\nFN:B"}) {
        const std::string path = put("mapped.vcf", text);
        std::optional<MappedContacts> mapped = mapContactsFile(path);
        ASSERT_TRUE(mapped) << text;
        EXPECT_EQ(mapped->text, openContactsFile(path).text);
    }
    // Every file of the encoding fixtures and the corpus: the same text, or none.
    std::size_t converted = 0;
    for (const char* folder : {"/encoding", "/corpus/vcf"}) {
        for (const auto& entry :
             fs::directory_iterator(std::string(QUILLFOLD_TEST_DATA_DIR) + folder)) {
            const std::string path = entry.path().string();
            const std::optional<MappedContacts> mapped = mapContactsFile(path);
            if (!mapped) continue;
            const OpenedContacts read = openContactsFile(path);
            ASSERT_TRUE(read) << path;
            EXPECT_EQ(mapped->text, read.text) << path;
            const std::string name = entry.path().filename().string();
            converted += name.find("utf") == std::string::npos &&
                         (name.starts_with("big5") || name.starts_with("gbk") ||
                          name.starts_with("sjis") || name.starts_with("cp125"));
        }
    }
    EXPECT_GT(converted, 0U) << "no legacy file was converted from its mapping";

    struct Case {
        const char* what;
        std::string name;
        std::string bytes;
        const char* encoding;
    } cases[] = {
        {"empty", "empty.vcf", "", ""},
        {"no cards", "notes.vcf", "hello\n", ""},
        {"an encoding named", "named.vcf", kVcard, "UTF-8"},
        {"a CSV table", "people.csv", "Name,Mobile\nAnn,1\n", ""},
        {"a workbook", "people.xlsx", xlsxSheet1({{std::string("Name")}, {std::string("Ann")}}),
         ""},
        {"several character sets declared", "several.vcf",
         "BEGIN:VCARD\nN;CHARSET=BIG5:\xA4\xFD\nFN;CHARSET=KOI8-R:\xF0\nEND:VCARD\n", ""},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(mapContactsFile(put(c.name, c.bytes), c.encoding)) << c.what;
    }
    // An undecided encoding is asked about, from the bytes the read keeps.
    EXPECT_FALSE(mapContactsFile(std::string(QUILLFOLD_TEST_DATA_DIR) +
                                 "/encoding/big5_short_undeclared.vcf"));
    EXPECT_FALSE(mapContactsFile((folder_.path() / "missing.vcf").string()));
    EXPECT_FALSE(mapContactsFile(folder_.path().string()));
}

// The cards of a mapped file keep the mapping: they read and save their text after
// everything else that held it is gone.
TEST_F(OpenContactsFile, TheCardsOfAMappedFileKeepItMapped) {
#if defined(_WIN32)
    GTEST_SKIP() << "files are read on Windows, never mapped";
#endif
    std::string text;
    for (int i = 0; i < 3000; ++i) {
        text += "BEGIN:VCARD\nVERSION:3.0\nFN:Person " + std::to_string(i) + "\nEND:VCARD\n";
    }
    const std::string path = put("many.vcf", text);
    MyHomePageState document;
    {
        std::optional<MappedContacts> mapped = mapContactsFile(path);
        ASSERT_TRUE(mapped);
        document.openText(std::move(mapped->owner), mapped->text, path);
    }
    fs::remove(path);
    document.finishCards();
    ASSERT_EQ(document.cards.size(), 3000U);
    EXPECT_EQ(document.cards[2999]->name1(), "Person 2999");
    EXPECT_EQ(buildOutputText(document.cards), buildOutputText([&] {
                  MyHomePageState read;
                  read.openText(text, "");
                  return std::move(read.cards);
              }()));
}

}  // namespace
}  // namespace qf
