/*
 * Turns the rows handed on by the sheet reader into import cards. A first row numbered 1 gives the
 * titles: each distinct title gets one slot (its column mapping, whether it is UTF-8, whether it
 * lost a value), and titles_ ties every titled column to its slot. Each later row is matched
 * against titles_ into members_, at most one per slot. Rows without members and gaps in the row
 * numbers become pending empty rows, made into blank cards only before a row with members. Once a
 * limit is passed, full() tells the reader to stop.
 */
#include "spreadsheet/sheet_cards.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <stdexcept>

#include "text_encoding/utf8.h"

namespace qf {
namespace {

using xlsx::Cell;
using xlsx::CellKind;
using xlsx::SheetCell;
using xlsx::SheetRow;

// A slot's place holds this between rows; row() resets every place it set.
constexpr std::size_t kNoPlace = static_cast<std::size_t>(-1);

// Throws the failure of a text that is no UTF-8.
[[noreturn]] void notUtf8(const std::string& text) {
    throw std::runtime_error("A text of the sheet is no UTF-8: " + invalidUtf8Message(text));
}

}  // namespace

void SheetCards::readTitles(SheetRow cells) {
    for (const SheetCell& cell : cells) {
        if (cell.cell.kind == CellKind::empty) continue;
        std::string title = xlsx::cellText(cell.cell);
        // A repeated title reuses its slot, so duplicates share one slot while each column keeps
        // its own entry in titles_.
        const auto [at, added] = slotOfTitle_.emplace(title, slots_.size());
        if (added) {
            Slot slot;
            slot.column = ImportCard::columnOfTitle(title);
            slot.utf8 = isValidUtf8(title);
            slot.title = std::move(title);
            slot.place = kNoPlace;
            slots_.push_back(std::move(slot));
        }
        titles_.push_back({cell.column, at->second});
    }
}

void SheetCards::row(SheetRow cells) {
    // row() takes cells to hold at least one cell; the first one's row is the row's number.
    const std::uint32_t number = cells.front().row;
    if (!titlesRead_) {
        titlesRead_ = true;
        // If the first row is a later one there are no titles: titles_ stays empty and that row,
        // like every other, counts as empty.
        if (number == 1) {
            readTitles(cells);
            return;
        }
    }
    // Rows between two rows with cells are empty rows.
    if (number > nextRow_) pendingEmptyRows_ += number - nextRow_;
    nextRow_ = number + 1;

    // The members of the row: a value per title, in the order described above.
    members_.clear();
    std::size_t at = 0;
    for (const Title& title : titles_) {
        while (at < cells.size() && cells[at].column < title.column) ++at;
        if (at == cells.size()) break;
        if (cells[at].column != title.column) continue;
        std::size_t& place = slots_[title.slot].place;
        // The first column of a title that holds a value claims the member's place, and a later
        // column with that title overwrites its cell: titles Name at A and C, both with values,
        // give one member with C's cell.
        if (place == kNoPlace) {
            place = members_.size();
            members_.push_back({title.slot, &cells[at].cell});
        } else {
            members_[place].cell = &cells[at].cell;
        }
    }
    for (const Member& member : members_) slots_[member.slot].place = kNoPlace;
    if (members_.empty()) {
        ++pendingEmptyRows_;
        return;
    }

    card_.clear();
    for (const Member& member : members_) {
        const Slot& slot = slots_[member.slot];
        // Titles are checked only for rows with members, so an invalid title over empty columns
        // never throws.
        if (!slot.utf8) notUtf8(slot.title);
        const Cell& cell = *member.cell;
        if (ImportCard::fills(slot.column.field)) anyKnownTitle_ = true;
        if (slot.column.field == ImportCard::Field::none) slots_[member.slot].lost = true;
        std::string_view value;
        switch (cell.kind) {
            case CellKind::text:
            case CellKind::formula:
                value = cell.textValue();
                // Text is checked in checking mode too, so a sheet that only checks throws the
                // same failure.
                if (!isValidUtf8(value)) notUtf8(cell.textValue());
                break;
            case CellKind::integer: {
                char digits[24];
                const auto written = std::to_chars(digits, digits + sizeof digits, cell.integer);
                // value views number_, which keeps the digits alive past the switch.
                number_.assign(digits, written.ptr);
                value = number_;
                break;
            }
            case CellKind::real:
                number_ = xlsx::realText(cell.real);
                value = number_;
                break;
            case CellKind::boolean:
                value = cell.boolean ? "true" : "false";
                break;
            case CellKind::empty:
                value = "null";
                break;
        }
        if (building_) card_.add(slot.column, value);
    }
    // In checking mode, or once a limit is passed, no card is made; the row was still checked and
    // counted.
    if (!building_ || full()) return;
    // The empty rows before this one become blank cards: the limits are checked for all of
    // them at once, before any is made.
    if (pendingEmptyRows_ >= maxCards_ - std::min(maxCards_, cardCount_)) {
        tooMany_ = true;
        return;
    }
    if (pendingEmptyRows_ > 0 &&
        pendingEmptyRows_ > (maxCardTextSize_ - cards_.size()) / blank_.textSize()) {
        tooLarge_ = true;
        return;
    }
    for (; pendingEmptyRows_ > 0 && !tooLarge_; --pendingEmptyRows_) append(blank_);
    // This card can still pass the size limit; append() then sets tooLarge_ itself.
    append(card_);
}

void SheetCards::append(const ImportCard& card) {
    // Compared against the room left rather than as a sum, so it cannot overflow; a card that does
    // not fit is not made.
    if (card.textSize() > maxCardTextSize_ - cards_.size()) {
        tooLarge_ = true;
        return;
    }
    card.appendTo(cards_);
    ++cardCount_;
}

std::vector<std::string> SheetCards::titles() const {
    std::vector<std::string> out;
    // Slots are in the order titles first appear in the title row.
    for (const Slot& slot : slots_) out.push_back(slot.title);
    return out;
}

std::vector<std::string> SheetCards::unknownTitles() const {
    std::vector<std::string> out;
    for (const Slot& slot : slots_) {
        if (slot.column.field == ImportCard::Field::none) out.push_back(slot.title);
    }
    return out;
}

std::vector<std::string> SheetCards::unusedTitles() const {
    std::vector<std::string> out;
    for (const Slot& slot : slots_) {
        if (slot.lost) out.push_back(slot.title);
    }
    return out;
}

void SheetCards::reserve(std::size_t bytes) { cards_.reserve(bytes); }

void SheetCards::restart() {
    titlesRead_ = false;
    titles_.clear();
    slots_.clear();
    slotOfTitle_.clear();
    // Back to the state before any row; building_, the limits and the scratch members stay.
    nextRow_ = 2;
    cards_.clear();
    cardCount_ = 0;
    pendingEmptyRows_ = 0;
    anyKnownTitle_ = false;
    tooLarge_ = false;
    tooMany_ = false;
}

}  // namespace qf
