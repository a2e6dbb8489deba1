// The question asked when a file's text encoding is undecided, for a vCard file and a CSV
// table alike: each likely encoding named in words in the interface's language, with a
// preview of the file read in it (the first full names of its cards, or the first rows of its
// table), the best first.
#pragma once

#include <QString>

#include <optional>
#include <string>

class QWidget;

namespace qf {

class Platform;
struct OpenedContacts;

// Asks about the file at path, opened with an undecided encoding: the encoding chosen, or
// nullopt when the user cancelled or there was nothing to offer.
std::optional<std::string> askFileEncoding(Platform& platform, QWidget* window,
                                           const OpenedContacts& opened, const QString& path);

// True when opened is a file whose encoding the user is to choose.
bool needsEncodingChoice(const OpenedContacts& opened);

}  // namespace qf
