#include "shell/splitter_memory.h"

#include <QSettings>
#include <QSplitter>

#include <utility>

namespace qf {

SplitterMemory::SplitterMemory(QSplitter* splitter, QSettings* settings, QString key)
    : QObject(splitter), splitter_(splitter), settings_(settings), key_(std::move(key)) {
    const QByteArray kept = settings_->value(key_).toByteArray();
    // A state that does not fit the splitter (another version's, damaged) leaves its sizes.
    if (!kept.isEmpty()) splitter_->restoreState(kept);
    connect(splitter_, &QSplitter::splitterMoved, this,
            [this] { settings_->setValue(key_, splitter_->saveState()); });
}

}  // namespace qf
