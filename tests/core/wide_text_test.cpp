/*
 * Checks the conversions between UTF-8 and UTF-16. Each case must convert both ways to its pair.
 * Invalid UTF-8 must be refused with the output emptied. UTF-16 surrogates without a partner must
 * become the replacement character instead of failing.
 */
#include "platform/wide_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qf {
namespace {

TEST(WideText, RoundTripsEveryLengthOfSequence) {
    struct Case {
        const char* what;
        std::string utf8;
        std::u16string utf16;
    };
    // Each case holds the same text in both forms. The edges case lists the first two-byte code
    // point and the last code point of each UTF-8 length. The nul case passes explicit lengths so
    // that the embedded zero is kept.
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
        SCOPED_TRACE(c.what);
        std::u16string wide;
        ASSERT_TRUE(utf8ToUtf16(c.utf8, wide));
        EXPECT_EQ(wide, c.utf16);
        EXPECT_EQ(utf16ToUtf8(c.utf16), c.utf8);
    }
}

TEST(WideText, InvalidUtf8IsRefused) {
    for (const std::string bad : {"caf\xE9", "\xED\xA0\x80", "\xC0\xAF", "\xF0\x9F\x98"}) {
        // Seeded with text so that the emptiness check shows a refusal also clears what was there.
        std::u16string wide = u"left over";
        EXPECT_FALSE(utf8ToUtf16(bad, wide)) << ::testing::PrintToString(bad);
        EXPECT_TRUE(wide.empty());
    }
}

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
