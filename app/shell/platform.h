// The facilities of the desktop that tests cannot drive: the open and save dialogs, the
// questions asked before unsaved changes or a file are lost, the clock, the short notices
// over the window and the network addresses a phone may reach. The window receives one; the
// application hands it the desktop implementation and tests hand it a fake that queues answers.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "phone/local_addresses.h"

class QWidget;

namespace qf {

// The question asked before a changed document is closed or replaced, in the window's language.
struct UnsavedQuestion {
    QString title;  // "Unsaved changes"
    QString text;   // names the file
    QString save;
    QString discard;
    QString cancel;
};
enum class UnsavedAnswer { Save, Discard, Cancel };

// A question that a risky step asks first, in the window's language: accept goes on (the
// step's own words, "Save over it"), reject (and Escape) keeps everything as it is.
struct Confirmation {
    QString title;
    QString text;
    QString accept;
    QString reject;
};

// One answer offered by the encoding question: an encoding, the first names of the file's
// cards (or lines of its table) read in it, and the encoding named in words ("Chinese,
// Traditional (Big5)"; the encoding's own name shows where this is empty).
struct EncodingOption {
    QString encoding;
    QStringList names;
    QString label = {};
};

// The question asked before a spreadsheet is imported while contacts are open: add the
// imported cards to them, or replace them.
struct ImportQuestion {
    QString title;  // "Import contacts"
    QString text;   // names the file
    QString add;
    QString replace;
    QString cancel;
};
enum class ImportAnswer { Add, Replace, Cancel };

class Platform {
  public:
    virtual ~Platform() = default;

    // Asks for one file to open, offering the given name filters in order, each like
    // "Contacts (*.vcf *.xlsx)". nullopt: the dialog was cancelled.
    virtual std::optional<QString> openFileName(QWidget* parent, const QStringList& filters) = 0;
    // Asks for the path to save to, offering the kinds of file in filters ("vCard file
    // (*.vcf)", ...; the first chosen at the start). start is the path of the file opened last
    // (empty when none). A name typed without an ending gets the chosen filter's; the dialog
    // asks before an existing file is chosen. nullopt: cancelled.
    virtual std::optional<QString> saveFileName(QWidget* parent, const QString& title,
                                                const QString& proposedName, const QString& start,
                                                const QStringList& filters) = 0;
    // Asks for the path to export to, offering the filters in order ("Excel workbook
    // (*.xlsx)", ...; the first chosen at the start). A name typed without an ending gets the
    // chosen filter's. The dialog asks before an existing file is chosen. nullopt: cancelled.
    virtual std::optional<QString> exportFileName(QWidget* parent, const QString& title,
                                                  const QString& proposedName, const QString& start,
                                                  const QStringList& filters) = 0;
    // Asks whether to save, discard or keep the unsaved changes; Escape answers Cancel.
    virtual UnsavedAnswer askUnsavedChanges(QWidget* parent, const UnsavedQuestion& question) = 0;
    // The local date and time.
    virtual QDateTime now() = 0;
    // The name of the system's locale ("zh_TW.UTF-8", "en_GB", "C"), which says in which
    // country telephone numbers without a country code are dialled; the language of the
    // window's texts has no say in it.
    virtual QString systemLocaleName() = 0;
    // Removes every notice that is still showing.
    virtual void dismissNotices() = 0;
    // Shows text over the widget for ms milliseconds; with ms 0 the text is an error that
    // stays until the user dismisses it (or dismissNotices runs).
    virtual void showNotice(QWidget* over, const QString& text, int ms) = 0;
    // Asks in which of the options' encodings the file named fileName is written, showing each
    // with its names. The chosen option's encoding, or nullopt when the user cancelled.
    virtual std::optional<QString> askEncoding(QWidget* parent, const QString& fileName,
                                               const std::vector<EncodingOption>& options) = 0;
    // Asks whether imported cards go after the open ones or replace them; Escape answers
    // Cancel.
    virtual ImportAnswer askImportMode(QWidget* parent, const ImportQuestion& question) = 0;
    // Asks the question; true when the user accepted. Escape and closing answer no.
    virtual bool confirm(QWidget* parent, const Confirmation& question) = 0;
    // The addresses of this computer a phone on the same network can reach, the one to offer
    // first in front; empty when it is on no local network.
    virtual std::vector<net::LocalAddress> localAddresses() = 0;
};

}  // namespace qf
