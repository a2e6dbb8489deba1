/*
 * Undoes and redoes a deletion the page has already performed, running each change through
 * page_.applyStep as a list change. The cards given are the ones taken out; their places are kept
 * so that redo can take the same cards again.
 */
#include "delete_cards_command.h"

#include <utility>

#include "my_home_page.h"

namespace qf {

DeleteCardsCommand::DeleteCardsCommand(MyHomePage& page,
                                       std::vector<MyHomePageState::PlacedCard> taken,
                                       int selectedBefore)
    : page_(page), taken_(std::move(taken)), selectedBefore_(selectedBefore) {
    places_.reserve(taken_.size());
    for (const auto& placed : taken_) places_.push_back(placed.place);
}

void DeleteCardsCommand::undo() {
    page_.applyStep(
        [this] {
            MyHomePageState& state = page_.state();
            page_.putCards(std::move(taken_));
            taken_.clear();
            state.selectedIndex = selectedBefore_;
        },
        MyHomePage::StepChange::List);
}

void DeleteCardsCommand::redo() {
    // The first redo, which runs when the command is pushed, only clears done_.
    if (std::exchange(done_, false)) return;
    page_.applyStep(
        [this] {
            MyHomePageState& state = page_.state();
            taken_ = page_.takeCards(places_);
            state.selectedIndex = -1;
        },
        MyHomePage::StepChange::List);
}

}  // namespace qf
