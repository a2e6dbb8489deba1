// The card record's construction: line splitting, cleaning and joining, the version, the
// joining of names and addresses in CJK letters, and the lookup helpers and decoding they
// rest on.
#include "card/simple_vcard_parser.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qf {
namespace {

using Lines = std::vector<std::string>;

// A 2.1 card with an empty N and FN and three empty TEL lines. It has no BEGIN line, starts with a
// line break and ends in a blank line.
const std::string kBlankCard =
    "\nVERSION:2.1\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;;;\n"
    "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:\nTEL;CELL:\nTEL;WORK:\nTEL;HOME:\nEND:VCARD\n\n";

// CR LF, a lone CR and a lone LF each end one line, and a line end at the very end opens no
// further line. So "a\r\r\nb" gives "a", "", "b", and "a\n\rb" gives the same three, because LF
// followed by CR counts as two line ends.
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

// Building a record keeps its text, except for names and addresses in CJK letters.
TEST(SvcardConstruction, JoinsOnlyNamesAndAddressesInCjkLetters) {
    struct Case {
        const char* name;
        std::string text;
        std::string rawText;  // after construction; the text itself when empty
    } cases[] = {
        // Kept as they are.
        {"blank card", kBlankCard, ""},
        {"western name", "\r\nVERSION:3.0\r\nN:Smith;John;;;\r\nFN:John Smith\r\nEND:VCARD\r\n",
         ""},
        {"western name of five pieces", "\nN:Doe;John;Quincy;Dr.;Jr.\nFN:Dr. John Q. Doe\n", ""},
        {"accented name", "\nN:Brontë;Zoë;;;\nFN:Zoë Brontë\n", ""},
        {"western address", "\nADR;TYPE=HOME:;;1 Main St;Taipei;;100;Taiwan\n", ""},
        {"address with a GEO parameter",
         "\nADR;GEO=\"geo:12.3457,78.910\";TYPE=home:;;Main 1;Town;;12345;Land\n", ""},
        {"empty name beside a company name", "\nN:;;;;\nFN:Apple Computer AG\n", ""},
        {"CJK name with a latin FN", "\nN:陳;大文;;;\nFN:Tai Man Chan\n", ""},
        {"latin name with a CJK FN", "\nN:Chan;Tai Man;;;\nFN:陳大文\n", ""},
        {"mixed scripts in N", "\nN:陳;David;;;\nFN:陳David\n", ""},
        {"CJK name without FN", "\nN:陳;大文;;;\n", ""},
        {"CJK name of one piece", "\nN:陳大文\nFN:陳大文\n", ""},
        {"already joined", "\nN:;陳大文;;;\nFN:陳大文\n", ""},
        {"NOTE and NICKNAME before N",
         "\nNOTE:甲;乙;丙;丁;戊\nNICKNAME:甲;乙;丙;丁;戊\nNAME:甲;乙;丙;丁;戊\nN:Doe;John;;;\n"
         "FN:x\n",
         ""},
        {"address with a latin letter", "\nADR:;;信義路5段7號 Taipei 101;台北市;;110;台灣\n", ""},
        {"address of four pieces", "\nADR:;;信義路;台北市\n", ""},
        // Joined.
        {"CJK name and FN", "\nVERSION:3.0\nN:陳;大文;;;\nFN:陳大文\n",
         "\nVERSION:3.0\nN:;陳大文;;;\nFN:陳大文\n"},
        {"FN of the same letters with spaces", "\nN:陳;大文;;;\nFN:陳 大文\n",
         "\nN:;陳大文;;;\nFN:陳大文\n"},
        {"padded FN", "\nN:;王小明;;;\nFN: 王小明   \n", "\nN:;王小明;;;\nFN:王小明\n"},
        {"another CJK FN stays", "\nN:陳;大文;;;\nFN:陳先生\n", "\nN:;陳大文;;;\nFN:陳先生\n"},
        {"family, additional, given, prefix, suffix", "\nN:甲;丙;乙;丁;戊;己\nFN:甲\n",
         "\nN:;甲乙丙丁戊;;;;己\nFN:甲\n"},
        {"short N", "\nN:陳;大文\nFN:陳大文\n", "\nN:;陳大文\nFN:陳大文\n"},
        {"kana", "\nN:山田;太郎;;;\nFN:山田 太郎\n", "\nN:;山田太郎;;;\nFN:山田太郎\n"},
        {"hangul", "\nN:김;민수;;;\nFN:김민수\n", "\nN:;김민수;;;\nFN:김민수\n"},
        {"grouped lines", "\nA.N:陳;大文;;;\nA.FN:陳大文\n", "\nA.N:;陳大文;;;\nA.FN:陳大文\n"},
        {"CR LF stays", "\r\nN:陳;大文;;;\r\nFN:陳大文\r\nEND:VCARD\r\n",
         "\r\nN:;陳大文;;;\r\nFN:陳大文\r\nEND:VCARD\r\n"},
        {"quoted-printable lines stay quoted-printable",
         "\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E7=8E=8B;=E5=B0=8F=E6=98=8E;;;\n"
         "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E7=8E=8B =E5=B0=8F=E6=98=8E\n",
         "\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;=E7=8E=8B=E5=B0=8F=E6=98=8E;;;\n"
         "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E7=8E=8B=E5=B0=8F=E6=98=8E\n"},
        {"folded name becomes one line", "\nN:陳;大\n 文;;;\nFN:陳大文\n",
         "\nN:;陳大文;;;\nFN:陳大文\n"},
        {"address", "\nADR;HOME:;;信義路五段7號;台北市;信義區;110;台灣\n",
         "\nADR;HOME:;;信義區台北市信義路五段7號;;;110;台灣\n"},
        {"every address", "\nADR:;;路1;市;;1;國\nADR:Box;;St;Town;;2;US\nADR:;;路2;市;;3;\n",
         "\nADR:;;市路1;;;1;國\nADR:Box;;St;Town;;2;US\nADR:;;市路2;;;3;\n"},
        // A decoded line break goes back encoded, never as a line break that cuts the line.
        {"quoted-printable address with a line break",
         "\nADR;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;=E4=B8=80=0A=E4=BA=8C;=E8=B7=AF;;;;\n",
         "\nADR;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;=E8=B7=AF=E4=B8=80=0A=E4=BA=8C;;;;\n"},
        {"escaped address with a line break", "\nVERSION:3.0\nADR:;一\\n二;路;;;;\n",
         "\nVERSION:3.0\nADR:;;路一\\n二;;;;\n"},
    };
    // Joining a CJK name moves the N pieces into the given piece in the order family, additional,
    // given, prefix, suffix, keeping any pieces beyond five. It also strips FN of its spaces when
    // FN holds the same letters. An address gathers region, city, street and extended address into
    // the street piece, so ";;路1;市;;1;國" becomes ";;市路1;;;1;國".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Svcard card(c.text);
        // An empty rawText in a case means the text must come back unchanged.
        const std::string& expected = c.rawText.empty() ? c.text : c.rawText;
        EXPECT_EQ(card.rawText(), expected);
        // Joining again changes nothing.
        EXPECT_EQ(Svcard(card.rawText()).rawText(), expected);
        // A freshly built card, joined or not, has checked false.
        EXPECT_FALSE(card.checked);
    }
}

