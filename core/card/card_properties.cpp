/*
 * Reads the property lines of a vCard text into CardProperty records and writes edited values back
 * as lines. parse walks the RawLine spans from splitRawLines, and parseOne joins folded lines,
 * quoted-printable soft breaks and 2.1 base64 continuation lines into one logical line, building
 * that text only for properties it reads or where finding the property's end needs it. The readers
 * (decodedValue, valueText, valueParts, valueList, binaryValue) decode a read value as a ValueForm
 * says: which version, and whether backslash escapes apply. propertyText and binaryText go the
 * other way, keeping the old header where it still fits the new value and otherwise rebuilding it
 * from the old parameters. The base64 and quoted-printable coders serve both directions.
 */
#include "card/card_properties.h"

#include <algorithm>

#include "card/text_escape.h"
#include "platform/file_io.h"
#include "text_encoding/line_scan.h"
#include "text_encoding/utf8.h"

namespace qf {
namespace {

// Letters, digits, '-' and '_' only, so a '.' ends a group name and ';' or ':' ends the property
// name.
bool isNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = upperAscii(c);
    return out;
}

// With equal sizes, a prefix match covers the whole of both strings.
bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && startsWithPrefix(a, b);
}

// Where the name of a property line ends: [group "."] name, then ";" or ":". npos when the
// line does not start a property.
std::size_t propertyNameEnd(std::string_view line, std::size_t& groupEnd) {
    // Reset first so a caller sees npos when the line has no group.
    groupEnd = std::string_view::npos;
    std::size_t i = 0;
    while (i < line.size() && isNameChar(line[i])) ++i;
    // A name that runs to the end of the line has no ";" or ":" after it, so the line starts no
    // property; e.g. "item1.EMAIL;TYPE=work:x" gives groupEnd 5 and returns 11.
    if (i == 0 || i == line.size()) return std::string_view::npos;
    if (line[i] == '.') {
        groupEnd = i;
        const std::size_t start = ++i;
        while (i < line.size() && isNameChar(line[i])) ++i;
        // Rejects a group with no name after its dot and a name that reaches the end of the line.
        if (i == start || i == line.size()) return std::string_view::npos;
    }
    return line[i] == ';' || line[i] == ':' ? i : std::string_view::npos;
}

bool isCardMarker(std::string_view line) {
    // Card markers are not properties, and one also stops a quoted-printable soft break from
    // swallowing the next card.
    return startsWithPrefix(line, "BEGIN:VCARD") || startsWithPrefix(line, "END:VCARD");
}

// Splits at `separator` outside double quotes.
std::vector<std::string_view> splitOutsideQuotes(std::string_view text, char separator) {
    // Every '"' toggles the quoted state and stays in its part; the result always holds at least
    // one part (one empty part for empty text).
    std::vector<std::string_view> parts;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') quoted = !quoted;
        if (text[i] == separator && !quoted) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    parts.push_back(text.substr(start));
    return parts;
}

// Removes every double quote, not only the outer pair.
std::string withoutQuotes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '"') out += c;
    }
    return out;
}

// A bare parameter word, as 2.1 writes it (";QUOTED-PRINTABLE"), is an encoding when it is one of
// these and a type otherwise.
bool isEncodingWord(std::string_view word) {
    return equalsNoCase(word, "QUOTED-PRINTABLE") || equalsNoCase(word, "BASE64") ||
           equalsNoCase(word, "8BIT") || equalsNoCase(word, "7BIT") || equalsNoCase(word, "B");
}

