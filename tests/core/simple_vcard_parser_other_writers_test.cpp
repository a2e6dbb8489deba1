// Cards as other programs write them: named by FN alone, vCard 4.0 numbers written as text,
// and the text escapes of versions 3.0 and 4.0, read and written back.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "card/simple_vcard_parser.h"
#include "log.h"

namespace qf {
namespace {

// The Capture lives until the card is returned, so whatever the Svcard constructor logs is
// gathered there instead of in the test output; each call gets its own Capture.
Svcard cardOf(const std::string& text) {
    log::Capture capture;
    return Svcard(text);
}

// name1 reads FN first, trimmed of blanks and tabs, with quoted-printable decoded and escapes
// undone only in 3.0 and 4.0. An escaped line break becomes a space, so 4.0 "Ann\\nLee" shows as
// "Ann Lee", while 2.1 keeps "a\\,b" with its backslash. An empty or blank FN with no N line gives
// "".
TEST(SvcardOtherWriters, Name1IsTheFormattedNameFirst) {
    struct Case {
        const char* name;
        std::string text;
        std::string name1;
    } cases[] = {
        {"version 3.0", "\nVERSION:3.0\nFN:Binary JPEG\nEND:VCARD\n", "Binary JPEG"},
        {"version 4.0", "\nVERSION:4.0\nFN:최유림\nEND:VCARD\n", "최유림"},
        {"padding trimmed", "\nVERSION:3.0\nFN:  Ann Lee \t\nEND:VCARD\n", "Ann Lee"},
        {"quoted-printable",
         "\nVERSION:2.1\nFN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E7=8E=8B=20=E5=B0=8F\n",
         "王 小"},
        {"escapes of 3.0", "\nVERSION:3.0\nFN:Dummy\\, Dummy\n", "Dummy, Dummy"},
        {"a line break shows as a space", "\nVERSION:4.0\nFN:Ann\\nLee\n", "Ann Lee"},
        {"version 2.1 has no escapes", "\nVERSION:2.1\nFN:a\\,b\n", "a\\,b"},
        {"lower case", "\nVERSION:3.0\nfn;type=x:ann\n", "ann"},
        {"FN before a NOTE line", "\nVERSION:3.0\nNOTE:a;b\nFN:Ann\n", "Ann"},
        // NOTE is no name.
        {"empty FN", "\nVERSION:3.0\nFN:\nNOTE:a;b\n", ""},
        {"blank FN", "\nVERSION:3.0\nFN:   \n", ""},
        {"no FN either", "\nVERSION:3.0\nTEL:1\nEND:VCARD\n", ""},
        // FN comes first, also beside an N line.
        {"empty N beside FN", "\nVERSION:3.0\nN:;;;;\nFN:Apple Computer AG\n", "Apple Computer AG"},
        {"N after FN", "\nVERSION:3.0\nFN:Other\nN:;Ann;;;\n", "Other"},
        // "FNX" and "NOTE" are no FN and no N.
        {"other properties", "\nVERSION:3.0\nFNX:no\nFN:Yes\n", "Yes"},
    };
    // SCOPED_TRACE tags any failure inside the loop with the case's name, since every case runs
    // through the same EXPECT.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cardOf(c.text).name1(), c.name1);
    }
}

// An escaped semicolon does not split N, so "N:Doe;A\\;B" has family "Doe" and given "A;B", and
// name1 puts the given piece first: "A;B Doe". In the quoted-printable note the bytes are decoded
// and the "\\n" between them then becomes a line break. Without a VERSION line nothing is
// unescaped, even though version() reports "3.0" for such a card.
TEST(SvcardOtherWriters, Name1AndNoteTextUnescapeVersionsThreeAndFour) {
    struct Case {
        const char* name;
        std::string text;
        std::string name1;
        std::string noteText;
    } cases[] = {
        {"version 3.0",
         "\nVERSION:3.0\nN:;Doe\\, Jr.;;;\nNOTE:line one\\nline two\\, more\\; end\\\\\n",
         "Doe, Jr.", "line one\nline two, more; end\\"},
        {"version 4.0", "\nVERSION:4.0\nN:;Ann\\nLee;;;\nNOTE:a\\Nb\n", "Ann Lee", "a\nb"},
        {"escaped semicolon stays in its piece", "\nVERSION:3.0\nN:Doe;A\\;B\n", "A;B Doe", ""},
        {"quoted-printable, then escapes",
         "\nVERSION:3.0\nN:;Ann;;;\nNOTE;ENCODING=QUOTED-PRINTABLE:=E4=BD=A0\\n=E5=A5=BD\n", "Ann",
         "你\n好"},
        {"version 2.1 reads as written", "\nVERSION:2.1\nN:;a\\,b;;;\nNOTE:x\\ny\n", "a\\,b",
         "x\\ny"},
        {"no VERSION line reads as written", "\nN:;a\\,b;;;\nNOTE:x\\ny\n", "a\\,b", "x\\ny"},
        {"no note", "\nVERSION:3.0\nN:;Ann;;;\n", "Ann", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Svcard card = cardOf(c.text);
        EXPECT_EQ(card.name1(), c.name1);
        EXPECT_EQ(card.noteText(), c.noteText);
    }
}

// On a card with FN but no N, modifyName rewrites FN and inserts N straight after it, using the
// card's own line end. The typed name is split at its last space, with the last word going to
// family and the rest to given, so "Lee, Ann; Dr." gives N "Dr.;Lee\\, Ann\\;;;;". With neither
// line, FN and N go in before END:VCARD. In 2.1, text beyond ASCII makes both lines
// quoted-printable.
TEST(SvcardOtherWriters, TypingANameIntoACardWithoutNameLineAddsOne) {
    struct Case {
        const char* name;
        std::string text;
        std::string newName;
        std::string rawText;
    } cases[] = {
        {"after FN", "\nVERSION:3.0\nFN:Old\nTEL:1\nEND:VCARD\n", "Ann",
         "\nVERSION:3.0\nFN:Ann\nN:;Ann;;;\nTEL:1\nEND:VCARD\n"},
        {"before a NOTE line", "\nVERSION:3.0\nFN:Old\nNOTE:seen\nEND:VCARD\n", "Ann",
         "\nVERSION:3.0\nFN:Ann\nN:;Ann;;;\nNOTE:seen\nEND:VCARD\n"},
        {"CR LF", "\r\nVERSION:4.0\r\nFN:Old\r\nEND:VCARD\r\n", "Ann",
         "\r\nVERSION:4.0\r\nFN:Ann\r\nN:;Ann;;;\r\nEND:VCARD\r\n"},
        {"escaped in 3.0", "\nVERSION:3.0\nFN:Old\nEND:VCARD\n", "Lee, Ann; Dr.",
         "\nVERSION:3.0\nFN:Lee\\, Ann\\; Dr.\nN:Dr.;Lee\\, Ann\\;;;;\nEND:VCARD\n"},
        {"version 2.1 quoted-printable for other than ASCII",
         "\nVERSION:2.1\nFN;CHARSET=UTF-8:舊\nEND:VCARD\n", "王",
         "\nVERSION:2.1\nFN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E7=8E=8B\n"
         "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;=E7=8E=8B;;;\nEND:VCARD\n"},
        {"no END line", "\nVERSION:3.0\nFN:Old", "Ann", "\nVERSION:3.0\nFN:Ann\nN:;Ann;;;"},
        {"no VERSION line", "\nTEL:1\nFN:x\n", "Bob", "\nTEL:1\nFN:Bob\nN:;Bob;;;\n"},
        {"neither N nor FN", "\nVERSION:3.0\nTEL:1\nNOTE:a;b;c;d\nEND:VCARD\n", "Ann",
         "\nVERSION:3.0\nTEL:1\nNOTE:a;b;c;d\nFN:Ann\nN:;Ann;;;\nEND:VCARD\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Svcard card = cardOf(c.text);
        card.modifyName(c.newName);
        EXPECT_EQ(card.rawText(), c.rawText);
        // lines() must equal the new raw text split again, leading empty line included, so both
        // views agree after the edit.
        EXPECT_EQ(card.lines(), splitLines(c.rawText));
        EXPECT_EQ(card.name1(), c.newName);
        // Typed again, it goes into the N line that is there now.
        card.modifyName("Zed");
        EXPECT_EQ(card.name1(), "Zed");
    }
}

// The value passed back is name1 as read: "Padded" for FN " Padded ", and "a,b" for the escaped
// 4.0 FN. Such a call must leave the raw text byte for byte, adding no N line and neither trimming
// nor re-escaping FN.
TEST(SvcardOtherWriters, TheNameAsLoadedLeavesACardWithoutNameLineAlone) {
    for (const std::string text :
         {"\nVERSION:3.0\nFN: Padded \nNOTE:x\nEND:VCARD\n", "\nVERSION:4.0\nFN:a\\,b\nEND:VCARD\n",
          "\nVERSION:3.0\nFN:\nEND:VCARD\n"}) {
        Svcard card = cardOf(text);
        card.modifyName(card.name1().empty() ? std::string() : card.name1());
        EXPECT_EQ(card.rawText(), text);
    }
}

// Typed text is escaped for 3.0 and 4.0, and FN is rewritten whole, losing its padding. Where N
// exists but FN does not, FN is inserted before N. A single word goes to the given piece, so "A;B"
// gives "N:;A\\;B;;;". 2.1 writes commas as typed.
TEST(SvcardOtherWriters, ModifyNameEscapesWhatIsTypedAndKeepsWhatWasLoaded) {
    struct Case {
        const char* name;
        std::string text;
        std::string newName;  // empty: the name as loaded
        std::string rawText;
        std::string name1;
    } cases[] = {
        {"comma typed", "\nVERSION:3.0\nN:;Ann;;;\nFN: Ann   \n", "Doe, Jr.",
         "\nVERSION:3.0\nN:Jr.;Doe\\,;;;\nFN:Doe\\, Jr.\n", "Doe, Jr."},
        {"semicolon typed", "\nVERSION:4.0\nN:;Ann;;;\n", "A;B",
         "\nVERSION:4.0\nFN:A\\;B\nN:;A\\;B;;;\n", "A;B"},
        {"backslash typed", "\nVERSION:3.0\nN:;Ann;;;\n", "a\\n",
         "\nVERSION:3.0\nFN:a\\\\n\nN:;a\\\\n;;;\n", "a\\n"},
        // The loaded name changes nothing: the card keeps its escapes as it held them.
        {"unescaped comma as loaded", "\nVERSION:3.0\nN:;a,b;;;\nFN: a,b   \n", "",
         "\nVERSION:3.0\nN:;a,b;;;\nFN: a,b   \n", "a,b"},
        {"line break as loaded", "\nVERSION:3.0\nN:;Ann\\NLee;;;\n", "",
         "\nVERSION:3.0\nN:;Ann\\NLee;;;\n", "Ann Lee"},
        {"version 2.1 as typed", "\nVERSION:2.1\nN:;Ann;;;\n", "a,b",
         "\nVERSION:2.1\nFN:a,b\nN:;a,b;;;\n", "a,b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Svcard card = cardOf(c.text);
        // An empty newName stands for name1 as loaded. Passing that back must leave "N:;a,b;;;"
        // with its bare comma and "Ann\\NLee" with its upper-case escape untouched.
        card.modifyName(c.newName.empty() ? card.name1() : c.newName);
        EXPECT_EQ(card.rawText(), c.rawText);
        EXPECT_EQ(card.name1(), c.name1);
    }
}

// note() is the stored value, so these cases compare the written form. In 3.0 and 4.0, comma,
// semicolon and backslash are escaped, and a CR LF or LF becomes one "\\n". 2.1 keeps commas and
// writes a line break as "=0A". A typed note replaces a quoted-printable 3.0 value with its plain
// text, while the loaded text fed back keeps the value as it was.
TEST(SvcardOtherWriters, ModifyNoteWritesTheFormOfTheCardsVersion) {
    struct Case {
        const char* name;
        std::string text;
        std::string newNote;  // empty: the note as loaded
        std::optional<std::string> note;
    } cases[] = {
        {"typed into 3.0", "\nVERSION:3.0\nN:;Ann;;;\nNOTE:old\nEND:VCARD\n", "a, b; c\\d\r\nnext",
         "a\\, b\\; c\\\\d\\nnext"},
        {"new note in 4.0", "\nVERSION:4.0\nN:;Ann;;;\nEND:VCARD\n", "x,y\nz", "x\\,y\\nz"},
        {"escapes as loaded", "\nVERSION:3.0\nN:;Ann;;;\nNOTE:x,y\\nz\\, \\t\nEND:VCARD\n", "",
         "x,y\\nz\\, \\t"},
        {"quoted-printable as loaded",
         "\nVERSION:3.0\nN:;Ann;;;\nNOTE;ENCODING=QUOTED-PRINTABLE:=E4=BD=A0\\n\nEND:VCARD\n", "",
         "=E4=BD=A0\\n"},
        {"typed into a quoted-printable 3.0 note",
         "\nVERSION:3.0\nN:;Ann;;;\nNOTE;ENCODING=QUOTED-PRINTABLE:=E4=BD=A0\nEND:VCARD\n", "好",
         "好"},
        {"version 2.1 keeps commas and encodes line breaks",
         "\nVERSION:2.1\nN:;Ann;;;\nNOTE:old\nEND:VCARD\n", "a, b\nc", "a, b=0Ac"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Svcard card = cardOf(c.text);
        const std::string shown = c.newNote.empty() ? card.noteText() : c.newNote;
        card.modifyNote(shown);
        EXPECT_EQ(card.note(), c.note);
        // A typed CR LF is stored as one escape and reads back as a lone line break, so the
        // noteText round trip is checked only for notes without CR.
        if (!c.newNote.empty() && c.newNote.find('\r') == std::string::npos) {
            EXPECT_EQ(card.noteText(), c.newNote);
        }
    }
}

// Indexes count the lines of the text split afresh, with the leading empty line as 0, so the first
// TEL is 3. A "tel:" URI loses its scheme, types come out upper case, and an empty TEL gives its
// whole line as the number. modifyPhone takes the same index.
TEST(SvcardOtherWriters, VersionFourNumbersWrittenAsText) {
    Svcard card = cardOf(
        "\nVERSION:4.0\nFN:x\nTEL;TYPE=cell:+1 555 0100\nTEL;VALUE=uri;TYPE=home:tel:+1-555-0101\n"
        "TEL:+919811112222\nTEL;TYPE=work:\nEND:VCARD\n");
    EXPECT_EQ(toString(card.typedTelephone()),
              "[[3, +1 555 0100, [CELL]], [4, +1-555-0101, [HOME]], [5, +919811112222, []], "
              "[6, TEL;TYPE=work:, [WORK]]]");
    ASSERT_TRUE(card.modifyPhone(3, "+1 555 0199"));
    EXPECT_EQ(card.typedTelephone().at(0).number, "+1 555 0199");
}

}  // namespace
}  // namespace qf
