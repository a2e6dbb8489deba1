// Editing a card: modifyName, modifyPhone and modifyInfo.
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

// The log::Capture lives only while the record is constructed. Edits the tests make later on the
// returned record run outside it.
Svcard cardOf(const std::string& text) {
    log::Capture capture;
    return Svcard(text);
}

// Each case loads text, passes typed to modifyName, then expects the whole text to equal rawText
// and the shown name to equal name1. As the cases show, the last word becomes the family piece of
// N and the rest the given piece. For example, "Mary  Ann Lee" gives N:Lee;Mary Ann;;; while FN
// keeps the double blank as typed. A single word, or a CJK name, goes to the given piece alone.
TEST(SvcardModifyName, WritesFormattedNameAsTypedAndSplitsN) {
    struct Case {
        const char* name;
        std::string text;
        std::string typed;
        std::string rawText;
        std::string name1;
    } cases[] = {
        {"blank card", kBlankCard, "Ann",
         "\nVERSION:2.1\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;Ann;;;\n"
         "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Ann\nTEL;CELL:\nTEL;WORK:\nTEL;HOME:\n"
         "END:VCARD\n\n",
         "Ann"},
        {"western name keeps the other pieces",
         "\nVERSION:3.0\nN:Doe;John;Q;Dr.;Jr.\nFN:Dr. John Q Doe Jr.\nEND:VCARD\n", "John Smith",
         "\nVERSION:3.0\nN:Smith;John;Q;Dr.;Jr.\nFN:John Smith\nEND:VCARD\n", "John Smith"},
        {"given names before the last word", "\nVERSION:3.0\nN:;;;;\nFN:\n", "Mary  Ann Lee",
         "\nVERSION:3.0\nN:Lee;Mary Ann;;;\nFN:Mary  Ann Lee\n", "Mary  Ann Lee"},
        {"one word is a given name", "\nVERSION:3.0\nN:Doe;John;;;\nFN:John Doe\n", "Madonna",
         "\nVERSION:3.0\nN:;Madonna;;;\nFN:Madonna\n", "Madonna"},
        {"CJK name in the given-name piece", "\nVERSION:3.0\nN:Chan;Tai Man;;;\nFN:Tai Man Chan\n",
         "陳大文", "\nVERSION:3.0\nN:;陳大文;;;\nFN:陳大文\n", "陳大文"},
        {"short N", "\nVERSION:3.0\nN:Roe;Richard\nFN:Richard Roe\n", "Rick Roe",
         "\nVERSION:3.0\nN:Roe;Rick;;;\nFN:Rick Roe\n", "Rick Roe"},
        {"short CJK N", "\nVERSION:3.0\nN:陳;大文\n", "陳小文",
         "\nVERSION:3.0\nFN:陳小文\nN:;陳小文;;;\n", "陳小文"},
        {"2.1 writes what is not ASCII quoted-printable",
         "\nVERSION:2.1\nN:Doe;John;;;\nFN:John Doe\nEND:VCARD\n", "王小明",
         "\nVERSION:2.1\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;=E7=8E=8B=E5=B0=8F=E6=98=8E;;;"
         "\n"
         "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E7=8E=8B=E5=B0=8F=E6=98=8E\nEND:VCARD\n",
         "王小明"},
        {"2.1 escapes a semicolon", "\nVERSION:2.1\nN:;;;;\nFN:\n", "A;B",
         "\nVERSION:2.1\nN:;A\\;B;;;\nFN:A;B\n", "A;B"},
        {"3.0 escapes", "\nVERSION:3.0\nN:;;;;\nFN:\n", "Doe, Jr.; III",
         "\nVERSION:3.0\nN:III;Doe\\, Jr.\\;;;;\nFN:Doe\\, Jr.\\; III\n", "Doe, Jr.; III"},
        {"CR LF stays", "\r\nVERSION:3.0\r\nN:Doe;John;;;\r\nFN:x\r\nEND:VCARD\r\n", "Ann Lee",
         "\r\nVERSION:3.0\r\nN:Lee;Ann;;;\r\nFN:Ann Lee\r\nEND:VCARD\r\n", "Ann Lee"},
        {"grouped lines keep their group",
         "\nVERSION:3.0\nitem1.N:Doe;John;;;\nitem1.FN:John Doe\n", "Jane Doe",
         "\nVERSION:3.0\nitem1.N:Doe;Jane;;;\nitem1.FN:Jane Doe\n", "Jane Doe"},
        {"parameters stay", "\nVERSION:3.0\nN;LANGUAGE=en:Doe;John;;;\nFN;LANGUAGE=en:John Doe\n",
         "Jane Doe", "\nVERSION:3.0\nN;LANGUAGE=en:Doe;Jane;;;\nFN;LANGUAGE=en:Jane Doe\n",
         "Jane Doe"},
        {"a folded N becomes one line", "\nVERSION:3.0\nN:Doe;Jo\n hn;;;\nFN:John Doe\n", "Ann Lee",
         "\nVERSION:3.0\nN:Lee;Ann;;;\nFN:Ann Lee\n", "Ann Lee"},
        {"NOTE before N is no name",
         "\nVERSION:3.0\nNOTE:a;b;c;d;e\nN:Doe;John;;;\nFN:John Doe\nEND:VCARD\n", "Ann Lee",
         "\nVERSION:3.0\nNOTE:a;b;c;d;e\nN:Lee;Ann;;;\nFN:Ann Lee\nEND:VCARD\n", "Ann Lee"},
        {"a line break typed or pasted", "\nVERSION:3.0\nN:;;;;\nFN:\n", "Ann\nLee",
         "\nVERSION:3.0\nN:Lee;Ann;;;\nFN:Ann Lee\n", "Ann Lee"},
        {"last line without line break", "\nVERSION:3.0\nFN:x\nN:a;b;;;", "Bo Li",
         "\nVERSION:3.0\nFN:Bo Li\nN:Li;Bo;;;", "Bo Li"},
        // A card without N gains it after FN; without FN, FN before N; without either, both
        // before END:VCARD.
        {"no N line", "\nVERSION:3.0\nFN:Binary JPEG\nNOTE:seen\nEND:VCARD\n", "Ann Lee",
         "\nVERSION:3.0\nFN:Ann Lee\nN:Lee;Ann;;;\nNOTE:seen\nEND:VCARD\n", "Ann Lee"},
        {"no N line, FN last", "\nVERSION:3.0\nFN:x", "Ann Lee",
         "\nVERSION:3.0\nFN:Ann Lee\nN:Lee;Ann;;;", "Ann Lee"},
        {"no FN line", "\nVERSION:3.0\nN:Doe;John;;;\nEND:VCARD\n", "Ann",
         "\nVERSION:3.0\nFN:Ann\nN:;Ann;;;\nEND:VCARD\n", "Ann"},
        {"neither", "\r\nVERSION:3.0\r\nTEL:1\r\nEND:VCARD\r\n", "Ann",
         "\r\nVERSION:3.0\r\nTEL:1\r\nFN:Ann\r\nN:;Ann;;;\r\nEND:VCARD\r\n", "Ann"},
        // Emptying the name leaves N:;;;; and FN:.
        {"emptied name", "\nVERSION:3.0\nN:Doe;John;Q;;\nFN:John Doe\nEND:VCARD\n", "",
         "\nVERSION:3.0\nN:;;;;\nFN:\nEND:VCARD\n", ""},
        {"name of blanks", "\nVERSION:2.1\nN:Doe;John;;;\nFN:John Doe\n", " \u3000 ",
         "\nVERSION:2.1\nN:;;;;\nFN:\n", ""},
    };
    // lines() must match the split expected text, so the line list is rebuilt along with the text.
    // Writing name1 back must leave the text unchanged. This covers the "name of blanks" case,
    // whose name1 is empty and which stays N:;;;; and FN:.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Svcard card = cardOf(c.text);
        card.modifyName(c.typed);
        EXPECT_EQ(card.rawText(), c.rawText);
        EXPECT_EQ(card.lines(), splitLines(c.rawText));
        EXPECT_EQ(card.name1(), c.name1);
        // Written again, the name changes nothing more.
        card.modifyName(c.name1);
        EXPECT_EQ(card.rawText(), c.rawText);
    }
}

