/*
 * Keeps, for the address book attached to a document, a table of what the server held for each
 * card (href, ETag, digest, UID, card address), and turns the document's cards into server
 * changes. adopt fills the table after a load. plan matches each document card to an entry and
 * yields updates, creates and removals. stored writes each change the server accepted back into
 * the table, and syncState hands the token and ETags to the client for the next refresh. Digests
 * are taken over card text with value-less lines dropped.
 */
#include "address_book_session.h"

#include <QUuid>
#include <set>
#include <string_view>

#include "card/simple_vcard_parser.h"
#include "carddav/card_identity.h"
#include "carddav/download_record.h"
#include "document/my_home_page_state.h"

namespace qf {

using carddav::ChangeKind;

namespace {

// documentCardOf keeps only what follows this marker.
constexpr std::string_view kMarker = "BEGIN:VCARD";

// The text the server is sent for a card: with its UID, which a card made in the window may
// lack; the document's card keeps its text as it is.
std::string textToSend(const Svcard& card, const std::string& uid, bool hasUid) {
    // A copy of the card is made only when a UID has to be added to it.
    if (hasUid) return carddav::serverCardText(card.textView());
    Svcard withUid = card;
    carddav::addUid(withUid, uid);
    return carddav::serverCardText(withUid.textView());
}

}  // namespace

std::unique_ptr<Svcard> documentCardOf(const std::string& serverText) {
    // Everything up to and including the marker is dropped, and a text without the marker is used
    // whole. For example, "BEGIN:VCARD\nFN:A\n" becomes "\nFN:A\n".
    const std::size_t marker = serverText.find(kMarker);
    return std::make_unique<Svcard>(
        marker == std::string::npos ? serverText : serverText.substr(marker + kMarker.size()));
}

AddressBookSession::AddressBookSession(carddav::AddressBook book, carddav::Connection connection)
    : book_(std::move(book)),
      client_(std::make_unique<carddav::CardDavClient>(std::move(connection))) {}

AddressBookSession::~AddressBookSession() = default;

QString AddressBookSession::title() const {
    QString name = book_.name;
    // Without a name, the last non-empty path segment is used, so the path /dav/books/work/ gives
    // "work". An address with no path falls back to the host, giving "host (host)".
    if (name.isEmpty()) {
        const QStringList parts = book_.url.path().split(u'/', Qt::SkipEmptyParts);
        name = parts.isEmpty() ? book_.url.host() : parts.back();
    }
    return name + QStringLiteral(" (") + book_.url.host() + u')';
}

void AddressBookSession::adopt(const MyHomePageState& state,
                               const std::vector<carddav::RemoteCard>& cards,
                               const QString& syncToken) {
    state.finishCards();
    // Any earlier table is dropped, so adopt always starts from scratch.
    entries_.clear();
    syncToken_ = syncToken;
    // The document cut the joined texts at every card's start: one card each, in order.
    const std::size_t count = std::min(cards.size(), state.cards.size());
    for (std::size_t i = 0; i < count; ++i) {
        const Svcard& card = *state.cards[i];
        // The digest is of the document's card text, not the server's, so a card left untouched
        // matches its entry at plan time.
        entries_[cards[i].href] =
            Entry{cards[i].href, cards[i].etag, digestOf(card.textView()),
                  carddav::uidOf(card.textView()).value_or(std::string()), &card};
    }
}

std::vector<AddressBookSession::PlannedChange> AddressBookSession::plan(
    const MyHomePageState& state) {
    state.finishCards();
    // A card with a UID is looked up only by UID, and one without only by its address.
    std::map<std::string, Entry*> byUid;
    std::map<const Svcard*, Entry*> byCard;
    for (auto& [href, entry] : entries_) {
        if (!entry.uid.empty()) byUid[entry.uid] = &entry;
        if (entry.card) byCard[entry.card] = &entry;
    }
    // Records the entries already claimed by a card; every entry left unclaimed at the end becomes
    // a removal.
    std::set<const Entry*> seen;
    std::vector<PlannedChange> changes;
    // A blank card (a new document's, or one added and never filled) is nothing to store.
    static const std::string blank =
        Svcard(std::string(MyHomePageState::newCardTemplate)).rawText();
    for (const auto& owned : state.cards) {
        const Svcard& card = *owned;
        const std::optional<std::string> uid = carddav::uidOf(card.textView());
        Entry* entry = nullptr;
        if (uid) {
            const auto found = byUid.find(*uid);
            if (found != byUid.end()) entry = found->second;
        } else {
            const auto found = byCard.find(&card);
            if (found != byCard.end()) entry = found->second;
        }
        // A second card with the UID of one already matched is a card of its own.
        if (entry && !seen.insert(entry).second) entry = nullptr;
        const std::string digest = digestOf(card.textView());
        if (entry) {
            // The entry is pointed at the current card, so later lookups by address and placeOf
            // find this one.
            entry->card = &card;
            if (digest == entry->digest) continue;
            // A card that lost its UID in the document is sent under the entry's UID. The text
            // goes as it is when the card has its own UID, or when there is no UID to add.
            const std::string sentUid = uid.value_or(entry->uid);
            changes.push_back({{ChangeKind::update, entry->href, entry->etag,
                                textToSend(card, sentUid, uid.has_value() || sentUid.empty())},
                               &card,
                               sentUid,
                               digest});
            continue;
        }
        if (card.textView() == blank) continue;
        // A new card keeps its own UID unless the table already holds that UID, as a duplicated
        // card would. Otherwise it gets a fresh UUID without braces.
        const std::string newUid =
            uid && !byUid.count(*uid)
                ? *uid
                : QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
        // hasUid is true only when the card's own UID is kept, so no UID is added to its text.
        std::string text = textToSend(card, newUid, uid.has_value() && newUid == *uid);
        if (uid && newUid != *uid) {
            // A copy of another card's UID: the copy goes under a UID of its own.
            std::string raw = card.rawText();
            // The first occurrence of the old UID in the raw text is replaced by the new one.
            raw.replace(raw.find(*uid), uid->size(), newUid);
            text = carddav::serverCardText(raw);
        }
        // A create's href is a resource name made from the new UID, with an empty ETag.
        changes.push_back({{ChangeKind::create,
                            QString::fromStdString(carddav::resourceNameForUid(newUid)),
                            {},
                            std::move(text)},
                           &card,
                           newUid,
                           digest});
    }
    for (const auto& [href, entry] : entries_) {
        if (seen.count(&entry)) continue;
        // Removals carry the last known ETag and UID, and no card.
        changes.push_back({{ChangeKind::remove, href, entry.etag, {}}, nullptr, entry.uid, {}});
    }
    return changes;
}

void AddressBookSession::stored(const PlannedChange& planned, const carddav::ChangeResult& result) {
    switch (planned.change.kind) {
        case ChangeKind::create: {
            // The server may name the resource differently from the plan; its href is used when
            // given, otherwise the planned one.
            const QString href = result.href.isEmpty() ? planned.change.href : result.href;
            entries_[href] = Entry{href, result.etag, planned.digest, planned.uid, planned.card};
            break;
        }
        case ChangeKind::update: {
            // operator[] creates the entry if that href is no longer in the table.
            Entry& entry = entries_[planned.change.href];
            entry.href = planned.change.href;
            entry.etag = result.etag;
            entry.digest = planned.digest;
            entry.uid = planned.uid;
            entry.card = planned.card;
            break;
        }
        case ChangeKind::remove:
            entries_.erase(planned.change.href);
            break;
    }
}

const AddressBookSession::Entry* AddressBookSession::entryOf(const QString& href) const {
    const auto found = entries_.find(href);
    return found == entries_.end() ? nullptr : &found->second;
}

AddressBookSession::Entry* AddressBookSession::entryOfCard(const Svcard& card) {
    const std::optional<std::string> uid = carddav::uidOf(card.textView());
    for (auto& [href, entry] : entries_) {
        // With a UID, only the UID is compared; without one, only the card's address. The first
        // match in href order wins.
        if (uid ? entry.uid == *uid : entry.card == &card) return &entry;
    }
    return nullptr;
}

std::optional<std::size_t> AddressBookSession::placeOf(const MyHomePageState& state,
                                                       const Entry& entry) {
    state.finishCards();
    // The card's address is tried first; it is the cheaper and exact match.
    for (std::size_t i = 0; i < state.cards.size(); ++i) {
        if (state.cards[i].get() == entry.card) return i;
    }
    // A card without a UID that no longer sits at its address cannot be found.
    if (entry.uid.empty()) return std::nullopt;
    // The card may have a new address (a merge); its UID still tells it.
    for (std::size_t i = 0; i < state.cards.size(); ++i) {
        if (carddav::uidOf(state.cards[i]->textView()) == entry.uid) return i;
    }
    return std::nullopt;
}

std::string AddressBookSession::withoutEmptyLines(std::string_view cardText) {
    std::string kept;
    kept.reserve(cardText.size());
    std::size_t at = 0;
    while (at < cardText.size()) {
        std::size_t end = cardText.find('\n', at);
        if (end == std::string::npos) end = cardText.size();
        const std::string_view line = cardText.substr(at, end - at);
        at = end + 1;
        // A line is value-less when it has a colon followed only by spaces, tabs or CRs, such as
        // "TEL;TYPE=cell:" or "NOTE: \r". Lines without a colon are kept. Every kept line ends in
        // '\n', so a last line without a newline gains one.
        const std::size_t colon = line.find(':');
        const bool valueless = colon != std::string_view::npos &&
                               line.find_first_not_of(" \t\r", colon + 1) == std::string_view::npos;
        if (valueless) continue;
        kept.append(line);
        kept += '\n';
    }
    return kept;
}

std::string AddressBookSession::digestOf(std::string_view cardText) {
    // Because the digest is over the trimmed text, empty fields the editor adds never mark a card
    // as changed.
    return carddav::cardDigest(withoutEmptyLines(cardText));
}

bool AddressBookSession::changedSince(const Svcard& card, const Entry& entry) {
    return digestOf(card.textView()) != entry.digest;
}

void AddressBookSession::setServerVersion(const QString& href, const QByteArray& etag,
                                          const Svcard* card,
                                          const std::optional<std::string>& digest) {
    // operator[] creates a missing entry. A UID is taken from the card only when it has one, and
    // the digest is replaced only when one is given.
    Entry& entry = entries_[href];
    entry.href = href;
    entry.etag = etag;
    entry.card = card;
    if (card) entry.uid = carddav::uidOf(card->textView()).value_or(entry.uid);
    if (digest) entry.digest = *digest;
}

void AddressBookSession::forget(const QString& href) { entries_.erase(href); }

carddav::SyncState AddressBookSession::syncState() const {
    // The state carries the sync token and every entry's ETag, keyed by href.
    carddav::SyncState state{syncToken_, {}};
    for (const auto& [href, entry] : entries_) state.etags[href] = entry.etag;
    return state;
}

}  // namespace qf
