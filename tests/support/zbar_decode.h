// Reads the QR codes in a picture with zbarimg (Debian zbar-tools), a decoder of its own,
// as a phone's camera would.
#pragma once

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace qf::testing {

inline bool haveZbarimg() { return !QStandardPaths::findExecutable("zbarimg").isEmpty(); }

// The text of every code zbarimg finds, one a line; nullopt when it could not run.
inline std::optional<QString> decodeQrCodes(const QImage& image) {
    QTemporaryDir folder;
    if (!folder.isValid()) return std::nullopt;
    const QString path = folder.filePath(QStringLiteral("code.png"));
    if (!image.save(path)) return std::nullopt;
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), path});
    if (!zbar.waitForFinished(60000)) return std::nullopt;
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

}  // namespace qf::testing
