// The spreadsheet import: the rows of the workbook's "Sheet1" become vCard 2.1 cards.
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "document/my_home_page_state.h"
#include "log.h"
#include "spreadsheet/excel_to_json.h"
#include "spreadsheet/xlsx_reader.h"

namespace qf {
namespace {

constexpr std::string_view kImportCardTemplate =
    "BEGIN:VCARD\n"
    "VERSION:2.1\n"
    "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;;;\n"
    "FN:   , \n"
    "TEL;CELL:\n"
    "TEL;WORK:\n"
    "TEL;HOME:\n"
    "ORG;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:\n"
    "ADR;HOME;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;;;;;\n"
    "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:\n"
    "END:VCARD\n";

constexpr std::string_view kImportedSheet = "Sheet1";

constexpr std::string_view kNamePattern = "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;;;";
constexpr std::string_view kNameLabel = "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;";
constexpr std::string_view kFullNamePattern = "FN:   , ";
constexpr std::string_view kNotePattern = "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:";

struct ImportError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The card texts never grow beyond this size. A value that holds a later rule's pattern
// takes that rule's value at every occurrence, so a small file could otherwise ask for
// far more text than any machine holds.
constexpr std::size_t kMaxCardTextSize = std::size_t{512} << 20;

[[noreturn]] void tooLarge() {
    throw ImportError("The cards of this workbook would pass " +
                      std::to_string(kMaxCardTextSize >> 20) + " MiB");
}

// Replaces every occurrence of pattern in text, scanning left to right; a replacement is not
// scanned again.
void replaceAll(std::string& text, std::string_view pattern, std::string_view replacement) {
    std::size_t at = text.find(pattern);
    if (at == std::string::npos) return;
    if (text.find(pattern, at + pattern.size()) == std::string::npos) {
        // The usual case: the pattern stands once and is replaced in place.
        if (replacement.size() > pattern.size() &&
            replacement.size() - pattern.size() > kMaxCardTextSize - text.size()) {
            tooLarge();
        }
        text.replace(at, pattern.size(), replacement);
        return;
    }
    std::size_t count = 0;
    for (std::size_t from = at; from != std::string::npos;
         from = text.find(pattern, from + pattern.size())) {
        ++count;
    }
    if (replacement.size() > pattern.size() &&
        count > (kMaxCardTextSize - text.size()) / (replacement.size() - pattern.size())) {
        tooLarge();
    }
    std::string out;
    out.reserve(text.size() + count * replacement.size() - count * pattern.size());
    std::size_t start = 0;
    for (; at != std::string::npos; at = text.find(pattern, start)) {
        out.append(text, start, at - start);
        out += replacement;
        start = at + pattern.size();
    }
    out.append(text, start);
    text = std::move(out);
}

std::string concat(std::string_view a, std::string_view b, std::string_view c = {}) {
    std::string out;
    out.reserve(a.size() + b.size() + c.size());
    out += a;
    out += b;
    out += c;
    return out;
}

// Fills the card from one member of a row object: the first keyword that the title contains
// decides which line the value goes to; a title without a keyword is ignored.
void applyKeywordRule(std::string& card, std::string_view title, std::string_view value) {
    const auto has = [title](std::string_view keyword) {
        return title.find(keyword) != std::string_view::npos;
    };
    if (has("名字")) {
        replaceAll(card, kNamePattern, concat(kNameLabel, value, ";;;"));
        replaceAll(card, kFullNamePattern, concat("FN:", value, "   , "));
    } else if (has("手機")) {
        replaceAll(card, "TEL;CELL:", concat("TEL;CELL:", value));
    } else if (has("公司")) {
        replaceAll(card, "TEL;WORK:", concat("TEL;WORK:", value));
    } else if (has("住家")) {
        replaceAll(card, "TEL;HOME:", concat("TEL;HOME:", value));
    } else if (has("備註")) {
        replaceAll(card, kNotePattern, concat(kNotePattern, value));
    }
}

// Reads the table text as a stream of JSON events and builds the cards of the member
// "Sheet1" row by row, so that no document of the whole table is held in memory.
class SheetCardBuilder : public nlohmann::json_sax<nlohmann::ordered_json> {
  public:
    std::string cards;
    bool sheetFound = false;
    bool sheetIsArray = false;
    std::string error;

