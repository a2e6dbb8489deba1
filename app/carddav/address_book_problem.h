// A failure of the address book client in the window's words, in the current language.
#pragma once

#include <QString>

#include "carddav/dav_session.h"

namespace qf {

class S;

// The sentence the window shows for problem; the untrusted certificate and plain http are
// questions the window asks instead (carddav_untrusted, carddav_plain_http).
QString addressBookProblemText(const S& s, const carddav::Problem& problem);

}  // namespace qf