// Writing back the name as it reads leaves each text unchanged byte for byte. This includes an FN
// with outer blanks, a short N with no FN, and a quoted-printable FN.
TEST(SvcardModifyName, TheShownNameChangesNothing) {
    const std::string texts[] = {
        "\nVERSION:3.0\nN:Doe;John;;;\nFN: John  Doe \nEND:VCARD\n",
        "\nVERSION:3.0\nN:Roe;Richard\nEND:VCARD\n",
        "\nVERSION:2.1\nFN;ENCODING=QUOTED-PRINTABLE:J=C3=BCrgen\n",
        // Neither an N, an FN nor an END line: no card to name.
        "",
        "\nTEL:1\n",
    };
    // The last two texts have none of N, FN or END. For them the call must add nothing, here with
    // the read name and below with a new name.
    for (const std::string& text : texts) {
        Svcard card = cardOf(text);
        const std::string before = card.rawText();
        card.modifyName(card.name1());
        EXPECT_EQ(card.rawText(), before) << text;
    }
    Svcard nothing = cardOf("\nTEL:1\n");
    nothing.modifyName("Bob");
    EXPECT_EQ(nothing.rawText(), "\nTEL:1\n");
}

// On the blank card, modifyName rewrites the N and FN lines in place, so indexes read before the
// edit still point at the same TEL lines. entries[1] is the WORK line at index 5. In the expected
// listing, each still-empty TEL line shows its whole line text where the number goes.
TEST(SvcardModifyName, KeepsTelephonePositions) {
    Svcard card = cardOf(kBlankCard);
    const auto entries = card.typedTelephone();
    card.modifyName("Ann");
    ASSERT_TRUE(card.modifyPhone(entries[1].lineIndex, "555-0101"));
    EXPECT_EQ(toString(card.typedTelephone()),
              "[[4, TEL;CELL:, [CELL]], [5, 555-0101, [WORK]], [6, TEL;HOME:, [HOME]]]");
}

