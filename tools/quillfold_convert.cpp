// quillfold-convert [--encoding NAME] INPUT OUTPUT: opens INPUT as the window's opening does
// and writes the text that the save button would write. "-" as OUTPUT writes to standard
// output. --encoding reads a vCard or CSV INPUT in the named encoding instead of deciding it. An
// OUTPUT named *.xlsx or *.csv gets the cards exported as a table instead.
// quillfold-convert [--encoding NAME] --list INPUT: prints each card as the window shows it,
// one JSON object per line.
// quillfold-convert --duplicates INPUT [--region XX]: prints the groups of duplicate cards.
// quillfold-convert --send INPUT [--bind ADDRESS] [--port N]: serves the saved text to a phone
// on the local network (a QR code of its link) until one download.
// An http:// or https:// address in place of INPUT downloads a CardDAV address book; in place
// of OUTPUT it uploads INPUT's cards to one.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "card/card_listing.h"
#include "convert_carddav.h"
#include "convert_duplicates.h"
#include "convert_send.h"
#include "document/contacts_file.h"
#include "document/my_home_page_state.h"
#include "document/save_text.h"
#include "export/export_table.h"
#include "log.h"
#include "platform/command_line.h"
#include "platform/file_io.h"
#include "text_encoding/text_decoding.h"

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

constexpr const char* kHelp =
    "usage: quillfold-convert [--encoding NAME] INPUT OUTPUT\n"
    "       quillfold-convert [--encoding NAME] --list INPUT\n"
    "       quillfold-convert [--encoding NAME] --duplicates INPUT [--region XX]\n"
    "       quillfold-convert [--encoding NAME] --send INPUT [--bind ADDRESS] [--port N]\n"
    "       quillfold-convert [--user NAME] URL OUTPUT\n"
    "       quillfold-convert [--user NAME] [--mirror] [--force] [--write-uids] INPUT URL\n"
    "Opens INPUT (a vCard file, or a spreadsheet: .xlsx, .csv) as the Quillfold window does\n"
    "and writes the vCard text its save button would write to OUTPUT (\"-\": standard output).\n"
    "An OUTPUT whose name ends in .xlsx or .csv gets the cards exported as a table instead\n"
    "(name, telephone columns by kind, note), which the import reads back.\n"
    "A URL (http:// or https://) names a CardDAV address book, or a server with one: as INPUT\n"
    "it is downloaded, as OUTPUT INPUT's cards are uploaded to it, matched by UID. The\n"
    "password comes from QUILLFOLD_PASSWORD, else the secret store, else the terminal.\n"
    "\n"
    "  --encoding NAME  read a vCard or CSV INPUT in this text encoding (such as BIG5)\n"
    "  --list           print one JSON object per card (name, phones, note) instead of saving\n"
    "  --duplicates     print the groups of cards that share a number or a name, one JSON\n"
    "                   array of card numbers (from 1) per line, instead of saving\n"
    "  --region XX      the region --duplicates reads national numbers in where the cards'\n"
    "                   international numbers do not say (default: the system locale's)\n"
    "  --send           serve the saved text to a phone on the local network: prints a QR\n"
    "                   code of a link and serves it until one download, Ctrl+C or 10\n"
    "                   minutes (exit status 0 after a download, 1 when the time is up)\n"
    "  --bind ADDRESS   the address of this computer --send listens on (default: its first\n"
    "                   IPv4 address other than loopback, a private one first)\n"
    "  --port N         the port --send listens on (default: a free one)\n"
    "  --time-limit S   serve at most S seconds (1 to 600, the default)\n"
    "  --user NAME      the user name for the address book (else the URL's user part)\n"
    "  --mirror         an upload deletes the server's cards that INPUT does not hold\n"
    "  --force          an upload replaces cards that differ on the server, even when\n"
    "                   changed there since the download\n"
    "  --write-uids     an upload writes the UIDs it gives cards back into INPUT\n"
    "  --allow-http     send the password over plain http:// to another machine\n"
    "  --trust-certificate SHA256\n"
    "                   trust the server certificate with this fingerprint\n"
    "  -h, --help       print this help and exit\n"
    "  -v, --version    print the version and exit\n";

// --help and --version answer alone, whatever else is on the line; nullopt: neither asked.
std::optional<int> answerInformationOption(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kHelp, stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        if (arg == "--version" || arg == "-v") {
            std::printf("quillfold-convert %s\n", QUILLFOLD_VERSION);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
    }
    return std::nullopt;
}

