// Deciding the encoding of files and making vCard text UTF-8 before its cards are built.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "../support/encode_text.h"
#include "../support/whole_file.h"
#include "document/contacts_file.h"
#include "document/my_home_page_state.h"
#include "document/save_text.h"
#include "log.h"
#include "platform/file_io.h"
#include "text_encoding/text_decoding.h"
#include "text_encoding/utf8.h"
#include "text_encoding/vcard_text.h"

namespace qf {
namespace {

namespace fs = std::filesystem;

std::string fixture(std::string_view name) {
    const fs::path path = fs::path(QUILLFOLD_TEST_DATA_DIR) / "encoding" / name;
    EXPECT_TRUE(fs::exists(path)) << path;
    return testing::readWholeFile(path);
}

// The text the save button writes after the window opened these decoded bytes.
std::string savedText(const std::string& text) {
    log::Capture quiet;
    MyHomePageState doc;
    doc.openText(text, "file.vcf");
    return buildOutputText(doc.cards);
}

struct Twin {
    const char* legacy;
    const char* utf8;
    const char* encoding;  // what the decision names
};

// Each file in a legacy encoding opens as the same text as its UTF-8 twin and saves as the
// twin saves: 8-bit values transcoded, quoted-printable values decoded, converted and encoded
// again, every converted value's CHARSET saying UTF-8.
TEST(VcardTextTest, LegacyFilesSaveAsTheirUtf8Twins) {
    const Twin twins[] = {
        {"big5_8bit.vcf", "big5_8bit_utf8.vcf", "BIG5"},
        {"big5_qp.vcf", "big5_qp_utf8.vcf", "UTF-8"},
        {"gbk_8bit.vcf", "gbk_8bit_utf8.vcf", "GBK"},
        {"gbk_qp.vcf", "gbk_qp_utf8.vcf", "UTF-8"},
        {"sjis_8bit.vcf", "sjis_8bit_utf8.vcf", "SHIFT_JIS"},
        {"sjis_qp.vcf", "sjis_qp_utf8.vcf", "UTF-8"},
        {"utf8_with_big5_qp.vcf", "utf8_with_big5_qp_utf8.vcf", "UTF-8"},
        {"cp1251.vcf", "cp1251_utf8.vcf", "WINDOWS-1251"},
        {"cp1252.vcf", "cp1252_utf8.vcf", "WINDOWS-1252"},
        {"utf16le_bom.vcf", "utf16_utf8.vcf", "UTF-16LE"},
        {"utf16le.vcf", "utf16_utf8.vcf", "UTF-16LE"},
        {"utf16be_bom.vcf", "utf16_utf8.vcf", "UTF-16BE"},
        {"utf16be.vcf", "utf16_utf8.vcf", "UTF-16BE"},
        {"fold_splits_char.vcf", "fold_splits_char_utf8.vcf", "UTF-8"},
    };
    for (const Twin& twin : twins) {
        SCOPED_TRACE(twin.legacy);
        const DecodedText legacy = decodeVcardText(fixture(twin.legacy));
        ASSERT_TRUE(legacy.ok) << legacy.message;
        EXPECT_EQ(legacy.encoding, twin.encoding);
        const std::string utf8 = fixture(twin.utf8);
        EXPECT_EQ(legacy.text, utf8);
        EXPECT_EQ(savedText(legacy.text), savedText(utf8));
    }
}

TEST(VcardTextTest, ConvertedValuesSayUtf8AndQuotedPrintableUsesUpperCaseDigits) {
    const std::string big5Name =
        "N;CHARSET=BIG5;ENCODING=QUOTED-PRINTABLE:=A4=FD;=A4=70=A9=FA;;;\r\n";
    EXPECT_EQ(rewriteValuesAsUtf8(big5Name, "UTF-8"),
              "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E7=8E=8B;=E5=B0=8F=E6=98=8E;;;\r\n");
    // Soft line breaks are joined; the parameter keeps how it was written.
    EXPECT_EQ(rewriteValuesAsUtf8("NOTE;charset=shift_jis;QUOTED-PRINTABLE:=83=81=\n=83=82\nX:1\n",
                                  "UTF-8"),
              "NOTE;charset=UTF-8;QUOTED-PRINTABLE:=E3=83=A1=E3=83=A2\nX:1\n");
    // In a converted file a value that declares no character set gets one; 8-bit values with a
    // declared one were converted with the file and now say UTF-8.
    EXPECT_EQ(
        rewriteValuesAsUtf8("N;ENCODING=QUOTED-PRINTABLE:=B2=E2\nFN;CHARSET=GBK:\xE6\xB5\x8B\n",
                            "GBK"),
        "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E6=B5=8B\nFN;CHARSET=UTF-8:\xE6\xB5\x8B\n");
    // Values that cannot be converted, base64 values and UTF-8 values stay as they are.
    for (const std::string line :
         {"N;CHARSET=BIG5;ENCODING=QUOTED-PRINTABLE:=FF=FF\n",
          "N;CHARSET=NO-SUCH-SET;ENCODING=QUOTED-PRINTABLE:=A4=FD\n",
          "PHOTO;CHARSET=BIG5;ENCODING=BASE64:AAAA\n",
          "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E7=8E=8B\n", "no colon here\n"}) {
        EXPECT_EQ(rewriteValuesAsUtf8(line, "UTF-8"), line);
    }
}

// A UTF-8 file that declares no other character set comes back as its very bytes, so that it
// opens and saves exactly as before; the real files in UTF-8 are the check.
TEST(VcardTextTest, Utf8CorpusFilesComeBackUnchanged) {
    const fs::path corpus = fs::path(QUILLFOLD_CORPUS_DIR) / "vcf";
    int utf8Files = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        std::string bytes = testing::readWholeFile(entry.path());
        if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
        if (!isValidUtf8(bytes) || bytes.substr(0, 64).find('\0') != std::string::npos) continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++utf8Files;
        const DecodedText decoded = decodeVcardText(testing::readWholeFile(entry.path()));
        ASSERT_TRUE(decoded.ok);
        EXPECT_EQ(decoded.encoding, "UTF-8");
        EXPECT_EQ(decoded.text, bytes);
    }
    EXPECT_GT(utf8Files, 0);
}

// The pass that validates UTF-8 finds a declared character set at any position, whether the
// "T=" falls inside a block of bytes read together or across two of them, in any case.
TEST(VcardTextTest, DeclaredCharsetIsFoundAtEveryOffset) {
    for (const std::string head : {"N;CHARSET=BIG5", "N;charset=big5", "N;Charset=Big5"}) {
        for (std::size_t pad = 0; pad < 40; ++pad) {
            SCOPED_TRACE(head + " after " + std::to_string(pad) + " bytes");
            const std::string text = "BEGIN:VCARD\n" + std::string(pad, 'x') + "\n" + head +
                                     ";ENCODING=QUOTED-PRINTABLE:=A4=FD;;;;\nEND:VCARD\n";
            const DecodedText decoded = decodeVcardText(text);
            ASSERT_TRUE(decoded.ok);
            EXPECT_NE(decoded.text.find("=UTF-8;ENCODING=QUOTED-PRINTABLE:=E7=8E=8B;;;;\n"),
                      std::string::npos)
                << decoded.text;
        }
    }
    // With a byte beyond ASCII just before, too.
    const DecodedText after =
        decodeVcardText("NOTE:\xC3\xA9\nN;CHARSET=BIG5;ENCODING=QUOTED-PRINTABLE:=A4=FD\n");
    EXPECT_EQ(after.text, "NOTE:\xC3\xA9\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E7=8E=8B\n");
}

TEST(VcardTextTest, FailuresSayWhy) {
    const DecodedText binary = decodeVcardText(fixture("not_a_vcard.vcf"));
    EXPECT_FALSE(binary.ok);
    EXPECT_EQ(binary.problem, DecodeProblem::wrongContent);

    // Three Big5 characters pass for Latin symbols with the detector: ask, Big5 first, and
    // keep the bytes for the second decoding.
    const std::string shortBig5 = fixture("big5_short_undeclared.vcf");
    DecodedText undecided = decodeVcardText(shortBig5);
    EXPECT_FALSE(undecided.ok);
    EXPECT_EQ(undecided.problem, DecodeProblem::undecided);
    ASSERT_FALSE(undecided.candidates.empty());
    EXPECT_EQ(undecided.candidates.front(), "BIG5");
    EXPECT_EQ(undecided.text, shortBig5);
    EXPECT_EQ(previewNames(undecided.text, "BIG5", 3), std::vector<std::string>{"王小明"});

    const DecodedText forced = decodeVcardText(std::move(undecided.text), "big5");
    ASSERT_TRUE(forced.ok) << forced.message;
    EXPECT_NE(forced.text.find("N:;王小明;;;"), std::string::npos);

    EXPECT_EQ(decodeVcardText(shortBig5, "NO-SUCH-ENCODING").problem,
              DecodeProblem::unknownEncodingName);
    EXPECT_EQ(decodeVcardText(shortBig5, "UTF-8").problem, DecodeProblem::invalidForEncoding);
}

TEST(TextDecodingTest, DecisionOrder) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> declared;
        const char* encoding;
        const char* text;
    };
    const Case cases[] = {
        {"UTF-8 with mark", "\xEF\xBB\xBFname,\xE7\x8E\x8B", {}, "UTF-8", "name,\xE7\x8E\x8B"},
        {"UTF-8 beats a declaration", "caf\xC3\xA9", {"WINDOWS-1252"}, "UTF-8", "caf\xC3\xA9"},
        {"UTF-16LE mark", std::string("\xFF\xFEO\0K\0", 6), {}, "UTF-16LE", "OK"},
        {"UTF-16BE mark", std::string("\xFE\xFF\0O\0K", 6), {}, "UTF-16BE", "OK"},
        {"UTF-16LE by zero bytes", std::string("a\0,\0b\0", 6), {}, "UTF-16LE", "a,b"},
        {"the declared encoding", "\xA4\xFD", {"BIG5"}, "BIG5", "\xE7\x8E\x8B"},
        {"a declaration that does not fit is passed over",
         "\xA4\xFD",
         {"ISO-2022-JP", "BIG5"},
         "BIG5",
         "\xE7\x8E\x8B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DecodedText decoded = decodeToUtf8(c.bytes, {}, c.declared);
        ASSERT_TRUE(decoded.ok) << decoded.message;
        EXPECT_EQ(decoded.encoding, c.encoding);
        EXPECT_EQ(decoded.text, c.text);
    }
}

