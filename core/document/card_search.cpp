#include "document/card_search.h"

#include <string.h>  // memmem

#include <algorithm>
#include <cstring>

#include "text_encoding/line_scan.h"
#include "card/text_escape.h"
#include "text_encoding/utf8.h"

namespace qf {
namespace {

// The key's parts: the digits of every number, each ended by kEndOfNumber, then kEndOfNumbers,
// then the name, kEndOfName and the note. A query never holds these control characters, and
// the folded name and note hold none either.
constexpr char kEndOfNumber = '\x1F';
constexpr char kEndOfNumbers = '\x1E';
constexpr char kEndOfName = '\x1F';

// The lower-case form of a code point, for the scripts named in the header.
char32_t lowerOf(char32_t c) {
    if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 0x20 : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    if (c >= 0x100 && c <= 0x17F) {
        if (c == 0x130) return 'i';
        if (c == 0x178) return 0xFF;
        const bool evenUpper = (c <= 0x137 && c != 0x131) || (c >= 0x14A && c <= 0x177);
        const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (evenUpper && c % 2 == 0) return c + 1;
        if (oddUpper && c % 2 == 1) return c + 1;
        return c;
    }
    if (c >= 0x386 && c <= 0x3AB) {
        if (c == 0x386) return 0x3AC;
        if (c >= 0x388 && c <= 0x38A) return c + 0x25;
        if (c == 0x38C) return 0x3CC;
        if (c == 0x38E || c == 0x38F) return c + 0x3F;
        if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;
        return c;
    }
    if (c == 0x3C2) return 0x3C3;  // final sigma compares as sigma
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (((c >= 0x1E00 && c <= 0x1E95) || (c >= 0x1EA0 && c <= 0x1EFF)) && c % 2 == 0) return c + 1;
    if (c >= 0xFF21 && c <= 0xFF3A) return c + 0x20;
    return c;
}

// Decodes the UTF-8 character at s[i]; its length in length, 0 when the bytes are not UTF-8.
char32_t decodeAt(std::string_view s, std::size_t i, std::size_t& length) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    length = 0;
    std::size_t need = 0;
    char32_t value = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        need = 1;
        value = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        need = 2;
        value = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 3;
        value = c & 0x07;
    } else {
        return 0;
    }
    if (i + need >= s.size()) return 0;
    for (std::size_t k = 1; k <= need; ++k) {
        const unsigned char next = byte(i + k);
        if ((next & 0xC0) != 0x80) return 0;
        value = (value << 6) | (next & 0x3F);
    }
    length = need + 1;
    return value;
}

