/*
 * Keeps, for each pair of a local file and an address book, which card UID sits at which href with
 * which ETag and text digest. recordPath derives a stable file name from the file's path and the
 * book's URL. writeRecord stores the cards as compact JSON through QSaveFile, and readRecord loads
 * them back, treating a missing, oversized or malformed record as empty.
 */
#include "carddav/download_record.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include "carddav/card_identity.h"

namespace qf::carddav {

namespace {

// A record larger than this is not one that was written here.
constexpr qint64 kMaxRecordBytes = qint64(256) << 20;

QString text(const std::string& value) { return QString::fromStdString(value); }

}  // namespace

// Hashing the canonical text means differences that canonicalCardText removes never count as a
// change.
std::string cardDigest(std::string_view cardText) {
    const std::string canonical = canonicalCardText(cardText);
    return QCryptographicHash::hash(QByteArrayView(canonical.data(), qsizetype(canonical.size())),
                                    QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

QString recordPath(const QString& filePath, const QUrl& book, const QString& cacheFolder) {
    const QFileInfo info(filePath);
    // For an existing file, the canonical path resolves links and dot segments, so two paths to
    // one file share a record; a file not yet written uses its absolute path.
    const QString file = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    // User info and a trailing slash are stripped, so ".../book" and ".../book/", with or without
    // credentials, map to the same record.
    const QString key =
        file + u'\n' + book.adjusted(QUrl::RemoveUserInfo | QUrl::StripTrailingSlash).toString();
    const QString folder =
        cacheFolder.isEmpty()
            ? QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                  QStringLiteral("/quillfold")
            : cacheFolder;
    // The name is the 64 hex digits of the key's SHA-256, so neither the path nor the URL shows in
    // the file name.
    return folder + QStringLiteral("/carddav/") +
           QString::fromLatin1(
               QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex()) +
           QStringLiteral(".json");
}

RememberedCards readRecord(const QString& path) {
    RememberedCards cards;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxRecordBytes) return cards;
    // Malformed JSON gives a null document whose object is empty, so the loop runs zero times.
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    for (const QJsonValue& value : document.object().value(QStringLiteral("cards")).toArray()) {
        const QJsonObject card = value.toObject();
        const std::string uid = card.value(QStringLiteral("uid")).toString().toStdString();
        // Entries without a UID are dropped; for a repeated UID the later entry wins.
        if (uid.empty()) continue;
        cards[uid] = RememberedCard{card.value(QStringLiteral("href")).toString().toStdString(),
                                    card.value(QStringLiteral("etag")).toString().toStdString(),
                                    card.value(QStringLiteral("digest")).toString().toStdString()};
    }
    return cards;
}

bool writeRecord(const QString& path, const QUrl& book, const RememberedCards& cards) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    QJsonArray list;
    for (const auto& [uid, card] : cards) {
        list.append(QJsonObject{{QStringLiteral("uid"), text(uid)},
                                {QStringLiteral("href"), text(card.href)},
                                {QStringLiteral("etag"), text(card.etag)},
                                {QStringLiteral("digest"), text(card.digest)}});
    }
    const QJsonObject record{{QStringLiteral("addressBook"), book.toString(QUrl::RemoveUserInfo)},
                             {QStringLiteral("cards"), list}};
    // QSaveFile writes to a temporary file and replaces the record only on commit, so a failed
    // write leaves the previous record intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(record).toJson(QJsonDocument::Compact));
    return file.commit();
}

}  // namespace qf::carddav
