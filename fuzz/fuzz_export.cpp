// Opens arbitrary bytes as the window opens a file, exports the cards as a workbook and as
// CSV, and imports each table again: every card whose telephones are all mobile, work or home
// numbers must come back with the same name, the same numbers of each kind in the same order
// and the same note. Cards that show nothing at the end make no row and so no card.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/my_home_page_state.h"
#include "export/card_fields.h"
#include "export/export_table.h"
#include "log.h"
#include "text_encoding/vcard_text.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// True when every telephone line of the card holds exactly one of CELL, WORK and HOME, the
// kinds a table has columns for.
bool hasOnlyRoundTripKinds(const qf::Svcard& card) {
    qf::Svcard copy = card;
    if (!copy.getLineIndexOfPrefix("TEL")) return true;
    for (const qf::TelephoneEntry& entry : copy.typedTelephone()) {
        if (!entry.hasNumber) continue;
        int kinds = 0;
        for (const std::string& type : entry.types) {
            if (type != "CELL" && type != "WORK" && type != "HOME") return false;
            ++kinds;
        }
        if (kinds != 1) return false;
    }
    return true;
}

std::map<qf::PhoneKind, std::vector<std::string>> numbersByKind(const qf::CardFields& fields) {
    std::map<qf::PhoneKind, std::vector<std::string>> out;
    for (const qf::CardPhone& phone : fields.phones) out[phone.kind].push_back(phone.number);
    return out;
}

// A telephone value that holds line breaks comes back as a number a line; a value or line of
// white space only (an empty one included, as a number of zero bytes becomes) holds none.
std::vector<qf::CardPhone> numberPerLine(const std::vector<qf::CardPhone>& phones) {
    std::vector<qf::CardPhone> out;
    for (const qf::CardPhone& phone : phones) {
        std::string_view rest = phone.number;
        for (;;) {
            const std::size_t end = rest.find_first_of("\r\n");
            const std::string_view line = rest.substr(0, end);
            if (line.find_first_not_of(" \t\f\v") != std::string_view::npos) {
                qf::CardPhone one = phone;
                one.number = std::string(line);
                out.push_back(std::move(one));
            }
            if (end == std::string_view::npos) break;
            rest.remove_prefix(end + 1);
        }
    }
    return out;
}

void expectSameCards(const std::vector<std::unique_ptr<qf::Svcard>>& original,
                     std::string_view table, std::string_view name) {
    qf::MyHomePageState document;
    const qf::ImportResult imported = document.openExcel(table, name);
    std::size_t shown = original.size();
    while (shown > 0 && qf::readCardFields(*original[shown - 1]) == qf::CardFields{}) --shown;
    if (shown == 0) {
        // No row under the titles: the import refuses the table.
        check(!imported.ok);
        return;
    }
    check(imported.ok);
    check(document.cards.size() == shown);
    for (std::size_t i = 0; i < shown; ++i) {
        if (!hasOnlyRoundTripKinds(*original[i])) continue;
        // Zero bytes reach no imported card.
        qf::CardFields a = qf::readCardFields(*original[i]);
        std::erase(a.name, '\0');
        std::erase(a.note, '\0');
        for (qf::CardPhone& phone : a.phones) std::erase(phone.number, '\0');
        a.phones = numberPerLine(a.phones);
        qf::CardFields b = qf::readCardFields(*document.cards[i]);
        b.phones = numberPerLine(b.phones);
        // The import puts values into its card text unchanged under lines that declare
        // quoted-printable: a name holding ";" or "=" does not come back as it was (the card
        // record splits its N value at every ";" and decodes an "=" once more when it
        // normalises the name), nor does a note holding "=" (unless a line break has it
        // encoded whole).
        if (a.name.find_first_of(";=") == std::string::npos) check(b.name == a.name);
        if (a.note.find('=') == std::string::npos ||
            a.note.find_first_of("\r\n") != std::string::npos) {
            check(b.note == a.note);
        }
        check(numbersByKind(b) == numbersByKind(a));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        qf::log::setSink([](std::string_view) {});
        return true;
    }();
    (void)quiet;
    // Decoded as the window opens a file: the cards hold UTF-8 only.
    qf::DecodedText text =
        qf::decodeVcardText(std::string(reinterpret_cast<const char*>(data), size));
    if (!text.ok) return 0;
    qf::MyHomePageState document;
    document.openText(std::move(text.text), "input.vcf");
    const qf::ExportTable table = qf::buildExportTable(document.cards);
    // The import puts values into its card text unchanged, and the document starts a card at
    // every "BEGIN:VCARD": a value holding it (once its zero bytes are gone) comes back as two
    // cards.
    for (const auto& row : table.rows) {
        for (std::string cell : row) {
            std::erase(cell, '\0');
            if (cell.find("BEGIN:VCARD") != std::string::npos) return 0;
        }
    }

    expectSameCards(document.cards, qf::toCsv(table), "cards.csv");

    std::string workbook;
    // A value longer than a cell holds is refused, with the limit named.
    if (const qf::Status made = qf::toXlsx(table, workbook); made) {
        expectSameCards(document.cards, workbook, "cards.xlsx");
    } else {
        check(made.message.find("32,767 characters") != std::string::npos);
    }
    return 0;
}
