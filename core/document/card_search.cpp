#include "document/card_search.h"

#include <string.h>  // memmem

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if QUILLFOLD_WITH_DUPLICATES
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "duplicates/number_key.h"
#endif

#include "card/card_properties.h"
#include "card/text_escape.h"
#include "l10n/l10n.h"
#include "text_encoding/line_scan.h"
#include "text_encoding/utf8.h"

namespace qf {
namespace {

// The key's parts: the digits of every number, each ended by kEndOfNumber, then kEndOfNumbers,
// then the name, kEndOfName and the note. A query never holds these control characters, and
// the folded name and note hold none either.
constexpr char kEndOfNumber = '\x1F';
constexpr char kEndOfNumbers = '\x1E';
constexpr char kEndOfName = '\x1F';

// The lower-case form of a code point, for the scripts named in the header, and the ASCII
// form of a fullwidth one: the folding of a build without ICU.
char32_t lowerOf(char32_t c) {
    if (c >= 0xFF01 && c <= 0xFF5E) c -= 0xFEE0;
    if (c == 0x3000) return ' ';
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
    return c;
}

char32_t decodeAt(std::string_view s, std::size_t i, std::size_t& length);

// Characters that fold to themselves: Chinese characters (which have no compatibility forms
// in these blocks) and Hangul syllables (which decomposition would cut into their letters).
// Most of a Chinese or Korean address book is copied as it is, without a look-up.
bool foldsToItself(char32_t c) {
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0xAC00 && c <= 0xD7A3);
}

// Folds a run of UTF-8 characters that are neither ASCII nor fold to themselves.
void appendFoldedRun(std::string& out, std::string_view run) {
#if QUILLFOLD_WITH_DUPLICATES
    UErrorCode status = U_ZERO_ERROR;
    // Compatibility forms, case and default ignorables first; then the canonical decomposition
    // sets every accent apart as a combining mark, and the marks are left out.
    static const icu::Normalizer2* const fold = icu::Normalizer2::getNFKCCasefoldInstance(status);
    static const icu::Normalizer2* const decompose = icu::Normalizer2::getNFDInstance(status);
    if (fold && decompose) {
        status = U_ZERO_ERROR;
        const icu::UnicodeString folded =
            fold->normalize(icu::UnicodeString::fromUTF8(
                                icu::StringPiece(run.data(), static_cast<int32_t>(run.size()))),
                            status);
        const icu::UnicodeString parts = decompose->normalize(folded, status);
        if (U_SUCCESS(status)) {
            for (int32_t i = 0; i < parts.length();) {
                const UChar32 c = parts.char32At(i);
                i += U16_LENGTH(c);
                if (u_charType(c) != U_NON_SPACING_MARK) appendUtf8(out, static_cast<char32_t>(c));
            }
            return;
        }
    }
#endif
    for (std::size_t i = 0; i < run.size();) {
        std::size_t length = 0;
        const char32_t point = decodeAt(run, i, length);
        appendUtf8(out, lowerOf(point));
        i += length;
    }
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

// The digits of a number for the key, with the "+" of an international number in front
// (which digit searches pass over and the comparison of whole numbers needs); fullwidth
// digits count as digits.
void appendNumber(std::string& key, std::string_view number) {
    std::string folded;
    if (std::any_of(number.begin(), number.end(),
                    [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        appendFolded(folded, number);
        number = folded;
    }
    const std::size_t first = number.find_first_not_of(" \t");
    if (first != std::string_view::npos && number[first] == '+') key += '+';
    for (char c : number) {
        if (isDigit(c)) key += c;
    }
    key += kEndOfNumber;
}

// True when one of the numbers of a key is the query's whole number. Only a number that ends
// in the same seven digits is read as a whole.
bool holdsSameNumber(std::string_view numbers, const SearchQuery& query) {
#if QUILLFOLD_WITH_DUPLICATES
    const std::string_view tail = query.numberTail;
    while (!numbers.empty()) {
        const std::size_t end = numbers.find(kEndOfNumber);
        const std::string_view number = numbers.substr(0, end);
        if (number.ends_with(tail) && query.numbers->keyOf(number) == query.numberKey) return true;
        if (end == std::string_view::npos) break;
        numbers.remove_prefix(end + 1);
    }
#else
    (void)numbers;
    (void)query;
#endif
    return false;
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
        if (foldsToItself(point)) {
            out.append(text, i, length);
            i += length;
            continue;
        }
        // The run up to the next character that needs no folding, so that a letter and the
        // combining marks after it fold together.
        std::size_t end = i + length;
        while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x80) {
            std::size_t next = 0;
            const char32_t following = decodeAt(text, end, next);
            if (next == 0 || foldsToItself(following)) break;
            end += next;
        }
        appendFoldedRun(out, text.substr(i, end - i));
        i = end;
    }
}

std::string foldCase(std::string_view text) {
    std::string out;
    appendFolded(out, text);
    return out;
}

std::string defaultSearchRegion() {
#if QUILLFOLD_WITH_DUPLICATES
    // The country of the system's locale ("zh_TW.UTF-8", "en_US"), as the C library reads it.
    for (const char* variable : {"LC_ALL", "LC_TELEPHONE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (!value || !*value) continue;
        const std::string_view locale = value;
        const std::size_t underscore = locale.find('_');
        if (underscore != std::string_view::npos && locale.size() >= underscore + 3) {
            const std::string region(locale.substr(underscore + 1, 2));
            if (isKnownRegion(region)) return region;
        }
        break;
    }
    return regionForLanguage(currentLocaleName().value_or("zh_TW"));
#else
    return {};
#endif
}

SearchQuery makeSearchQuery(std::string_view typed, std::string_view region) {
    SearchQuery query;
    std::string cleaned;
    cleaned.reserve(typed.size());
    for (char c : typed) {
        if (!isControl(c)) cleaned += c;
    }
    appendFolded(query.text, cleaned);
    // Folded, fullwidth digits and signs read as a number too.
    bool number = !query.text.empty();
    for (char c : query.text) {
        if (isDigit(c)) {
            query.digits += c;
        } else if (std::string_view(" +-()./").find(c) == std::string_view::npos) {
            number = false;
        }
    }
    if (!number) query.digits.clear();
#if QUILLFOLD_WITH_DUPLICATES
    if (!query.digits.empty()) {
        auto numbers = std::make_shared<NumberKeys>(region.empty() ? defaultSearchRegion()
                                                                   : std::string(region));
        std::string key = numbers->keyOf(query.text);
        // Only a whole number has an equal beyond its digits; any other matches by them.
        if (key.starts_with('+')) {
            query.numberTail = key.substr(key.size() - std::min<std::size_t>(key.size() - 1, 7));
            query.numberKey = std::move(key);
            query.numbers = std::move(numbers);
        }
    }
#else
    (void)region;
#endif
    return query;
}

bool narrows(const SearchQuery& narrower, const SearchQuery& wider) {
    if (wider.empty()) return true;
    if (narrower.text.find(wider.text) == std::string::npos) return false;
    // A number match of narrower must be one of wider too: a card whose number is the same
    // number written otherwise may not hold wider's digits.
    if (!narrower.numberKey.empty() && narrower.numberKey != wider.numberKey) return false;
    if (narrower.digits.empty()) return true;
    return !wider.digits.empty() && narrower.digits.find(wider.digits) != std::string::npos;
}

namespace {

bool isNamed(std::string_view name, std::string_view wanted) {
    return name.size() == wanted.size() && startsWithPrefix(name, wanted);
}

}  // namespace

std::string searchKeyOf(const Svcard& card) {
    std::string numbers;
    bool haveNote = false;
    const std::string& version = card.version();
    // The views stay valid while the visit runs only; the texts are copied out there.
    const bool escapes = card.textEscapes();
    std::string note;
    // E-mail addresses, organisation, postal addresses and groups, each ended by a
    // separator so that no query matches across two of them.
    std::string more;
    // The name as the list shows it, found in the same walk over the card's lines.
    const std::string name = card.forEachLineAndName1([&](std::string_view line) {
        if (!haveNote && startsWithPrefix(line, "NOTE")) {
            haveNote = true;
            note = Svcard::decodeQuotedPrintable(valueOf(line.substr(4)));
            if (escapes) note = unescapeText(note);
        }
        if (startsWithPrefix(line, "TEL")) {
            appendNumber(numbers, numberOf(line, version));
            return;
        }
        const std::string_view name = startedProperty(line);
        const bool structured = isNamed(name, "ADR") || isNamed(name, "ORG");
        if (!structured && !isNamed(name, "EMAIL") && !isNamed(name, "CATEGORIES")) return;
        std::string value = Svcard::decodeQuotedPrintable(valueOf(line));
        if (structured) {
            // The pieces apart by a space: "1 Main St;Taipei" is found as "main st taipei".
            std::string spaced;
            for (std::string_view piece : splitEscapedPieces(value)) {
                if (piece.empty()) continue;
                if (!spaced.empty()) spaced += ' ';
                spaced += piece;
            }
            value = std::move(spaced);
        }
        if (escapes) value = unescapeText(value, " ");
        appendFoldedText(more, value);
        more += kEndOfName;
    });
    std::string key;
    key.reserve(numbers.size() + name.size() + note.size() + more.size() + 3);
    key += numbers;
    key += kEndOfNumbers;
    appendFoldedText(key, name);
    key += kEndOfName;
    appendFoldedText(key, note);
    key += kEndOfName;
    key += more;
    return key;
}

bool keyMatches(std::string_view key, const SearchQuery& query) {
    if (query.empty()) return true;
    const char* const begin = key.data();
    const char* const end = begin + key.size();
    const auto* split = static_cast<const char*>(std::memchr(begin, kEndOfNumbers, key.size()));
    if (!split) return false;
    const std::string_view numbers(begin, static_cast<std::size_t>(split - begin));
    if (!query.digits.empty() && holds(numbers, query.digits)) return true;
    if (!query.numberKey.empty() && holdsSameNumber(numbers, query)) return true;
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
