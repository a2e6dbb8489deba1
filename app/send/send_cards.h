// What Send to phone sends, and its key: the ticked cards when any is ticked, otherwise every card,
// as the text saving them would write.
#pragma once

#include <QByteArray>
#include <QKeySequence>

#include <cstddef>
#include <vector>

#include "document/my_home_page_state.h"

namespace qf {

struct CardsToSend {
    QByteArray text;
    std::size_t cards = 0;
};

CardsToSend cardsToSend(const MyHomePageState& state);

// The key of Send to phone: Ctrl+Shift+M ("mobile"), which no common desktop program takes
// for something else (Ctrl+Shift+S is Save As).
inline QKeySequence sendToPhoneKey() { return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M); }

}  // namespace qf
