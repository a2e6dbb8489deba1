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

TEST(Svcard, Name1ReadsTheGivenNamePiece) {
    struct Case {
        std::string text;
        std::string name;
    } cases[] = {
        {"\nN:;王小明;;;\nEND:VCARD\n", "王小明"},
        {"\nN:Doe;John;;\nEND:VCARD\n", "John"},
        {"\nN:=E7=8E=8B;=E5=B0=8F=E6=98=8E\nEND:VCARD\n", "小明"},
        {"\nN:x;A=41;;\n", "AA"},
        {"\nNOTE:a;b\nN:;Ann;;;\n", "b"},
        {"\nN:Doe;John;Q;Dr.;Jr.\n", "DoeQJohnDr.Jr."},
        {"\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E7=8E=8B;=E5=B0=8F;;;\n", "王小"},
        {kBlankCard, ""},
        {"\nTEL:1\n", ""},
        {"\nN:\n", ""},
        {"\nN\n", ""},
        {"", ""},
        // A value without ";" has no given-name piece: it reads as the decoded value.
        {"\nN:John\n", "John"},
        {"\nN:=E7=8E=8B\n", "王"},
        {"\nNICKNAME:Al\nN:;Ann;;;\n", "Al"},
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
        // After a successful name step lines is the plain split again.
        {"\nN:;Ann;;;\nNOTE:line one\n line two\nEND:VCARD\n", "line one"},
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

TEST(Svcard, TypedTelephoneAddsACellLineOnce) {
    struct Case {
        std::string text;
        std::string rawText;
        std::string entries;
    } cases[] = {
        {"\nVERSION:3.0\nN:;Ann;;;\nEND:VCARD\n",
         "\nVERSION:3.0\nN:;Ann;;;\nTEL;CELL:\nEND:VCARD\n", "[[3, TEL;CELL:, [CELL]]]"},
        {"\r\nN:;Ann;;;\r\nEND:VCARD\r\n", "\r\nN:;Ann;;;\r\nTEL;CELL:\nEND:VCARD\r\n",
         "[[2, TEL;CELL:, [CELL]]]"},
        {"\nN:;Ann;;;\nEND:VCARD\nEND:VCARD\n",
         "\nN:;Ann;;;\nTEL;CELL:\nEND:VCARD\nTEL;CELL:\nEND:VCARD\n",
         "[[2, TEL;CELL:, [CELL]], [4, TEL;CELL:, [CELL]]]"},
        {"\nVERSION:3.0\nN:;Ann;;;\n", "\nVERSION:3.0\nN:;Ann;;;\n", "[]"},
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
