/*
 * Maps a reader's failure to the ImportProblem the import reports. A workbook that will not open
 * is judged first by its leading bytes and then by its status message. A sheet or CSV failure is
 * judged by its message alone.
 */
#include "spreadsheet/workbook_problem.h"

#include <string>

#include "spreadsheet/csv_reader.h"

namespace qf {
namespace {

constexpr std::string_view kEncryptedNote = " (a workbook encrypted with a password)";
constexpr std::string_view kOldXlsMessage =
    "An old binary .xls workbook cannot be read: open it in a spreadsheet program and save it "
    "as .xlsx";

ImportProblem openProblem(std::string_view bytes, const Status& status) {
    if (bytes.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
        // The same container holds a workbook encrypted with a password: its package is the
        // stream "EncryptedPackage", whose name the container's directory holds in UTF-16.
        static const std::string encrypted = [] {
            std::string name;
            // Each ASCII character is followed by a zero byte, so "En" becomes 'E', 0, 'n', 0; the
            // name is built once, on first use.
            for (const char c : std::string_view("EncryptedPackage")) name += {c, '\0'};
            return name;
        }();
        // Found anywhere in the bytes means encrypted; otherwise the container is taken as an old
        // binary workbook.
        if (bytes.find(encrypted) != std::string_view::npos) return ImportProblem::encrypted;
        return ImportProblem::oldXls;
    }
    // Order matters: bytes without the zip prefix are no workbook, whatever the message says.
    if (!bytes.starts_with("PK")) return ImportProblem::notWorkbook;
    if (status.message.starts_with("Not an Excel workbook")) return ImportProblem::notWorkbook;
    if (status.message.find("too large") != std::string::npos) return ImportProblem::tooLarge;
    return ImportProblem::damaged;
}

}  // namespace

ImportProblem workbookOpenProblem(std::string_view bytes, Status& status) {
    const ImportProblem why = openProblem(bytes, status);
    // The old-workbook message replaces the reader's; the encrypted note is appended to it.
    if (why == ImportProblem::oldXls) status.message = std::string(kOldXlsMessage);
    if (why == ImportProblem::encrypted) status.message += kEncryptedNote;
    return why;
}

ImportProblem sheetReadProblem(const Status& status) {
    // Exact matches against the CSV reader's messages; a blank title line counts as having no
    // known titles.
    if (status.message == CsvReader::kUnknownEncodingMessage) return ImportProblem::unknownEncoding;
    if (status.message == CsvReader::kBlankTitleLineMessage) return ImportProblem::noKnownTitles;
    if (status.message.find("too large") != std::string::npos) return ImportProblem::tooLarge;
    return ImportProblem::damaged;
}

}  // namespace qf
