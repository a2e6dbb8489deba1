// Cards that view into the text of the file they were read from: they read as cards that
// hold a copy, an edit touches only the edited card, and a card outlives the file's text.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "card/simple_vcard_parser.h"
#include "document/my_home_page_state.h"
#include "document/save_text.h"

namespace qf {
namespace {

const std::string kFile =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Amy;;;\r\nFN:Amy Lee\r\nTEL;CELL:0912\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=UTF-8:陳;大文;;;\nFN:陳大文\nEND:VCARD\n"
    "BEGIN:VCARD\nVERSION:3.0\nFN:Bob\nNOTE:a\\, b\nEND:VCARD";

std::vector<std::string> piecesOf(const std::string& text) {
    std::vector<std::string> pieces;
    const std::string marker = "BEGIN:VCARD";
    for (std::size_t at = text.find(marker); at != std::string::npos;) {
        const std::size_t next = text.find(marker, at + marker.size());
        pieces.push_back(text.substr(at + marker.size(), next == std::string::npos
                                                             ? std::string::npos
                                                             : next - at - marker.size()));
        at = next;
    }
    return pieces;
}

TEST(CardTextTest, ViewingCardsReadAndEditAsCopies) {
    const auto source = std::make_shared<const std::string>(kFile);
    const std::string marker = "BEGIN:VCARD";
    std::size_t at = source->find(marker);
    for (const std::string& piece : piecesOf(kFile)) {
        SCOPED_TRACE(piece);
        const std::string_view view =
            std::string_view(*source).substr(at + marker.size(), piece.size());
        at = source->find(marker, at + marker.size());
        Svcard viewing(Svcard::fromPiece, view, source);
        Svcard copied{std::string(piece)};
        EXPECT_EQ(viewing.rawText(), copied.rawText());
        EXPECT_EQ(viewing.lines(), copied.lines());
        EXPECT_EQ(viewing.name1(), copied.name1());
        EXPECT_EQ(viewing.noteText(), copied.noteText());

        // A snapshot taken before the edit keeps the text as read; the file is untouched.
        const Svcard snapshot = viewing;
        const std::string read = copied.rawText();
        viewing.modifyNote("new note");
        copied.modifyNote("new note");
        EXPECT_EQ(viewing.rawText(), copied.rawText());
        EXPECT_EQ(viewing.noteText(), "new note");
        EXPECT_EQ(snapshot.textView(), read);
        EXPECT_EQ(*source, kFile);
    }
}

// A card whose text is its own (edited, or rewritten when read) shares it with its copies, as
// an undo step or another thread takes them, without copying it; an edit of either side then
// leaves the other's text as it was, whichever edits first and however often.
TEST(CardTextTest, CopiesShareAnEditedTextUntilOneOfThemChangesIt) {
    Svcard card{std::string("\nVERSION:3.0\nFN:Amy\nEND:VCARD\n")};
    card.modifyNote("first");
    const std::string edited = card.rawText();
    Svcard copy = card;
    EXPECT_EQ(copy.textView().data(), card.textView().data());

    card.modifyNote("second");  // the original changes; the copy keeps the first note
    EXPECT_EQ(copy.textView(), edited);
    EXPECT_EQ(card.noteText(), "second");
    const std::string second = card.rawText();

    copy.modifyNote("third");  // the copy changes; the original keeps the second
    copy.modifyName("Zoe");    // and again, now alone with its text
    EXPECT_EQ(card.textView(), second);
    EXPECT_EQ(copy.noteText(), "third");
    EXPECT_EQ(copy.name1(), "Zoe");

    // A copy that outlives its original keeps the text alive.
    auto first = std::make_unique<Svcard>(card);
    Svcard last = *first;
    first.reset();
    EXPECT_EQ(last.textView(), second);
}

TEST(CardTextTest, EveryEditOfAViewingCardLeavesTheFileAndItsNeighbours) {
    const std::vector<std::function<void(Svcard&)>> edits = {
        [](Svcard& card) { card.modifyName("Zoe Park"); },
        [](Svcard& card) { card.modifyPhone(0, "0911"); },
        [](Svcard& card) { card.modifyInfo("info"); },
        [](Svcard& card) { card.insertLine(1, "X-A:1"); },
        [](Svcard& card) { card.typedTelephone(); },
        [](Svcard& card) {
            card.addProperty({"EMAIL", PropertyValue::Kind::text, {"a@b"}, {}, {}});
        },
        [](Svcard& card) { card.removeProperty(0); },
        [](Svcard& card) {
            card.setProperty(0, {"VERSION", PropertyValue::Kind::raw, {"4.0"}, {}, {}});
        },
    };
    for (std::size_t e = 0; e < edits.size(); ++e) {
        SCOPED_TRACE(e);
        MyHomePageState state;
        state.openText(kFile, "contacts.vcf");
        const std::string before = buildOutputText(state.cards);
        Svcard copy{state.cards[0]->rawText()};
        edits[e](*state.cards[0]);
        edits[e](copy);
        EXPECT_EQ(state.cards[0]->rawText(), copy.rawText());
        // Only the first card changed.
        const std::string after = buildOutputText(state.cards);
        const std::size_t firstEnd = before.find("BEGIN:VCARD", 1);
        EXPECT_EQ(after.substr(after.size() - (before.size() - firstEnd)), before.substr(firstEnd));
    }
}

TEST(CardTextTest, CardsOutliveTheDocumentTheyWereReadFrom) {
    std::vector<std::unique_ptr<Svcard>> kept;
    std::string expected;
    {
        MyHomePageState state;
        state.openText(kFile, "contacts.vcf");
        expected = buildOutputText(state.cards);
        kept = std::move(state.cards);
        // Opening another file lets the first one's text go in the document.
        state.openText("BEGIN:VCARD\nFN:Other\nEND:VCARD\n", "other.vcf");
    }
    EXPECT_EQ(buildOutputText(kept), expected);
    EXPECT_EQ(kept[2]->name1(), "Bob");
}

}  // namespace
}  // namespace qf
