// The card record's construction: line splitting, cleaning and joining, the version, the
// name and address normalisation, and the lookup helpers and decoding they rest on.
#include "card/simple_vcard_parser.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "log.h"

namespace qf {
namespace {

using Lines = std::vector<std::string>;

const std::string kBlankCard =
    "\nVERSION:2.1\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;;;\n"
    "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:\nTEL;CELL:\nTEL;WORK:\nTEL;HOME:\nEND:VCARD\n\n";

TEST(SplitLines, BreaksAtEveryKindOfLineEnd) {
    struct Case {
        std::string text;
        Lines expected;
    } cases[] = {
        {"a\nb\n", {"a", "b"}},
        {"a\n\n", {"a", ""}},
        {"\nX", {"", "X"}},
        {"", {}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"\r\n", {""}},
        {"only", {"only"}},
        {"a\rb\rc\r", {"a", "b", "c"}},
        {"a\nb\r\nc\rd\n\n\re", {"a", "b", "c", "d", "", "", "e"}},
    };
    for (const Case& c : cases) EXPECT_EQ(splitLines(c.text), c.expected) << c.text;
}

struct ConstructionCase {
    const char* name;
    std::string text;
    std::string rawText;  // expected rawText after construction
    Lines lines;          // expected lines after construction
};

// The worked examples: each text normalised, with the lines the record ends up with.
TEST(SvcardConstruction, NormalisesNameAndAddress) {
    const ConstructionCase cases[] = {
        {"blank card",
         kBlankCard,
         "\nVERSION:2.1\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;;;\nFN:    \nTEL;CELL:\n"
         "TEL;WORK:\nTEL;HOME:\nEND:VCARD\n\n",
         {"", "VERSION:2.1", "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;;;",
          "FN:    ", "TEL;CELL:", "TEL;WORK:", "TEL;HOME:", "END:VCARD", ""}},
        {"CR LF card",
         "\r\nVERSION:3.0\r\nN:Doe;John;;;\r\nFN:John Doe\r\nTEL;TYPE=CELL:555-0100\r\n"
         "END:VCARD\r\n",
         "\r\nVERSION:3.0\r\nN:;DoeJohn;;;\r\nFN: DoeJohn   \r\nTEL;TYPE=CELL:555-0100\r\n"
         "END:VCARD\r\n",
         {"", "VERSION:3.0", "N:;DoeJohn;;;", "FN: DoeJohn   ", "TEL;TYPE=CELL:555-0100",
          "END:VCARD"}},
        {"quoted-printable name",
         "\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E7=8E=8B;=E5=B0=8F=E6=98=8E;;;\n"
         "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E7=8E=8B=E5=B0=8F=E6=98=8E\n",
         "\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;王小明;;;\nFN: 王小明   \n",
         {"", "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;王小明;;;", "FN: 王小明   "}},
        {"middle names",
         "N:Doe;John;Q;Dr.;Jr.\n",
         "N:;DoeQJohnDr.Jr.;;;\n",
         {"N:;DoeQJohnDr.Jr.;;;"}},
        {"six pieces",
         "N:A;B;C;D;E;F\nFN:x\n",
         "N:;ACBDE;;;;F\nFN: ACBDE    F\n",
         {"N:;ACBDE;;;;F", "FN: ACBDE    F"}},
        {"address only",
         "\nADR;HOME:;;Main St 1;Springfield;IL;62701;USA\nEND:VCARD\n",
         "\nADR;HOME:;;ILSpringfieldMain St 1;;;62701;USA\nEND:VCARD\n",
         {"", "ADR;HOME:;;ILSpringfieldMain St 1;;;62701;USA", "END:VCARD"}},
        {"name and address",
         "N:Doe;John;;;\nADR:a;b;c;d;e\n",
         "N:;DoeJohn;;;\nADR:;;edcba;;\n",
         {"N:;DoeJohn;;;", "ADR:;;edcba;;"}},
        {"only the first address",
         "ADR:a;b;c;d;e\nADR:f;g;h;i;j\n",
         "ADR:;;edcba;;\nADR:f;g;h;i;j\n",
         {"ADR:;;edcba;;", "ADR:f;g;h;i;j"}},
        {"joining undone",
         "\nVERSION:3.0\nN:;Ann;;;\nNOTE:line one\n line two\nmore\nEND:VCARD\n",
         "\nVERSION:3.0\nN:;Ann;;;\nNOTE:line one\n line two\nmore\nEND:VCARD\n",
         {"", "VERSION:3.0", "N:;Ann;;;", "NOTE:line one", " line two", "more", "END:VCARD"}},
        {"note before the name works on the note",
         "NOTE:a;b;c;d;e\nN:x;y;;;\nFN:z\n",
         "NOTE:;acbde;;;\nN:x;y;;;\nFN: acbde   \n",
         {"NOTE:;acbde;;;", "N:x;y;;;", "FN: acbde   "}},
        {"N value with parameters keeps them",
         "N;LANGUAGE=en:Doe;John;;;\n",
         "N;LANGUAGE=en:;DoeJohn;;;\n",
         {"N;LANGUAGE=en:;DoeJohn;;;"}},
        {"lower-case fn line is not rewritten",
         "N:Doe;John;;;\nfn:John Doe\n",
         "N:;DoeJohn;;;\nfn:John Doe\n",
         {"N:;DoeJohn;;;", "fn:John Doe"}},
        {"card without FN gets none", "N:Doe;John;;;\n", "N:;DoeJohn;;;\n", {"N:;DoeJohn;;;"}},
        {"FN line without colon",
         "N:a;b;c;d;e\nFN;X=1\n",
         "N:;acbde;;;\nFN: acbde   \n",
         {"N:;acbde;;;", "FN: acbde   "}},
    };
    for (const ConstructionCase& c : cases) {
        SCOPED_TRACE(c.name);
        log::Capture capture;
        const Svcard card(c.text);
        EXPECT_EQ(card.rawText(), c.rawText);
        EXPECT_EQ(card.lines(), c.lines);
        EXPECT_FALSE(card.checked);
    }
}

// Where the name step fails, the text stays and lines keep the cleaned and joined form
// unless the address step succeeds.
TEST(SvcardConstruction, KeepsTextWhenNameHasTooFewPieces) {
    const ConstructionCase cases[] = {
        {"four pieces",
         "\nN:Doe;John;;\nFN:John Doe\nEND:VCARD\n",
         "\nN:Doe;John;;\nFN:John Doe\nEND:VCARD\n",
         {"N:Doe;John;;", "FN:John Doe"}},
        {"empty text", "", "", {}},
        {"no N line",
         "\nVERSION:3.0\nTEL:1\nEND:VCARD\n",
         "\nVERSION:3.0\nTEL:1\nEND:VCARD\n",
         {"VERSION:3.0", "TEL:1"}},
        {"N line without value", "N:\nFN:x\n", "N:\nFN:x\n", {"N:", "FN:x"}},
        {"N line without colon", "N;a;b;c;d;e\n", "N;a;b;c;d;e\n", {"N;a;b;c;d;e"}},
        {"note before the name with few pieces",
         "NOTE:a;b\nN:a;b;c;d;e\n",
         "NOTE:a;b\nN:a;b;c;d;e\n",
         {"NOTE:a;b", "N:a;b;c;d;e"}},
        {"cleaning and joining kept",
         "BEGIN:VCARD\n  \nVERSION:3.0\nNOTE:a\n b\n\t\nc\nEND:VCARD\nEND:VCARDX\n \n",
         "BEGIN:VCARD\n  \nVERSION:3.0\nNOTE:a\n b\n\t\nc\nEND:VCARD\nEND:VCARDX\n \n",
         {"VERSION:3.0", "NOTE:a,  b, c"}},
        {"indented END line is joined",
         "\nNOTE:x\n END:VCARD\n",
         "\nNOTE:x\n END:VCARD\n",
         {"NOTE:x,  END:VCARD"}},
        {"lower-case markers are not dropped",
         "end:vcard\nbegin:vcard\n",
         "end:vcard\nbegin:vcard\n",
         {"end:vcard", "begin:vcard"}},
        {"first line that is not a property line stays",
         "Contacts\nmore\nN:x\n",
         "Contacts\nmore\nN:x\n",
         {"Contacts, more", "N:x"}},
        {"leading white space on the first line",
         " x:y\nTEL:1\n",
         " x:y\nTEL:1\n",
         {" x:y", "TEL:1"}},
        {"semicolon first is no property line", "TEL:1\n;x\n", "TEL:1\n;x\n", {"TEL:1, ;x"}},
        {"colon after a blank is no property line",
         "TEL:1\nab :c\n",
         "TEL:1\nab :c\n",
         {"TEL:1, ab :c"}},
        {"unicode white space",
         "TEL:1\n\u3000x:y\n\u00a0\n",
         "TEL:1\n\u3000x:y\n\u00a0\n",
         {"TEL:1, \u3000x:y"}},
        {"address with too few pieces", "ADR:;;a;b\n", "ADR:;;a;b\n", {"ADR:;;a;b"}},
    };
    for (const ConstructionCase& c : cases) {
        SCOPED_TRACE(c.name);
        log::Capture capture;
        const Svcard card(c.text);
        EXPECT_EQ(card.rawText(), c.rawText);
        EXPECT_EQ(card.lines(), c.lines);
        EXPECT_EQ(capture.lines().size(), 1u);
    }
}

TEST(SvcardConstruction, ReportsOnlyTheFailedNameStep) {
    struct Case {
        std::string text;
        bool reported;
    } cases[] = {
        {"", true},
        {"\nN:Doe;John;;;\nEND:VCARD\n", false},
        {"\nN:Doe;John\nADR:;;a;b;c;d;e\n", true},
        {kBlankCard, false},
    };
    for (const Case& c : cases) {
        log::Capture capture;
        const Svcard card(c.text);
        if (c.reported) {
            ASSERT_EQ(capture.lines().size(), 1u) << c.text;
            EXPECT_TRUE(capture.contains("out of range")) << capture.lines()[0];
        } else {
            EXPECT_TRUE(capture.lines().empty()) << c.text;
        }
    }
}

TEST(SvcardConstruction, ReadsTheVersion) {
    struct Case {
        std::string text;
        std::string version;
    } cases[] = {
        {"VERSION:2.1\n", "2.1"},
        {"version:4.0\n", "4.0"},
        {"N:x\n", "3.0"},
        {"", "3.0"},
        {"VERSION:\n", ""},
        {"VERSION: 3.0\n", " 3.0"},
        {"VERSION:2.1\nVERSION:4.0\n", "2.1"},
        {"VERSION 2.1\n", "3.0"},
        {"N:a;b;c;d;e\nVERSION:2.1\n", "2.1"},
        {"NOTE:x\n VERSION:2.1\n", "3.0"},
    };
    for (const Case& c : cases) {
        log::Capture capture;
        EXPECT_EQ(Svcard(c.text).version(), c.version) << c.text;
    }
}

TEST(SvcardConstruction, LeavesNormalisedCardsUnchanged) {
    const std::string texts[] = {
        kBlankCard,
        "\r\nVERSION:3.0\r\nN:Doe;John;;;\r\nFN:John Doe\r\nEND:VCARD\r\n",
        "\nN:A;B;C;D;E;F\nFN;X=1:y\nADR:a;b;c;d;e;f;g\nEND:VCARD\n",
        "\nN:Doe;John\n ;Q;Dr.;Jr.\nFN:x\nEND:VCARD\n",
        "\nX-FN:\nN:Doe;John;;;\nFN:\nEND:VCARD\n",
    };
    for (const std::string& text : texts) {
        log::Capture capture;
        const Svcard once(text);
        const Svcard twice(once.rawText());
        EXPECT_EQ(twice.rawText(), once.rawText()) << text;
        EXPECT_EQ(Svcard(twice.rawText()).rawText(), once.rawText()) << text;
    }
}

// A rewritten N or ADR line that was joined with continuation lines replaces all of them,
// so the joined text is written once and a second load does not repeat it.
TEST(SvcardConstruction, RewritesJoinedLinesAsOneLine) {
    const ConstructionCase cases[] = {
        {"folded name",
         "\nN:Doe;John\n ;Q;Dr.;Jr.\nFN:x\nEND:VCARD\n",
         "\nN:;DoeQJohn,  Dr.Jr.;;;\nFN: DoeQJohn,  Dr.Jr.   \nEND:VCARD\n",
         {"", "N:;DoeQJohn,  Dr.Jr.;;;", "FN: DoeQJohn,  Dr.Jr.   ", "END:VCARD"}},
        {"folded name with CR LF and a blank line between",
         "\r\nN:a;b;c\r\n\r\n ;d;e\r\nTEL:1\r\n",
         "\r\nN:;ac,  bde;;;\r\n\r\nTEL:1\r\n",
         {"", "N:;ac,  bde;;;", "", "TEL:1"}},
        {"folded name at the end of the text",
         "N:a;b;c;d;\ne",
         "N:;acbd, e;;;\n",
         {"N:;acbd, e;;;"}},
        {"folded address after a failed name",
         "\nN:x\nADR:;;Main\n St;Town;IL;1;US\nEND:VCARD\n",
         "\nN:x\nADR:;;ILTownMain,  St;;;1;US\nEND:VCARD\n",
         {"", "N:x", "ADR:;;ILTownMain,  St;;;1;US", "END:VCARD"}},
        // After a successful name step the address is looked up in the fresh split, so only
        // its first raw line counts.
        {"folded address after the name",
         "N:a;b;;;\nADR:;;Main;Town;IL\n ;1;US\n",
         "N:;ab;;;\nADR:;;ILTownMain;;\n ;1;US\n",
         {"N:;ab;;;", "ADR:;;ILTownMain;;", " ;1;US"}},
        {"folded FN is not found",
         "N:a;b;;;\nFN:x\n y\n",
         "N:;ab;;;\nFN:x\n y\n",
         {"N:;ab;;;", "FN:x", " y"}},
        {"colon only in the continuation",
         "N;X=1\n z:a;b;c;d;e\n",
         "N;X=1,  z:;acbde;;;\n",
         {"N;X=1,  z:;acbde;;;"}},
    };
    for (const ConstructionCase& c : cases) {
        SCOPED_TRACE(c.name);
        log::Capture capture;
        const Svcard card(c.text);
        EXPECT_EQ(card.rawText(), c.rawText);
        EXPECT_EQ(card.lines(), c.lines);
        EXPECT_EQ(Svcard(card.rawText()).rawText(), card.rawText());
    }
}

// The FN rewrite only takes text that starts a line: an earlier "X-FN:" line or a note that
// holds "FN:" stays as it is, and reloading does not make it grow.
TEST(SvcardConstruction, RewritesOnlyTheFnLineItself) {
    const ConstructionCase cases[] = {
        {"X-FN before FN",
         "\nX-FN:\nN:Doe;John;;;\nFN:\nEND:VCARD\n",
         "\nX-FN:\nN:;DoeJohn;;;\nFN: DoeJohn   \nEND:VCARD\n",
         {"", "X-FN:", "N:;DoeJohn;;;", "FN: DoeJohn   ", "END:VCARD"}},
        {"title holding FN text",
         "TITLE:see FN:x\nN:a;b;;;\nFN:x\n",
         "TITLE:see FN:x\nN:;ab;;;\nFN: ab   \n",
         {"TITLE:see FN:x", "N:;ab;;;", "FN: ab   "}},
        {"FN text at the end of an earlier line",
         "X:FN;\nN:a;b;;;\nFN;\n",
         "X:FN;\nN:;ab;;;\nFN: ab   \n",
         {"X:FN;", "N:;ab;;;", "FN: ab   "}},
        {"FN;CHARSET line",
         "X-FN;CHARSET=UTF-8:\nN:a;b;;;\nFN;CHARSET=UTF-8:\n",
         "X-FN;CHARSET=UTF-8:\nN:;ab;;;\nFN: ab   \n",
         {"X-FN;CHARSET=UTF-8:", "N:;ab;;;", "FN: ab   "}},
    };
    for (const ConstructionCase& c : cases) {
        SCOPED_TRACE(c.name);
        log::Capture capture;
        const Svcard card(c.text);
        EXPECT_EQ(card.rawText(), c.rawText);
        EXPECT_EQ(card.lines(), c.lines);
        std::string text = card.rawText();
        for (int i = 0; i < 3; ++i) text = Svcard(text).rawText();
        EXPECT_EQ(text, card.rawText());
    }
}

// A decoded line break written plain would cut the N or ADR line in two and leave a broken
// line in the saved file: such a value is left encoded, and the name step reports it.
TEST(SvcardConstruction, NeverWritesADecodedLineBreak) {
    struct Case {
        const char* name;
        std::string text;
        std::string rawText;
        bool reported;
    } cases[] = {
        {"name", "N;ENCODING=QUOTED-PRINTABLE:Doe;John=0ASmith;;;\nFN:x\n",
         "N;ENCODING=QUOTED-PRINTABLE:Doe;John=0ASmith;;;\nFN:x\n", true},
        {"sixth name piece", "N;ENCODING=QUOTED-PRINTABLE:a;b;c;d;e;f=0D\n",
         "N;ENCODING=QUOTED-PRINTABLE:a;b;c;d;e;f=0D\n", true},
        {"address", "N:Doe;John;;;\nADR;ENCODING=QUOTED-PRINTABLE:;Line 2=0D=0ALine 3;Line 1;;;;\n",
         "N:;DoeJohn;;;\nADR;ENCODING=QUOTED-PRINTABLE:;Line 2=0D=0ALine 3;Line 1;;;;\n", false},
        // Joining puts ", " where the fold was, so there is no line break left to decode.
        {"folded quoted-printable name", "N;ENCODING=QUOTED-PRINTABLE:Doe;Jo=\n hn;;;\n",
         "N;ENCODING=QUOTED-PRINTABLE:;DoeJo=,  hn;;;\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log::Capture capture;
        const Svcard card(c.text);
        EXPECT_EQ(card.rawText(), c.rawText);
        EXPECT_EQ(capture.lines().size(), c.reported ? 1u : 0u);
    }
}

TEST(SvcardLookup, FindsTheFirstLineByPrefixIgnoringCase) {
    log::Capture capture;
    const Svcard card("NOTE:hi\nN;CHARSET=UTF-8:;Ann;;\nnickname:Al\nTEL;CELL:1\ntel:2\n");
    ASSERT_EQ(card.lines(),
              (Lines{"NOTE:hi", "N;CHARSET=UTF-8:;Ann;;", "nickname:Al", "TEL;CELL:1", "tel:2"}));
    struct Case {
        std::string prefix;
        std::optional<std::string> word;
        std::optional<std::size_t> index;
    } cases[] = {
        {"N;", "CHARSET=UTF-8:;Ann;;", 1},
        {"N", "OTE:hi", 0},
        {"n;charset", "=UTF-8:;Ann;;", 1},
        {"NICKNAME", ":Al", 2},
        {"TEL", ";CELL:1", 3},
        {"tel:", "2", 4},
        {"ADR", std::nullopt, std::nullopt},
        {"NOTE:hi", "", 0},
        {"NOTE:hi!", std::nullopt, std::nullopt},
        {"", "NOTE:hi", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(card.getWordOfPrefix(c.prefix), c.word) << c.prefix;
        EXPECT_EQ(card.getLineIndexOfPrefix(c.prefix), c.index) << c.prefix;
    }
    using Words = std::vector<std::pair<int, std::string>>;
    EXPECT_EQ(card.getWordsOfPrefix("TEL"), (Words{{3, ";CELL:1"}, {4, ":2"}}));
    EXPECT_EQ(card.getWordsOfPrefix("X-"), Words{});
}

TEST(SvcardLookup, PrefixRestKeepsMultiByteText) {
    log::Capture capture;
    const Svcard card("N;CHARSET=UTF-8:;王小明;;;\n王:x\n");
    EXPECT_EQ(card.getWordOfPrefix("N"), ";CHARSET=UTF-8:;王小明;;;");
    EXPECT_EQ(card.getWordOfPrefix("n;charset=utf-8:"), ";王小明;;;");
    EXPECT_EQ(card.getWordOfPrefix("王"), ":x");
}

TEST(SvcardStrip, TakesTheTextAfterTheFirstColon) {
    struct Case {
        std::optional<std::string> text;
        std::optional<std::string> value;
    } cases[] = {
        {"a:b", "b"},         {"a:b:c", "b:c"},      {"a::b", ":b"},
        {"a:", std::nullopt}, {"abc", std::nullopt}, {std::nullopt, std::nullopt},
        {":x", "x"},          {"", std::nullopt},    {";CHARSET=UTF-8:王", "王"},
        {"a: ", " "},         {"a:b\nc", "b"},       {"a:\nb:c", "c"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Svcard::_strip(c.text), c.value) << c.text.value_or("none");
}

TEST(DecodeQuotedPrintable, DecodesOrReturnsTheArgument) {
    struct Case {
        std::string text;
        std::string decoded;
    } cases[] = {
        {"=E7=8E=8B;=E5=B0=8F=E6=98=8E;;;", "王;小明;;;"},
        {"caf=C3=A9", "café"},
        {"caf=c3=a9", "café"},
        {"caf=E9", "caf=E9"},
        {"abc=", "abc"},
        {"1+1=2", "1+1=2"},
        {"x=3D41", "x=41"},
        {"==41", "=A"},
        {"=G1", "=G1"},
        {"=4", "=4"},
        {"", ""},
        {"no equals ", "no equals "},
        // One blank per line goes before a line end; then soft line breaks go.
        {"=41  \n=42 ", "A \nB"},
        {"a= \nb", "ab"},
        {"a=  \nb", "a= \nb"},
        {"a=\r\nb=\rc=\nd", "abcd"},
        {"=E7=8E=\r\n=8B", "王"},
        {"=4=\n1", "A"},
        {"a\t=\n", "a\t"},
        // Characters U+0080..U+00FF count as single bytes; anything above fails.
        {"Ã©=41", "éA"},
        {"é=41", "é=41"},
        {"王=41", "王=41"},
        {"\xff=41", "\xff=41"},
        // The bytes must be strict UTF-8.
        {"=C0=80", "=C0=80"},
        {"=ED=A0=80", "=ED=A0=80"},
        {"=F4=90=80=80", "=F4=90=80=80"},
        {"=E7=8E", "=E7=8E"},
        {"=F0=9F=98=80", "\xF0\x9F\x98\x80"},
        {"a=00b", std::string("a\0b", 3)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Svcard::decodeQuotedPrintable(c.text), c.decoded) << c.text;
}

}  // namespace
}  // namespace qf