std::vector<PropertyParameter> parseParameters(std::string_view header, std::size_t nameEnd) {
    std::vector<PropertyParameter> parameters;
    // nameEnd is the index of the ';' or ':' after the name; when the name ends at the ':' the
    // header stops there and has no parameters.
    if (nameEnd >= header.size()) return parameters;
    for (std::string_view text : splitOutsideQuotes(header.substr(nameEnd + 1), ';')) {
        if (text.empty()) continue;
        PropertyParameter parameter;
        // The text as written is kept so propertyText can copy the parameter unchanged into a
        // rebuilt header.
        parameter.text = std::string(text);
        const std::size_t equals = text.find('=');
        if (equals == std::string_view::npos) {
            parameter.name = isEncodingWord(text) ? "ENCODING" : "TYPE";
            parameter.values.push_back(std::string(text));
        } else {
            parameter.name = upper(text.substr(0, equals));
            // TYPE="work,voice" yields one value "work,voice", since the comma sits inside quotes;
            // types() splits it later.
            for (std::string_view value : splitOutsideQuotes(text.substr(equals + 1), ','))
                parameter.values.push_back(withoutQuotes(value));
        }
        parameters.push_back(std::move(parameter));
    }
    return parameters;
}

// Only spaces and tabs are trimmed.
std::string_view trimmedRight(std::string_view line) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    return line;
}

// Decides whether an unindented line still belongs to a 2.1 base64 value: nothing but base64
// alphabet characters once trailing blanks are gone.
bool isBase64Line(std::string_view line) {
    line = trimmedRight(line);
    if (line.empty()) return false;
    return std::all_of(line.begin(), line.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '+' || c == '/' || c == '=';
    });
}

// What the header (the text before the value's ":") says about how the value continues.
struct HeaderFlags {
    bool quotedPrintable = false;
    bool base64 = false;
};

// Looks after every ';' and '=', so both ";ENCODING=QUOTED-PRINTABLE" and a bare
// ";QUOTED-PRINTABLE" set the flag; the short "b" counts only right after '=' and only as the
// whole rest or followed by ';', as in ";ENCODING=b;TYPE=JPEG".
HeaderFlags flagsOf(std::string_view header) {
    HeaderFlags flags;
    for (std::size_t i = 0; i < header.size(); ++i) {
        if (header[i] != ';' && header[i] != '=') continue;
        const std::string_view rest = header.substr(i + 1);
        if (startsWithPrefix(rest, "QUOTED-PRINTABLE")) flags.quotedPrintable = true;
        if (startsWithPrefix(rest, "BASE64") ||
            (header[i] == '=' && (rest == "b" || rest == "B" || startsWithPrefix(rest, "b;"))))
            flags.base64 = true;
    }
    return flags;
}

bool contains(std::initializer_list<std::string_view> names, std::string_view name) {
    return std::any_of(names.begin(), names.end(),
                       [&](std::string_view wanted) { return equalsNoCase(wanted, name); });
}

