/*
 * Tests the document that holds the opened cards, the selected index, the file path and the
 * template for new cards. Text reaches it through openText, or through setFileText followed by
 * openVcfFile; it is cut at each marker, and each piece becomes a card. The tests then change the
 * list and check three things against cards built straight from the same pieces: the raw texts,
 * the card objects' addresses and selectedIndex. Later tests cover building large documents on
 * other threads, where readyCards counts the finished cards and some operations wait for the rest.
 */
#include "document/my_home_page_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "document/save_text.h"
#include "log.h"

namespace qf {
namespace {

// Copies newCardTemplate into a std::string, so expectations compare it as text; every blank card
// is built from this.
const std::string kTemplate(MyHomePageState::newCardTemplate);

// The rawText a card made from the text has, whatever the record's normalisation does.
std::string cardMadeFrom(const std::string& text) { return Svcard(text).rawText(); }

// Gathers each card's rawText in list order; equal lists prove the same content and order, but not
// that the same objects were kept.
std::vector<std::string> rawTexts(const MyHomePageState& doc) {
    std::vector<std::string> texts;
    for (const auto& card : doc.cards) texts.push_back(card->rawText());
    return texts;
}

// Gathers the card objects' addresses; equal lists prove the cards were kept in place rather than
// rebuilt as copies with the same text.
std::vector<const Svcard*> addresses(const MyHomePageState& doc) {
    std::vector<const Svcard*> result;
    for (const auto& card : doc.cards) result.push_back(card.get());
    return result;
}

// Each piece begins with the newline that follows the marker, because cutting drops only the
// "BEGIN:VCARD" itself.
const std::string kCard1 = "\nVERSION:3.0\nN:One;Ann;;;\nTEL:1\nEND:VCARD\n";
const std::string kCard2 = "\nVERSION:3.0\nN:Two;Bob;;;\nTEL:2\nEND:VCARD\n";
const std::string kCard3 = "\nVERSION:3.0\nN:Three;Cy;;;\nTEL:3\nEND:VCARD\n";
// Opening this text must give exactly the three cards kCard1, kCard2 and kCard3, in that order.
const std::string kThreeCards =
    "BEGIN:VCARD" + kCard1 + "BEGIN:VCARD" + kCard2 + "BEGIN:VCARD" + kCard3;

// A document opened from a file.
class DocumentTest : public ::testing::Test {
  protected:
    // Every fixture document gets this same path, so later tests can check which operations leave
    // filePath untouched.
    void open(const std::string& text) { doc.openText(text, "/home/user/contacts.vcf"); }

