// The S that the application loaded last, found from any widget through S::of(widget).
#pragma once

#include "generated/l10n.h"

namespace qf {

// Makes s the accessor that S::of and S::maybeOf return. The application calls it after
// every load of a locale; widget tests call it to stand in for the application.
void installS(const S& s);

}  // namespace qf
