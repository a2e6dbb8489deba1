/*
 * Shows a modal question box with three buttons and maps the button that closed it to an
 * ImportAnswer.
 */
#include "dialogs/import_question.h"

#include <QMessageBox>
#include <QPushButton>

namespace qf {

ImportAnswer ImportQuestionBox::ask(QWidget* parent, const ImportQuestion& question) {
    QMessageBox box(QMessageBox::Question, question.title, question.text, QMessageBox::NoButton,
                    parent);
    box.setObjectName(QStringLiteral("importQuestion"));
    QPushButton* add = box.addButton(question.add, QMessageBox::AcceptRole);
    QPushButton* replace = box.addButton(question.replace, QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(question.cancel, QMessageBox::RejectRole);
    add->setObjectName(QStringLiteral("importAddButton"));
    replace->setObjectName(QStringLiteral("importReplaceButton"));
    cancel->setObjectName(QStringLiteral("importCancelButton"));
    // Enter presses Add and Escape presses Cancel.
    box.setDefaultButton(add);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == add) return ImportAnswer::Add;
    if (box.clickedButton() == replace) return ImportAnswer::Replace;
    // Anything other than Add or Replace, including Escape or closing the box, answers Cancel.
    return ImportAnswer::Cancel;
}

}  // namespace qf
