// The cards of an address book's document that the server refused to store (for a reason
// other than someone else's change), each with the server's reason. The list marks them until
// a later save stores them; the card's text stays in the document meanwhile.
//
// A card is known by its address in the document (which undo and redo keep), or, once it has
// another address (a merge), by its UID.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace qf {

class Svcard;

class RefusedCards {
  public:
    bool empty() const { return marks_.empty(); }
    void clear() { marks_.clear(); }

    // The server's reason for refusing card; none when it holds no refusal.
    std::optional<QString> reasonOf(const Svcard& card) const;

    // What a save made of the cards it sent: card was refused for reason, or stored.
    void refused(const Svcard& card, const QString& reason);
    void stored(const Svcard& card);
    // Only the cards a save sent can still be refused: a card it had nothing to send for
    // (changed back, deleted) loses its mark.
    void keepOnly(const std::vector<const Svcard*>& sent);

  private:
    struct Mark {
        const Svcard* card = nullptr;
        std::string uid;  // the card's UID; empty when it has none
        QString reason;
    };
    const Mark* markOf(const Svcard& card, const std::optional<std::string>& uid) const;

    std::vector<Mark> marks_;
};

}  // namespace qf
