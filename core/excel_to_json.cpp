/*
 * Converts the bytes of an xlsx workbook into one JSON text: an object with a member per sheet
 * name, each an array holding one object per row from row 2 on, keyed by the titles in row 1.
 * convert opens the workbook through _getFile, lists its sheets with _getTables, and has
 * appendSheetRows build each sheet's array. appendSheetRows builds a Header from row 1 once and
 * hands every later row to _getRows. The Header's places vector is scratch state shared by those
 * calls and is all npos between rows. Exceptions become failure statuses.
 */
#include "excel_to_json.h"

#include <exception>
#include <unordered_map>
#include <utility>

#include "log.h"

namespace qf {
namespace {

using xlsx::Cell;
using xlsx::CellKind;
using xlsx::SheetCell;
using xlsx::SheetRow;

// A cell's JSON value: the texts "true" and "false" become booleans, a formula gives its text and
// an empty cell gives null; other text and numbers stay as they are.
nlohmann::ordered_json valueOf(const Cell& cell) {
    switch (cell.kind) {
        case CellKind::text:
            if (cell.text == "true") return true;
            if (cell.text == "false") return false;
            return cell.text;
        case CellKind::integer:
            return cell.integer;
        case CellKind::real:
            return cell.real;
        case CellKind::boolean:
            return cell.boolean;
        case CellKind::formula:
            return cell.text;
        case CellKind::empty:
            break;
    }
    return nullptr;
}

// The cells of the row that starts at begin: up to the first cell of a later row.
std::size_t rowEnd(const std::vector<SheetCell>& cells, std::size_t begin) {
    std::size_t end = begin;
    while (end < cells.size() && cells[end].row == cells[begin].row) ++end;
    return end;
}

}  // namespace

// Gives each distinct title text a slot in first-seen order, so a title repeated over several
// columns shares one: titles "A", "B", "A" in columns 1 to 3 get slots 0, 1, 0 and slotCount 2.
// Empty title cells are skipped, so their columns give no member.
ExcelToJson::Header::Header(SheetRow keys) {
    std::unordered_map<std::string, std::size_t> slots;
    for (const SheetCell& key : keys) {
        if (key.cell.kind == CellKind::empty) continue;
        std::string text = titleText(key.cell);
        const auto [at, added] = slots.emplace(text, slotCount);
        if (added) ++slotCount;
        titles.push_back({key.column, at->second, std::move(text)});
    }
    // For each slot, places holds the index of the member the current row has already given it, or
    // npos while there is none.
    places.assign(slotCount, std::string::npos);
}

// The text a title cell is keyed by; numbers and booleans are written out, so a title cell holding
// 7 keys "7".
std::string ExcelToJson::titleText(const Cell& cell) {
    switch (cell.kind) {
        case CellKind::text:
        case CellKind::formula:
            return cell.text;
        case CellKind::integer:
            return std::to_string(cell.integer);
        case CellKind::real:
            return xlsx::realText(cell.real);
        case CellKind::boolean:
            return cell.boolean ? "true" : "false";
        case CellKind::empty:
            break;
    }
    return {};
}

// Walks the titles and the row's cells together. The cursor only moves forward, so both must come
// in ascending column order, and a cell in a column without a title is passed over. A repeated
// title keeps the place of its first member and takes the value of its last column: titles A, B, A
// over cells x, y, z give {"A": z, "B": y}.
nlohmann::ordered_json ExcelToJson::_getRows(const Header& keys, SheetRow row) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    // Members are appended to the ordered map's list directly: its own insertion searches the
    // list, which would make wide rows quadratic. Header::places keeps the search linear.
    auto& members = static_cast<nlohmann::ordered_json::object_t::Container&>(
        object.get_ref<nlohmann::ordered_json::object_t&>());
    std::vector<std::size_t> used;
    std::size_t at = 0;
    for (const Header::Title& title : keys.titles) {
        while (at < row.size() && row[at].column < title.column) ++at;
        // Once the row's cells are used up, no later title can match.
        if (at == row.size()) break;
        if (row[at].column != title.column) continue;
        std::size_t& place = keys.places[title.slot];
        if (place == std::string::npos) {
            place = members.size();
            used.push_back(title.slot);
            members.emplace_back(title.text, valueOf(row[at].cell));
        } else {
            members[place].second = valueOf(row[at].cell);
        }
    }
    // Resets only the slots this row set, so places is all npos again for the next row without
    // clearing the whole vector.
    for (const std::size_t slot : used) keys.places[slot] = std::string::npos;
    return object;
}

