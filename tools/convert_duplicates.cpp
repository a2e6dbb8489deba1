#include "convert_duplicates.h"

#include "duplicates/duplicate_groups.h"
#include "duplicates/number_key.h"

namespace convert {

std::string duplicatesUnavailable() { return {}; }

bool isKnownRegion(std::string_view region) { return qf::isKnownRegion(region); }

std::string duplicateGroupLines(const qf::MyHomePageState& document, const std::string& region) {
    return qf::groupsAsJsonLines(qf::findDuplicateGroups(document.cards, region));
}

}  // namespace convert
