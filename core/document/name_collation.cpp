/*
 * Orders names by language through ICU collators, and also holds the helpers that lists use to
 * sort and narrow cards. NameCollation keeps one collator per object and turns a UTF-8 name into a
 * byte key; when ICU is left out of the build, or makes no collator, the key is the case-folded
 * text. groupsOf reads a card's CATEGORIES values, and orderFactsOf pairs them with the key of the
 * shown name. KeyTable keeps every key in one string with a span per position, and liveBytes_
 * counts the bytes that spans still point at. set and erase compact that string once the dead
 * bytes grow too many.
 */
#include "document/name_collation.h"

#include <algorithm>
#include <numeric>

#include "card/card_properties.h"
#include "card/simple_vcard_parser.h"
#include "document/card_search.h"

#if QUILLFOLD_WITH_DUPLICATES
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#endif

namespace qf {

#if QUILLFOLD_WITH_DUPLICATES
struct NameCollation::Impl {
    std::unique_ptr<icu::Collator> collator;
};

namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Traditional Chinese is ordered by strokes, as Taiwan's and Hong Kong's directories are;
// Simplified Chinese by pinyin; everything else as English, which is ICU's root order.
icu::Locale collationLocale(std::string_view language) {
    // Both the underscore and the hyphen forms of the Traditional tag are matched. They are tested
    // before the plain "zh" test below, because "zh_TW" also starts with "zh".
    if (startsWith(language, "zh_TW") || startsWith(language, "zh_HK") ||
        startsWith(language, "zh_Hant") || startsWith(language, "zh-Hant"))
        return icu::Locale("zh_Hant@collation=stroke");
    if (startsWith(language, "zh")) return icu::Locale("zh@collation=pinyin");
    return icu::Locale("en");
}

}  // namespace

NameCollation::NameCollation(std::string_view language)
    : language_(language), impl_(std::make_unique<Impl>()) {
    UErrorCode status = U_ZERO_ERROR;
    impl_->collator.reset(icu::Collator::createInstance(collationLocale(language), status));
    // When ICU makes no collator, the pointer stays empty and key falls back to the case-folded
    // text, just as a build without ICU does.
    if (U_FAILURE(status)) {
        impl_->collator.reset();
        return;
    }
    // Numbers in names by their value: "Room 2" before "Room 10".
    impl_->collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
}

// A copy of a collation that has no collator also stays without one.
NameCollation::NameCollation(const NameCollation& other)
    : language_(other.language_), impl_(std::make_unique<Impl>()) {
    // A collator is used by one thread at a time: a copy has one of its own.
    if (other.impl_->collator) impl_->collator.reset(other.impl_->collator->clone());
}

std::string NameCollation::key(std::string_view text) const {
    if (!impl_->collator) return foldCase(text);
    const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // The first try uses four bytes per input byte, and at least 32. getSortKey returns the length
    // it needs, counting the ending zero. For example, a short name in a 32-byte buffer that needs
    // 12 bytes keeps 11.
    std::string key(std::max<std::size_t>(32, text.size() * 4), '\0');
    int32_t length = impl_->collator->getSortKey(unicode, reinterpret_cast<uint8_t*>(key.data()),
                                                 static_cast<int32_t>(key.size()));
    // The buffer was too small, so the key is made again at exactly the length ICU asked for.
    if (length > static_cast<int32_t>(key.size())) {
        key.resize(static_cast<std::size_t>(length));
        length = impl_->collator->getSortKey(unicode, reinterpret_cast<uint8_t*>(key.data()),
                                             static_cast<int32_t>(key.size()));
    }
    // The key's length counts its ending zero byte, which compares as nothing.
    key.resize(length > 0 ? static_cast<std::size_t>(length) - 1 : 0);
    return key;
}
#else
struct NameCollation::Impl {};

NameCollation::NameCollation(std::string_view language)
    : language_(language), impl_(std::make_unique<Impl>()) {}

NameCollation::NameCollation(const NameCollation& other)
    : language_(other.language_), impl_(std::make_unique<Impl>()) {}

std::string NameCollation::key(std::string_view text) const { return foldCase(text); }
#endif

NameCollation::~NameCollation() = default;

// The copy is built first, so a throw while cloning leaves this object as it was.
NameCollation& NameCollation::operator=(const NameCollation& other) {
    if (this != &other) {
        NameCollation copy(other);
        language_ = std::move(copy.language_);
        impl_ = std::move(copy.impl_);
    }
    return *this;
}

