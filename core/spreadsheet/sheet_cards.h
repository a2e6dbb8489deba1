// The import's cards, built straight from the rows of a sheet as the reader hands them on.
//
// Row 1 holds the titles (a sheet whose first row with a value is a later one has none). Every
// later row up to the last one with a value is a row of the grid, also when it holds no cell.
// A row fills a card field by field, one value per titled column that holds one, in column
// order; of columns titled alike the right-most with a value counts, at the place of the first
// one with a value. A row without such a value is an empty row: kept back, it makes a blank
// card only when a row with a value follows, so empty rows after the last one make no card;
// the limits are checked for them before any is made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "spreadsheet/import_card.h"
#include "spreadsheet/xlsx_reader.h"

namespace qf {

class SheetCards : public xlsx::RowSink {
  public:
    // The card texts never grow beyond this size.
    static constexpr std::size_t kMaxCardTextSize = std::size_t{512} << 20;
    // Nor are there more cards than the rows of a sheet under its title row, which a CSV
    // file could pass: so every import can be exported to a workbook again.
    static constexpr std::size_t kMaxCards = xlsx::kMaxRows - 1;

    // With building false the rows are only checked, as every sheet of a workbook is: each
    // title and text that would fill a field must be UTF-8, or the row throws the failure
    // of text that is no UTF-8. No card is made.
    explicit SheetCards(bool building, std::size_t maxCardTextSize = kMaxCardTextSize,
                        std::size_t maxCards = kMaxCards)
        : building_(building), maxCardTextSize_(maxCardTextSize), maxCards_(maxCards) {}

    void row(xlsx::SheetRow cells) override;
    void restart() override;
    // Once a limit is passed no more rows are taken.
    bool full() const override { return tooLarge_ || tooMany_; }

    // The cards' text, one card after the other.
    std::string& text() { return cards_; }
    std::size_t cardCount() const { return cardCount_; }
    // Empty rows after the last card: they made no card.
    std::size_t skippedEmptyRows() const { return pendingEmptyRows_; }
    // A value of the sheet stands under a title that fills a field.
    bool anyKnownTitle() const { return anyKnownTitle_; }
    // The titles of the sheet, in column order, each once; those that fill no field; and
    // those of them that hold a value in a row that made a card (their values were lost).
    std::vector<std::string> titles() const;
    std::vector<std::string> unknownTitles() const;
    std::vector<std::string> unusedTitles() const;
    // The cards would have passed the size limit: the ones after it were not made.
    bool tooLarge() const { return tooLarge_; }
    // There would have been more cards than the limit: the ones after it were not made.
    bool tooMany() const { return tooMany_; }

    // Hints how large the cards' text may grow, so that it is allocated once.
    void reserve(std::size_t bytes);

  private:
    struct Title {
        std::uint32_t column = 0;
        std::size_t slot = 0;
    };
    struct Slot {
        std::string title;
        ImportCard::Column column;
        bool utf8 = true;
        bool lost = false;      // an unknown title that held a value
        std::size_t place = 0;  // of its member in the row being read, or npos
    };
    struct Member {
        std::size_t slot = 0;
        const xlsx::Cell* cell = nullptr;
    };

    void readTitles(xlsx::SheetRow cells);
    void append(const ImportCard& card);

    bool building_;
    std::size_t maxCardTextSize_;
    std::size_t maxCards_;
    bool titlesRead_ = false;
    std::vector<Title> titles_;
    std::vector<Slot> slots_;
    std::unordered_map<std::string, std::size_t> slotOfTitle_;
    std::vector<Member> members_;  // of the row being read (scratch space)
    std::uint32_t nextRow_ = 2;
    ImportCard card_;
    ImportCard blank_;
    std::string number_;  // the text form of a number value (scratch space)

    std::string cards_;
    std::size_t cardCount_ = 0;
    std::size_t pendingEmptyRows_ = 0;
    bool anyKnownTitle_ = false;
    bool tooLarge_ = false;
    bool tooMany_ = false;
};

}  // namespace qf
