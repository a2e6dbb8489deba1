// One card as the window shows it, as the JSON line that `quillfold-convert --list` prints.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "card/card_listing.h"
#include "log.h"

namespace qf {
namespace {

// The fields a card without any of them lists after its note.
const std::string kNoMoreFields =
    R"(, "nickname": "", "emails": [], "addresses": [], "org": [], "title": "", "birthday": "", )"
    R"("urls": [], "categories": [], "photo": null})";

// cardListLine writes name, phones and note first, then the fields of kNoMoreFields; blank TEL
// lines are listed with empty numbers, a card with only N is named by its second part, the types
// come out upper-case and sorted (VOICE,TEXTPHONE lists TEXT, TEXTPHONE, VOICE), and a byte that
// is not UTF-8 becomes U+FFFD.
TEST(CardListing, WritesNamePhonesAndNote) {
    struct Case {
        const char* name;
        std::string text;
        std::string line;
    } cases[] = {
        {"blank card",
         "\nVERSION:2.1\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;;;\n"
         "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:\nTEL;CELL:\nTEL;WORK:\nTEL;HOME:\nEND:"
         "VCARD\n",
         R"({"name": "", "phones": [{"number": "", "types": ["CELL"]}, )"
         R"({"number": "", "types": ["WORK"]}, {"number": "", "types": ["HOME"]}], "note": "")" +
             kNoMoreFields},
        {"numbers, types, an escaped note",
         "\nVERSION:3.0\nN:;Doe\\, Jr.;;;\nTEL;TYPE=CELL:555-0100\nTEL;TYPE=VOICE,TEXTPHONE:1 2\n"
         "NOTE:say \"hi\"\\nback\\\\slash\nEND:VCARD\n",
         R"({"name": "Doe, Jr.", "phones": [{"number": "555-0100", "types": ["CELL"]}, )"
         R"({"number": "1 2", "types": ["TEXT", "TEXTPHONE", "VOICE"]}], )"
         R"("note": "say \"hi\"\nback\\slash")" +
             kNoMoreFields},
        {"named by FN, number written as text in 4.0",
         "\nVERSION:4.0\nFN:최유림\nTEL;TYPE=cell:+1 555 0100\nEND:VCARD\n",
         R"({"name": "최유림", "phones": [{"number": "+1 555 0100", "types": ["CELL"]}], "note": "")" +
             kNoMoreFields},
        {"quoted-printable note",
         "\nVERSION:2.1\nN:;Ann;;;\nTEL:1\nNOTE;ENCODING=QUOTED-PRINTABLE:=E4=BD=A0=0A=E5=A5=BD\n"
         "END:VCARD\n",
         R"({"name": "Ann", "phones": [{"number": "1", "types": []}], "note": "你\n好")" +
             kNoMoreFields},
        // A card without telephone line lists none (and gains none by being read).
        {"no telephone line", "\nVERSION:3.0\nN:;Ann;;;\nEND:VCARD\n",
         R"({"name": "Ann", "phones": [], "note": "")" + kNoMoreFields},
        {"no END line", "\nVERSION:3.0\nN:;Ann;;;\n",
         R"({"name": "Ann", "phones": [], "note": "")" + kNoMoreFields},
        {"not UTF-8", "\nVERSION:3.0\nN:;A\xFF;;;\nTEL:1\nEND:VCARD\n",
         "{\"name\": \"A\uFFFD\", \"phones\": [{\"number\": \"1\", \"types\": []}], \"note\": "
         "\"\"" +
             kNoMoreFields},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log::Capture quiet;
        const Svcard card(c.text);
        // The text is taken before listing so the check below can show that listing, even of a
        // card without telephone or END line, changes nothing in it.
        const std::string before = card.rawText();
        const std::string line = cardListLine(card);
        EXPECT_EQ(line, c.line);
        // The note's line breaks must come out escaped as \n, so each card stays on one line and
        // that line parses as JSON.
        EXPECT_EQ(line.find('\n'), std::string::npos);
        EXPECT_TRUE(nlohmann::json::accept(line));
        // Listing adds no line that a save would write.
        EXPECT_EQ(card.rawText(), before);
    }
}

}  // namespace
}  // namespace qf
