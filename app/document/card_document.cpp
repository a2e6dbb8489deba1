/*
 * Owns the open card state, the list model that shows it and an undo stack, and routes every
 * change through them. Opening or creating a file replaces the state between beginReplaceAll() and
 * endReplaceAll(), clears the undo stack and marks the file clean. User actions push commands onto
 * the stack. takeCards(), putCards(), restoreCard(), insertNewCard() and replaceCards() change
 * state_ while announcing the change to the model as row removals, insertions or a full reset,
 * then call stepDone(). Most entry points first call finishCards() so that lazily built cards
 * exist.
 */
#include "document/card_document.h"

#include <QUndoStack>

#include <algorithm>
#include <utility>

#include "commands/add_card_command.h"
#include "commands/add_cards_command.h"
#include "commands/card_edit_command.h"
#include "commands/delete_cards_command.h"
#include "commands/merge_command.h"
#include "duplicates/card_merge.h"
#include "list/card_list_model.h"

namespace qf {
namespace {

// Runs of neighbouring places (ascending) up to this many are announced run by run; each run
// shifts the rows after it once, so more runs are announced as a change of every row.
constexpr std::size_t kMaxAnnouncedRuns = 8;

// The runs of neighbours in ascending places, as [first, last] pairs of indices into places.
template <class Place>
std::vector<std::pair<std::size_t, std::size_t>> runsOf(const std::vector<Place>& places,
                                                        std::size_t (*placeOf)(const Place&)) {
    // Example: places 2, 3, 4, 7, 9, 10 give runs [0,2], [3,3] and [4,5], as indices into places
    // rather than places.
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (std::size_t i = 0; i < places.size(); ++i) {
        // A place joins the current run only when it is one past the run's last place; a repeated
        // or lower place starts a new run.
        if (!runs.empty() && placeOf(places[i]) == placeOf(places[runs.back().second]) + 1) {
            runs.back().second = i;
        } else {
            runs.emplace_back(i, i);
        }
    }
    return runs;
}

// Adapters that let runsOf() read places from plain positions or from placed cards.
std::size_t placeOfPlace(const std::size_t& place) { return place; }
std::size_t placeOfCard(const MyHomePageState::PlacedCard& placed) { return placed.place; }

}  // namespace

CardDocument::CardDocument(QObject* parent)
    : QObject(parent), model_(new CardListModel(state_, this)), undoStack_(new QUndoStack(this)) {
    // A large file shows its list while its cards are built; every action waits for them.
    state_.buildLater = true;
    // Every change of the clean state, such as undoing back to the saved point, reports
    // currentFileChanged.
    connect(undoStack_, &QUndoStack::cleanChanged, this, &CardDocument::currentFileChanged);
}

CardDocument::~CardDocument() {
    // The steps hold cards and point to this document: they go first, telling nobody.
    undoStack_->disconnect(this);
    delete undoStack_;
    undoStack_ = nullptr;
}

// An unloaded document is never modified, whatever the stack holds.
bool CardDocument::isModified() const { return state_.isLoaded() && !undoStack_->isClean(); }

void CardDocument::setCurrentFile(const QString& path) {
    currentFile_ = path;
    // The current point of the stack becomes the saved state.
    undoStack_->setClean();
    emit currentFileChanged();
}

void CardDocument::replaceDocument(const std::function<void()>& open, const QString& path) {
    model_->beginReplaceAll();
    // The state is swapped inside the model's reset bracket, so views never read a half-opened
    // document.
    open();
    model_->endReplaceAll();
    emit changed();
    // Steps recorded for the previous document are dropped, as they refer to its cards.
    undoStack_->clear();
    setCurrentFile(path);
    emit documentReplaced();
}

void CardDocument::openText(std::string text, const QString& path) {
    replaceDocument([&] { state_.openText(std::move(text), path.toStdString()); }, path);
}

void CardDocument::openImported(std::string cardText, const QString& path) {
    replaceDocument([&] { state_.openCardText(std::move(cardText)); }, path);
}

void CardDocument::createNew() {
    replaceDocument([this] { state_.createNewFile(); }, QString());
}

void CardDocument::addCard() {
    state_.finishCards();
    undoStack_->push(new AddCardCommand(*this, state_.selectedIndex));
}

void CardDocument::addImportedCards(std::string cardText) {
    state_.finishCards();
    MyHomePageState imported;
    // The imported text is parsed into a separate state and fully built before its cards are
    // taken.
    imported.openCardText(std::move(cardText));
    imported.finishCards();
    std::vector<PlacedCard> cards;
    cards.reserve(imported.cards.size());
    for (auto& card : imported.cards)
        cards.push_back({state_.cards.size() + cards.size(), std::move(card)});
    // Nothing imported means no step on the stack.
    if (cards.empty()) return;
    undoStack_->push(new AddCardsCommand(*this, std::move(cards), state_.selectedIndex));
}

void CardDocument::deleteChecked() {
    state_.finishCards();
    // The model knows how many cards are ticked: the walk ends at the last of them.
    deleteCards(state_.checkedPlaces(static_cast<std::size_t>(model_->checkedCount())));
}

void CardDocument::deleteCards(std::vector<std::size_t> places) {
    state_.finishCards();
    if (places.empty()) {
        // Nothing to take back: the selection goes all the same.
        setSelection(-1);
        emit changed();
        return;
    }
    undoStack_->push(new DeleteCardsCommand(*this, std::move(places), state_.selectedIndex));
}

bool CardDocument::merge(const std::vector<std::size_t>& group, const std::string& region,
                         const MergeChoice& choice) {
    state_.finishCards();
    // Positions are checked against the card count before CardMerge is built from them.
    if (!CardMerge::fits(group, state_.cards.size())) return false;
    CardMerge merge(group, region, choice);
    // The group CardMerge keeps is checked again: fewer than two cards gives no step and false.
    if (merge.group().size() < 2) return false;
    // The cards merged fit, so the merge changes the document: one step.
    undoStack_->push(new MergeCommand(*this, std::move(merge)));
    return true;
}

std::optional<MergePreview> CardDocument::previewMerge(const std::vector<std::size_t>& group,
                                                       const MergeChoice& choice,
                                                       const std::string& region) {
    // Qualified so that it calls the free function and not this member.
    return qf::previewMerge(state_, group, choice, region);
}

void CardDocument::recordEdit(const Svcard* card, Svcard before) {
    // Edits reported while a step is being applied are not recorded again.
    if (applyingStep_) return;
    state_.finishCards();  // the card is looked for among all of them
    const auto& cards = state_.cards;
    // The selected card is tried first (a selection of -1 tries place 0); otherwise the cards are
    // searched by pointer, and a card not found records nothing.
    std::size_t place = static_cast<std::size_t>(std::max(state_.selectedIndex, 0));
    if (place >= cards.size() || cards[place].get() != card) {
        const auto found = std::find_if(cards.begin(), cards.end(),
                                        [card](const auto& each) { return each.get() == card; });
        if (found == cards.end()) return;
        place = static_cast<std::size_t>(found - cards.begin());
    }
    undoStack_->push(
        new CardEditCommand(*this, place, std::move(before), *card, state_.selectedIndex));
}

void CardDocument::undo() { undoStack_->undo(); }
void CardDocument::redo() { undoStack_->redo(); }

void CardDocument::selectCard(int index) {
    const int before = state_.selectedIndex;
    state_.selectCard(index);
    // The model gets both the old and the new selection, so both rows can repaint.
    model_->selectionMoved(before, state_.selectedIndex);
    emit changed();
}

void CardDocument::uncheckAll() {
    state_.uncheckAll();
    model_->endUncheckAll();
    emit changed();
}

void CardDocument::setDragging(bool dragging) {
    state_.dragging = dragging;
    emit changed();
}

void CardDocument::cardEdited(int row) { model_->refreshRow(row); }

void CardDocument::setSelection(int index) {
    const int before = state_.selectedIndex;
    state_.selectedIndex = index;
    model_->selectionMoved(before, index);
}

void CardDocument::stepDone() {
    // applyingStep_ covers only the changed signal, so recordEdit() ignores edits reported by its
    // receivers.
    applyingStep_ = true;
    emit changed();
    applyingStep_ = false;
    emit stepApplied();
}

void CardDocument::insertNewCard() {
    // The new card becomes row 0 inside the insert bracket, and is then selected.
    model_->beginInsertAtTop();
    state_.addCard();
    model_->endInsertAtTop();
    setSelection(0);
    applyingStep_ = true;
    emit changed();
    applyingStep_ = false;
    emit cardAdded();
}

std::vector<CardDocument::PlacedCard> CardDocument::takeCards(
    const std::vector<std::size_t>& requested, int selectAfter) {
    state_.finishCards();
    std::vector<std::size_t> places;
    places.reserve(requested.size());
    for (std::size_t place : requested) {
        // A place is kept only when it is in range and above the last one kept, so places ends up
        // ascending without duplicates: {3, 1, 5} keeps 3 and 5.
        const bool ascending = places.empty() || place > places.back();
        if (place < state_.cards.size() && ascending) places.push_back(place);
    }
    std::vector<PlacedCard> taken;
    const auto runs = runsOf(places, &placeOfPlace);
    // More than kMaxAnnouncedRuns runs reset the whole model instead.
    if (runs.size() > kMaxAnnouncedRuns) {
        model_->beginReplaceAll();
        taken = state_.takeCards(places);
        model_->endReplaceAll();
    } else {
        // From the last run to the first, so that every run's places still name its cards.
        std::vector<std::vector<PlacedCard>> parts;
        for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
            const auto from = places.begin() + static_cast<std::ptrdiff_t>(run->first);
            const auto to = places.begin() + static_cast<std::ptrdiff_t>(run->second) + 1;
            // The removal is announced from the run's first place to its last.
            model_->beginRemoveCards(static_cast<int>(*from), static_cast<int>(*(to - 1)));
            parts.push_back(state_.takeCards(std::vector<std::size_t>(from, to)));
            model_->endRemoveCards();
        }
        taken.reserve(places.size());
        // The parts were taken last run first, so reading them backwards returns the cards in
        // ascending order of place.
        for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
            for (PlacedCard& placed : *part) taken.push_back(std::move(placed));
        }
    }
    // Selection and stepDone() follow the model's update, so receivers see the new rows.
    setSelection(selectAfter);
    stepDone();
    return taken;
}

