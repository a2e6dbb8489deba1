// What the window does with files: opening one (from the open dialog, a drop or the command
// line) through the core's opening pipeline, asking for the text encoding where the file does
// not show it, saving and exporting through their dialogs, the question asked before unsaved
// changes are lost, and the notices that say how each went, failures worded in the current
// language. The document changes only when a file was opened or saved; a failure leaves it
// as it was.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include "shell/platform.h"

#include <string>
#include "export/export_table.h"

#include "platform/file_io.h"

namespace qf {

class CardDocument;
class DiskWatch;
class Platform;
struct OpenedContacts;

class FileActions : public QObject {
    Q_OBJECT

  public:
    // Dialogs and notices show over window.
    FileActions(CardDocument& document, Platform& platform, QWidget* window);

    // The file name the title shows: the file opened or saved last, or "Untitled".
    QString documentName() const;

    // For a document kept elsewhere than in a file (an address book): its name, empty for a
    // file's document, and its save, none for a file's document.
    std::function<QString()> nameElsewhere;
    std::function<std::optional<bool>()> saveElsewhere;

    // Asks before a changed document (modified: its cards or typed text differ from the file)
    // is closed or replaced: true when the caller may go on (nothing to lose, saved, or
    // discarded), false when the user kept the document.
    bool mayDropChanges(bool modified);

    // A new document of one blank card.
    void createNew();
    // The open dialog, then the file chosen.
    void openFromDialog();
    // The first of the files dropped or named on the command line, with a notice naming the
    // others, which are not opened.
    void openDropped(const QStringList& files);
    // Opens the file at path as the document: a vCard file, a workbook or a CSV table.
    void open(const QString& path);
    // Opens the file opened or saved last again, as it is on disk now.
    void reload();
    // Watches the file opened or saved last for changes by other programs.
    DiskWatch* diskWatch() const { return watch_; }

    // Saves through the save dialog, which offers vCard, Excel workbook and CSV: the kind the
    // chosen name ends in is written (vCard for any other name). Only a vCard file becomes
    // the document's file; a workbook or CSV table is written as an export is. True when the
    // file was written. A save onto the file opened or saved last that another program changed
    // since asks first.
    bool _write();
    // The export dialog, then the cards written as a workbook, a CSV table or a vCard file by
    // the chosen name's ending.
    void exportContacts();

    // What saving writes the file with; tests hand in one that fails or warns. Returns the
    // one it replaces.
    using FileWriter = FileResult (*)(const std::string& path, const ContentWriter& content);
    static FileWriter setFileWriterForTesting(FileWriter writer);

  private:
    // Says why opened, the file at path, did not open.
    void showOpenFailure(const OpenedContacts& opened, const QString& path);
    // Asks whether the cards imported from the named file go after the open ones or replace
    // them; Replace without asking when no cards are open.
    ImportAnswer askImportMode(const QString& fileName);
    // Says how an import of the named file went: the cards it made, or why it failed.
    void showImportNotice(const OpenedContacts& opened, const QString& name);
    // Writes the cards to path as an export in format; says why when that failed.
    bool writeTable(const QString& path, ExportFormat format);
    // Shows an error notice that stays until dismissed, in place of any notice showing.
    void showError(const QString& text);

    CardDocument& document_;
    Platform& platform_;
    QWidget* window_;
    DiskWatch* watch_;
};

}  // namespace qf
