// What Quillfold writes, read by another program: cards of versions 3.0 and 4.0 edited
// through the core are saved and parsed with Python's vobject
// (tests/support/vobject_fields.py), and every field it reads must be the one the core meant.
// Version 2.1's quoted-printable is left to the table tests: vobject reads it poorly.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../support/run_process.h"
#include "../support/temp_folder.h"
#include "card/card_details.h"
#include "document/my_home_page_state.h"
#include "document/save_text.h"

namespace qf {
namespace {

namespace fs = std::filesystem;

// Debian's own Python, which has python3-vobject; not whatever "python3" a PATH finds first.
constexpr const char* kPython = "/usr/bin/python3";

// Reads the whole file as raw bytes, so the CRLF line ends of a saved card reach the caller
// unchanged.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The cards of a saved text as vobject reads them, one JSON object each; none when Python or
// vobject is missing (the caller skips).
std::optional<std::vector<nlohmann::json>> readWithVobject(const std::string& saved) {
    // A Windows build under Wine would hand Debian's Python Windows paths it cannot open.
    if (testing::kWindows || !fs::exists(kPython)) return std::nullopt;
    // Every file the run needs lives in this folder, so each call gets its own input, output and
    // error files.
    testing::TempFolder folder("quillfold-vobject");
    const fs::path cards = folder.path() / "cards.vcf";
    const fs::path out = folder.path() / "out.jsonl";
    const fs::path err = folder.path() / "err.txt";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // Python opens the file.
    std::ofstream(cards, std::ios::binary) << saved;
    const fs::path script =
        fs::path(QUILLFOLD_TEST_DATA_DIR).parent_path() / "support" / "vobject_fields.py";
    const testing::ProcessResult run =
        testing::runProcess(kPython, {script.string(), cards.string()}, out.string(), err.string());
    const std::string errors = readAll(err);
    // Only a missing vobject module turns into a skip; any other failure is reported below and the
    // output is still parsed.
    if (run.exitCode != 0 && errors.find("No module named 'vobject'") != std::string::npos)
        return std::nullopt;
    EXPECT_EQ(run.exitCode, 0) << errors;
    std::vector<nlohmann::json> read;
    const std::string lines = readAll(out);
    // Splits the output into lines and parses each line as one card's JSON. For "a\nb", the first
    // pass takes "a" and sets start to 2. The next find gives npos, substr clamps its length and
    // yields "b", and start becomes the size, which ends the loop. A trailing newline leaves start
    // equal to the size, so no empty line is parsed.
    std::size_t start = 0;
    while (start < lines.size()) {
        const std::size_t end = lines.find('\n', start);
        read.push_back(nlohmann::json::parse(lines.substr(start, end - start)));
        start = end == std::string::npos ? lines.size() : end + 1;
    }
    return read;
}

// Turns a JSON array of strings into a vector, so it can be compared with the core's vectors in
// one check; a non-string item makes get throw.
std::vector<std::string> strings(const nlohmann::json& array) {
    std::vector<std::string> out;
    for (const auto& item : array) out.push_back(item.get<std::string>());
    return out;
}

// A card of the version with every field set through the core, values chosen to need
// escapes: commas, semicolons, backslashes and line breaks.
Svcard editedCard(const std::string& version) {
    // The card starts with only FN and N, which the edits below replace.
    Svcard card("\nVERSION:" + version + "\r\nFN:Old\r\nN:Old;;;;\r\nEND:VCARD\r\n");
    // The value form is read before any edit, and the birthday below is built in this card's form.
    const ValueForm form = card.valueForm();
    card.modifyName("Ann, Lee");
    card.modifyNote("a, b; c\\d\nsecond line");
    setSingleProperty(card, textValue("NICKNAME", "Annie; A."));
    card.addProperty(telephoneValue("+886 912 345 678", {"CELL"}));
    card.addProperty(telephoneValue("(02) 2345-6789 ext. 12", {"WORK", "VOICE"}));
    card.addProperty(emailValue("ann@example.com", {"HOME"}));
    card.addProperty(emailValue("ann.lee@work.example", {"WORK"}));
    card.addProperty(addressValue(
        {"", "Floor 3", "1 Main St; Apt 2", "Springfield", "IL", "62701", "USA", {"HOME"}, 0}));
    card.addProperty(
        addressValue({"", "", "信義路五段7號", "台北市", "", "110", "台灣", {"WORK"}, 0}));
    setOrganisation(card, "Acme, Inc.");
    setSingleProperty(card, textValue("TITLE", "Head of R&D, Asia"));
    setSingleProperty(card, birthdayValue("1985-04-12", form));
    card.addProperty(urlValue("https://ann.example/a,b"));
    setCategories(card, {"Friends", "Book, Club"});
    // A 300-byte photo, checked below only by the byte count vobject reports.
    setSingleProperty(card, photoValue(std::string(300, '\xAB'), "image/jpeg"));
    return card;
}

TEST(IndependentReader, ReadsEveryFieldWrittenInVersionsThreeAndFour) {
    // Both versions run in one test, and SCOPED_TRACE tags each failure with the version it came
    // from.
    for (const std::string version : {"3.0", "4.0"}) {
        SCOPED_TRACE(version);
        std::vector<std::unique_ptr<Svcard>> cards;
        cards.push_back(std::make_unique<Svcard>(editedCard(version)));
        const std::optional<std::vector<nlohmann::json>> read =
            readWithVobject(buildOutputText(cards));
        // GTEST_SKIP ends the whole test, so a missing reader skips both versions rather than
        // passing one.
        if (!read) GTEST_SKIP() << "no " << kPython << " with vobject (Debian: python3-vobject)";
        // One card was saved, so exactly one JSON object must come back.
        ASSERT_EQ(read->size(), 1u);
        const nlohmann::json& their = read->front();
        const CardDetails ours = readCardDetails(*cards.front());

        // The comma in the name is checked against the literal, so the core and vobject cannot
        // agree on a wrongly escaped value.
        EXPECT_EQ(their["fn"], "Ann, Lee");
        EXPECT_EQ(strings(their["n"]), ours.nameParts);
        EXPECT_EQ(their["nickname"], ours.nickname);
        ASSERT_EQ(their["tels"].size(), ours.telephones.size());
        // The lists are compared by index, so vobject must keep the order in which the core wrote
        // the telephones.
        for (std::size_t i = 0; i < ours.telephones.size(); ++i) {
            EXPECT_EQ(their["tels"][i]["number"], ours.telephones[i].number);
            EXPECT_EQ(strings(their["tels"][i]["types"]), ours.telephones[i].types);
        }
        ASSERT_EQ(their["emails"].size(), ours.emails.size());
        for (std::size_t i = 0; i < ours.emails.size(); ++i) {
            EXPECT_EQ(their["emails"][i]["address"], ours.emails[i].address);
            EXPECT_EQ(strings(their["emails"][i]["types"]), ours.emails[i].types);
        }
        ASSERT_EQ(their["adrs"].size(), ours.addresses.size());
        for (std::size_t i = 0; i < ours.addresses.size(); ++i) {
            const nlohmann::json& adr = their["adrs"][i];
            const AddressField& address = ours.addresses[i];
            EXPECT_EQ(adr["extended"], address.extended);
            EXPECT_EQ(adr["street"], address.street);
            EXPECT_EQ(adr["locality"], address.locality);
            EXPECT_EQ(adr["region"], address.region);
            EXPECT_EQ(adr["postcode"], address.postcode);
            EXPECT_EQ(adr["country"], address.country);
            EXPECT_EQ(strings(adr["types"]), address.types);
        }
        EXPECT_EQ(strings(their["org"]), ours.organisation);
        EXPECT_EQ(their["title"], ours.title);
        // Checked against the literal as well, so the comma and ampersand come back exactly as
        // they were set.
        EXPECT_EQ(their["title"], "Head of R&D, Asia");
        // vobject's birthday text is passed through readableBirthday, so both sides are compared
        // in the core's own form.
        EXPECT_EQ(readableBirthday(their["bday"].get<std::string>()), ours.birthday);
        ASSERT_EQ(their["urls"].size(), ours.urls.size());
        // Only the first URL is compared; the card has exactly one, and the size check above
        // guards the index.
        EXPECT_EQ(their["urls"][0], ours.urls[0].url);
        EXPECT_EQ(strings(their["categories"]), ours.categories);
        ASSERT_TRUE(ours.photo);
        EXPECT_EQ(their["photo"]["bytes"], ours.photo->bytes.size());
        // The note is checked against the literal and against the core, so the comma, semicolon,
        // backslash and line break all survive the save.
        EXPECT_EQ(their["note"], "a, b; c\\d\nsecond line");
        EXPECT_EQ(their["note"], ours.note);
    }
}

// Real files opened, a field edited in every card, saved: vobject reads the saved file's
// edited fields as the core does.
TEST(IndependentReader, ReadsCorpusFilesEditedAndSaved) {
    // Each of the four files is opened, edited and saved on its own, and SCOPED_TRACE names the
    // file in any failure.
    for (const char* name : {"gmail30_all_fields.vcf", "davx5_30_allfields.vcf",
                             "kaddressbook40_full.vcf", "rfc6350_example_40.vcf"}) {
        SCOPED_TRACE(name);
        MyHomePageState document;
        document.openText(readAll(fs::path(QUILLFOLD_CORPUS_DIR) / "vcf" / name), name);
        for (const auto& card : document.cards) {
            // Each card gets a note that needs every kind of escape and an added WORK email, so
            // each card has at least one edited field to check.
            card->modifyNote("edited, with a; and a \\ and\na line break");
            card->addProperty(emailValue("added@example.com", {"WORK"}));
        }
        const std::optional<std::vector<nlohmann::json>> read =
            readWithVobject(buildOutputText(document.cards));
        if (!read) GTEST_SKIP() << "no " << kPython << " with vobject (Debian: python3-vobject)";
        // Cards are matched by index, so vobject must return them in the saved order.
        ASSERT_EQ(read->size(), document.cards.size());
        for (std::size_t i = 0; i < read->size(); ++i) {
            const CardDetails ours = readCardDetails(*document.cards[i]);
            const nlohmann::json& their = (*read)[i];
            EXPECT_EQ(their["note"], ours.note);
            std::vector<std::string> addresses;
            // Only the addresses are compared, so differing type parameters in the files do not
            // matter, but the added address must be found in the right position.
            for (const auto& email : their["emails"]) addresses.push_back(email["address"]);
            std::vector<std::string> mine;
            for (const EmailField& email : ours.emails) mine.push_back(email.address);
            EXPECT_EQ(addresses, mine);
            EXPECT_EQ(strings(their["categories"]), ours.categories);
        }
    }
}

}  // namespace
}  // namespace qf