// The message for an INPUT whose text encoding could not be decided: it lists the likely
// encodings and names the option that decides it.
std::string undecidedEncoding(const std::string& input,
                              const std::vector<std::string>& candidates) {
    std::string message = "Cannot recognise the text encoding of " + input;
    if (!candidates.empty()) {
        message += " (likely ";
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            message += (i == 0 ? "" : ", ") + candidates[i];
        }
        message += ")";
    }
    return message + "; name it with --encoding NAME";
}

// The message for an INPUT that could not be opened.
std::string openingFailure(const std::string& input, const qf::OpenedContacts& opened) {
    switch (opened.problem) {
        case qf::OpenProblem::undecidedEncoding:
            return undecidedEncoding(input, opened.candidates);
        case qf::OpenProblem::noContacts:
            return input + " holds no contacts";
        case qf::OpenProblem::importFailed:
            if (opened.imported.problem == qf::ImportProblem::unknownEncoding)
                return undecidedEncoding(input, opened.imported.encodingCandidates);
            return opened.message + ": " + input;
        case qf::OpenProblem::unknownEncoding:
        case qf::OpenProblem::notVcard:
            return opened.message + ": " + input;
        case qf::OpenProblem::unreadable:
        case qf::OpenProblem::none:
            break;
    }
    return opened.message;
}

// Tells on standard error what a written OUTPUT could not keep of the file it replaced.
void warn(const std::vector<std::string>& warnings) {
    for (const std::string& warning : warnings) {
        std::fprintf(stderr, "quillfold-convert: warning: %s\n", warning.c_str());
    }
}

// The command line: options (each starting with "--") in any place, then the paths.
struct Options {
    bool list = false;        // --list: print the cards instead of writing a file
    bool duplicates = false;  // --duplicates: print the groups of duplicate cards
    bool send = false;        // --send: serve the saved text to a phone
    bool sendPlace = false;   // --bind, --port or --time-limit given
    convert::SendOptions sendOptions;
    // --region XX: the region --duplicates reads national numbers in where the numbers do not
    // say; empty: the system locale's.
    std::string region;
    std::string encoding;  // --encoding NAME: the encoding of a vCard or CSV INPUT
    convert::AddressBookOptions addressBook;  // --user, --mirror, ...: a URL on either side
    bool addressBookOptionGiven = false;
    std::vector<std::string> paths;
};

constexpr const char* kUsage =
    "usage: quillfold-convert [--encoding NAME] INPUT OUTPUT | quillfold-convert [--encoding "
    "NAME] --list INPUT | quillfold-convert --duplicates INPUT [--region XX] | "
    "quillfold-convert --send INPUT [--bind ADDRESS] [--port N] | quillfold-convert [--user "
    "NAME] URL OUTPUT | quillfold-convert [--user NAME] [--mirror] [--force] [--write-uids] "
    "INPUT URL\n";

// The value of "--name VALUE" or "--name=VALUE" at args[i] (moving i past a separate value);
// empty when there is none.
std::string_view optionValue(const std::vector<std::string>& args, std::size_t& i,
                             std::string_view name) {
    const std::string_view argument = args[i];
    if (argument == name) return i + 1 < args.size() ? std::string_view(args[++i]) : "";
    return argument.substr(name.size() + 1);
}

bool isOption(std::string_view argument, std::string_view name) {
    return argument == name || (argument.starts_with(name) && argument.size() > name.size() &&
                                argument[name.size()] == '=');
}

// The whole of text as a number from low to high; nullopt otherwise.
std::optional<int> numberIn(std::string_view text, int low, int high) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < low || value > high) return std::nullopt;
    return value;
}