// The text holds part. The GNU C library's search is several times faster than the standard
// library's on the short texts of keys; other C libraries may not have it.
bool holds(std::string_view text, std::string_view part) {
#if defined(__GLIBC__)
    return part.size() <= text.size() &&
           memmem(text.data(), text.size(), part.data(), part.size()) != nullptr;
#else
    return text.find(part) != std::string_view::npos;
#endif
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

// The text after the first ":" that does not end its line, up to the line's end; empty when
// there is none. The card's own reading of a value.
std::string_view valueOf(std::string_view text) {
    std::size_t colon = text.find(':');
    while (colon != std::string_view::npos) {
        const std::size_t start = colon + 1;
        if (start < text.size() && text[start] != '\n' && text[start] != '\r') {
            const std::size_t end = text.find_first_of("\r\n", start);
            return text.substr(start, end == std::string_view::npos ? end : end - start);
        }
        colon = text.find(':', start);
    }
    return {};
}

// True for a line of the property `name` itself: the name followed by ":" or ";".
bool isProperty(std::string_view line, std::string_view name) {
    return line.size() > name.size() && startsWithPrefix(line, name) &&
           (line[name.size()] == ':' || line[name.size()] == ';');
}

// The name as the contact list shows it: the given-name piece of the first line that begins
// with "N" (the whole value when it has no ";"), decoded, and unescaped where the card's
// version has text escapes.
std::string nameOf(std::string_view line, bool escapes) {
    const std::string_view value = valueOf(line.substr(1));
    if (escapes) {
        const std::vector<std::string_view> pieces = splitEscapedPieces(value);
        return unescapeText(Svcard::decodeQuotedPrintable(pieces.size() > 1 ? pieces[1] : value),
                            " ");
    }
    const std::size_t semicolon = value.find(';');
    if (semicolon == std::string_view::npos) return Svcard::decodeQuotedPrintable(value);
    const std::size_t end = value.find(';', semicolon + 1);
    return Svcard::decodeQuotedPrintable(
        value.substr(semicolon + 1, end == std::string_view::npos ? end : end - semicolon - 1));
}

// The number of a telephone line as the editor reads it; empty when it has none.
std::string_view numberOf(std::string_view line, const std::string& version) {
    const std::string_view rest = line.substr(3);
    if (version == "2.1" || version == "3.0") {
        const std::size_t colon = rest.find(':');
        return colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    if (version == "4.0") {
        const std::size_t scheme = rest.find("tel:");
        if (scheme != std::string_view::npos) return rest.substr(scheme + 4);
        // A number written as text.
        const std::size_t colon = rest.find(':');
        if (colon == std::string_view::npos) return {};
        std::string_view text = rest.substr(colon + 1);
        if (startsWithPrefix(text, "tel:")) text.remove_prefix(4);
        return text;
    }
    return {};
}

// Folded text without the key's separators.
void appendFoldedText(std::string& out, std::string_view text) {
    const std::size_t from = out.size();
    appendFolded(out, text);
    for (std::size_t i = from; i < out.size(); ++i) {
        if (isControl(out[i])) out[i] = ' ';
    }
}

}  // namespace

void appendFolded(std::string& out, std::string_view text) {
    out.reserve(out.size() + text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (static_cast<unsigned char>(c) < 0x80) {
            out += c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c;
            ++i;
            continue;
        }
        std::size_t length = 0;
        const char32_t point = decodeAt(text, i, length);
        if (length == 0) {
            out += c;
            ++i;
            continue;
        }
        const char32_t lower = lowerOf(point);
        if (lower == point) {
            out.append(text, i, length);
        } else {
            appendUtf8(out, lower);
        }
        i += length;
    }
}

std::string foldCase(std::string_view text) {
    std::string out;
    appendFolded(out, text);
    return out;
}

SearchQuery makeSearchQuery(std::string_view typed) {
    SearchQuery query;
    std::string cleaned;
    cleaned.reserve(typed.size());
    for (char c : typed) {
        if (!isControl(c)) cleaned += c;
    }
    appendFolded(query.text, cleaned);
    bool number = !cleaned.empty();
    for (char c : cleaned) {
        if (isDigit(c)) {
            query.digits += c;
        } else if (std::string_view(" +-()./").find(c) == std::string_view::npos) {
            number = false;
        }
    }
    if (!number) query.digits.clear();
    return query;
}

bool narrows(const SearchQuery& narrower, const SearchQuery& wider) {
    if (wider.empty()) return true;
    if (narrower.text.find(wider.text) == std::string::npos) return false;
    // A number match of narrower must be one of wider too.
    if (narrower.digits.empty()) return true;
    return !wider.digits.empty() && narrower.digits.find(wider.digits) != std::string::npos;
}

std::string searchKeyOf(const Svcard& card) {
    std::string numbers;
    bool haveName = false;
    bool haveNote = false;
    const std::string& version = card.version();
    // The views stay valid while the visit runs only; name and note are copied out there.
    const bool escapes = card.textEscapes();
    std::string name;
    std::string note;
    // A card without an N line is named by its FN.
    bool haveNameLine = false;
    bool haveFormatted = false;
    std::string formatted;
    card.forEachLine([&](std::string_view line) {
        if (!haveName && startsWithPrefix(line, "N")) {
            haveName = true;
            name = nameOf(line, escapes);
        }
        haveNameLine = haveNameLine || isProperty(line, "N");
        if (!haveFormatted && isProperty(line, "FN")) {
            haveFormatted = true;
            formatted = Svcard::decodeQuotedPrintable(valueOf(line.substr(2)));
            if (escapes) formatted = unescapeText(formatted, " ");
        }
        if (!haveNote && startsWithPrefix(line, "NOTE")) {
            haveNote = true;
            note = Svcard::decodeQuotedPrintable(valueOf(line.substr(4)));
            if (escapes) note = unescapeText(note);
        }
        if (startsWithPrefix(line, "TEL")) {
            for (char c : numberOf(line, version)) {
                if (isDigit(c)) numbers += c;
            }
            numbers += kEndOfNumber;
        }
    });
    if (!haveNameLine) {
        const std::size_t first = formatted.find_first_not_of(" \t");
        if (first != std::string::npos) {
            name = formatted.substr(first, formatted.find_last_not_of(" \t") - first + 1);
        }
    }
    std::string key;
    key.reserve(numbers.size() + name.size() + note.size() + 2);
    key += numbers;
    key += kEndOfNumbers;
    appendFoldedText(key, name);
    key += kEndOfName;
    appendFoldedText(key, note);
    return key;
}

bool keyMatches(std::string_view key, const SearchQuery& query) {
    if (query.empty()) return true;
    const char* const begin = key.data();
    const char* const end = begin + key.size();
    const auto* split = static_cast<const char*>(std::memchr(begin, kEndOfNumbers, key.size()));
    if (!split) return false;
    if (!query.digits.empty() &&
        holds(std::string_view(begin, static_cast<std::size_t>(split - begin)), query.digits)) {
        return true;
    }
    return holds(std::string_view(split + 1, static_cast<std::size_t>(end - split - 1)),
                 query.text);
}

// ---------------------------------------------------------------------------------------

void CardSearchKeys::reset(std::size_t count) {
    buffer_.clear();
    buffer_.shrink_to_fit();
    std::vector<Slot>().swap(slots_);
    count_ = count;
    unused_ = 0;
}

void CardSearchKeys::insert(std::size_t at, std::size_t count) {
    count_ += count;
    if (slots_.empty()) return;
    at = std::min(at, slots_.size());
    slots_.insert(slots_.begin() + static_cast<std::ptrdiff_t>(at), count, Slot{});
}

void CardSearchKeys::erase(std::size_t at, std::size_t count) {
    at = std::min(at, count_);
    count = std::min(count, count_ - at);
    count_ -= count;
    if (slots_.empty()) return;
    const auto first = slots_.begin() + static_cast<std::ptrdiff_t>(at);
    for (auto slot = first; slot != first + static_cast<std::ptrdiff_t>(count); ++slot) {
        if (slot->begin != kNone) unused_ += slot->length;
    }
    slots_.erase(first, first + static_cast<std::ptrdiff_t>(count));
}

void CardSearchKeys::invalidate(std::size_t at) {
    if (!has(at)) return;
    unused_ += slots_[at].length;
    slots_[at] = Slot{};
}

std::string_view CardSearchKeys::key(std::size_t at, const Svcard& card) {
    if (at >= count_) return {};
    if (slots_.empty()) slots_.assign(count_, Slot{});
    Slot& slot = slots_[at];
    if (slot.begin == kNone) {
        if (unused_ > (1u << 20) && unused_ > buffer_.size() / 2) compact();
        const std::string key = searchKeyOf(card);
        slot.begin = buffer_.size();
        slot.length = key.size();
        buffer_ += key;
    }
    return std::string_view(buffer_).substr(slot.begin, slot.length);
}

std::size_t CardSearchKeys::memoryBytes() const {
    return buffer_.capacity() + slots_.capacity() * sizeof(Slot);
}

void CardSearchKeys::compact() {
    std::string kept;
    kept.reserve(buffer_.size() - unused_);
    for (Slot& slot : slots_) {
        if (slot.begin == kNone) continue;
        const std::size_t begin = kept.size();
        kept.append(buffer_, slot.begin, slot.length);
        slot.begin = begin;
    }
    buffer_ = std::move(kept);
    unused_ = 0;
}

}  // namespace qf
