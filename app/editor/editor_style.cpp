/*
 * Helpers that build or shape the card editor's shared widgets: bold grey section headings, flat
 * blue add buttons, remove buttons with a drawn cross, and line-field sizing. Each helper makes or
 * changes one widget and leaves placing it to the caller.
 */
#include "editor/editor_style.h"

#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>

namespace qf {

QLabel* makeSectionHeading(QWidget* parent) {
    auto* label = new QLabel(parent);
    QFont font = label->font();
    font.setPixelSize(13);
    font.setBold(true);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: #5f6368; margin-top: 10px;"));
    return label;
}

QPushButton* makeAddButton(QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral(
        "QPushButton { color: #1a73e8; border: none; padding: 4px 2px; text-align: left; }"
        "QPushButton:focus { text-decoration: underline; }"));
    return button;
}

QIcon crossIcon() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x5f, 0x63, 0x68), 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(9, 9, 23, 23);
    painter.drawLine(23, 9, 9, 23);
    // The painter is ended before the pixmap is turned into an icon, so that painting is finished
    // first.
    painter.end();
    return QIcon(pixmap);
}

QToolButton* makeRemoveButton(QWidget* parent, const QString& text) {
    auto* button = new QToolButton(parent);
    button->setIcon(crossIcon());
    button->setToolTip(text);
    // The text is both the tooltip and the accessible name, because the button shows only the
    // icon.
    button->setAccessibleName(text);
    button->setFixedSize(28, 28);
    button->setAutoRaise(true);
    // StrongFocus lets Tab and clicks reach the button, so it can be removed from the keyboard.
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

void forgetNames(QWidget* widget) {
    widget->setObjectName(QString());
    // findChildren searches all descendants by default. After this, no lookup by object name finds
    // the widget or anything inside it.
    for (QWidget* child : widget->findChildren<QWidget*>()) child->setObjectName(QString());
}

void shapeEditorField(QLineEdit* field) {
    // Fixed at 36 high; the width starts at 120 and grows with the row.
    field->setMinimumSize(120, 36);
    field->setMaximumSize(QWIDGETSIZE_MAX, 36);
    field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

}  // namespace qf