// False when the command line cannot be read: error then holds the message, or stays empty
// when the usage line says what is wrong; unknown then names an option it does not know.
bool parseArguments(const std::vector<std::string>& args, Options& options, std::string& error,
                    std::string& unknown) {
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string_view argument = args[i];
        if (argument == "--list") {
            options.list = true;
        } else if (argument == "--duplicates") {
            options.duplicates = true;
        } else if (argument == "--send") {
            options.send = true;
        } else if (isOption(argument, "--bind")) {
            options.sendPlace = true;
            options.sendOptions.bind = optionValue(args, i, "--bind");
            if (options.sendOptions.bind.empty()) {
                error = "--bind needs an ADDRESS, such as 192.168.1.20";
                return false;
            }
        } else if (isOption(argument, "--port")) {
            options.sendPlace = true;
            const std::string_view value = optionValue(args, i, "--port");
            const std::optional<int> port = numberIn(value, 1, 65535);
            if (!port) {
                error = "--port needs a number from 1 to 65535";
                return false;
            }
            options.sendOptions.port = *port;
        } else if (isOption(argument, "--time-limit")) {
            options.sendPlace = true;
            const std::string_view value = optionValue(args, i, "--time-limit");
            const std::optional<int> seconds = numberIn(value, 1, 600);
            if (!seconds) {
                error = "--time-limit needs a number of seconds from 1 to 600";
                return false;
            }
            options.sendOptions.seconds = *seconds;
        } else if (argument == "--region" || argument.starts_with("--region=")) {
            const std::string_view region =
                argument == "--region" ? (i + 1 < args.size() ? std::string_view(args[++i]) : "")
                                       : argument.substr(argument.find('=') + 1);
            options.region = region;
            for (char& c : options.region) {
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            }
            if (!convert::isKnownRegion(options.region)) {
                error = region.empty() ? "--region needs a region code, such as TW"
                                       : "Unknown region: " + options.region;
                return false;
            }
        } else if (argument == "--mirror" || argument == "--force" || argument == "--write-uids" ||
                   argument == "--allow-http") {
            convert::AddressBookOptions& book = options.addressBook;
            (argument == "--mirror"       ? book.mirror
             : argument == "--force"      ? book.force
             : argument == "--write-uids" ? book.writeUids
                                          : book.allowHttp) = true;
            options.addressBookOptionGiven = true;
        } else if (argument == "--user" || argument.starts_with("--user=") ||
                   argument == "--trust-certificate" ||
                   argument.starts_with("--trust-certificate=")) {
            const bool user = argument.starts_with("--user");
            const std::string_view value =
                argument.find('=') == std::string_view::npos
                    ? (i + 1 < args.size() ? std::string_view(args[++i]) : "")
                    : argument.substr(argument.find('=') + 1);
            if (value.empty()) {
                error = user ? "--user needs a NAME" : "--trust-certificate needs a fingerprint";
                return false;
            }
            if (user) {
                options.addressBook.user = value;
            } else {
                options.addressBook.trustedCertificates.emplace_back(value);
            }
            options.addressBookOptionGiven = true;
        } else if (argument == "--encoding" || argument.starts_with("--encoding=")) {
            const std::string_view name =
                argument == "--encoding" ? (i + 1 < args.size() ? std::string_view(args[++i]) : "")
                                         : argument.substr(argument.find('=') + 1);
            if (name.empty()) {
                error = "--encoding needs a NAME, such as BIG5";
                return false;
            }
            options.encoding = name;
        } else if (argument.starts_with("--") || (argument.size() > 1 && argument[0] == '-')) {
            unknown = argument;
            return false;
        } else {
            options.paths.emplace_back(argument);
        }
    }
    return true;
}

// Opens INPUT into the document as the window would (a vCard or CSV INPUT in the given encoding,
// when one is given) and tells what kind of file it was; an error message when it cannot.
std::string openInput(qf::MyHomePageState& document, const std::string& input,
                      const std::string& encoding, qf::ContactsFileKind* kind) {
    // A vCard file in UTF-8 is mapped, not read: its bytes are never copied into fresh
    // memory. (A program that shortened the file during the run would take bytes from under
    // the cards; the window, which keeps a file open for long, reads it.)
    if (std::optional<qf::MappedContacts> mapped = qf::mapContactsFile(input, encoding)) {
        if (kind) *kind = qf::ContactsFileKind::vcard;
        document.openText(std::move(mapped->owner), mapped->text, input);
        return {};
    }
    qf::OpenedContacts opened = qf::openContactsFile(input, encoding);
    if (!opened) return openingFailure(input, opened);
    if (kind) *kind = opened.kind;
    if (opened.kind == qf::ContactsFileKind::vcard) {
        document.openText(std::move(opened.text), input);
    } else {
        document.openCardText(std::move(opened.text));
    }
    return {};
}