// index is the line index passed to modifyPhone. entries is the typedTelephone listing expected
// afterwards, and "[]" skips that check. A worked case: the 4.0 number "1-800-FLOWERS" cannot stay
// a tel: URI, so VALUE=uri and the "tel:" prefix are dropped and the line holds it as text.
TEST(SvcardModifyPhone, ReplacesTheLineAndNothingElse) {
    struct Case {
        const char* name;
        std::string text;
        int index;
        std::string number;
        std::string rawText;
        std::string entries;  // typedTelephone after the edit
    } cases[] = {
        {"blank card", kBlankCard, 4, "555-0100",
         "\nVERSION:2.1\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;;;\n"
         "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:\nTEL;CELL:555-0100\nTEL;WORK:\nTEL;HOME:\n"
         "END:VCARD\n\n",
         "[[4, 555-0100, [CELL]], [5, TEL;WORK:, [WORK]], [6, TEL;HOME:, [HOME]]]"},
        {"what is typed stays", "\nVERSION:3.0\nTEL;TYPE=WORK:1\nEND:VCARD\n", 2,
         "(02) 2345-6789 ext. 12",
         "\nVERSION:3.0\nTEL;TYPE=WORK:(02) 2345-6789 ext. 12\nEND:VCARD\n",
         "[[2, (02) 2345-6789 ext. 12, [WORK]]]"},
        {"a tel: URI keeps its scheme", "\nVERSION:4.0\nTEL;VALUE=uri;TYPE=cell:tel:+1-555-0100\n",
         2, "+1-555-0199", "\nVERSION:4.0\nTEL;VALUE=uri;TYPE=cell:tel:+1-555-0199\n",
         "[[2, +1-555-0199, [CELL]]]"},
        {"a number a URI cannot hold becomes text",
         "\nVERSION:4.0\nTEL;VALUE=uri;TYPE=cell:tel:+1-555-0100\n", 2, "1-800-FLOWERS",
         "\nVERSION:4.0\nTEL;TYPE=cell:1-800-FLOWERS\n", "[[2, 1-800-FLOWERS, [CELL]]]"},
        {"CR LF stays", "\r\nN:;A;;;\r\nTEL;CELL:1\r\nEND:VCARD\r\n", 2, "2",
         "\r\nN:;A;;;\r\nTEL;CELL:2\r\nEND:VCARD\r\n", "[[2, 2, [CELL]]]"},
        {"line without colon", "\nN:;A;;;\nTEL;CELL\nEND:VCARD\n", 2, "3",
         "\nN:;A;;;\nTEL;CELL:3\nEND:VCARD\n", "[[2, 3, [CELL]]]"},
        {"2.1 writes what is not ASCII quoted-printable", "\nVERSION:2.1\nTEL;WORK:1\n", 2,
         "2345 分機 12",
         "\nVERSION:2.1\nTEL;WORK;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:2345 =E5=88=86=E6=A9=9F "
         "12\n",
         "[[2, 2345 分機 12, [WORK]]]"},
        {"a line break never cuts the line", "\nVERSION:3.0\nTEL:1\n", 2, "2\n3",
         "\nVERSION:3.0\nTEL:2 3\n", "[[2, 2 3, []]]"},
        {"the number as it reads changes nothing", "\nVERSION:4.0\nTEL;VALUE=uri:tel:+1 555\n", 2,
         "+1 555", "\nVERSION:4.0\nTEL;VALUE=uri:tel:+1 555\n", "[[2, +1 555, []]]"},
        // Emptying the number removes the line.
        {"empty number", "\nN:;A;;;\nTEL;CELL:1\nTEL;WORK:2\nEND:VCARD\n", 2, "",
         "\nN:;A;;;\nTEL;WORK:2\nEND:VCARD\n", "[[2, 2, [WORK]]]"},
        {"empty number of a folded line", "\nVERSION:3.0\nTEL;TYPE=CELL:1\n 2\nEND:VCARD\n", 2, "",
         "\nVERSION:3.0\nEND:VCARD\n", "[]"},
    };
    // The telephones are read once before the edit, so each edit is also checked on a record that
    // has already been read. The listing after the edit comes from a copy, reader, and card itself
    // is not read again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Svcard card = cardOf(c.text);
        (void)card.typedTelephone();
        // modifyPhone must accept every index here. An empty number removes the line, and for a
        // folded line it also removes the continuation, as the last case shows.
        EXPECT_TRUE(card.modifyPhone(c.index, c.number));
        EXPECT_EQ(card.rawText(), c.rawText);
        Svcard reader = card;
        if (c.entries != "[]") {
            EXPECT_EQ(toString(reader.typedTelephone()), c.entries);
        }
    }
}

