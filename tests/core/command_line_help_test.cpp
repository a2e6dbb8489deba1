/*
 * Checks how the help names the program from its path and that windowHelpText gives the whole help
 * in the chosen interface language, with headings translated and descriptions aligned.
 */
#include "document/command_line_help.h"

#include <gtest/gtest.h>

#include "l10n/l10n.h"
#include "l10n/l10n_testing.h"

namespace qf {
namespace {

TEST(CommandLineHelp, NamesTheProgramWithoutItsFolder) {
    EXPECT_EQ(programName("/home/me/build/app/quillfold"), "quillfold");
    EXPECT_EQ(programName("quillfold"), "quillfold");
    // The folder and the extension go, whatever the case of the extension, and the rest keeps its
    // case.
    EXPECT_EQ(programName("./Quillfold.EXE"), "Quillfold");
    // An empty path falls back to the plain program name.
    EXPECT_EQ(programName(""), "quillfold");
}

// The help reads in the interface's language, its headings included, with its descriptions in
// one column.
TEST(CommandLineHelp, SpeaksTheInterfacesLanguage) {
    struct Case {
        // Language, an optional second part, and a region; the region "TW" gives the traditional
        // Chinese wording.
        Locale locale;
        const char* text;
    };
    const Case cases[] = {
        {{"en", std::nullopt, std::nullopt},
         "Usage: quillfold [options] [FILE]\n"
         "Edits contact cards kept in vCard (.vcf) files.\n\n"
         "Options:\n"
         "  -h, --help     Displays this help.\n"
         "  -v, --version  Displays version information.\n\n"
         "Arguments:\n"
         "  FILE           A vCard file or a spreadsheet (.xlsx, .csv) to open.\n"},
        {{"zh", std::nullopt, "TW"},
         "用法：quillfold [選項] [FILE]\n"
         "編輯保存在 vCard (.vcf) 文件中的聯絡人。\n\n"
         "選項：\n"
         "  -h, --help     顯示這份說明。\n"
         "  -v, --version  顯示版本資訊。\n\n"
         "引數：\n"
         "  FILE           要打開的 vCard 文件或電子表格 (.xlsx, .csv)。\n"},
    };
    for (const Case& c : cases) {
        const S s = S::load(c.locale);
        EXPECT_EQ(windowHelpText(s, programName("/tmp/build/app/quillfold")), c.text);
    }
    // With the region "CN" the wording is simplified Chinese; its first line alone tells it apart
    // from the "TW" wording.
    EXPECT_TRUE(windowHelpText(S::load({"zh", std::nullopt, "CN"}), "quillfold")
                    .starts_with("用法：quillfold [选项] [FILE]\n"));
    testing::resetLocalisation();
}

}  // namespace
}  // namespace qf
