// Keeps where the user left a splitter in the settings: the sizes are restored when it is
// made and written whenever the user drags the handle.
#pragma once

#include <QObject>
#include <QString>

class QSettings;
class QSplitter;

namespace qf {

class SplitterMemory : public QObject {
    Q_OBJECT

  public:
    SplitterMemory(QSplitter* splitter, QSettings* settings, QString key);

  private:
    QSplitter* splitter_;
    QSettings* settings_;
    QString key_;
};

}  // namespace qf
