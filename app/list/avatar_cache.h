// The small round pictures of the contact list's rows, made when a row is first painted and
// kept while its card's text stays the same: opening or scrolling a long list makes only the
// pictures of the rows shown.
#pragma once

#include <QPixmap>

#include <cstddef>
#include <unordered_map>

namespace qf {

class Svcard;

class AvatarCache {
  public:
    explicit AvatarCache(int side) : side_(side) {}

    // The picture of the card: its photo, or the initials of its name on the name's colour.
    QPixmap pixmap(const Svcard& card, qreal pixelRatio);
    void clear() { entries_.clear(); }
    // Whether a picture of card is kept, and how many are (pictures are made for the rows
    // painted only).
    bool holds(const Svcard* card) const { return entries_.count(card) > 0; }
    std::size_t size() const { return entries_.size(); }

  private:
    struct Entry {
        std::size_t textHash = 0;
        qreal pixelRatio = 1.0;
        QPixmap pixmap;
    };
    int side_;
    std::unordered_map<const Svcard*, Entry> entries_;
};

}  // namespace qf