// An untouched card's lines are the cleaned and joined lines of its text; a joined card's
// lines are its text split.
TEST(SvcardConstruction, LinesOfACard) {
    struct Case {
        const char* name;
        std::string text;
        Lines lines;
    } cases[] = {
        {"blank card",
         kBlankCard,
         {"VERSION:2.1", "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;;;",
          "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:", "TEL;CELL:", "TEL;WORK:", "TEL;HOME:"}},
        {"empty text", "", {}},
        {"cleaning and joining",
         "BEGIN:VCARD\n  \nVERSION:3.0\nNOTE:a\n b\n\t\nc\nEND:VCARD\nEND:VCARDX\n \n",
         {"VERSION:3.0", "NOTE:a,  b, c"}},
        {"indented END line is joined", "\nNOTE:x\n END:VCARD\n", {"NOTE:x,  END:VCARD"}},
        {"lower-case markers are not dropped",
         "end:vcard\nbegin:vcard\n",
         {"end:vcard", "begin:vcard"}},
        {"first line that is not a property line stays",
         "Contacts\nmore\nN:x\n",
         {"Contacts, more", "N:x"}},
        {"leading white space on the first line", " x:y\nTEL:1\n", {" x:y", "TEL:1"}},
        {"semicolon first is no property line", "TEL:1\n;x\n", {"TEL:1, ;x"}},
        {"colon after a blank is no property line", "TEL:1\nab :c\n", {"TEL:1, ab :c"}},
        {"unicode white space", "TEL:1\n\u3000x:y\n\u00a0\n", {"TEL:1, \u3000x:y"}},
        {"joined card",
         "\nN:陳;大文;;;\nFN:陳大文\nEND:VCARD\n",
         {"", "N:;陳大文;;;", "FN:陳大文", "END:VCARD"}},
    };
    // An untouched card's lines() drop blank lines and lines starting with upper-case BEGIN:VCARD
    // or END:VCARD, so even "END:VCARDX" goes. Every line that is not a property line is joined
    // onto the one before with ", ", keeping its own blanks, so "NOTE:a" and " b" give "NOTE:a,
    // b". A first line that is not a property line stays and takes in the lines that follow.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Svcard card(c.text);
        EXPECT_EQ(card.lines(), c.lines);
    }
}

