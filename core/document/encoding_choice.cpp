/*
 * Builds the rows of the encoding question, one per candidate encoding, in the candidates' order.
 * A row's label comes from looking the normalised name up in a fixed table of scripts, turning the
 * script into words through S, and adding the name's usual spelling. A row's preview is either the
 * vCard names previewNames reads in that encoding or the first data lines of a CSV table converted
 * in it. No state is kept between calls.
 */
#include "document/encoding_choice.h"

#include <array>
#include <utility>

#include "document/contacts_file.h"
#include "l10n/l10n.h"
#include "text_encoding/text_decoding.h"

namespace qf {
namespace {

// Groups encodings by the language words their label shows; none means the label is the spelling
// alone.
enum class Script {
    none,
    simplified,
    traditional,
    japanese,
    korean,
    western,
    centralEuropean,
    cyrillic,
    greek,
    turkish,
    hebrew,
    arabic,
    baltic,
    vietnamese,
    thai,
    unicode,
};

struct Named {
    std::string_view name;  // as normalEncodingName writes it
    Script script;
};

// Keys must be written as normalEncodingName gives them, since scriptOf compares normalised names.
// A spelling or alias missing here gets no language words.
constexpr std::array<Named, 43> kScripts = {{
    {"BIG5", Script::traditional},
    {"BIG-5", Script::traditional},
    {"CP950", Script::traditional},
    {"BIG5-HKSCS", Script::traditional},
    {"GB18030", Script::simplified},
    {"GBK", Script::simplified},
    {"GB2312", Script::simplified},
    {"CP936", Script::simplified},
    {"EUC-CN", Script::simplified},
    {"SHIFT_JIS", Script::japanese},
    {"CP932", Script::japanese},
    {"EUC-JP", Script::japanese},
    {"ISO-2022-JP", Script::japanese},
    {"EUC-KR", Script::korean},
    {"CP949", Script::korean},
    {"WINDOWS-1252", Script::western},
    {"ISO-8859-1", Script::western},
    {"ISO-8859-15", Script::western},
    {"MACINTOSH", Script::western},
    {"WINDOWS-1250", Script::centralEuropean},
    {"ISO-8859-2", Script::centralEuropean},
    {"WINDOWS-1251", Script::cyrillic},
    {"KOI8-R", Script::cyrillic},
    {"KOI8-U", Script::cyrillic},
    {"ISO-8859-5", Script::cyrillic},
    {"WINDOWS-1253", Script::greek},
    {"ISO-8859-7", Script::greek},
    {"WINDOWS-1254", Script::turkish},
    {"ISO-8859-9", Script::turkish},
    {"WINDOWS-1255", Script::hebrew},
    {"ISO-8859-8", Script::hebrew},
    {"WINDOWS-1256", Script::arabic},
    {"ISO-8859-6", Script::arabic},
    {"WINDOWS-1257", Script::baltic},
    {"ISO-8859-13", Script::baltic},
    {"WINDOWS-1258", Script::vietnamese},
    {"WINDOWS-874", Script::thai},
    {"TIS-620", Script::thai},
    {"ISO-8859-11", Script::thai},
    {"UTF-8", Script::unicode},
    {"UTF-16LE", Script::unicode},
    {"UTF-16BE", Script::unicode},
    {"UTF-16", Script::unicode},
}};

// A linear scan where the first matching entry wins; a name in no entry gives Script::none.
Script scriptOf(std::string_view encoding) {
    const std::string name = normalEncodingName(encoding);
    for (const Named& named : kScripts) {
        if (named.name == name) return named.script;
    }
    return Script::none;
}

// Script::none, and any script without a case, returns an empty string, which encodingLabel takes
// to mean that no language is known.
std::string languageOf(const S& s, Script script) {
    switch (script) {
        case Script::simplified:
            return s.encoding_chinese_simplified();
        case Script::traditional:
            return s.encoding_chinese_traditional();
        case Script::japanese:
            return s.encoding_japanese();
        case Script::korean:
            return s.encoding_korean();
        case Script::western:
            return s.encoding_western();
        case Script::centralEuropean:
            return s.encoding_central_european();
        case Script::cyrillic:
            return s.encoding_cyrillic();
        case Script::greek:
            return s.encoding_greek();
        case Script::turkish:
            return s.encoding_turkish();
        case Script::hebrew:
            return s.encoding_hebrew();
        case Script::arabic:
            return s.encoding_arabic();
        case Script::baltic:
            return s.encoding_baltic();
        case Script::vietnamese:
            return s.encoding_vietnamese();
        case Script::thai:
            return s.encoding_thai();
        case Script::unicode:
            return s.encoding_unicode();
        case Script::none:
            break;
    }
    return {};
}

// The characters of a previewed CSV line; a longer one ends in an ellipsis.
constexpr std::size_t kLineCharacters = 60;
// The bytes of a CSV table looked at for a preview, at most.
constexpr std::size_t kCsvPreviewBytes = 64 * 1024;

// The first count code points of UTF-8 text, with an ellipsis when there were more.
std::string cutToCharacters(std::string_view text, std::size_t count) {
    // Counts code points by skipping UTF-8 continuation bytes (10xxxxxx). On the lead byte of code
    // point count+1 it cuts before that byte. With count 2, "abc" becomes "ab…", while "ab" comes
    // back unchanged with no ellipsis.
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (characters++ == count) return std::string(text.substr(0, i)) + "\u2026";
    }
    return std::string(text);
}

std::vector<std::string> csvPreviewLines(std::string_view bytes, std::string_view encoding,
                                         std::size_t count) {
    // The lines are cut out of the bytes before they are read: every candidate keeps the
    // line break byte as it is, and a slice ending in one holds whole characters.
    std::size_t end = bytes.size();
    // A long table is read only up to the last line break within its first kCsvPreviewBytes, so
    // the slice ends on a whole line. If that stretch has no break, end is 0 and the preview is
    // empty.
    if (end > kCsvPreviewBytes) {
        end = bytes.substr(0, kCsvPreviewBytes).rfind('\n');
        end = end == std::string_view::npos ? 0 : end + 1;
    }
    std::string text;
    // A failed conversion means the bytes are not valid in this encoding, so the row shows no
    // lines.
    if (!convertToUtf8(bytes.substr(0, end), encoding, text)) return {};
    std::vector<std::string> lines;
    std::string_view rest = text;
    bool titles = true;
    while (!rest.empty() && lines.size() < count) {
        const std::size_t lineEnd = rest.find('\n');
        std::string_view line = rest.substr(0, lineEnd);
        // With no line break left, this was the last line and nothing remains to read.
        rest = lineEnd == std::string_view::npos ? std::string_view() : rest.substr(lineEnd + 1);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
        // std::exchange skips the first line exactly once as the title line, even when it is
        // blank. Later blank lines are skipped without counting towards count.
        if (std::exchange(titles, false) || line.empty()) continue;
        lines.push_back(cutToCharacters(line, kLineCharacters));
    }
    return lines;
}

}  // namespace

