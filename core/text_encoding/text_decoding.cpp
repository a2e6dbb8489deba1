#include "text_encoding/text_decoding.h"

#include <uchardet/uchardet.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "l10n/l10n.h"
#include "text_encoding/charset.h"
#include "text_encoding/reading_score.h"
#include "text_encoding/utf8.h"

namespace qf {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";
constexpr std::string_view kUtf32LeMark("\xFF\xFE\0\0", 4);
constexpr std::string_view kUtf32BeMark("\0\0\xFE\xFF", 4);

// The bytes looked at to recognise UTF-16 without mark, and by the detector.
constexpr std::size_t kSampleSize = 4096;

// The encodings offered when none could be decided, in the order of a tie.
constexpr std::array<std::string_view, 18> kCommonEncodings = {
    "BIG5",         "GB18030",      "SHIFT_JIS",    "EUC-KR",       "EUC-JP",       "WINDOWS-1252",
    "WINDOWS-1251", "WINDOWS-1250", "KOI8-R",       "ISO-8859-2",   "WINDOWS-1253", "WINDOWS-1254",
    "WINDOWS-1255", "WINDOWS-1256", "WINDOWS-1257", "WINDOWS-1258", "WINDOWS-874",  "ISO-8859-15",
};
constexpr std::size_t kMaxCandidates = 6;

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The name handed to iconv: the superset that Windows and most phones write under the name.
std::string iconvName(std::string_view name) {
    const std::string n = normalEncodingName(name);
    if (n == "SHIFT_JIS" || n == "SHIFT-JIS" || n == "SJIS" || n == "X-SJIS" || n == "MS_KANJI" ||
        n == "WINDOWS-31J" || n == "CSSHIFTJIS") {
        return "CP932";
    }
    if (n == "BIG5" || n == "BIG-5" || n == "CN-BIG5" || n == "X-X-BIG5" || n == "CSBIG5") {
        return "CP950";
    }
    if (n == "GB2312" || n == "GBK" || n == "CP936" || n == "WINDOWS-936" || n == "EUC-CN" ||
        n == "X-GBK" || n == "CSGB2312") {
        return "GB18030";
    }
    if (n == "EUC-KR" || n == "KS_C_5601-1987" || n == "KSC5601" || n == "CSEUCKR") return "CP949";
    if (n == "ISO-8859-1" || n == "LATIN1" || n == "ISO8859-1" || n == "ISO_8859-1") {
        return "WINDOWS-1252";
    }
    return n;
}

bool hasZeroByte(std::string_view bytes) {
    return bytes.substr(0, kSampleSize).find('\0') != std::string_view::npos;
}

// "UTF-16LE" or "UTF-16BE" when the sample's zero bytes sit at odd or at even positions, as
// text of mostly Latin characters in UTF-16 has them; empty otherwise.
std::string_view utf16ByZeroBytes(std::string_view bytes) {
    if (bytes.size() < 4 || bytes.size() % 2 != 0) return {};
    const std::string_view sample = bytes.substr(0, kSampleSize & ~std::size_t{1});
    std::size_t even = 0;
    std::size_t odd = 0;
    for (std::size_t i = 0; i < sample.size(); ++i) {
        if (sample[i] == '\0') ++(i % 2 == 0 ? even : odd);
    }
    const std::size_t pairs = sample.size() / 2;
    if (odd * 4 >= pairs && even * 20 <= pairs) return "UTF-16LE";
    if (even * 4 >= pairs && odd * 20 <= pairs) return "UTF-16BE";
    return {};
}

// "UTF-32LE" or "UTF-32BE" when every four bytes of the sample hold a code point of that
// byte order (the two high bytes zero and at most 0x10); empty otherwise.
std::string_view utf32ByZeroBytes(std::string_view bytes) {
    if (bytes.size() < 8 || bytes.size() % 4 != 0) return {};
    const std::string_view sample = bytes.substr(0, kSampleSize & ~std::size_t{3});
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(sample[i]); };
    bool little = true;
    bool big = true;
    for (std::size_t i = 0; i < sample.size() && (little || big); i += 4) {
        little = little && byte(i + 3) == 0 && byte(i + 2) <= 0x10;
        big = big && byte(i) == 0 && byte(i + 1) <= 0x10;
    }
    if (little && !big) return "UTF-32LE";
    if (big && !little) return "UTF-32BE";
    return {};
}

