#include "document/my_home_page_state.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <span>
#include <system_error>
#include <thread>
#include <utility>

#include "card/card_pieces.h"
#include "document/contacts_file.h"
#include "log.h"
#include "parallel.h"
#include "spreadsheet/spreadsheet_import.h"

namespace qf {
namespace {

constexpr std::string_view kMarker = "BEGIN:VCARD";

// Pieces below this many per thread are built on the calling thread alone: starting a thread
// costs more than the few cards it would build.
constexpr std::size_t kPiecesPerThread = 2048;

// Builds the card of every piece into cards (as many), on every core for a large document,
// and returns what building them wrote to the debug console. Each thread builds one range of
// pieces in order and keeps its lines; the ranges' lines are returned in order, as one thread
// building every card in turn would have written them.
// The cards view into source, the text the pieces view into, which they keep alive.
std::vector<std::string> buildCardsKeepingLog(const std::shared_ptr<const void>& source,
                                              std::span<const std::string_view> pieces,
                                              std::span<std::unique_ptr<Svcard>> cards) {
    const unsigned parts = parallel::partsFor(pieces.size(), kPiecesPerThread);
    std::vector<std::vector<std::string>> logLines(parts);
    parallel::run(parts, [&](unsigned part) {
        log::Deferred deferred;
        const std::size_t end = pieces.size() * (part + 1) / parts;
        for (std::size_t i = pieces.size() * part / parts; i < end; ++i) {
            cards[i] = std::make_unique<Svcard>(Svcard::fromPiece, pieces[i], source);
        }
        logLines[part] = deferred.take();
    });
    std::vector<std::string> lines;
    for (std::vector<std::string>& part : logLines) {
        for (std::string& line : part) lines.push_back(std::move(line));
    }
    return lines;
}

void buildCards(const std::shared_ptr<const void>& source, std::span<const std::string_view> pieces,
                std::span<std::unique_ptr<Svcard>> cards) {
    for (const std::string& line : buildCardsKeepingLog(source, pieces, cards)) log::write(line);
}

// With buildLater, a document of at least this many cards shows the first kBuiltFirst of
// them while the rest are built on other threads; a smaller one is built whole before it
// shows.
constexpr std::size_t kBuildLaterFrom = 50000;
constexpr std::size_t kBuiltFirst = 512;

}  // namespace

// The cards being built after openVcfFile returned: the thread that builds them, and what
// their building wrote and threw, for finishCards.
struct MyHomePageState::Pending {
    // The pieces of the text the cards are built from.
    std::vector<std::string_view> pieces;
    std::thread builder;
    std::vector<std::string> logLines;
    std::exception_ptr failure;
    // Set by the builder as it ends: finishCards then waits no more.
    std::atomic<bool> done{false};
};

bool MyHomePageState::cardsBuilt() const { return !pending_ || pending_->done.load(); }

MyHomePageState::MyHomePageState() = default;

MyHomePageState::~MyHomePageState() {
    // The builders write into cards and read the pieces: both must outlive them.
    if (pending_) pending_->builder.join();
}

void MyHomePageState::finishCards() const {
    if (!pending_) return;
    pending_->builder.join();
    const std::unique_ptr<Pending> done = std::move(pending_);
    for (const std::string& line : done->logLines) log::write(line);
    if (done->failure) std::rethrow_exception(done->failure);
}

void MyHomePageState::setFileText(std::string text) {
    if (text.empty()) {
        fileOwner_.reset();
        fileText_ = {};
        return;
    }
    auto owned = std::make_shared<const std::string>(std::move(text));
    fileText_ = *owned;
    fileOwner_ = std::move(owned);
}

void MyHomePageState::setFileText(std::shared_ptr<const void> owner, std::string_view text) {
    fileOwner_ = text.empty() ? nullptr : std::move(owner);
    fileText_ = fileOwner_ ? text : std::string_view();
}

void MyHomePageState::openVcfFile() {
    if (fileText_.empty()) return;
    // The pieces and the cards of the document opened before are in use until it is built.
    finishCards();

    // Cut at every marker; the pieces view into the text, which the cards keep alive. The
    // pieces are made in one allocation of the size the markers give and go once every card
    // is built: a document keeps nothing of its opening beside its cards.
    const std::shared_ptr<const void> source = fileOwner_;
    const std::string_view text = fileText_;
    std::vector<std::string_view> allPieces;
    {
        const std::vector<std::size_t> markers = markerPlaces(text);
        allPieces.reserve(markers.size() + 1);
        std::size_t start = 0;
        for (const std::size_t at : markers) {
            allPieces.push_back(text.substr(start, at - start));
            start = at + kMarker.size();
        }
        allPieces.push_back(text.substr(start));
    }

    // The empty piece in front of a text that begins with the marker makes no card.
    const std::size_t first = allPieces.front().empty() ? 1 : 0;
    if (first == 1) {
        // Built like every piece, so that its construction reports like the others do.
        Svcard front{std::string()};
    }
    const auto pieces = std::span<const std::string_view>(allPieces).subspan(first);
    std::vector<std::unique_ptr<Svcard>> made(pieces.size());
    const std::size_t now =
        buildLater && pieces.size() >= kBuildLaterFrom ? kBuiltFirst : pieces.size();
    buildCards(source, pieces.first(now), std::span(made).first(now));
    cards = std::move(made);
    // Text in front of the first marker is saved back without one.
    if (first == 0 && !cards.empty()) cards.front()->marked = false;
    if (now < pieces.size()) {
        // The rest go into their places in cards (whose storage stays where it is until
        // finishCards), from pieces the builder keeps (a moved vector keeps its storage).
        auto pending = std::make_unique<Pending>();
        Pending* into = pending.get();
        const auto rest = pieces.subspan(now);
        const auto places = std::span(cards).subspan(now);
        try {
            pending->pieces = std::move(allPieces);
            pending->builder = std::thread([into, source, rest, places] {
                try {
                    into->logLines = buildCardsKeepingLog(source, rest, places);
                } catch (...) {
                    into->failure = std::current_exception();
                }
                into->done = true;
            });
            pending_ = std::move(pending);
            ready_ = now;
        } catch (const std::system_error&) {
            buildCards(source, rest, places);  // no thread to be had: built here
        }
    }
    selectedIndex = 0;
}

void MyHomePageState::createNewFile() {
    std::string text(kMarker);
    text += newCardTemplate;
    setFileText(std::move(text));
    openVcfFile();
}

void MyHomePageState::addCard() {
    finishCards();
    cards.insert(cards.begin(), std::make_unique<Svcard>(std::string(newCardTemplate)));
    selectedIndex = 0;
}

void MyHomePageState::uncheckAll() {
    finishCards();
    for (const auto& card : cards) card->checked = false;
}

void MyHomePageState::deleteChecked() {
    finishCards();
    std::erase_if(cards, [](const std::unique_ptr<Svcard>& card) { return card->checked; });
    selectedIndex = -1;
}

void MyHomePageState::selectCard(int index) {
    // An index that names no card is ignored like -1, so the views never see a dangling selection.
    if (index >= 0 && static_cast<std::size_t>(index) < cards.size()) selectedIndex = index;
}

std::vector<std::size_t> MyHomePageState::checkedPlaces(std::size_t atMost) const {
    std::vector<std::size_t> places;
    // Cards still being built are never ticked.
    for (std::size_t i = 0; i < readyCards() && places.size() < atMost; ++i)
        if (cards[i]->checked) places.push_back(i);
    return places;
}

std::vector<MyHomePageState::PlacedCard> MyHomePageState::takeCards(
    const std::vector<std::size_t>& places) {
    finishCards();
    std::vector<PlacedCard> taken;
    taken.reserve(places.size());
    for (std::size_t place : places)
        if (place < cards.size() && cards[place]) taken.push_back({place, std::move(cards[place])});
    if (taken.empty()) return taken;
    // One pass from the first gap closes the gaps, so taking many cards from a long list
    // stays linear; cards before it stay where they are.
    const auto lowest = std::min_element(
        taken.begin(), taken.end(),
        [](const PlacedCard& a, const PlacedCard& b) { return a.place < b.place; });
    const auto first = cards.begin() + static_cast<std::ptrdiff_t>(lowest->place);
    cards.erase(std::remove_if(first, cards.end(),
                               [](const std::unique_ptr<Svcard>& card) { return !card; }),
                cards.end());
    return taken;
}

void MyHomePageState::putCards(std::vector<PlacedCard> taken) {
    finishCards();
    if (taken.empty()) return;
    const std::size_t first = taken.front().place;
    const bool oneRun = first <= cards.size() && taken.back().place - first + 1 == taken.size();
    if (oneRun) {
        // Cards taken from one stretch of the list go back in one insertion.
        std::vector<std::unique_ptr<Svcard>> run;
        run.reserve(taken.size());
        for (PlacedCard& placed : taken) run.push_back(std::move(placed.card));
        cards.insert(cards.begin() + static_cast<std::ptrdiff_t>(first),
                     std::make_move_iterator(run.begin()), std::make_move_iterator(run.end()));
        return;
    }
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
    finishCards();
    if (place >= cards.size()) return false;
    Svcard& card = *cards[place];
    const bool checked = card.checked;
    card = snapshot;
    card.checked = checked;
    return true;
}

void MyHomePageState::openText(std::string text, std::string path) {
    setFileText(std::move(text));
    openVcfFile();
    filePath = std::move(path);
}

void MyHomePageState::openText(std::shared_ptr<const void> owner, std::string_view text,
                               std::string path) {
    setFileText(std::move(owner), text);
    openVcfFile();
    filePath = std::move(path);
}

ImportResult MyHomePageState::openExcel(std::optional<std::string_view> bytes,
                                        std::string_view fileName) {
    // Nothing chosen: nothing changes.
    if (!bytes) return {};
    const SpreadsheetFormat format = contactsFileKind(fileName, *bytes) == ContactsFileKind::csv
                                         ? SpreadsheetFormat::csv
                                         : SpreadsheetFormat::workbook;
    std::string cardText;
    ImportResult result = importSpreadsheet(*bytes, format, cardText);
    // Only a successful import touches the document.
    if (result && result.cards > 0) openCardText(std::move(cardText));
    return result;
}

void MyHomePageState::openCardText(std::string cardText) {
    setFileText(std::move(cardText));
    openVcfFile();
}

}  // namespace qf
