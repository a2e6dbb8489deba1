// The notice the window shows after an import, in the interface's language: how many cards were
// made, how many empty rows were left out and which columns no card took ("Not imported:
// Gender, Yomi Name"), or why the import failed (naming, for a sheet whose titles name no
// field, the titles found and those not known).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "spreadsheet/import_result.h"

namespace qf {

class S;

// The whole notice for the file's import.
std::string importNotice(const S& s, const ImportResult& result, std::string_view fileName);

// The reason ending the failure's sentence ("the workbook has no sheet").
std::string importFailureReason(const S& s, const ImportResult& result);

// Texts joined as a list of the language ("a, b" or "a、b").
std::string joinedList(const S& s, const std::vector<std::string>& texts);

}  // namespace qf