// The property whose first line is raw[i], read when wanted (its parameters and value) and
// otherwise only placed; next: the line after its last one. False when raw[i] starts none.
bool parseOne(std::string_view text, const std::vector<RawLine>& raw, std::size_t i, bool all,
              std::initializer_list<std::string_view> names, CardProperty& property,
              std::size_t& next) {
    // next is set before any return so parse moves on by one line when this line starts no
    // property.
    const std::size_t n = raw.size();
    const std::string_view first = lineText(text, raw[i]);
    std::size_t groupEnd = 0;
    const std::size_t nameEnd = propertyNameEnd(first, groupEnd);
    next = i + 1;
    if (nameEnd == std::string_view::npos || isCardMarker(first)) return false;
    const std::size_t nameStart = groupEnd == std::string_view::npos ? 0 : groupEnd + 1;
    const std::string_view name = first.substr(nameStart, nameEnd - nameStart);
    // With all false, only the listed names are read; every other property is still placed and
    // returned.
    const bool wanted = all || contains(names, name);

    // The logical line, made only where it is read or where deciding the property's end
    // needs it: a header folded before its ":", a quoted-printable value (soft breaks).
    std::string logical;
    // kept tells whether logical holds everything seen so far; keep copies the first line once,
    // and later pieces are appended only while kept holds.
    bool kept = false;
    const auto keep = [&] {
        if (!kept) logical.assign(first);
        kept = true;
    };
    HeaderFlags flags;
    bool headerKnown = false;
    // The search for the header's ":" goes on where it stopped as pieces are appended, so a
    // header folded over many lines is read once, not again for every piece.
    std::size_t scanned = nameEnd;
    bool inQuotes = false;
    const auto findColon = [&scanned, &inQuotes](std::string_view line) {
        for (; scanned < line.size(); ++scanned) {
            if (line[scanned] == '"') inQuotes = !inQuotes;
            if (line[scanned] == ':' && !inQuotes) return scanned;
        }
        return std::string_view::npos;
    };
    std::size_t colon = findColon(first);
    if (colon != std::string::npos) {
        headerKnown = true;
        flags = flagsOf(first.substr(0, colon));
    }
    // Text is kept when the property is read, when its ':' must still be found on later lines, or
    // when it is quoted-printable, because a soft break depends on the value's last character.
    if (wanted || !headerKnown || flags.quotedPrintable) keep();
    // Trailing blanks are cut so a '=' followed by spaces still counts as a soft break.
    if (flags.quotedPrintable) logical.resize(trimmedRight(logical).size());
    const auto append = [&](std::string_view piece) {
        if (!kept) return;
        logical += piece;
        if (headerKnown) return;
        // Once the ':' turns up in an appended piece, flags can be read; an unread,
        // non-quoted-printable property then drops its text and collects nothing more.
        colon = findColon(logical);
        if (colon == std::string::npos) return;
        headerKnown = true;
        flags = flagsOf(std::string_view(logical).substr(0, colon));
        if (!wanted && !flags.quotedPrintable) {
            logical.clear();
            kept = false;
        }
    };
    std::size_t last = i;
    std::size_t j = i + 1;
    while (j < n) {
        // A soft line break joins the next line, whatever it holds, to the value.
        if (headerKnown && flags.quotedPrintable && logical.size() > colon + 1 &&
            logical.back() == '=') {
            const std::string_view line = lineText(text, raw[j]);
            if (isCardMarker(line)) break;
            // The soft-break '=' is removed before the next line is joined on.
            logical.pop_back();
            append(trimmedRight(line));
            last = j++;
            continue;
        }
        std::size_t k = j;
        while (k < n && raw[k].end == raw[k].begin) ++k;
        if (k == n) break;
        const std::string_view line = lineText(text, raw[k]);
        // One leading blank marks a folded line and is removed; further blanks belong to the
        // value.
        if (line[0] == ' ' || line[0] == '\t') {
            std::string_view piece = line.substr(1);
            if (headerKnown && flags.quotedPrintable) piece = trimmedRight(piece);
            append(piece);
            last = k;
            j = k + 1;
            continue;
        }
        // k == j requires the base64 line to follow directly, so a blank line ends a 2.1 base64
        // value.
        if (headerKnown && flags.base64 && k == j && isBase64Line(line)) {
            append(trimmedRight(line));
            last = k;
            j = k + 1;
            continue;
        }
        break;
    }
    // The name is uppercased while the group keeps its case as written.
    property.name = upper(name);
    if (groupEnd != std::string_view::npos) property.group = first.substr(0, groupEnd);
    property.begin = raw[i].begin;
    // The span runs from the first line's start to raw[last].next, covering every joined line.
    property.end = raw[last].next;
    // Properties not read carry only name, group and span; header, value and parameters stay
    // empty.
    if (wanted) {
        // With no ':' at all, substr takes the whole logical line as header and the value stays
        // empty.
        property.header = logical.substr(0, colon);
        if (colon != std::string::npos) property.value = logical.substr(colon + 1);
        property.parameters = parseParameters(property.header, nameEnd);
    }
    next = last + 1;
    return true;
}

std::vector<CardProperty> parse(std::string_view text, const std::vector<RawLine>& raw, bool all,
                                std::initializer_list<std::string_view> names) {
    std::vector<CardProperty> properties;
    // Each property takes at least one line, so the line count bounds the result.
    properties.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size();) {
        CardProperty property;
        std::size_t next = i + 1;
        if (parseOne(text, raw, i, all, names, property, next))
            properties.push_back(std::move(property));
        i = next;
    }
    return properties;
}

}  // namespace

std::optional<CardProperty> propertyAt(std::string_view text, const std::vector<RawLine>& lines,
                                       std::size_t index) {
    CardProperty property;
    std::size_t next = 0;
    // nullopt when index is past the lines or the line there starts no property (a continuation, a
    // marker, or text without a name and ';' or ':').
    if (index >= lines.size() || !parseOne(text, lines, index, true, {}, property, next))
        return std::nullopt;
    return property;
}

