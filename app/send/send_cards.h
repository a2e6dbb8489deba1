// What Send to phone sends: the ticked cards when any is ticked, otherwise every card,
// as the text saving them would write.
#pragma once

#include <QByteArray>

#include <cstddef>
#include <vector>

#include "document/my_home_page_state.h"

namespace qf {

struct CardsToSend {
    QByteArray text;
    std::size_t cards = 0;
};

CardsToSend cardsToSend(const MyHomePageState& state);

}  // namespace qf
