#include "document/save_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "log.h"

namespace qf {
namespace {

TEST(ProposedFileName, PadsEveryFieldButTheYear) {
    struct Case {
        LocalDateTime when;
        const char* expected;
    } cases[] = {
        {{2024, 3, 7, 9, 5, 1}, "contacts-2024-03-07-09-05-01.vcf"},
        {{2025, 1, 1, 0, 0, 0}, "contacts-2025-01-01-00-00-00.vcf"},
        {{2026, 12, 31, 23, 59, 59}, "contacts-2026-12-31-23-59-59.vcf"},
        {{12345, 10, 10, 10, 10, 10}, "contacts-12345-10-10-10-10-10.vcf"},
        {{999, 2, 3, 4, 5, 6}, "contacts-999-02-03-04-05-06.vcf"},
    };
    for (const Case& c : cases) EXPECT_EQ(proposedFileName(c.when), c.expected);
}

std::vector<std::unique_ptr<Svcard>> cardsOf(const std::vector<std::string>& texts) {
    std::vector<std::unique_ptr<Svcard>> cards;
    for (const std::string& text : texts) cards.push_back(std::make_unique<Svcard>(text));
    return cards;
}

// What saving writes is each card's marker and text exactly as they are.
TEST(OutputText, EachCardAsItIs) {
    struct Case {
        const char* what;
        std::vector<std::string> cards;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"no cards", {}, ""},
        {"CR LF and blank lines",
         {"\r\nVERSION:3.0\r\n\r\nTEL:1\r\n\r\n\r\nEND:VCARD\r\n\r\n"},
         "BEGIN:VCARD\r\nVERSION:3.0\r\n\r\nTEL:1\r\n\r\n\r\nEND:VCARD\r\n\r\n"},
        {"three cards",
         {"\nVERSION:2.1\nTEL:1\nEND:VCARD\n", "\nVERSION:3.0\nTEL:2\nEND:VCARD\n",
          "\nVERSION:4.0\nTEL:3\nEND:VCARD\n"},
         "BEGIN:VCARD\nVERSION:2.1\nTEL:1\nEND:VCARD\n"
         "BEGIN:VCARD\nVERSION:3.0\nTEL:2\nEND:VCARD\n"
         "BEGIN:VCARD\nVERSION:4.0\nTEL:3\nEND:VCARD\n"},
        {"card without END:VCARD", {"\nVERSION:3.0\nTEL:1\n"}, "BEGIN:VCARD\nVERSION:3.0\nTEL:1\n"},
        {"last line without break stays apart from the next card",
         {"\nTEL:1", "\r\nTEL:2"},
         "BEGIN:VCARD\nTEL:1\nBEGIN:VCARD\r\nTEL:2"},
        {"lone CR, CR CR LF and LF CR stay",
         {"\rTEL:1\rTEL:2\r\r\nTEL:3\n\rTEL:4"},
         "BEGIN:VCARD\rTEL:1\rTEL:2\r\r\nTEL:3\n\rTEL:4"},
        {"lines of spaces and tabs stay",
         {"\nNOTE:a\n \n\t\n  x  \nEND:VCARD\n"},
         "BEGIN:VCARD\nNOTE:a\n \n\t\n  x  \nEND:VCARD\n"},
        {"empty card text", {"", "\nTEL:1\n"}, "BEGIN:VCARD\nBEGIN:VCARD\nTEL:1\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(buildOutputText(cardsOf(c.cards)), c.expected) << c.what;
    }
}

// The text in front of a file's first marker goes back without a marker while it is first.
TEST(OutputText, TextInFrontOfTheFirstMarker) {
    auto cards = cardsOf({"Contacts\r\n", "\nTEL:1\n"});
    cards.front()->marked = false;
    EXPECT_EQ(buildOutputText(cards), "Contacts\r\nBEGIN:VCARD\nTEL:1\n");
    std::rotate(cards.begin(), cards.begin() + 1, cards.end());
    EXPECT_EQ(buildOutputText(cards), "BEGIN:VCARD\nTEL:1\nBEGIN:VCARDContacts\r\n");
}

// The text of some of the cards (the ticked ones sent to a phone) is what a document of just
// those cards saves.
TEST(OutputText, SomeCardsGiveTheTextOfADocumentOfThemAlone) {
    log::Capture quiet;
    const std::vector<std::string> texts = {"", "\r\nVERSION:3.0\r\nTEL:1\r\nEND:VCARD\r\n",
                                            "\nTEL:2", "\nVERSION:2.1\nTEL:3\nEND:VCARD\n"};
    const auto cards = cardsOf(texts);
    struct Case {
        std::vector<std::size_t> places;
        std::vector<std::string> alone;
    };
    for (const Case& c :
         {Case{{}, {}}, Case{{0, 1, 2, 3}, texts}, Case{{1, 3}, {texts[1], texts[3]}},
          Case{{2}, {texts[2]}}, Case{{0, 2}, {texts[0], texts[2]}}}) {
        EXPECT_EQ(buildOutputText(cards, c.places), buildOutputText(cardsOf(c.alone)))
            << c.places.size() << " cards";
    }
    EXPECT_EQ(buildOutputText(cards, {3, 1}),
              "BEGIN:VCARD\nVERSION:2.1\nTEL:3\nEND:VCARD\nBEGIN:VCARD\r\nVERSION:3.0\r\nTEL:1\r\n"
              "END:VCARD\r\n");
    // A first card without a marker of its own gets one.
    auto front = cardsOf({"Contacts\r\n"});
    front.front()->marked = false;
    EXPECT_EQ(buildOutputText(front, {0}), "BEGIN:VCARDContacts\r\n");
}

TEST(OutputText, WritesTheCardAsRead) {
    const auto cards =
        cardsOf({"\r\nVERSION:3.0\r\nN:Doe;John;;;\r\nFN:John Doe\r\nTEL;TYPE=CELL:555-0100\r\n"
                 "END:VCARD\r\n"});
    EXPECT_EQ(buildOutputText(cards),
              "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Doe;John;;;\r\nFN:John Doe\r\n"
              "TEL;TYPE=CELL:555-0100\r\nEND:VCARD\r\n");
}

// Saving a large document hands the text over in pieces; joined they are the text itself,
// also where a piece ends in the middle of the cards.
TEST(OutputText, PiecesJoinToTheWholeText) {
    log::Capture quiet;
    std::vector<std::string> many;
    for (int i = 0; i < 40000; ++i) {
        many.push_back("\r\nVERSION:3.0\r\nTEL;TYPE=CELL:555-" + std::to_string(i) +
                       "\r\n\r\nNOTE:a longer note, so that the text passes a few pieces\r\n"
                       "END:VCARD\r\n");
    }
    const std::vector<std::vector<std::string>> documents = {
        {}, {"\nTEL:1"}, {"", "\rTEL:1\rTEL:2\r\r\n"}, many};
    for (const auto& texts : documents) {
        const auto cards = cardsOf(texts);
        std::string joined;
        int pieces = 0;
        EXPECT_TRUE(writeOutputText(cards, [&](std::string_view piece) {
            joined += piece;
            ++pieces;
            return true;
        }));
        EXPECT_EQ(joined, buildOutputText(cards)) << texts.size() << " cards";
        if (texts.size() == many.size()) {
            EXPECT_GT(pieces, 2);
        }
    }
}

TEST(OutputText, StopsAtTheFirstFailedPiece) {
    log::Capture quiet;
    std::vector<std::string> many(50000, "\nVERSION:3.0\nNOTE:some text to fill a piece or two\n");
    int calls = 0;
    EXPECT_FALSE(writeOutputText(cardsOf(many), [&](std::string_view) {
        ++calls;
        return false;
    }));
    EXPECT_EQ(calls, 1);
}

// Large documents are made in pieces on several threads while the pieces are written in order:
// a piece stays near a quarter mebibyte even when the cards are large, and a failure in the middle
// (a write that throws) reaches the caller without leaving a thread behind.
TEST(OutputText, LargeCardsStayInPiecesAndAThrowingWriteStopsTheSave) {
    log::Capture quiet;
    std::vector<std::string> large;
    for (int i = 0; i < 9000; ++i) {
        large.push_back("\nVERSION:3.0\nNOTE:" + std::string(300 + (i % 7) * 100, 'a' + i % 26) +
                        "\nEND:VCARD\n");
    }
    const auto cards = cardsOf(large);
    std::string joined;
    std::size_t largest = 0;
    EXPECT_TRUE(writeOutputText(cards, [&](std::string_view piece) {
        joined += piece;
        largest = std::max(largest, piece.size());
        return true;
    }));
    EXPECT_EQ(joined, buildOutputText(cards));
    EXPECT_LE(largest, (std::size_t{1} << 18) + 2000);

    int calls = 0;
    EXPECT_THROW(writeOutputText(cards,
                                 [&](std::string_view) -> bool {
                                     if (++calls == 2) throw std::runtime_error("disk gone");
                                     return true;
                                 }),
                 std::runtime_error);
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace qf
