// The small round picture of a contact: its photo cut to a circle, or, without one, the
// initials of its name on a colour the name chooses (the same name always gets the same one).
#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

#include <string>

namespace qf {

// The initials: the first letter of a CJK name (its family name); else the first letters of
// the first and the last word, in upper case. Empty for an empty name.
QString initialsOf(const QString& name);
// A colour from a small palette, chosen by the name's characters.
QColor avatarColour(const QString& name);
// The picture, size pixels wide and high (times the device pixel ratio).
QPixmap avatarPixmap(const QString& name, const QImage& photo, int size, qreal pixelRatio = 1.0);
// The picture a card's photo bytes make; a null image when they are no picture.
QImage photoImage(const std::string& bytes);

}  // namespace qf
