/*
 * Builds the window's notice from an ImportResult with the text methods of s. A failed result
 * gives one failure sentence, with a reason picked by its problem. A success gives the card count,
 * adding the skipped empty rows and the titles no card took only when there are any.
 */
#include "spreadsheet/import_notice.h"

#include "l10n/l10n.h"

namespace qf {

std::string joinedList(const S& s, const std::vector<std::string>& texts) {
    const std::string separator = s.list_separator();
    std::string out;
    for (const std::string& text : texts) {
        if (!out.empty()) out += separator;
        out += text;
    }
    return out;
}

std::string importFailureReason(const S& s, const ImportResult& result) {
    switch (result.problem) {
        case ImportProblem::oldXls:
            return s.import_old_xls();
        case ImportProblem::encrypted:
            return s.import_encrypted();
        case ImportProblem::notWorkbook:
            return s.import_not_workbook();
        case ImportProblem::noSheet:
            return s.import_no_sheet();
        case ImportProblem::noRows:
            return s.import_no_rows();
        case ImportProblem::noKnownTitles:
            // With no titles read there are none to name; otherwise both the titles found and the
            // unknown ones are listed.
            if (result.titles.empty()) return s.import_no_titles();
            return s.import_no_titles_found(joinedList(s, result.titles),
                                            joinedList(s, result.unknownTitles));
        case ImportProblem::unknownEncoding:
            return s.error_encoding_unknown();
        case ImportProblem::tooLarge:
            return s.import_too_large();
        case ImportProblem::damaged:
        // damaged, none and any value the switch does not name all end with the damaged reason
        // below.
        case ImportProblem::none:
            break;
    }
    return s.import_damaged();
}

std::string importNotice(const S& s, const ImportResult& result, std::string_view fileName) {
    if (!result) return s.import_failed(fileName, importFailureReason(s, result));
    // The skipped wording is chosen only for a positive count: 3 skipped rows give
    // import_done_skipped, 0 gives import_done.
    const std::string done =
        result.skippedEmptyRows > 0
            ? s.import_done_skipped(fileName, result.cards, result.skippedEmptyRows)
            : s.import_done(fileName, result.cards);
    if (result.notImported.empty()) return done;
    return s.import_done_not_imported(done, joinedList(s, result.notImported));
}

}  // namespace qf
