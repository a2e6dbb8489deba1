/*
 * Turns the bytes of an .xlsx workbook or a CSV text into vCard text. The rows of one chosen sheet
 * stream into a SheetCards builder. Every other sheet is read into a throwaway checker, so a
 * damaged one still fails the import. Failures are thrown as ImportError with their ImportProblem,
 * or as library exceptions, and the catch blocks at the end turn them into a failed ImportResult.
 */
#include "spreadsheet/spreadsheet_import.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "log.h"
#include "spreadsheet/csv_reader.h"
#include "spreadsheet/sheet_cards.h"
#include "spreadsheet/workbook_problem.h"
#include "spreadsheet/xlsx_reader.h"
#include "text_encoding/utf8.h"

namespace qf {
namespace {

// The name given to a CSV file's only sheet, and the workbook sheet preferred for the cards.
constexpr std::string_view kImportedSheet = "Sheet1";

// Carries the reason along with the message, so that the catch at the end can build a failure
// result holding both.
struct ImportError : std::runtime_error {
    ImportError(ImportProblem problem, const std::string& message)
        : std::runtime_error(message), problem(problem) {}
    ImportProblem problem;
};

}  // namespace

ImportResult importSpreadsheet(std::string_view bytes, SpreadsheetFormat format,
                               std::string& cardText, std::string_view encoding) {
    cardText.clear();
    std::vector<std::string> candidates;
    try {
        const bool csv = format == SpreadsheetFormat::csv;
        std::unique_ptr<xlsx::Workbook> workbook;
        std::vector<std::string> names;
        if (csv) {
            // The one sheet of a CSV file.
            names.emplace_back(kImportedSheet);
        } else {
            // status is not const because workbookOpenProblem may reword its message for an old
            // binary or encrypted workbook, so the reason is worked out before the message is
            // thrown.
            if (Status status = xlsx::Workbook::open(bytes, workbook); !status) {
                const ImportProblem why = workbookOpenProblem(bytes, status);
                throw ImportError(why, status.message);
            }
            // sheetNames fails when the workbook lists no sheet, which keeps names.front() below
            // off an empty vector.
            if (Status status = workbook->sheetNames(names); !status) {
                throw ImportError(ImportProblem::noSheet, status.message);
            }
        }

        // The sheet named "Sheet1" (of several, the last one), or else the last sheet named
        // as the first one, becomes the cards. Every sheet is read, in workbook order, and
        // must be readable: a damaged one fails the import.
        const std::string_view chosenName =
            std::find(names.begin(), names.end(), kImportedSheet) != names.end()
                ? kImportedSheet
                : std::string_view(names.front());
        // The last index with the chosen name wins: for names {"Sheet1", "Data", "Sheet1"} chosen
        // is 2.
        std::size_t chosen = 0;
        for (std::size_t index = 0; index < names.size(); ++index) {
            if (names[index] == chosenName) chosen = index;
        }
        SheetCards builder(true);
        // The cards' text of a contact list takes about twice the sheet's XML, or three
        // times a CSV text (a card's template is longer than a row's markup): reserved so,
        // it is mostly never copied as it grows.
        const std::uint64_t room =
            workbook ? workbook->sheetPartSize(chosen) * 2 : bytes.size() * 3;
        // A 1 MiB sheet part reserves 2 MiB + 4096 bytes; the cap keeps a huge stated size from
        // reserving past the card text limit.
        builder.reserve(static_cast<std::size_t>(
            std::min<std::uint64_t>(room + 4096, SheetCards::kMaxCardTextSize)));
        // Views into names, which no longer changes; a name shared by several sheets is checked
        // for UTF-8 once.
        std::unordered_set<std::string_view> seen;
        for (std::size_t index = 0; index < names.size(); ++index) {
            // Sheet names, like every text that becomes a card, must be UTF-8.
            if (seen.insert(names[index]).second && !isValidUtf8(names[index])) {
                throw ImportError(ImportProblem::damaged,
                                  "The name of sheet " + std::to_string(index + 1) +
                                      " of the workbook is not valid UTF-8 text");
            }
            SheetCards checker(false);
            // Only the chosen sheet fills builder; each other sheet goes into a fresh checker
            // dropped after its read, so it is only proved readable.
            SheetCards& sink = index == chosen ? builder : checker;
            // A CSV text has one entry in names and is read once; its reader may leave likely
            // encodings in candidates.
            const Status status = workbook
                                      ? workbook->readSheetRows(index, sink)
                                      : CsvReader::readRows(bytes, sink, encoding, &candidates);
            if (!status) {
                log::write(status.message);
                throw ImportError(sheetReadProblem(status), status.message);
            }
        }
        const std::string_view what = csv ? "CSV file" : "workbook";
        if (builder.tooMany()) {
            throw ImportError(ImportProblem::tooLarge,
                              "The " + std::string(what) + " holds more than " +
                                  std::to_string(SheetCards::kMaxCards) +
                                  " cards, the most a sheet holds under its title row");
        }
        if (builder.tooLarge()) {
            throw ImportError(ImportProblem::tooLarge,
                              "The cards of this " + std::string(what) + " would pass " +
                                  std::to_string(SheetCards::kMaxCardTextSize >> 20) + " MiB");
        }
        if (builder.cardCount() == 0) {
            throw ImportError(ImportProblem::noRows,
                              "The sheet has no row with a value under its titles");
        }
        // Every card would be blank and every value lost.
        if (!builder.anyKnownTitle()) {
            // Joins with ", ": {"Name", "Tel"} gives "Name, Tel", and an empty list gives an empty
            // text.
            const auto list = [](const std::vector<std::string>& titles) {
                std::string text;
                for (const std::string& title : titles) text += (text.empty() ? "" : ", ") + title;
                return text;
            };
            // Returned rather than thrown so that the result also carries both title lists.
            ImportResult failed = ImportResult::failure(
                ImportProblem::noKnownTitles,
                "No title of the sheet names a field of a card (titles: " + list(builder.titles()) +
                    "; unknown: " + list(builder.unknownTitles()) + ")");
            log::write(failed.message);
            failed.titles = builder.titles();
            failed.unknownTitles = builder.unknownTitles();
            return failed;
        }
        ImportResult result;
        result.cards = builder.cardCount();
        result.skippedEmptyRows = builder.skippedEmptyRows();
        result.notImported = builder.unusedTitles();
        cardText = std::move(builder.text());
        return result;
    } catch (const ImportError& e) {
        log::write(e.what());
        ImportResult result = ImportResult::failure(e.problem, e.what());
        result.encodingCandidates = std::move(candidates);
        return result;
    } catch (const std::length_error& e) {
        log::write(e.what());
        return ImportResult::failure(ImportProblem::tooLarge, e.what());
    } catch (const std::exception& e) {
        log::write(e.what());
        return ImportResult::failure(ImportProblem::damaged, e.what());
    }
}

}  // namespace qf