namespace {

// -1 marks a non-hex character, so "=G1" is kept as written by decodeQuotedPrintableValue.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string latin1ToUtf8(std::string_view bytes) {
    std::string out;
    // Each byte becomes a code point below 256, which UTF-8 writes in at most two bytes.
    out.reserve(bytes.size() * 2);
    for (char c : bytes) appendUtf8(out, static_cast<unsigned char>(c));
    return out;
}

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool hasControl(std::string_view text) {
    // C0 controls include tab, CR and LF, so a value with a line break is quoted-printable in the
    // non-escape form.
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

// Splits at `separator` where it is not escaped by a backslash (an escaped character belongs
// to its part, whatever it is).
std::vector<std::string_view> splitUnescaped(std::string_view value, char separator) {
    // A backslash skips the character after it, so "a\;b;c" splits into "a\;b" and "c"; a trailing
    // backslash ends the loop.
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\') {
            ++i;
        } else if (value[i] == separator) {
            parts.push_back(value.substr(start, i - start));
            start = i + 1;
        }
    }
    parts.push_back(value.substr(start));
    return parts;
}

// In version 2.1 a backslash escapes only the separator of a structured value.
std::string unescapeSeparator(std::string_view part, char separator) {
    // Only "\;" (or "\,") loses its backslash; "\n" stays as written.
    std::string out;
    out.reserve(part.size());
    for (std::size_t i = 0; i < part.size(); ++i) {
        if (part[i] == '\\' && i + 1 < part.size() && part[i + 1] == separator) continue;
        out += part[i];
    }
    return out;
}

std::string escapeSeparator(std::string_view part, char separator) {
    // The inverse of unescapeSeparator for writing: each separator inside a part gets a backslash.
    std::string out;
    out.reserve(part.size());
    for (char c : part) {
        if (c == separator) out += '\\';
        out += c;
    }
    return out;
}

std::string_view trimmedSpaces(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    return trimmedRight(text);
}

std::string mimeOfTypeWord(std::string_view word) {
    // A word with '/' is taken as a MIME type and lowercased; known image words map to their
    // types; anything else gives empty so other sources can be tried.
    const std::string type = upper(word);
    if (type.find('/') != std::string::npos) {
        std::string lower(word);
        for (char& c : lower) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        return lower;
    }
    if (type == "JPEG" || type == "JPG") return "image/jpeg";
    if (type == "PNG") return "image/png";
    if (type == "GIF") return "image/gif";
    if (type == "BMP") return "image/bmp";
    if (type == "WEBP") return "image/webp";
    if (type == "TIFF") return "image/tiff";
    return {};
}

std::string mimeOfBytes(std::string_view bytes) {
    // Matches the leading signature bytes of each image format; WEBP needs 12 bytes because its
    // marker follows RIFF and a four-byte size.
    if (bytes.starts_with("\xFF\xD8\xFF")) return "image/jpeg";
    if (bytes.starts_with("\x89PNG")) return "image/png";
    if (bytes.starts_with("GIF8")) return "image/gif";
    if (bytes.starts_with("BM")) return "image/bmp";
    if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP")
        return "image/webp";
    return {};
}

std::string typeWordOfMime(std::string_view mime) {
    if (mime == "image/jpeg") return "JPEG";
    if (mime == "image/png") return "PNG";
    if (mime == "image/gif") return "GIF";
    if (mime == "image/webp") return "WEBP";
    if (mime == "image/bmp") return "BMP";
    // Other types give their uppercased subtype, e.g. "image/heic" gives "HEIC"; with no '/', npos
    // + 1 is 0 and the whole text is used.
    return upper(mime.substr(mime.find('/') + 1));
}

