/*
 * Undo takes the card at place 0 into taken_ and restores the selection from before the add. Redo
 * puts taken_ back and selects index 0. Both run inside page_.applyStep as a change to the whole
 * list.
 */
#include "add_card_command.h"

#include <utility>

#include "my_home_page.h"

namespace qf {

AddCardCommand::AddCardCommand(MyHomePage& page, int selectedBefore)
    : page_(page), selectedBefore_(selectedBefore) {}

void AddCardCommand::undo() {
    page_.applyStep(
        [this] {
            MyHomePageState& state = page_.state();
            taken_ = page_.takeCards({0});
            state.selectedIndex = selectedBefore_;
        },
        MyHomePage::StepChange::List);
}

void AddCardCommand::redo() {
    if (std::exchange(done_, false)) return;
    page_.applyStep(
        [this] {
            MyHomePageState& state = page_.state();
            page_.putCards(std::move(taken_));
            // The vector is cleared after the move, so it is surely empty until the next undo
            // fills it again from takeCards.
            taken_.clear();
            state.selectedIndex = 0;
        },
        MyHomePage::StepChange::List);
}

}  // namespace qf
