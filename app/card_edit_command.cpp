/*
 * Undo and redo both go through put. put asks page_.applyStep to restore the stored text at place_
 * and the stored selection, and it reports a change of that one card.
 */
#include "card_edit_command.h"

#include <utility>

#include "my_home_page.h"

namespace qf {

CardEditCommand::CardEditCommand(MyHomePage& page, std::size_t place, Svcard before, Svcard after,
                                 int selectedIndex)
    : page_(page),
      place_(place),
      before_(std::move(before)),
      after_(std::move(after)),
      selectedIndex_(selectedIndex) {}

void CardEditCommand::put(const Svcard& text) {
    page_.applyStep(
        [this, &text] {
            MyHomePageState& state = page_.state();
            state.restoreCard(place_, text);
            state.selectedIndex = selectedIndex_;
        },
        MyHomePage::StepChange::OneCard, static_cast<int>(place_));
}

void CardEditCommand::undo() { put(before_); }

void CardEditCommand::redo() {
    // done_ starts true, so the first call only resets it; each later redo writes after_.
    if (std::exchange(done_, false)) return;
    put(after_);
}

}  // namespace qf
