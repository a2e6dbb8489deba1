// quillfold-convert INPUT OUTPUT: opens INPUT as the window's opening does and writes the
// text that the save button would write. "-" as OUTPUT writes to standard output.
// quillfold-convert --list INPUT: prints each card as the window shows it, one JSON object
// per line.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "card/card_listing.h"
#include "document/my_home_page_state.h"
#include "document/save_text.h"
#include "log.h"
#include "platform/file_io.h"

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "quillfold-convert: %s\n", message.c_str());
    return 1;
}

// Ends the process once the output is written. Everything is written and flushed by then;
// freeing a large document card by card would only add time that ending the process saves.
[[noreturn]] int finish() {
    std::fflush(nullptr);
    std::_Exit(0);
}

// The command line: options (each starting with "--") in any place, then the paths.
struct Options {
    bool list = false;  // --list: print the cards instead of writing a file
    std::vector<std::string> paths;
};

constexpr const char* kUsage =
    "usage: quillfold-convert INPUT OUTPUT | quillfold-convert --list INPUT\n";

// False for an option it does not know.
bool parseArguments(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--list") {
            options.list = true;
        } else if (argument.starts_with("--")) {
            return false;
        } else {
            options.paths.emplace_back(argument);
        }
    }
    return true;
}

// Opens INPUT into the document as the window would; an error message when it cannot.
std::string openInput(qf::MyHomePageState& document, const std::string& input) {
    // Like a dropped file, INPUT is told apart by its name, not by the folders above it.
    const std::string_view name = std::string_view(input).substr(input.find_last_of('/') + 1);
    if (qf::looksLikeSpreadsheet(name)) {
        const qf::FileResult bytes = qf::readFileBytes(input);
        if (!bytes.ok) return bytes.error;
        const qf::Status imported = document.openExcel(std::string_view(bytes.data));
        if (!imported) return imported.message;
        return {};
    }
    qf::FileResult text = qf::readUtf8File(input);
    if (!text.ok) return text.error;
    document.openText(std::move(text.data), input);
    return {};
}

// Prints every card of the document, in list order, one JSON line each.
int listCards(const qf::MyHomePageState& document) {
    for (const auto& card : document.cards) {
        const std::string line = qf::cardListLine(*card) + "\n";
        if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size())
            return fail("Cannot write to standard output");
    }
    if (std::fflush(stdout) != 0) return fail("Cannot write to standard output");
    return finish();
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseArguments(argc, argv, options) || options.paths.size() != (options.list ? 1U : 2U)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string& input = options.paths[0];

    // The document's own diagnostics (cards whose name cannot be normalised, ...) are not
    // failures of the conversion; keep them off the terminal.
    qf::log::setSink([](std::string_view) {});

    qf::MyHomePageState document;
    if (const std::string error = openInput(document, input); !error.empty()) return fail(error);
    if (options.list) return listCards(document);
    const std::string& output = options.paths[1];

    // The saved text goes out in pieces as it is made, never whole beside the cards.
    const qf::ContentWriter savedText =
        [&document](const std::function<bool(std::string_view)>& write) {
            return qf::writeOutputText(document.cards, write);
        };
    if (output == "-") {
        const bool written = savedText([](std::string_view piece) {
            return std::fwrite(piece.data(), 1, piece.size(), stdout) == piece.size();
        });
        if (!written || std::fflush(stdout) != 0) return fail("Cannot write to standard output");
        return finish();
    }
    const qf::FileResult written = qf::writeFileAtomicallyFrom(output, savedText);
    if (!written.ok) return fail(written.error);
    return finish();
}
