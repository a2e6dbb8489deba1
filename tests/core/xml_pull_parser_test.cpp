#include "spreadsheet/xml_pull_parser.h"

#include <gtest/gtest.h>

#include <string>

namespace qf::xlsx {
namespace {

// The events of a text in a compact form: <name depth attr=value> for a start, </name depth>
// for an end, [text] for character data.
std::string events(std::string_view xml, std::string_view attributeName = "a") {
    XmlPullParser parser(xml);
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
        }
    }
}

TEST(XmlPullParser, DeepNestingFails) {
    std::string xml;
    for (int i = 0; i < 1000; ++i) xml += "<a>";
    EXPECT_THROW(events(xml), XmlError);
}

}  // namespace
}  // namespace qf::xlsx
