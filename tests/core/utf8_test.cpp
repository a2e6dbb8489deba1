/*
 * These tests check a UTF-8 validator against well-formed text and against each kind of malformed
 * sequence: lone continuation bytes, overlong forms, surrogates, values above U+10FFFF, impossible
 * lead bytes and sequences cut short. Several inputs put multi-byte or bad bytes after runs of at
 * least eight ASCII bytes, so both a fast ASCII path and the tail after it are exercised. The
 * tests then convert UTF-8 to UTF-16 and back for every sequence length. They check that a refused
 * conversion leaves the output empty, and that unpaired surrogates come out as the replacement
 * character.
 */
#include "text_encoding/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qf {
namespace {

TEST(Utf8Validation, AcceptsWellFormedText) {
    for (const char* text :
         {"", "plain ASCII text longer than eight bytes", "caf\xC3\xA9",
          "\xE7\x8E\x8B\xE5\xB0\x8F\xE6\x98\x8E", "\xF0\x9F\x98\x80", "\xC2\x80", "\xDF\xBF",
          "\xE0\xA0\x80", "\xED\x9F\xBF", "\xEE\x80\x80", "\xF0\x90\x80\x80", "\xF4\x8F\xBF\xBF",
          "12345678\xC3\xA9"
          "12345678"}) {
        EXPECT_TRUE(isValidUtf8(text)) << ::testing::PrintToString(std::string(text));
    }
    // The length 3 is given explicitly so the embedded nul byte is kept as data rather than ending
    // the string; a nul byte counts as valid UTF-8.
    EXPECT_TRUE(isValidUtf8(std::string("a\0b", 3)));
}

TEST(Utf8Validation, RejectsMalformedSequences) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"lone continuation byte", "\x80"},
        {"overlong two-byte slash", "\xC0\xAF"},
        {"overlong two-byte C1", "\xC1\xBF"},
        {"overlong three-byte", "\xE0\x80\xAF"},
        {"overlong three-byte top", "\xE0\x9F\xBF"},
        {"overlong four-byte", "\xF0\x80\x80\xAF"},
        {"overlong four-byte top", "\xF0\x8F\xBF\xBF"},
        {"high surrogate", "\xED\xA0\x80"},
        {"low surrogate", "\xED\xBF\xBF"},
        {"above U+10FFFF", "\xF4\x90\x80\x80"},
        {"F5 lead byte", "\xF5\x80\x80\x80"},
        {"FF byte", "\xFF"},
        {"truncated two-byte at end", "ab\xC3"},
        {"truncated three-byte at end", "\xE7\x8E"},
        {"truncated four-byte at end", "\xF0\x9F\x98"},
        {"truncated sequence before ASCII",
         "\xE7\x8E"
         "abcdefgh"},
        {"second continuation missing", "\xE7\x8E\x41"},
        {"bad byte after a run of ASCII", "abcdefghijklmnop\x80"},
        {"Latin-1", "caf\xE9"},
    };
    // Each failure prints the case's label, since the raw bytes would be unreadable.
    for (const Case& c : cases) EXPECT_FALSE(isValidUtf8(c.bytes)) << c.what;
}

TEST(Utf8Validation, ATableOfTexts) {
    struct Case {
        std::string text;
        bool utf8;
    } cases[] = {
        {"", true},
        {"plain ASCII text longer than eight bytes", true},
        {"名字 é 𝄞", true},
        {"\xC0\x80", false},                     // overlong
        {"\xE0\x80\x80", false},                 // overlong
        {"\xED\xA0\x80", false},                 // a surrogate
        {"\xF4\x90\x80\x80", false},             // beyond U+10FFFF
        {"\xF5\x80\x80\x80", false},             // no lead byte
        {"\x80", false},                         // a continuation alone
        {"ab\xE5\x90", false},                   // cut short at the end
        {"abcdefghij\xFFklmnopqr", false},       // after a run of ASCII
        {"\xEF\xBF\xBF\xF0\x90\x80\x80", true},  // U+FFFF, U+10000
        {"\xE5\x90\x8D\xE5\xAD\x97\xE5\x90", false},
    };
    // Valid and invalid texts are mixed, so a validator that always returns the same answer fails.
    for (const Case& c : cases) EXPECT_EQ(isValidUtf8(c.text), c.utf8) << c.text;
}

// The four-byte case must become two UTF-16 units, a surrogate pair, and then be joined back into
// the same four bytes.
TEST(WideText, RoundTripsEveryLengthOfSequence) {
    struct Case {
        const char* what;
        std::string utf8;
        std::u16string utf16;
    };
    const std::vector<Case> cases = {
        {"empty", "", u""},
        {"ASCII with separators", "C:\\data/people.vcf", u"C:\\data/people.vcf"},
        {"two bytes", "caf\xC3\xA9", u"caf\u00E9"},
        {"three bytes", "\xE7\x8E\x8B\xE5\xB0\x8F\xE6\x98\x8E.vcf", u"\u738B\u5C0F\u660E.vcf"},
        {"four bytes: a surrogate pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"edges", "\xC2\x80\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF", u"\u0080\u07FF\uFFFF\U0010FFFF"},
        {"a nul byte", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const Case& c : cases) {
        // The trace labels every failure below with the case name.
        SCOPED_TRACE(c.what);
        std::u16string wide;
        // ASSERT ends this case on failure, so the comparisons never run on a partial result.
        ASSERT_TRUE(utf8ToUtf16(c.utf8, wide));
        EXPECT_EQ(wide, c.utf16);
        EXPECT_EQ(utf16ToUtf8(c.utf16), c.utf8);
    }
}

TEST(WideText, InvalidUtf8IsRefused) {
    for (const std::string bad : {"caf\xE9", "\xED\xA0\x80", "\xC0\xAF", "\xF0\x9F\x98"}) {
        // The output starts non-empty to prove that a refused conversion clears it rather than
        // leaving old content.
        std::u16string wide = u"left over";
        EXPECT_FALSE(utf8ToUtf16(bad, wide)) << ::testing::PrintToString(bad);
        EXPECT_TRUE(wide.empty());
    }
}

// An unpaired high or low surrogate, whether in mid-string or alone, is written as U+FFFD, three
// UTF-8 bytes. The characters around it are kept.
TEST(WideText, LoneSurrogatesBecomeReplacementCharacters) {
    // Windows names may hold them; they have no UTF-8 form.
    EXPECT_EQ(utf16ToUtf8(std::u16string(u"a") + char16_t(0xD800) + u"b"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(utf16ToUtf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
    EXPECT_EQ(utf16ToUtf8(std::u16string{char16_t(0xDBFF)}), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace qf
