#include "editor/editor_style.h"

#include <QLabel>
#include <QLineEdit>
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

QToolButton* makeRemoveButton(QWidget* parent, const QString& text) {
    auto* button = new QToolButton(parent);
    button->setText(QStringLiteral("✕"));
    button->setToolTip(text);
    button->setAccessibleName(text);
    button->setFixedSize(28, 28);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

void forgetNames(QWidget* widget) {
    widget->setObjectName(QString());
    for (QWidget* child : widget->findChildren<QWidget*>()) child->setObjectName(QString());
}

void shapeEditorField(QLineEdit* field) {
    field->setMinimumSize(120, 36);
    field->setMaximumSize(QWIDGETSIZE_MAX, 36);
    field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

}  // namespace qf
