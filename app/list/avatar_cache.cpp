#include "list/avatar_cache.h"

#include <functional>
#include <string_view>

#include "card/card_details.h"
#include "card/simple_vcard_parser.h"
#include "widgets/avatar.h"

namespace qf {
namespace {

// Beyond this many pictures the cache starts afresh: a list scrolled from end to end keeps
// no picture of every card.
constexpr std::size_t kMostEntries = 2000;

}  // namespace

QPixmap AvatarCache::pixmap(const Svcard& card, qreal pixelRatio) {
    const std::size_t hash = std::hash<std::string_view>{}(card.textView());
    const auto found = entries_.find(&card);
    if (found != entries_.end() && found->second.textHash == hash &&
        found->second.pixelRatio == pixelRatio)
        return found->second.pixmap;
    if (entries_.size() >= kMostEntries) entries_.clear();
    QImage photo;
    // Only a card that names a photo is read for one.
    if (card.textView().find("PHOTO") != std::string_view::npos) {
        const CardDetails details = readCardDetails(card);
        if (details.photo && !details.photo->bytes.empty())
            photo = photoImage(details.photo->bytes);
    }
    Entry entry{hash, pixelRatio,
                avatarPixmap(QString::fromStdString(card.name1()), photo, side_, pixelRatio)};
    entries_[&card] = entry;
    return entry.pixmap;
}

}  // namespace qf