TEST(TextDecodingTest, ForcedEncodingAndNames) {
    EXPECT_EQ(decodeToUtf8("\x82\xA0", "shift_jis").text, "\xE3\x81\x82");
    // Shift_JIS reads as Windows does: the backslash stays a backslash.
    EXPECT_EQ(decodeToUtf8("a\\b", "SHIFT_JIS").text, "a\\b");
    EXPECT_EQ(decodeToUtf8("\xEF\xBB\xBFok", "utf8").text, "ok");
    EXPECT_EQ(decodeToUtf8("x", "NOPE").problem, DecodeProblem::unknownEncodingName);
    EXPECT_EQ(decodeToUtf8("\xFF", "UTF-8").problem, DecodeProblem::invalidForEncoding);
    EXPECT_EQ(normalEncodingName(" \"shift_jis\" "), "SHIFT_JIS");
    EXPECT_TRUE(isUtf8Name("utf8"));
    EXPECT_TRUE(isUtf8Name("us-ascii"));
    EXPECT_FALSE(isUtf8Name("BIG5"));
    EXPECT_TRUE(isKnownEncoding("gb2312"));
    EXPECT_FALSE(isKnownEncoding(""));
}

TEST(TextDecodingTest, LongerLegacyTextIsDecidedByTheDetector) {
    const DecodedText russian = decodeToUtf8(fixture("cp1251.vcf"));
    ASSERT_TRUE(russian.ok) << russian.message;
    EXPECT_EQ(russian.encoding, "WINDOWS-1251");
    EXPECT_EQ(russian.text, fixture("cp1251_utf8.vcf"));
}