// Prints the groups of duplicate cards, one JSON array of card numbers per line.
int listDuplicates(const qf::MyHomePageState& document, const std::string& region) {
    const std::string lines = convert::duplicateGroupLines(document, region);
    if (std::fwrite(lines.data(), 1, lines.size(), stdout) != lines.size() ||
        std::fflush(stdout) != 0) {
        return fail("Cannot write to standard output");
    }
    return finish();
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
    if (const std::optional<int> answered = answerInformationOption(argc, argv)) return *answered;
    const std::vector<std::string> args = qf::commandLineArguments(argc, argv);
    qf::useBinaryStandardOutput();
    Options options;
    std::string error;
    std::string unknown;
    const bool parsed = parseArguments(args, options, error, unknown);
    if (!error.empty()) return fail(error);
    if (!unknown.empty()) {
        std::fprintf(stderr,
                     "quillfold-convert: unknown option %s (quillfold-convert --help lists them)\n",
                     unknown.c_str());
        return 2;
    }
    const bool printing = options.list || options.duplicates;
    const int modes = int(options.list) + int(options.duplicates) + int(options.send);
    if (!parsed || modes > 1 || (options.sendPlace && !options.send) ||
        options.paths.size() != (printing || options.send ? 1U : 2U)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (!options.encoding.empty() && !qf::isKnownEncoding(options.encoding)) {
        return fail("Unknown encoding " + options.encoding + " given with --encoding");
    }
    if (options.duplicates) {
        if (const std::string missing = convert::duplicatesUnavailable(); !missing.empty())
            return fail(missing);
    }
    if (options.send) {
        if (const std::string missing = convert::sendUnavailable(); !missing.empty())
            return fail(missing);
    }
    const std::string& input = options.paths[0];
    const bool download = convert::isAddressBookUrl(input);
    const bool upload = options.paths.size() > 1 && convert::isAddressBookUrl(options.paths[1]);
    if (download || upload) {
        if (const std::string missing = convert::addressBooksUnavailable(); !missing.empty())
            return fail(missing);
        if (download && upload) return fail("Give a file on one side: INPUT or OUTPUT");
        if (download && (options.addressBook.mirror || options.addressBook.force ||
                         options.addressBook.writeUids)) {
            return fail("--mirror, --force and --write-uids are for an upload (INPUT URL)");
        }
    } else if (options.addressBookOptionGiven) {
        return fail(
            "--user, --mirror, --force, --write-uids, --allow-http and "
            "--trust-certificate are for an address book URL");
    }
    // A table written over its own input would keep only the columns the table carries.
    if (!upload && options.paths.size() == 2 && options.paths[1] != "-" &&
        qf::exportFormatOf(options.paths[1]) != qf::ExportFormat::vcf &&
        qf::isSameFile(input, options.paths[1])) {
        return fail("OUTPUT " + options.paths[1] +
                    " is INPUT itself: exporting the table over it would lose every column the "
                    "table does not carry; name another OUTPUT");
    }

    // The document's own diagnostics (cards whose name cannot be normalised, ...) are not
    // failures of the conversion; keep them off the terminal.
    qf::log::setSink([](std::string_view) {});

    qf::MyHomePageState document;
    qf::ContactsFileKind inputKind = qf::ContactsFileKind::vcard;
    if (const std::string failure =
            download ? convert::downloadAddressBook(document, input, options.addressBook)
                     : openInput(document, input, options.encoding, &inputKind);
        !failure.empty()) {
        return fail(failure);
    }
    if (upload) {
        const int status =
            convert::uploadToAddressBook(document, input, inputKind == qf::ContactsFileKind::vcard,
                                         options.paths[1], options.addressBook);
        if (status != 0) return status;
        return finish();
    }
    if (options.list) return listCards(document);
    if (options.duplicates) return listDuplicates(document, options.region);
    if (options.send) {
        // What a phone gets is exactly what the save button would write.
        const std::size_t cards = document.cards.size();
        std::string text = qf::buildOutputText(document.cards);
        return convert::sendToPhone(argc, argv, std::move(text), cards, options.sendOptions);
    }
    const std::string& output = options.paths[1];

    if (output != "-") {
        if (const qf::ExportFormat format = qf::exportFormatOf(output);
            format != qf::ExportFormat::vcf) {
            std::vector<std::string> warnings;
            const qf::Status exported = qf::exportCards(document.cards, output, format, &warnings);
            if (!exported) return fail(exported.message);
            warn(warnings);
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
    warn(written.warnings);
    // A download into a vCard file remembers each card's version for a later upload.
    if (download) {
        if (const std::string warning = convert::rememberDownload(document, output);
            !warning.empty()) {
            std::fprintf(stderr, "quillfold-convert: %s\n", warning.c_str());
        }
    }
    return finish();
}
