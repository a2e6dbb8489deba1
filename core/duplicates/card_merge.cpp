/*
 * Merges a group of duplicate cards into one. mergedCard copies the first card and adds from the
 * others whatever it does not already hold. previewMerge builds that result without changing the
 * document. CardMerge::apply writes the result over the first card in place and moves the other
 * cards into removed_, and revert puts everything back. chosen turns a MergeChoice into the
 * positions that are merged and the position whose name is kept. apply computes the result only
 * once and caches it in before_ and after_, so applying again after a revert gives the same card.
 */
#include "duplicates/card_merge.h"

#include <algorithm>
#include <unordered_set>

#include "duplicates/name_key.h"
#include "duplicates/number_key.h"
#include "duplicates/number_region.h"

namespace qf {
namespace {

// This separator joins the kept note and the notes gathered from the other cards.
constexpr std::string_view kNoteSeparator = " / ";

// An address compared as people read it: its pieces folded, empty ones included.
std::string addressKey(const AddressField& address) {
    // Each piece is followed by 0x1F, empty pieces included, so "ab"+"c" and "a"+"bc" give
    // different keys and every piece keeps its position.
    std::string key;
    for (const std::string* piece :
         {&address.pobox, &address.extended, &address.street, &address.locality, &address.region,
          &address.postcode, &address.country}) {
        key += nameKeyOf(*piece);
        key += '\x1F';
    }
    return key;
}

// The positions of group left in by choice, and where the card whose name is kept stands
// among them (the first when the choice names a card left out).
std::pair<std::vector<std::size_t>, std::size_t> chosen(const std::vector<std::size_t>& group,
                                                        const MergeChoice& choice) {
    // k counts places within group, not card places. For example, group {3,7,9} with leftOut {0}
    // and nameFrom 2 gives merged {7,9} and nameFrom 1.
    std::vector<std::size_t> merged;
    std::size_t nameFrom = 0;
    for (std::size_t k = 0; k < group.size(); ++k) {
        if (std::find(choice.leftOut.begin(), choice.leftOut.end(), k) != choice.leftOut.end())
            continue;
        if (k == choice.nameFrom) nameFrom = merged.size();
        merged.push_back(group[k]);
    }
    return {merged, nameFrom};
}

// The kept card takes the name of another: its N pieces and the name it is shown by.
void takeName(Svcard& kept, const Svcard& named) {
    // The name comes from the named card's N line, read in that card's own value form.
    const std::vector<CardProperty> properties = parseProperties(named.textView(), {"N"});
    const auto name = std::find_if(properties.begin(), properties.end(),
                                   [](const CardProperty& p) { return p.name == "N"; });
    PropertyValue parts;
    parts.name = "N";
    parts.kind = PropertyValue::Kind::structured;
    if (name != properties.end()) parts.parts = valueParts(*name, named.valueForm());
    if (parts.empty()) {
        // No pieces to take: the name it is shown by, split as a typed name is.
        kept.modifyName(named.name1());
        return;
    }
    // The value is padded to the five N components that vCard defines, so a short N line still
    // writes a full structure.
    parts.parts.resize(std::max<std::size_t>(parts.parts.size(), 5));
    setSingleProperty(kept, parts);
    setSingleProperty(kept, textValue("FN", named.name1()));
}

}  // namespace

Svcard mergedCard(const std::vector<const Svcard*>& cards, std::size_t nameFrom,
                  const std::string& systemRegion) {
    Svcard merged = *cards.front();
    // A single card comes back as an unchanged copy.
    if (cards.size() < 2) return merged;
    NumberKeys keys(regionForNumbers(cards, systemRegion));
    const ValueForm form = merged.valueForm();
    const CardDetails own = readCardDetails(merged);

    std::unordered_set<std::string> numbers;
    std::unordered_set<std::string> written;  // numbers without a key, compared as written
    // A number that has a key is compared by its key, so two spellings with one key count once. A
    // number without a key is compared exactly as written.
    const auto isNewNumber = [&](const std::string& number) {
        const std::string key = keys.keyOf(number);
        return key.empty() ? written.insert(number).second : numbers.insert(key).second;
    };
    std::unordered_set<std::string> emails, addresses, urls;
    // The kept card's own values are entered first, so none of them is ever added a second time.
    for (const TelephoneField& telephone : own.telephones) isNewNumber(telephone.number);
    // Emails are compared by their folded key; URLs are compared byte for byte.
    for (const EmailField& email : own.emails) emails.insert(nameKeyOf(email.address));
    for (const AddressField& address : own.addresses) addresses.insert(addressKey(address));
    for (const UrlField& url : own.urls) urls.insert(url.url);
    std::vector<std::string> categories = own.categories;
    bool moreCategories = false;

    std::vector<PropertyValue> gained;
    std::vector<std::string> notes;
    std::string nickname = own.nickname, title = own.title, birthday = own.birthday;
    std::vector<std::string> organisation = own.organisation;
    std::optional<PhotoField> photo = own.photo;
    bool fill = false;
    // The other cards are read in group order, so take fills each empty field from the earliest
    // card that has it.
    for (std::size_t k = 1; k < cards.size(); ++k) {
        const CardDetails other = readCardDetails(*cards[k]);
        for (const TelephoneField& telephone : other.telephones) {
            if (isNewNumber(telephone.number))
                gained.push_back(telephoneValue(telephone.number, telephone.types));
        }
        for (const EmailField& email : other.emails) {
            if (emails.insert(nameKeyOf(email.address)).second)
                gained.push_back(emailValue(email.address, email.types));
        }
        for (const AddressField& address : other.addresses) {
            if (addresses.insert(addressKey(address)).second)
                gained.push_back(addressValue(address));
        }
        for (const UrlField& url : other.urls) {
            if (urls.insert(url.url).second) gained.push_back(urlValue(url.url));
        }
        for (const std::string& category : other.categories) {
            if (std::find(categories.begin(), categories.end(), category) != categories.end())
                continue;
            categories.push_back(category);
            moreCategories = true;
        }
        // A note is gathered only when it differs from the kept card's note and from every note
        // gathered so far.
        if (!other.note.empty() && other.note != own.note &&
            std::find(notes.begin(), notes.end(), other.note) == notes.end())
            notes.push_back(other.note);
        // What the kept card has none of, it takes from the first card that has it.
        const auto take = [&fill](std::string& mine, const std::string& theirs) {
            if (!mine.empty() || theirs.empty()) return;
            mine = theirs;
            fill = true;
        };
        take(nickname, other.nickname);
        take(title, other.title);
        take(birthday, other.birthday);
        if (organisation.empty() && !other.organisation.empty()) {
            organisation = other.organisation;
            fill = true;
        }
        if (!photo && other.photo && !other.photo->bytes.empty()) {
            photo = other.photo;
            fill = true;
        }
    }

    // Gained values are added after the kept card's own values. Categories are rewritten only when
    // a new one arrived.
    for (const PropertyValue& value : gained) merged.addProperty(value);
    if (moreCategories) setCategories(merged, categories);
    if (fill) {
        // Each field is written only when the kept card had none of it, since fill may have been
        // set by any of them.
        if (own.nickname.empty() && !nickname.empty())
            setSingleProperty(merged, textValue("NICKNAME", nickname));
        if (own.title.empty() && !title.empty())
            setSingleProperty(merged, textValue("TITLE", title));
        if (own.birthday.empty() && !birthday.empty())
            setSingleProperty(merged, birthdayValue(birthday, form));
        if (own.organisation.empty() && !organisation.empty()) {
            PropertyValue value;
            value.name = "ORG";
            value.kind = PropertyValue::Kind::structured;
            value.parts = organisation;
            setSingleProperty(merged, value);
        }
        if (!own.photo && photo) setSingleProperty(merged, photoValue(photo->bytes, photo->mime));
    }
    // For example, an own note "A" with gathered notes "B" and "C" becomes "A / B / C", and with
    // an empty own note it becomes "B / C".
    if (!notes.empty()) {
        std::string note = own.note;
        for (const std::string& added : notes) {
            if (!note.empty()) note += kNoteSeparator;
            note += added;
        }
        // Written as the editor writes a note: escaped in versions 3.0 and 4.0,
        // quoted-printable in 2.1 where it is not plain ASCII on one line.
        merged.modifyNote(note);
    }
    // nameFrom 0 keeps the first card's name, and a position past the cards is ignored.
    if (nameFrom != 0 && nameFrom < cards.size()) takeName(merged, *cards[nameFrom]);
    return merged;
}

std::optional<MergePreview> previewMerge(MyHomePageState& document,
                                         const std::vector<std::size_t>& group,
                                         const MergeChoice& choice,
                                         const std::string& systemRegion) {
    // All cards must be built before any place in the group can be read.
    document.finishCards();
    const auto [merged, nameFrom] = chosen(group, choice);
    // The whole group is checked before leftOut applies, and fewer than two cards left means there
    // is nothing to merge.
    if (!CardMerge::fits(group, document.cards.size()) || merged.size() < 2) return std::nullopt;
    std::vector<const Svcard*> cards;
    for (std::size_t place : merged) cards.push_back(document.cards[place].get());
    Svcard card = mergedCard(cards, nameFrom, systemRegion);
    CardDetails details = readCardDetails(card);
    return MergePreview{merged, std::move(card), std::move(details)};
}

CardMerge::CardMerge(std::vector<std::size_t> group, std::string systemRegion, MergeChoice choice)
    : region_(std::move(systemRegion)) {
    std::tie(group_, nameFrom_) = chosen(group, choice);
}

// Places must ascend with no repeats and lie within the cards. revert inserts at each place in
// ascending order, so this ordering is what it relies on.
bool CardMerge::fits(const std::vector<std::size_t>& group, std::size_t cardCount) {
    return group.size() >= 2 && std::is_sorted(group.begin(), group.end()) &&
           std::adjacent_find(group.begin(), group.end()) == group.end() &&
           group.back() < cardCount;
}

bool CardMerge::apply(MyHomePageState& document) {
    document.finishCards();
    auto& cards = document.cards;
    if (!fits(group_, cards.size())) return false;
    Svcard& first = *cards[group_.front()];
    // The result is made only on the first apply. A later apply after revert reuses the saved
    // before and after copies.
    if (!after_) {
        std::vector<const Svcard*> merged;
        for (std::size_t place : group_) merged.push_back(cards[place].get());
        before_ = first;
        after_ = mergedCard(merged, nameFrom_, region_);
    }
    selectedBefore_ = document.selectedIndex;
    // Assigned in place: the card keeps its address for the views holding it.
    const bool checked = first.checked;
    first = *after_;
    first.checked = checked;
    removed_.clear();
    // The later cards move into removed_ and leave null pointers in their slots, and erase then
    // closes the gaps in one pass.
    for (std::size_t k = 1; k < group_.size(); ++k) removed_.push_back(std::move(cards[group_[k]]));
    std::erase(cards, nullptr);
    document.selectCard(static_cast<int>(group_.front()));
    return true;
}

// Nothing happens unless apply has run since the last revert. Inserting in ascending order makes
// each place exact: with group {2,5,8}, restoring 5 first puts 8 back where it stood.
void CardMerge::revert(MyHomePageState& document) {
    if (!before_ || removed_.empty()) return;
    auto& cards = document.cards;
    const bool checked = cards[group_.front()]->checked;
    *cards[group_.front()] = *before_;
    cards[group_.front()]->checked = checked;
    for (std::size_t k = 1; k < group_.size(); ++k) {
        cards.insert(cards.begin() + static_cast<std::ptrdiff_t>(group_[k]),
                     std::move(removed_[k - 1]));
    }
    removed_.clear();
    // The earlier selection is set before selectCard, so it holds even if selectCard does nothing
    // for an index such as -1.
    document.selectedIndex = selectedBefore_;
    document.selectCard(selectedBefore_);
}

}  // namespace qf
