// The card rules a CardDAV address book needs: a card's UID, its resource name, its text as a
// server stores it, and "the same card" compared as cards rather than bytes.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "card/simple_vcard_parser.h"
#include "carddav/card_identity.h"

namespace qf::carddav {
namespace {

// Two card texts and whether sameCard should treat them as one card.
struct SameCase {
    const char* name;
    std::string a;
    std::string b;
    bool same;
};

// Line ends, folding, the BEGIN marker, blank lines and anything after END:VCARD do not count.
// Values, their case, line order and the number of lines do count.
TEST(CardIdentity, SameCardLeavesLineEndsFoldingAndMarkersAside) {
    const SameCase cases[] = {
        {"document piece and server text", "\nVERSION:3.0\nFN:Ann Lee\nTEL:0912\nEND:VCARD\n\n",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\nTEL:0912\r\nEND:VCARD\r\n", true},
        {"folded line", "VERSION:3.0\r\nNOTE:a long\r\n  note\r\nEND:VCARD\r\n",
         "VERSION:3.0\nNOTE:a long note\nEND:VCARD\n", true},
        {"folded with a tab", "NOTE:ab\n\tcd\nEND:VCARD\n", "NOTE:abcd\nEND:VCARD\n", true},
        {"lone CR line ends", "VERSION:3.0\rFN:A\rEND:VCARD\r", "VERSION:3.0\nFN:A\nEND:VCARD\n",
         true},
        {"what follows END is not the card", "FN:A\nEND:VCARD\ngarbage\n", "FN:A\nEND:VCARD\n",
         true},
        {"another value", "FN:Ann Lee\nEND:VCARD\n", "FN:Ann Li\nEND:VCARD\n", false},
        {"case of a value", "FN:ann\nEND:VCARD\n", "FN:Ann\nEND:VCARD\n", false},
        {"another line order", "FN:A\nTEL:1\nEND:VCARD\n", "TEL:1\nFN:A\nEND:VCARD\n", false},
        {"a line more", "FN:A\nEND:VCARD\n", "FN:A\nNOTE:x\nEND:VCARD\n", false},
    };
    // Each pair is checked in both orders, so these cases also hold sameCard to being symmetric.
    for (const SameCase& c : cases) {
        EXPECT_EQ(sameCard(c.a, c.b), c.same) << c.name;
        EXPECT_EQ(sameCard(c.b, c.a), c.same) << c.name;
    }
}

// The property name matches in any case and may carry a group prefix and parameters. The value is
// unfolded and trimmed. An empty UID is skipped in favour of a later one. Names that only contain
// "UID", text after END, and empty input give nullopt.
TEST(CardIdentity, UidIsReadAsAProperty) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"\nVERSION:3.0\nUID:abc-1\nEND:VCARD\n", "abc-1"},
        {"BEGIN:VCARD\r\nitem1.UID;VALUE=text:urn:uuid:42\r\nEND:VCARD\r\n", "urn:uuid:42"},
        {"uid: spaced \nEND:VCARD\n", "spaced"},
        {"UID:a-very-long-\r\n identifier\r\nEND:VCARD\r\n", "a-very-long-identifier"},
        {"UID:\nUID:second\nEND:VCARD\n", "second"},
        {"UID:\nEND:VCARD\n", std::nullopt},
        {"X-UID:1\nUIDX:2\nNOTE:UID:3\nEND:VCARD\n", std::nullopt},
        {"FN:A\nEND:VCARD\nUID:after-the-end\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, uid] : cases) EXPECT_EQ(uidOf(text), uid) << text;
}

TEST(CardIdentity, AddedUidGoesBeforeTheEndLine) {
    Svcard card(std::string("\nVERSION:3.0\nFN:Ann\nEND:VCARD\n"));
    addUid(card, "new-1");
    // The first "UID:" in the text must be the added line, directly before END:VCARD.
    EXPECT_EQ(card.rawText().find("UID:new-1\nEND:VCARD"), card.rawText().find("UID:"))
        << card.rawText();
    EXPECT_NE(card.rawText().find("UID:new-1\nEND:VCARD"), std::string::npos) << card.rawText();
    EXPECT_EQ(uidOf(card.rawText()), "new-1");
}

// The BEGIN marker is added, line ends become CR LF, blank lines are dropped, folded lines are
// kept as they are, a missing END line is added, and anything after END is cut.
TEST(CardIdentity, ServerTextHasItsMarkerAndCrLf) {
    const std::pair<std::string, std::string> cases[] = {
        {"\nVERSION:3.0\nFN:Ann\n\nEND:VCARD\n\n",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\nEND:VCARD\r\n"},
        {"BEGIN:VCARD\r\nFN:A\r\n long\r\nEND:VCARD\r\n",
         "BEGIN:VCARD\r\nFN:A\r\n long\r\nEND:VCARD\r\n"},
        {"\nFN:no end line", "BEGIN:VCARD\r\nFN:no end line\r\nEND:VCARD\r\n"},
        {"\nFN:A\nEND:VCARD\nnot part of it\n", "BEGIN:VCARD\r\nFN:A\r\nEND:VCARD\r\n"},
    };
    for (const auto& [piece, text] : cases) {
        EXPECT_EQ(serverCardText(piece), text);
        // A piece without an END line gains one in server form, so sameCard is checked only for
        // pieces that already end properly.
        if (piece.find("END:VCARD") != std::string::npos) {
            EXPECT_TRUE(sameCard(serverCardText(piece), piece));
        }
    }
}

// Bytes outside letters, digits and "-._~" become upper-case %XX, and ".vcf" is appended. An empty
// UID gives "card.vcf". ".." stays as it is, which gives "...vcf".
TEST(CardIdentity, ResourceNameKeepsOnlyUnreservedBytes) {
    const std::pair<std::string, std::string> cases[] = {
        {"abc-1_x.y~z", "abc-1_x.y~z.vcf"},
        {"a/b c", "a%2Fb%20c.vcf"},
        {"..", "...vcf"},
        {"caf\xC3\xA9", "caf%C3%A9.vcf"},
        {"urn:uuid:1?x#y", "urn%3Auuid%3A1%3Fx%23y.vcf"},
        {"", "card.vcf"},
    };
    for (const auto& [uid, name] : cases) EXPECT_EQ(resourceNameForUid(uid), name) << uid;
}

}  // namespace
}  // namespace qf::carddav
