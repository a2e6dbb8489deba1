/*
 * Carries out the window's platform requests on the desktop: file dialogs for opening and saving,
 * the current time, short toast notices and the encoding question. Each dialog gives no value when
 * the user cancels it.
 */
#include "desktop_platform.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "encoding_question.h"

namespace qf {

std::optional<QString> DesktopPlatform::openFileName(QWidget* parent,
                                                     const QStringList& extensions) {
    QStringList patterns;
    for (const QString& extension : extensions) patterns << QStringLiteral("*.") + extension;
    // For example, the extensions vcf and csv make the filter (*.vcf *.csv).
    const QString filter = QStringLiteral("(%1)").arg(patterns.join(QLatin1Char(' ')));
    const QString path = QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
    // An empty path means the dialog was cancelled.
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

QDateTime DesktopPlatform::now() { return QDateTime::currentDateTime(); }

void DesktopPlatform::dismissNotices() {
    for (const QPointer<Toast>& toast : std::as_const(toasts_)) {
        // deleteLater waits for the event loop, so the toast is still there to hide.
        if (toast) toast->deleteLater();
        if (toast) toast->hide();
    }
    toasts_.clear();
}

void DesktopPlatform::showNotice(QWidget* over, const QString& text, int ms) {
    // QPointer turns null once a toast is deleted, and those entries are dropped before a new one
    // is kept.
    toasts_.removeAll(nullptr);
    toasts_.append(Toast::show(over, text, ms));
}

std::optional<QString> DesktopPlatform::askEncoding(QWidget* parent, const QString& fileName,
                                                    const std::vector<EncodingOption>& options) {
    EncodingQuestion question(fileName, options, parent);
    // Rejecting the question, by Cancel or by closing it, gives no encoding.
    if (question.exec() != QDialog::Accepted) return std::nullopt;
    return question.chosenEncoding();
}

}  // namespace qf
