/*
 * Implements Platform for a desktop session with Qt dialogs and message boxes, the system clock,
 * the environment and the network interfaces. Every question returns a plain value: an optional
 * path or encoding, an answer enum or a bool, with cancelling mapped to nullopt, Cancel or false.
 * Save and export share one file dialog helper and differ only by object name. Toasts are tracked
 * through QPointer, so notices already gone are skipped or pruned.
 */
#include "shell/desktop_platform.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>

#include "dialogs/encoding_question.h"
#include "dialogs/import_question.h"

namespace qf {

std::optional<QString> DesktopPlatform::openFileName(QWidget* parent, const QStringList& filters) {
    // Qt separates name filters with ";;"; an empty result means the user cancelled.
    const QString path = QFileDialog::getOpenFileName(parent, QString(), QString(),
                                                      filters.join(QStringLiteral(";;")));
    if (path.isEmpty()) return std::nullopt;
    return path;
}

namespace {

// The save dialog with the kinds of file in filters. start names the file opened last; the
// dialog opens in its folder with the proposed name.
std::optional<QString> askSaveName(QWidget* parent, const QString& title,
                                   const QString& proposedName, const QString& start,
                                   const QStringList& filters, const QString& objectName) {
    // Example: start "/docs/old.vcf" and proposed name "new.vcf" give "/docs/new.vcf"; with no
    // start, only the bare name is passed.
    const QString initial =
        start.isEmpty() ? proposedName : QFileInfo(start).dir().filePath(proposedName);
    QFileDialog dialog(parent, title, initial, filters.join(QStringLiteral(";;")));
    dialog.setObjectName(objectName);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The first filter is preselected, so its ending is also the first default suffix.
    if (!filters.isEmpty()) dialog.selectNameFilter(filters.front());
    // A name typed without an ending gets the chosen filter's; switching the filter changes
    // the ending of the proposed name.
    const auto suffixOf = [](const QString& filter) {
        // Example: "vCard (*.vcf)" gives "vcf"; a filter without "*." gives an empty suffix, so no
        // ending is added.
        const qsizetype star = filter.indexOf(QStringLiteral("*."));
        return star < 0 ? QString() : filter.mid(star + 2).section(QLatin1Char(')'), 0, 0);
    };
    if (!filters.isEmpty()) dialog.setDefaultSuffix(suffixOf(filters.front()));
    // The dialog is also the connection's context, so the lambda's reference to it is dropped
    // together with the dialog.
    QObject::connect(
        &dialog, &QFileDialog::filterSelected, &dialog,
        [&dialog, suffixOf](const QString& filter) { dialog.setDefaultSuffix(suffixOf(filter)); });
    // Cancelling, or accepting with no file selected, yields nullopt.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front();
}

}  // namespace

std::optional<QString> DesktopPlatform::saveFileName(QWidget* parent, const QString& title,
                                                     const QString& proposedName,
                                                     const QString& start,
                                                     const QStringList& filters) {
    // The object name is the only difference from exportFileName.
    return askSaveName(parent, title, proposedName, start, filters, QStringLiteral("saveDialog"));
}

std::optional<QString> DesktopPlatform::exportFileName(QWidget* parent, const QString& title,
                                                       const QString& proposedName,
                                                       const QString& start,
                                                       const QStringList& filters) {
    return askSaveName(parent, title, proposedName, start, filters, QStringLiteral("exportDialog"));
}

UnsavedAnswer DesktopPlatform::askUnsavedChanges(QWidget* parent, const UnsavedQuestion& question) {
    QMessageBox box(QMessageBox::Warning, question.title, question.text, QMessageBox::NoButton,
                    parent);
    box.setObjectName(QStringLiteral("unsavedChangesQuestion"));
    // Each button's role sets its place and behaviour in the box; the object names identify the
    // buttons.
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
    // Closing the box any other way, Escape included, ends up as Cancel.
    if (box.clickedButton() == save) return UnsavedAnswer::Save;
    if (box.clickedButton() == discard) return UnsavedAnswer::Discard;
    return UnsavedAnswer::Cancel;
}

QDateTime DesktopPlatform::now() { return QDateTime::currentDateTime(); }

QString DesktopPlatform::systemLocaleName() {
    // The locale of telephone numbers as POSIX orders its variables; where none is set (and
    // on systems without them) the locale Qt reads from the system.
    for (const char* variable : {"LC_ALL", "LC_TELEPHONE", "LANG"}) {
        // Example: with LC_ALL unset and LC_TELEPHONE set to "de_CH.UTF-8", that value is returned
        // unchanged, encoding suffix included.
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty()) return name;
    }
    return QLocale::system().name();
}

void DesktopPlatform::dismissNotices() {
    // Each toast may already be destroyed, so the guarded pointer is checked before both calls.
    // hide takes the toast off screen at once, while deleteLater removes it when the event loop
    // runs.
    for (const QPointer<Toast>& toast : std::as_const(toasts_)) {
        if (toast) toast->deleteLater();
        if (toast) toast->hide();
    }
    toasts_.clear();
}

void DesktopPlatform::showNotice(QWidget* over, const QString& text, int ms) {
    // Pruning destroyed toasts first keeps the list from growing with every notice.
    toasts_.removeAll(nullptr);
    toasts_.append(Toast::show(over, text, ms));
}

std::optional<QString> DesktopPlatform::askEncoding(QWidget* parent, const QString& fileName,
                                                    const std::vector<EncodingOption>& options) {
    EncodingQuestion question(fileName, options, parent);
    // A rejected dialog gives nullopt; otherwise the result is the encoding the dialog reports as
    // chosen.
    if (question.exec() != QDialog::Accepted) return std::nullopt;
    return question.chosenEncoding();
}

ImportAnswer DesktopPlatform::askImportMode(QWidget* parent, const ImportQuestion& question) {
    return ImportQuestionBox::ask(parent, question);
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
    // Escape and a closed box also answer no, so confirm returns true only when the accept button
    // was clicked.
    box.setEscapeButton(reject);
    box.exec();
    return box.clickedButton() == accept;
}

std::vector<net::LocalAddress> DesktopPlatform::localAddresses() { return net::localAddresses(); }

}  // namespace qf
