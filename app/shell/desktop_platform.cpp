#include "shell/desktop_platform.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>

#include "dialogs/encoding_question.h"

namespace qf {

std::optional<QString> DesktopPlatform::openFileName(QWidget* parent, const QStringList& filters) {
    const QString path = QFileDialog::getOpenFileName(parent, QString(), QString(),
                                                      filters.join(QStringLiteral(";;")));
    if (path.isEmpty()) return std::nullopt;
    return path;
}

std::optional<QString> DesktopPlatform::saveFileName(QWidget* parent, const QString& title,
                                                     const QString& proposedName,
                                                     const QString& start) {
    // start names the file opened last; the dialog opens in its folder with the proposed name.
    const QString initial =
        start.isEmpty() ? proposedName : QFileInfo(start).dir().filePath(proposedName);
    // No filter: every file is listed and nothing is appended to the name the user types.
    const QString path = QFileDialog::getSaveFileName(parent, title, initial);
    if (path.isEmpty()) return std::nullopt;
    return path;
}

std::optional<QString> DesktopPlatform::exportFileName(QWidget* parent, const QString& title,
                                                       const QString& proposedName,
                                                       const QString& start,
                                                       const QStringList& filters) {
    const QString initial =
        start.isEmpty() ? proposedName : QFileInfo(start).dir().filePath(proposedName);
    QFileDialog dialog(parent, title, initial, filters.join(QStringLiteral(";;")));
    dialog.setObjectName(QStringLiteral("exportDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!filters.isEmpty()) dialog.selectNameFilter(filters.front());
    // A name typed without an ending gets the chosen filter's; switching the filter changes
    // the ending of the proposed name.
    const auto suffixOf = [](const QString& filter) {
        const qsizetype star = filter.indexOf(QStringLiteral("*."));
        return star < 0 ? QString() : filter.mid(star + 2).section(QLatin1Char(')'), 0, 0);
    };
    if (!filters.isEmpty()) dialog.setDefaultSuffix(suffixOf(filters.front()));
    QObject::connect(
        &dialog, &QFileDialog::filterSelected, &dialog,
        [&dialog, suffixOf](const QString& filter) { dialog.setDefaultSuffix(suffixOf(filter)); });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front();
}

UnsavedAnswer DesktopPlatform::askUnsavedChanges(QWidget* parent, const UnsavedQuestion& question) {
    QMessageBox box(QMessageBox::Warning, question.title, question.text, QMessageBox::NoButton,
                    parent);
    box.setObjectName(QStringLiteral("unsavedChangesQuestion"));
    QPushButton* save = box.addButton(question.save, QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(question.discard, QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(question.cancel, QMessageBox::RejectRole);
    save->setObjectName(QStringLiteral("questionSaveButton"));
    discard->setObjectName(QStringLiteral("questionDiscardButton"));
    cancel->setObjectName(QStringLiteral("questionCancelButton"));
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    // Return saves, Escape cancels, Ctrl+D discards: each answer has a key.
    auto* discardKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_D), &box);
    QObject::connect(discardKey, &QShortcut::activated, discard, &QPushButton::click);
    box.exec();
    if (box.clickedButton() == save) return UnsavedAnswer::Save;
    if (box.clickedButton() == discard) return UnsavedAnswer::Discard;
    return UnsavedAnswer::Cancel;
}

QDateTime DesktopPlatform::now() { return QDateTime::currentDateTime(); }

void DesktopPlatform::dismissNotices() {
    for (const QPointer<Toast>& toast : std::as_const(toasts_)) {
        if (toast) toast->deleteLater();
        if (toast) toast->hide();
    }
    toasts_.clear();
}

void DesktopPlatform::showNotice(QWidget* over, const QString& text, int ms) {
    toasts_.removeAll(nullptr);
    toasts_.append(Toast::show(over, text, ms));
}

std::optional<QString> DesktopPlatform::askEncoding(QWidget* parent, const QString& fileName,
                                                    const std::vector<EncodingOption>& options) {
    EncodingQuestion question(fileName, options, parent);
    if (question.exec() != QDialog::Accepted) return std::nullopt;
    return question.chosenEncoding();
}

bool DesktopPlatform::confirm(QWidget* parent, const Confirmation& question) {
    QMessageBox box(QMessageBox::Warning, question.title, question.text, QMessageBox::NoButton,
                    parent);
    box.setObjectName(QStringLiteral("confirmation"));
    QPushButton* accept = box.addButton(question.accept, QMessageBox::AcceptRole);
    QPushButton* reject = box.addButton(question.reject, QMessageBox::RejectRole);
    accept->setObjectName(QStringLiteral("confirmAcceptButton"));
    reject->setObjectName(QStringLiteral("confirmRejectButton"));
    // The safe answer is the one Return gives.
    box.setDefaultButton(reject);
    box.setEscapeButton(reject);
    box.exec();
    return box.clickedButton() == accept;
}

std::vector<net::LocalAddress> DesktopPlatform::localAddresses() { return net::localAddresses(); }

}  // namespace qf
