#include "spreadsheet/csv_reader.h"

#include <iconv.h>
#include <uchardet/uchardet.h>

#include <array>
#include <cerrno>
#include <limits>
#include <memory>

#include "platform/file_io.h"

namespace qf {
namespace {

// Converts bytes from the named encoding to UTF-8 with iconv; none when the bytes are not
// valid in that encoding.
std::optional<std::string> convert(std::string_view bytes, const char* encoding) {
    iconv_t cd = iconv_open("UTF-8", encoding);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out(bytes.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    std::size_t written = 0;
    bool ok = true;
    while (inLeft > 0) {
        char* outAt = out.data() + written;
        std::size_t outLeft = out.size() - written;
        const std::size_t done = iconv(cd, &in, &inLeft, &outAt, &outLeft);
        written = out.size() - outLeft;
        if (done != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        ok = false;  // EILSEQ or EINVAL: not this encoding
        break;
    }
    iconv_close(cd);
    if (!ok) return std::nullopt;
    out.resize(written);
    return out;
}

// UTF-16 without a byte-order mark shows itself by its zero bytes: the high bytes of the
// ASCII characters (separators, digits, line breaks) stand at odd places in little-endian
// text and at even places in big-endian text.
const char* utf16WithoutMark(std::string_view bytes) {
    if (bytes.size() < 2 || bytes.size() % 2 != 0) return nullptr;
    std::size_t evenZeros = 0, oddZeros = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\0') ++(i % 2 == 0 ? evenZeros : oddZeros);
    }
    const std::size_t units = bytes.size() / 2;
    if (oddZeros * 4 >= units && evenZeros * 4 < oddZeros) return "UTF-16LE";
    if (evenZeros * 4 >= units && oddZeros * 4 < evenZeros) return "UTF-16BE";
    return nullptr;
}

// The encoding the detector proposes, or none.
std::optional<std::string> detectedEncoding(std::string_view bytes) {
    const std::unique_ptr<std::remove_pointer_t<uchardet_t>, void (*)(uchardet_t)> detector(
        uchardet_new(), uchardet_delete);
    if (!detector) return std::nullopt;
    if (uchardet_handle_data(detector.get(), bytes.data(), bytes.size()) != 0) return std::nullopt;
    uchardet_data_end(detector.get());
    const char* name = uchardet_get_charset(detector.get());
    if (!name || !*name || std::string_view(name) == "ASCII") return std::nullopt;
    return std::string(name);
}

}  // namespace

std::optional<std::string> CsvReader::decodeText(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
        if (!isValidUtf8(bytes)) return std::nullopt;
        return std::string(bytes);
    }
    if (bytes.starts_with("\xFF\xFE")) return convert(bytes.substr(2), "UTF-16LE");
    if (bytes.starts_with("\xFE\xFF")) return convert(bytes.substr(2), "UTF-16BE");
    if (const char* wide = utf16WithoutMark(bytes)) return convert(bytes, wide);
    if (isValidUtf8(bytes)) return std::string(bytes);
    // Excel on Chinese systems writes the system's code page: Big5 (950) or GBK (936). The
    // detector tells them apart; when it cannot, GBK comes first, since Big5 text is rarely
    // valid GBK while GBK text often decodes as Big5 into other characters.
    if (const auto detected = detectedEncoding(bytes)) {
        if (auto text = convert(bytes, detected->c_str())) return text;
    }
    for (const char* candidate : {"CP936", "CP950", "GB18030", "BIG5-HKSCS"}) {
        if (auto text = convert(bytes, candidate)) return text;
    }
    return std::nullopt;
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
