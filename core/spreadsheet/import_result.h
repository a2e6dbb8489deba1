// What an import of a spreadsheet came to: how many cards it made and how many empty rows
// it left out, or why it failed, as a reason the window can name in the user's language.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace qf {

enum class ImportProblem {
    none,
    notWorkbook,      // neither a zip-based workbook nor a CSV file
    oldXls,           // the binary workbook format of older spreadsheet programs
    encrypted,        // a workbook protected with a password
    damaged,          // a workbook or CSV text that cannot be read as its format says
    noSheet,          // a workbook without sheets
    noRows,           // the sheet has no row with a value under its titles
    noKnownTitles,    // no title of the sheet fills a field: every card would be blank
    unknownEncoding,  // CSV text in an encoding that cannot be recognised
    tooLarge,         // more text than the import takes
};

struct ImportResult {
    bool ok = true;
    // For the debug console: why the import failed.
    std::string message;
    ImportProblem problem = ImportProblem::none;
    std::size_t cards = 0;
    // Rows after the last row with a value under a titled column: they make no card.
    std::size_t skippedEmptyRows = 0;
    // Of a CSV text whose encoding could not be decided (unknownEncoding): the likely
    // encodings, most likely first, to offer.
    std::vector<std::string> encodingCandidates;
    // After a success: the titles of the columns whose values no card took ("Gender").
    std::vector<std::string> notImported;
    // After noKnownTitles: the sheet's titles, and those of them that name no field.
    std::vector<std::string> titles;
    std::vector<std::string> unknownTitles;

    explicit operator bool() const { return ok; }
    static ImportResult failure(ImportProblem problem, std::string message) {
        ImportResult result;
        result.ok = false;
        result.problem = problem;
        result.message = std::move(message);
        return result;
    }
};

}  // namespace qf
