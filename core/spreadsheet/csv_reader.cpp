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
    if (!decoded.ok) return std::nullopt;
    return std::move(decoded.text);
}

char CsvReader::sniffSeparator(std::string_view text) {
    if (text.size() >= 5 && text.starts_with("sep=") &&
        (text.size() == 5 || text[5] == '\n' || text[5] == '\r')) {
        return text[4];
    }
    std::array<std::size_t, 3> counts{};
    constexpr std::array<char, 3> kSeparators = {',', ';', '\t'};
    bool quoted = false;
    for (const char c : text) {
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && (c == '\n' || c == '\r')) {
            break;
        } else if (!quoted) {
            for (std::size_t i = 0; i < kSeparators.size(); ++i) {
                if (c == kSeparators[i]) ++counts[i];
            }
        }
    }
    std::size_t best = 0;
    for (std::size_t i = 1; i < counts.size(); ++i) {
        if (counts[i] > counts[best]) best = i;
    }
    return kSeparators[best];
}

Status CsvReader::parse(std::string_view text, char separator,
                        std::vector<std::vector<std::string>>& out) {
    out.clear();
    std::vector<std::string> record;
    std::string field;
    std::size_t i = 0;
    const std::size_t n = text.size();
    const auto endOfLine = [&](std::size_t at) { return text[at] == '\n' || text[at] == '\r'; };
    const auto skipLineBreak = [&] {
        if (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
        ++i;
    };
    while (i < n) {
        // At the start of a field.
        field.clear();
        if (text[i] == '"') {
            const std::size_t opened = i;
            ++i;
            for (;;) {
                if (i >= n) {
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
                field += text[i++];
            }
            // Anything between the closing quote and the separator is kept as it stands.
            while (i < n && text[i] != separator && !endOfLine(i)) field += text[i++];
        } else {
            while (i < n && text[i] != separator && !endOfLine(i)) field += text[i++];
        }
        record.push_back(field);
        if (i >= n) break;
        if (text[i] == separator) {
            ++i;
            if (i == n) record.emplace_back();  // a separator at the very end: one more field
            continue;
        }
        skipLineBreak();
        out.push_back(std::move(record));
        record.clear();
    }
    if (!record.empty()) out.push_back(std::move(record));
    return Status::success();
}

Status CsvReader::readRows(std::string_view bytes, xlsx::RowSink& sink) {
    const std::optional<std::string> text = decodeText(bytes);
    if (!text) return Status::failure(std::string(kUnknownEncodingMessage));
    std::string_view body = *text;
    const char separator = sniffSeparator(body);
    if (body.starts_with("sep=")) {
        const std::size_t end = body.find_first_of("\r\n");
        body = end == std::string_view::npos ? std::string_view() : body.substr(end);
        if (body.starts_with("\r\n")) {
            body.remove_prefix(2);
        } else if (!body.empty()) {
            body.remove_prefix(1);
        }
    }
    std::vector<std::vector<std::string>> records;
    if (Status status = parse(body, separator, records); !status) return status;
    if (records.size() >= std::numeric_limits<std::uint32_t>::max()) {
        return Status::failure("The file holds too many rows to number");
    }
    std::vector<xlsx::SheetCell> cells;
    for (std::size_t r = 0; r < records.size(); ++r) {
        cells.clear();
        std::vector<std::string>& record = records[r];
        for (std::size_t c = 0; c < record.size() && c < xlsx::kMaxColumns; ++c) {
            if (record[c].empty()) continue;
            xlsx::SheetCell cell;
            cell.row = static_cast<std::uint32_t>(r + 1);
            cell.column = static_cast<std::uint32_t>(c + 1);
            cell.cell.kind = xlsx::CellKind::text;
            cell.cell.text = std::move(record[c]);
            cells.push_back(std::move(cell));
        }
        if (!cells.empty()) sink.row(cells);
    }
    return Status::success();
}

}  // namespace qf
