// Deciding the encoding of files and making vCard text UTF-8 before its cards are built.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <iconv.h>
#endif

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../support/encode_text.h"
#include "../support/whole_file.h"
#include "document/contacts_file.h"
#include "document/encoding_choice.h"
#include "document/my_home_page_state.h"
#include "document/save_text.h"
#include "l10n/l10n.h"
#include "l10n/l10n_testing.h"
#include "log.h"
#include "platform/file_io.h"
#include "text_encoding/charset.h"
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

// What a card shows: its name, note and numbers, for comparing two readings of a file.
struct Shown {
    std::string name;
    std::string note;
    std::vector<std::string> numbers;
    bool operator==(const Shown&) const = default;
};

std::vector<Shown> shownCards(const std::string& bytes) {
    log::Capture quiet;
    const DecodedText decoded = decodeVcardText(bytes);
    EXPECT_TRUE(decoded.ok) << decoded.message;
    MyHomePageState doc;
    doc.openText(decoded.text, "file.vcf");
    std::vector<Shown> shown;
    for (const auto& card : doc.cards) {
        Shown s{card->name1(), card->noteText(), {}};
        Svcard copy = *card;
        for (const TelephoneEntry& entry : copy.typedTelephone()) s.numbers.push_back(entry.number);
        shown.push_back(std::move(s));
    }
    return shown;
}

// A quoted-printable value in another character set reads, once made UTF-8, as its UTF-8 twin
// reads: padding and soft line breaks at its end included.
TEST(VcardTextTest, QuotedPrintableValuesReadAsTheirUtf8Twins) {
    struct Case {
        const char* what;
        std::string legacy;
        std::string twin;
    } cases[] = {
        {"an encoded space at the end",
         "NOTE;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:caf=E9=20\n",
         "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:caf=C3=A9=20\n"},
        {"a bare space at the end (padding)",
         "NOTE;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:caf=E9 \n",
         "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:caf=C3=A9 \n"},
        {"a soft line break before the card's end",
         "NOTE;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:caf=E9=\n",
         "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:caf=C3=A9=\n"},
        {"a soft line break before the next property",
         "N;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:;Ren=E9e=\nTEL;CELL:0912345678\n",
         "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;Ren=C3=A9e=\nTEL;CELL:0912345678\n"},
        {"a soft line break before a line of the value",
         "NOTE;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:caf=E9=\n=E9t=E9\nTEL;CELL:1\n",
         "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:caf=C3=A9=C3=A9t=C3=A9\nTEL;CELL:1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string head = "BEGIN:VCARD\nVERSION:2.1\nN:;Ann;;;\n";
        const std::string legacy =
            head + c.legacy + "END:VCARD\nBEGIN:VCARD\nN:;Bob;;;\nEND:VCARD\n";
        const std::string twin = head + c.twin + "END:VCARD\nBEGIN:VCARD\nN:;Bob;;;\nEND:VCARD\n";
        const std::vector<Shown> read = shownCards(legacy);
        EXPECT_EQ(read, shownCards(twin));
        EXPECT_EQ(read.size(), 2u);
        // The same file in a legacy encoding throughout reads alike.
        EXPECT_EQ(shownCards(testing_support::encodeFromUtf8(legacy, "CP1252")), read);
    }
}

TEST(VcardTextTest, Utf32FilesOpen) {
    const std::string text = "BEGIN:VCARD\nVERSION:3.0\nN:;王小明 😀;;;\nEND:VCARD\n";
    std::string little;
    std::string big;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? b : b & (0x3F >> (length - 1));
        for (int k = 1; k < length; ++k) c = (c << 6) | (text[i + k] & 0x3F);
        i += static_cast<std::size_t>(length);
        for (int k = 0; k < 4; ++k) little += static_cast<char>((c >> (8 * k)) & 0xFF);
        for (int k = 3; k >= 0; --k) big += static_cast<char>((c >> (8 * k)) & 0xFF);
    }
    for (const auto& [what, bytes] : {std::pair{"LE", little},
                                      {"BE", big},
                                      {"LE with mark", std::string("\xFF\xFE\0\0", 4) + little},
                                      {"BE with mark", std::string("\0\0\xFE\xFF", 4) + big}}) {
        SCOPED_TRACE(what);
        const DecodedText decoded = decodeVcardText(bytes);
        ASSERT_TRUE(decoded.ok) << decoded.message;
        EXPECT_EQ(decoded.text, text);
    }
}

