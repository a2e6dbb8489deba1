// quillfold-convert [--encoding NAME] INPUT OUTPUT: opens INPUT as the window's opening does
// and writes the text that the save button would write. "-" as OUTPUT writes to standard
// output. --encoding reads a vCard INPUT in the named encoding instead of deciding it. An
// OUTPUT named *.xlsx or *.csv gets the cards exported as a table instead.
// quillfold-convert --duplicates INPUT [--region XX]: prints the groups of duplicate cards.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "document/my_home_page_state.h"
#include "document/save_text.h"
#include "duplicates/duplicate_groups.h"
#include "duplicates/number_key.h"
#include "export/export_table.h"
#include "log.h"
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

// Options of --duplicates: INPUT and an optional "--region XX", in any order.
struct DuplicatesRequest {
    std::string input;
    std::string region = "TW";  // the language the window starts in
    std::string error;
};

std::optional<DuplicatesRequest> duplicatesRequest(int argc, char** argv) {
    bool asked = false;
    DuplicatesRequest request;
    int inputs = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--duplicates") {
            asked = true;
        } else if (arg == "--region" && i + 1 < argc) {
            request.region = argv[++i];
            for (char& c : request.region) {
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            }
        } else {
            request.input = arg;
            ++inputs;
        }
    }
    if (!asked) return std::nullopt;
    if (inputs != 1) {
        request.error = "usage: quillfold-convert --duplicates INPUT [--region XX]";
    } else if (!qf::isKnownRegion(request.region)) {
        request.error = "Unknown region: " + request.region;
    }
    return request;
}

// Opens INPUT into document as the window does; an empty message on success.
std::string openInput(const std::string& input, const std::string& encoding,
                      qf::MyHomePageState& document) {
    // Like a dropped file, INPUT is told apart by its name, not by the folders above it.
    const std::string_view name = std::string_view(input).substr(input.find_last_of('/') + 1);
    if (qf::looksLikeSpreadsheet(name)) {
        const qf::FileResult bytes = qf::readFileBytes(input);
        if (!bytes.ok) return bytes.error;
        const qf::Status imported = document.openExcel(std::string_view(bytes.data));
        if (!imported) return imported.message;
        return {};
    }
    qf::FileResult bytes = qf::readFileBytes(input);
    if (!bytes.ok) return bytes.error;
    qf::DecodedText text = qf::decodeVcardText(std::move(bytes.data), encoding);
    if (!text.ok) return decodingFailure(input, text);
    document.openText(std::move(text.text), input);
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    // The document's own diagnostics (cards whose name cannot be normalised, ...) are not
    // failures of the conversion; keep them off the terminal.
    qf::log::setSink([](std::string_view) {});

    if (const std::optional<DuplicatesRequest> request = duplicatesRequest(argc, argv)) {
        if (!request->error.empty()) {
            std::fprintf(stderr, "quillfold-convert: %s\n", request->error.c_str());
            return 2;
        }
        qf::MyHomePageState document;
        if (std::string failed = openInput(request->input, {}, document); !failed.empty()) {
            return fail(failed);
        }
        const std::string lines =
            qf::groupsAsJsonLines(qf::findDuplicateGroups(document.cards, request->region));
        if (std::fwrite(lines.data(), 1, lines.size(), stdout) != lines.size() ||
            std::fflush(stdout) != 0) {
            return fail("Cannot write to standard output");
        }
        return finish();
    }

    std::string encoding;
    int first = 1;
    if (argc >= 2 && std::string_view(argv[1]) == "--encoding") {
        if (argc < 3 || *argv[2] == '\0') return fail("--encoding needs a NAME, such as BIG5");
        encoding = argv[2];
        first = 3;
    } else if (argc >= 2 && std::string_view(argv[1]).starts_with("--encoding=")) {
        encoding = std::string_view(argv[1]).substr(std::string_view("--encoding=").size());
        if (encoding.empty()) return fail("--encoding needs a NAME, such as BIG5");
        first = 2;
    }
    if (argc - first != 2) {
        std::fprintf(stderr, "usage: quillfold-convert [--encoding NAME] INPUT OUTPUT\n");
        return 2;
    }
    if (!encoding.empty() && !qf::isKnownEncoding(encoding)) {
        return fail("Unknown encoding " + encoding + " given with --encoding");
    }
    const std::string input = argv[first];
    const std::string output = argv[first + 1];

    qf::MyHomePageState document;
    if (std::string failed = openInput(input, encoding, document); !failed.empty()) {
        return fail(failed);
    }

    if (output != "-") {
        if (const qf::ExportFormat format = qf::exportFormatOf(output);
            format != qf::ExportFormat::vcf) {
            const qf::Status exported = qf::exportCards(document.cards, output, format);
            if (!exported) return fail(exported.message);
            return finish();
        }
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
