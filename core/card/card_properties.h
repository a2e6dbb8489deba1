// The property level of a card: its text read as properties (group, name, parameters,
// value), their values decoded, and new or changed properties written in the card's own
// version. An edit replaces the bytes of one property and nothing else, so every line that
// nobody touched keeps its bytes, its parameters, its group prefix and its place.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qf {

// One parameter as written: "TYPE=HOME,WORK", "CHARSET=UTF-8", or a bare word of version 2.1
// ("HOME", "QUOTED-PRINTABLE").
struct PropertyParameter {
    std::string name;                 // upper case; a bare word is an ENCODING or a TYPE
    std::vector<std::string> values;  // quotes taken off, split at the commas outside quotes
    std::string text;                 // the parameter exactly as written
};

struct CardProperty {
    std::string group;   // "item1" of "item1.EMAIL"; empty when there is none
    std::string name;    // upper case
    std::string header;  // group, name and parameters as written (folds undone)
    std::vector<PropertyParameter> parameters;
    // The value as written, folds undone and quoted-printable soft line breaks joined; not
    // decoded.
    std::string value;
    std::size_t begin = 0;  // the first byte of its first line in the card text
    std::size_t end = 0;    // just past the line break of its last line (or the text's end)

    const PropertyParameter* parameter(std::string_view name) const;
    // The TYPE values in upper case, in order and without repeats (bare 2.1 words, TYPE=a,b
    // and repeated TYPE parameters alike).
    std::vector<std::string> types() const;
    bool hasType(std::string_view type) const;
    bool quotedPrintable() const;
    bool base64() const;      // ENCODING=BASE64 or ENCODING=b
    bool valueIsUri() const;  // VALUE=uri or VALUE=url
};

// The exact name of the property a raw line starts, its group left out ("item1.EMAIL;..."
// gives "EMAIL"); empty when it holds no ";" or ":" after a run of name characters.
inline std::string_view startedProperty(std::string_view line) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '.') {
            start = i + 1;
        } else if (c == ';' || c == ':') {
            return line.substr(start, i - start);
        } else if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '_')) {
            return {};
        }
    }
    return {};
}

// Every property of a card text, in order. A property's lines are its first line and the
// lines that continue it: lines folded with a leading space or tab (also after blank lines),
// the lines a quoted-printable soft line break ("=" at a line's end) joins, and the unindented
// lines of a version 2.1 base64 value. BEGIN and END lines, blank lines and lines that belong
// to no property ("# comments", stray text) are not properties.
std::vector<CardProperty> parseProperties(std::string_view text);
// The same, with the parameters and value read only for the properties whose (upper-case)
// names are given; the others keep their name, group and place.
std::vector<CardProperty> parseProperties(std::string_view text,
                                          std::initializer_list<std::string_view> names);
// The same for a text already split into lines (splitRawLines).
struct RawLine;
std::vector<CardProperty> parseProperties(std::string_view text, const std::vector<RawLine>& lines,
                                          std::initializer_list<std::string_view> names);
// The property whose first line is lines[index], read whole; none when that line starts none.
// Reading the few properties a caller looks for this way spares it placing all the others.
std::optional<CardProperty> propertyAt(std::string_view text, const std::vector<RawLine>& lines,
                                       std::size_t index);

// How a card writes and reads its values: by its version.
struct ValueForm {
    bool escapes = true;  // 3.0 and 4.0: "\n", "\,", "\;", "\\"
    bool v40 = false;     // 4.0: data: URIs, lower-case types, dates without dashes
    bool v21 = false;     // 2.1: bare type words, BASE64
    static ValueForm of(std::string_view version, bool escapes);
};

// The value decoded from quoted-printable when the property says so (as UTF-8, or Latin-1
// where the bytes are not UTF-8); otherwise as written.
std::string decodedValue(const CardProperty& property);
// A quoted-printable value decoded the same way.
std::string decodeQuotedPrintableValue(std::string_view value);
// A text value: decoded and unescaped (for 2.1, "\;" only).
std::string valueText(const CardProperty& property, const ValueForm& form);
// A structured value (N, ADR, ORG) split at the ";" that are not escaped, each part decoded.
std::vector<std::string> valueParts(const CardProperty& property, const ValueForm& form);
// A list value (CATEGORIES, NICKNAME) split at the "," that are not escaped, empty items
// left out.
std::vector<std::string> valueList(const CardProperty& property, const ValueForm& form);
// The bytes of a binary value: base64 (ENCODING=b or BASE64, or a data: URI) decoded. None
// when the value holds no binary data.
struct BinaryValue {
    std::string mime;  // "image/jpeg", ...; empty when neither the line nor the bytes say
    std::string bytes;
};
std::optional<BinaryValue> binaryValue(const CardProperty& property);

// What a new or changed property says, decoded.
struct PropertyValue {
    enum class Kind {
        text,        // one text, escaped as the version does
        structured,  // parts joined by ";", each escaped
        list,        // items joined by ",", each escaped
        raw,         // written as given (numbers, dates, links)
        binary,      // parts[0] holds bytes of type mime
    };
    std::string name;  // upper case
    Kind kind = Kind::text;
    std::vector<std::string> parts;
    // Upper-case type words; none: the types the changed line had stay as written.
    std::optional<std::vector<std::string>> types;
    std::string mime;  // for binary values

    // Nothing to write: every part empty (the line goes).
    bool empty() const;
};

// The line (or folded lines) of value in the card's form, each ended by lineBreak. old, when
// given, is the property it replaces: its group, its name as written and its other
// parameters stay, and so do its type parameters unless value names other types.
std::string propertyText(const PropertyValue& value, const CardProperty* old, const ValueForm& form,
                         std::string_view lineBreak);

// Quoted-printable encoding of UTF-8 text on one line: "=", control characters and bytes
// above 0x7E as "=XX", a space before the end as "=20".
std::string encodeQuotedPrintable(std::string_view text);
std::string encodeBase64(std::string_view bytes);
// Decoded base64; white space skipped; none when another character is found.
std::optional<std::string> decodeBase64(std::string_view text);

}  // namespace qf
