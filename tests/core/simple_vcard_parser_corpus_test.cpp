// Card records built from real files written by other programs: every card of every .vcf
// in the corpus, raw bytes included (some files are not UTF-8).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "../support/whole_file.h"
#include "card/card_listing.h"
#include "card/simple_vcard_parser.h"
#include "log.h"

namespace qf {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> corpusFiles() {
    std::vector<fs::path> files;
    const fs::path folder = fs::path(QUILLFOLD_CORPUS_DIR) / "vcf";
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".vcf") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The pieces of a file text cut at every "BEGIN:VCARD", the one in front included.
std::vector<std::string> cardTexts(std::string_view text) {
    constexpr std::string_view marker = "BEGIN:VCARD";
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t at = text.find(marker); at != std::string_view::npos;
         at = text.find(marker, start)) {
        pieces.emplace_back(text.substr(start, at - start));
        start = at + marker.size();
    }
    pieces.emplace_back(text.substr(start));
    return pieces;
}

TEST(SvcardCorpus, BuildsAndReadsEveryCard) {
    const std::vector<fs::path> files = corpusFiles();
    if (files.empty()) GTEST_SKIP() << "no .vcf files in " << QUILLFOLD_CORPUS_DIR;
    log::Capture capture;
    std::size_t cards = 0;
    std::size_t telephones = 0;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        for (const std::string& text : cardTexts(testing::readWholeFile(file))) {
            Svcard card(text);
            ++cards;
            (void)card.name1();
            (void)card.note();
            const std::vector<TelephoneEntry> entries = card.typedTelephone();
            telephones += entries.size();
            for (const TelephoneEntry& entry : entries) {
                ASSERT_GE(entry.lineIndex, 0);
                ASSERT_LT(static_cast<std::size_t>(entry.lineIndex), card.lines().size());
                EXPECT_FALSE(entry.number.empty());
            }
            EXPECT_EQ(toString(card.typedTelephone()), toString(entries));

            // Every edit keeps the record usable and leaves an END line in the text.
            card.modifyName("名字");
            const std::vector<TelephoneEntry> after = card.typedTelephone();
            if (!after.empty()) {
                EXPECT_TRUE(card.modifyPhone(after.front().lineIndex, "555-0100"));
                const std::string number = card.typedTelephone().front().number;
                if (card.version() == "2.1" || card.version() == "3.0" || card.version() == "4.0") {
                    EXPECT_EQ(number, "555-0100");
                }
            }
            card.modifyInfo("note");
            EXPECT_EQ(card.note(), "note");
            EXPECT_NE(card.rawText().find("END:VCARD"), std::string::npos);
        }
    }
    EXPECT_GT(cards, files.size());
    EXPECT_GT(telephones, 0u);
}

// Building a record from the text of a normalised card changes nothing more, as long as
// the text holds no "=" that decoding would act on.
TEST(SvcardCorpus, NormalisedCardsAreStable) {
    const std::vector<fs::path> files = corpusFiles();
    if (files.empty()) GTEST_SKIP() << "no .vcf files in " << QUILLFOLD_CORPUS_DIR;
    log::Capture capture;
    std::size_t checked = 0;
    for (const fs::path& file : files) {
        for (const std::string& text : cardTexts(testing::readWholeFile(file))) {
            const Svcard once(text);
            if (once.rawText().find('=') != std::string::npos) continue;
            ++checked;
            const Svcard twice(once.rawText());
            EXPECT_EQ(twice.rawText(), once.rawText()) << file.filename().string();
            EXPECT_EQ(twice.lines(), once.lines()) << file.filename().string();
        }
    }
    EXPECT_GT(checked, 0u);
}

// What the list, the editor and the listing read changes no card, and fields left as they
// were loaded write back what the card held: names of cards named by FN alone, notes of
// versions 3.0 and 4.0 with their escapes. Numbers written as text in 4.0 are read.
TEST(SvcardCorpus, ReadingAndUnchangedFieldsKeepEveryCard) {
    const std::vector<fs::path> files = corpusFiles();
    if (files.empty()) GTEST_SKIP() << "no .vcf files in " << QUILLFOLD_CORPUS_DIR;
    log::Capture capture;
    std::size_t namedByFormattedName = 0;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        for (const std::string& text : cardTexts(testing::readWholeFile(file))) {
            Svcard card(text);
            const std::string built = card.rawText();
            (void)cardListLine(card);
            (void)card.noteText();
            EXPECT_EQ(card.rawText(), built);

            const bool hasNameLine =
                std::any_of(card.lines().begin(), card.lines().end(), [](const std::string& line) {
                    return line.starts_with("N:") || line.starts_with("N;");
                });
            if (!hasNameLine && !card.formattedName().empty()) {
                ++namedByFormattedName;
                EXPECT_EQ(card.name1(), card.formattedName());
                card.modifyName(card.name1());
                EXPECT_EQ(card.rawText(), built);
            }

            const std::optional<std::string> note = card.note();
            if (note && note->find('=') == std::string::npos) {
                Svcard edited = card;
                edited.modifyNote(edited.noteText());
                EXPECT_EQ(edited.note(), note);
            }

            if (card.version() == "4.0") {
                for (const TelephoneEntry& entry : card.typedTelephone()) {
                    const std::string& line =
                        card.lines()[static_cast<std::size_t>(entry.lineIndex)];
                    if (!line.ends_with(':')) {
                        EXPECT_TRUE(entry.hasNumber) << line;
                    }
                }
            }
        }
    }
    EXPECT_GT(namedByFormattedName, 0u);
}

}  // namespace
}  // namespace qf
