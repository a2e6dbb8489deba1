// Turns a workbook into the table text: one compact JSON object with a member per sheet, in
// workbook order, each an array with one object per data row, keyed by the titles of the
// sheet's first row.
//
// The import no longer goes through this text: it builds the cards straight from the rows
// (spreadsheet/sheet_cards.h), by the same rules of titles, columns titled alike and empty
// rows that this text keeps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "spreadsheet/import_result.h"
#include "spreadsheet/xlsx_reader.h"
#include "status.h"

namespace qf {

class ExcelToJson {
  public:
    struct Result {
        Status status;
        // The table text; none when there was nothing to read.
        std::optional<std::string> text;
        // Why the conversion failed, for the user.
        ImportProblem problem = ImportProblem::none;
    };

    // The format of the bytes: a zip-based workbook, or comma-separated text, which becomes
    // a table text with one sheet, "Sheet1", whose every value is a text.
    enum class Format { workbook, csv };

    // The table text never grows beyond this size; a workbook that would pass it fails.
    static constexpr std::size_t kMaxTableTextSize = std::size_t{512} << 20;

    explicit ExcelToJson(std::size_t maxTableTextSize = kMaxTableTextSize)
        : maxTableTextSize_(maxTableTextSize) {}

    // The titles of a sheet's first row: one entry per column whose header cell holds a
    // value, in column order. Columns titled alike share a slot, which holds the title once.
    class Header {
      public:
        struct Title {
            std::uint32_t column = 0;
            std::size_t slot = 0;
        };

        explicit Header(xlsx::SheetRow keys);
        Header(const Header&) = delete;
        Header& operator=(const Header&) = delete;

        const std::vector<Title>& titles() const { return titles_; }
        const std::string& text(const Title& title) const { return *slotTexts_[title.slot]; }

      private:
        friend class ExcelToJson;
        std::vector<Title> titles_;
        std::unordered_map<std::string, std::size_t> slots_;
        std::vector<const std::string*> slotTexts_;  // the keys of slots_, by slot
        // Per slot, the place of its member in the row object being built (scratch space).
        mutable std::vector<std::size_t> places_;
    };

    // Converts the workbook in bytes; none when no bytes are given. Fails when the bytes are
    // no readable workbook, when it has no sheets, or when a sheet cannot be read (that last
    // failure is also written to the debug log).
    Result convert(std::optional<std::string_view> bytes, Format format = Format::workbook);

    // The text form of a header cell's value.
    static std::string titleText(const xlsx::Cell& cell);

    // The row object for one data row: a member per titled column with a value, in column
    // order; of columns titled alike the right-most with a value wins, at the place of the
    // first one with a value.
    static nlohmann::ordered_json _getRows(const Header& keys, xlsx::SheetRow row);

  private:
    static Status _getFile(std::optional<std::string_view> bytes,
                           std::unique_ptr<xlsx::Workbook>& out);
    static Status _getTables(const xlsx::Workbook& workbook, std::vector<std::string>& out);
    class SheetWriter;

    std::size_t maxTableTextSize_;
};

}  // namespace qf