// The UTF-8 check of a large file runs in shares cut after line feeds: whatever the number of
// shares, it must say what one pass over the whole text says, for a fault or a CHARSET in any
// share, at a share's edge or in a text with no line feed at all.
TEST(Utf8CheckInShares, AgreesWithOnePassForEveryNumberOfShares) {
    const std::string line = "N;CHARSET=UTF-8:\xE7\x8E\x8B;\xE5\xB0\x8F\xE6\x98\x8E\n";
    std::string lines;
    for (int i = 0; i < 40; ++i) lines += line;
    struct Case {
        const char* what;
        std::string text;
        bool valid;
        bool other;
    } cases[] = {
        {"valid throughout", lines, true, false},
        {"no line feed", std::string(200, 'x') + "\xE7\x8E\x8B", true, false},
        {"empty", "", true, false},
        {"a stray byte in the last line", lines + "NOTE:\xFF\n", false, false},
        {"a character cut by a line feed", lines + "NOTE:\xE7\x8E\n\x8B\n" + lines, false, false},
        {"a character cut at the end", lines + "\xE7\x8E", false, false},
        {"another charset in the last line", lines + "NOTE;CHARSET=BIG5:x\n", true, true},
        {"another charset in the first line", "FN;charset=Shift_JIS:x\n" + lines, true, true},
        {"another charset after an empty line", lines + "\nTEL;CHARSET=GBK:1", true, true},
        {"both", "FN;CHARSET=BIG5:x\n" + lines + "\xC0\x80\n", false, true},
    };
    for (const Case& c : cases) {
        for (unsigned parts = 1; parts <= 9; ++parts) {
            bool other = false;
            const bool valid = isValidUtf8NotingCharsets(c.text, other, parts);
            EXPECT_EQ(valid, c.valid) << c.what << ", " << parts << " shares";
            // The CHARSET search is only meaningful for text that is valid.
            if (c.valid) {
                EXPECT_EQ(other, c.other) << c.what << ", " << parts << " shares";
            }
        }
    }
}

// Conversion runs a block at a time: a text far longer than one block, and one whose
// encoding shifts in and out, come out whole.
TEST(ConvertToUtf8, LongTextsAndShiftedTextsComeOutWhole) {
    std::string utf8;
    for (int i = 0; i < 20000; ++i) {
        utf8 += "N:\xE7\x8E\x8B;\xE5\xB0\x8F\xE6\x98\x8E" + std::to_string(i) + "\n";
    }
    struct Case {
        const char* encoding;
        std::string bytes;
        std::string expected;
    } cases[] = {
        {"GB18030", testing_support::encodeFromUtf8(utf8, "GB18030"), utf8},
        {"UTF-16LE", testing_support::utf16FromUtf8(utf8, false), utf8},
        {"ISO-2022-JP", "\x1B$B$3$s$K$A$O\x1B(B",
         "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF"},
    };
    for (const Case& c : cases) {
        std::string out;
        ASSERT_TRUE(convertToUtf8(c.bytes, c.encoding, out)) << c.encoding;
        EXPECT_EQ(out, c.expected) << c.encoding;
    }
}

}  // namespace
}  // namespace qf
