/*
 * Paints a contact's avatar into a pixmap clipped to a circle. A photo that decodes fills the
 * circle. Otherwise the initials from initialsOf are drawn on a colour that avatarColour hashes
 * from the name.
 */
#include "widgets/avatar.h"

#include <QPainter>
#include <QPainterPath>
#include <QStringList>

#include <array>

namespace qf {
namespace {

bool isCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Skips characters until the first letter or digit: "(anna" gives "A". Returns empty when the word
// has none.
QString firstLetter(const QString& word) {
    const QList<uint> codes = word.toUcs4();
    for (uint code : codes) {
        const char32_t c = code;
        if (QChar::isLetterOrNumber(c)) return QString::fromUcs4(&c, 1).toUpper();
    }
    return {};
}

}  // namespace

QString initialsOf(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return {};
    const QList<uint> codes = trimmed.toUcs4();
    const char32_t first = codes.front();
    // A CJK first character is returned alone and unchanged, and the words are not looked at.
    if (isCjk(first)) return QString::fromUcs4(&first, 1);
    // trimmed is not empty, so words has at least one entry. For example, "anna van berg" takes A
    // from the first word and B from the last.
    const QStringList words = trimmed.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString initials = firstLetter(words.front());
    if (words.size() > 1) initials += firstLetter(words.back());
    return initials;
}

QColor avatarColour(const QString& name) {
    static constexpr std::array<QRgb, 8> kPalette{0xff1e88e5, 0xff43a047, 0xfff4511e, 0xff8e24aa,
                                                  0xff00897b, 0xff6d4c41, 0xffc0ca33, 0xff3949ab};
    // An FNV-1a hash over the UTF-16 code units, taken modulo the 8 palette entries, so equal
    // names always get the same colour.
    std::uint32_t hash = 2166136261u;
    for (QChar c : name) hash = (hash ^ c.unicode()) * 16777619u;
    return QColor::fromRgb(kPalette[hash % kPalette.size()]);
}

QPixmap avatarPixmap(const QString& name, const QImage& photo, int size, qreal pixelRatio) {
    // The pixmap is drawn in device pixels: size 40 at ratio 1.5 gives 60. The ratio set at the
    // end makes it lay out as 40 again.
    const int pixels = qRound(size * pixelRatio);
    QPixmap pixmap(pixels, pixels);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, pixels, pixels));
    painter.setClipPath(circle);
    if (!photo.isNull()) {
        // The middle of the picture, filling the circle.
        const QImage scaled =
            photo.scaled(pixels, pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        // For example, a 120 by 80 photo scaled for 60 becomes 90 by 60. It is drawn at x -15, so
        // the clip keeps its centre.
        painter.drawImage(QPoint((pixels - scaled.width()) / 2, (pixels - scaled.height()) / 2),
                          scaled);
    } else {
        painter.fillRect(QRect(0, 0, pixels, pixels), avatarColour(name));
        QFont font = painter.font();
        // The font is two fifths of the side and at least 6 pixels: 60 device pixels give 24.
        font.setPixelSize(qMax(6, pixels * 2 / 5));
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, pixels, pixels), Qt::AlignCenter, initialsOf(name));
    }
    painter.end();
    pixmap.setDevicePixelRatio(pixelRatio);
    return pixmap;
}

QImage photoImage(const std::string& bytes) {
    // loadFromData works out the format from the bytes. If it fails, the image stays null, which
    // avatarPixmap draws as having no photo.
    QImage image;
    image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                       static_cast<int>(bytes.size()));
    return image;
}

}  // namespace qf
