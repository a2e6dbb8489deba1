// The ticked cards as the list shows them: Delete acts on the ticked cards the search (and the
// group chosen) shows, and the ticks of the cards they hide are kept and counted, so that the side
// panel can say that they exist.
#pragma once

#include <QStringList>

#include <cstddef>
#include <vector>

namespace qf {

class CardOrderModel;
class MyHomePageState;
class S;

struct ShownTicks {
    std::vector<std::size_t> shown;  // document positions of the ticked cards shown, ascending
    std::size_t hidden = 0;          // ticked cards the search hides
};

// The ticked cards of state split by whether rows shows them. checkedCount: the number of
// ticked cards (the walk stops at the last of them).
ShownTicks shownTicks(const MyHomePageState& state, const CardOrderModel& rows,
                      std::size_t checkedCount);

// The names of the first cards at places, as the list shows them, joined with the language's
// separator; "…" follows when there are more than atMost.
QString firstNames(const MyHomePageState& state, const std::vector<std::size_t>& places,
                   std::size_t atMost, const S& s);

}  // namespace qf
