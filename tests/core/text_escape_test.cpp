// The text escapes of vCard 3.0 and 4.0 values.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "card/text_escape.h"

namespace qf {
namespace {

// Only the exact strings "3.0" and "4.0" count. Surrounding spaces, a bare "4" and older versions
// all report no escapes, so the caller must pass the version unpadded.
TEST(TextEscape, OnlyVersionsThreeAndFourUseEscapes) {
    EXPECT_TRUE(usesTextEscapes("3.0"));
    EXPECT_TRUE(usesTextEscapes("4.0"));
    for (std::string_view version : {"2.1", "", " 3.0", "3.0 ", "4", "2.0"}) {
        EXPECT_FALSE(usesTextEscapes(version)) << version;
    }
}

TEST(TextEscape, UnescapesTheFourEscapes) {
    struct Case {
        std::string value;
        std::string text;
    } cases[] = {
        {"plain text", "plain text"},
        {"", ""},
        {"line one\\nline two", "line one\nline two"},
        {"upper\\Ncase", "upper\ncase"},
        {"Doe\\, Jr.", "Doe, Jr."},
        {"a\\;b", "a;b"},
        {"back\\\\slash", "back\\slash"},
        // An escaped backslash before an n is a backslash and an n, not a line break.
        {"c:\\\\new", "c:\\new"},
        // Unknown escapes and a backslash at the end stay as written.
        {"\\\"quoted\\\" \\t", "\\\"quoted\\\" \\t"},
        {"ends in\\", "ends in\\"},
        {"\\n\\n", "\n\n"},
        {"unescaped, comma; kept", "unescaped, comma; kept"},
    };
    for (const Case& c : cases) EXPECT_EQ(unescapeText(c.value), c.text) << c.value;
    // The optional second argument replaces every line-break escape; here "Ann\\nLee\\NX" becomes
    // "Ann Lee X".
    EXPECT_EQ(unescapeText("Ann\\nLee\\NX", " "), "Ann Lee X");
}

// Escaping turns CR LF, a lone CR and a lone LF each into \n. Text holding a CR therefore cannot
// come back unchanged, which is why the read-back check skips it.
TEST(TextEscape, EscapesAndReadsBack) {
    struct Case {
        std::string text;
        std::string value;
    } cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"a, b; c\\d", "a\\, b\\; c\\\\d"},
        {"one\ntwo", "one\\ntwo"},
        {"crlf\r\nand cr\rand lf\n", "crlf\\nand cr\\nand lf\\n"},
        {"c:\\new", "c:\\\\new"},
        {"王小明, 先生", "王小明\\, 先生"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(escapeText(c.text), c.value) << c.text;
        if (c.text.find('\r') == std::string::npos) {
            EXPECT_EQ(unescapeText(c.value), c.text) << c.value;
        }
    }
}

// Pieces keep their escapes as written. A semicolon after an escaped backslash still splits, and k
// unescaped semicolons give k+1 pieces, so "" gives one empty piece.
TEST(TextEscape, SplitsAtUnescapedSemicolons) {
    struct Case {
        std::string value;
        std::vector<std::string_view> pieces;
    } cases[] = {
        {"", {""}},
        {"a", {"a"}},
        {";;", {"", "", ""}},
        {"Doe;John;;;", {"Doe", "John", "", "", ""}},
        {"a\\;b;c", {"a\\;b", "c"}},
        {"a\\\\;b", {"a\\\\", "b"}},
        {"a\\,b;c\\", {"a\\,b", "c\\"}},
    };
    for (const Case& c : cases) EXPECT_EQ(splitEscapedPieces(c.value), c.pieces) << c.value;
}

}  // namespace
}  // namespace qf
