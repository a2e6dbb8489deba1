// The spreadsheet import: the rows of the workbook's "Sheet1" (or of its first sheet when it
// has none of that name), or of a CSV file, become vCard 2.1 cards.
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/my_home_page_state.h"
#include "log.h"
#include "spreadsheet/excel_to_json.h"
#include "spreadsheet/import_card.h"
#include "spreadsheet/xlsx_reader.h"

namespace qf {
namespace {

constexpr std::string_view kImportedSheet = "Sheet1";

struct ImportError : std::runtime_error {
    ImportError(ImportProblem problem, const std::string& message)
        : std::runtime_error(message), problem(problem) {}
    ImportProblem problem;
};

// The card texts never grow beyond this size.
constexpr std::size_t kMaxCardTextSize = std::size_t{512} << 20;

[[noreturn]] void tooLarge() {
    throw ImportError(ImportProblem::tooLarge, "The cards of this workbook would pass " +
                                                   std::to_string(kMaxCardTextSize >> 20) + " MiB");
}

// Reads the table text as a stream of JSON events and builds the cards of the member
// "Sheet1", or of the first member when there is none of that name, row by row, so that no
// document of the whole table is held in memory. Each row fills a card field by field; rows
// without a value under a titled column after the last row with one make no card.
class SheetCardBuilder : public nlohmann::json_sax<nlohmann::ordered_json> {
  public:
    std::string cards;
    std::size_t cardCount = 0;
    std::size_t pendingEmptyRows = 0;  // empty row objects since the last card with values
    bool anyKnownTitle = false;        // a value of the sheet has filled a field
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
            card_.clear();
            members_ = 0;
        } else if (depth_ > 0 && !startNested()) {
            return false;
        }
        ++depth_;
        return true;
    }

    bool end_object() override {
        --depth_;
        if (inSheetArray()) {
            if (members_ == 0) {
                // Kept back: it makes a card only when a row with values follows.
                ++pendingEmptyRows;
            } else {
                for (; pendingEmptyRows > 0; --pendingEmptyRows) append(ImportCard());
                append(card_);
            }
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
            // The sheet named "Sheet1" counts (of a member given twice the last one, as when
            // the text is decoded whole); until it comes, the first member does.
            const bool first = !anyMember_;
            anyMember_ = true;
            inSheetMember_ = name == kImportedSheet || (first && !sheetFound);
            if (inSheetMember_) {
                sheetFound = name == kImportedSheet;
                sheetIsArray = false;
                cards.clear();
                cardCount = 0;
                pendingEmptyRows = 0;
                anyKnownTitle = false;
            }
        } else if (inRowObject()) {
            // Titles come again in every row, mostly at the same places: the field of each
            // place is kept and found again without matching the title anew.
            // (A new place starts as the empty title, which fills no field, as it should.)
            if (members_ == fields_.size()) fields_.emplace_back();
            auto& [title, field] = fields_[members_];
            if (title != name) {
                title = name;
                field = ImportCard::fieldOfTitle(name);
            }
            field_ = field;
            if (field != ImportCard::Field::none) anyKnownTitle = true;
            ++members_;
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

    // Nested values only matter inside the imported sheet, where rows are flat objects.
    bool startNested() {
        if (!inSheetMember_ || depth_ < 2) return true;
        if (!sheetIsArray) return true;
        error = "A row of the sheet is not an object of plain values";
        return false;
    }

    bool scalar(std::string_view text) {
        if (inRowObject()) {
            card_.add(field_, text);
        } else if (inSheetArray()) {
            error = "A row of the sheet is not an object";
            return false;
        } else if (depth_ == 1) {
            inSheetMember_ = false;
        }
        return true;
    }

    void append(const ImportCard& card) {
        if (card.textSize() > kMaxCardTextSize - cards.size()) tooLarge();
        card.appendTo(cards);
        ++cardCount;
    }

    int depth_ = 0;
    bool inSheetMember_ = false;
    bool anyMember_ = false;
    std::size_t members_ = 0;  // of the row object being read
    std::vector<std::pair<std::string, ImportCard::Field>> fields_;
    ImportCard::Field field_ = ImportCard::Field::none;
    ImportCard card_;
};

}  // namespace

ImportResult MyHomePageState::openExcel(std::optional<std::string_view> bytes,
                                        std::string_view fileName) {
    std::string cardText;
    ImportResult result = importCards(bytes, fileName, cardText);
    // Only a successful import touches the document.
    if (result && result.cards > 0) openCardText(std::move(cardText));
    return result;
}

void MyHomePageState::openCardText(std::string cardText) {
    setFileText(std::move(cardText));
    openVcfFile();
}

ImportResult MyHomePageState::importCards(std::optional<std::string_view> bytes,
                                          std::string_view fileName, std::string& cardText) {
    cardText.clear();
    try {
        // A file named as CSV is read as comma-separated text, unless it is a workbook after
        // all: a zip-based one, or an old binary one, which the workbook reader names.
        const bool csv = fileName.find(".csv") != std::string_view::npos && bytes &&
                         !bytes->starts_with("PK\x03\x04") &&
                         !bytes->starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
        ExcelToJson::Result converted = ExcelToJson().convert(
            bytes, csv ? ExcelToJson::Format::csv : ExcelToJson::Format::workbook);
        if (!converted.status) throw ImportError(converted.problem, converted.status.message);
        // Nothing chosen: nothing changes.
        if (!converted.text || converted.text->empty()) return {};

        SheetCardBuilder builder;
        if (!nlohmann::ordered_json::sax_parse(*converted.text, &builder)) {
            throw ImportError(ImportProblem::damaged, builder.error.empty()
                                                          ? "The table text cannot be read"
                                                          : builder.error);
        }
        if (!builder.sheetIsArray) {
            throw ImportError(ImportProblem::noSheet, "The table text holds no sheet of rows");
        }
        if (builder.cardCount == 0) {
            throw ImportError(ImportProblem::noRows,
                              "The sheet has no row with a value under its titles");
        }
        // Every card would be blank and every value lost.
        if (!builder.anyKnownTitle) {
            throw ImportError(ImportProblem::noKnownTitles,
                              "No title of the sheet names a name, a telephone or a note");
        }
        ImportResult result;
        result.cards = builder.cardCount;
        result.skippedEmptyRows = builder.pendingEmptyRows;
        cardText = std::move(builder.cards);
        return result;
    } catch (const ImportError& e) {
        log::write(e.what());
        return ImportResult::failure(e.problem, e.what());
    } catch (const std::exception& e) {
        log::write(e.what());
        return ImportResult::failure(ImportProblem::damaged, e.what());
    }
}

}  // namespace qf
