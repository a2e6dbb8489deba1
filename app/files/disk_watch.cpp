/*
 * Pairs a QFileSystemWatcher with a single-shot settle timer. Every system notice restarts the
 * timer, and only when it fires is the file's current stamp compared with the stamp taken by
 * watch() and with the one last reported. The watcher holds at most the file and its folder, and
 * both are replaced on each watch().
 */
#include "files/disk_watch.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

namespace qf {
namespace {

// Programs write a file in several steps (truncate, write, rename); the file is compared once
// the system has been quiet this long.
constexpr int kSettleMs = 150;

std::optional<FileStamp> stampOf(const QString& path) {
    // An empty path gives no stamp, so changedOnDisk() and compare() have nothing to report.
    if (path.isEmpty()) return std::nullopt;
    return fileStampOf(QFile::encodeName(path).toStdString());
}

}  // namespace

DiskWatch::DiskWatch(QObject* parent)
    : QObject(parent), watcher_(new QFileSystemWatcher(this)), settle_(new QTimer(this)) {
    settle_->setSingleShot(true);
    settle_->setInterval(kSettleMs);
    connect(settle_, &QTimer::timeout, this, &DiskWatch::compare);
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, &DiskWatch::noticed);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &DiskWatch::noticed);
}

void DiskWatch::watch(const QString& path) {
    // Stopping the timer first keeps a notice about the old file from starting a comparison
    // against the new path.
    settle_->stop();
    if (!watcher_->files().isEmpty()) watcher_->removePaths(watcher_->files());
    if (!watcher_->directories().isEmpty()) watcher_->removePaths(watcher_->directories());
    path_ = path;
    stamp_ = stampOf(path_);
    told_.reset();
    if (!path_.isEmpty()) {
        // The folder too: a file removed and written again is seen there.
        watcher_->addPath(QFileInfo(path_).absolutePath());
        // A file that does not exist yet is watched only through its folder; noticed() adds the
        // file once it appears.
        if (QFileInfo::exists(path_)) watcher_->addPath(path_);
    }
    emit watchStarted();
}

bool DiskWatch::changedOnDisk() const {
    const std::optional<FileStamp> now = stampOf(path_);
    return now && now != stamp_;
}

void DiskWatch::noticed() {
    if (path_.isEmpty()) return;
    if (!watcher_->files().contains(path_) && QFileInfo::exists(path_)) watcher_->addPath(path_);
    // Restarting on each notice means the comparison runs 150 ms after the last notice of a burst
    // of writes.
    settle_->start();
}

void DiskWatch::compare() {
    if (!watcher_->files().contains(path_) && QFileInfo::exists(path_)) watcher_->addPath(path_);
    const std::optional<FileStamp> now = stampOf(path_);
    // Nothing is told for a missing file, an unchanged stamp or a stamp already told, so one write
    // seen through both file and folder notices emits only once.
    if (!now || now == stamp_ || now == told_) return;
    told_ = now;
    emit changed();
}

}  // namespace qf
