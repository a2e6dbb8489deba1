// Watches the file the document was opened from or saved to last, and tells when another
// program wrote it, replaced it (a new file renamed over the name, as careful programs save)
// or made it again after removing it. A save of our own is no change: the file is taken as it
// is on disk after every open and save. Changes are compared by the file's stamp (which
// file, its size and time of writing), so a notice of the system that left the file as it
// was tells nothing.
#pragma once

#include <QObject>
#include <QString>

#include <optional>

#include "platform/file_io.h"

class QFileSystemWatcher;
class QTimer;

namespace qf {

class DiskWatch : public QObject {
    Q_OBJECT

  public:
    explicit DiskWatch(QObject* parent = nullptr);

    // Watches the file at path from now on, as it is on disk now; an empty path watches
    // nothing. watchStarted follows.
    void watch(const QString& path);
    const QString& path() const { return path_; }
    // True when the file was written or replaced since watch() took it. A file that is gone
    // is no change: there is nothing on disk a save could lose.
    bool changedOnDisk() const;

  signals:
    // The file changed on disk since it was opened or saved; once for each new state of it.
    void changed();
    // watch() took a file (or none) as it is now: an earlier change is no longer news.
    void watchStarted();

  private:
    // The system noticed something: the file is watched again (a file renamed over the name
    // or made anew is another file to the system) and compared once the writes settle.
    void noticed();
    void compare();

    QFileSystemWatcher* watcher_;
    QTimer* settle_;
    QString path_;
    std::optional<FileStamp> stamp_;  // the file as opened or saved
    std::optional<FileStamp> told_;   // the file as changed() told last
};

}  // namespace qf
