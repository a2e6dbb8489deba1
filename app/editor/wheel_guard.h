// Keeps the wheel for the editor's scrolling: a list of kinds (a telephone's, an address's)
// that the pointer passes over while the user scrolls the editor changes only once it has
// the keyboard focus, so that scrolling never rewrites a card.
#pragma once

class QComboBox;

namespace qf {

void keepWheelForScrolling(QComboBox* box);

}  // namespace qf
