#include "spreadsheet/xml_pull_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace qf::xlsx {
namespace {

// Hands a text out in pieces of at most pieceSize bytes, as a part inflated piece by piece.
class PieceSource final : public XmlSource {
  public:
    PieceSource(std::string_view text, std::size_t pieceSize) : text_(text), piece_(pieceSize) {}
    std::size_t read(char* into, std::size_t size) override {
        const std::size_t count = std::min({size, piece_, text_.size()});
        std::copy_n(text_.data(), count, into);
        text_.remove_prefix(count);
        return count;
    }

  private:
    std::string_view text_;
    std::size_t piece_;
};

// The events of a parser in a compact form: <name depth attr=value> for a start, </name depth>
// for an end, [text] for character data.
std::string eventsOf(XmlPullParser& parser, std::string_view attributeName) {
    std::string out;
    for (XmlPullParser::Event event; (event = parser.next()) != XmlPullParser::Event::end;) {
        const std::string depth = std::to_string(parser.depth());
        switch (event) {
            case XmlPullParser::Event::startElement:
                out += "<" + std::string(parser.localName()) + " " + depth;
                if (parser.hasAttribute(attributeName)) {
                    out += " " + std::string(attributeName) + "=" + parser.attribute(attributeName);
                }
                out += ">";
                break;
            case XmlPullParser::Event::endElement:
                out += "</" + std::string(parser.localName()) + " " + depth + ">";
                break;
            case XmlPullParser::Event::text:
                out += "[" + parser.text() + "]";
                break;
            case XmlPullParser::Event::end:
                break;
        }
    }
    return out;
}

std::string events(std::string_view xml, std::string_view attributeName = "a") {
    XmlPullParser parser(xml);
    return eventsOf(parser, attributeName);
}

// The same read from pieces of pieceSize bytes.
std::string streamedEvents(std::string_view xml, std::size_t pieceSize,
                           std::string_view attributeName = "a") {
    PieceSource source(xml, pieceSize);
    XmlPullParser parser(source);
    return eventsOf(parser, attributeName);
}

// The events, or "failed: " and the message of the failure.
template <class Read>
std::string outcome(Read&& read) {
    try {
        return read();
    } catch (const XmlError& e) {
        return std::string("failed: ") + e.what();
    }
}

// Sizes of piece that cut every token somewhere: inside names, references, multi-byte
// characters, "\r\n" pairs and the openings of comments and CDATA sections.
constexpr std::size_t kPieceSizes[] = {1, 2, 3, 4, 5, 7, 8, 9, 13, 64};

TEST(XmlPullParser, Events) {
    struct Case {
        const char* xml;
        const char* expected;
    } cases[] = {
        {"<r><c a=\"1\"/><c a='2'>x</c></r>", "<r 1><c 2 a=1></c 2><c 2 a=2>[x]</c 2></r 1>"},
        {"\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- note --><r/>\n", "<r 1></r 1>"},
        {"<x:r xmlns:x=\"u\"><x:c x:a=\"v\"/></x:r>", "<r 1><c 2 a=v></c 2></r 1>"},
        {"<r>a&lt;&gt;&amp;&quot;&apos;&#65;&#x4E2D;&#x1F600;b</r>", "<r 1>[a<>&\"'A中😀b]</r 1>"},
        {"<r a=\"x&amp;y\"/>", "<r 1 a=x&y></r 1>"},
        {"<r>a\r\nb\rc</r>", "<r 1>[a\nb\nc]</r 1>"},
        {"<r><![CDATA[<not markup> & \r\n]]></r>", "<r 1>[<not markup> & \n]</r 1>"},
        {"<r>  <c>  </c>  </r>", "<r 1>[  ]<c 2>[  ]</c 2>[  ]</r 1>"},
        {"<r\n  a = \"1\"\n></r >", "<r 1 a=1></r 1>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        EXPECT_EQ(events(c.xml), c.expected);
        for (const std::size_t piece : kPieceSizes) {
            EXPECT_EQ(streamedEvents(c.xml, piece), c.expected) << "pieces of " << piece;
        }
    }
}

TEST(XmlPullParser, MalformedTextFails) {
    struct Case {
        const char* xml;
        const char* message;
    } cases[] = {
        {"", "No root element"},
        {"<r><c></r>", "End tag </r> matches no open element"},
        {"<r></c>", "End tag </c> matches no open element"},
        {"<r><c>", "Unexpected end inside <c>"},
        {"<r a=\"1<2\"/>", "'<' in an attribute value"},
        {"<r a=\"1", "Unterminated attribute value"},
        {"<r a=1/>", "Unquoted attribute value"},
        {"<r a/>", "Malformed attribute"},
        {"<r/ >", "Malformed empty tag"},
        {"<r", "Unexpected end inside a tag"},
        {"<r/><s/>", "A second root element"},
        {"x<r/>", "Text outside the root"},
        {"<r>&bogus;</r>", "Unknown reference &bogus;"},
        {"<r>&amp</r>", "Unterminated reference"},
        {"<r>&#0;</r>", "Invalid character reference"},
        {"<r>&#xD800;</r>", "Invalid character reference"},
        {"<r>&#x110000;</r>", "Invalid character reference"},
        {"<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>", "Document type declarations"},
        {"<r><!-- open </r>", "Unterminated comment"},
        {"<r><![CDATA[ open</r>", "Unterminated CDATA section"},
        {"<r><? open</r>", "Unterminated processing instruction"},
        {"<>", "Malformed start tag"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        try {
            events(c.xml);
            ADD_FAILURE() << "no failure";
        } catch (const XmlError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            // Read in pieces it fails alike, at the same offset.
            for (const std::size_t piece : kPieceSizes) {
                EXPECT_EQ(outcome([&] { return streamedEvents(c.xml, piece); }),
                          std::string("failed: ") + e.what())
                    << "pieces of " << piece;
            }
        }
    }
}

// A document like a sheet, whose every kind of token a piece's end cuts somewhere: the
// events are those of the whole text, and so is the failure of a damaged copy of it.
TEST(XmlPullParser, PiecesCutInsideTokens) {
    std::string sheet = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<worksheet>";
    for (int row = 1; row <= 300; ++row) {
        sheet += "<row r=\"" + std::to_string(row) + "\"><c a=\"A" + std::to_string(row) +
                 "&amp;&#x4E2D;\" t=\"s\"><v>陳大文 é&lt;&#128512;\r\n" + std::to_string(row) +
                 "</v></c><!-- a > note --><c a='x>y'><![CDATA[<b>&\r\n]]></c><e/></row>\r\n";
    }
    sheet += "</worksheet>";
    // A text longer than the reader's piece, so that its buffer grows to hold it.
    const std::string longText = "<r a=\"1\">" + std::string(700'000, 'x') + "中&amp;</r>";
    struct Case {
        const char* name;
        std::string xml;
    } cases[] = {
        {"sheet", sheet},
        {"long text", longText},
        {"unterminated", sheet.substr(0, sheet.size() - 20)},
        {"bad reference", sheet.substr(0, 5000) + "&bogus;" + sheet.substr(5000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string whole = outcome([&] { return events(c.xml); });
        for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{4093},
                                        std::size_t{65537}, c.xml.size()}) {
            if (piece < 16 && c.xml.size() > 100'000) continue;  // one byte at a time: slow
            EXPECT_EQ(outcome([&] { return streamedEvents(c.xml, piece); }), whole)
                << "pieces of " << piece;
        }
    }
    // The references, the multi-byte characters and the line ends are decoded.
    const std::string decoded = events(sheet);
    EXPECT_NE(decoded.find("<c 3 a=A7&中><v 4>[陳大文 é<😀\n7]</v 4>"), std::string::npos);
    EXPECT_NE(decoded.find("<c 3 a=x>y>[<b>&\n]</c 3>"), std::string::npos);
}

// A failure of the source comes out of the parser as it is, after the events before it (as
// far as the parser need not look past the failure to tell them).
TEST(XmlPullParser, SourceFailurePassesThrough) {
    struct Failing final : XmlSource {
        // Cut short inside a comment: what stands before the comment is read.
        std::string_view text = "<r><c>1</c><c>2</c><!-- cut short";
        std::size_t read(char* into, std::size_t size) override {
            if (text.empty()) throw std::runtime_error("damaged");
            const std::size_t count = std::min<std::size_t>(size, 4);
            const std::size_t taken = std::min(count, text.size());
            std::copy_n(text.data(), taken, into);
            text.remove_prefix(taken);
            return taken;
        }
    } source;
    XmlPullParser parser(source);
    std::size_t texts = 0;
    try {
        for (XmlPullParser::Event event; (event = parser.next()) != XmlPullParser::Event::end;) {
            texts += event == XmlPullParser::Event::text;
        }
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "damaged");
    }
    EXPECT_EQ(texts, 2u);
}

TEST(XmlPullParser, DeepNestingFails) {
    std::string xml;
    for (int i = 0; i < 1000; ++i) xml += "<a>";
    EXPECT_THROW(events(xml), XmlError);
}

}  // namespace
}  // namespace qf::xlsx
