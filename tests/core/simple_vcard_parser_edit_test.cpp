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

Svcard cardOf(const std::string& text) {
    log::Capture capture;
    return Svcard(text);
}

TEST(SvcardModifyName, WritesNameAndFormattedName) {
    struct Case {
        const char* name;
        std::string text;
        std::string newName;
        std::string rawText;
        std::string name1;
    } cases[] = {
        {"blank card", kBlankCard, "Ann",
         "\nVERSION:2.1\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;Ann;;;\nFN:Ann\nTEL;CELL:\n"
         "TEL;WORK:\nTEL;HOME:\nEND:VCARD\n\n",
         "Ann"},
        {"four pieces left by construction", "\nN:Doe;John;;\nFN:John Doe\nEND:VCARD\n", "Bob",
         "\nN:Doe;Bob;;\nFN:DoeBob\nEND:VCARD\n", "Bob"},
        {"name holding a semicolon", "\nN:;;;;\nEND:VCARD\n", "A;B", "\nN:;A;B;;;\nEND:VCARD\n",
         "A"},
        {"CR LF stays", "\r\nN:Doe;John;;;\r\nFN:x\r\nEND:VCARD\r\n", "王",
         "\r\nN:;王;;;\r\nFN:王\r\nEND:VCARD\r\n", "王"},
        {"quoted-printable value is written plain",
         "\nN;ENCODING=QUOTED-PRINTABLE:=E7=8E=8B;=E5=B0=8F;;\nFN:x\n", "明",
         "\nN;ENCODING=QUOTED-PRINTABLE:王;明;;\nFN:王明\n", "明"},
        {"four pieces without FN", "\nN:a;b;c;d\n", "X", "\nN:a;X;c;d\n", "X"},
        {"no FN line gets none", "\nN:;;;;\n", "Ann", "\nN:;Ann;;;\n", "Ann"},
        {"empty name", "\nN:;Ann;;;\nFN: Ann   \n", "", "\nN:;;;;\nFN:\n", ""},
        {"only the line starting with FN", "\nX-FN:\nN:;Ann;;;\nFN:\n", "Bo",
         "\nX-FN:\nN:;Bo;;;\nFN:Bo\n", "Bo"},
        // Construction failed, so lines holds the joined N line: it is written as one line.
        {"joined N line", "\nN:Doe;John\n ;;\nFN:x\nEND:VCARD\n", "Bob",
         "\nN:Doe;Bob;;\nFN:DoeBob\nEND:VCARD\n", "Bob"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Svcard card = cardOf(c.text);
        card.modifyName(c.newName);
        EXPECT_EQ(card.rawText(), c.rawText);
        EXPECT_EQ(card.lines(), splitLines(c.rawText));
        EXPECT_EQ(card.name1(), c.name1);
    }
}

TEST(SvcardModifyName, ChangesNothingWithoutFourPieces) {
    const std::string texts[] = {
        "\nN:Doe;John\nFN:John Doe\nEND:VCARD\n",
        "\nN:a;b;c\n",
        "\nN:\nFN:x\n",
        // Neither an N, an FN nor an END line: no card to name.
        "",
        "\nTEL:1\n",
        // A decoded line break is never written plain into the N line.
        "\nN;ENCODING=QUOTED-PRINTABLE:a=0Ab;c;d;e;f\nFN:x\n",
    };
    for (const std::string& text : texts) {
        Svcard card = cardOf(text);
        const std::string before = card.rawText();
        const std::vector<std::string> lines = card.lines();
        card.modifyName("Bob");
        EXPECT_EQ(card.rawText(), before) << text;
        EXPECT_EQ(card.lines(), lines) << text;
    }
}

TEST(SvcardModifyName, KeepsTelephonePositions) {
    Svcard card = cardOf(kBlankCard);
    const auto entries = card.typedTelephone();
    card.modifyName("Ann");
    ASSERT_TRUE(card.modifyPhone(entries[1].lineIndex, "555-0101"));
    EXPECT_EQ(toString(card.typedTelephone()),
              "[[4, TEL;CELL:, [CELL]], [5, 555-0101, [WORK]], [6, TEL;HOME:, [HOME]]]");
}

// Elements of lines that hold line breaks (a number typed with one) still lead to the
// right line of the text.
TEST(SvcardModifyName, FindsTheNameBehindAMultiLineElement) {
    Svcard card = cardOf("\nTEL:1\nN:a;b;;\n");
    ASSERT_EQ(card.lines(), (std::vector<std::string>{"TEL:1", "N:a;b;;"}));
    ASSERT_TRUE(card.modifyPhone(0, "2\n3"));
    EXPECT_EQ(card.rawText(), "TEL:2\n3\nN:a;b;;\nEND:VCARD");
    card.modifyName("Bob");
    EXPECT_EQ(card.rawText(), "TEL:2\n3\nN:a;Bob;;\nEND:VCARD");
}

TEST(SvcardModifyPhone, ReplacesTheValueAndRejoinsTheText) {
    struct Case {
        const char* name;
        std::string text;
        int index;
        std::string number;
        std::string rawText;
        std::string entries;  // typedTelephone after the edit
    } cases[] = {
        {"blank card", kBlankCard, 4, "555-0100",
         "\nVERSION:2.1\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;;;\nFN:    \n"
         "TEL;CELL:555-0100\nTEL;WORK:\nTEL;HOME:\nEND:VCARD\n",
         "[[4, 555-0100, [CELL]], [5, TEL;WORK:, [WORK]], [6, TEL;HOME:, [HOME]]]"},
        // The scheme goes; the number then reads as a 4.0 number written as text.
        {"version 4.0 loses its scheme", "\nVERSION:4.0\nTEL;VALUE=uri;TYPE=cell:tel:+1-555-0100\n",
         2, "555-0199", "\nVERSION:4.0\nTEL;VALUE=uri;TYPE=cell:555-0199\nEND:VCARD",
         "[[2, 555-0199, [CELL]]]"},
        {"CR LF becomes LF", "\r\nN:;A;;;\r\nTEL;CELL:1\r\nEND:VCARD\r\n", 2, "2",
         "\nN:;A;;;\nTEL;CELL:2\nEND:VCARD", "[[2, 2, [CELL]]]"},
        {"line without colon", "\nN:;A;;;\nTEL;CELL\nEND:VCARD\n", 2, "3",
         "\nN:;A;;;\nTEL;CELL:3\nEND:VCARD", "[[2, 3, [CELL]]]"},
        {"empty number", "\nN:;A;;;\nTEL;CELL:1\nEND:VCARD\n", 2, "",
         "\nN:;A;;;\nTEL;CELL:\nEND:VCARD", "[[2, TEL;CELL:, [CELL]]]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Svcard card = cardOf(c.text);
        (void)card.typedTelephone();
        EXPECT_TRUE(card.modifyPhone(c.index, c.number));
        EXPECT_EQ(card.rawText(), c.rawText);
        EXPECT_EQ(toString(card.typedTelephone()), c.entries);
    }
}

TEST(SvcardModifyPhone, KeepsLinesAndAddsTheEndLineToTheTextOnly) {
    Svcard card = cardOf("\nN:;A;;;\nTEL;CELL:1");
    ASSERT_EQ(card.lines(), (std::vector<std::string>{"", "N:;A;;;", "TEL;CELL:1"}));
    EXPECT_TRUE(card.modifyPhone(2, "2"));
    EXPECT_EQ(card.lines(), (std::vector<std::string>{"", "N:;A;;;", "TEL;CELL:2"}));
    EXPECT_EQ(card.rawText(), "\nN:;A;;;\nTEL;CELL:2\nEND:VCARD");
    // The next read splits the text again and so picks up the END line.
    EXPECT_EQ(toString(card.typedTelephone()), "[[2, 2, [CELL]]]");
    EXPECT_EQ(card.lines(), (std::vector<std::string>{"", "N:;A;;;", "TEL;CELL:2", "END:VCARD"}));
}

TEST(SvcardModifyPhone, RefusesIndexesOutsideLines) {
    Svcard card = cardOf(kBlankCard);
    const std::string before = card.rawText();
    const std::vector<std::string> lines = card.lines();
    for (int index : {-1, 9, 100, -2147483647 - 1}) {
        EXPECT_FALSE(card.modifyPhone(index, "1")) << index;
        EXPECT_EQ(card.rawText(), before);
        EXPECT_EQ(card.lines(), lines);
    }
}

TEST(SvcardModifyInfo, WritesTheNoteLine) {
    struct Case {
        const char* name;
        std::string text;
        std::string note;
        std::string rawText;
    } cases[] = {
        {"blank card", kBlankCard, "Hello",
         "\nVERSION:2.1\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;;;\nFN:    \nTEL;CELL:\n"
         "TEL;WORK:\nTEL;HOME:\nNOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Hello\nEND:VCARD\n"},
        {"existing note", "\nN:;A;;;\nNOTE:old\nEND:VCARD\n", "new",
         "\nN:;A;;;\nNOTE:new\nEND:VCARD"},
        {"parameters stay", "\nN:;A;;;\nNOTE;CHARSET=UTF-8:old:er\n", "new",
         "\nN:;A;;;\nNOTE;CHARSET=UTF-8:new\nEND:VCARD"},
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Svcard card = cardOf(c.text);
        card.modifyInfo(c.note);
        EXPECT_EQ(card.rawText(), c.rawText);
        EXPECT_EQ(card.note(), c.note.empty() ? std::nullopt : std::optional<std::string>(c.note));
    }
}

TEST(SvcardModifyInfo, KeepsTelephonePositions) {
    Svcard card = cardOf(kBlankCard);
    const std::string before = toString(card.typedTelephone());
    card.modifyInfo("Hello");
    EXPECT_EQ(toString(card.typedTelephone()), before);
    EXPECT_TRUE(card.modifyPhone(6, "9"));
    EXPECT_EQ(card.note(), "Hello");
}

}  // namespace
}  // namespace qf
