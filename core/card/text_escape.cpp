/*
 * Converts vCard 3.0 and 4.0 values to and from the text they stand for, and splits structured
 * values at unescaped semicolons without unescaping them, so each piece is unescaped separately
 * afterwards.
 */
#include "card/text_escape.h"

namespace qf {

bool usesTextEscapes(std::string_view version) { return version == "3.0" || version == "4.0"; }

std::string unescapeText(std::string_view value, std::string_view lineBreak) {
    std::string text;
    text.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // A backslash that ends the value has nothing to escape and is kept as a plain byte: "a\"
        // stays "a\".
        if (c != '\\' || i + 1 == value.size()) {
            text += c;
            continue;
        }
        const char next = value[i + 1];
        switch (next) {
            case 'n':
            case 'N':
                text += lineBreak;
                break;
            case ',':
            case ';':
            case '\\':
                text += next;
                break;
            // An unknown escape such as "\t" keeps both bytes, so unescaping never drops text.
            default:
                text += c;
                text += next;
                break;
        }
        ++i;
    }
    return text;
}

std::string escapeText(std::string_view text) {
    std::string value;
    value.reserve(text.size() + text.size() / 8 + 4);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
            case '\\':
            case ',':
            case ';':
                value += '\\';
                value += c;
                break;
            case '\r':
                // CR LF counts as one break: "a", CR, LF, "b" gives "a\nb", not "a\n\nb".
                if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
                value += "\\n";
                break;
            case '\n':
                value += "\\n";
                break;
            default:
                value += c;
                break;
        }
    }
    return value;
}

std::vector<std::string_view> splitEscapedPieces(std::string_view value) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\') {
            ++i;  // the escaped character, whatever it is, belongs to the piece
        } else if (value[i] == ';') {
            pieces.push_back(value.substr(start, i - start));
            start = i + 1;
        }
    }
    // The last piece is pushed even when empty, so "a;" yields two pieces and the empty value
    // yields one.
    pieces.push_back(value.substr(start));
    return pieces;
}

}  // namespace qf
