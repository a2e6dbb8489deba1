// The build without core/duplicates/ (QUILLFOLD_WITH_DUPLICATES=OFF): --duplicates fails
// with its reason before the input is read.
#include "convert_duplicates.h"

namespace convert {

std::string duplicatesUnavailable() {
    return "--duplicates is not available in this build (it was built without libphonenumber)";
}

// Any region passes here: the answer to --duplicates is the failure above.
bool isKnownRegion(std::string_view) { return true; }

std::string duplicateGroupLines(const qf::MyHomePageState&, const std::string&) { return {}; }

}  // namespace convert
