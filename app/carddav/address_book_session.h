// The address book a document came from, attached to the document while it shows that book:
// where the book is, the connection to it, its sync token, and for each card what the server
// held when it was loaded or stored last (its href, its ETag and a digest of its text as the
// document holds it). A save sends only the cards whose text differs from that digest, each
// conditional on the ETag it was based on; a refresh tells others' changes from the user's.
//
// A card of the document is matched to its entry by its UID, or, for a card without one, by
// its address (which undo and redo keep).
#pragma once

#include <QByteArray>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "carddav/carddav_client.h"

namespace qf {

class MyHomePageState;
class Svcard;

class AddressBookSession {
  public:
    struct Entry {
        QString href;
        QByteArray etag;
        std::string digest;            // of the document's text of the card as the server has it
        std::string uid;               // empty when the card has none
        const Svcard* card = nullptr;  // the document's card, as last seen
    };

    // One change a save sends, with what the entry becomes once the server took it.
    struct PlannedChange {
        carddav::CardChange change;
        const Svcard* card = nullptr;  // none for a removal
        std::string uid;
        std::string digest;
    };

    AddressBookSession(carddav::AddressBook book, carddav::Connection connection);
    ~AddressBookSession();

    const carddav::AddressBook& book() const { return book_; }
    void setBook(carddav::AddressBook book) { book_ = std::move(book); }
    carddav::CardDavClient& client() { return *client_; }
    // The name the title shows: the book's name (or the last part of its address) and its
    // server's host, never a user name.
    QString title() const;

    // Starts the table from a load whose cards became the document's cards in this order.
    void adopt(const MyHomePageState& state, const std::vector<carddav::RemoteCard>& cards,
               const QString& syncToken);

    // The changes that bring the server to the document: changed cards, new cards (a UID
    // made for one without, in the text sent only) and removed cards.
    std::vector<PlannedChange> plan(const MyHomePageState& state);
    bool hasChanges(const MyHomePageState& state) { return !plan(state).empty(); }

    // What a change that the server took makes of the table.
    void stored(const PlannedChange& planned, const carddav::ChangeResult& result);

    const Entry* entryOf(const QString& href) const;
    // The entry of a card of the document; none when it is new.
    Entry* entryOfCard(const Svcard& card);
    // The entry's card, if it is still in the document; its place there.
    std::optional<std::size_t> placeOf(const MyHomePageState& state, const Entry& entry);
    // True when the card differs from what the server held when the entry was made.
    static bool changedSince(const Svcard& card, const Entry& entry);
    // The digest a card is compared by: of its text compared as a card, without the lines
    // that hold no value, which the editor adds to a card it shows (an empty telephone line)
    // and which change nothing the user sees or the server keeps.
    static std::string digestOf(std::string_view cardText);
    // The card's text without its lines that hold no value.
    static std::string withoutEmptyLines(std::string_view cardText);

    // The server's version became the document's card (or the user chose to build on it).
    void setServerVersion(const QString& href, const QByteArray& etag, const Svcard* card,
                          const std::optional<std::string>& digest);
    void forget(const QString& href);

    carddav::SyncState syncState() const;
    void setSyncToken(const QString& token) { syncToken_ = token; }

  private:
    carddav::AddressBook book_;
    std::unique_ptr<carddav::CardDavClient> client_;
    QString syncToken_;
    std::map<QString, Entry> entries_;  // by href
};

// The card the document makes of a card's text as a server sends it.
std::unique_ptr<Svcard> documentCardOf(const std::string& serverText);

}  // namespace qf