// Each index lies outside the card's lines and must be refused. The text and the line list must
// stay as they were.
TEST(SvcardModifyPhone, RefusesIndexesOutsideLines) {
    Svcard card = cardOf(kBlankCard);
    const std::string before = card.rawText();
    const std::vector<std::string> lines = card.lines();
    // The lowest int is written as -2147483647 - 1 because the literal 2147483648 does not fit in
    // an int.
    for (int index : {-1, 9, 100, -2147483647 - 1}) {
        EXPECT_FALSE(card.modifyPhone(index, "1")) << index;
        EXPECT_EQ(card.rawText(), before);
        EXPECT_EQ(card.lines(), lines);
    }
}

// The note as the editor writes it: into the first NOTE property, in the card's form, every
// other line as it was; the empty note removes the line.
TEST(SvcardModifyNote, WritesOnlyTheNoteLine) {
    // note is what modifyNote is given, and rawText is the expected text. noteText must read the
    // typed note back, escapes undone. For example, "a, b\nc" is written in 3.0 as "a\, b\nc" with
    // each escape backslashed, and it reads back as typed.
    struct Case {
        const char* name;
        std::string text;
        std::string note;
        std::string rawText;
    } cases[] = {
        {"replaced, CR LF kept", "\r\nVERSION:3.0\r\nNOTE:old\r\nTEL:1\r\nEND:VCARD\r\n", "new",
         "\r\nVERSION:3.0\r\nNOTE:new\r\nTEL:1\r\nEND:VCARD\r\n"},
        {"added before END:VCARD", "\nVERSION:3.0\nTEL:1\nEND:VCARD\n", "a, b\nc",
         "\nVERSION:3.0\nTEL:1\nNOTE:a\\, b\\nc\nEND:VCARD\n"},
        {"2.1 quoted-printable where not plain ASCII", "\nVERSION:2.1\nNOTE:old\n", "你好\n再見",
         "\nVERSION:2.1\nNOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E4=BD=A0=E5=A5=BD=0A=E5=86="
         "8D="
         "E8=A6=8B\n"},
        {"2.1 plain ASCII", "\nVERSION:2.1\nNOTE;ENCODING=QUOTED-PRINTABLE:=E4=BD=A0\n", "Hi",
         "\nVERSION:2.1\nNOTE;ENCODING=QUOTED-PRINTABLE:Hi\n"},
        {"grouped note keeps its group", "\nVERSION:3.0\nitem1.NOTE:old\n", "new",
         "\nVERSION:3.0\nitem1.NOTE:new\n"},
        {"folded note becomes one line", "\nVERSION:3.0\nNOTE:a long\n  note\nTEL:1\n", "short",
         "\nVERSION:3.0\nNOTE:short\nTEL:1\n"},
        {"NOTES is another property", "\nVERSION:3.0\nNOTES:x\nEND:VCARD\n", "y",
         "\nVERSION:3.0\nNOTES:x\nNOTE:y\nEND:VCARD\n"},
        // Emptying the note removes its line, folds included.
        {"emptied", "\nVERSION:3.0\nNOTE:old\n  more\nTEL:1\nEND:VCARD\n", "",
         "\nVERSION:3.0\nTEL:1\nEND:VCARD\n"},
        {"emptied without a note", "\nVERSION:3.0\nTEL:1\n", "", "\nVERSION:3.0\nTEL:1\n"},
    };
    // Only the first NOTE line is touched. NOTES is a different property, so the new NOTE is added
    // before END:VCARD instead.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Svcard card = cardOf(c.text);
        card.modifyNote(c.note);
        EXPECT_EQ(card.rawText(), c.rawText);
        EXPECT_EQ(card.noteText(), c.note);
    }
}

