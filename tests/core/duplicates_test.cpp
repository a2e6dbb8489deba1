// Duplicate cards: number keys, name folding, groups and the merge with its undo.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/my_home_page_state.h"
#include "document/save_text.h"
#include "duplicates/card_merge.h"
#include "duplicates/duplicate_groups.h"
#include "duplicates/name_key.h"
#include "duplicates/number_key.h"
#include "duplicates/number_region.h"
#include "export/card_fields.h"
#include "log.h"

namespace qf {
namespace {

// ---------------------------------------------------------------------------------------
// Numbers

struct MatchCase {
    // Region code under which NumberKeys reads numbers written in national form.
    const char* region;
    const char* a;
    const char* b;
    // The answer expected from same(a, b) and also from same(b, a).
    bool same;
};

class NumberMatching : public ::testing::TestWithParam<MatchCase> {};

TEST_P(NumberMatching, SameOrNot) {
    const MatchCase& c = GetParam();
    NumberKeys keys(c.region);
    // Both orders are checked, so same must be symmetric; on a failure the message shows the key
    // keyOf gives each text.
    EXPECT_EQ(keys.same(c.a, c.b), c.same) << c.region << ": " << c.a << " [" << keys.keyOf(c.a)
                                           << "] vs " << c.b << " [" << keys.keyOf(c.b) << "]";
    EXPECT_EQ(keys.same(c.b, c.a), c.same) << "not symmetric";
}

// A national number matches its international form only under the region whose national form it
// is, so under TW 650 253 0000 stays a Taiwanese number and differs from +1 650 253 0000.
// Extensions must be on both numbers and equal. A short number matches only itself written alike,
// never a long number's tail or one with a digit more; 12, empty text and texts without digits
// match nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberMatching,
    ::testing::Values(
        // National and international forms of one number.
        MatchCase{"TW", "0912-345-678", "+886 912 345 678", true},
        MatchCase{"TW", "0912345678", "(0912) 345.678", true},
        MatchCase{"TW", "02-2345-6789", "+886-2-2345-6789", true},
        MatchCase{"TW", "+886 (0) 912 345 678", "0912345678", true},
        MatchCase{"CN", "138 0013 8000", "+86 138 0013 8000", true},
        MatchCase{"US", "(650) 253-0000", "+1 650-253-0000", true},
        MatchCase{"US", "650.253.0000", "1-650-253-0000", true},
        // The region reads the national form: a US number is not a Taiwanese one.
        MatchCase{"TW", "650 253 0000", "+1 650 253 0000", false},
        MatchCase{"US", "0912-345-678", "+886 912 345 678", false},
        // Different numbers.
        MatchCase{"TW", "0912-345-678", "0912-345-679", false},
        MatchCase{"TW", "+886 912 345 678", "+86 912 345 678", false},
        // Extensions: the same switchboard with different or without extension is not the
        // same person; the same extension written two ways is.
        MatchCase{"TW", "02-2345-6789 ext. 12", "+886 2 2345 6789 x12", true},
        MatchCase{"TW", "02-2345-6789 ext. 12", "02-2345-6789 ext. 13", false},
        MatchCase{"TW", "02-2345-6789 ext. 12", "02-2345-6789", false},
        // Short numbers: the tail of a long number, or one with a digit more, is not it.
        MatchCase{"TW", "345-678", "0912-345-678", false},
        MatchCase{"TW", "5678", "0912-345-678", false}, MatchCase{"TW", "1234", "01234", false},
        MatchCase{"TW", "110", "1100", false}, MatchCase{"US", "911", "+1 911", false},
        // The same short number written alike is the same number.
        MatchCase{"TW", "110", "110", true}, MatchCase{"CN", "10086", "10086", true},
        MatchCase{"TW", "*123#", "*123#", true},
        // Too few digits, or none, match nothing, not even themselves.
        MatchCase{"TW", "12", "12", false}, MatchCase{"TW", "", "", false},
        MatchCase{"TW", "n/a", "n/a", false}, MatchCase{"TW", "-", "-", false}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// regionOfLocale takes the country from a locale name written with _ or -, past a script such as
// Hant and before an encoding or @ modifier. A name without a country, C, POSIX, empty text or an
// unknown country all give an empty region.
TEST(NumberRegion, OfTheSystemLocale) {
    struct Case {
        const char* locale;
        const char* region;
    } cases[] = {
        {"en_GB.UTF-8", "GB"},
        {"en-US", "US"},
        {"zh_TW", "TW"},
        {"zh_Hant_TW", "TW"},
        {"de_DE@euro", "DE"},
        {"zh_CN.GB18030", "CN"},
        {"en", ""},
        {"C", ""},
        {"POSIX", ""},
        {"", ""},
        {"xx_QQ", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(regionOfLocale(c.locale), c.region) << c.locale;
}

// Traced: without international numbers the system region is kept; if any international number
// carries the system country's code, the system region is kept too; else the country code used
// most wins, as +886 twice beats +1 once. 00 counts like +. Without a system region and without an
// international number, or when the code names no country, the answer is ZZ.
TEST(NumberRegion, TheNumbersComeFirst) {
    struct Case {
        const char* what;
        std::vector<std::string> numbers;
        const char* system;
        const char* region;
    } cases[] = {
        {"no international number: the system's", {"0912-345-678"}, "GB", "GB"},
        {"the system's country among them", {"+44 20 7946 0000", "+886 912 345 678"}, "GB", "GB"},
        {"else the most used country", {"+886 912", "+886 2 2345", "+1 650", "0912"}, "GB", "TW"},
        {"written with 00", {"00886 912 345 678"}, "US", "TW"},
        {"no system region", {"0912"}, "", "ZZ"},
        {"no system region, international numbers", {"+86 138 0013 8000"}, "", "CN"},
        {"a number that names no country", {"+999 1"}, "", "ZZ"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(regionForNumbers(c.numbers, c.system), c.region) << c.what;
}

TEST(NumberKeys, TextsLongerThanAnyNumberAreComparedByTheirDigitsAlone) {
    // libphonenumber takes time that grows with the square of such a text; no number is this
    // long, so its digits decide without it.
    const std::string digits(100'000, '7');
    std::string spaced;
    // Blocks of ten digits with a space after each, so spaced holds the same digits as digits in
    // another layout.
    for (std::size_t i = 0; i < digits.size(); i += 10) spaced += digits.substr(i, 10) + " ";
    NumberKeys keys("TW");
    EXPECT_TRUE(keys.same(digits, spaced));
    EXPECT_FALSE(keys.same(digits, digits + "8"));
    // Keys of such texts are # then the digits, with a leading + kept; 31 ones already take this
    // path. Other characters are dropped, so 200 x's then 123 give #123, and x's alone give the
    // empty key.
    EXPECT_EQ(keys.keyOf(std::string(31, '1')), "#" + std::string(31, '1'));
    EXPECT_EQ(keys.keyOf("+" + std::string(40, '2')), "#+" + std::string(40, '2'));
    // Letters, full-width digits or separators do not make a long text a number either.
    EXPECT_EQ(keys.keyOf(std::string(200, 'x') + "123"), "#123");
    EXPECT_EQ(keys.keyOf(std::string(300, 'x')), "");
    // numbersRead stays 0 while every text so far was decided by its digits; only the real number
    // below raises it.
    EXPECT_EQ(keys.numbersRead(), 0u);
    // A real number is still read.
    EXPECT_TRUE(keys.same("0912-345-678", "+886 912 345 678"));
    EXPECT_GT(keys.numbersRead(), 0u);
}

TEST(NumberKeys, RegionOfEachLanguage) {
    // zh_TW and zh_CN give their own regions, en gives US, and a language outside these, such as
    // fr, falls to TW.
    EXPECT_EQ(regionForLanguage("zh_TW"), "TW");
    EXPECT_EQ(regionForLanguage("zh_CN"), "CN");
    EXPECT_EQ(regionForLanguage("en"), "US");
    EXPECT_EQ(regionForLanguage("fr"), "TW");
}

// ---------------------------------------------------------------------------------------
// Names

struct NameCase {
    const char* a;
    const char* b;
    bool same;
};

class NameFolding : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameFolding, SameOrNot) {
    const NameCase& c = GetParam();
    const std::string a = nameKeyOf(c.a);
    const std::string b = nameKeyOf(c.b);
    // A pair matches only when both keys are equal and not empty, so a name that folds to nothing
    // matches no name.
    EXPECT_EQ(!a.empty() && a == b, c.same)
        << c.a << " [" << a << "] vs " << c.b << " [" << b << "]";
}

// Folding makes equal: case, with Ë and ß against SS; full-width letters; half-width katakana;
// surrounding blanks and runs of blanks, ideographic and no-break spaces included. Yet the blank
// between two words still counts, so JohnSmith differs from John Smith, and one changed letter or
// character differs.
INSTANTIATE_TEST_SUITE_P(
    Cases, NameFolding,
    ::testing::Values(NameCase{"John Smith", "john smith", true},
                      NameCase{"  John Smith\t", "JOHN SMITH", true},
                      NameCase{"John   Smith", "John Smith", true},
                      NameCase{"ＪＯＨＮ　ＳＭＩＴＨ", "john smith", true},  // full width
                      NameCase{"Ｊｏｈｎ", "JOHN", true},
                      NameCase{"王小明", "王小明　", true},  // ideographic space
                      NameCase{"王小明", "\u00A0王小明", true},
                      NameCase{"ｶﾀｶﾅ", "カタカナ", true},  // half-width katakana
                      NameCase{"Zoë", "ZOË", true}, NameCase{"Straße", "STRASSE", true},
                      NameCase{"王小明", "王小名", false}, NameCase{"John", "Jon", false},
                      NameCase{"John Smith", "JohnSmith", false},
                      NameCase{"", "", false},  // no name matches nothing
                      NameCase{"   ", "\u3000", false}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// ---------------------------------------------------------------------------------------
// Groups

std::string card(const std::string& name, const std::vector<std::string>& phones,
                 const std::string& note = "") {
    // A version 3.0 card with the name as the second part of N, one TEL;TYPE=CELL line per phone
    // in order, and a NOTE line only for a non-empty note.
    std::string text = "BEGIN:VCARD\nVERSION:3.0\nN:;" + name + ";;;\n";
    for (const std::string& phone : phones) text += "TEL;TYPE=CELL:" + phone + "\n";
    if (!note.empty()) text += "NOTE:" + note + "\n";
    return text + "END:VCARD\n";
}

std::vector<std::unique_ptr<Svcard>> cardsOf(const std::string& text) {
    // The capture keeps the log of the read out of the test output.
    log::Capture quiet;
    MyHomePageState document;
    document.openText(text, "cards.vcf");
    // The cards are moved out, so they outlive the document they were read in.
    return std::move(document.cards);
}

using Groups = std::vector<std::vector<std::size_t>>;

struct GroupCase {
    const char* what;
    std::string vcf;
    std::string region;
    Groups groups;
};

class DuplicateGroups : public ::testing::TestWithParam<GroupCase> {};

TEST_P(DuplicateGroups, Found) {
    const GroupCase& c = GetParam();
    // Each group lists card indexes in ascending order, and the groups come in the order of their
    // first index.
    EXPECT_EQ(findDuplicateGroups(cardsOf(c.vcf), c.region), c.groups) << c.what;
}

// Linking is transitive: Ann and Bea share a number, Bea and bea share a name, so all three form
// one group. With B's +1 the numbers decide US even on a TW system, so A's 650 253 0000 is B's
// number; once C adds +886, the system's own code is among them, TW reads A's number and nothing
// matches. With no region, 0912-345-678 and 0912 345 678 match but 912345678 does not. The lone 12
// is too short to link.
INSTANTIATE_TEST_SUITE_P(
    Cases, DuplicateGroups,
    ::testing::Values(
        GroupCase{"none", card("Ann", {"0912345678"}) + card("Bob", {"0922345678"}), "TW", {}},
        GroupCase{"a number in two forms",
                  card("Ann", {"0912-345-678"}) + card("Bob", {"0933111222"}) +
                      card("安", {"+886 912 345 678"}),
                  "TW",
                  {{0, 2}}},
        GroupCase{"a name folded",
                  card("Ann Lee", {}) + card("Bob", {}) + card("ＡＮＮ　ＬＥＥ", {}),
                  "TW",
                  {{0, 2}}},
        GroupCase{"transitive: a number with one card, a name with another",
                  card("Ann", {"0912345678"}) + card("Carl", {"0999888777"}) +
                      card("Bea", {"+886912345678"}) + card("bea", {}) +
                      card("Dan", {"0999888777"}),
                  "TW",
                  {{0, 2, 3}, {1, 4}}},
        GroupCase{"the system's region reads the national form",
                  card("A", {"650 253 0000"}) + card("B", {"+1 650 253 0000"}),
                  "US",
                  {{0, 1}}},
        GroupCase{"the numbers come before the system's region",
                  card("A", {"650 253 0000"}) + card("B", {"+1 650 253 0000"}),
                  "TW",
                  {{0, 1}}},
        GroupCase{"... unless they use the system's own country code too",
                  card("A", {"650 253 0000"}) + card("B", {"+1 650 253 0000"}) +
                      card("C", {"+886 2 2345 6789"}),
                  "TW",
                  {}},
        GroupCase{"0912-345-678 and +886 912 345 678 on an English system",
                  card("A", {"0912-345-678"}) + card("B", {"+886 912 345 678"}),
                  "US",
                  {{0, 1}}},
        GroupCase{
            "no international number and no region: compared as written",
            card("A", {"0912-345-678"}) + card("B", {"0912 345 678"}) + card("C", {"912345678"}),
            "",
            {{0, 1}}},
        GroupCase{"cards without names or numbers stay alone",
                  card("", {}) + card("", {}) + card(" ", {"12"}) + card("", {"12"}),
                  "TW",
                  {}},
        GroupCase{"full-width digits and an extension are read, not only tails compared",
                  card("A", {"０９１２３４５６７８"}) + card("B", {"0912345678"}) +
                      card("C", {"02-2345-6789 ext. 7"}) + card("D", {"+886 2 2345 6789 x7"}) +
                      card("E", {"+886 2 2345 6789"}),
                  "TW",
                  {{0, 1}, {2, 3}}},
        GroupCase{"a second number of a card links it too",
                  card("A", {"0911000111", "0922000222"}) + card("B", {"0922 000 222"}) +
                      card("C", {"0911-000-111"}),
                  "TW",
                  {{0, 1, 2}}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

std::string typedCard(const std::string& name, const std::string& lines) {
    // Like card, but the caller writes every line between N and END.
    return "BEGIN:VCARD\nVERSION:3.0\nN:;" + name + ";;;\n" + lines + "END:VCARD\n";
}

// Colleagues share their office's switchboard and fax: such numbers link no cards; every
// other number, an e-mail address or a name does.
TEST(DuplicateGroups, SwitchboardsAndEmailAddresses) {
    // TEL typed WORK without CELL, or FAX, links no cards, and neither does a number typed WORK on
    // one card and CELL on the other; WORK with CELL is a mobile and links. The 2.1 bare WORK word
    // counts like TYPE=WORK. E-mail addresses are compared case-folded and the item1. group prefix
    // does not matter; empty or blank addresses link nothing.
    struct Case {
        const char* what;
        std::string vcf;
        Groups groups;
    } cases[] = {
        {"three colleagues behind one switchboard",
         typedCard("Ann", "TEL;TYPE=WORK:02-2345-6789\n") +
             typedCard("Bob", "TEL;TYPE=WORK,VOICE:(02) 2345 6789\n") +
             typedCard("Cy", "TEL;TYPE=WORK:+886 2 2345 6789\n"),
         {}},
        {"a shared fax",
         typedCard("Ann", "TEL;TYPE=FAX:02-2345-6789\n") +
             typedCard("Bob", "TEL;TYPE=FAX,WORK:02-2345-6789\n"),
         {}},
        {"a work number of the same name still groups by the name",
         typedCard("Ann", "TEL;TYPE=WORK:02-2345-6789\n") +
             typedCard("Ann", "TEL;TYPE=WORK:02-2345-6789\n"),
         {{0, 1}}},
        {"a work mobile is a person's",
         typedCard("Ann", "TEL;TYPE=WORK,CELL:0912-345-678\n") +
             typedCard("Bob", "TEL;TYPE=CELL:0912345678\n"),
         {{0, 1}}},
        {"a number as work on one card and mobile on another links nothing",
         typedCard("Ann", "TEL;TYPE=CELL:0912-345-678\n") +
             typedCard("Bob", "TEL;TYPE=WORK:0912345678\n"),
         {}},
        {"version 2.1 type words",
         "BEGIN:VCARD\nVERSION:2.1\nN:;Ann;;;\nTEL;WORK:02-2345-6789\n"
         "END:VCARD\n" +
             typedCard("Bob", "TEL;TYPE=WORK:02-2345-6789\n"),
         {}},
        {"an e-mail address, case folded",
         typedCard("Ann", "EMAIL;TYPE=INTERNET:Ann.Lee@Example.COM\n") + typedCard("Bob", "") +
             typedCard("A. Lee", "item1.EMAIL:ann.lee@example.com\n"),
         {{0, 2}}},
        {"empty e-mail lines link nothing",
         typedCard("Ann", "EMAIL:\n") + typedCard("Bob", "EMAIL: \n"),
         {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(findDuplicateGroups(cardsOf(c.vcf), "TW"), c.groups) << c.what;
}

TEST(DuplicateGroups, ReadingLeavesEveryCardAsItWas) {
    const auto cards = cardsOf(card("Ann", {}) + card("ann", {}));
    // The saved text before and after the search is compared, so any change the search made to a
    // card would show.
    const std::string before = buildOutputText(cards);
    EXPECT_EQ(findDuplicateGroups(cards, "TW"), (Groups{{0, 1}}));
    EXPECT_EQ(buildOutputText(cards), before);
}

// A search run with a control counts its steps up to twice the cards and finds what a search
// without one finds; asked to stop, it finds nothing.
TEST(DuplicateGroups, AControlFollowsAndStopsTheSearch) {
    std::string text;
    // Person i % 600 repeats a name for cards i and i + 600 while i < 400, and every number is
    // 0912 followed by 100000 + i, so no two numbers are alike: 400 pairs in all, checked before
    // any control is used.
    for (int i = 0; i < 1000; ++i)
        text += card("Person " + std::to_string(i % 600), {"0912" + std::to_string(100000 + i)});
    const auto cards = cardsOf(text);
    const Groups expected = findDuplicateGroups(cards, "TW");
    ASSERT_EQ(expected.size(), 400u);

    DuplicateSearchControl followed;
    EXPECT_EQ(findDuplicateGroups(cards, "TW", &followed), expected);
    // A search left to run counts done up to exactly twice the 1000 cards, 2000 steps.
    EXPECT_EQ(followed.done.load(), 2 * cards.size());

    DuplicateSearchControl stopped;
    // With stop set before the call, the search returns no groups and done stays below 2000.
    stopped.stop = true;
    EXPECT_EQ(findDuplicateGroups(cards, "TW", &stopped), Groups{});
    EXPECT_LT(stopped.done.load(), 2 * cards.size());
}

TEST(DuplicateGroups, AsJsonLines) {
    EXPECT_EQ(groupsAsJsonLines({}), "");
    // One JSON array per line for each group, with indexes counted from 1: {0, 2, 3} gives
    // [1,3,4]; no groups give the empty text.
    EXPECT_EQ(groupsAsJsonLines({{0, 2, 3}, {1, 4}}), "[1,3,4]\n[2,5]\n");
}

// ---------------------------------------------------------------------------------------
// Merge

struct MergeCase {
    const char* what;
    std::string vcf;
    // Indexes of the cards to merge; the first is the card that stays.
    std::vector<std::size_t> group;
    std::string mergedText;  // the saved text of the document after the merge
};

class Merge : public ::testing::TestWithParam<MergeCase> {};

TEST_P(Merge, ThenUndoThenRedo) {
    const MergeCase& c = GetParam();
    log::Capture quiet;
    MyHomePageState document;
    document.openText(c.vcf, "cards.vcf");
    // Every case's group removes the last card, so checking and selecting it shows that undo
    // restores both the flag and the selection.
    document.cards.back()->checked = true;
    document.selectCard(static_cast<int>(document.cards.size()) - 1);
    const std::string before = buildOutputText(document.cards);
    // The addresses of the card objects, to check that the merge keeps the first card's own object
    // and that undo puts back the very objects it removed, each at its old index.
    std::vector<const Svcard*> addresses;
    for (const auto& card : document.cards) addresses.push_back(card.get());

    CardMerge merge(c.group, "TW");
    ASSERT_TRUE(merge.apply(document));
    EXPECT_EQ(buildOutputText(document.cards), c.mergedText) << c.what;
    // After the merge the selection moves to the kept card, the group's first.
    EXPECT_EQ(document.selectedIndex, static_cast<int>(c.group.front()));
    EXPECT_EQ(document.cards[c.group.front()].get(), addresses[c.group.front()]);

    // Undo must restore the text, every card object in its place, the checked flag and the
    // selection.
    merge.revert(document);
    EXPECT_EQ(buildOutputText(document.cards), before) << "undo, " << c.what;
    ASSERT_EQ(document.cards.size(), addresses.size());
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        EXPECT_EQ(document.cards[i].get(), addresses[i]) << "card " << i << " moved";
    }
    EXPECT_TRUE(document.cards.back()->checked);
    EXPECT_EQ(document.selectedIndex, static_cast<int>(addresses.size()) - 1);

    // Applying the same merge again after undo redoes it with the same result.
    ASSERT_TRUE(merge.apply(document));
    EXPECT_EQ(buildOutputText(document.cards), c.mergedText) << "redo, " << c.what;
}

// First case traced: card 0 stays; card 2's +886 912 345 678 is under TW the number card 0 has, so
// only 02-2345-6789 joins it, card 3 adds no number, and notes join with " / " in group order. In
// the 2.1 case the 4.0 uri number is written TEL;WORK: without tel:, both new lines take CRLF and
// go after the last TEL, before EMAIL. A first card without TEL takes new lines just before END. A
// quoted-printable note stays quoted-printable when joined.
INSTANTIATE_TEST_SUITE_P(
    Cases, Merge,
    ::testing::Values(
        MergeCase{"lines whose number the first has already are not added; notes joined",
                  card("Ann", {"0912-345-678"}, "first") + card("Bob", {"0933111222"}) +
                      card("ann", {"+886 912 345 678", "02-2345-6789"}, "second") +
                      card("Ann", {"0912345678"}, "third"),
                  {0, 2, 3},
                  "BEGIN:VCARD\nVERSION:3.0\nN:;Ann;;;\nTEL;TYPE=CELL:0912-345-678\n"
                  "TEL;TYPE=CELL:02-2345-6789\nNOTE:first / second / third\nEND:VCARD\n"
                  "BEGIN:VCARD\nVERSION:3.0\nN:;Bob;;;\nTEL;TYPE=CELL:0933111222\nEND:VCARD\n"},
        MergeCase{"same notes are not repeated; an empty first note takes the others'",
                  card("A", {}) + card("A", {}, "x") + card("A", {}, "x") + card("A", {}, "y"),
                  {0, 1, 2, 3},
                  "BEGIN:VCARD\nVERSION:3.0\nN:;A;;;\n"
                  "NOTE:x / y\nEND:VCARD\n"},
        MergeCase{
            "a note equal to the first's adds nothing; the name stays",
            card("Ann", {}, "same") + card("ANN", {"0911"}, "same"),
            {0, 1},
            "BEGIN:VCARD\nVERSION:3.0\nN:;Ann;;;\nNOTE:same\nTEL;TYPE=CELL:0911\nEND:VCARD\n"},
        MergeCase{
            "lines of other versions in the first's form and line breaks, after its last telephone",
            "BEGIN:VCARD\r\nVERSION:2.1\r\nN:;Ann;;;\r\nTEL;CELL:0912345678\r\n"
            "EMAIL:a@b\r\nEND:VCARD\r\n"
            "BEGIN:VCARD\nVERSION:4.0\nN:;Ann;;;\nTEL;VALUE=uri;TYPE=work:tel:+886-2-2345-6789\n"
            "END:VCARD\n"
            "BEGIN:VCARD\nVERSION:3.0\nN:;Ann;;;\nTEL;TYPE=HOME,VOICE:03-1234567\nEND:VCARD\n",
            {0, 1, 2},
            "BEGIN:VCARD\r\nVERSION:2.1\r\nN:;Ann;;;\r\nTEL;CELL:0912345678\r\n"
            "TEL;WORK:+886-2-2345-6789\r\nTEL;HOME;VOICE:03-1234567\r\nEMAIL:a@b\r\nEND:VCARD\r\n"},
        MergeCase{
            "3.0 notes are read unescaped and the joined note written escaped",
            card("Ann", {}, "a\\, b") + card("Ann", {}, "c\\; d\\ne") + card("Ann", {}, "a\\, b"),
            {0, 1, 2},
            "BEGIN:VCARD\nVERSION:3.0\nN:;Ann;;;\nNOTE:a\\, b / c\\; d\\ne\nEND:VCARD\n"},
        MergeCase{"a first card without telephone gets its lines before END",
                  card("Ann", {}) + card("Ann", {"0912345678"}),
                  {0, 1},
                  "BEGIN:VCARD\nVERSION:3.0\nN:;Ann;;;\nTEL;TYPE=CELL:0912345678\nEND:VCARD\n"},
        MergeCase{"a joined note with a line break stays one line, and reads back",
                  "BEGIN:VCARD\nVERSION:2.1\nN:;Ann;;;\n"
                  "NOTE;ENCODING=QUOTED-PRINTABLE:a=0Ab\nEND:VCARD\n" +
                      card("Ann", {}, "c"),
                  {0, 1},
                  "BEGIN:VCARD\nVERSION:2.1\nN:;Ann;;;\n"
                  "NOTE;ENCODING=QUOTED-PRINTABLE:a=0Ab / c\nEND:VCARD\n"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(Merge, NoteWithLineBreakReadsBack) {
    log::Capture quiet;
    MyHomePageState document;
    document.openText(
        "BEGIN:VCARD\nVERSION:3.0\nN:;Ann;;;\nNOTE:one\nEND:VCARD\n"
        "BEGIN:VCARD\nVERSION:2.1\nN:;Ann;;;\nNOTE;ENCODING=QUOTED-PRINTABLE:x=0D=0Ay\n"
        "END:VCARD\n",
        "cards.vcf");
    // The 2.1 note decodes to x, CR LF, y; the joined 3.0 note writes that break escaped as
    // backslash n on one line, with the CR gone.
    CardMerge merge({0, 1}, "TW");
    ASSERT_TRUE(merge.apply(document));
    ASSERT_EQ(document.cards.size(), 1u);
    EXPECT_EQ(buildOutputText(document.cards),
              "BEGIN:VCARD\nVERSION:3.0\nN:;Ann;;;\nNOTE:one / x\\ny\nEND:VCARD\n");
}

// A merge keeps every e-mail address, postal address, web site and group of the cards it
// merges, and fills the single fields the kept card lacks.
TEST(Merge, KeepsEveryFieldOfTheCards) {
    log::Capture quiet;
    MyHomePageState document;
    document.openText(
        "BEGIN:VCARD\nVERSION:3.0\nN:;Ann;;;\nEMAIL;TYPE=HOME:ann@home.example\n"
        "ADR;TYPE=HOME:;;1 Main St;Taipei;;100;Taiwan\nCATEGORIES:Friends\nTITLE:Boss\n"
        "END:VCARD\n"
        "BEGIN:VCARD\nVERSION:2.1\nN:;Ann;;;\nEMAIL;WORK:ANN@HOME.EXAMPLE\n"
        "EMAIL;INTERNET:ann@work.example\nADR;WORK:;;2 Side St;Taipei;;;\nURL:https://ann.example\n"
        "CATEGORIES:Friends,Work\nORG:Acme;Sales\nTITLE:Clerk\nBDAY:1985-04-12\nEND:VCARD\n",
        "cards.vcf");
    CardMerge merge({0, 1}, "TW");
    ASSERT_TRUE(merge.apply(document));
    ASSERT_EQ(document.cards.size(), 1u);
    EXPECT_EQ(buildOutputText(document.cards),
              "BEGIN:VCARD\nVERSION:3.0\nN:;Ann;;;\nEMAIL;TYPE=HOME:ann@home.example\n"
              "EMAIL;TYPE=INTERNET:ann@work.example\n"
              "ADR;TYPE=HOME:;;1 Main St;Taipei;;100;Taiwan\nADR;TYPE=WORK:;;2 Side St;Taipei;;;\n"
              "CATEGORIES:Friends,Work\nTITLE:Boss\nURL:https://ann.example\nBDAY:1985-04-12\n"
              "ORG:Acme;Sales\nEND:VCARD\n");
}

// The merge shown before it is made: the card it gives with the name the user picked, and
// without the cards the user left out, which stay as they are.
TEST(Merge, PreviewWithTheChosenNameAndCardsLeftOut) {
    log::Capture quiet;
    MyHomePageState document;
    document.openText(
        typedCard("Ann", "TEL;TYPE=CELL:0912-345-678\nNOTE:first\n") +
            "BEGIN:VCARD\nVERSION:3.0\nN:Lee;Ann;;;\nFN:Ann Lee\nTEL;TYPE=CELL:+886 912 345 678\n"
            "TEL;TYPE=HOME:02-2345-6789\nEND:VCARD\n" +
            typedCard("Ann", "TEL;TYPE=CELL:0933-111-222\nNOTE:not her\n"),
        "cards.vcf");
    const std::string before = buildOutputText(document.cards);

    // MergeChoice{1, {2}} takes the name and the N parts from card 1 and leaves card 2 out of the
    // merge.
    const std::optional<MergePreview> preview =
        previewMerge(document, {0, 1, 2}, MergeChoice{1, {2}}, "US");
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->merged, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(preview->details.name, "Ann Lee");
    EXPECT_EQ(preview->details.nameParts, (std::vector<std::string>{"Lee", "Ann", "", "", ""}));
    std::vector<std::string> numbers;
    for (const TelephoneField& telephone : preview->details.telephones)
        numbers.push_back(telephone.number);
    // The region comes from the numbers: +886 reads 0912-345-678 as the same number.
    EXPECT_EQ(numbers, (std::vector<std::string>{"0912-345-678", "02-2345-6789"}));
    EXPECT_EQ(preview->details.note, "first");
    EXPECT_EQ(buildOutputText(document.cards), before);  // a preview changes nothing

    // The same choice in a CardMerge drops card 2 from its group and must give exactly the card
    // the preview showed, with card 2 left as it was right after it.
    CardMerge merge({0, 1, 2}, "US", MergeChoice{1, {2}});
    EXPECT_EQ(merge.group(), (std::vector<std::size_t>{0, 1}));
    ASSERT_TRUE(merge.apply(document));
    ASSERT_EQ(document.cards.size(), 2u);
    EXPECT_EQ(document.cards[0]->rawText(), preview->card.rawText());
    EXPECT_EQ(document.cards[1]->name1(), "Ann");
    EXPECT_EQ(document.cards[1]->noteText(), "not her");
    merge.revert(document);
    EXPECT_EQ(buildOutputText(document.cards), before);

    // Leaving out all but one card leaves nothing to merge.
    EXPECT_FALSE(previewMerge(document, {0, 1, 2}, MergeChoice{0, {1, 2}}, "US"));
    // Leaving out cards 0 and 1 leaves only card 2, so apply refuses and the text stays as before.
    EXPECT_FALSE(CardMerge({0, 1, 2}, "US", MergeChoice{0, {0, 1}}).apply(document));
    EXPECT_EQ(buildOutputText(document.cards), before);
}

TEST(Merge, GroupThatDoesNotFitChangesNothing) {
    // Each group below is refused and leaves the document unchanged: a single card, index 2 of two
    // cards, indexes out of order as {1, 0}, a repeated index as {0, 0}, and the empty group.
    log::Capture quiet;
    MyHomePageState document;
    document.openText(card("A", {}) + card("A", {}), "cards.vcf");
    const std::string before = buildOutputText(document.cards);
    for (const std::vector<std::size_t>& group :
         {std::vector<std::size_t>{0}, {0, 2}, {1, 0}, {0, 0}, {}}) {
        CardMerge merge(group, "TW");
        EXPECT_FALSE(merge.apply(document));
        EXPECT_EQ(buildOutputText(document.cards), before);
    }
}

}  // namespace
}  // namespace qf