DecodedText success(std::string text, std::string encoding) {
    DecodedText result;
    result.ok = true;
    if (text.starts_with(kUtf8Mark)) text.erase(0, kUtf8Mark.size());
    result.text = std::move(text);
    result.encoding = std::move(encoding);
    return result;
}

bool convertNamed(std::string_view bytes, std::string_view encoding, DecodedText& result) {
    std::string text;
    if (!convertToUtf8(bytes, encoding, text)) return false;
    result = success(std::move(text), normalEncodingName(encoding));
    return true;
}

// What the detector reads of a long text: its lines that hold a byte beyond ASCII, up to
// about this many bytes. A text up to this size is read whole.
constexpr std::size_t kDetectorReads = std::size_t{1} << 20;

// The lines of bytes that hold a byte beyond ASCII, up to about limit bytes: what tells
// encodings apart, cut at line ends so that no character is cut.
std::string eightBitLines(std::string_view bytes, std::size_t limit) {
    std::string sample;
    std::size_t at = 0;
    while (at < bytes.size() && sample.size() < limit) {
        std::size_t end = bytes.find('\n', at);
        end = end == std::string_view::npos ? bytes.size() : end + 1;
        const std::string_view line = bytes.substr(at, end - at);
        for (const char c : line) {
            if (static_cast<unsigned char>(c) >= 0x80) {
                sample += line;
                break;
            }
        }
        at = end;
    }
    return sample;
}

// The encoding the detector names for the bytes, or empty when it names none. Of a long text
// it reads the lines that tell encodings apart, not every line: one more pass over a large
// file would cost about as much as converting it.
std::string detect(std::string_view bytes) {
    std::string sample;
    if (bytes.size() > kDetectorReads) {
        sample = eightBitLines(bytes, kDetectorReads);
        bytes = sample;
    }
    uchardet_t detector = uchardet_new();
    if (!detector) return {};
    std::string name;
    if (uchardet_handle_data(detector, bytes.data(), bytes.size()) == 0) {
        uchardet_data_end(detector);
        const char* found = uchardet_get_charset(detector);
        if (found) name = found;
    }
    uchardet_delete(detector);
    return normalEncodingName(name);
}

// The lines of bytes that hold a byte beyond ASCII, up to about kSampleSize * 16 bytes.
std::string sampleOfEightBitLines(std::string_view bytes) {
    return eightBitLines(bytes, kSampleSize * 16);
}

std::size_t eightBitBytes(std::string_view bytes) {
    return static_cast<std::size_t>(std::count_if(
        bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
}

// A little weight for the encodings of the interface's language, which decides between two
// encodings whose texts read about as well.
double interfaceWeight(std::string_view iconv, std::string_view language) {
    if (language == "zh_TW") return iconv == "CP950" ? 0.3 : iconv == "GB18030" ? 0.1 : 0;
    if (language == "zh_CN") return iconv == "GB18030" ? 0.3 : iconv == "CP950" ? 0.1 : 0;
    if (language == "en" || language.starts_with("en_")) {
        return iconv == "WINDOWS-1252" ? 0.2 : iconv == "ISO-8859-15" ? 0.1 : 0;
    }
    return 0;
}

// The detector's answer is taken when its text reads as words at least as well as any other
// encoding's: short texts fool it (three Big5 characters pass for Latin-1 symbols).
constexpr double kPlausibleText = 1.0;

}  // namespace

std::vector<RankedEncoding> rankEncodings(std::string_view bytes,
                                          const std::vector<std::string>& preferred,
                                          std::string_view language) {
    const std::string sample = sampleOfEightBitLines(bytes);
    const std::size_t eightBit = eightBitBytes(sample);
    std::vector<RankedEncoding> ranked;
    std::vector<std::string> seen;  // by iconv name, so that BIG5 and CP950 count once
    const auto add = [&](std::string_view name) {
        const std::string n = normalEncodingName(name);
        const std::string conv = iconvName(n);
        if (n.empty() || isUtf8Name(n) || std::find(seen.begin(), seen.end(), conv) != seen.end()) {
            return;
        }
        seen.push_back(conv);
        std::string text;
        if (convertToUtf8(sample, n, text)) {
            ranked.push_back({n, readingScore(text, eightBit) + interfaceWeight(conv, language)});
        }
    };
    for (const std::string& name : preferred) add(name);
    for (std::string_view name : kCommonEncodings) add(name);
    std::stable_sort(
        ranked.begin(), ranked.end(),
        [](const RankedEncoding& a, const RankedEncoding& b) { return a.score > b.score; });
    return ranked;
}

std::string normalEncodingName(std::string_view name) {
    while (!name.empty() && (name.front() == ' ' || name.front() == '"')) name.remove_prefix(1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '"')) name.remove_suffix(1);
    std::string n;
    n.reserve(name.size());
    for (char c : name) n += upper(c);
    if (n == "UTF8") return "UTF-8";
    if (n == "ASCII" || n == "US-ASCII") return "US-ASCII";
    return n;
}

