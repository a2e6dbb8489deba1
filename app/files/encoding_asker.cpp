/*
 * Decides from an opened file's problem fields whether the user must choose an encoding. If so, it
 * builds EncodingChoice previews, converts them to Qt strings as EncodingOption entries and passes
 * them to the platform's encoding question. The encoding the user picks comes back as a
 * std::string.
 */
#include "files/encoding_asker.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QWidget>

#include <vector>

#include "document/contacts_file.h"
#include "document/encoding_choice.h"
#include "shell/l10n_qt.h"
#include "shell/platform.h"

namespace qf {
namespace {

// The names (or table rows) previewed for each encoding.
constexpr std::size_t kPreviewItems = 3;
// The head of a CSV table read for its preview.
constexpr qint64 kCsvHeadBytes = 64 * 1024;

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

bool needsEncodingChoice(const OpenedContacts& opened) {
    // A CSV table reports an undecided encoding as a failed import with candidates of its own,
    // while a vCard file reports it on the open itself.
    if (opened.kind == ContactsFileKind::csv)
        return opened.problem == OpenProblem::importFailed &&
               opened.imported.problem == ImportProblem::unknownEncoding &&
               !opened.imported.encodingCandidates.empty();
    // With no candidates there is nothing to offer, so no question is asked.
    return opened.problem == OpenProblem::undecidedEncoding && !opened.candidates.empty();
}

std::optional<std::string> askFileEncoding(Platform& platform, QWidget* window,
                                           const OpenedContacts& opened, const QString& path) {
    if (!needsEncodingChoice(opened)) return std::nullopt;
    const S& s = textsOf(window);
    std::vector<EncodingChoice> choices;
    if (opened.kind == ContactsFileKind::csv) {
        // The import keeps no bytes of a table it could not read: the preview reads its head.
        QFile file(path);
        std::string head;
        // Only the first 64 KiB is read, so a large table is not read whole for a preview; a file
        // that cannot be opened gives an empty head.
        if (file.open(QIODevice::ReadOnly)) head = file.read(kCsvHeadBytes).toStdString();
        choices = csvEncodingChoices(s, head, opened.imported.encodingCandidates, kPreviewItems);
    } else {
        choices = encodingChoices(s, opened.text, opened.candidates, kPreviewItems);
    }
    std::vector<EncodingOption> options;
    options.reserve(choices.size());
    for (const EncodingChoice& choice : choices) {
        QStringList names;
        for (const std::string& name : choice.names) names << qs(name);
        // Each option carries the encoding, its preview names and its label, in the order the
        // choices came.
        options.push_back({qs(choice.encoding), names, qs(choice.label)});
    }
    const std::optional<QString> chosen =
        platform.askEncoding(window, QFileInfo(path).fileName(), options);
    // Cancelling the platform's question gives nullopt, the same result as having nothing to
    // offer.
    if (!chosen) return std::nullopt;
    return chosen->toStdString();
}

}  // namespace qf