namespace {

// True when text holds "categories" in any case: most cards have no group, and looking for
// the word costs less than reading the card's properties.
bool mentionsCategories(std::string_view text) {
    constexpr std::string_view word = "categories";
    // Only the text's character is lowered, and only for ASCII letters, because the word being
    // sought is already lower-case.
    const auto equal = [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
    };
    return std::search(text.begin(), text.end(), word.begin(), word.end(), equal) != text.end();
}

}  // namespace

std::vector<std::string> groupsOf(const Svcard& card) {
    std::vector<std::string> groups;
    if (!mentionsCategories(card.textView())) return groups;
    const ValueForm form = card.valueForm();
    for (const CardProperty& property : parseProperties(card.textView(), {"CATEGORIES"})) {
        if (property.name != "CATEGORIES") continue;
        // A group named on two CATEGORIES lines is kept once, at its first place.
        for (std::string& group : valueList(property, form)) {
            if (std::find(groups.begin(), groups.end(), group) == groups.end())
                groups.push_back(std::move(group));
        }
    }
    return groups;
}

CardOrderFacts orderFactsOf(const Svcard& card, const NameCollation& collation) {
    return {collation.key(card.name1()), groupsOf(card)};
}

// This reserves room for the number of keys and for their bytes together, so that bulk loading
// through push_back does not reallocate.
void KeyTable::reserve(std::size_t keys, std::size_t bytes) {
    spans_.reserve(keys);
    bytes_.reserve(bytes);
}

// Every key is written at the end of bytes_. Span offsets are 32-bit, and a key is cut at
// kLongestKey (65536 bytes) before it is stored.
KeyTable::Span KeyTable::append(std::string_view key) {
    // Only the start of an endless name's key counts: names alike that far keep their order.
    key = key.substr(0, kLongestKey);
    const Span span{static_cast<std::uint32_t>(bytes_.size()),
                    static_cast<std::uint32_t>(key.size())};
    bytes_ += key;
    liveBytes_ += key.size();
    return span;
}

void KeyTable::push_back(std::string_view key) { spans_.push_back(append(key)); }

// The old key's size leaves liveBytes_ before the new one is added. For example, with "ab" set to
// "abc", bytes_ grows to 5 while live stays 3, which leaves 2 bytes of waste.
void KeyTable::set(std::size_t position, std::string_view key) {
    liveBytes_ -= spans_[position].size;
    spans_[position] = append(key);
    compactWhenWasteful();
}

// Inserted spans have size 0 and point at nothing, so liveBytes_ does not change until they are
// set.
void KeyTable::insert(std::size_t position, std::size_t count) {
    spans_.insert(spans_.begin() + static_cast<std::ptrdiff_t>(position), count, Span{});
}

// The sizes are subtracted before the erase, since the spans are gone afterwards.
void KeyTable::erase(std::size_t position, std::size_t count) {
    const auto from = spans_.begin() + static_cast<std::ptrdiff_t>(position);
    for (auto it = from; it != from + static_cast<std::ptrdiff_t>(count); ++it) {
        liveBytes_ -= it->size;
    }
    spans_.erase(from, from + static_cast<std::ptrdiff_t>(count));
    compactWhenWasteful();
}

// Swapping with empty containers gives their memory back, which resizing to zero would not do.
void KeyTable::clear() {
    std::string().swap(bytes_);
    std::vector<Span>().swap(spans_);
    liveBytes_ = 0;
}

void KeyTable::compactWhenWasteful() {
    const std::size_t waste = bytes_.size() - liveBytes_;
    // Compaction happens only when the waste is at least 64 KiB and also at least the live bytes.
    // For example, 70000 wasted against 40000 live compacts, but against 100000 live it does not.
    if (waste < (std::size_t{1} << 16) || waste < liveBytes_) return;
    std::string compact;
    compact.reserve(liveBytes_);
    for (Span& span : spans_) {
        const std::string_view key = std::string_view(bytes_).substr(span.at, span.size);
        span.at = static_cast<std::uint32_t>(compact.size());
        compact += key;
    }
    bytes_ = std::move(compact);
}

// Pairs sort by key and then by text, so equal texts land next to each other and the back() check
// drops the repeats.
std::vector<std::string> sortedTexts(std::vector<std::string> texts,
                                     const NameCollation& collation) {
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(texts.size());
    for (std::string& text : texts) keyed.emplace_back(collation.key(text), std::move(text));
    // Equal keys order by the texts' bytes, so that the order never depends on the input's.
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::string> sorted;
    sorted.reserve(keyed.size());
    for (auto& [key, text] : keyed)
        if (sorted.empty() || sorted.back() != text) sorted.push_back(std::move(text));
    return sorted;
}

}  // namespace qf
