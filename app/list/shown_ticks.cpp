/*
 * Splits the ticked cards by whether the list's rows show them, and joins the first names of a set
 * of cards into one short text.
 */
#include "list/shown_ticks.h"

#include "document/my_home_page_state.h"
#include "l10n/l10n.h"
#include "list/card_order_model.h"

namespace qf {

ShownTicks shownTicks(const MyHomePageState& state, const CardOrderModel& rows,
                      std::size_t checkedCount) {
    ShownTicks ticks;
    for (std::size_t place : state.checkedPlaces(checkedCount)) {
        // rowOfSource gives a negative row for a card the rows do not show; that tick is counted,
        // not listed.
        if (rows.rowOfSource(static_cast<int>(place)) >= 0)
            ticks.shown.push_back(place);
        else
            ++ticks.hidden;
    }
    return ticks;
}

QString firstNames(const MyHomePageState& state, const std::vector<std::size_t>& places,
                   std::size_t atMost, const S& s) {
    const QString separator = QString::fromStdString(s.list_separator());
    QStringList names;
    for (std::size_t i = 0; i < places.size() && i < atMost; ++i) {
        // A place beyond the document's cards adds no name but still uses up one of atMost.
        if (places[i] >= state.cards.size()) continue;
        const std::string name = state.cards[places[i]]->name1();
        names << QString::fromStdString(name.empty() ? s.empty() : name);
    }
    // With atMost 3 and five places, three names are followed by "…".
    if (places.size() > atMost) names << QStringLiteral("\u2026");
    return names.join(separator);
}

}  // namespace qf
