// Why a workbook or a CSV file cannot be imported, told from the failure of its reader, as a
// reason the window can name in the user's language.
#pragma once

#include <string_view>

#include "spreadsheet/import_result.h"
#include "status.h"

namespace qf {

// Of a workbook that cannot be opened: the signature of the bytes tells an old binary
// workbook, one encrypted with a password and a file that is no zip container at all from a
// damaged one. The message of status is reworded for the first two.
ImportProblem workbookOpenProblem(std::string_view bytes, Status& status);

// Of a sheet or a CSV text that cannot be read.
ImportProblem sheetReadProblem(const Status& status);

}  // namespace qf