// Recases only three forms of the normalised name: "WINDOWS-1251" becomes "Windows-1251", since
// substr(8) keeps the digits. Every other name is returned as normalEncodingName wrote it.
std::string encodingSpelling(std::string_view encoding) {
    const std::string name = normalEncodingName(encoding);
    if (name == "BIG5") return "Big5";
    if (name == "SHIFT_JIS") return "Shift_JIS";
    if (name.starts_with("WINDOWS-")) return "Windows-" + name.substr(8);
    return name;
}

std::string encodingLabel(const S& s, std::string_view encoding) {
    const std::string language = languageOf(s, scriptOf(encoding));
    const std::string spelling = encodingSpelling(encoding);
    // With no known language, the label is the bare spelling, such as "UTF-16LE" if the table
    // lacked it.
    return language.empty() ? spelling : s.encoding_label(language, spelling);
}

// Each row calls previewNames, which copies and decodes the whole file again in that encoding. The
// work therefore grows with the number of candidates times the file's size.
std::vector<EncodingChoice> encodingChoices(const S& s, std::string_view bytes,
                                            const std::vector<std::string>& candidates,
                                            std::size_t names) {
    std::vector<EncodingChoice> choices;
    choices.reserve(candidates.size());
    for (const std::string& encoding : candidates) {
        choices.push_back(
            {encoding, encodingLabel(s, encoding), previewNames(bytes, encoding, names)});
    }
    return choices;
}

// Each candidate converts only the preview slice that csvPreviewLines cuts, at most
// kCsvPreviewBytes, never the whole table.
std::vector<EncodingChoice> csvEncodingChoices(const S& s, std::string_view bytes,
                                               const std::vector<std::string>& candidates,
                                               std::size_t lines) {
    std::vector<EncodingChoice> choices;
    choices.reserve(candidates.size());
    for (const std::string& encoding : candidates) {
        choices.push_back(
            {encoding, encodingLabel(s, encoding), csvPreviewLines(bytes, encoding, lines)});
    }
    return choices;
}

}  // namespace qf
