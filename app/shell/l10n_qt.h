// The texts a view reads: the S that the application loaded last, found from any widget
// through textsOf(widget). The catalogue itself (l10n/) knows nothing of Qt.
#pragma once

#include "l10n/l10n.h"

class QObject;

namespace qf {

// Makes s the accessor that textsOf and maybeTextsOf return. The application calls it after
// every load of a locale; widget tests call it to stand in for the application.
void installS(const S& s);

// The S loaded for the application that owns context, or null before a locale was loaded.
const S* maybeTextsOf(const QObject* context);
// As maybeTextsOf; a missing S is a programming error and aborts.
const S& textsOf(const QObject* context);

}  // namespace qf
