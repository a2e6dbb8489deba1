/*
 * Runs openContactsFile on a QThread and waits for it from the caller's thread. The wait is quiet
 * up to a short deadline and continues inside a window-modal progress dialog if the work is still
 * running. The worker fills a shared Work, so a cancelled run can outlive this call. Its deferred
 * log lines are written only after the thread has been joined.
 */
#include "files/background_open.h"

#include <QDeadlineTimer>
#include <QProgressDialog>
#include <QThread>

#include <memory>
#include <vector>

#include "document/contacts_file.h"
#include "log.h"
#include "shell/l10n_qt.h"

namespace qf {
namespace {

// A file that opens within this time shows no progress.
constexpr int kQuietMs = 400;

// Shared by the caller and the worker thread; the shared_ptr keeps it alive for whichever of the
// two ends last.
struct Work {
    OpenedContacts opened;
    std::vector<std::string> logLines;
};

}  // namespace

std::optional<OpenedContacts> BackgroundOpen::open(QWidget* window, const std::string& path,
                                                   std::string_view encoding,
                                                   const QString& fileName) {
    auto work = std::make_shared<Work>();
    // encoding is copied into a std::string because the lambda may still run after open() has
    // returned.
    QThread* thread = QThread::create([work, path, encoding = std::string(encoding)] {
        log::Deferred lines;
        work->opened = openContactsFile(path, encoding);
        work->logLines = lines.take();
    });
    thread->start();
    if (!thread->wait(QDeadlineTimer(kQuietMs))) {
        const S& s = textsOf(window);
        QProgressDialog progress(QString::fromStdString(s.progress_opening(fileName.toStdString())),
                                 QString::fromStdString(s.progress_cancel()), 0, 0, window);
        progress.setObjectName(QStringLiteral("openProgress"));
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(0);
        progress.setAutoReset(false);
        progress.setAutoClose(false);
        QObject::connect(thread, &QThread::finished, &progress, &QProgressDialog::accept);
        // The thread can finish between the timed wait and exec(); checking isFinished() first
        // avoids waiting in the dialog for a finished signal that has already been sent.
        const bool finished = thread->isFinished() || progress.exec() == QDialog::Accepted;
        if (!finished || !thread->isFinished()) {
            // Cancelled: the thread ends on its own and takes its result with it.
            QObject::disconnect(thread, nullptr, &progress, nullptr);
            QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
            return std::nullopt;
        }
    }
    // Joins the thread before deleting it; the thread has finished here, or is about to.
    thread->wait();
    delete thread;
    for (const std::string& line : work->logLines) log::write(line);
    return std::move(work->opened);
}

}  // namespace qf