bool isUtf8Name(std::string_view name) {
    // normalEncodingName without its copy: this runs for every value that names a charset.
    while (!name.empty() && (name.front() == ' ' || name.front() == '"')) name.remove_prefix(1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '"')) name.remove_suffix(1);
    const auto is = [name](std::string_view upperName) {
        if (name.size() != upperName.size()) return false;
        for (std::size_t i = 0; i < name.size(); ++i) {
            if (upper(name[i]) != upperName[i]) return false;
        }
        return true;
    };
    return is("UTF-8") || is("UTF8") || is("US-ASCII") || is("ASCII");
}

bool isWideUnicodeName(std::string_view name) {
    const std::string n = normalEncodingName(name);
    for (const std::string_view wide : {"UTF-16", "UTF16", "UTF-32", "UTF32", "UCS-2", "UCS-4"}) {
        if (n.starts_with(wide)) return true;
    }
    return false;
}

bool sameEncoding(std::string_view a, std::string_view b) { return iconvName(a) == iconvName(b); }

bool isKnownEncoding(std::string_view name) {
    if (name.empty()) return false;
    return charset::knows(iconvName(name));
}

bool convertToUtf8(std::string_view bytes, std::string_view encoding, std::string& out) {
    return charset::convertToUtf8(bytes, iconvName(encoding), out);
}

namespace {

// decodeUnambiguous of a view: utf8From is set to where the text starts (after a mark) when
// the bytes are UTF-8 as they are, which the result then does not hold; npos otherwise.
DecodedText unambiguous(std::string_view view, std::size_t& utf8From) {
    DecodedText result;
    utf8From = std::string_view::npos;
    // The marks of UTF-32 first: the one of UTF-32LE starts like the one of UTF-16LE.
    if (view.starts_with(kUtf32LeMark) &&
        convertNamed(view.substr(kUtf32LeMark.size()), "UTF-32LE", result)) {
        return result;
    }
    if (view.starts_with(kUtf32BeMark) &&
        convertNamed(view.substr(kUtf32BeMark.size()), "UTF-32BE", result)) {
        return result;
    }
    if (view.starts_with(kUtf8Mark) && isValidUtf8(view.substr(kUtf8Mark.size()))) {
        utf8From = kUtf8Mark.size();
        return result;
    }
    if (view.starts_with(kUtf16LeMark) &&
        convertNamed(view.substr(kUtf16LeMark.size()), "UTF-16LE", result)) {
        return result;
    }
    if (view.starts_with(kUtf16BeMark) &&
        convertNamed(view.substr(kUtf16BeMark.size()), "UTF-16BE", result)) {
        return result;
    }
    // Zero bytes are valid UTF-8 but stand in no text file: a file that has some at its start
    // is looked at as UTF-16 first. Only the start is looked at, so that UTF-8 costs nothing.
    const bool zeroBytes = hasZeroByte(view.substr(0, 64));
    if (!zeroBytes && isValidUtf8(view)) {
        utf8From = 0;
        return result;
    }
    if (const std::string_view utf16 = utf16ByZeroBytes(view);
        !utf16.empty() && convertNamed(view, utf16, result)) {
        return result;
    }
    if (const std::string_view utf32 = utf32ByZeroBytes(view);
        !utf32.empty() && convertNamed(view, utf32, result)) {
        return result;
    }
    if (zeroBytes && view.size() % 2 == 1 &&
        !utf16ByZeroBytes(view.substr(0, view.size() - 1)).empty()) {
        // Read as UTF-8 it would be text full of zero bytes; the real fault is the last one.
        result.problem = DecodeProblem::cutShort;
        result.message = "The text is UTF-16 cut short: it ends in half a character";
        return result;
    }
    if (zeroBytes && isValidUtf8(view)) utf8From = 0;
    return result;
}

}  // namespace

