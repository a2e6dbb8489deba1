/*
 * Builds what goes to the phone: the text for the checked places and their count when any are
 * checked, otherwise the text and count of all cards.
 */
#include "send/send_cards.h"

#include "document/save_text.h"

namespace qf {

CardsToSend cardsToSend(const MyHomePageState& state) {
    const std::vector<std::size_t> places = state.checkedPlaces();
    if (places.empty()) {
        const std::string text = buildOutputText(state.cards);
        return {QByteArray(text.data(), static_cast<qsizetype>(text.size())), state.cards.size()};
    }
    const std::string text = buildOutputText(state.cards, places);
    return {QByteArray(text.data(), static_cast<qsizetype>(text.size())), places.size()};
}

}  // namespace qf