// Absent bytes are not a failure: out stays empty, and convert then returns no text.
Status ExcelToJson::_getFile(std::optional<std::string_view> bytes,
                             std::unique_ptr<xlsx::Workbook>& out) {
    out.reset();
    if (!bytes) return Status::success();
    return xlsx::Workbook::open(*bytes, out);
}

Status ExcelToJson::_getTables(const xlsx::Workbook& workbook, std::vector<std::string>& out) {
    return workbook.sheetNames(out);
}

void ExcelToJson::appendSheetRows(const xlsx::Sheet& sheet, std::string& out) {
    const std::vector<SheetCell>& cells = sheet.cells;
    out += '[';
    // Row 1 holds the titles, also when it is empty; the grid is walked row by row from row
    // 2 to the last row with a value, and rows without cells give empty objects.
    const std::size_t headerEnd = !cells.empty() && cells.front().row == 1 ? rowEnd(cells, 0) : 0;
    const Header header(SheetRow(cells.data(), headerEnd));
    std::size_t next = headerEnd;
    std::uint32_t rowNumber = 2;
    bool first = true;
    while (next < cells.size()) {
        const std::uint32_t row = cells[next].row;
        // Each row skipped between cells gets an empty object: with cells in rows 1, 2 and 5 the
        // array is [row 2, {}, {}, row 5].
        for (; rowNumber < row; ++rowNumber) {
            out += first ? "{}" : ",{}";
            first = false;
        }
        const std::size_t end = rowEnd(cells, next);
        if (!first) out += ',';
        first = false;
        out += _getRows(header, SheetRow(cells.data() + next, end - next)).dump();
        next = end;
        rowNumber = row + 1;
    }
    out += ']';
}

ExcelToJson::Result ExcelToJson::convert(std::optional<std::string_view> bytes) {
    try {
        std::unique_ptr<xlsx::Workbook> workbook;
        if (Status status = _getFile(bytes, workbook); !status) return {std::move(status), {}};
        // Only absent bytes reach this line; a workbook without sheets gives the text "{}".
        if (!workbook) return {Status::success(), std::nullopt};
        std::vector<std::string> names;
        if (Status status = _getTables(*workbook, names); !status) return {std::move(status), {}};

        // Each sheet's member is appended in turn. A name given twice keeps the place of its
        // first member and takes the rows of its last sheet, as setting a member of an object
        // does; that rare case splices the text.
        struct Member {
            std::size_t offset = 0;  // of the member's array in text
            std::size_t size = 0;
        };
        std::vector<Member> members;
        std::unordered_map<std::string, std::size_t> memberOfName;
        std::string text = "{";
        for (std::size_t index = 0; index < names.size(); ++index) {
            try {
                xlsx::Sheet sheet;
                if (Status status = workbook->readSheet(index, sheet); !status) {
                    log::write(status.message);
                    return {std::move(status), {}};
                }
                const auto [at, added] = memberOfName.emplace(names[index], members.size());
                if (added) {
                    if (!members.empty()) text += ',';
                    // The name is written through the JSON library so that quotes and control
                    // characters in a sheet name are escaped.
                    text += nlohmann::ordered_json(names[index]).dump();
                    text += ':';
                    Member member{text.size(), 0};
                    appendSheetRows(sheet, text);
                    member.size = text.size() - member.offset;
                    members.push_back(member);
                } else {
                    std::string rows;
                    appendSheetRows(sheet, rows);
                    Member& member = members[at->second];
                    // The new array replaces the old one in place, and each later member's offset
                    // moves by the difference in length: a 4-character array replaced by a
                    // 10-character one moves later offsets by 6. The unsigned sum wraps back to
                    // the right value when the array shrinks.
                    text.replace(member.offset, member.size, rows);
                    for (std::size_t later = at->second + 1; later < members.size(); ++later) {
                        members[later].offset = members[later].offset + rows.size() - member.size;
                    }
                    member.size = rows.size();
                }
            } catch (const std::exception& e) {
                // A failure while reading a sheet is logged here and passed on to the outer
                // handler, which turns it into a failed status.
                log::write(e.what());
                throw;
            }
        }
        text += '}';
        return {Status::success(), std::move(text)};
    } catch (const std::exception& e) {
        return {Status::failure(e.what()), {}};
    }
}

}  // namespace qf
