#include "save_text.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(ProposedFileName, PadsEveryFieldButTheYear) {
    struct Case {
        LocalDateTime when;
        const char* expected;
    } cases[] = {
        {{2024, 3, 7, 9, 5, 1}, "contacts-2024-03-07-09-05-01.vcf"},
        {{2025, 1, 1, 0, 0, 0}, "contacts-2025-01-01-00-00-00.vcf"},
        {{2026, 12, 31, 23, 59, 59}, "contacts-2026-12-31-23-59-59.vcf"},
        {{12345, 10, 10, 10, 10, 10}, "contacts-12345-10-10-10-10-10.vcf"},
        {{999, 2, 3, 4, 5, 6}, "contacts-999-02-03-04-05-06.vcf"},
    };
    for (const Case& c : cases) EXPECT_EQ(proposedFileName(c.when), c.expected);
}

}  // namespace
}  // namespace qf