std::string typeParameters(const std::vector<std::string>& types, const ValueForm& form) {
    std::string out;
    if (types.empty()) return out;
    // 2.1 writes bare words (";WORK;VOICE"), 3.0 one list (";TYPE=WORK,VOICE") and 4.0 the same in
    // lower case (";TYPE=work,voice").
    if (form.v21) {
        for (const std::string& type : types) out += ";" + upper(type);
        return out;
    }
    out += ";TYPE=";
    for (std::size_t i = 0; i < types.size(); ++i) {
        if (i > 0) out += ',';
        std::string type = upper(types[i]);
        if (form.v40) {
            for (char& c : type) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
        out += type;
    }
    return out;
}

bool sameTypes(std::vector<std::string> a, std::vector<std::string> b) {
    // The copies are compared ignoring case, order and duplicates, so "work,WORK" equals "WORK".
    for (std::string& type : a) type = upper(type);
    for (std::string& type : b) type = upper(type);
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    a.erase(std::unique(a.begin(), a.end()), a.end());
    b.erase(std::unique(b.begin(), b.end()), b.end());
    return a == b;
}

// The group and name of a header as written ("item1.EMAIL").
std::string_view nameOfHeader(std::string_view header) {
    // The whole header when it has no parameters.
    return header.substr(0, header.find(';'));
}

// A folded line: at most 75 octets a line, continued after a line break and a space.
std::string folded(std::string_view line, std::string_view lineBreak) {
    // The first line takes 75 octets and each later one 74 after its leading space, so each stays
    // at 75; a 200-octet line becomes 75, 74 and 51.
    constexpr std::size_t kOctets = 75;
    std::string out;
    out.reserve(line.size() + line.size() / 70 * (lineBreak.size() + 1) + lineBreak.size());
    std::size_t taken = std::min(kOctets, line.size());
    out.append(line.substr(0, taken));
    while (taken < line.size()) {
        const std::size_t piece = std::min(kOctets - 1, line.size() - taken);
        out += lineBreak;
        out += ' ';
        out.append(line.substr(taken, piece));
        taken += piece;
    }
    out += lineBreak;
    return out;
}

// The characters a tel: URI may hold in its number.
bool fitsTelUri(std::string_view number) {
    // Empty numbers fail, so "tel:" is never written alone.
    if (number.empty()) return false;
    return std::all_of(number.begin(), number.end(), [](char c) {
        return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == '(' || c == ')' ||
               c == '*' || c == '#';
    });
}

std::string binaryText(const PropertyValue& value, const CardProperty* old, const ValueForm& form,
                       std::string_view lineBreak) {
    // Missing parts give an empty byte string.
    const std::string_view bytes = value.parts.empty() ? std::string_view() : value.parts[0];
    // The old header's group and name are reused, but none of its parameters.
    std::string line(old ? nameOfHeader(old->header) : std::string_view(value.name));
    if (form.v40) {
        // 4.0 writes the bytes as a data: URI, e.g. "PHOTO:data:image/png;base64,...", with no
        // ENCODING parameter.
        line += ":data:" + value.mime + ";base64," + encodeBase64(bytes);
        return folded(line, lineBreak);
    }
    line += form.v21 ? ";ENCODING=BASE64" : ";ENCODING=b";
    line += ";TYPE=" + typeWordOfMime(value.mime);
    line += ':';
    line += encodeBase64(bytes);
    std::string out = folded(line, lineBreak);
    // A 2.1 base64 value ends with a blank line.
    if (form.v21) out += lineBreak;
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------

const PropertyParameter* CardProperty::parameter(std::string_view wanted) const {
    // Returns the first parameter whose name matches ignoring case.
    for (const PropertyParameter& parameter : parameters) {
        if (equalsNoCase(parameter.name, wanted)) return &parameter;
    }
    return nullptr;
}

std::vector<std::string> CardProperty::types() const {
    std::vector<std::string> types;
    for (const PropertyParameter& parameter : parameters) {
        // parseParameters uppercases named parameters and files bare words as TYPE, so this exact
        // match catches both; ";TYPE=work,voice;TYPE=WORK" gives WORK and VOICE.
        if (parameter.name != "TYPE") continue;
        // A quoted list (TYPE="work,voice") names several types too.
        for (const std::string& value : parameter.values) {
            for (std::string_view one : splitOutsideQuotes(value, ',')) {
                std::string type = upper(trimmedSpaces(one));
                if (type.empty() || std::find(types.begin(), types.end(), type) != types.end())
                    continue;
                types.push_back(std::move(type));
            }
        }
    }
    return types;
}

bool CardProperty::hasType(std::string_view type) const {
    // Works from the parsed parameters, so it is false for a property that was only placed.
    const std::vector<std::string> all = types();
    return std::any_of(all.begin(), all.end(),
                       [&](const std::string& t) { return equalsNoCase(t, type); });
}

bool CardProperty::quotedPrintable() const {
    // Like base64(), reads only parsed parameters, so a property placed but not read reports
    // false.
    for (const PropertyParameter& parameter : parameters) {
        if (parameter.name != "ENCODING") continue;
        for (const std::string& value : parameter.values)
            if (equalsNoCase(value, "QUOTED-PRINTABLE")) return true;
    }
    return false;
}

bool CardProperty::base64() const {
    for (const PropertyParameter& parameter : parameters) {
        if (parameter.name != "ENCODING") continue;
        for (const std::string& value : parameter.values)
            if (equalsNoCase(value, "BASE64") || equalsNoCase(value, "B")) return true;
    }
    return false;
}

bool CardProperty::valueIsUri() const {
    // Only the VALUE parameter's first value is checked.
    const PropertyParameter* kind = parameter("VALUE");
    return kind && !kind->values.empty() &&
           (equalsNoCase(kind->values[0], "URI") || equalsNoCase(kind->values[0], "URL"));
}

std::vector<CardProperty> parseProperties(std::string_view text) {
    // Every property is read in full.
    return parse(text, splitRawLines(text), true, {});
}

std::vector<CardProperty> parseProperties(std::string_view text,
                                          std::initializer_list<std::string_view> names) {
    // Every property is placed; only the named ones are read.
    return parse(text, splitRawLines(text), false, names);
}

std::vector<CardProperty> parseProperties(std::string_view text, const std::vector<RawLine>& lines,
                                          std::initializer_list<std::string_view> names) {
    // Reuses lines already split from text, which must be the spans of this same text.
    return parse(text, lines, false, names);
}

ValueForm ValueForm::of(std::string_view version, bool escapes) {
    ValueForm form;
    form.escapes = escapes;
    // Only exact "4.0" and "2.1" set a flag; "3.0" or any other version leaves both false.
    form.v40 = version == "4.0";
    form.v21 = version == "2.1";
    return form;
}

std::string decodedValue(const CardProperty& property) {
    // Without a quoted-printable ENCODING parameter the value is returned as stored.
    if (!property.quotedPrintable()) return property.value;
    return decodeQuotedPrintableValue(property.value);
}

std::string decodeQuotedPrintableValue(std::string_view value) {
    std::string bytes;
    bytes.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        // "=" with two hex digits becomes one byte, a final lone "=" is dropped, and any other "="
        // stays as written.
        if (value[i] == '=') {
            if (i + 1 == value.size()) break;  // a soft line break at the very end
            if (i + 2 < value.size() && hexValue(value[i + 1]) >= 0 &&
                hexValue(value[i + 2]) >= 0) {
                bytes += static_cast<char>(hexValue(value[i + 1]) * 16 + hexValue(value[i + 2]));
                i += 2;
                continue;
            }
        }
        bytes += value[i];
    }
    // "caf=C3=A9" decodes to valid UTF-8 and is returned as is; a lone byte such as "=E9" is not
    // valid UTF-8, so the whole result is reread as Latin-1, one character a byte.
    if (isValidUtf8(bytes)) return bytes;
    return latin1ToUtf8(bytes);
}

std::string valueText(const CardProperty& property, const ValueForm& form) {
    std::string decoded = decodedValue(property);
    // Without escapes only quoted-printable decoding applies.
    if (!form.escapes) return decoded;
    return unescapeText(decoded);
}

std::vector<std::string> valueParts(const CardProperty& property, const ValueForm& form) {
    const std::string decoded = decodedValue(property);
    std::vector<std::string> parts;
    // Splitting before unescaping keeps "\;" inside its part; in 2.1, "Doe;John\;Jr;;" gives
    // "Doe", "John;Jr", "" and "".
    for (std::string_view part : splitUnescaped(decoded, ';')) {
        parts.push_back(form.escapes ? unescapeText(part) : unescapeSeparator(part, ';'));
    }
    return parts;
}

std::vector<std::string> valueList(const CardProperty& property, const ValueForm& form) {
    const std::string decoded = decodedValue(property);
    std::vector<std::string> items;
    for (std::string_view item : splitUnescaped(decoded, ',')) {
        std::string text = form.escapes ? unescapeText(item) : unescapeSeparator(item, ',');
        const std::string_view trimmed = trimmedSpaces(text);
        // Items are trimmed, and blank items, such as the one after a trailing comma, are dropped.
        if (!trimmed.empty()) items.emplace_back(trimmed);
    }
    return items;
}

std::optional<BinaryValue> binaryValue(const CardProperty& property) {
    const std::string_view value = trimmedSpaces(property.value);
    BinaryValue binary;
    // A data: URI must say ";base64" right before its comma; e.g. head "image/png;base64" loses
    // that suffix and leaves "image/png".
    if (startsWithPrefix(value, "data:")) {
        const std::size_t comma = value.find(',');
        if (comma == std::string_view::npos) return std::nullopt;
        std::string_view head = value.substr(5, comma - 5);
        const bool base64 = head.ends_with(";base64") || head.ends_with(";BASE64");
        if (!base64) return std::nullopt;
        head.remove_suffix(7);
        binary.mime = mimeOfTypeWord(head.substr(0, head.find(';')));
        std::optional<std::string> bytes = decodeBase64(value.substr(comma + 1));
        if (!bytes) return std::nullopt;
        binary.bytes = std::move(*bytes);
    } else if (property.base64()) {
        std::optional<std::string> bytes = decodeBase64(value);
        if (!bytes) return std::nullopt;
        binary.bytes = std::move(*bytes);
        for (const std::string& type : property.types()) {
            binary.mime = mimeOfTypeWord(type);
            if (!binary.mime.empty()) break;
        }
        if (const PropertyParameter* media = property.parameter("MEDIATYPE");
            binary.mime.empty() && media && !media->values.empty()) {
            binary.mime = mimeOfTypeWord(media->values[0]);
        }
    } else {
        return std::nullopt;
    }
    // Falls back to the bytes' signature, and stays empty when none matches.
    if (binary.mime.empty()) binary.mime = mimeOfBytes(binary.bytes);
    return binary;
}

bool PropertyValue::empty() const {
    // True when every part is blank, and also when there are no parts.
    return std::all_of(parts.begin(), parts.end(),
                       [](const std::string& part) { return trimmedSpaces(part).empty(); });
}

std::string propertyText(const PropertyValue& value, const CardProperty* old, const ValueForm& form,
                         std::string_view lineBreak) {
    using Kind = PropertyValue::Kind;
    // Binary values are written whole by binaryText, folded and without the old parameters.
    if (value.kind == Kind::binary) return binaryText(value, old, form, lineBreak);

    std::string text;
    bool dropValueParameter = false;
    switch (value.kind) {
        case Kind::text:
            text = value.parts.empty() ? std::string() : value.parts[0];
            // Only the escape form escapes text; 2.1 relies on quoted-printable instead.
            if (form.escapes) text = escapeText(text);
            break;
        case Kind::structured:
        case Kind::list: {
            const char separator = value.kind == Kind::structured ? ';' : ',';
            for (std::size_t i = 0; i < value.parts.size(); ++i) {
                if (i > 0) text += separator;
                // Each part is escaped on its own so the separators placed here stay unescaped.
                text += form.escapes ? escapeText(value.parts[i])
                                     : escapeSeparator(value.parts[i], separator);
            }
            break;
        }
        case Kind::raw:
        case Kind::binary:
            text = value.parts.empty() ? std::string() : value.parts[0];
            // A number, date or link never spans lines.
            std::replace(text.begin(), text.end(), '\r', ' ');
            std::replace(text.begin(), text.end(), '\n', ' ');
            // A tel: URI holds the number only where it can; otherwise the line says text.
            if (old && old->valueIsUri() && value.name == "TEL") {
                if (fitsTelUri(text))
                    text = "tel:" + text;
                else
                    dropValueParameter = true;
            }
            break;
    }

    // In the non-escape form, non-ASCII or control characters make the value quoted-printable, and
    // an old quoted-printable line stays so.
    const bool nonAscii = !isAscii(text);
    bool quoted = !form.escapes && (nonAscii || hasControl(text));
    if (old && old->quotedPrintable() && !form.escapes) quoted = true;
    const bool typesChange = value.types && (!old || !sameTypes(*value.types, old->types()));

    std::string header;
    // The old header is reused as written only when types, the VALUE parameter and a base64
    // encoding need no change, and its encoding and charset still fit the new value.
    bool keepHeader = old && !typesChange && !dropValueParameter && !old->base64();
    if (keepHeader) {
        if (form.escapes) {
            keepHeader = !old->quotedPrintable();
        } else if (quoted) {
            const PropertyParameter* charset = old->parameter("CHARSET");
            // E.g. an old "TEL;ENCODING=QUOTED-PRINTABLE" line given plain "555" in 2.1 keeps its
            // header; non-ASCII text also needs CHARSET=UTF-8 already there.
            keepHeader = old->quotedPrintable() &&
                         (!nonAscii || (charset && !charset->values.empty() &&
                                        equalsNoCase(charset->values[0], "UTF-8")));
        } else {
            // Plain ASCII: a CHARSET parameter says nothing wrong about it.
            keepHeader = !old->quotedPrintable();
        }
    }
    if (keepHeader) {
        header = old->header;
    } else {
        // A rebuilt header copies each old parameter's written text except the encoding, the
        // charset, a changed TYPE and a dropped VALUE, then adds the new types and encoding.
        header = old ? std::string(nameOfHeader(old->header)) : value.name;
        if (old) {
            for (const PropertyParameter& parameter : old->parameters) {
                if (parameter.name == "ENCODING" || parameter.name == "CHARSET") continue;
                if (typesChange && parameter.name == "TYPE") continue;
                if (dropValueParameter && parameter.name == "VALUE") continue;
                header += ';';
                header += parameter.text;
            }
        }
        if (typesChange) header += typeParameters(*value.types, form);
        if (quoted)
            header += nonAscii ? ";CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE"
                               : ";ENCODING=QUOTED-PRINTABLE";
    }
    std::string line = std::move(header);
    line += ':';
    // Lines other than binary ones are not folded here.
    line += quoted ? encodeQuotedPrintable(text) : text;
    line += lineBreak;
    return line;
}

std::string encodeQuotedPrintable(std::string_view text) {
    // Printable ASCII except '=' is kept; a space or tab is kept unless it is the last character;
    // everything else becomes "=" and two uppercase hex digits, so "a b " gives "a b=20" and CRLF
    // gives "=0D=0A".
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool blank = c == ' ' || c == '\t';
        if ((c >= 33 && c <= 126 && c != '=') || (blank && i + 1 < text.size())) {
            out += static_cast<char>(c);
        } else {
            out += '=';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string encodeBase64(std::string_view bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Every three bytes give four characters; one leftover byte gives two characters and "==", two
    // give three and "=".
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                           static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> decodeBase64(std::string_view text) {
    // '-' and '_' are accepted as 62 and 63, while '=' and whitespace are skipped wherever they
    // stand; any other character fails the whole decode.
    std::string out;
    out.reserve(text.size() / 4 * 3);
    unsigned buffer = 0;
    int bits = 0;
    for (char c : text) {
        int v = -1;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+' || c == '-')
            v = 62;
        else if (c == '/' || c == '_')
            v = 63;
        else if (c == '=' || c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        else
            return std::nullopt;
        buffer = (buffer << 6) | static_cast<unsigned>(v);
        bits += 6;
        // Each full 8 bits yields a byte; four characters give 24 bits and three bytes, while
        // "xx==" gives 12 bits, one byte and 4 dropped bits.
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    return out;
}

}  // namespace qf