TEST(VcardTextTest, DeclaredUtf16NamesNoEncodingOfTheFile) {
    // The file's bytes name UTF-16 in ASCII, so the file as a whole is in another encoding;
    // read as UTF-16 (which an even number of bytes always converts to) it would lose its
    // cards.
    for (const char* more : {"", "!"}) {
        const std::string latin =
            std::string("BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=UTF-16:;Ren\xE9") +
            "e;;;\nNOTE:Gr\xFC\xDF"
            "e aus M\xFC"
            "nchen, Gr\xFC\xDF"
            "e" +
            more + "\nEND:VCARD\n";
        SCOPED_TRACE(latin.size());
        const DecodedText decoded = decodeVcardText(latin);
        ASSERT_TRUE(decoded.ok) << decoded.message;
        EXPECT_NE(decoded.text.find("N;CHARSET=UTF-8:;Renée;;;"), std::string::npos)
            << decoded.text;
    }
}

TEST(VcardTextTest, Utf16CutShortSaysSo) {
    const std::string text = "BEGIN:VCARD\nVERSION:3.0\nN:;Ann;;;\nEND:VCARD\n";
    for (const char* encoding : {"UTF-16LE", "UTF-16BE"}) {
        SCOPED_TRACE(encoding);
        const std::string bytes = testing_support::encodeFromUtf8(text, encoding);
        const DecodedText cut = decodeVcardText(bytes.substr(0, bytes.size() - 1));
        EXPECT_FALSE(cut.ok);
        EXPECT_EQ(cut.problem, DecodeProblem::cutShort);
        EXPECT_NE(cut.message.find("cut short"), std::string::npos) << cut.message;
    }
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

#if !defined(_WIN32)
// The double-byte and single-byte encodings are converted through tables made from iconv's
// answers, a line at a time, once a text is long enough: every character of each, among the
// characters the tables leave to iconv (GB18030's four-byte ones, composed letters), converts
// as iconv converts the whole text, and a text iconv refuses is refused.
namespace tables {

// iconv's conversion of all of bytes; nothing when it refuses them.
std::optional<std::string> iconvWhole(std::string_view bytes, const char* encoding) {
    iconv_t cd = iconv_open("UTF-8", encoding);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out(bytes.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* at = out.data();
    std::size_t outLeft = out.size();
    const bool ok = iconv(cd, &in, &inLeft, &at, &outLeft) != static_cast<std::size_t>(-1) &&
                    iconv(cd, nullptr, nullptr, &at, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    if (!ok) return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

TEST(ConvertToUtf8, TablesAgreeWithIconvOnEveryCharacter) {
    // Lines of ASCII that make a text long enough for the tables.
    std::string padding;
    while (padding.size() < (std::size_t{300} << 10)) padding += "TEL;CELL:0912345678\r\n";
    for (const char* encoding : {"GB18030", "CP950", "BIG5", "CP949", "CP932", "EUC-JP",
                                 "WINDOWS-1252", "KOI8-R", "CP1255", "CP1258", "ISO-8859-7"}) {
        SCOPED_TRACE(encoding);
        // Every byte and pair of bytes iconv takes alone, each on a line of a card.
        std::string valid;
        std::vector<std::string> refused;
        for (unsigned a = 0x80; a < 0x100; ++a) {
            for (unsigned b = 0; b < 0x101; ++b) {
                std::string bytes(1, static_cast<char>(a));
                if (b < 0x100) bytes += static_cast<char>(b);
                if (b == '\n' || b == '\r') continue;
                if (iconvWhole(bytes, encoding)) {
                    valid += "NOTE:" + bytes + "x\r\n";
                } else if (refused.size() < 12) {
                    refused.push_back(bytes);
                }
            }
        }
        // GB18030's four-byte characters, within a line and at its end.
        if (std::string_view(encoding) == "GB18030") {
            valid += "FN:\x81\x30\x81\x30 a \x95\x32\x82\x36\xB0\xA1\n";
            valid += "NOTE:\xB0\xA1\x84\x31\xA4\x39";
        }
        valid += padding;
        const std::optional<std::string> expected = iconvWhole(valid, encoding);
        ASSERT_TRUE(expected);
        std::string out;
        ASSERT_TRUE(charset::convertToUtf8(valid, encoding, out));
        EXPECT_EQ(out, *expected);
        // A refused character anywhere refuses the text, and leaves out as it was.
        for (const std::string& bad : refused) {
            for (const std::string& text :
                 {padding + "N:a\n" + bad + "\nN:b\n", padding + "N:a\nNOTE:" + bad,
                  bad + "N:\xB0\xA1\n" + padding}) {
                if (iconvWhole(text, encoding)) continue;  // the byte after it completes it
                out = "kept";
                EXPECT_FALSE(charset::convertToUtf8(text, encoding, out)) << text;
                EXPECT_EQ(out, "kept");
            }
        }
    }
}

}  // namespace tables
#endif

namespace ranking {

// Three short cards, as a phone writes them without saying their character set.
std::string threeCards(const char* a, const char* b, const char* c) {
    std::string text;
    for (const char* name : {a, b, c}) {
        text += "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:";
        text += name;
        text += "\r\nTEL;CELL:0912345678\r\nEND:VCARD\r\n";
    }
    return text;
}

struct RankCase {
    const char* what;
    std::string utf8;
    const char* codePage;  // the bytes' encoding, for the converter that makes them
    const char* best;      // the encoding ranked first
};

// The encoding of the bytes ranks first, whatever the interface's language: its text holds the
// common characters of names; the other encodings give rare characters, misplaced Thai vowels,
// Cyrillic of random case or runs of accented letters.
TEST(RankEncodings, TheTextThatReadsAsNamesRanksFirst) {
    const RankCase cases[] = {
        {"Simplified Chinese", threeCards("陈静", "刘洋", "赵敏"), "CP936", "GB18030"},
        {"Simplified Chinese, other names", threeCards("黄磊", "周杰", "吴刚"), "CP936", "GB18030"},
        {"Simplified Chinese, longer", threeCards("王小明", "李建国", "张伟 同事"), "CP936",
         "GB18030"},
        {"Traditional Chinese", threeCards("陳大文", "林美玲", "張志豪"), "CP950", "BIG5"},
        {"Traditional Chinese, short", threeCards("王芳", "黃磊", "吳剛"), "CP950", "BIG5"},
        {"Japanese", threeCards("山田たろう", "鈴木花子", "さとう"), "CP932", "SHIFT_JIS"},
        {"Korean", threeCards("김민준", "이서연", "박지훈"), "CP949", "EUC-KR"},
        {"Russian", threeCards("Иван Петров", "Анна Смирнова", "Ольга"), "CP1251", "WINDOWS-1251"},
        {"German and French", threeCards("Jörg Müller", "Zoë Brontë", "Élodie Gaël"), "CP1252",
         "WINDOWS-1252"},
        {"Thai", threeCards("สมชาย ใจดี", "สมหญิง", "วิชัย"), "CP874", "WINDOWS-874"},
    };
    for (const RankCase& c : cases) {
        const std::string bytes = testing_support::encodeFromUtf8(c.utf8, c.codePage);
        for (const char* language : {"zh_TW", "zh_CN", "en"}) {
            const std::vector<RankedEncoding> ranked = rankEncodings(bytes, {}, language);
            ASSERT_FALSE(ranked.empty()) << c.what;
            std::string order;
            for (const RankedEncoding& r : ranked) order += r.name + " ";
            EXPECT_EQ(ranked.front().name, c.best) << c.what << " in " << language << ": " << order;
        }
    }
}

// A GB18030 text with a four-byte sequence (an emoji) converts whole in GB18030 alone of the
// encodings whose text reads as words: it opens without a question.
TEST(RankEncodings, TheOneReadableEncodingOfTheWholeTextIsTaken) {
    if (!testing_support::hasWholeGb18030()) {
        GTEST_SKIP() << "this system converts only the GBK part of GB18030";
    }
    const std::string bytes =
        testing_support::encodeFromUtf8("名字,手機\r\n王小明😀,0912345678\r\n", "GB18030");
    const DecodedText decoded = decodeToUtf8(bytes);
    ASSERT_TRUE(decoded.ok) << decoded.message;
    EXPECT_EQ(decoded.encoding, "GB18030");
    EXPECT_EQ(decoded.text, "名字,手機\r\n王小明😀,0912345678\r\n");
}

// Three GBK cards the detector cannot tell: the question offers GB18030 first, never Thai.
TEST(RankEncodings, AShortGbkFileAsksWithGb18030First) {
    const std::string bytes =
        testing_support::encodeFromUtf8(threeCards("黄磊", "周杰", "吴刚"), "CP936");
    const DecodedText decoded = decodeVcardText(bytes);
    if (decoded.ok) {
        EXPECT_EQ(decoded.encoding, "GB18030");
    } else {
        ASSERT_EQ(decoded.problem, DecodeProblem::undecided);
        ASSERT_FALSE(decoded.candidates.empty());
        EXPECT_EQ(decoded.candidates.front(), "GB18030");
    }
}

// Each choice of the question is named in words in the interface's language and previews the
// full names of the cards.
TEST(EncodingChoices, NamedInWordsWithFullNames) {
    struct Case {
        Locale locale;
        const char* big5;
        const char* gb18030;
        const char* sjis;
        const char* unknown;
    };
    const Case cases[] = {
        {{"en", std::nullopt, std::nullopt},
         "Chinese, Traditional (Big5)",
         "Chinese, Simplified (GB18030)",
         "Japanese (Shift_JIS)",
         "X-MAC-FOO"},
        {{"zh", std::nullopt, "TW"},
         "繁體中文（Big5）",
         "簡體中文（GB18030）",
         "日文（Shift_JIS）",
         "X-MAC-FOO"},
        {{"zh", std::nullopt, "CN"},
         "繁体中文（Big5）",
         "简体中文（GB18030）",
         "日文（Shift_JIS）",
         "X-MAC-FOO"},
    };
    for (const Case& c : cases) {
        const S s = S::load(c.locale);
        EXPECT_EQ(encodingLabel(s, "BIG5"), c.big5);
        EXPECT_EQ(encodingLabel(s, "gb18030"), c.gb18030);
        EXPECT_EQ(encodingLabel(s, "SHIFT_JIS"), c.sjis);
        EXPECT_EQ(encodingLabel(s, "x-mac-foo"), c.unknown);
    }
    const S en = S::load({"en", std::nullopt, std::nullopt});
    EXPECT_EQ(encodingLabel(en, "WINDOWS-874"), "Thai (Windows-874)");
    EXPECT_EQ(encodingLabel(en, "KOI8-R"), "Cyrillic (KOI8-R)");

    const std::string bytes = testing_support::encodeFromUtf8(
        "BEGIN:VCARD\nVERSION:3.0\nN:陳;大文;;;\nFN:陳大文\nEND:VCARD\n"
        "BEGIN:VCARD\nVERSION:2.1\nN:;美玲;;;\nEND:VCARD\n",
        "CP950");
    const std::vector<EncodingChoice> choices = encodingChoices(en, bytes, {"BIG5", "GB18030"}, 3);
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_EQ(choices[0].encoding, "BIG5");
    EXPECT_EQ(choices[0].label, "Chinese, Traditional (Big5)");
    EXPECT_EQ(choices[0].names, (std::vector<std::string>{"陳大文", "美玲"}));
    EXPECT_EQ(choices[1].label, "Chinese, Simplified (GB18030)");
    testing::resetLocalisation();
}

// The question about a CSV table previews its first lines under the titles in each encoding:
// blank lines left out, long lines cut, nothing where the bytes do not read.
TEST(EncodingChoiceTest, CsvChoicesPreviewTheFirstRows) {
    const S en = S::load({"en", std::nullopt, std::nullopt});
    const std::string longName(80, 'x');
    const std::string bytes = testing_support::encodeFromUtf8(
        "姓名,電話\r\n陳大文,0912345678\r\n\r\n" + longName + ",1\r\n林美玲,2\r\n", "CP950");
    const std::vector<EncodingChoice> choices =
        csvEncodingChoices(en, bytes, {"BIG5", "UTF-8", "GB18030"}, 2);
    ASSERT_EQ(choices.size(), 3u);
    EXPECT_EQ(choices[0].label, "Chinese, Traditional (Big5)");
    EXPECT_EQ(choices[0].names,
              (std::vector<std::string>{"陳大文,0912345678", std::string(60, 'x') + "\u2026"}));
    EXPECT_TRUE(choices[1].names.empty());  // Big5 bytes are no UTF-8
    EXPECT_EQ(choices[2].names.size(), 2u);
    EXPECT_NE(choices[2].names, choices[0].names);
    // A table of the titles alone, and one without a line break, preview nothing or one line.
    EXPECT_TRUE(csvEncodingChoices(en, "Name,Phone\n", {"BIG5"}, 3)[0].names.empty());
    EXPECT_EQ(csvEncodingChoices(en, "Name\nAnn", {"BIG5"}, 3)[0].names,
              std::vector<std::string>{"Ann"});
    testing::resetLocalisation();
}

}  // namespace ranking

// A file that declares different character sets on different lines reads each value in its
// own; a line that declares none reads in the declared set in which it reads best.
TEST(VcardTextTest, EachValueReadsInItsOwnDeclaredCharset) {
    using testing_support::encodeFromUtf8;
    const std::string bytes =
        "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=KOI8-R:" +
        encodeFromUtf8("Иванов;Иван;;;", "KOI8-R") +
        "\r\nEND:VCARD\r\nBEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=BIG5:" +
        encodeFromUtf8(";陳大文;;;", "CP950") + "\r\nNOTE:" + encodeFromUtf8("同事", "CP950") +
        "\r\nNOTE;CHARSET=BIG5;ENCODING=QUOTED-PRINTABLE:=A4=FD\r\nEND:VCARD\r\n";
    const DecodedText decoded = decodeVcardText(bytes);
    ASSERT_TRUE(decoded.ok) << decoded.message;
    EXPECT_EQ(decoded.text,
              "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8:Иванов;Иван;;;\r\nEND:VCARD\r\n"
              "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8:;陳大文;;;\r\nNOTE:同事\r\n"
              "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E7=8E=8B\r\nEND:VCARD\r\n");
    // One set under two names is one set: the file is read whole in it, as before.
    const std::string gbk = "BEGIN:VCARD\nN;CHARSET=GBK:" + encodeFromUtf8(";王小明;;;", "CP936") +
                            "\nNOTE;CHARSET=GB2312:" + encodeFromUtf8("同事", "CP936") +
                            "\nEND:VCARD\n";
    const DecodedText one = decodeVcardText(gbk);
    ASSERT_TRUE(one.ok);
    EXPECT_EQ(one.encoding, "GBK");
}

}  // namespace
}  // namespace qf

namespace qf {
namespace {

// count copies of text.
std::string repeated(std::string_view text, std::size_t count) {
    std::string out;
    out.reserve(text.size() * count);
    for (std::size_t i = 0; i < count; ++i) out += text;
    return out;
}

// A file beyond what the detector reads of it (the lines with bytes beyond ASCII, up to
// about a mebibyte) is decided as the same cards in a small file are, wherever cards of
// plain ASCII stand: in front, between the others, or nowhere.
TEST(VcardTextTest, LargeLegacyFilesAreDecidedAsTheirSmallSelves) {
    const std::string plain =
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Plain Name\r\nTEL;CELL:0912345678\r\nEND:VCARD\r\n";
    struct Case {
        const char* legacy;
        const char* utf8;
        std::size_t plainInFront;    // plain cards before the first legacy one
        std::size_t plainInBetween;  // plain cards after each legacy one
    };
    const Case cases[] = {
        {"big5_8bit.vcf", "big5_8bit_utf8.vcf", 0, 0},
        {"big5_8bit.vcf", "big5_8bit_utf8.vcf", 40000, 0},
        {"gbk_8bit.vcf", "gbk_8bit_utf8.vcf", 0, 20},
        {"sjis_8bit.vcf", "sjis_8bit_utf8.vcf", 0, 0},
        {"cp1251.vcf", "cp1251_utf8.vcf", 30000, 3},
        {"cp1252.vcf", "cp1252_utf8.vcf", 0, 0},
    };
    constexpr std::size_t kLarge = std::size_t{3} << 19;  // past what the detector reads
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.legacy) + " " + std::to_string(c.plainInFront) + " " +
                     std::to_string(c.plainInBetween));
        const std::string legacyCards = fixture(c.legacy);
        const std::string utf8Cards = fixture(c.utf8);
        const DecodedText small = decodeVcardText(legacyCards);
        ASSERT_TRUE(small.ok) << small.message;
        const std::string between = repeated(plain, c.plainInBetween);
        const std::size_t count = kLarge / (legacyCards.size() + between.size()) + 1;
        const std::string front = repeated(plain, c.plainInFront);
        const std::string legacy = front + repeated(legacyCards + between, count);
        ASSERT_GT(legacy.size(), kLarge);
        const DecodedText large = decodeVcardText(legacy);
        ASSERT_TRUE(large.ok) << large.message;
        EXPECT_EQ(large.encoding, small.encoding);
        EXPECT_TRUE(large.text == front + repeated(utf8Cards + between, count));
    }
}

// A file long enough to be converted and rewritten in shares on several cores reads as the
// same cards in a small file do, one after the other: 8-bit and quoted-printable values in
// the file's encoding, and values that declare another set in a UTF-8 file.
TEST(VcardTextTest, LongLegacyFilesReadInSharesAsTheirSmallSelves) {
    constexpr std::size_t kLong = std::size_t{9} << 20;  // two shares of 4 MiB and more
    for (const char* name : {"big5_8bit.vcf", "big5_qp.vcf", "gbk_8bit.vcf", "gbk_qp.vcf",
                             "sjis_8bit.vcf", "cp1251.vcf", "utf8_with_big5_qp.vcf"}) {
        SCOPED_TRACE(name);
        const std::string cards = fixture(name);
        ASSERT_TRUE(cards.ends_with('\n'));
        const DecodedText small = decodeVcardText(cards);
        ASSERT_TRUE(small.ok) << small.message;
        const std::size_t count = kLong / cards.size() + 1;
        const DecodedText large = decodeVcardText(repeated(cards, count));
        ASSERT_TRUE(large.ok) << large.message;
        EXPECT_EQ(large.encoding, small.encoding);
        EXPECT_TRUE(large.text == repeated(small.text, count));
    }
}

// A fold that cuts a UTF-8 character is joined wherever it stands, with either line break;
// a file whose first fault is another one is no UTF-8 and is not joined into it.
TEST(VcardTextTest, FoldsInsideCharactersAreJoinedDeepInALargeFile) {
    const std::string plain = "BEGIN:VCARD\nVERSION:3.0\nFN:Plain Name\nEND:VCARD\n";
    struct Case {
        const char* lineBreak;
        std::size_t plainInFront;
    };
    for (const Case c : {Case{"\n", 0}, Case{"\r\n", 0}, Case{"\n", 30000}, Case{"\r\n", 30000}}) {
        SCOPED_TRACE(std::string(c.lineBreak == std::string_view("\n") ? "LF " : "CRLF ") +
                     std::to_string(c.plainInFront));
        const std::string front = repeated(plain, c.plainInFront);
        const std::string cut = front + "BEGIN:VCARD\nVERSION:3.0\nFN:\xE7\x8E" + c.lineBreak +
                                " \x8B\xE5\xB0\x8F\nEND:VCARD\n";
        const DecodedText joined = decodeVcardText(cut);
        ASSERT_TRUE(joined.ok) << joined.message;
        EXPECT_EQ(joined.encoding, "UTF-8");
        EXPECT_TRUE(joined.text ==
                    front + "BEGIN:VCARD\nVERSION:3.0\nFN:\xE7\x8E\x8B\xE5\xB0\x8F\nEND:VCARD\n");
    }
    // A Latin-1 byte first: the text is no UTF-8, whatever folds follow.
    const std::string latin =
        "BEGIN:VCARD\nVERSION:3.0\nFN:Ren\xE9\nNOTE:\xE7\x8E\n \x8B\nEND:VCARD\n";
    const DecodedText decoded = decodeVcardText(latin);
    EXPECT_NE(decoded.encoding, "UTF-8");
}

}  // namespace
}  // namespace qf
