// What a download of an address book into a file remembers of each card (where it lives, its
// ETag then, and the digest of its text as the file held it), so that a later upload of the
// file sends only the cards changed in it and refuses to overwrite a card changed on the
// server since. Kept in the user's cache folder, one small JSON file per file and address
// book; never inside the cards.
#pragma once

#include <QString>
#include <QUrl>
#include <string_view>

#include "carddav/upload_plan.h"

namespace qf::carddav {

// SHA-256 (hex) of the card's text compared as a card (canonicalCardText).
std::string cardDigest(std::string_view cardText);

// Where the record of the file at filePath and the address book at book is kept, under
// cacheFolder (the user's cache folder when empty).
QString recordPath(const QString& filePath, const QUrl& book, const QString& cacheFolder = {});

// The remembered cards by UID; empty when there is no record or it cannot be read.
RememberedCards readRecord(const QString& path);

// Replaces the record; false when it cannot be written. Only the user may read it.
bool writeRecord(const QString& path, const QUrl& book, const RememberedCards& cards);

}  // namespace qf::carddav