void CardDocument::putCards(std::vector<PlacedCard> taken, int selectAfter) {
    state_.finishCards();
    const auto runs = runsOf(taken, &placeOfCard);
    // Each run goes in at its place in the list as it is by then: a place past the end
    // (which takeCards never gives) is put back in one go, as putCards places it.
    bool fits = runs.size() <= kMaxAnnouncedRuns;
    std::size_t size = state_.cards.size();
    for (const auto& [first, last] : runs) {
        // Each run's first place must not exceed the size the list has once the runs before it are
        // in. With 5 cards and runs at 2–3 and 8, the check 2 ≤ 5 passes, then 8 ≤ 7 fails, so the
        // whole list is reset.
        fits = fits && taken[first].place <= size;
        size += last - first + 1;
    }
    if (!fits) {
        model_->beginReplaceAll();
        state_.putCards(std::move(taken));
        model_->endReplaceAll();
    } else {
        for (const auto& [first, last] : runs) {
            const auto from =
                std::make_move_iterator(taken.begin() + static_cast<std::ptrdiff_t>(first));
            const auto to =
                std::make_move_iterator(taken.begin() + static_cast<std::ptrdiff_t>(last) + 1);
            // The insertion is announced over the places the run will hold.
            model_->beginInsertCards(static_cast<int>(taken[first].place),
                                     static_cast<int>(taken[last].place));
            state_.putCards(std::vector<PlacedCard>(from, to));
            model_->endInsertCards();
        }
    }
    setSelection(selectAfter);
    stepDone();
}

void CardDocument::restoreCard(std::size_t place, const Svcard& snapshot, int selectAfter) {
    state_.finishCards();
    if (place >= state_.cards.size()) return;
    // With the same text and the selection already in place nothing changes, so no signal is sent.
    const bool sameText = state_.cards[place]->textView() == snapshot.textView();
    if (sameText && state_.selectedIndex == selectAfter) return;
    if (!sameText) state_.restoreCard(place, snapshot);
    setSelection(selectAfter);
    model_->refreshRow(static_cast<int>(place));
    stepDone();
}

void CardDocument::replaceCards(const std::function<void(MyHomePageState&)>& change) {
    state_.finishCards();
    // Sent before anything changes, so receivers can act on the old cards.
    emit aboutToReplaceCards();
    const int before = state_.selectedIndex;
    model_->beginReplaceAll();
    change(state_);
    model_->endReplaceAll();
    // The move of the selection is reported after the reset, from the index held before the
    // change.
    model_->selectionMoved(before, state_.selectedIndex);
    stepDone();
}

}  // namespace qf
