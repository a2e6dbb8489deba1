#include "shell/l10n_qt.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace qf {
namespace {

std::optional<S>& installed() {
    static std::optional<S> s;
    return s;
}

}  // namespace

void installS(const S& s) { installed() = s; }

// Every window of the application lives under the one localisation scope, so the context
// only has to belong to this application.
const S* maybeTextsOf(const QObject*) { return installed() ? &*installed() : nullptr; }

const S& textsOf(const QObject* context) {
    const S* s = maybeTextsOf(context);
    if (!s) {
        std::fputs("textsOf called before a locale was loaded\n", stderr);
        std::abort();
    }
    return *s;
}

}  // namespace qf
