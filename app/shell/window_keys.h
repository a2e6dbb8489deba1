// Keys of the window that a button's tooltip names as well as the page's action.
#pragma once

#include <QKeySequence>

namespace qf {

// Open address book…
inline const QKeySequence kOpenAddressBookKey{Qt::CTRL | Qt::SHIFT | Qt::Key_O};
// Refresh the address book shown.
inline const QKeySequence kRefreshKey{Qt::Key_F5};

}  // namespace qf