DecodedText decodeUnambiguous(std::string& bytes) {
    std::size_t utf8From = 0;
    DecodedText result = unambiguous(bytes, utf8From);
    if (utf8From == std::string_view::npos) return result;
    bytes.erase(0, utf8From);
    return success(std::move(bytes), "UTF-8");
}

namespace {

DecodedText decideByReading(std::string_view view, const std::vector<std::string>& declared);

// decodeToUtf8, taking the bytes only when it succeeds.
DecodedText decide(std::string& bytes, std::string_view forcedEncoding,
                   const std::vector<std::string>& declared) {
    DecodedText result;
    if (!forcedEncoding.empty()) {
        if (!isKnownEncoding(forcedEncoding)) {
            result.problem = DecodeProblem::unknownEncodingName;
            result.message = "Unknown encoding " + std::string(forcedEncoding);
            return result;
        }
        std::string_view view = bytes;
        if (isUtf8Name(forcedEncoding) && view.starts_with(kUtf8Mark)) {
            view.remove_prefix(kUtf8Mark.size());
        }
        if (!convertNamed(view, forcedEncoding, result)) {
            result.problem = DecodeProblem::invalidForEncoding;
            result.message = "The text is not valid " + normalEncodingName(forcedEncoding);
        }
        return result;
    }
    result = decodeUnambiguous(bytes);
    if (result.ok || result.problem != DecodeProblem::none) return result;
    return decideByReading(bytes, declared);
}

DecodedText decideByReading(std::string_view view, const std::vector<std::string>& declared) {
    DecodedText result;
    // A text whose bytes name an encoding in ASCII is in no encoding of two or four bytes a
    // character, though almost any bytes convert from those.
    std::vector<std::string> preferred;
    for (const std::string& name : declared) {
        if (!isWideUnicodeName(name)) preferred.push_back(name);
    }
    for (const std::string& name : preferred) {
        if (!isUtf8Name(name) && convertNamed(view, name, result)) return result;
    }
    const std::string detected = detect(view);
    if (!detected.empty() && !isUtf8Name(detected)) preferred.insert(preferred.begin(), detected);
    const std::vector<RankedEncoding> ranked =
        rankEncodings(view, preferred, currentLocaleName().value_or(""));
    if (!detected.empty() && !ranked.empty()) {
        const auto found = std::find_if(ranked.begin(), ranked.end(), [&](const RankedEncoding& c) {
            return c.name == normalEncodingName(detected);
        });
        if (found != ranked.end() && found->score >= kPlausibleText &&
            found->score >= ranked.front().score && convertNamed(view, detected, result)) {
            return result;
        }
    }
    result = {};
    // Each candidate converts the whole text, not only the sample. Of those whose text reads
    // as words, one alone is the answer: the others fail somewhere in the text.
    std::vector<std::string> readable;
    for (const RankedEncoding& candidate : ranked) {
        const bool reads = candidate.score > 0;
        if (!reads && result.candidates.size() >= kMaxCandidates) break;
        std::string text;
        if (!convertToUtf8(view, candidate.name, text)) continue;
        if (reads) readable.push_back(candidate.name);
        if (result.candidates.size() < kMaxCandidates) result.candidates.push_back(candidate.name);
    }
    if (readable.size() == 1 && convertNamed(view, readable.front(), result)) return result;
    result.problem = DecodeProblem::undecided;
    result.message = "The text encoding cannot be recognised";
    return result;
}

}  // namespace

std::optional<DecodedText> decodeConvertedView(std::string_view bytes,
                                               const std::vector<std::string>& declared) {
    std::size_t utf8From = 0;
    DecodedText result = unambiguous(bytes, utf8From);
    if (utf8From != std::string_view::npos) return std::nullopt;
    if (result.ok || result.problem != DecodeProblem::none) return result;
    result = decideByReading(bytes, declared);
    if (result.problem == DecodeProblem::undecided) return std::nullopt;
    return result;
}

DecodedText decodeToUtf8(std::string bytes, std::string_view forcedEncoding,
                         const std::vector<std::string>& declared) {
    DecodedText result = decide(bytes, forcedEncoding, declared);
    if (result.problem == DecodeProblem::undecided) result.text = std::move(bytes);
    return result;
}

}  // namespace qf
