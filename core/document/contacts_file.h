// Opening a file of contacts, the one way both the window and quillfold-convert open one: the
// file is read; its kind (vCard text, a workbook, a CSV table) is told from its content and
// the ending of its name; a vCard file's text encoding is decided (or left for the caller to
// ask the user about) and a spreadsheet's rows are imported; the result is the cards' text,
// which the document opens. Nothing here changes a document, so a file that fails to open
// leaves the open one as it was.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "spreadsheet/import_result.h"

namespace qf {

enum class ContactsFileKind { vcard, workbook, csv };

// The kind of a file from its name and its bytes: a zip container (or the old binary
// workbook format) is a workbook whatever its name; otherwise a name ending in ".csv" is a
// CSV table, and one ending in ".xlsx" or ".xls" a workbook unless the bytes hold a card
// ("BEGIN:VCARD" or "END:VCARD", case aside); everything else is vCard text. Endings are compared
// without case; a name is never searched for them anywhere else ("old.csv-backup.vcf" is vCard
// text).
ContactsFileKind contactsFileKind(std::string_view fileName, std::string_view bytes);

enum class OpenProblem {
    none,
    unreadable,         // the file could not be read (errorNumber, message)
    undecidedEncoding,  // no step decided the encoding: ask, offering the candidates (when
                        // there are none, no encoding reads the bytes)
    unknownEncoding,    // the named encoding is unknown or does not fit the bytes
    notVcard,           // converted bytes that hold no vCard (a binary file)
    noContacts,         // an empty file, or text with neither "BEGIN:VCARD" nor "END:VCARD"
                        // (case aside): notes, a web page, ...
    importFailed,       // the spreadsheet import failed: imported says why
};

struct OpenedContacts {
    OpenProblem problem = OpenProblem::none;
    ContactsFileKind kind = ContactsFileKind::vcard;
    // On success: the cards' text in UTF-8. With an undecided encoding: the file's bytes, for
    // chooseEncoding.
    std::string text;
    // With an undecided encoding: the likely encodings, most likely first.
    std::vector<std::string> candidates;
    // Of a spreadsheet: how many cards the import made and how many empty rows it left out,
    // or why it failed.
    ImportResult imported;
    int errorNumber = 0;  // of an unreadable file: the errno of the failed call
    std::string message;  // on failure: one line for the debug console

    explicit operator bool() const { return problem == OpenProblem::none; }
};

// Opens the file at path (a path in the system's encoding). A vCard file or a CSV table is
// read in the named encoding when one is given, else in the one its bytes show.
OpenedContacts openContactsFile(const std::string& path, std::string_view encoding = {});

// A vCard file opened without reading its bytes into fresh memory: the file mapped.
struct MappedContacts {
    // What keeps the text: the mapping of a UTF-8 file whose text opens as it is, else the
    // text converted from it.
    std::shared_ptr<const void> owner;
    std::string_view text;  // the cards' text, in UTF-8 without a byte-order mark
};
// The vCard file at path opened from its mapping, when it is a regular file that opens
// without a question (no encoding named); nothing otherwise: open it then with
// openContactsFile, which reads it and says why it cannot be opened. For a short run that
// reads the file once (see mapFileBytes).
std::optional<MappedContacts> mapContactsFile(const std::string& path,
                                              std::string_view encoding = {});

// Reads the bytes of a file whose encoding was undecided in the encoding the user chose.
void chooseEncoding(OpenedContacts& opened, std::string_view encoding);

// The full names of the first cards (at most count, those without a name left out) of the
// vCard bytes read in the encoding, for the encoding question's preview: a card's FN, or the
// name the list shows when it has none. Empty when the bytes are not valid in the encoding.
std::vector<std::string> previewNames(std::string_view bytes, std::string_view encoding,
                                      std::size_t count);

}  // namespace qf
