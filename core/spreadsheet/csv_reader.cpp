/*
 * Turns CSV bytes into rows. The bytes are decoded to UTF-8 and the separator is chosen from the
 * first line. A state machine then splits the text into records, reusing one vector of field
 * strings from record to record. readRows runs that path end to end. It drops an Excel "sep="
 * line, numbers the records and turns their non-empty fields into text cells for a RowSink,
 * stopping early on overflow, a blank title line or a full sink. parse is the same splitter
 * collecting every record into a vector.
 */
#include "spreadsheet/csv_reader.h"

#include <array>
#include <limits>
#include <utility>

#include "text_encoding/text_decoding.h"

namespace qf {

std::optional<std::string> CsvReader::decodeText(std::string_view bytes) {
    // An encoding left undecided is a failure the user sees, rather than a guess that could
    // fill the cards with wrong characters.
    DecodedText decoded = decodeToUtf8(std::string(bytes));
    // Every decoding failure, whatever its cause, becomes none; readRows keeps the distinction
    // instead.
    if (!decoded.ok) return std::nullopt;
    return std::move(decoded.text);
}

char CsvReader::sniffSeparator(std::string_view text) {
    // The "sep=" line must be exactly one character after "sep=", then a line break or the end.
    // "sep=;\r\n" gives ';', while "sep=;x" falls back to counting.
    if (text.size() >= 5 && text.starts_with("sep=") &&
        (text.size() == 5 || text[5] == '\n' || text[5] == '\r')) {
        return text[4];
    }
    std::array<std::size_t, 3> counts{};
    constexpr std::array<char, 3> kSeparators = {',', ';', '\t'};
    bool quoted = false;
    for (const char c : text) {
        // A doubled quote inside a quoted field flips the state twice and leaves it unchanged, so
        // separators inside quotes are never counted.
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && (c == '\n' || c == '\r')) {
            // Only the first record, the title row, is counted; a line break inside quotes does
            // not end it.
            break;
        } else if (!quoted) {
            for (std::size_t i = 0; i < kSeparators.size(); ++i) {
                if (c == kSeparators[i]) ++counts[i];
            }
        }
    }
    std::size_t best = 0;
    for (std::size_t i = 1; i < counts.size(); ++i) {
        // The strict comparison keeps the earlier separator on a tie, so comma wins ties and wins
        // when nothing is counted. For example, "a;b,c;d" counts comma 1 and semicolon 2, giving
        // ';'.
        if (counts[i] > counts[best]) best = i;
    }
    return kSeparators[best];
}

Status CsvReader::parse(std::string_view text, char separator,
                        std::vector<std::vector<std::string>>& out) {
    // The vector is emptied first. On an unclosed quote it keeps the records read before the
    // failure.
    out.clear();
    return forEachRecord(text, separator, [&out](std::vector<std::string>& record) {
        out.push_back(std::move(record));
        return true;
    });
}

