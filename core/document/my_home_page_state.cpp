#include "document/my_home_page_state.h"

#include <algorithm>
#include <utility>

namespace qf {
namespace {

constexpr std::string_view kMarker = "BEGIN:VCARD";

const std::shared_ptr<const std::string>& emptyText() {
    static const auto empty = std::make_shared<const std::string>();
    return empty;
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
    cardTexts_.clear();
    std::size_t start = 0;
    for (std::size_t at = text.find(kMarker); at != std::string_view::npos;
         at = text.find(kMarker, start)) {
        cardTexts_.push_back(text.substr(start, at - start));
        start = at + kMarker.size();
    }
    cardTexts_.push_back(text.substr(start));

    // The empty piece in front of a text that begins with the marker makes no card.
    const std::size_t first = cardTexts_.front().empty() ? 1 : 0;
    std::vector<std::unique_ptr<Svcard>> made;
    made.reserve(cardTexts_.size() - first);
    if (first == 1) {
        // Built like every piece, so that its construction reports like the others do.
        Svcard front{std::string()};
    }
    for (std::size_t i = first; i < cardTexts_.size(); ++i) {
        made.push_back(std::make_unique<Svcard>(std::string(cardTexts_[i])));
    }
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
