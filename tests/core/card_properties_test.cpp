// The property level of a card: reading its text as properties, decoding their values,
// writing new and changed ones in the card's form, and edits that touch nothing else.
#include "card/card_properties.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "card/simple_vcard_parser.h"

namespace qf {
namespace {

const ValueForm kV21 = ValueForm::of("2.1", false);
const ValueForm kV30 = ValueForm::of("3.0", true);
const ValueForm kV40 = ValueForm::of("4.0", true);

// A property as a test writes it down: group, name, header, raw value and its text.
struct Seen {
    // text is the exact slice of the source between the property's begin and end offsets, folds
    // and line break included, while value is the unfolded raw value before any decoding.
    std::string group, name, header, value, text;
    bool operator==(const Seen&) const = default;
};

// Lets gtest print a Seen in failure messages, its five fields between bars.
std::ostream& operator<<(std::ostream& out, const Seen& seen) {
    return out << "{" << seen.group << "|" << seen.name << "|" << seen.header << "|" << seen.value
               << "|" << seen.text << "}";
}

// Cuts each property's source text out of the input by its begin and end offsets, so the tests see
// both what was parsed and which bytes it covered.
std::vector<Seen> seen(std::string_view text) {
    std::vector<Seen> all;
    for (const CardProperty& p : parseProperties(text)) {
        all.push_back({p.group, p.name, p.header, p.value,
                       std::string(text.substr(p.begin, p.end - p.begin))});
    }
    return all;
}

TEST(CardProperties, ReadsLogicalLines) {
    struct Case {
        const char* what;
        std::string text;
        // A 2.1 base64 value continues over lines without indent until a blank line, and an
        // indented piece loses one space only: "/9j/\nAAAA\n  BBBB==" becomes "/9j/AAAA BBBB==".
        std::vector<Seen> properties;
    } cases[] = {
        {"plain lines, markers and blank lines left out",
         "BEGIN:VCARD\r\nVERSION:3.0\r\n\r\nTEL;TYPE=CELL:1\r\nEND:VCARD\r\n",
         {{"", "VERSION", "VERSION", "3.0", "VERSION:3.0\r\n"},
          {"", "TEL", "TEL;TYPE=CELL", "1", "TEL;TYPE=CELL:1\r\n"}}},
        {"group prefix",
         "item1.EMAIL;type=INTERNET:a@b\nitem1.X-ABLabel:_$!<Other>!$_\n",
         {{"item1", "EMAIL", "item1.EMAIL;type=INTERNET", "a@b", "item1.EMAIL;type=INTERNET:a@b\n"},
          {"item1", "X-ABLABEL", "item1.X-ABLabel", "_$!<Other>!$_",
           "item1.X-ABLabel:_$!<Other>!$_\n"}}},
        {"folded with a space and a tab",
         "NOTE:one \n two\n\tthree\nTEL:1",
         {{"", "NOTE", "NOTE", "one twothree", "NOTE:one \n two\n\tthree\n"},
          {"", "TEL", "TEL", "1", "TEL:1"}}},
        {"folded inside the parameters",
         "TEL;TYPE=VOICE,M\n\tSG,WORK:+1-919\n",
         {{"", "TEL", "TEL;TYPE=VOICE,MSG,WORK", "+1-919",
           "TEL;TYPE=VOICE,M\n\tSG,WORK:+1-919\n"}}},
        {"folded after blank lines (CR CR LF)",
         "PHOTO;ENCODING=b:AAAA\r\r\n BBBB\r\r\nFN:x\r\r\n",
         {{"", "PHOTO", "PHOTO;ENCODING=b", "AAAABBBB", "PHOTO;ENCODING=b:AAAA\r\r\n BBBB\r"},
          {"", "FN", "FN", "x", "FN:x\r"}}},
        {"quoted-printable soft line breaks, blanks at line ends dropped",
         "NOTE;ENCODING=QUOTED-PRINTABLE:a=\nb =  \n=41\nTEL:1\n",
         {{"", "NOTE", "NOTE;ENCODING=QUOTED-PRINTABLE", "ab =41",
           "NOTE;ENCODING=QUOTED-PRINTABLE:a=\nb =  \n=41\n"},
          {"", "TEL", "TEL", "1", "TEL:1\n"}}},
        {"a soft line break takes an empty line, not the next property",
         "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:H=C3=B6rmann;Joseph=\n\nTEL;HOME:028\n",
         {{"", "N", "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE", "H=C3=B6rmann;Joseph",
           "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:H=C3=B6rmann;Joseph=\n\n"},
          {"", "TEL", "TEL;HOME", "028", "TEL;HOME:028\n"}}},
        {"a soft line break never takes the END line",
         "NOTE;QUOTED-PRINTABLE:x=\nEND:VCARD\n",
         {{"", "NOTE", "NOTE;QUOTED-PRINTABLE", "x=", "NOTE;QUOTED-PRINTABLE:x=\n"}}},
        {"2.1 base64 lines without indent end at a blank line",
         "PHOTO;ENCODING=BASE64;TYPE=JPEG:/9j/\nAAAA\n  BBBB==\n\nTEL:1\n",
         {{"", "PHOTO", "PHOTO;ENCODING=BASE64;TYPE=JPEG",
           "/9j/AAAA BBBB==", "PHOTO;ENCODING=BASE64;TYPE=JPEG:/9j/\nAAAA\n  BBBB==\n"},
          {"", "TEL", "TEL", "1", "TEL:1\n"}}},
        {"lines of no property are left out",
         "FN:x\n# a comment\nmore text\nTEL:1\n",
         {{"", "FN", "FN", "x", "FN:x\n"}, {"", "TEL", "TEL", "1", "TEL:1\n"}}},
        {"a colon in a quoted parameter",
         "ADR;GEO=\"geo:1,2\";TYPE=home:;;Main\n",
         {{"", "ADR", "ADR;GEO=\"geo:1,2\";TYPE=home", ";;Main",
           "ADR;GEO=\"geo:1,2\";TYPE=home:;;Main\n"}}},
        {"a quoted colon folded across lines",
         "ADR;GEO=\"geo:\n 1,2:3\";TYPE=home:;;Main\n",
         {{"", "ADR", "ADR;GEO=\"geo:1,2:3\";TYPE=home", ";;Main",
           "ADR;GEO=\"geo:\n 1,2:3\";TYPE=home:;;Main\n"}}},
        {"no colon", "FN;X=1\n", {{"", "FN", "FN;X=1", "", "FN;X=1\n"}}},
        {"lower-case names",
         "tel;type=cell:1\n",
         {{"", "TEL", "tel;type=cell", "1", "tel;type=cell:1\n"}}},
        {"empty text", "", {}},
    };
    // Worked cases: "one \n two\n\tthree" unfolds to "one twothree", each continuation losing only
    // its leading space or tab; with quoted-printable, "b =  " loses its trailing blanks, so its
    // final = becomes a soft break and =41 is joined undecoded, giving "ab =41"; names are
    // upper-cased while the header keeps its case; a line with no colon still counts, with an
    // empty value.
    for (const Case& c : cases) EXPECT_EQ(seen(c.text), c.properties) << c.what;
}

TEST(CardProperties, ReadsAHeaderFoldedOverManyLines) {
    // Each folded piece continues the search for the value's ":" where it stopped (a fuzzer's
    // 26 KB card of such lines once took seconds).
    std::string text = "X-A;P=";
    for (int i = 0; i < 50000; ++i) text += "\n x";
    text += ":v\nTEL:1\n";
    const std::vector<CardProperty> properties = parseProperties(text);
    // The header is unfolded into one piece, 50000 x after "X-A;P=", and the TEL after it is still
    // found.
    ASSERT_EQ(properties.size(), 2u);
    EXPECT_EQ(properties[0].header, "X-A;P=" + std::string(50000, 'x'));
    EXPECT_EQ(properties[0].value, "v");
    EXPECT_EQ(properties[1].name, "TEL");
}

// types() gathers bare 2.1 words and every TYPE= list, splits on commas, drops quotes and empty
// parameters, upper-cases and keeps one of each whatever the case; encoding words and CHARSET are
// no types. base64() holds for BASE64 and ENCODING=b, quotedPrintable() for the word or the
// ENCODING value in any case, valueIsUri() for VALUE=uri or URL.
TEST(CardProperties, ReadsParameters) {
    struct Case {
        std::string line;
        std::vector<std::string> types;
        bool quotedPrintable;
        bool base64;
        bool uri;
    } cases[] = {
        {"TEL;HOME;VOICE:1", {"HOME", "VOICE"}, false, false, false},
        {"TEL;TYPE=cell,voice;TYPE=pref:1", {"CELL", "VOICE", "PREF"}, false, false, false},
        {"TEL;type=HOME;type=home:1", {"HOME"}, false, false, false},
        {"PHOTO;TYPE=\"jpeg\";ENCODING=b:AA", {"JPEG"}, false, true, false},
        {"PHOTO;BASE64;JPEG:AA", {"JPEG"}, false, true, false},
        {"NOTE;QUOTED-PRINTABLE:a", {}, true, false, false},
        {"NOTE;CHARSET=UTF-8;ENCODING=quoted-printable:a", {}, true, false, false},
        {"PHOTO;VALUE=uri:http://x", {}, false, false, true},
        {"PHOTO;VALUE=URL;TYPE=PNG:http://x", {"PNG"}, false, false, true},
        {"TEL;;TYPE=WORK:1", {"WORK"}, false, false, false},
        {"EMAIL;TYPE=\"work,home\":a", {"WORK", "HOME"}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::vector<CardProperty> all = parseProperties(c.line);
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0].types(), c.types);
        EXPECT_EQ(all[0].quotedPrintable(), c.quotedPrintable);
        EXPECT_EQ(all[0].base64(), c.base64);
        EXPECT_EQ(all[0].valueIsUri(), c.uri);
    }
}

// Parses a text meant to hold one property; a different count fails the test without stopping it,
// and with no property a default CardProperty is returned so callers still get a value.
CardProperty only(std::string_view line) {
    std::vector<CardProperty> all = parseProperties(line);
    EXPECT_EQ(all.size(), 1u) << line;
    return all.empty() ? CardProperty{} : all.front();
}

// valueText decodes the whole value, valueParts splits it at unescaped semicolons and valueList at
// unescaped commas. In 2.1 backslashes stay in text (a\, b) but still protect separators when
// splitting (N gives A;B), and the list drops blanks around items and empty items, so "Friends,
// Book Club,,Work\,Home" lists three.
TEST(CardProperties, DecodesValues) {
    struct Case {
        std::string line;
        ValueForm form;
        std::string text;
        std::vector<std::string> parts;
        std::vector<std::string> list;
    } cases[] = {
        {"NOTE;ENCODING=QUOTED-PRINTABLE:=E4=BD=A0=0A=E5=A5=BD",
         kV21,
         "你\n好",
         {"你\n好"},
         {"你\n好"}},
        // Bytes that are not UTF-8 are read as Latin-1.
        {"NOTE;ENCODING=QUOTED-PRINTABLE:caf=E9", kV21, "café", {"café"}, {"café"}},
        // Only a line that says so is decoded.
        {"NOTE:a=41", kV21, "a=41", {"a=41"}, {"a=41"}},
        {"NOTE:a\\, b\\; c\\nd\\\\e", kV30, "a, b; c\nd\\e", {"a, b; c\nd\\e"}, {"a, b; c\nd\\e"}},
        {"NOTE:a\\, b", kV21, "a\\, b", {"a\\, b"}, {"a, b"}},
        {"ADR:;;1 Main St\\, Apt 2;Town;;1;US",
         kV30,
         ";;1 Main St, Apt 2;Town;;1;US",
         {"", "", "1 Main St, Apt 2", "Town", "", "1", "US"},
         {";;1 Main St, Apt 2;Town;;1;US"}},
        {"N:A\\;B;C;;;", kV21, "A\\;B;C;;;", {"A;B", "C", "", "", ""}, {"A\\;B;C;;;"}},
        {"CATEGORIES:Friends, Book Club,,Work\\,Home",
         kV40,
         "Friends, Book Club,,Work,Home",
         {"Friends, Book Club,,Work,Home"},
         {"Friends", "Book Club", "Work,Home"}},
        {"ORG;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E5=85=AC=E5=8F=B8;=E9=83=A8",
         kV21,
         "公司;部",
         {"公司", "部"},
         {"公司;部"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const CardProperty property = only(c.line);
        EXPECT_EQ(valueText(property, c.form), c.text);
        EXPECT_EQ(valueParts(property, c.form), c.parts);
        EXPECT_EQ(valueList(property, c.form), c.list);
    }
}

// binaryValue takes the MIME type from TYPE (JPEG gives image/jpeg, image/png is kept) or from a
// data: URI, and from the bytes when neither says it; a link, a base64 value holding a colon, and
// a data: URI without ;base64 give nothing.
TEST(CardProperties, DecodesPictures) {
    const std::string png = "\x89PNG\r\n\x1A\n";
    const std::string jpeg = "\xFF\xD8\xFF\xE0";
    struct Case {
        std::string text;
        bool holds;
        std::string mime;
        std::string bytes;
    } cases[] = {
        {"PHOTO;ENCODING=BASE64;TYPE=JPEG:/9j/\n 4A==\n\n", true, "image/jpeg", jpeg},
        {"PHOTO;ENCODING=b;TYPE=image/png:iVBORw0K\n Ggo=\n", true, "image/png", png},
        {"PHOTO:data:image/png;base64,iVBORw0KGgo=\n", true, "image/png", png},
        {"PHOTO;BASE64:/9j/4A==\n", true, "image/jpeg", jpeg},  // the bytes say it
        {"PHOTO;VALUE=uri:http://example.com/a.jpg\n", false, "", ""},
        {"PHOTO;ENCODING=BASE64;TYPE=JPEG:qgEP:ASDF==\n", false, "", ""},
        {"PHOTO:data:image/png,text\n", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<BinaryValue> binary = binaryValue(only(c.text));
        ASSERT_EQ(binary.has_value(), c.holds);
        if (!binary) continue;
        EXPECT_EQ(binary->mime, c.mime);
        EXPECT_EQ(binary->bytes, c.bytes);
    }
}

// Builds a PropertyValue; types left as nullopt means none were given, which on a rewrite keeps
// the old type parameters as written.
PropertyValue value(std::string name, PropertyValue::Kind kind, std::vector<std::string> parts,
                    std::optional<std::vector<std::string>> types = std::nullopt) {
    PropertyValue out;
    out.name = std::move(name);
    out.kind = kind;
    out.parts = std::move(parts);
    out.types = std::move(types);
    return out;
}

using Kind = PropertyValue::Kind;

// New properties in each version's form, each line ended by the card's line break.
TEST(CardProperties, WritesNewPropertiesInTheCardsForm) {
    struct Case {
        const char* what;
        PropertyValue value;
        ValueForm form;
        std::string text;
    } cases[] = {
        {"3.0 text escaped", value("NOTE", Kind::text, {"a, b; c\\d\r\ne"}), kV30,
         "NOTE:a\\, b\\; c\\\\d\\ne\n"},
        {"4.0 text escaped", value("TITLE", Kind::text, {"CEO, Acme"}), kV40,
         "TITLE:CEO\\, Acme\n"},
        {"2.1 plain ASCII", value("NOTE", Kind::text, {"a, b; c"}), kV21, "NOTE:a, b; c\n"},
        {"2.1 other than ASCII", value("NOTE", Kind::text, {"你好 "}), kV21,
         "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E4=BD=A0=E5=A5=BD=20\n"},
        {"2.1 a line break", value("NOTE", Kind::text, {"a=b\nc"}), kV21,
         "NOTE;ENCODING=QUOTED-PRINTABLE:a=3Db=0Ac\n"},
        {"3.0 address",
         value("ADR", Kind::structured, {"", "", "1 Main St; Apt 2", "Town", "", "1", "US"},
               {{"HOME"}}),
         kV30, "ADR;TYPE=HOME:;;1 Main St\\; Apt 2;Town;;1;US\n"},
        {"2.1 address",
         value("ADR", Kind::structured, {"", "", "信義路;1", "台北", "", "", ""},
               {{"WORK", "POSTAL"}}),
         kV21,
         "ADR;WORK;POSTAL;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;=E4=BF=A1=E7=BE=A9=E8=B7=AF\\;"
         "1;=E5=8F=B0=E5=8C=97;;;\n"},
        {"4.0 types in lower case", value("TEL", Kind::raw, {"+1 555"}, {{"CELL", "VOICE"}}), kV40,
         "TEL;TYPE=cell,voice:+1 555\n"},
        {"3.0 list", value("CATEGORIES", Kind::list, {"Friends", "Work, Home"}), kV30,
         "CATEGORIES:Friends,Work\\, Home\n"},
        {"raw values are not escaped", value("URL", Kind::raw, {"http://a.example/?x=1,2"}), kV30,
         "URL:http://a.example/?x=1,2\n"},
        {"a raw value never spans lines", value("TEL", Kind::raw, {"1\n2"}), kV30, "TEL:1 2\n"},
    };
    for (const Case& c : cases) {
        // A null old property makes propertyText write a new line; the last argument is the line
        // break each line ends with.
        EXPECT_EQ(propertyText(c.value, nullptr, c.form, "\n"), c.text) << c.what;
    }
}

// A changed property keeps its group, its name as written and its other parameters; its
// type parameters stay as written unless other types are given.
TEST(CardProperties, RewritesAChangedPropertyInItsOwnShape) {
    // Worked cases: in 2.1 the new type words replace the bare ones and follow the other
    // parameters; a kept quoted-printable line gets CHARSET=UTF-8 in place of another set; 3.0
    // drops the ENCODING parameter and escapes instead; a tel: URI keeps its scheme, but a number
    // with ext. loses VALUE=uri.
    struct Case {
        const char* what;
        std::string old;
        PropertyValue value;
        ValueForm form;
        std::string text;
    } cases[] = {
        {"group and parameters stay", "item1.EMAIL;type=INTERNET;type=pref:a@b",
         value("EMAIL", Kind::text, {"c@d"}), kV30, "item1.EMAIL;type=INTERNET;type=pref:c@d\r\n"},
        {"the same types in another order stay as written", "TEL;TYPE=WORK,VOICE:1",
         value("TEL", Kind::raw, {"2"}, {{"VOICE", "WORK"}}), kV30, "TEL;TYPE=WORK,VOICE:2\r\n"},
        {"other types", "item2.TEL;X-A=1;TYPE=WORK,VOICE:1",
         value("TEL", Kind::raw, {"2"}, {{"CELL"}}), kV30, "item2.TEL;X-A=1;TYPE=CELL:2\r\n"},
        {"2.1 bare type words", "TEL;WORK;VOICE;X-A=1:1",
         value("TEL", Kind::raw, {"2"}, {{"HOME"}}), kV21, "TEL;X-A=1;HOME:2\r\n"},
        {"2.1 a quoted-printable line stays so", "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=41",
         value("NOTE", Kind::text, {"好"}), kV21,
         "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E5=A5=BD\r\n"},
        {"2.1 gains quoted-printable", "NOTE;LANGUAGE=zh:old", value("NOTE", Kind::text, {"好"}),
         kV21, "NOTE;LANGUAGE=zh;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E5=A5=BD\r\n"},
        {"2.1 charset of another set replaced", "NOTE;CHARSET=BIG5;ENCODING=QUOTED-PRINTABLE:x",
         value("NOTE", Kind::text, {"好"}), kV21,
         "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E5=A5=BD\r\n"},
        {"3.0 drops quoted-printable", "NOTE;ENCODING=QUOTED-PRINTABLE;LANGUAGE=en:=41",
         value("NOTE", Kind::text, {"a,b"}), kV30, "NOTE;LANGUAGE=en:a\\,b\r\n"},
        {"a tel: URI keeps its scheme", "TEL;VALUE=uri;TYPE=cell:tel:+1-555",
         value("TEL", Kind::raw, {"+1-556"}), kV40, "TEL;VALUE=uri;TYPE=cell:tel:+1-556\r\n"},
        {"a number a URI cannot hold is text", "TEL;VALUE=uri;TYPE=cell:tel:+1-555",
         value("TEL", Kind::raw, {"+1 556 ext. 2"}), kV40, "TEL;TYPE=cell:+1 556 ext. 2\r\n"},
    };
    for (const Case& c : cases) {
        const CardProperty old = only(c.old);
        // The old line ended with no break; the written one ends with the break passed in.
        EXPECT_EQ(propertyText(c.value, &old, c.form, "\r\n"), c.text) << c.what;
    }
}

// 200 bytes, 0 to 199, make 268 base64 characters, far more than fit after any head within 75
// octets, so each form must fold.
TEST(CardProperties, WritesPhotosFoldedAt75Octets) {
    std::string bytes;
    for (int i = 0; i < 200; ++i) bytes += static_cast<char>(i);
    PropertyValue photo = value("PHOTO", Kind::binary, {bytes});
    photo.mime = "image/jpeg";
    const std::string base64 = encodeBase64(bytes);
    struct Case {
        ValueForm form;
        std::string head;
        bool blankLineAfter;
    } cases[] = {
        {kV21, "PHOTO;ENCODING=BASE64;TYPE=JPEG:", true},
        {kV30, "PHOTO;ENCODING=b;TYPE=JPEG:", false},
        {kV40, "PHOTO:data:image/jpeg;base64,", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.head);
        const std::string text = propertyText(photo, nullptr, c.form, "\r\n");
        // Every line at most 75 octets; unfolded, the line is the head and the picture.
        std::string unfolded;
        std::size_t start = 0;
        // The text ends with \r\n, so each search, the last included, finds a break.
        while (start < text.size()) {
            const std::size_t end = text.find("\r\n", start);
            const std::string_view line = std::string_view(text).substr(start, end - start);
            EXPECT_LE(line.size(), 75u);
            unfolded += start == 0 || line.empty() ? line : line.substr(1);
            start = end + 2;
        }
        EXPECT_EQ(unfolded, c.head + base64);
        // Only 2.1 ends the photo with a blank line, matching the reading rule in
        // ReadsLogicalLines that 2.1 base64 lines without indent run until a blank line.
        EXPECT_EQ(text.ends_with("\r\n\r\n"), c.blankLineAfter);
        // The folded text read back through parseProperties and binaryValue gives the same bytes
        // and MIME type in every form.
        const std::optional<BinaryValue> read = binaryValue(only(text));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->bytes, bytes);
        EXPECT_EQ(read->mime, "image/jpeg");
    }
}

// Lengths 0 to 3 cover base64 with no, two and one padding characters, and the last input holds a
// NUL and 0xFF; decoding skips blanks and line breaks but gives nullopt for a character outside
// the alphabet. Quoted-printable keeps inner spaces and tabs but writes =, a trailing space and
// UTF-8 bytes as =XX, and decoding gives back even CR LF.
TEST(CardProperties, EncodingsGoBothWays) {
    for (std::string bytes : {std::string(), std::string("a"), std::string("ab"),
                              std::string("abc"), std::string("\0\xFF\x10 x", 5)}) {
        EXPECT_EQ(decodeBase64(encodeBase64(bytes)), bytes);
    }
    EXPECT_EQ(encodeBase64("Man"), "TWFu");
    EXPECT_EQ(encodeBase64("Ma"), "TWE=");
    EXPECT_EQ(decodeBase64(" TW\nFu "), "Man");
    EXPECT_EQ(decodeBase64("TW*u"), std::nullopt);
    EXPECT_EQ(encodeQuotedPrintable("a=b \t好 "), "a=3Db \t=E5=A5=BD=20");
    EXPECT_EQ(decodeQuotedPrintableValue(encodeQuotedPrintable("x\r\n= 王 ")), "x\r\n= 王 ");
}

// Edits on a card: the one property changes, every other byte stays.
TEST(CardPropertyEdits, TouchOnlyTheirProperty) {
    // Property indexes: 0 VERSION, 1 FN, 2 the item1 EMAIL, 3 its X-ABLabel, 4 the TEL folded over
    // two lines, 5 X-UNKNOWN.
    const std::string card =
        "\r\nVERSION:3.0\r\nFN:Ann\r\nitem1.EMAIL;type=INTERNET:a@b\r\nitem1.X-ABLabel:Other\r\n"
        "TEL;TYPE=CELL:1\r\n folded\r\nX-UNKNOWN;A=1:keep me\r\nEND:VCARD\r\n";
    struct Case {
        const char* what;
        int set;     // property index replaced, -1: none
        int remove;  // property index removed, -1: none
        // An empty name means nothing is added.
        PropertyValue add;
        std::string text;
    } cases[] = {
        {"replace a folded number",
         4,
         -1,
         {},
         "\r\nVERSION:3.0\r\nFN:Ann\r\nitem1.EMAIL;type=INTERNET:a@b\r\nitem1.X-ABLabel:Other\r\n"
         "TEL;TYPE=CELL:2\r\nX-UNKNOWN;A=1:keep me\r\nEND:VCARD\r\n"},
        {"remove the e-mail",
         -1,
         2,
         {},
         "\r\nVERSION:3.0\r\nFN:Ann\r\nitem1.X-ABLabel:Other\r\n"
         "TEL;TYPE=CELL:1\r\n folded\r\nX-UNKNOWN;A=1:keep me\r\nEND:VCARD\r\n"},
        {"an e-mail goes after the last one and the lines of its group", -1, -1,
         value("EMAIL", Kind::text, {"c@d"}, {{"WORK"}}),
         "\r\nVERSION:3.0\r\nFN:Ann\r\nitem1.EMAIL;type=INTERNET:a@b\r\nitem1.X-ABLabel:Other\r\n"
         "EMAIL;TYPE=WORK:c@d\r\nTEL;TYPE=CELL:1\r\n folded\r\nX-UNKNOWN;A=1:keep me\r\n"
         "END:VCARD\r\n"},
        {"a new kind goes before END:VCARD", -1, -1, value("URL", Kind::raw, {"http://x"}),
         "\r\nVERSION:3.0\r\nFN:Ann\r\nitem1.EMAIL;type=INTERNET:a@b\r\nitem1.X-ABLabel:Other\r\n"
         "TEL;TYPE=CELL:1\r\n folded\r\nX-UNKNOWN;A=1:keep me\r\nURL:http://x\r\nEND:VCARD\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case edits a fresh copy of the same card.
        Svcard edited(card);
        if (c.set >= 0) {
            // The TEL value gives no types, so the rewritten line keeps TYPE=CELL; replacing it
            // takes its folded second line too.
            EXPECT_TRUE(edited.setProperty(static_cast<std::size_t>(c.set),
                                           value("TEL", Kind::raw, {"2"})));
        }
        if (c.remove >= 0) {
            // Removing the EMAIL leaves its group's X-ABLabel line in place.
            EXPECT_TRUE(edited.removeProperty(static_cast<std::size_t>(c.remove)));
        }
        if (!c.add.name.empty()) {
            EXPECT_TRUE(edited.addProperty(c.add));
        }
        EXPECT_EQ(edited.rawText(), c.text);
    }
}

TEST(CardPropertyEdits, EdgesOfTheCard) {
    // A property ending the text without a line break keeps having none.
    Svcard last("\nVERSION:3.0\nNOTE:old");
    // Index 1 is NOTE, VERSION being 0.
    ASSERT_TRUE(last.setProperty(1, value("NOTE", Kind::text, {"new"})));
    EXPECT_EQ(last.rawText(), "\nVERSION:3.0\nNOTE:new");
    // Added after it, the new line starts a line of its own.
    ASSERT_TRUE(last.addProperty(value("NOTE", Kind::text, {"two"})));
    EXPECT_EQ(last.rawText(), "\nVERSION:3.0\nNOTE:new\nNOTE:two");
    // A card cut off before its END line gets one with the first new kind of line.
    Svcard cut("\nVERSION:3.0\nFN:x");
    // END:VCARD is added after the new line and, like the last line before it, without a line
    // break.
    ASSERT_TRUE(cut.addProperty(value("TITLE", Kind::text, {"Boss"})));
    EXPECT_EQ(cut.rawText(), "\nVERSION:3.0\nFN:x\nTITLE:Boss\nEND:VCARD");
    // An empty value adds nothing and removes what it replaces; indexes outside do nothing.
    Svcard card("\nVERSION:3.0\nTITLE:Boss\nEND:VCARD\n");
    // A value of only a space counts as empty, so nothing is added and false comes back.
    EXPECT_FALSE(card.addProperty(value("NOTE", Kind::text, {" "})));
    EXPECT_FALSE(card.setProperty(5, value("NOTE", Kind::text, {"x"})));
    EXPECT_FALSE(card.removeProperty(5));
    EXPECT_EQ(card.rawText(), "\nVERSION:3.0\nTITLE:Boss\nEND:VCARD\n");
    // Setting an empty value returns true and removes the line.
    ASSERT_TRUE(card.setProperty(1, value("TITLE", Kind::text, {""})));
    EXPECT_EQ(card.rawText(), "\nVERSION:3.0\nEND:VCARD\n");
}

}  // namespace
}  // namespace qf
