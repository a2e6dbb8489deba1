#include "document/contacts_file.h"

#include <algorithm>
#include <utility>

#include "card/card_pieces.h"
#include "card/simple_vcard_parser.h"
#include "log.h"
#include "platform/file_io.h"
#include "spreadsheet/spreadsheet_import.h"
#include "text_encoding/vcard_text.h"

namespace qf {
namespace {

// The cards an encoding question's preview reads at most, looking for names.
constexpr std::size_t kPreviewCardsRead = 64;

constexpr std::string_view kZipSignature = "PK\x03\x04";
constexpr std::string_view kOldWorkbookSignature = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

// Whether name ends in "." and ending, case aside (ending in lower case).
bool endsWith(std::string_view name, std::string_view ending) {
    if (name.size() <= ending.size() || name[name.size() - ending.size() - 1] != '.') return false;
    const std::string_view tail = name.substr(name.size() - ending.size());
    for (std::size_t i = 0; i < tail.size(); ++i) {
        char c = tail[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != ending[i]) return false;
    }
    return true;
}

// Whether text holds marker (upper case), case aside.
bool holdsMarker(std::string_view text, std::string_view marker) {
    const auto same = [](char a, char b) {
        if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
        return a == b;
    };
    return std::search(text.begin(), text.end(), marker.begin(), marker.end(), same) != text.end();
}

// Whether text holds a card: a "BEGIN:VCARD", or at least the "END:VCARD" of a card whose
// first line was lost, case aside.
bool holdsCards(std::string_view text) {
    return holdsMarker(text, kCardMarker) || holdsMarker(text, "END:VCARD");
}

// The vCard text made of decoded: refused when it holds no card.
void takeVcardText(OpenedContacts& opened, DecodedText decoded) {
    if (!decoded.ok) {
        opened.message = std::move(decoded.message);
        opened.candidates = std::move(decoded.candidates);
        if (decoded.problem == DecodeProblem::undecided) {
            opened.problem = OpenProblem::undecidedEncoding;
            opened.text = std::move(decoded.text);
            return;
        }
        opened.problem = decoded.problem == DecodeProblem::wrongContent
                             ? OpenProblem::notVcard
                             : OpenProblem::unknownEncoding;
        return;
    }
    // An empty file, or text of another kind (notes, a web page) would open as blank cards.
    if (!holdsCards(decoded.text)) {
        opened.problem = OpenProblem::noContacts;
        opened.message = "The file holds no \"BEGIN:VCARD\" and no \"END:VCARD\"";
        return;
    }
    opened.text = std::move(decoded.text);
}

}  // namespace

ContactsFileKind contactsFileKind(std::string_view fileName, std::string_view bytes) {
    if (bytes.starts_with(kZipSignature) || bytes.starts_with(kOldWorkbookSignature))
        return ContactsFileKind::workbook;
    if (endsWith(fileName, "csv")) return ContactsFileKind::csv;
    const bool workbookName = endsWith(fileName, "xlsx") || endsWith(fileName, "xls");
    if (workbookName && !holdsCards(bytes)) return ContactsFileKind::workbook;
    return ContactsFileKind::vcard;
}

OpenedContacts openContactsFile(const std::string& path, std::string_view encoding) {
    OpenedContacts opened;
    FileResult bytes = readFileBytes(path);
    if (!bytes.ok) {
        opened.problem = OpenProblem::unreadable;
        opened.errorNumber = bytes.errorNumber;
        opened.message = std::move(bytes.error);
        return opened;
    }
    opened.kind = contactsFileKind(fileNameOf(path), bytes.data);
    if (opened.kind == ContactsFileKind::vcard) {
        takeVcardText(opened, decodeVcardText(std::move(bytes.data), encoding));
        return opened;
    }
    std::string cardText;
    opened.imported = importSpreadsheet(
        bytes.data,
        opened.kind == ContactsFileKind::csv ? SpreadsheetFormat::csv : SpreadsheetFormat::workbook,
        cardText, encoding);
    // The file's bytes go before the cards are built from their text, so that the two never
    // take memory at once.
    std::string().swap(bytes.data);
    if (!opened.imported) {
        opened.problem = OpenProblem::importFailed;
        opened.message = opened.imported.message;
        return opened;
    }
    opened.text = std::move(cardText);
    return opened;
}

std::optional<MappedContacts> mapContactsFile(const std::string& path, std::string_view encoding) {
    if (!encoding.empty()) return std::nullopt;
    std::optional<MappedFile> mapped = mapFileBytes(path);
    if (!mapped || contactsFileKind(fileNameOf(path), mapped->bytes) != ContactsFileKind::vcard) {
        return std::nullopt;
    }
    // The text as decodeVcardText would take it unchanged: UTF-8 that declares no other
    // character set and holds a card.
    std::string_view text = mapped->bytes;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    bool other = false;
    if (text.substr(0, 64).find('\0') == std::string_view::npos &&
        isValidUtf8NotingCharsets(text, other)) {
        if (other || !holdsCards(text)) return std::nullopt;
        return MappedContacts{std::move(mapped->owner), text};
    }
    // Another encoding: converted from the mapping, which then goes.
    std::optional<DecodedText> decoded = decodeVcardView(mapped->bytes);
    if (!decoded || !holdsCards(decoded->text)) return std::nullopt;
    auto converted = std::make_shared<const std::string>(std::move(decoded->text));
    const std::string_view convertedText = *converted;
    return MappedContacts{std::move(converted), convertedText};
}

void chooseEncoding(OpenedContacts& opened, std::string_view encoding) {
    if (opened.problem != OpenProblem::undecidedEncoding) return;
    std::string bytes = std::move(opened.text);
    opened = OpenedContacts();
    takeVcardText(opened, decodeVcardText(std::move(bytes), encoding));
}

std::vector<std::string> previewNames(std::string_view bytes, std::string_view encoding,
                                      std::size_t count) {
    std::vector<std::string> names;
    // Cards whose names cannot be normalised say so on the debug console; a preview is no
    // opening, so they stay quiet here.
    const log::Capture quiet;
    const DecodedText decoded = decodeVcardText(std::string(bytes), encoding);
    if (!decoded.ok) return names;
    const std::string_view text = decoded.text;
    std::size_t at = text.find(kCardMarker);
    for (std::size_t read = 0;
         at != std::string_view::npos && read < kPreviewCardsRead && names.size() < count; ++read) {
        const std::size_t start = at + kCardMarker.size();
        at = text.find(kCardMarker, start);
        const Svcard card{std::string(text.substr(
            start, at == std::string_view::npos ? std::string_view::npos : at - start))};
        // The full name as the card writes it, else the name the list shows.
        std::string name = card.formattedName();
        if (name.empty()) name = card.name1();
        if (!name.empty()) names.push_back(std::move(name));
    }
    return names;
}

}  // namespace qf
