// The spreadsheet import: the rows of a workbook's "Sheet1" (or of its first sheet when it has
// none of that name), or of a CSV table, become the text of vCard 2.1 cards. It reads bytes
// and gives text; the document then opens that text like a vCard file's.
#pragma once

#include <string>
#include <string_view>

#include "spreadsheet/import_result.h"

namespace qf {

enum class SpreadsheetFormat {
    workbook,  // a zip-based .xlsx workbook (an old binary or encrypted one fails with its reason)
    csv,       // comma-, semicolon- or tab-separated text in any encoding the import tells
};

// Makes cardText the cards of the sheet's rows. Every sheet of a workbook is read and must be
// readable; the chosen one must have a row with a value under a title that fills a field. A
// failure (also written to the debug console) says why and leaves cardText empty; success
// says how many cards were made and how many empty rows at the end were left out. A CSV text
// is read in encoding when one is given (any name iconv knows) instead of the one decided;
// when none can be decided the failure lists the likely ones.
ImportResult importSpreadsheet(std::string_view bytes, SpreadsheetFormat format,
                               std::string& cardText, std::string_view encoding = {});

}  // namespace qf
