#include "files/file_actions.h"

#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

#include "document/card_document.h"
#include "document/contacts_file.h"
#include "document/save_text.h"
#include "export/export_table.h"
#include "files/background_open.h"
#include "files/disk_watch.h"
#include "files/encoding_asker.h"
#include "files/file_error_reason.h"
#include "log.h"
#include "platform/file_io.h"
#include "shell/l10n_qt.h"
#include "shell/platform.h"
#include "spreadsheet/import_notice.h"

namespace qf {
namespace {

constexpr int kNoticeMs = 2000;
// A save that could not keep everything of the file it replaced says what, for longer.
constexpr int kSaveWarningMs = 8000;
// An import's notice holds more to read.
constexpr int kImportNoticeMs = 4000;

QString qs(const std::string& text) { return QString::fromStdString(text); }

FileActions::FileWriter fileWriter = &writeFileAtomicallyFrom;

// The clock's time as the core's proposed file names read it.
LocalDateTime localTime(const QDateTime& now) {
    return {now.date().year(), now.date().month(),  now.date().day(),
            now.time().hour(), now.time().minute(), now.time().second()};
}

}  // namespace

FileActions::FileActions(CardDocument& document, Platform& platform, QWidget* window)
    : QObject(window),
      document_(document),
      platform_(platform),
      window_(window),
      watch_(new DiskWatch(this)) {}

FileActions::FileWriter FileActions::setFileWriterForTesting(FileWriter writer) {
    return std::exchange(fileWriter, writer ? writer : &writeFileAtomicallyFrom);
}

QString FileActions::documentName() const {
    if (nameElsewhere) {
        const QString name = nameElsewhere();
        if (!name.isEmpty()) return name;
    }
    if (document_.currentFile().isEmpty()) return qs(textsOf(window_).untitled());
    return QFileInfo(document_.currentFile()).fileName();
}

bool FileActions::mayDropChanges(bool modified) {
    if (!modified) return true;
    const S& s = textsOf(window_);
    const UnsavedQuestion question{
        qs(s.unsaved_changes_title()),
        qs(s.unsaved_changes_hint()).replace(QStringLiteral("{file}"), documentName()),
        qs(s.save()), qs(s.discard()), qs(s.cancel())};
    switch (platform_.askUnsavedChanges(window_->window(), question)) {
        case UnsavedAnswer::Save:
            if (saveElsewhere) {
                if (const std::optional<bool> saved = saveElsewhere()) return *saved;
            }
            return _write();
        case UnsavedAnswer::Discard:
            return true;
        case UnsavedAnswer::Cancel:
            break;
    }
    return false;
}

void FileActions::createNew() {
    document_.createNew();
    watch_->watch(QString());
}

void FileActions::openFromDialog() {
    const S& s = textsOf(window_);
    const std::optional<QString> chosen =
        platform_.openFileName(window_, {qs(s.open_filter_contacts()), qs(s.open_filter_all())});
    if (chosen) open(*chosen);
}

void FileActions::openDropped(const QStringList& files) {
    if (files.isEmpty()) return;
    open(files.front());
    if (files.size() == 1) return;
    // One document is one file: the others are named, so that none is left out unnoticed.
    const S& s = textsOf(window_);
    QStringList others;
    for (qsizetype i = 1; i < files.size(); ++i) others << QFileInfo(files[i]).fileName();
    platform_.showNotice(window_,
                         qs(s.open_one_file(others.join(qs(s.list_separator())).toStdString())),
                         kImportNoticeMs);
}

void FileActions::open(const QString& path) {
    // What older files said no longer applies.
    platform_.dismissNotices();
    const std::string localPath = QFile::encodeName(path).toStdString();
    const QString fileName = QFileInfo(path).fileName();
    std::optional<OpenedContacts> read = BackgroundOpen::open(window_, localPath, {}, fileName);
    if (!read) return;
    OpenedContacts opened = std::move(*read);
    if (needsEncodingChoice(opened)) {
        // Ask, previewing the file in each likely encoding; Cancel opens nothing.
        const std::optional<std::string> chosen = askFileEncoding(platform_, window_, opened, path);
        if (!chosen) return;
        if (opened.kind == ContactsFileKind::csv) {
            read = BackgroundOpen::open(window_, localPath, *chosen, fileName);
            if (!read) return;
            opened = std::move(*read);
        } else {
            chooseEncoding(opened, *chosen);
        }
    }
    if (opened.kind != ContactsFileKind::vcard && opened.problem != OpenProblem::unreadable) {
        // The import writes its own failures to the debug console; the notice says how it went.
        if (opened) {
            switch (askImportMode(fileName)) {
                case ImportAnswer::Add:
                    document_.addImportedCards(std::move(opened.text));
                    break;
                case ImportAnswer::Replace:
                    document_.openImported(std::move(opened.text), path);
                    watch_->watch(path);
                    break;
                case ImportAnswer::Cancel:
                    return;
            }
        }
        showImportNotice(opened, fileName);
        return;
    }
    if (!opened) {
        showOpenFailure(opened, path);
        return;
    }
    document_.openText(std::move(opened.text), path);
    watch_->watch(path);
}

void FileActions::reload() {
    if (!watch_->path().isEmpty()) open(watch_->path());
}

void FileActions::showOpenFailure(const OpenedContacts& opened, const QString& path) {
    const S& s = textsOf(window_);
    std::string reason;
    switch (opened.problem) {
        case OpenProblem::unreadable:
            log::write(opened.message);
            reason = fileErrorReason(s, opened.errorNumber, path, false);
            break;
        case OpenProblem::notVcard:
            log::write(opened.message + ": " + QFile::encodeName(path).toStdString());
            reason = s.error_not_vcard();
            break;
        case OpenProblem::noContacts:
            log::write(opened.message + ": " + QFile::encodeName(path).toStdString());
            reason = s.error_no_contacts();
            break;
        case OpenProblem::undecidedEncoding:
        case OpenProblem::unknownEncoding:
        case OpenProblem::importFailed:
        case OpenProblem::none:
            log::write(opened.message + ": " + QFile::encodeName(path).toStdString());
            reason = s.error_encoding_unknown();
            break;
    }
    showError(qs(s.open_failed(QFileInfo(path).fileName().toStdString(), reason)));
}

ImportAnswer FileActions::askImportMode(const QString& fileName) {
    // Into an empty window, or over a document without cards, there is nothing to add to.
    if (!document_.isLoaded() || document_.state().cards.empty()) return ImportAnswer::Replace;
    const S& s = textsOf(window_);
    const ImportQuestion question{qs(s.import_question_title()),
                                  qs(s.import_question_hint(fileName.toStdString())),
                                  qs(s.import_add()), qs(s.import_replace()), qs(s.cancel())};
    return platform_.askImportMode(window_->window(), question);
}

void FileActions::showImportNotice(const OpenedContacts& opened, const QString& name) {
    const S& s = textsOf(window_);
    const QString text = qs(importNotice(s, opened.imported, name.toStdString()));
    if (!opened.imported) {
        showError(text);
        return;
    }
    platform_.dismissNotices();
    // A notice naming the columns left out holds more to read.
    platform_.showNotice(
        window_, text, opened.imported.notImported.empty() ? kImportNoticeMs : 2 * kImportNoticeMs);
}

void FileActions::showError(const QString& text) {
    platform_.dismissNotices();
    platform_.showNotice(window_, text, 0);
}

bool FileActions::_write() {
    const S& s = textsOf(window_);
    const QStringList filters = {qs(s.export_vcf()) + QStringLiteral(" (*.vcf)"),
                                 qs(s.export_xlsx()) + QStringLiteral(" (*.xlsx)"),
                                 qs(s.export_csv()) + QStringLiteral(" (*.csv)")};
    const std::optional<QString> path = platform_.saveFileName(
        window_->window(), qs(s.out_file_hint()), qs(proposedFileName(localTime(platform_.now()))),
        qs(document_.state().filePath), filters);
    if (!path) return false;
    // Another program's changes to the file are not lost without a word.
    if (watch_->changedOnDisk() && isSameFile(QFile::encodeName(*path).toStdString(),
                                              QFile::encodeName(watch_->path()).toStdString())) {
        const std::string name = QFileInfo(*path).fileName().toStdString();
        const Confirmation question{qs(s.disk_overwrite_title()), qs(s.disk_overwrite_hint(name)),
                                    qs(s.disk_overwrite()), qs(s.cancel())};
        if (!platform_.confirm(window_->window(), question)) return false;
    }
    // A name ending in .xlsx or .csv gets a table, as the converter writes it. A table keeps
    // fewer fields than the cards hold, so the document is not "saved" to it: it keeps its
    // vCard file (where the next save proposes to go) and its unsaved mark.
    const ExportFormat kind = exportFormatOf(path->toStdString());
    if (kind != ExportFormat::vcf) {
        if (!writeTable(*path, kind)) return false;
        platform_.showNotice(window_,
                             qs(s.save_exported(QFileInfo(*path).fileName().toStdString())),
                             kImportNoticeMs);
        return true;
    }
    // The save dialog locks the window, so the cards are the ones the dialog was opened for;
    // the text goes to the file in pieces instead of being held whole beside the cards.
    const MyHomePageState& state = document_.state();
    const FileResult written =
        fileWriter(QFile::encodeName(*path).toStdString(),
                   [&state](const std::function<bool(std::string_view)>& write) {
                       return writeOutputText(state.cards, write);
                   });
    if (!written.ok) {
        log::write(written.error);
        showError(qs(s.save_failed(QFileInfo(*path).fileName().toStdString(),
                                   fileErrorReason(s, written.errorNumber, *path, true))));
        return false;
    }
    document_.setCurrentFile(*path);
    watch_->watch(*path);
    platform_.dismissNotices();
    if (!written.warnings.empty()) {
        QStringList lines{qs(s.save_not_all_kept(QFileInfo(*path).fileName().toStdString()))};
        for (const std::string& warning : written.warnings) lines << qs(warning);
        platform_.showNotice(window_, lines.join(QLatin1Char('\n')), kSaveWarningMs);
        return true;
    }
    platform_.showNotice(window_, qs(s.save_Success()), kNoticeMs);
    return true;
}

void FileActions::exportContacts() {
    const S& s = textsOf(window_);
    // The proposed name is the save button's with the first filter's ending.
    QString proposed = qs(proposedFileName(localTime(platform_.now())));
    proposed.chop(3);
    proposed += QStringLiteral("xlsx");
    const QStringList filters = {qs(s.export_xlsx()) + QStringLiteral(" (*.xlsx)"),
                                 qs(s.export_csv()) + QStringLiteral(" (*.csv)"),
                                 qs(s.export_vcf()) + QStringLiteral(" (*.vcf)")};
    const std::optional<QString> path = platform_.exportFileName(
        window_->window(), qs(s.export_title()), proposed, qs(document_.state().filePath), filters);
    if (!path) return;
    if (writeTable(*path, exportFormatOf(path->toStdString())))
        platform_.showNotice(window_, qs(s.export_success()), kNoticeMs);
}

bool FileActions::writeTable(const QString& path, ExportFormat format) {
    const S& s = textsOf(window_);
    const Status exported =
        exportCards(document_.state().cards, QFile::encodeName(path).toStdString(), format, nullptr,
                    exportTitles(s));  // titles in the interface's language
    platform_.dismissNotices();
    if (!exported) {
        log::write(exported.message);
        platform_.showNotice(window_,
                             qs(s.export_failed()) + QLatin1Char(' ') + QFileInfo(path).fileName() +
                                 QStringLiteral(" (") + qs(exported.message) + QLatin1Char(')'),
                             kNoticeMs * 3);
        return false;
    }
    return true;
}

}  // namespace qf
