// quillfold-convert INPUT OUTPUT: opens INPUT as the window's opening does and writes the
// text that the save button would write. "-" as OUTPUT writes to standard output.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "document/my_home_page_state.h"
#include "document/save_text.h"
#include "log.h"
#include "platform/command_line.h"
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

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args = qf::commandLineArguments(argc, argv);
    qf::useBinaryStandardOutput();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: quillfold-convert INPUT OUTPUT\n");
        return 2;
    }
    const std::string input = args[1];
    const std::string output = args[2];

    // The document's own diagnostics (cards whose name cannot be normalised, ...) are not
    // failures of the conversion; keep them off the terminal.
    qf::log::setSink([](std::string_view) {});

    // Like a dropped file, INPUT is told apart by its name, not by the folders above it.
    const std::string_view name = qf::fileNameOf(input);

    qf::MyHomePageState document;
    if (qf::looksLikeSpreadsheet(name)) {
        const qf::FileResult bytes = qf::readFileBytes(input);
        if (!bytes.ok) return fail(bytes.error);
        const qf::Status imported = document.openExcel(std::string_view(bytes.data));
        if (!imported) return fail(imported.message);
    } else {
        qf::FileResult text = qf::readUtf8File(input);
        if (!text.ok) return fail(text.error);
        document.openText(std::move(text.data), input);
    }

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
