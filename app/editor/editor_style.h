// The look the card editor's sections share: headings, fields, add and remove buttons.
#pragma once

#include <QString>

class QIcon;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace qf {

// A section's heading: small, bold, grey.
QLabel* makeSectionHeading(QWidget* parent);
// A flat button that adds a value ("+ Add telephone").
QPushButton* makeAddButton(QWidget* parent);
// A small round button with a cross that removes a value; text names it for tooltips and
// assistive technology.
QToolButton* makeRemoveButton(QWidget* parent, const QString& text);
// A small cross, drawn: the sign of the buttons that remove.
QIcon crossIcon();
// A field that takes the width its row gives it, at the editor's field height.
void shapeEditorField(QLineEdit* field);
// Takes the object names of a widget and its children that is to go later (deleteLater), so
// that a search by name finds the widgets that took its place.
void forgetNames(QWidget* widget);

}  // namespace qf