    bool null() override { return scalar("null"); }
    bool boolean(bool value) override { return scalar(value ? "true" : "false"); }
    bool number_integer(number_integer_t value) override { return scalar(std::to_string(value)); }
    bool number_unsigned(number_unsigned_t value) override { return scalar(std::to_string(value)); }
    bool number_float(number_float_t value, const string_t&) override {
        return scalar(xlsx::realText(value));
    }
    bool string(string_t& value) override { return scalar(value); }
    bool binary(binary_t&) override { return scalar("null"); }

    bool start_object(std::size_t) override {
        if (inSheetArray()) {
            card_.assign(kImportCardTemplate);
        } else if (depth_ > 0 && !startNested()) {
            return false;
        }
        ++depth_;
        return true;
    }

    bool end_object() override {
        --depth_;
        if (inSheetArray()) {
            if (card_.size() > kMaxCardTextSize - cards.size()) tooLarge();
            cards += card_;
        }
        if (depth_ == 1) inSheetMember_ = false;
        return true;
    }

    bool start_array(std::size_t) override {
        if (depth_ == 1 && inSheetMember_) {
            sheetIsArray = true;
        } else if (depth_ > 0 && !startNested()) {
            return false;
        }
        ++depth_;
        return true;
    }

    bool end_array() override {
        --depth_;
        if (depth_ == 1) inSheetMember_ = false;
        return true;
    }

    bool key(string_t& name) override {
        if (depth_ == 1) {
            // Of a member given twice the last one counts, as when the text is decoded whole.
            inSheetMember_ = name == kImportedSheet;
            if (inSheetMember_) {
                sheetFound = true;
                sheetIsArray = false;
                cards.clear();
            }
        } else if (inRowObject()) {
            title_ = name;
        }
        return true;
    }

    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& e) override {
        error = "The table text is no JSON (at " + std::to_string(position) + "): " + e.what();
        return false;
    }

  private:
    bool inSheetArray() const { return depth_ == 2 && inSheetMember_ && sheetIsArray; }
    bool inRowObject() const { return depth_ == 3 && inSheetMember_ && sheetIsArray; }

    // Nested values only matter inside "Sheet1", where rows are flat objects.
    bool startNested() {
        if (!inSheetMember_ || depth_ < 2) return true;
        if (!sheetIsArray) return true;
        error = "A row of Sheet1 is not an object of plain values";
        return false;
    }

    bool scalar(std::string_view text) {
        if (inRowObject()) {
            applyKeywordRule(card_, title_, text);
        } else if (inSheetArray()) {
            error = "A row of Sheet1 is not an object";
            return false;
        } else if (depth_ == 1) {
            inSheetMember_ = false;
        }
        return true;
    }

    int depth_ = 0;
    bool inSheetMember_ = false;
    std::string title_;
    std::string card_;
};

}  // namespace

Status MyHomePageState::openExcel(std::optional<std::string_view> bytes) {
    setFileText(std::string());
    try {
        ExcelToJson::Result converted = ExcelToJson().convert(bytes);
        if (!converted.status) throw ImportError(converted.status.message);
        setFileText(converted.text ? std::move(*converted.text) : std::string());
        if (fileText().empty()) return Status::success();

        SheetCardBuilder builder;
        if (!nlohmann::ordered_json::sax_parse(fileText(), &builder)) {
            throw ImportError(builder.error.empty() ? "The table text cannot be read"
                                                    : builder.error);
        }
        if (!builder.sheetFound) throw ImportError("The table text has no member \"Sheet1\"");
        if (!builder.sheetIsArray) throw ImportError("\"Sheet1\" of the table text is no array");
        setFileText(std::move(builder.cards));
        openVcfFile();
        return Status::success();
    } catch (const std::exception& e) {
        log::write(e.what());
        return Status::failure(e.what());
    }
}

}  // namespace qf
