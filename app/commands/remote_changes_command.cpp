/*
 * Applies a server's replacements, removals and additions to the document as one undoable step.
 * Redo restores the replaced texts first, then takes out the removed places and appends the
 * additions. Undo reverses this order: it takes the appended cards off the end before the removed
 * ones go back, so every recorded place stays valid. Cards move between removed_ and added_ rather
 * than being rebuilt, so their addresses survive.
 */
#include "commands/remote_changes_command.h"

#include <algorithm>

#include "document/card_document.h"

namespace qf {

RemoteChangesCommand::RemoteChangesCommand(CardDocument& document,
                                           std::vector<Replacement> replacements,
                                           std::vector<std::size_t> removals,
                                           std::vector<std::unique_ptr<Svcard>> additions,
                                           int selectedIndex)
    : document_(document),
      replacements_(std::move(replacements)),
      removals_(std::move(removals)),
      selectedBefore_(selectedIndex),
      selectedAfter_(selectedIndex) {
    // The selection follows its card; it goes when its card does.
    if (selectedIndex >= 0) {
        const auto place = static_cast<std::size_t>(selectedIndex);
        if (std::binary_search(removals_.begin(), removals_.end(), place)) {
            selectedAfter_ = -1;
        } else {
            // Each removal before the selection shifts it up by one. For example, selection 5 with
            // removals {1, 3, 7} becomes 3.
            selectedAfter_ -= static_cast<int>(
                std::lower_bound(removals_.begin(), removals_.end(), place) - removals_.begin());
        }
    }
    // The additions go in after the cards that stay, in the order given.
    std::size_t place = document.state().cards.size() - removals_.size();
    for (auto& card : additions) {
        addedCards_.push_back(card.get());
        added_.push_back({place++, std::move(card)});
    }
}

void RemoteChangesCommand::redo() {
    for (const Replacement& replacement : replacements_)
        document_.restoreCard(replacement.place, replacement.after, selectedBefore_);
    if (!removals_.empty()) removed_ = document_.takeCards(removals_, selectedAfter_);
    if (!added_.empty()) document_.putCards(std::move(added_), selectedAfter_);
    added_.clear();
}

void RemoteChangesCommand::undo() {
    if (!addedCards_.empty()) {
        std::vector<std::size_t> places;
        // After redo the additions sit at the end, so the last addedCards_.size() places hold
        // them.
        const std::size_t first = document_.state().cards.size() - addedCards_.size();
        for (std::size_t i = 0; i < addedCards_.size(); ++i) places.push_back(first + i);
        added_ = document_.takeCards(places, selectedAfter_);
    }
    if (!removed_.empty()) document_.putCards(std::move(removed_), selectedBefore_);
    removed_.clear();
    // Replacements are undone last, once the removed cards are back and the places match the ones
    // recorded.
    for (const Replacement& replacement : replacements_)
        document_.restoreCard(replacement.place, replacement.before, selectedBefore_);
}

}  // namespace qf
