/*
 * Builds the table text, a JSON object with one member per sheet. convert opens the workbook, or
 * treats CSV bytes as one sheet, and hands each sheet a SheetWriter as its RowSink. SheetWriter
 * takes the first row as a Header and writes every later row as an object from _getRows. Sizes are
 * checked before text is appended, and any overflow is thrown as std::length_error. convert
 * catches that and reports the tooLarge problem, and reports other exceptions as damaged. A sheet
 * name that appears twice has its earlier array spliced out of the text and replaced.
 */
#include "spreadsheet/excel_to_json.h"

#include <exception>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "log.h"
#include "spreadsheet/csv_reader.h"
#include "spreadsheet/workbook_problem.h"

namespace qf {
namespace {

using xlsx::Cell;
using xlsx::CellKind;
using xlsx::SheetCell;
using xlsx::SheetRow;

// A text cell reading exactly "true" or "false" becomes a JSON boolean, so CSV cells with those
// words come out as booleans. A formula gives its text value, and an empty cell gives null.
nlohmann::ordered_json valueOf(const Cell& cell) {
    switch (cell.kind) {
        case CellKind::text:
            if (cell.textValue() == "true") return true;
            if (cell.textValue() == "false") return false;
            return cell.textValue();
        case CellKind::integer:
            return cell.integer;
        case CellKind::real:
            return cell.real;
        case CellKind::boolean:
            return cell.boolean;
        case CellKind::formula:
            return cell.textValue();
        case CellKind::empty:
            break;
    }
    return nullptr;
}

// The one sheet of a CSV file in the table text.
constexpr std::string_view kCsvSheetName = "Sheet1";

[[noreturn]] void tooLarge(std::size_t limit) {
    // convert maps this length_error to ImportProblem::tooLarge.
    throw std::length_error("The table text of this workbook would pass " + std::to_string(limit) +
                            " bytes");
}

}  // namespace

ExcelToJson::Header::Header(SheetRow keys) {
    for (const SheetCell& key : keys) {
        if (key.cell.kind == CellKind::empty) continue;
        // For a title seen before, emplace keeps its existing slot. Titles A, B, A in columns 1 to
        // 3 give slots 0, 1, 0, and two slot texts. The pointer to the map key stays valid because
        // unordered_map elements keep their addresses when the map rehashes.
        const auto [at, added] = slots_.emplace(titleText(key.cell), slotTexts_.size());
        if (added) slotTexts_.push_back(&at->first);
        titles_.push_back({key.column, at->second});
    }
    // Every place starts at npos. _getRows relies on this between rows and restores it after each
    // row.
    places_.assign(slotTexts_.size(), std::string::npos);
}

std::string ExcelToJson::titleText(const Cell& cell) {
    switch (cell.kind) {
        case CellKind::text:
        case CellKind::formula:
            return cell.textValue();
        case CellKind::integer:
            // For example, an integer cell holding 5 gives the title "5".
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

nlohmann::ordered_json ExcelToJson::_getRows(const Header& keys, SheetRow row) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    // Members are appended to the ordered map's list directly: its own insertion searches the
    // list, which would make wide rows quadratic. Header::places keeps the search linear.
    auto& members = static_cast<nlohmann::ordered_json::object_t::Container&>(
        object.get_ref<nlohmann::ordered_json::object_t&>());
    std::vector<std::size_t> used;
    std::size_t at = 0;
    // Walks the titles and the row's cells in step, relying on both being in ascending column
    // order. Cells in untitled columns are skipped.
    for (const Header::Title& title : keys.titles()) {
        while (at < row.size() && row[at].column < title.column) ++at;
        if (at == row.size()) break;
        if (row[at].column != title.column) continue;
        std::size_t& place = keys.places_[title.slot];
        // The first value for a slot appends a member and records its place; a later column of the
        // same title overwrites that member's value. With A in columns 1 and 3, a row holding x in
        // column 1 and y in column 3 gives {"A":"y"}.
        if (place == std::string::npos) {
            place = members.size();
            used.push_back(title.slot);
            members.emplace_back(keys.text(title), valueOf(row[at].cell));
        } else {
            members[place].second = valueOf(row[at].cell);
        }
    }
    // places_ is shared scratch across rows. Without this reset, the next row would write into
    // member places of this row's object.
    for (const std::size_t slot : used) keys.places_[slot] = std::string::npos;
    return object;
}

Status ExcelToJson::_getFile(std::optional<std::string_view> bytes,
                             std::unique_ptr<xlsx::Workbook>& out) {
    out.reset();
    if (!bytes) return Status::success();
    return xlsx::Workbook::open(*bytes, out);
}

Status ExcelToJson::_getTables(const xlsx::Workbook& workbook, std::vector<std::string>& out) {
    return workbook.sheetNames(out);
}

// Appends a sheet's JSON array of row objects to the table text as the rows arrive. Row 1
// holds the titles, also when it is empty; the grid runs from row 2 to the last row with a
// value, and rows without cells give empty objects.
class ExcelToJson::SheetWriter : public xlsx::RowSink {
  public:
    SheetWriter(std::string& out, std::size_t limit)
        : out_(out), start_(out.size()), limit_(limit) {
        // start_ marks where this sheet's array begins, so restart can cut the text back to it.
        out_ += '[';
    }

    void row(SheetRow cells) override {
        const std::uint32_t number = cells.front().row;
        if (!header_) {
            // Only a first row numbered 1 becomes the titles. Otherwise the header is empty and
            // that row is data, so every row object comes out as {}.
            header_.emplace(number == 1 ? cells : SheetRow());
            if (number == 1) return;
        }
        // Rows between two data rows are empty objects.
        if (number > nextRow_) {
            // With nextRow_ at 2 and row 5 arriving, rows 2, 3 and 4 are written as "{}". The 3
            // bytes per row cover the braces and a comma.
            const std::size_t empties = number - nextRow_;
            reserve(3 * empties);
            for (std::size_t i = 0; i < empties; ++i) append("{}");
        }
        // The bound is checked before the object is built and dumped, so an oversized row fails
        // without its text being made.
        reserve(sizeBound(cells));
        append(_getRows(*header_, cells).dump());
        nextRow_ = number + 1;
    }

    void restart() override {
        out_.resize(start_);
        out_ += '[';
        header_.reset();
        // Row 2 is the first data row, because row 1 holds the titles.
        nextRow_ = 2;
        first_ = true;
    }

    void finish() { out_ += ']'; }

  private:
    // A bound on the size of a row object's text (escaping writes at most six bytes for one),
    // checked before it is built, so that no row grows the text past its limit.
    std::size_t sizeBound(SheetRow cells) const {
        // Two bytes cover the braces. Each member adds six bytes for every byte of its key and
        // text value, plus a fixed 32 for the rest.
        std::size_t bound = 2;
        std::size_t at = 0;
        for (const Header::Title& title : header_->titles()) {
            while (at < cells.size() && cells[at].column < title.column) ++at;
            if (at == cells.size()) break;
            if (cells[at].column != title.column) continue;
            const xlsx::Cell& cell = cells[at].cell;
            const bool text = cell.kind == CellKind::text || cell.kind == CellKind::formula;
            bound += 6 * (header_->text(title).size() + (text ? cell.textValue().size() : 0)) + 32;
            // Throwing inside the loop stops a very wide row as soon as its bound passes the
            // limit.
            if (bound > limit_) tooLarge(limit_);
        }
        return bound;
    }

    void reserve(std::size_t adding) const {
        // Testing adding alone first keeps out_.size() + adding from wrapping around.
        if (adding > limit_ || out_.size() + adding > limit_) tooLarge(limit_);
    }

    void append(std::string_view object) {
        if (!first_) out_ += ',';
        first_ = false;
        out_ += object;
    }

    std::string& out_;
    std::size_t start_;
    std::size_t limit_;
    std::optional<Header> header_;
    std::uint32_t nextRow_ = 2;
    bool first_ = true;
};

ExcelToJson::Result ExcelToJson::convert(std::optional<std::string_view> bytes, Format format) {
    try {
        // With no bytes there is no table text, and that counts as success.
        if (!bytes) return {Status::success(), std::nullopt};
        std::unique_ptr<xlsx::Workbook> workbook;
        std::vector<std::string> names;
        if (format == Format::csv) {
            // For CSV, workbook stays null; the loop below tests it to read through CsvReader
            // instead.
            names.emplace_back(kCsvSheetName);
        } else {
            if (Status status = _getFile(bytes, workbook); !status) {
                // The user-facing reason is worked out from the bytes as well as the failure
                // status.
                const ImportProblem why = workbookOpenProblem(*bytes, status);
                return {std::move(status), {}, why};
            }
            if (Status status = _getTables(*workbook, names); !status) {
                return {std::move(status), {}, ImportProblem::noSheet};
            }
        }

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
                // A name seen before keeps its first member's slot, and its rows are written into
                // the separate string replaced.
                const auto [at, added] = memberOfName.emplace(names[index], members.size());
                std::string replaced;
                std::string* out = &replaced;
                if (added) {
                    if (!members.empty()) text += ',';
                    // The name is written through the JSON library so that quotes and control
                    // characters in it are escaped.
                    text += nlohmann::ordered_json(names[index]).dump();
                    text += ':';
                    // The offset is taken after the colon, where the sheet's array will start.
                    members.push_back({text.size(), 0});
                    out = &text;
                }
                // Each writer checks against the whole limit. For a new member, out is the full
                // text, so the check covers everything written; for a repeated name only replaced
                // is checked, hence the test further down.
                SheetWriter writer(*out, maxTableTextSize_);
                Status status = workbook ? workbook->readSheetRows(index, writer)
                                         : CsvReader::readRows(*bytes, writer);
                if (!status) {
                    log::write(status.message);
                    const ImportProblem why = sheetReadProblem(status);
                    return {std::move(status), {}, why};
                }
                writer.finish();
                Member& member = members[at->second];
                if (added) {
                    member.size = text.size() - member.offset;
                } else {
                    // For example, text of 100 bytes whose old member takes 20 would grow to 110
                    // with a 30-byte replacement.
                    if (text.size() - member.size + replaced.size() > maxTableTextSize_) {
                        tooLarge(maxTableTextSize_);
                    }
                    text.replace(member.offset, member.size, replaced);
                    // Members after the spliced one move by the difference in size. Their offsets
                    // lie beyond the old member, so the unsigned sum cannot go below zero.
                    for (std::size_t later = at->second + 1; later < members.size(); ++later) {
                        members[later].offset =
                            members[later].offset + replaced.size() - member.size;
                    }
                    member.size = replaced.size();
                }
            } catch (const std::exception& e) {
                // The exception is written to the log, then rethrown so the outer handlers can
                // pick the problem.
                log::write(e.what());
                throw;
            }
        }
        text += '}';
        return {Status::success(), std::move(text)};
    } catch (const std::length_error& e) {
        // This catches the limit's own length_error, and any length_error thrown by the standard
        // library.
        return {Status::failure(e.what()), {}, ImportProblem::tooLarge};
    } catch (const std::exception& e) {
        return {Status::failure(e.what()), {}, ImportProblem::damaged};
    }
}

}  // namespace qf
