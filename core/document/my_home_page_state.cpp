#include "document/my_home_page_state.h"

#include <algorithm>
#include <span>
#include <utility>

#include "card/card_pieces.h"
#include "log.h"
#include "parallel.h"

namespace qf {
namespace {

constexpr std::string_view kMarker = "BEGIN:VCARD";

const std::shared_ptr<const std::string>& emptyText() {
    static const auto empty = std::make_shared<const std::string>();
    return empty;
}

// Pieces below this many per thread are built on the calling thread alone: starting a thread
// costs more than the few cards it would build.
constexpr std::size_t kPiecesPerThread = 2048;

// Builds the card of every piece into cards (as many), on every core for a large document.
// Each thread builds one range of pieces in order and keeps what the cards write to the debug
// console; the ranges' lines are then written in order from this thread, so the console sees
// what one thread building every card in turn would write.
void buildCards(std::span<const std::string_view> pieces,
                std::span<std::unique_ptr<Svcard>> cards) {
    const unsigned parts = parallel::partsFor(pieces.size(), kPiecesPerThread);
    std::vector<std::vector<std::string>> logLines(parts);
    parallel::run(parts, [&](unsigned part) {
        log::Deferred deferred;
        const std::size_t end = pieces.size() * (part + 1) / parts;
        for (std::size_t i = pieces.size() * part / parts; i < end; ++i) {
            cards[i] = std::make_unique<Svcard>(Svcard::fromPiece, pieces[i]);
        }
        logLines[part] = deferred.take();
    });
    for (const std::vector<std::string>& lines : logLines) {
        for (const std::string& line : lines) log::write(line);
    }
}

}  // namespace

MyHomePageState::MyHomePageState() : fileText_(emptyText()) {}

void MyHomePageState::setFileText(std::string text) {
    fileText_ = text.empty() ? emptyText() : std::make_shared<const std::string>(std::move(text));
}

void MyHomePageState::rebuild() {
    if (onRebuild) onRebuild();
}

void MyHomePageState::openVcfFile() {
    if (fileText_->empty()) return;

    // Cut at every marker; the pieces view into the text, which cardTextsSource_ keeps alive.
    cardTextsSource_ = fileText_;
    const std::string_view text = *cardTextsSource_;
    const std::vector<std::size_t> markers = markerPlaces(text);
    cardTexts_.clear();
    cardTexts_.reserve(markers.size() + 1);
    std::size_t start = 0;
    for (const std::size_t at : markers) {
        cardTexts_.push_back(text.substr(start, at - start));
        start = at + kMarker.size();
    }
    cardTexts_.push_back(text.substr(start));

    // The empty piece in front of a text that begins with the marker makes no card.
    const std::size_t first = cardTexts_.front().empty() ? 1 : 0;
    if (first == 1) {
        // Built like every piece, so that its construction reports like the others do.
        Svcard front{std::string()};
    }
    std::vector<std::unique_ptr<Svcard>> made(cardTexts_.size() - first);
    buildCards(std::span<const std::string_view>(cardTexts_).subspan(first), made);
    cards = std::move(made);
    selectedIndex = 0;
    rebuild();
}

void MyHomePageState::createNewFile() {
    std::string text(kMarker);
    text += newCardTemplate;
    setFileText(std::move(text));
    openVcfFile();
}

void MyHomePageState::addCard() {
    cardTexts_.insert(cardTexts_.begin() + std::min<std::size_t>(1, cardTexts_.size()),
                      newCardTemplate);
    cards.insert(cards.begin(), std::make_unique<Svcard>(std::string(newCardTemplate)));
    selectedIndex = 0;
    if (onScrollToTop) onScrollToTop();
    rebuild();
}

void MyHomePageState::uncheckAll() {
    for (const auto& card : cards) card->checked = false;
    rebuild();
}

void MyHomePageState::deleteChecked() {
    std::erase_if(cards, [](const std::unique_ptr<Svcard>& card) { return card->checked; });
    selectedIndex = -1;
    rebuild();
}

void MyHomePageState::selectCard(int index) {
    // An index that names no card is ignored like -1, so the views never see a dangling selection.
    if (index >= 0 && static_cast<std::size_t>(index) < cards.size()) selectedIndex = index;
    rebuild();
}

std::vector<std::size_t> MyHomePageState::checkedPlaces() const {
    std::vector<std::size_t> places;
    for (std::size_t i = 0; i < cards.size(); ++i)
        if (cards[i]->checked) places.push_back(i);
    return places;
}

std::vector<MyHomePageState::PlacedCard> MyHomePageState::takeCards(
    const std::vector<std::size_t>& places) {
    std::vector<PlacedCard> taken;
    taken.reserve(places.size());
    for (std::size_t place : places)
        if (place < cards.size() && cards[place]) taken.push_back({place, std::move(cards[place])});
    // One pass closes the gaps, so taking many cards from a long list stays linear.
    std::erase_if(cards, [](const std::unique_ptr<Svcard>& card) { return !card; });
    return taken;
}

void MyHomePageState::putCards(std::vector<PlacedCard> taken) {
    if (taken.empty()) return;
    // Merge from the back: every card lands at its place, the others keep their order.
    std::vector<std::unique_ptr<Svcard>> merged;
    merged.reserve(cards.size() + taken.size());
    std::size_t next = 0;
    for (PlacedCard& placed : taken) {
        while (merged.size() < placed.place && next < cards.size())
            merged.push_back(std::move(cards[next++]));
        merged.push_back(std::move(placed.card));
    }
    while (next < cards.size()) merged.push_back(std::move(cards[next++]));
    cards = std::move(merged);
}

bool MyHomePageState::restoreCard(std::size_t place, const Svcard& snapshot) {
    if (place >= cards.size()) return false;
    Svcard& card = *cards[place];
    const bool checked = card.checked;
    card = snapshot;
    card.checked = checked;
    return true;
}

MyHomePageState::Snapshot MyHomePageState::snapshot() const {
    Snapshot copy;
    copy.cards.reserve(cards.size());
    for (const auto& card : cards) copy.cards.push_back(*card);
    copy.selectedIndex = selectedIndex;
    return copy;
}

void MyHomePageState::restore(const Snapshot& snapshot) {
    std::vector<std::unique_ptr<Svcard>> copies;
    copies.reserve(snapshot.cards.size());
    for (const Svcard& card : snapshot.cards) copies.push_back(std::make_unique<Svcard>(card));
    cards = std::move(copies);
    selectedIndex = snapshot.selectedIndex;
}

void MyHomePageState::openText(std::string text, std::string path) {
    setFileText(std::move(text));
    openVcfFile();
    filePath = std::move(path);
    // openVcfFile leaves an empty text alone without asking for a rebuild; the owner must
    // still learn that the document is no longer loaded, so that it shows its empty state.
    if (!isLoaded()) rebuild();
}

void MyHomePageState::takeDocument(MyHomePageState&& other) {
    fileText_ = std::move(other.fileText_);
    other.fileText_ = emptyText();
    cardTextsSource_ = std::move(other.cardTextsSource_);
    cardTexts_ = std::move(other.cardTexts_);
    cards = std::move(other.cards);
    selectedIndex = other.selectedIndex;
    rebuild();
}

}  // namespace qf