Status CsvReader::forEachRecord(std::string_view text, char separator,
                                const std::function<bool(std::vector<std::string>&)>& handle) {
    std::vector<std::string> record;
    std::size_t fields = 0;  // of record in use; the strings beyond are room kept for later
    std::size_t i = 0;
    const std::size_t n = text.size();
    const auto endOfLine = [&](std::size_t at) { return text[at] == '\n' || text[at] == '\r'; };
    const auto skipLineBreak = [&] {
        if (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
        ++i;
    };
    const auto nextField = [&]() -> std::string& {
        // The record vector only grows. Strings left from an earlier, wider record are cleared and
        // reused, which also resets those whose contents parse moved away.
        if (fields == record.size()) record.emplace_back();
        std::string& field = record[fields++];
        field.clear();
        return field;
    };
    const auto finish = [&] {
        // Shrinks the vector to this record's field count so the handler sees no stale fields, and
        // resets the count for the next record.
        record.resize(fields);
        fields = 0;
        return handle(record);
    };
    while (i < n) {
        // At the start of a field.
        std::string& field = nextField();
        if (text[i] == '"') {
            const std::size_t opened = i;
            ++i;
            for (;;) {
                if (i >= n) {
                    // The offset in the message is the byte offset of the opening quote within the
                    // decoded text.
                    return Status::failure("A quoted field is never closed (it opens at byte " +
                                           std::to_string(opened) + ")");
                }
                if (text[i] == '"') {
                    if (i + 1 < n && text[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                // Inside quotes every byte is taken, separators and line breaks included.
                field += text[i++];
            }
            // Anything between the closing quote and the separator is kept as it stands.
            while (i < n && text[i] != separator && !endOfLine(i)) field += text[i++];
        } else {
            const std::size_t start = i;
            while (i < n && text[i] != separator && !endOfLine(i)) ++i;
            field.assign(text.substr(start, i - start));
        }
        // Text ending right after a field leaves the loop with the record still open; the finish
        // after the loop hands it on.
        if (i >= n) break;
        if (text[i] == separator) {
            ++i;
            // For "a,b," the record becomes "a", "b" and "". Without this, the loop would end
            // before the last empty field is started.
            if (i == n) nextField();  // a separator at the very end: one more field
            continue;
        }
        skipLineBreak();
        // A false from the handler ends reading as a success, with the rest of the text unread.
        if (!finish()) return Status::success();
    }
    // This hands on a last record with no line break after it. When the text ends in a line break,
    // fields is 0 here and no empty record is made.
    if (fields > 0) finish();
    return Status::success();
}

void CsvReader::dropFormulaGuard(std::string& field) {
    // start is npos for a field made only of quotes, and 0 for a field that does not start with
    // one. Either way the field is left as it is.
    const std::size_t start = field.find_first_not_of('\'');
    if (start > 0 && start != std::string::npos &&
        std::string_view("=+-@\t\r").find(field[start]) != std::string_view::npos) {
        // Exactly one quote goes: "''=1" becomes "'=1", and "'abc" stays as it is.
        field.erase(0, 1);
    }
}

Status CsvReader::readRows(std::string_view bytes, xlsx::RowSink& sink, std::string_view encoding,
                           std::vector<std::string>* candidates) {
    DecodedText decoded = decodeToUtf8(std::string(bytes), encoding);
    if (!decoded.ok) {
        // Only an undecided encoding yields the fixed message and the candidates; other decoding
        // problems report their own message.
        if (decoded.problem != DecodeProblem::undecided) return Status::failure(decoded.message);
        if (candidates) *candidates = std::move(decoded.candidates);
        return Status::failure(std::string(kUnknownEncodingMessage));
    }
    std::string_view body = decoded.text;
    // The separator is sniffed before the "sep=" line is cut, because that line is what names it.
    const char separator = sniffSeparator(body);
    if (body.starts_with("sep=")) {
        const std::size_t end = body.find_first_of("\r\n");
        body = end == std::string_view::npos ? std::string_view() : body.substr(end);
        // The line break after "sep=X" is removed with the line, a CRLF as one break, so parsing
        // starts at the title row.
        if (body.starts_with("\r\n")) {
            body.remove_prefix(2);
        } else if (!body.empty()) {
            body.remove_prefix(1);
        }
    }
    std::vector<xlsx::SheetCell> cells;
    std::uint32_t number = 0;
    bool blankTitleLine = false;
    Status failure = Status::success();
    const Status parsed = forEachRecord(body, separator, [&](std::vector<std::string>& record) {
        // Checked before the increment so the row number cannot wrap to 0.
        if (number == std::numeric_limits<std::uint32_t>::max()) {
            failure = Status::failure("The file holds too many rows to number");
            return false;
        }
        ++number;
        cells.clear();
        // Fields past xlsx::kMaxColumns are dropped. Columns count from 1, and empty fields leave
        // gaps in the column numbers.
        for (std::size_t c = 0; c < record.size() && c < xlsx::kMaxColumns; ++c) {
            if (record[c].empty()) continue;
            xlsx::SheetCell cell;
            cell.row = number;
            cell.column = static_cast<std::uint32_t>(c + 1);
            cell.cell.kind = xlsx::CellKind::text;
            dropFormulaGuard(record[c]);
            cell.cell.text = std::move(record[c]);
            cells.push_back(std::move(cell));
        }
        if (cells.empty()) {
            // Blank lines cost nothing until a later line holds a value.
            if (number == 1) blankTitleLine = true;
            return true;
        }
        if (blankTitleLine) {
            failure = Status::failure(std::string(kBlankTitleLineMessage));
            return false;
        }
        sink.row(cells);
        // Returning false once the sink is full ends forEachRecord early, as a success.
        return !sink.full();
    });
    // A parse failure such as an unclosed quote comes first; otherwise the callback's failure, or
    // success.
    if (!parsed) return parsed;
    return failure;
}

}  // namespace qf