// modifyInfo writes the note differently from modifyNote, as the expected texts show. When text is
// rewritten, it can lose the leading line break and any blank line. A NOTE it adds carries
// CHARSET=UTF-8 and ENCODING=QUOTED-PRINTABLE even on a 3.0 card. When END is missing, it appends
// an END line.
TEST(SvcardModifyInfo, WritesTheNoteLine) {
    struct Case {
        const char* name;
        std::string text;
        std::string note;
        std::string rawText;
    } cases[] = {
        {"blank card", kBlankCard, "Hello",
         "\nVERSION:2.1\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;;;\n"
         "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:\nTEL;CELL:\nTEL;WORK:\nTEL;HOME:\n"
         "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Hello\nEND:VCARD\n"},
        {"existing note", "\nN:;A;;;\nNOTE:old\nEND:VCARD\n", "new",
         "N:;A;;;\nNOTE:new\nEND:VCARD"},
        {"parameters stay", "\nN:;A;;;\nNOTE;CHARSET=UTF-8:old:er\n", "new",
         "N:;A;;;\nNOTE;CHARSET=UTF-8:new\nEND:VCARD"},
        {"no END and no NOTE line", "\nVERSION:3.0\nN:;Ann;;;", "Hi",
         "\nVERSION:3.0\nN:;Ann;;;\nNOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Hi\nEND:VCARD"},
        {"two END lines", "\nN:;A;;;\nEND:VCARD\nEND:VCARD\n", "x",
         "\nN:;A;;;\nNOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:x\nEND:VCARD\n"
         "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:\nEND:VCARD"},
        {"cleaned lines written back", "\nVERSION:3.0\nN:x\n\nNOTE:old\nEND:VCARD\n", "new",
         "VERSION:3.0\nN:x\nNOTE:new\nEND:VCARD"},
        {"empty text", "", "Hi", "\nNOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Hi\nEND:VCARD"},
        // "END:VCARD" only inside another line: the text first gets an END line of its own,
        // so the new NOTE line starts a line and takes the note.
        {"END:VCARD only inside a line", "\nN:;A;;;\nX:END:VCARD", "Hi",
         "\nN:;A;;;\nX:NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:\nEND:VCARD\n"
         "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Hi\nEND:VCARD"},
    };
    // note() must be empty (nullopt) when the note written was empty, and must return the note
    // otherwise. For "two END lines", the note goes before the first END, and an empty NOTE line
    // is added before the second.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Svcard card = cardOf(c.text);
        card.modifyInfo(c.note);
        EXPECT_EQ(card.rawText(), c.rawText);
        EXPECT_EQ(card.note(), c.note.empty() ? std::nullopt : std::optional<std::string>(c.note));
    }
}

// On the blank card, the NOTE is added just before END:VCARD, after the TEL lines. So the listing
// read before the edit still holds, and index 6 still names the HOME line.
TEST(SvcardModifyInfo, KeepsTelephonePositions) {
    Svcard card = cardOf(kBlankCard);
    const std::string before = toString(card.typedTelephone());
    card.modifyInfo("Hello");
    EXPECT_EQ(toString(card.typedTelephone()), before);
    // Editing the HOME line after the note was added must succeed and must leave the note in
    // place.
    EXPECT_TRUE(card.modifyPhone(6, "9"));
    EXPECT_EQ(card.note(), "Hello");
}

}  // namespace
}  // namespace qf