// version() is the value of the first VERSION line, matched in any case and kept raw, so " 3.0"
// keeps its space and an empty value stays empty. With no such line, or only one folded into
// another line, it is "3.0".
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
    for (const Case& c : cases) EXPECT_EQ(Svcard(c.text).version(), c.version) << c.text;
}

// Both lookups compare a plain prefix of each entry of lines(), ignoring case, with no boundary
// after it, so "N" finds "NOTE:hi" at 0 before the N line at 1. The word is the rest after the
// prefix, and it is empty when the prefix is the whole line. getWordsOfPrefix gives every match as
// an index and its rest.
TEST(SvcardLookup, FindsTheFirstLineByPrefixIgnoringCase) {
    const Svcard card("NOTE:hi\nN;CHARSET=UTF-8:;Ann;;\nnickname:Al\nTEL;CELL:1\ntel:2\n");
    // This card is not joined, so lines() are the cleaned lines and indexes count from "NOTE:hi".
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

// Case folding leaves bytes beyond ASCII alone, so a prefix such as "n;charset=utf-8:" still
// matches and the UTF-8 rest is cut at the right byte.
TEST(SvcardLookup, PrefixRestKeepsMultiByteText) {
    const Svcard card("N;CHARSET=UTF-8:;王小明;;;\n王:x\n");
    EXPECT_EQ(card.getWordOfPrefix("N"), ";CHARSET=UTF-8:;王小明;;;");
    EXPECT_EQ(card.getWordOfPrefix("n;charset=utf-8:"), ";王小明;;;");
    EXPECT_EQ(card.getWordOfPrefix("王"), ":x");
}

// _strip returns the text after the first colon up to the line's end. It gives none when there is
// no colon, or when the value is empty and no later line supplies one. So "a:\nb:c" takes "c" from
// the next line, while "a:b\nc" stops at "b". Blanks are kept: "a: " gives " ".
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

// Each "=" followed by two hex digits, in either case, becomes a byte, and a lone "=" stays, so
// "==41" gives "=A". If the resulting bytes are not strict UTF-8, the argument comes back whole,
// as with "caf=E9". On each line one trailing blank goes first, then an "=" at a line end is
// dropped together with the break: "a= \nb" gives "ab", but "a=  \nb" gives "a= \nb". Input
// characters up to U+00FF are taken as single bytes.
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