    log::Capture quiet;  // cards without a name are reported to the debug console
    MyHomePageState doc;
};

TEST(NewCardTemplate, IsABlankVersion21CardWithoutItsMarker) {
    EXPECT_EQ(MyHomePageState::newCardTemplate.size(), 145u);
    // The template leaves out the leading marker; saving puts it back, as
    // ANewFileSavesAsOneBlankCard shows with output that starts with "BEGIN:VCARD".
    EXPECT_EQ(kTemplate,
              "\nVERSION:2.1\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;;;\n"
              "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:\nTEL;CELL:\nTEL;WORK:\nTEL;HOME:\n"
              "END:VCARD\n\n");
}

// A fresh document has no cards, no selection (-1), an empty path and the template as its card
// template.
TEST(Document, StartsEmpty) {
    MyHomePageState doc;
    EXPECT_FALSE(doc.isLoaded());
    EXPECT_EQ(doc.cardTemplate, kTemplate);
    EXPECT_TRUE(doc.cards.empty());
    EXPECT_EQ(doc.selectedIndex, -1);
    EXPECT_EQ(doc.filePath, "");
    EXPECT_FALSE(doc.dragging);
}

TEST_F(DocumentTest, OpeningCutsTheTextAtEveryMarker) {
    struct Case {
        const char* what;
        std::string text;
        // The pieces that became cards, in order.
        std::vector<std::string> cards;
    };
    // The cutting is case-sensitive and also matches in the middle of a line. A non-empty piece
    // before the first marker, even a lone "\n", becomes a card. An empty front piece does not, so
    // "BEGIN:VCARDBEGIN:VCARD" gives the two empty pieces after the markers.
    const std::vector<Case> cases = {
        {"three cards after a marker", kThreeCards, {kCard1, kCard2, kCard3}},
        {"an empty line before the first marker is a card of its own",
         "\nBEGIN:VCARD" + kCard1,
         {"\n", kCard1}},
        {"text without marker is one card",
         "VERSION:3.0\r\nTEL:1\r\n",
         {"VERSION:3.0\r\nTEL:1\r\n"}},
        {"a marker inside a note splits the card",
         "BEGIN:VCARD\nNOTE:see BEGIN:VCARD here\nEND:VCARD\n",
         {"\nNOTE:see ", " here\nEND:VCARD\n"}},
        {"a lower-case marker does not split",
         "BEGIN:VCARD\nNOTE:begin:vcard\nEND:VCARD\n",
         {"\nNOTE:begin:vcard\nEND:VCARD\n"}},
        {"empty pieces after the first are cards", "BEGIN:VCARDBEGIN:VCARD", {"", ""}},
        {"CR LF text",
         "BEGIN:VCARD\r\nTEL:1\r\nEND:VCARD\r\nBEGIN:VCARD\r\nTEL:2\r\n",
         {"\r\nTEL:1\r\nEND:VCARD\r\n", "\r\nTEL:2\r\n"}},
    };
    // Each case gets its own document, so cards or a selection from an earlier case cannot leak
    // into the next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MyHomePageState fresh;
        fresh.setFileText(c.text);
        fresh.openVcfFile();

        std::vector<std::string> expected;
        // The expected texts go through the same card construction, so the test checks only the
        // cutting and not how the card normalises its text.
        for (const std::string& piece : c.cards) expected.push_back(cardMadeFrom(piece));
        EXPECT_EQ(rawTexts(fresh), expected);
        EXPECT_EQ(fresh.selectedIndex, 0);
        EXPECT_TRUE(fresh.isLoaded());
    }
}

TEST_F(DocumentTest, OpeningReplacesTheWholeDocument) {
    open(kThreeCards);
    // This tick and selection must not survive the second open.
    doc.cards[1]->checked = true;
    doc.selectCard(2);
    const std::string second = "BEGIN:VCARD" + kCard2;
    doc.openText(second, "/tmp/second.vcf");

    EXPECT_EQ(rawTexts(doc), std::vector<std::string>{cardMadeFrom(kCard2)});
    EXPECT_FALSE(doc.cards[0]->checked);
    EXPECT_EQ(doc.selectedIndex, 0);
    EXPECT_EQ(doc.filePath, "/tmp/second.vcf");
}

// Setting an empty text and opening it keeps the same card objects and the selection, yet isLoaded
// reports false; loaded therefore does not follow from having cards.
TEST_F(DocumentTest, AnEmptyFileTextChangesNothing) {
    open(kThreeCards);
    doc.selectCard(2);
    const std::vector<const Svcard*> before = addresses(doc);

    doc.setFileText("");
    doc.openVcfFile();

    EXPECT_EQ(addresses(doc), before);
    EXPECT_EQ(doc.selectedIndex, 2);
    EXPECT_FALSE(doc.isLoaded());
}

TEST_F(DocumentTest, OpeningAnEmptyTextLeavesTheDocumentUnloaded) {
    open(kThreeCards);
    // The path is taken even though the empty text loads nothing.
    doc.openText("", "/tmp/empty.vcf");

    // The old cards stay behind unseen.
    EXPECT_FALSE(doc.isLoaded());
    EXPECT_EQ(doc.cards.size(), 3u);
    EXPECT_EQ(doc.filePath, "/tmp/empty.vcf");
}

// createNewFile replaces the cards with one blank card built from the template and selects it, but
// leaves filePath as it was.
TEST_F(DocumentTest, CreateNewFileGivesOneBlankSelectedCardAndKeepsThePath) {
    open(kThreeCards);
    doc.createNewFile();

    EXPECT_TRUE(doc.isLoaded());
    EXPECT_EQ(rawTexts(doc), std::vector<std::string>{cardMadeFrom(kTemplate)});
    EXPECT_EQ(doc.selectedIndex, 0);
    EXPECT_EQ(doc.filePath, "/home/user/contacts.vcf");
}

// Trace: createNewFile gives 1 card, addCard makes 2, and the ticked new card at index 0 is
// deleted, leaving 1; selectCard(0) then selects it.
TEST(Document, WorksWithoutAnOwner) {
    log::Capture quiet;
    MyHomePageState doc;
    doc.createNewFile();
    doc.addCard();
    doc.cards[0]->checked = true;
    doc.deleteChecked();
    doc.uncheckAll();
    doc.selectCard(0);
    EXPECT_EQ(doc.cards.size(), 1u);
    EXPECT_EQ(doc.selectedIndex, 0);
}

// Each addCard puts a new, distinct object at index 0. The file's three cards keep their objects,
// shifted down to indices 2 to 4, and the selection moves to the newest card.
TEST_F(DocumentTest, AddCardTwicePutsTwoBlankCardsOnTop) {
    open(kThreeCards);
    const std::vector<const Svcard*> before = addresses(doc);
    doc.selectCard(2);

    doc.addCard();
    doc.addCard();

    const std::string blank = cardMadeFrom(kTemplate);
    EXPECT_EQ(rawTexts(doc),
              (std::vector<std::string>{blank, blank, cardMadeFrom(kCard1), cardMadeFrom(kCard2),
                                        cardMadeFrom(kCard3)}));
    EXPECT_NE(doc.cards[0].get(), doc.cards[1].get());
    const std::vector<const Svcard*> after = addresses(doc);
    EXPECT_EQ(std::vector<const Svcard*>(after.begin() + 2, after.end()), before);
    EXPECT_EQ(doc.selectedIndex, 0);
}

// Only the ticked cards go, and the survivor is the same object. The selection is cleared to -1
// while the path stays. The saved text no longer contains the deleted cards' phone lines.
TEST_F(DocumentTest, DeleteCheckedRemovesTickedCardsOnly) {
    open(kThreeCards);
    const std::vector<const Svcard*> before = addresses(doc);
    doc.cards[0]->checked = true;
    doc.cards[2]->checked = true;

    doc.deleteChecked();

    EXPECT_EQ(addresses(doc), std::vector<const Svcard*>{before[1]});
    EXPECT_EQ(doc.selectedIndex, -1);
    EXPECT_EQ(doc.filePath, "/home/user/contacts.vcf");

    const std::string saved = buildOutputText(doc.cards);
    EXPECT_EQ(saved.find("TEL:1"), std::string::npos);
    EXPECT_NE(saved.find("TEL:2"), std::string::npos);
    EXPECT_EQ(saved.find("TEL:3"), std::string::npos);
}

// An emptied document still counts as loaded and saves as the empty string; addCard then works as
// usual.
TEST_F(DocumentTest, AfterDeletingEveryCardTheDocumentStaysLoadedAndAddWorks) {
    open(kThreeCards);
    for (const auto& card : doc.cards) card->checked = true;
    doc.deleteChecked();
    EXPECT_TRUE(doc.cards.empty());
    EXPECT_TRUE(doc.isLoaded());
    EXPECT_EQ(buildOutputText(doc.cards), "");

    doc.addCard();
    EXPECT_EQ(rawTexts(doc), std::vector<std::string>{cardMadeFrom(kTemplate)});
    EXPECT_EQ(doc.selectedIndex, 0);
}

TEST_F(DocumentTest, UncheckAllClearsEveryTickAndKeepsTheSelection) {
    open(kThreeCards);
    doc.selectCard(1);
    doc.cards[0]->checked = true;
    doc.cards[2]->checked = true;

    doc.uncheckAll();

    for (const auto& card : doc.cards) EXPECT_FALSE(card->checked);
    EXPECT_EQ(doc.selectedIndex, 1);
    EXPECT_EQ(doc.cards.size(), 3u);
}

// openVcfFile here reopens the text set by openText and selects 0. An empty text keeps 2.
// deleteChecked clears the selection even when nothing is ticked. selectCard(-1) leaves the
// selection as it was.
TEST_F(DocumentTest, EachOperationLeavesTheSelectionAsItsTableSays) {
    struct Case {
        const char* what;
        std::function<void(MyHomePageState&)> run;
        int selected;
    };
    const std::vector<Case> cases = {
        {"openVcfFile", [](MyHomePageState& d) { d.openVcfFile(); }, 0},
        {"openVcfFile of an empty text",
         [](MyHomePageState& d) {
             d.setFileText("");
             d.openVcfFile();
         },
         2},
        {"createNewFile", [](MyHomePageState& d) { d.createNewFile(); }, 0},
        {"addCard", [](MyHomePageState& d) { d.addCard(); }, 0},
        {"deleteChecked without ticks", [](MyHomePageState& d) { d.deleteChecked(); }, -1},
        {"selectCard(1)", [](MyHomePageState& d) { d.selectCard(1); }, 1},
        {"selectCard(0)", [](MyHomePageState& d) { d.selectCard(0); }, 0},
        {"selectCard(-1)", [](MyHomePageState& d) { d.selectCard(-1); }, 2},
        {"uncheckAll", [](MyHomePageState& d) { d.uncheckAll(); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MyHomePageState fresh;
        fresh.openText(kThreeCards, "");
        fresh.selectCard(2);
        // A failed precondition stops this case, because every expectation is written relative to
        // selection 2.
        ASSERT_EQ(fresh.selectedIndex, 2);

        c.run(fresh);

        EXPECT_EQ(fresh.selectedIndex, c.selected);
    }
}

// Trace: [c1,c2,c3], then addCard gives [blank,c1,c2,c3]; ticking 0 and 1 and deleting gives
// [c2,c3]; addCard gives [blank,c2,c3], so c2 must be at index 1.
TEST_F(DocumentTest, CardsKeepTheirAddressesWhileTheListChanges) {
    open(kThreeCards);
    Svcard& second = *doc.cards[1];
    // Leaves the second card unticked, so deleteChecked keeps it.
    second.checked = false;
    doc.addCard();
    doc.cards[0]->checked = true;  // the new blank card
    doc.cards[1]->checked = true;  // the first card of the file
    doc.deleteChecked();
    doc.addCard();

    ASSERT_EQ(doc.cards.size(), 3u);
    EXPECT_EQ(doc.cards[1].get(), &second);
    EXPECT_EQ(second.rawText(), cardMadeFrom(kCard2));
}

TEST_F(DocumentTest, ANewFileSavesAsOneBlankCard) {
    doc.createNewFile();
    // The saved text is the template with the marker put in front.
    EXPECT_EQ(buildOutputText(doc.cards),
              "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;;;\n"
              "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:\nTEL;CELL:\nTEL;WORK:\nTEL;HOME:\n"
              "END:VCARD\n\n");
}

TEST(Document, BuildingCardsWritesNothingToTheConsole) {
    // Every piece is built into a card, the empty front piece too, before it is dropped;
    // cards with names of any shape are no failure to report.
    log::Capture console;
    MyHomePageState doc;
    // The text starts with a marker, so the empty front piece gives no card; the second card's
    // name has no semicolons and must still log nothing.
    doc.openText("BEGIN:VCARD" + kCard1 + "BEGIN:VCARD\nN:Solo\nEND:VCARD\n", "");
    EXPECT_EQ(doc.cards.size(), 2u);
    EXPECT_TRUE(console.lines().empty());
}

// A piece of a large generated document: cards i % 7 == 0 have a name in CJK letters, which
// building rewrites (the rewritten texts show whether each card was built from its own
// piece, in order); the others stay as they are.
std::string generatedCard(int i) {
    const std::string n = std::to_string(i);
    // Every seventh piece is a version 3.0 card with a CJK name; all the others are version 2.1
    // cards with an address.
    if (i % 7 == 0) return "\nVERSION:3.0\nN:陳;大文" + n + ";;;\nFN:陳 大文" + n + "\nEND:VCARD\n";
    return "\nVERSION:2.1\nN:Doe;Jo" + n + ";;;\nFN:Jo" + n + " Doe\nADR;HOME:;;" + n +
           " Main St;Town;;;\nEND:VCARD\n";
}

TEST(Document, ALargeDocumentBuildsTheSameCardsInOrder) {
    // Large documents build their cards on several threads: the cards and their order must
    // be those of building every piece in turn on one thread.
    std::string text;
    std::vector<std::string> expectedTexts;
    // Of the 20000 pieces, the ones with i % 7 == 0 number 2858 (0, 7, …, 19999).
    for (int i = 0; i < 20000; ++i) {
        const std::string card = generatedCard(i);
        text += "BEGIN:VCARD" + card;
        expectedTexts.push_back(cardMadeFrom(card));
        if (i % 7 == 0) {
            // Checks that building really rewrites the CJK pieces, so a card built from the wrong
            // piece or placed in the wrong order would show a different text.
            ASSERT_NE(expectedTexts.back(), card);
        }
    }
    MyHomePageState doc;
    doc.openText(text, "");
    EXPECT_EQ(rawTexts(doc), expectedTexts);
}

// Taking cards out and putting them back, as undo and redo do: each row takes the places,
// then puts them back; the list must read as before, with the same card objects and ticks.
TEST_F(DocumentTest, TakenCardsGoBackToTheirPlacesWithTheirTicks) {
    // The five cards repeat kCard1 and kCard2 at indices 3 and 4, so only the addresses tell the
    // equal-text cards apart.
    const std::string five = kThreeCards + "BEGIN:VCARD" + kCard1 + "BEGIN:VCARD" + kCard2;
    // One card, cards apart, runs of neighbours (put back in one insertion) and everything.
    const std::vector<std::vector<std::size_t>> cases = {
        {0}, {4}, {1, 3}, {0, 1, 2, 3, 4}, {0, 4}, {2}, {}, {1, 2, 3}, {3, 4}, {0, 1, 3, 4}};
    for (const auto& places : cases) {
        // Reopening before each case clears the ticks and lists left by the previous one.
        open(five);
        for (std::size_t place : places) doc.cards[place]->checked = true;
        const auto before = addresses(doc);
        const auto texts = rawTexts(doc);
        // checkedPlaces lists the indices of ticked cards in ascending order, matching each case's
        // sorted places.
        EXPECT_EQ(doc.checkedPlaces(), places);
        // Told how many cards are ticked, the walk stops at the last of them.
        for (std::size_t atMost = 0; atMost <= places.size(); ++atMost) {
            EXPECT_EQ(doc.checkedPlaces(atMost),
                      std::vector<std::size_t>(places.begin(),
                                               places.begin() + static_cast<long>(atMost)));
        }
        // Each taken entry records the card's index before removal together with the card object
        // itself.
        auto taken = doc.takeCards(places);
        ASSERT_EQ(taken.size(), places.size());
        EXPECT_EQ(doc.cards.size(), 5 - places.size());
        for (std::size_t i = 0; i < places.size(); ++i) {
            EXPECT_EQ(taken[i].place, places[i]);
            EXPECT_EQ(taken[i].card.get(), before[places[i]]);
        }
        // Every ticked card was taken, so no tick is left in the list.
        EXPECT_TRUE(doc.checkedPlaces().empty());
        // Putting the cards back at their recorded places restores the original addresses, texts
        // and ticks.
        doc.putCards(std::move(taken));
        EXPECT_EQ(addresses(doc), before);
        EXPECT_EQ(rawTexts(doc), texts);
        EXPECT_EQ(doc.checkedPlaces(), places);
    }
}

// A large document shows its first cards while the rest are built on other threads. Once
// finished, the cards and their order are those of building every piece in turn; the
// operations that read other cards wait for them.
TEST(Document, ALargeDocumentIsWholeOnceItsCardsAreFinished) {
    constexpr int kCount = 60000;
    std::vector<std::string> pieces;
    std::string text;
    for (int i = 0; i < kCount; ++i) {
        pieces.push_back(generatedCard(i));
        text += "BEGIN:VCARD" + pieces.back();
    }
    std::vector<std::string> expectedTexts;
    // The expected texts come from building every piece in turn on this thread.
    for (const std::string& piece : pieces)
        expectedTexts.push_back(Svcard(Svcard::fromPiece, piece).rawText());

    // Each operation must make every card ready before it returns. restoreCard copies the first
    // card over the last, and takeCards removes the last, which is why the check below stops
    // before index kCount - 1.
    const std::vector<std::function<void(MyHomePageState&)>> waitingOperations = {
        [](MyHomePageState& doc) { doc.finishCards(); },
        [](MyHomePageState& doc) { doc.addCard(); },
        [](MyHomePageState& doc) { doc.uncheckAll(); },
        [](MyHomePageState& doc) { doc.takeCards({kCount - 1}); },
        [](MyHomePageState& doc) { doc.restoreCard(kCount - 1, *doc.cards[0]); },
    };
    for (const auto& operation : waitingOperations) {
        MyHomePageState doc;
        // With buildLater, openText returns once the list is full of cards but before all of them
        // are built; readyCards counts the built ones.
        doc.buildLater = true;
        doc.openText(text, "big.vcf");
        ASSERT_EQ(doc.cards.size(), std::size_t{kCount});
        EXPECT_LT(doc.readyCards(), doc.cards.size());
        // The ready cards form a prefix that already matches the cards built in turn.
        for (std::size_t i = 0; i < doc.readyCards(); ++i)
            EXPECT_EQ(doc.cards[i]->rawText(), expectedTexts[i]);
        // Cards still being built count as unticked.
        doc.cards[1]->checked = true;
        EXPECT_EQ(doc.checkedPlaces(), std::vector<std::size_t>{1});
        operation(doc);
        EXPECT_EQ(doc.readyCards(), doc.cards.size());
        // addCard puts one card on top and shifts the file's cards down by one.
        const std::size_t offset = doc.cards.size() > kCount ? 1 : 0;  // a card added on top
        for (std::size_t i = 0; i + offset < doc.cards.size() && i < kCount - 1; ++i)
            ASSERT_EQ(doc.cards[i + offset]->rawText(), expectedTexts[i]) << i;
    }
    // A document let go while its cards are being built waits for them.
    MyHomePageState dropped;
    dropped.buildLater = true;
    dropped.openText(text, "big.vcf");
    // Without buildLater (quillfold-convert), every card is built before the open returns.
    MyHomePageState whole;
    whole.openText(text, "big.vcf");
    EXPECT_EQ(whole.readyCards(), whole.cards.size());
}

TEST_F(DocumentTest, TakingPlacesThatNameNoCardTakesNothing) {
    open(kThreeCards);
    // With three cards only index 1 exists; 3 and 7 are past the end, so they are skipped without
    // error.
    const auto taken = doc.takeCards({1, 3, 7});
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].place, 1u);
    EXPECT_EQ(rawTexts(doc),
              (std::vector<std::string>{cardMadeFrom(kCard1), cardMadeFrom(kCard3)}));
}

TEST_F(DocumentTest, RestoreCardPutsBackTheTextAndKeepsTheTick) {
    open(kThreeCards);
    // A copy of the card as opened; restoreCard later puts its text back.
    const Svcard before = *doc.cards[1];
    Svcard* address = doc.cards[1].get();
    doc.cards[1]->modifyName("Changed");
    doc.cards[1]->modifyPhone(3, "999");
    doc.cards[1]->checked = true;
    ASSERT_NE(doc.cards[1]->rawText(), before.rawText());
    // restoreCard writes into the existing object, so the address and the tick stay. For index 3,
    // beyond the three cards, it returns false.
    EXPECT_TRUE(doc.restoreCard(1, before));
    EXPECT_EQ(doc.cards[1].get(), address);
    EXPECT_EQ(doc.cards[1]->rawText(), before.rawText());
    EXPECT_EQ(doc.cards[1]->name1(), before.name1());
    EXPECT_TRUE(doc.cards[1]->checked);
    EXPECT_FALSE(doc.restoreCard(3, before));
}

}  // namespace
}  // namespace qf
