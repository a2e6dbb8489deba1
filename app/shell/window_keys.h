// Keys of the window that a button's tooltip names as well as the page's action.
#pragma once

#include <QKeySequence>

namespace qf {

// Open address book…
inline const QKeySequence kOpenAddressBookKey{Qt::CTRL | Qt::SHIFT | Qt::Key_O};
// Send to phone: "M" for mobile; no common desktop program takes it for something else
// (Ctrl+Shift+S is Save As).
inline const QKeySequence kSendToPhoneKey{Qt::CTRL | Qt::SHIFT | Qt::Key_M};
// Refresh the address book shown.
inline const QKeySequence kRefreshKey{Qt::Key_F5};

}  // namespace qf
