// Reading a card: name1, note, typedTelephone and the written form of telephone entries.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "card/simple_vcard_parser.h"
#include "log.h"

namespace qf {
namespace {

const std::string kBlankCard =
    "\nVERSION:2.1\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;;;\n"
    "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:\nTEL;CELL:\nTEL;WORK:\nTEL;HOME:\nEND:VCARD\n\n";

// A record built from text with the construction's report kept off the console.
Svcard cardOf(const std::string& text) {
    log::Capture capture;
    return Svcard(text);
}

TEST(TelephoneEntry, WritesEntriesAndLists) {
    const TelephoneEntry cell{4, "555-0100", {"CELL"}};
    const TelephoneEntry work{5, "TEL;WORK:", {"WORK"}};
    const TelephoneEntry none{6, "555-0102", {}};
    const TelephoneEntry both{7, "1", {"TEXT", "TEXTPHONE"}};
    EXPECT_EQ(toString(cell), "[4, 555-0100, [CELL]]");
    EXPECT_EQ(toString(none), "[6, 555-0102, []]");
    EXPECT_EQ(toString(both), "[7, 1, [TEXT, TEXTPHONE]]");
    EXPECT_EQ(toString(std::vector<TelephoneEntry>{cell, work}),
              "[[4, 555-0100, [CELL]], [5, TEL;WORK:, [WORK]]]");
    EXPECT_EQ(toString(std::vector<TelephoneEntry>{}), "[]");
}

// The name a card is shown by: FN, else N's pieces in their script's order, else nothing.
TEST(Svcard, Name1IsTheDisplayName) {
    struct Case {
        std::string text;
        std::string name;
    } cases[] = {
        {"\nN:Smith;John;;;\nFN:John Smith\n", "John Smith"},
        {"\nN:Doe;John;Quincy;Dr.;Jr.\n", "Dr. John Quincy Doe Jr."},
        {"\nN:Roe;Richard\n", "Richard Roe"},
        {"\nN:陳;大文\n", "陳大文"},
        {"\nN:陳;大文;;;\nFN:Tai Man Chan\n", "Tai Man Chan"},
        {"\nN:;王小明;;;\n", "王小明"},
        {"\nN:Brontë;Zoë;;;\n", "Zoë Brontë"},
        {"\nN:;;;;\nFN:Apple Computer AG\n", "Apple Computer AG"},
        {"\nFN: padded   \n", "padded"},
        {"\nFN:\u3000全形\u3000\n", "全形"},
        {"\nFN:\nN:Doe;John;;;\n", "John Doe"},
        {"\nN:John\n", "John"},
        {"\nitem1.FN:Grouped\n", "Grouped"},
        // Only the properties themselves: NOTE, NICKNAME and NAME are no name.
        {"\nNOTE:a;b\nNICKNAME:Al\nNAME:x\nN:;Ann;;;\n", "Ann"},
        {"\nFNX:x\nX-FN:y\n", ""},
        // Decoded where the line says quoted-printable, unescaped in 3.0 and 4.0, one line.
        {"\nVERSION:2.1\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E7=8E=8B;=E5=B0=8F;;;\n",
         "王小"},
        {"\nN:=E7=8E=8B;x\n", "x =E7=8E=8B"},
        {"\nVERSION:3.0\nFN:Doe\\, Jr.\\nline two\n", "Doe, Jr. line two"},
        {"\nVERSION:2.1\nFN:Doe\\, Jr.\n", "Doe\\, Jr."},
        {"\nVERSION:3.0\nN:a\\;b;c;;;\n", "c a;b"},
        {"\nVERSION:2.1\nN:a\\;b;c;;;\n", "c a;b"},
        {kBlankCard, ""},
        {"\nTEL:1\n", ""},
        {"\nN:\n", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(cardOf(c.text).name1(), c.name) << c.text;
}

TEST(Svcard, NoteReadsTheValueVerbatim) {
    struct Case {
        std::string text;
        std::optional<std::string> note;
    } cases[] = {
        {"\nNOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E4=BD=A0=E5=A5=BD\n",
         "=E4=BD=A0=E5=A5=BD"},
        {"\nNOTE:\n", std::nullopt},
        {"\nN:;Ann;;;\n", std::nullopt},
        {"\nNOTE:a:b;c\nNOTE:second\n", "a:b;c"},
        {"\nnote:lower\n", "lower"},
        // Cleaning and joining stay in lines while both normalisations fail.
        {"\nNOTE:line one\n line two\nmore\nEND:VCARD\n", "line one,  line two, more"},
        // A card that building leaves as it is keeps its lines cleaned and joined.
        {"\nN:;Ann;;;\nNOTE:line one\n line two\nEND:VCARD\n", "line one,  line two"},
    };
    for (const Case& c : cases) EXPECT_EQ(cardOf(c.text).note(), c.note) << c.text;
}

TEST(Svcard, TypedTelephoneReadsNumbersAndTypes) {
    struct Case {
        const char* name;
        std::string text;
        std::string entries;
    } cases[] = {
        {"blank card", kBlankCard,
         "[[4, TEL;CELL:, [CELL]], [5, TEL;WORK:, [WORK]], [6, TEL;HOME:, [HOME]]]"},
        {"version 3.0",
         "\nVERSION:3.0\nN:;Ann;;;\nFN: Ann   \nTEL;TYPE=CELL:555-0100\n"
         "TEL;TYPE=VOICE,TEXTPHONE:555-0101\nEND:VCARD\n",
         "[[4, 555-0100, [CELL]], [5, 555-0101, [TEXT, TEXTPHONE, VOICE]]]"},
        {"version 2.1 in upper case and lower case",
         "\nVERSION:2.1\ntel;cell:555-0103\ntel;cell:\n",
         "[[2, 555-0103, [CELL]], [3, TEL;cell:, [CELL]]]"},
        {"no version reads as 3.0", "\nTEL;WORK;FAX:1:2\nTEL:\n",
         "[[1, 1:2, [FAX, WORK]], [2, TEL:, []]]"},
        // A number written as text reads as in 3.0; a scheme in upper case is dropped too.
        {"version 4.0",
         "\nVERSION:4.0\nTEL;VALUE=uri;TYPE=home:tel:+1-555-0100\nTEL;TYPE=cell:+1-555-0100\n"
         "TEL;TYPE=work:TEL:+1\nTEL:tel:\nTEL;TYPE=cell:+1 555 0100\nTEL;TYPE=home:\n",
         "[[2, +1-555-0100, [HOME]], [3, +1-555-0100, [CELL]], "
         "[4, +1, [WORK]], [5, TEL:tel:, []], [6, +1 555 0100, [CELL]], "
         "[7, TEL;TYPE=home:, [HOME]]]"},
        {"other versions", "\nVERSION:2.0\nTEL;CELL:555\n", "[[2, TEL;CELL:555, [CELL]]]"},
        {"version with a leading space", "\nVERSION: 3.0\nTEL;CELL:555\n",
         "[[2, TEL;CELL:555, [CELL]]]"},
        {"types anywhere in the line", "\nTEL;X-CUSTOM:home-pager\n",
         "[[1, home-pager, [PAGER, HOME]]]"},
        {"no telephone line and no END line", "\nVERSION:3.0\nN:;Ann;;;\n", "[]"},
        {"empty text", "", "[]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Svcard card = cardOf(c.text);
        EXPECT_EQ(toString(card.typedTelephone()), c.entries);
    }
}

TEST(Svcard, TypedTelephoneIndexesTheFreshSplit) {
    // Construction fails for both steps and leaves the cleaned lines; the read splits anew.
    Svcard card = cardOf("\nVERSION:3.0\nN:x\n\nTEL:1\nEND:VCARD\n");
    EXPECT_EQ(card.lines(), (std::vector<std::string>{"VERSION:3.0", "N:x", "TEL:1"}));
    EXPECT_EQ(toString(card.typedTelephone()), "[[4, 1, []]]");
    EXPECT_EQ(card.lines(),
              (std::vector<std::string>{"", "VERSION:3.0", "N:x", "", "TEL:1", "END:VCARD"}));
}

// Reading the telephones of a card without one finds none and adds none: showing a card
// changes nothing in it.
TEST(Svcard, TypedTelephoneOfACardWithoutTelephoneLeavesItAlone) {
    struct Case {
        std::string text;
        std::string rawText;
        std::string entries;
    } cases[] = {
        {"\nVERSION:3.0\nN:;Ann;;;\nEND:VCARD\n", "\nVERSION:3.0\nN:;Ann;;;\nEND:VCARD\n", "[]"},
        {"\r\nN:;Ann;;;\r\nEND:VCARD\r\n", "\r\nN:;Ann;;;\r\nEND:VCARD\r\n", "[]"},
        {"\nN:;Ann;;;\nEND:VCARD\nEND:VCARD\n", "\nN:;Ann;;;\nEND:VCARD\nEND:VCARD\n", "[]"},
        {"\nVERSION:3.0\nN:;Ann;;;\n", "\nVERSION:3.0\nN:;Ann;;;\n", "[]"},
        {"\nVERSION:3.0\nTEL;CELL:\nEND:VCARD\n", "\nVERSION:3.0\nTEL;CELL:\nEND:VCARD\n",
         "[[2, TEL;CELL:, [CELL]]]"},
    };
    for (const Case& c : cases) {
        Svcard card = cardOf(c.text);
        EXPECT_EQ(toString(card.typedTelephone()), c.entries) << c.text;
        EXPECT_EQ(card.rawText(), c.rawText);
        EXPECT_EQ(card.lines(), splitLines(c.rawText));
        EXPECT_EQ(toString(card.typedTelephone()), c.entries) << c.text;
        EXPECT_EQ(card.rawText(), c.rawText);
    }
}

}  // namespace
}  // namespace qf
