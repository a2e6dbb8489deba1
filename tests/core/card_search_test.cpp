/*
 * Checks how a card is found by a search: makeSearchQuery turns typed text and a region into a
 * SearchQuery, and cardMatches compares it with the key searchKeyOf builds from a card's decoded
 * fields. The key has to stay the same however far the card has parsed its own lines, and it has
 * to follow every edit. narrows tells whether a longer query can filter the hits of a shorter one
 * instead of searching every card again. CardSearchKeys caches one key per card index, fills each
 * slot on first use, and has to be told of every insert, erase and edit so that its slots stay in
 * step with the card list. Under QUILLFOLD_WITH_DUPLICATES, folding also removes accents and
 * width, and whole phone numbers are read in the given region.
 */
#include "document/card_search.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "log.h"

namespace qf {
namespace {

// A vCard 2.1 card as phones write it: quoted-printable name and note, CR LF.
const std::string kPhoneCard =
    "\r\nVERSION:2.1\r\n"
    "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E7=8E=8B;=E5=B0=8F=E6=98=8E;;;\r\n"
    "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E7=8E=8B=E5=B0=8F=E6=98=8E\r\n"
    "TEL;CELL:0912-345-678\r\n"
    "TEL;HOME:(02) 2345 6789\r\n"
    "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E5=85=AC=E5=8F=B8 Colleague\r\n"
    "END:VCARD\r\n";
// vCard 3.0 with Latin names beyond ASCII.
const std::string kLatinCard =
    "\nVERSION:3.0\nN:Müller;ÉLODIE Zoë;;;\nFN:Élodie Zoë Müller\n"
    "TEL;TYPE=WORK:+49 30 1234567\nNOTE:Met at the ÖKO fair\nEND:VCARD\n";
// vCard 4.0: the number follows "tel:".
const std::string kV4Card =
    "\nVERSION:4.0\nN:Kim;Min-jun;;;\nTEL;VALUE=uri:tel:+82-2-555-0100\nEND:VCARD\n";
// A card without N line: the list shows its FN, so that is found.
const std::string kFormattedNameOnly = "\nVERSION:3.0\nFN:Only Formatted\nTEL:555\nEND:VCARD\n";
// Numbers in international form, one of them in fullwidth digits.
const std::string kInternationalCard =
    "\nVERSION:3.0\nFN:Lin\nTEL;TYPE=CELL:+886 912 345 "
    "678\nTEL;TYPE=HOME:０２－２３４５－６７８９\n"
    "END:VCARD\n";
// Other programs' vCard 3.0 and 4.0: escapes, a number written as text.
const std::string kEscapedCard =
    "\nVERSION:4.0\nN:;Doe\\, Jr.;;;\nTEL;TYPE=cell:+1 555 0199\nNOTE:a\\nb\\; c\nEND:VCARD\n";

// Every field of a contact: e-mail, organisation, addresses and groups are found too.
const std::string kFullCard =
    "\nVERSION:3.0\nN:Lee;Ann;;;\nFN:Ann Lee\nitem1.EMAIL;TYPE=INTERNET:Ann.Lee@Example.com\n"
    "ORG:Acme Trading;Sales\\, East\nADR;TYPE=WORK:;;1 Main St;Springfield;;62701;USA\n"
    "CATEGORIES:Friends,Book Club\nEND:VCARD\n";
// A 2.1 card whose address parts are quoted-printable and sit in separate fields, so one case
// expects a query that runs across those parts without a separator to match the address.
const std::string kPhoneCardWithFields =
    "\r\nVERSION:2.1\r\nN:;Ann;;;\r\n"
    "ADR;HOME;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;=E4=BF=A1=E7=BE=A9=E8=B7=AF;"
    "=E5=8F=B0=E5=8C=97;;;\r\nEMAIL;INTERNET:ann@example.tw\r\nEND:VCARD\r\n";

// One row of the match table: `what` labels a failure, `card` points at one of the shared card
// texts, and `matches` is the result expected from `query`.
struct MatchCase {
    const char* what;
    const std::string* card;
    const char* query;
    bool matches;
};

class CardMatchTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(CardMatchTest, MatchesWhatTheListAndEditorShow) {
    log::Capture quiet;
    const MatchCase& c = GetParam();
    // The card texts start just after "BEGIN:VCARD", as the pieces of a file split at that marker
    // do, so this parses them the way a loaded file's cards are parsed.
    const Svcard card(*c.card);
    // Every row uses the region "TW", which only changes results where whole numbers are read
    // under QUILLFOLD_WITH_DUPLICATES.
    EXPECT_EQ(cardMatches(card, makeSearchQuery(c.query, "TW")), c.matches)
        << c.what << ": query \"" << c.query << "\"";
}

// The name generator calls each row case<index>, so a failure is found by its place in this list
// together with its `what` text. Digits match within one number at a time: the card's numbers give
// 0912345678 and 0223456789, and "67802" appears only where the two are joined, so it must fail.
// "fair 1" mixes letters and digits, so it is read as text, and no field holds that text. "usa
// friends" fails because the search works field by field and never across two fields.
INSTANTIATE_TEST_SUITE_P(
    Rule, CardMatchTest,
    ::testing::Values(
        MatchCase{"given name, decoded", &kPhoneCard, "小明", true},
        MatchCase{"part of the name", &kPhoneCard, "明", true},
        MatchCase{"family name, which reading joins into the name", &kPhoneCard, "王小", true},
        MatchCase{"number by its digits", &kPhoneCard, "0912 345", true},
        MatchCase{"number as written", &kPhoneCard, "0912-345-678", true},
        MatchCase{"number with other punctuation", &kPhoneCard, "(0912) 345.678", true},
        MatchCase{"second number", &kPhoneCard, "23456789", true},
        MatchCase{"digits do not run from one number into the next", &kPhoneCard, "67802", false},
        MatchCase{"digits that no number holds", &kPhoneCard, "0913", false},
        MatchCase{"note, decoded", &kPhoneCard, "公司", true},
        MatchCase{"note, other case", &kPhoneCard, "COLLEAGUE", true},
        MatchCase{"no match", &kPhoneCard, "Smith", false},
        MatchCase{"empty query matches every card", &kPhoneCard, "", true},
        MatchCase{"Latin letters beyond ASCII, any case", &kLatinCard, "élodie zoË", true},
        MatchCase{"upper-case umlaut in the note", &kLatinCard, "öko", true},
        MatchCase{"the shown name, other case", &kLatinCard, "ÉLODIE ZOË MÜLLER", true},
        MatchCase{"international number", &kLatinCard, "+49 30 123", true},
        MatchCase{"letters and digits are text", &kLatinCard, "fair 1", false},
        MatchCase{"vCard 4.0 number", &kV4Card, "555 0100", true},
        MatchCase{"vCard 4.0 name", &kV4Card, "min-JUN", true},
        MatchCase{"card without N line, its FN", &kFormattedNameOnly, "formatted", true},
        MatchCase{"escaped comma in the name", &kEscapedCard, "doe, jr", true},
        MatchCase{"escaped line break in the note", &kEscapedCard, "a b; c", true},
        MatchCase{"vCard 4.0 number written as text", &kEscapedCard, "5550199", true},
        MatchCase{"card without N line, its number", &kFormattedNameOnly, "555", true},
        MatchCase{"control characters in the query are left out", &kLatinCard, "zo\të", true},
        MatchCase{"e-mail address, any case", &kFullCard, "ann.lee@example", true},
        MatchCase{"organisation and its unit", &kFullCard, "acme trading sales, east", true},
        MatchCase{"postal address", &kFullCard, "main st springfield", true},
        MatchCase{"postal code", &kFullCard, "62701", true},
        MatchCase{"a group", &kFullCard, "book club", true},
        MatchCase{"no match across two fields", &kFullCard, "usa friends", false},
        MatchCase{"a quoted-printable address, joined", &kPhoneCardWithFields, "台北信義路", true},
        MatchCase{"a 2.1 e-mail address", &kPhoneCardWithFields, "EXAMPLE.TW", true},
        MatchCase{"fullwidth digits in the query", &kPhoneCard, "０９１２", true},
        MatchCase{"fullwidth digits in the card", &kInternationalCard, "2345-6789", true},
        MatchCase{"the digits of an international number", &kInternationalCard, "886912", true},
        MatchCase{"another number", &kInternationalCard, "0912345679", false}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

#if QUILLFOLD_WITH_DUPLICATES
// Accents and width, and whole numbers read as the duplicate finder reads them.
INSTANTIATE_TEST_SUITE_P(
    Folded, CardMatchTest,
    ::testing::Values(
        MatchCase{"without accents", &kLatinCard, "zoe", true},
        MatchCase{"without accents, other case", &kLatinCard, "ELODIE", true},
        MatchCase{"umlaut as its letter", &kLatinCard, "muller", true},
        MatchCase{"fullwidth letters", &kLatinCard, "ＺＯＥ", true},
        MatchCase{"accented query, plain card text", &kLatinCard, "fäir", true},
        MatchCase{"national form finds the international one", &kInternationalCard, "0912345678",
                  true},
        MatchCase{"with separators", &kInternationalCard, "0912-345-678", true},
        MatchCase{"international form finds the national one", &kPhoneCard, "+886 912 345 678",
                  true},
        MatchCase{"fullwidth national number", &kInternationalCard, "(02) 2345 6789", true},
        MatchCase{"a whole number that no card has", &kPhoneCard, "+886 912 345 679", false}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// The same digits name different numbers in different regions. In "TW", "0912345678" drops its
// leading 0 and gains +886, which gives numberKey "+886912345678" and matches the card's "+886 912
// 345 678". In "US" the result is another number, so it does not match.
TEST(SearchQuery, ReadsNumbersInTheGivenRegion) {
    log::Capture quiet;
    const Svcard card(kInternationalCard);
    EXPECT_TRUE(cardMatches(card, makeSearchQuery("0912 345 678", "TW")));
    // In the United States the same digits are another number.
    EXPECT_FALSE(cardMatches(card, makeSearchQuery("0912 345 678", "US")));
    EXPECT_EQ(makeSearchQuery("0912345678", "TW").numberKey, "+886912345678");
    // A part of a number has no equal beyond its digits.
    EXPECT_EQ(makeSearchQuery("0912 3", "TW").numberKey, "");
}
#endif

// Without the duplicates build only case is folded and accents stay. With it, accents, width and
// ligatures fold as well, for example "ß" to "ss" and a halfwidth voiced kana to its plain
// fullwidth letter. Scripts without case, and invalid UTF-8 bytes, pass through unchanged.
TEST(FoldCase, FoldsCaseAccentsAndWidthLeavesOthers) {
    const struct {
        const char* text;
        const char* folded;
    } cases[] = {
        {"ABC xyz 123", "abc xyz 123"},
#if QUILLFOLD_WITH_DUPLICATES
        {"ÀÉÎÕÜ×Þ", "aeiou×þ"},
        {"ĀĂĄĆČĎĘĞĲŁŃŇŒŠŸŹŽ", "aaaccdegijłnnœsyzz"},
        {"ẠẾỆỲ Straße", "aeey strasse"},
        {"ΑΒΓ ΆΈΌ Σς", "αβγ αεο σσ"},
        {"ЖЁЯ", "жея"},
        {"ＡＢＣ　１２３", "abc 123"},
        // A letter and a combining mark typed apart fold as the letter.
        {"Zoe\u0308", "zoe"},
        {"ｶﾞｷﾞ", "カキ"},
        {"김민준 王小明", "김민준 王小明"},
#else
        {"ÀÉÎÕÜ×Þ", "àéîõü×þ"},
        {"ΑΒΓ Σς", "αβγ σσ"},
        {"ＡＢＣ　１２３", "abc 123"},
#endif
        {"王小明 陳", "王小明 陳"},
        {"bad \xFF\xC3 bytes", "bad \xFF\xC3 bytes"},
    };
    for (const auto& c : cases) EXPECT_EQ(foldCase(c.text), c.folded) << c.text;
}

// digits is filled only when the query has nothing but digits and number punctuation. "Room 12"
// holds a letter and " - " holds no digit, so both give an empty string. A query made only of
// whitespace counts as empty.
TEST(SearchQuery, DigitsOnlyWhenTheQueryReadsAsANumber) {
    EXPECT_EQ(makeSearchQuery("0912 345").digits, "0912345");
    // The plus sign, parentheses, dot, slash, dash and spaces are dropped, and only the digits
    // 8,8,6,2,1,2,3,4 remain.
    EXPECT_EQ(makeSearchQuery("+886 (2) 1.2/3-4").digits, "88621234");
    EXPECT_EQ(makeSearchQuery("Room 12").digits, "");
    EXPECT_EQ(makeSearchQuery(" - ").digits, "");
    EXPECT_EQ(makeSearchQuery("AbC").text, "abc");
    EXPECT_TRUE(makeSearchQuery("\t\n").empty());
}

// narrows(a, b) holds only when every card matching a also matches b, so a list already filtered
// by b can be filtered again by a. "(" has no digit and is a text query, while "(0" is a number
// query for the digit 0 and can match a card with no "(", so it does not narrow. "a0" is text that
// contains "a", so it narrows. The digits 09123 of "0912-3" contain 0912, so it narrows.
TEST(SearchQuery, NarrowsOnlyWhereEveryMatchIsAMatchOfTheWiderQuery) {
    const struct {
        const char* narrower;
        const char* wider;
        bool narrows;
    } cases[] = {
        {"ann", "an", true},
        {"ann", "", true},
        {"an", "ann", false},
        {"xann", "an", true},
        {"0912", "091", true},
        {"091 2", "0912", false},
        {"0912", "09 1", false},
        {"(0", "(", false},
        {"a0", "a", true},
        {"0912-3", "0912", true},
        {"Ann", "aN", true},
        {"bob", "ann", false},
#if QUILLFOLD_WITH_DUPLICATES
        // A whole number matches cards that need not hold the digits typed before it.
        {"0912345678", "091234567", false},
        {"0912345678 ", "0912345678", true},
#endif
    };
    // Both queries are built for "TW", so any whole-number reading matches the region of the match
    // table.
    for (const auto& c : cases) {
        EXPECT_EQ(narrows(makeSearchQuery(c.narrower, "TW"), makeSearchQuery(c.wider, "TW")),
                  c.narrows)
            << '"' << c.narrower << "\" after \"" << c.wider << '"';
    }
}

// The key is read from the lines the card has or would make, so it is the same before and
// after the card made them, and follows its edits.
TEST(SearchKey, SameWhateverLinesTheCardHasMade) {
    log::Capture quiet;
    // The NOTE value continues on a folded line that begins with a space, so the key has to be
    // read the same way whether or not the card has unfolded its lines yet.
    const std::string folded =
        "\nVERSION:3.0\nFN:x\nTEL:555\nNOTE:first half\n second half\nEND:VCARD\n";
    for (const std::string* text : {&kPhoneCard, &kLatinCard, &kV4Card, &folded}) {
        Svcard fresh(*text);
        // The key is taken once before lines() makes the card build its line list and once after,
        // and the two must be equal.
        const std::string before = searchKeyOf(fresh);
        (void)fresh.lines();
        EXPECT_EQ(searchKeyOf(fresh), before) << *text;
    }
    Svcard card(kPhoneCard);
    const SearchQuery renamed = makeSearchQuery("Renamed");
    EXPECT_FALSE(cardMatches(card, renamed));
    // After a rename the key has to reflect the new name, with no separate invalidation call.
    card.modifyName("Renamed");
    EXPECT_TRUE(cardMatches(card, renamed));
    const std::vector<TelephoneEntry> phones = card.typedTelephone();
    // The first typed telephone is replaced by lineIndex. After that, "0912" must no longer match,
    // which shows that the old number is gone from the key and not just joined by the new one.
    card.modifyPhone(phones.front().lineIndex, "0800 000 111");
    EXPECT_TRUE(cardMatches(card, makeSearchQuery("0800000")));
    EXPECT_FALSE(cardMatches(card, makeSearchQuery("0912")));
    card.modifyInfo("New note");
    EXPECT_TRUE(cardMatches(card, makeSearchQuery("new NOTE")));
}

// The keys walk a card's lines once for its lines and its name: the same lines forEachLine
// visits and the name the list shows, for a card read as it was written, one whose name
// reading rewrote, one that made its lines and one edited.
TEST(SearchKey, OneWalkGivesTheLinesAndTheListName) {
    log::Capture quiet;
    const std::string folded =
        "\nVERSION:3.0\nN:Lee;Ann;;;\nTEL:555\nNOTE:first half\n second half\r\nEND:VCARD\n";
    // The soft line break "=\r\n" splits an encoded byte sequence across two physical lines, so
    // the walk has to join them before it decodes.
    const std::string cjkAddress =
        "\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E7=8E=8B;=E5=B0=8F;;;\r\n"
        "ADR;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;=E4=BF=A1=E7=BE=A9=E8=B7=AF;=E5=\r\n"
        "=8F=B0=E5=8C=97;;;\r\nEND:VCARD\r\n";
    const auto linesOf = [](const Svcard& card) {
        std::vector<std::string> lines;
        card.forEachLine([&](std::string_view line) { lines.emplace_back(line); });
        return lines;
    };
    for (const std::string* text :
         {&kPhoneCard, &kLatinCard, &kV4Card, &kFormattedNameOnly, &kEscapedCard, &kFullCard,
          &kPhoneCardWithFields, &folded, &cjkAddress}) {
        SCOPED_TRACE(*text);
        // Three states: as read, after the card has made its line list, and after an edit has
        // rewritten it. Each state must give the same lines as forEachLine and the same name as
        // name1.
        for (int state = 0; state < 3; ++state) {
            Svcard card(*text);
            if (state == 1) (void)card.lines();
            if (state == 2) card.modifyName("Renamed 名字");
            std::vector<std::string> visited;
            // One walk returns the list name and calls the visitor for each line. This test holds
            // it to what the two separate calls give.
            const std::string name = card.forEachLineAndName1(
                [&](std::string_view line) { visited.emplace_back(line); });
            EXPECT_EQ(visited, linesOf(card)) << "state " << state;
            EXPECT_EQ(name, card.name1()) << "state " << state;
        }
    }
}

// CardSearchKeys holds no cards. The caller passes the card to each key call and mirrors every
// change to the vector with insert, erase or invalidate on the same indices.
TEST(CardSearchKeys, KeysFollowInsertionsRemovalsAndChanges) {
    log::Capture quiet;
    std::vector<std::unique_ptr<Svcard>> cards;
    const auto cardNamed = [](const std::string& name) {
        return std::make_unique<Svcard>("\nVERSION:3.0\nN:;" + name + ";;;\nEND:VCARD\n");
    };
    for (const char* name : {"Ann", "Bob", "Cy"}) cards.push_back(cardNamed(name));
    CardSearchKeys keys;
    // reset only sizes the store, and no key is built until key is called for an index, as has(1)
    // shows before and after.
    keys.reset(cards.size());
    // Copies the key, so a value that is kept does not depend on the store's later changes.
    const auto keyAt = [&](std::size_t i) { return std::string(keys.key(i, *cards[i])); };
    const auto nameIn = [](const std::string& key, const char* name) {
        return keyMatches(key, makeSearchQuery(name));
    };
    EXPECT_FALSE(keys.has(1));
    EXPECT_TRUE(nameIn(keyAt(1), "bob"));
    EXPECT_TRUE(keys.has(1));

    cards.insert(cards.begin(), cardNamed("Dee"));
    // Inserting one slot at 0 shifts Bob's cached key from index 1 to 2, and has(2) shows it moved
    // rather than being dropped.
    keys.insert(0, 1);
    EXPECT_TRUE(keys.has(2));
    EXPECT_TRUE(nameIn(keyAt(2), "bob"));
    EXPECT_TRUE(nameIn(keyAt(0), "dee"));

    cards.erase(cards.begin() + 1, cards.begin() + 3);  // Ann and Bob
    // Erases two slots starting at index 1, matching the two cards just removed, which leaves Dee
    // and Cy.
    keys.erase(1, 2);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_TRUE(nameIn(keyAt(1), "cy"));

    cards[0]->modifyName("Eve");
    // An edit is not seen by the store until invalidate clears that slot. The next key call then
    // rebuilds the slot from the card.
    keys.invalidate(0);
    EXPECT_TRUE(nameIn(keyAt(0), "eve"));
    EXPECT_FALSE(nameIn(keyAt(0), "dee"));
}

// Each card's note is 4000 characters, so a key is about 4100 bytes. Three rounds of
// build-then-invalidate plus the final build write about 800 keys, roughly 3.28 MB, which is
// exactly the bound below. The bound can therefore only hold if the space of invalidated keys is
// reclaimed.
TEST(CardSearchKeys, ManyChangesKeepEveryKeyRight) {
    log::Capture quiet;
    // Enough changed keys that the buffer is compacted on the way.
    std::vector<std::unique_ptr<Svcard>> cards;
    for (int i = 0; i < 200; ++i) {
        cards.push_back(std::make_unique<Svcard>("\nVERSION:3.0\nN:;n" + std::to_string(i) +
                                                 ";;;\nNOTE:" + std::string(4000, 'x') +
                                                 "\nEND:VCARD\n"));
    }
    CardSearchKeys keys;
    keys.reset(cards.size());
    for (int round = 0; round < 3; ++round) {
        for (std::size_t i = 0; i < cards.size(); ++i) {
            (void)keys.key(i, *cards[i]);
            keys.invalidate(i);
        }
    }
    for (std::size_t i = 0; i < cards.size(); ++i) {
        // After all the churn, each cached key must equal one built fresh from its card.
        EXPECT_EQ(keys.key(i, *cards[i]), searchKeyOf(*cards[i])) << i;
    }
    EXPECT_LT(keys.memoryBytes(), 4u * 200 * 4100);
}

}  // namespace
}  // namespace qf
