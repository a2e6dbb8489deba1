// Opening a file away from the window's thread: reading, converting and importing a large
// file takes seconds, during which the window keeps drawing. When it takes longer than a
// moment, a progress dialog over the window names the file and offers Cancel.
#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>

class QWidget;

namespace qf {

struct OpenedContacts;

class BackgroundOpen {
  public:
    // openContactsFile(path, encoding) on another thread; the lines it writes to the debug
    // console follow once it has ended. nullopt when the user cancelled (the file's reading
    // then ends on its own, and its result is dropped).
    static std::optional<OpenedContacts> open(QWidget* window, const std::string& path,
                                              std::string_view encoding, const QString& fileName);
};

}  // namespace qf
