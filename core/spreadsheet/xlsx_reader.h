// A reader of zip-based Office Open XML workbooks (.xlsx), from a byte buffer in memory.
//
// The workbook lists its sheets by name in workbook order; a sheet is read on demand, as a
// sparse list of the cells that hold a value or row by row, so a sheet whose only cell is far
// away costs one cell, not a grid. Every failure is a Status with a message for the debug
// console. The small parts are read with pugixml, the sheets and shared strings are streamed.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "status.h"

namespace qf::xlsx {

// The message of the failure for a workbook without sheets.
inline constexpr std::string_view kDamagedFileMessage =
    "\nDamaged Excel file: Corrupted Excel file.\n";

// Limits of the format: a cell reference beyond them is a damaged file.
inline constexpr std::uint32_t kMaxRows = 1'048'576;
inline constexpr std::uint32_t kMaxColumns = 16'384;
// No part of a workbook is inflated beyond this size; a larger one is refused.
inline constexpr std::uint64_t kMaxPartSize = std::uint64_t{512} << 20;

enum class CellKind : std::uint8_t { empty, text, integer, real, boolean, formula };

struct Cell {
    CellKind kind = CellKind::empty;
    bool boolean = false;
    std::int64_t integer = 0;
    double real = 0;
    // The text of a text cell (dates and times as ISO 8601, errors as "#DIV/0!" ...) or the
    // formula of a formula cell, without its leading "=". A shared string is not copied:
    // sharedText points into the workbook, which must outlive the cell.
    std::string text;
    const std::string* sharedText = nullptr;

    const std::string& textValue() const { return sharedText ? *sharedText : text; }
};

// A cell that holds a value, at its 1-based row and column.
struct SheetCell {
    std::uint32_t row = 0;
    std::uint32_t column = 0;
    Cell cell;
};

// The cells of one row, in column order.
using SheetRow = std::span<const SheetCell>;

struct Sheet {
    // Only cells with a value, ordered by row and then by column, each position once.
    std::vector<SheetCell> cells;
};

// Receives a sheet's rows that hold a value, in row order.
class RowSink {
  public:
    virtual ~RowSink() = default;
    virtual void row(SheetRow cells) = 0;
    // Forget the rows received so far: they come again from the first.
    virtual void restart() = 0;
    // True once the sink takes no more rows: the reader stops there.
    virtual bool full() const { return false; }
};

class Workbook {
  public:
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    // Decodes a workbook. Fails when the bytes are not a zip container, when it has no entry
    // "xl/workbook.xml", when it has an entry "mimetype" (an OpenDocument file) or when the
    // workbook part cannot be read. The bytes must outlive the workbook. No part is inflated
    // beyond maxPartSize bytes.
    static Status open(std::string_view bytes, std::unique_ptr<Workbook>& out,
                       std::uint64_t maxPartSize = kMaxPartSize);

    // The sheet names in workbook order; the damaged-file error when there is none.
    Status sheetNames(std::vector<std::string>& out) const;

    // The inflated size of the sheet part at index as the zip container states it; 0 when
    // it states none or there is no such part.
    std::uint64_t sheetPartSize(std::size_t index) const;

    // The cells of the sheet at index (in sheetNames order). A sheet whose part is missing or
    // is no worksheet gives no cells.
    Status readSheet(std::size_t index, Sheet& out);
    // The same cells row by row, without holding the whole sheet (unless its rows are stored
    // out of order), until the sink is full. A failure thrown by the sink ends the reading
    // with that failure.
    Status readSheetRows(std::size_t index, RowSink& sink);

  private:
    struct Impl;
    explicit Workbook(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Text forms of values, as the import reads titles and numbers.
// A real in its shortest form that reads back as the same number, with ".0" when whole.
std::string realText(double value);
// A cell's value as text: a text or formula as it is, an integer in decimal, a real by
// realText, a boolean as "true" or "false"; empty for an empty cell.
std::string cellText(const Cell& cell);

}  // namespace qf::xlsx
