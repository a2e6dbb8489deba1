// quillfold-convert [--encoding NAME] INPUT OUTPUT: opens INPUT as the window's opening does
// and writes the text that the save button would write. "-" as OUTPUT writes to standard
// output. --encoding reads a vCard INPUT in the named encoding instead of deciding it.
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
#include "text_encoding/vcard_text.h"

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

// The message for a vCard INPUT that could not be decoded; an undecided encoding names the
// option that decides it.
std::string decodingFailure(const std::string& input, const qf::DecodedText& decoded) {
    if (decoded.problem != qf::DecodeProblem::undecided) return decoded.message + ": " + input;
    std::string message = "Cannot recognise the text encoding of " + input;
    if (!decoded.candidates.empty()) {
        message += " (likely ";
        for (std::size_t i = 0; i < decoded.candidates.size(); ++i) {
            message += (i == 0 ? "" : ", ") + decoded.candidates[i];
        }
        message += ")";
    }
    return message + "; name it with --encoding NAME";
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args = qf::commandLineArguments(argc, argv);
    qf::useBinaryStandardOutput();
    const std::size_t count = args.size();
    std::string encoding;
    std::size_t first = 1;
    if (count >= 2 && args[1] == "--encoding") {
        if (count < 3 || args[2].empty()) return fail("--encoding needs a NAME, such as BIG5");
        encoding = args[2];
        first = 3;
    } else if (count >= 2 && args[1].starts_with("--encoding=")) {
        encoding = args[1].substr(std::string_view("--encoding=").size());
        if (encoding.empty()) return fail("--encoding needs a NAME, such as BIG5");
        first = 2;
    }
    if (count < first || count - first != 2) {
        std::fprintf(stderr, "usage: quillfold-convert [--encoding NAME] INPUT OUTPUT\n");
        return 2;
    }
    if (!encoding.empty() && !qf::isKnownEncoding(encoding)) {
        return fail("Unknown encoding " + encoding + " given with --encoding");
    }
    const std::string input = args[first];
    const std::string output = args[first + 1];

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
        qf::FileResult bytes = qf::readFileBytes(input);
        if (!bytes.ok) return fail(bytes.error);
        qf::DecodedText text = qf::decodeVcardText(std::move(bytes.data), encoding);
        if (!text.ok) return fail(decodingFailure(input, text));
        document.openText(std::move(text.text), input);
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
