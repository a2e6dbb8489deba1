/*
 * Backs --duplicates with core/duplicates/: the document's cards are grouped under a region,
 * either the given one or the environment's telephone locale, and printed as JSON lines.
 */
#include "convert_duplicates.h"

#include <cstdlib>

#include "duplicates/duplicate_groups.h"
#include "duplicates/number_key.h"
#include "duplicates/number_region.h"

namespace convert {

std::string duplicatesUnavailable() { return {}; }

bool isKnownRegion(std::string_view region) { return qf::isKnownRegion(region); }

namespace {

// The region of the locale the environment names for telephone numbers.
std::string systemRegion() {
    // LC_ALL outranks LC_TELEPHONE, which outranks LANG; a variable that is set but empty is
    // skipped, and none set leaves the region empty.
    for (const char* name : {"LC_ALL", "LC_TELEPHONE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return qf::regionOfLocale(value);
    }
    return {};
}

}  // namespace

std::string duplicateGroupLines(const qf::MyHomePageState& document, const std::string& region) {
    return qf::groupsAsJsonLines(
        qf::findDuplicateGroups(document.cards, region.empty() ? systemRegion() : region));
}

}  // namespace convert
