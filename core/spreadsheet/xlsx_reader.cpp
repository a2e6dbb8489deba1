#include "spreadsheet/xlsx_reader.h"

#include <zip.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <map>
#include <optional>
#include <pugixml.hpp>
#include <stdexcept>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "spreadsheet/read_ahead.h"
#include "spreadsheet/xml_pull_parser.h"
#include "text_encoding/text_decoding.h"
#include "text_encoding/utf8.h"

namespace qf::xlsx {
namespace {

// Failures deep inside the reader unwind to the public entry points, which turn them into a
// Status; nothing else is thrown across this unit's border.
struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(std::string message) { throw ReadError(std::move(message)); }

// --- XML helpers -------------------------------------------------------------------------

// Elements are matched by their local name, so prefixed markup ("x:row") and the strict
// namespaces read like the usual ones.
std::string_view localName(const char* name) {
    const std::string_view full(name);
    const std::size_t colon = full.rfind(':');
    return colon == std::string_view::npos ? full : full.substr(colon + 1);
}

bool isElement(const pugi::xml_node& node, std::string_view name) {
    return node.type() == pugi::node_element && localName(node.name()) == name;
}

pugi::xml_node child(const pugi::xml_node& parent, std::string_view name) {
    for (pugi::xml_node node : parent.children()) {
        if (isElement(node, name)) return node;
    }
    return {};
}

std::string_view attribute(const pugi::xml_node& node, std::string_view name) {
    for (pugi::xml_attribute attr : node.attributes()) {
        if (localName(attr.name()) == name) return attr.value();
    }
    return {};
}

// The small parts (workbook, relationships, styles) are read as a tree. Escapes and line ends
// are decoded as XML requires; no DTD is ever read.
constexpr unsigned kParseOptions =
    pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol | pugi::parse_ws_pcdata_single;

void parseXml(pugi::xml_document& doc, std::string& buffer, const std::string& partName) {
    const pugi::xml_parse_result result =
        doc.load_buffer_inplace(buffer.data(), buffer.size(), kParseOptions);
    if (!result) {
        fail("XML error in " + partName + " at offset " + std::to_string(result.offset) + ": " +
             result.description());
    }
}

// --- Text helpers ------------------------------------------------------------------------

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Spreadsheet text escapes characters that XML cannot carry as "_xHHHH_" (a carriage return
// is "_x000D_"; a literal "_x" sequence has its underscore written as "_x005F_").
std::string decodeCharacterEscapes(std::string text) {
    if (text.find("_x") == std::string::npos) return text;
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_') {
            std::uint32_t code = 0;
            bool hex = true;
            for (std::size_t k = i + 2; k < i + 6; ++k) {
                const int digit = hexValue(text[k]);
                if (digit < 0) hex = false;
                code = code * 16 + static_cast<std::uint32_t>(std::max(digit, 0));
            }
            // A lone surrogate has no UTF-8 form; such an escape stays as it is.
            if (hex && (code < 0xD800 || code > 0xDFFF)) {
                appendUtf8(out, code);
                i += 7;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

// An XML part in UTF-16 starts with a byte-order mark or, without one, with "<" and a zero
// byte in the order of its bytes. Converts such a part to UTF-8 (a lone surrogate becomes
// U+FFFD) and returns true; returns false for any other part, leaving out untouched.
bool utf16ToUtf8(std::string_view part, std::string& out) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(part[i]); };
    if (part.size() < 2) return false;
    bool little = false;
    std::size_t at = 0;
    if (byte(0) == 0xFF && byte(1) == 0xFE) {
        little = true;
        at = 2;
    } else if (byte(0) == 0xFE && byte(1) == 0xFF) {
        at = 2;
    } else if (byte(0) == '<' && byte(1) == 0) {
        little = true;
    } else if (!(byte(0) == 0 && byte(1) == '<')) {
        return false;
    }
    const auto unit = [&](std::size_t i) -> std::uint32_t {
        return little ? byte(i) | (byte(i + 1) << 8) : (byte(i) << 8) | byte(i + 1);
    };
    out.clear();
    out.reserve(part.size() / 2 + part.size() / 4);
    while (at + 1 < part.size()) {
        std::uint32_t code = unit(at);
        at += 2;
        if (code >= 0xD800 && code <= 0xDBFF && at + 1 < part.size()) {
            const std::uint32_t low = unit(at);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                at += 2;
                out += static_cast<char>(0xF0 | (code >> 18));
                out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
                out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (code & 0x3F));
                continue;
            }
        }
        if (code >= 0xD800 && code <= 0xDFFF) code = 0xFFFD;
        appendUtf8(out, code);
    }
    return true;
}

// The encoding an XML part names in its declaration ('<?xml ... encoding="ISO-8859-1"?>'),
// or empty when it names none.
std::string_view declaredEncoding(std::string_view part) {
    if (part.starts_with("\xEF\xBB\xBF")) part.remove_prefix(3);
    if (!part.starts_with("<?xml")) return {};
    const std::string_view declaration = part.substr(0, part.find("?>"));
    const std::size_t key = declaration.find("encoding");
    if (key == std::string_view::npos) return {};
    std::size_t at = declaration.find_first_of("\"'", key);
    if (at == std::string_view::npos) return {};
    const char quote = declaration[at++];
    const std::size_t end = declaration.find(quote, at);
    if (end == std::string_view::npos) return {};
    return declaration.substr(at, end - at);
}

std::string_view trimAscii(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

std::optional<std::uint64_t> parseUnsigned(std::string_view text) {
    text = trimAscii(text);
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return {};
    return value;
}

// --- Paths inside the package ------------------------------------------------------------

// Resolves a relationship target against the folder of the part that names it.
std::string resolvePartPath(std::string_view baseFolder, std::string_view target) {
    std::string joined;
    if (!target.empty() && target.front() == '/') {
        joined = target.substr(1);
    } else {
        joined = std::string(baseFolder) + std::string(target);
    }
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (start <= joined.size()) {
        std::size_t slash = joined.find('/', start);
        if (slash == std::string::npos) slash = joined.size();
        const std::string_view segment = std::string_view(joined).substr(start, slash - start);
        if (segment == "..") {
            if (!segments.empty()) segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.emplace_back(segment);
        }
        start = slash + 1;
    }
    std::string path;
    for (const std::string& segment : segments) {
        if (!path.empty()) path += '/';
        path += segment;
    }
    return path;
}

// --- Cell references ---------------------------------------------------------------------

struct CellReference {
    std::uint32_t row = 0;
    std::uint32_t column = 0;
};

std::string describeReference(std::string_view text) { return std::string(text.substr(0, 32)); }

CellReference parseCellReference(std::string_view text) {
    CellReference ref;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z') break;
        ref.column = ref.column * 26 + static_cast<std::uint32_t>(c - 'A' + 1);
        if (ref.column > kMaxColumns) {
            fail("Cell reference beyond the last column: " + describeReference(text));
        }
    }
    const std::size_t digitsStart = i;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        ref.row = ref.row * 10 + static_cast<std::uint32_t>(text[i] - '0');
        if (ref.row > kMaxRows) {
            fail("Cell reference beyond the last row: " + describeReference(text));
        }
    }
    if (ref.column == 0 || i == digitsStart || i != text.size() || ref.row == 0) {
        fail("Invalid cell reference: " + describeReference(text));
    }
    return ref;
}

// --- Numbers, dates and times ------------------------------------------------------------

bool isIntegerText(std::string_view text) {
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isNumberText(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
    });
}

// Sets cell to an integer when the stored text has no decimal point or exponent, else to a
// real; an integer too large for 64 bits becomes a real.
// The place of a cell in failure messages, worded only when one is written.
struct CellPlace {
    bool referenced = false;
    std::string_view reference;  // as stored, when referenced
    std::uint32_t row = 0;
    std::uint32_t column = 0;

    std::string text() const {
        if (referenced) return describeReference(reference);
        return "at row " + std::to_string(row) + ", column " + std::to_string(column);
    }
};

void parseNumber(std::string_view stored, Cell& cell, const CellPlace& where) {
    std::string_view text = trimAscii(stored);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const char* end = text.data() + text.size();
    if (isIntegerText(text)) {
        std::int64_t value = 0;
        const auto [at, ec] = std::from_chars(text.data(), end, value);
        if (ec == std::errc() && at == end) {
            cell.kind = CellKind::integer;
            cell.integer = value;
            return;
        }
    }
    double value = 0;
    if (isNumberText(text)) {
        const auto [at, ec] = std::from_chars(text.data(), end, value);
        if (ec == std::errc() && at == end && std::isfinite(value)) {
            cell.kind = CellKind::real;
            cell.real = value;
            return;
        }
    }
    fail("Invalid number in cell " + where.text() + ": " + describeReference(stored));
}

enum class DateForm : std::uint8_t { none, date, time, dateTime, duration };

// The built-in number formats that show dates or times (ids 27-36 and 50-58 are the East
// Asian date and time formats).
DateForm builtInDateForm(std::uint32_t id) {
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || id == 36 || (id >= 50 && id <= 58)) {
        return DateForm::date;
    }
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 35) || id == 45 || id == 47) {
        return DateForm::time;
    }
    if (id == 22) return DateForm::dateTime;
    if (id == 46) return DateForm::duration;
    return DateForm::none;
}

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Looks for date and time tokens in a format code's first section, outside quoted text,
// escaped characters and bracketed colours or locales; "[h]" and the like are elapsed time.
DateForm customDateForm(std::string_view code) {
    bool date = false, time = false, elapsed = false, month = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = lowerAscii(code[i]);
        if (c == ';') break;
        if (c == '"') {
            const std::size_t close = code.find('"', i + 1);
            if (close == std::string_view::npos) break;
            i = close;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i;
        } else if (c == '[') {
            const std::size_t close = code.find(']', i + 1);
            if (close == std::string_view::npos) break;
            const std::string_view inside = code.substr(i + 1, close - i - 1);
            if (!inside.empty() && std::all_of(inside.begin(), inside.end(), [](char k) {
                    k = lowerAscii(k);
                    return k == 'h' || k == 'm' || k == 's';
                })) {
                time = elapsed = true;
            }
            i = close;
        } else if (c == 'y' || c == 'd') {
            date = true;
        } else if (c == 'h' || c == 's') {
            time = true;
        } else if (c == 'm') {
            month = true;
        }
    }
    // "m" is the month unless hours or seconds make it the minutes.
    if (month && !time) date = true;
    if (elapsed) return DateForm::duration;
    if (date && time) return DateForm::dateTime;
    if (date) return DateForm::date;
    if (time) return DateForm::time;
    return DateForm::none;
}

// Serial day numbers up to 9999-12-31 in the 1900 date system.
constexpr double kLastSerialDay = 2958465;

std::optional<std::string> serialToIso(double serial, DateForm form, bool date1904) {
    using namespace std::chrono;
    if (!(serial >= 0) || serial >= kLastSerialDay + 1) return {};
    auto days = static_cast<std::int64_t>(std::floor(serial));
    auto seconds = static_cast<std::int64_t>(std::llround((serial - std::floor(serial)) * 86400.0));
    if (seconds >= 86400) {
        ++days;
        seconds -= 86400;
    }
    char buffer[64];
    const int hh = static_cast<int>(seconds / 3600), mm = static_cast<int>(seconds / 60 % 60),
              ss = static_cast<int>(seconds % 60);
    if (form == DateForm::duration) {
        std::snprintf(buffer, sizeof buffer, "%02lld:%02d:%02d",
                      static_cast<long long>(days * 24 + hh), mm, ss);
        return std::string(buffer);
    }
    if (form == DateForm::time) {
        std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", hh, mm, ss);
        return std::string(buffer);
    }
    int year = 0;
    unsigned month = 0, day = 0;
    if (!date1904 && days == 60) {
        // The 1900 date system counts a 29 February 1900 that never was.
        year = 1900, month = 2, day = 29;
    } else {
        const sys_days base = date1904    ? sys_days(1904y / January / 1)
                              : days < 60 ? sys_days(1899y / December / 31)
                                          : sys_days(1899y / December / 30);
        const year_month_day ymd(base + std::chrono::days(days));
        year = static_cast<int>(ymd.year());
        month = static_cast<unsigned>(ymd.month());
        day = static_cast<unsigned>(ymd.day());
    }
    if (form == DateForm::date) {
        std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", year, month, day);
    } else {
        std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d", year, month, day, hh,
                      mm, ss);
    }
    return std::string(buffer);
}

// --- The zip container -------------------------------------------------------------------

// A large part is inflated in pieces of this size, at most this many ahead of its reading.
constexpr std::size_t kInflatedPiece = std::size_t{256} << 10;
constexpr std::size_t kInflatedPiecesAhead = 8;
// The bytes of a part looked at for its encoding before it is read as it streams.
constexpr std::size_t kHeadBytes = std::size_t{64} << 10;

struct ZipDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileClose {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

}  // namespace

struct Workbook::Impl {
    std::unique_ptr<zip_t, ZipDiscard> archive;
    std::string_view bytes;  // of the archive
    std::uint64_t maxPartSize = kMaxPartSize;
    bool date1904 = false;
    struct SheetEntry {
        std::string name;
        std::string path;  // empty when the workbook names no part for it
    };
    std::vector<SheetEntry> sheets;
    std::string sharedStringsPath = "xl/sharedStrings.xml";
    std::string stylesPath = "xl/styles.xml";

    bool stylesLoaded = false;
    std::vector<DateForm> styleDateForms;  // by cell style (xf) index
    bool sharedStringsLoaded = false;
    std::vector<std::string> sharedStrings;

    std::uint64_t partSize(const std::string& name) const {
        const zip_int64_t index = zip_name_locate(archive.get(), name.c_str(), 0);
        if (index < 0) return 0;
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
            !(stat.valid & ZIP_STAT_SIZE)) {
            return 0;
        }
        return stat.size;
    }

    bool hasEntry(const std::string& name) const {
        return zip_name_locate(archive.get(), name.c_str(), 0) >= 0;
    }

    // Inflates one entry; false when there is none. Entries that declare or reach a size
    // beyond the limit are refused, so a small file cannot inflate without bound.
    bool readPart(const std::string& name, std::string& out) const {
        return readPartFrom(archive.get(), name, out);
    }

    // The same, from the given archive (this one's, or another opened over its bytes).
    bool readPartFrom(zip_t* from, const std::string& name, std::string& out) const {
        std::uint64_t room = 0;
        const auto file = openEntry(from, name, room);
        if (!file) return false;
        out.clear();
        // The stated size, so that the text is never copied as it grows.
        out.reserve(static_cast<std::size_t>(room));
        char chunk[1 << 16];
        std::uint64_t total = 0;
        while (const std::size_t got = readPiece(file.get(), name, total, chunk, sizeof chunk)) {
            out.append(chunk, got);
        }
        return true;
    }

    // The entry opened for inflating, and room for its inflated bytes as far as its stated
    // size is to be believed; none when there is no such entry. Fails when it cannot be
    // opened or states a size beyond the limit.
    std::unique_ptr<zip_file_t, ZipFileClose> openEntry(zip_t* from, const std::string& name,
                                                        std::uint64_t& room) const {
        room = 0;
        const zip_int64_t index = zip_name_locate(from, name.c_str(), 0);
        if (index < 0) return {};
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(from, static_cast<zip_uint64_t>(index), 0, &stat) != 0) {
            fail("Cannot read the zip entry " + name);
        }
        if ((stat.valid & ZIP_STAT_SIZE) && stat.size > maxPartSize) {
            fail("The zip entry " + name + " is too large to read");
        }
        std::unique_ptr<zip_file_t, ZipFileClose> file(
            zip_fopen_index(from, static_cast<zip_uint64_t>(index), 0));
        if (!file) {
            fail("Cannot open the zip entry " + name + ": " + zip_strerror(from));
        }
        if (stat.valid & ZIP_STAT_SIZE) {
            // No more than the entry could inflate to, as deflate reaches at most about 1032
            // times its stored size: a lying header reserves nothing beyond that.
            room = std::min(stat.size, maxPartSize);
            if (stat.valid & ZIP_STAT_COMP_SIZE) {
                room = std::min<std::uint64_t>(room, stat.comp_size * 1040 + (64u << 10));
            }
        }
        return file;
    }

    // Inflates the next bytes of an entry, up to size, and returns how many; 0 at its end.
    // total counts the bytes inflated so far: beyond the limit the entry is refused.
    std::size_t readPiece(zip_file_t* file, const std::string& name, std::uint64_t& total,
                          char* into, std::size_t size) const {
        const zip_int64_t got = zip_fread(file, into, size);
        if (got < 0) fail("Corrupted zip entry " + name + ": " + zip_file_strerror(file));
        total += static_cast<std::uint64_t>(got);
        if (total > maxPartSize) fail("The zip entry " + name + " is too large to read");
        return static_cast<std::size_t>(got);
    }

    // The inflated text of a large part as the XML reader takes it: inflated on a thread of
    // its own a few pieces ahead of the reading, from an archive opened over the same bytes
    // (or, when no second archive can be had, inflated whole first).
    struct PartText final : XmlSource {
        std::string whole;
        std::size_t handedOut = 0;  // of whole
        std::uint64_t room = 0;     // the stated size, as far as it is to be believed
        std::unique_ptr<zip_t, ZipDiscard> apart;
        std::unique_ptr<zip_file_t, ZipFileClose> file;
        std::unique_ptr<ReadAhead> ahead;  // last: stopped before the entry is closed

        std::size_t read(char* into, std::size_t size) override {
            if (ahead) return ahead->read(into, size);
            const std::size_t count = std::min(size, whole.size() - handedOut);
            std::memcpy(into, whole.data() + handedOut, count);
            handedOut += count;
            return count;
        }
        // Inflates what is left, so that a damaged entry fails here.
        void drain() {
            if (ahead) ahead->drain();
        }
    };

    // The part's text, inflating as it is read; none when there is no such entry. Fails as
    // readPart does when the entry cannot be opened.
    std::unique_ptr<PartText> openPartText(const std::string& name) const {
        auto text = std::make_unique<PartText>();
        text->apart = openApart();
        if (!text->apart) {
            if (!readPart(name, text->whole)) return {};
            text->room = text->whole.size();
            return text;
        }
        text->file = openEntry(text->apart.get(), name, text->room);
        if (!text->file) return {};
        text->ahead = std::make_unique<ReadAhead>(
            [this, name, file = text->file.get(), total = std::uint64_t{0}](
                char* into, std::size_t size) mutable {
                return readPiece(file, name, total, into, size);
            },
            kInflatedPiece, kInflatedPiecesAhead);
        return text;
    }

    // Relationship ids to part paths, and the shared-string and style parts, of the workbook.
    std::unordered_map<std::string, std::string> readWorkbookRelationships() {
        std::unordered_map<std::string, std::string> targets;
        const std::string relsPath = "xl/_rels/workbook.xml.rels";
        std::string buffer;
        if (!readPart(relsPath, buffer)) return targets;
        pugi::xml_document doc;
        parseXml(doc, buffer, relsPath);
        for (pugi::xml_node rel : child(doc, "Relationships").children()) {
            if (!isElement(rel, "Relationship")) continue;
            if (attribute(rel, "TargetMode") == "External") continue;
            const std::string path = resolvePartPath("xl/", attribute(rel, "Target"));
            const std::string_view type = attribute(rel, "Type");
            if (type.ends_with("/sharedStrings")) sharedStringsPath = path;
            if (type.ends_with("/styles")) stylesPath = path;
            targets.emplace(attribute(rel, "Id"), path);
        }
        return targets;
    }

    void readWorkbook() {
        const std::string workbookPath = "xl/workbook.xml";
        std::string buffer;
        readPart(workbookPath, buffer);
        pugi::xml_document doc;
        parseXml(doc, buffer, workbookPath);
        const pugi::xml_node workbook = child(doc, "workbook");
        if (!workbook) fail("xl/workbook.xml holds no workbook");
        const std::string_view flag = attribute(child(workbook, "workbookPr"), "date1904");
        date1904 = flag == "1" || flag == "true";

        const auto targets = readWorkbookRelationships();
        for (pugi::xml_node sheet : child(workbook, "sheets").children()) {
            if (!isElement(sheet, "sheet")) continue;
            SheetEntry entry{std::string(attribute(sheet, "name")), {}};
            if (const auto found = targets.find(std::string(attribute(sheet, "id")));
                found != targets.end()) {
                entry.path = found->second;
            }
            sheets.push_back(std::move(entry));
        }
    }

    void loadStyles() {
        if (stylesLoaded) return;
        stylesLoaded = true;
        std::string buffer;
        if (!readPart(stylesPath, buffer)) return;
        pugi::xml_document doc;
        parseXml(doc, buffer, stylesPath);
        const pugi::xml_node styleSheet = child(doc, "styleSheet");
        std::map<std::uint32_t, DateForm> customForms;
        for (pugi::xml_node format : child(styleSheet, "numFmts").children()) {
            if (!isElement(format, "numFmt")) continue;
            if (const auto id = parseUnsigned(attribute(format, "numFmtId"))) {
                customForms[static_cast<std::uint32_t>(*id)] =
                    customDateForm(attribute(format, "formatCode"));
            }
        }
        for (pugi::xml_node xf : child(styleSheet, "cellXfs").children()) {
            if (!isElement(xf, "xf")) continue;
            DateForm form = DateForm::none;
            if (const auto id = parseUnsigned(attribute(xf, "numFmtId"));
                id && *id <= std::numeric_limits<std::uint32_t>::max()) {
                const auto custom = customForms.find(static_cast<std::uint32_t>(*id));
                form = custom != customForms.end()
                           ? custom->second
                           : builtInDateForm(static_cast<std::uint32_t>(*id));
            }
            styleDateForms.push_back(form);
        }
    }

    // Shared strings and sheets are the parts that grow with the data: they are streamed.
    // A part in UTF-16 (which the format allows), or in an encoding its declaration names,
    // is read through its UTF-8 form.
    //
    // Any failure while the part is read, the handler's included, is preceded by inflating
    // the rest of the part: a damaged entry fails first, as when the part was read whole.
    template <class Handle>
    void streamXml(const std::string& partName, PartText& part, Handle&& handle) const {
        try {
            // The first bytes tell a part that must be converted: it is then read whole.
            std::string head(kHeadBytes, '\0');
            std::size_t headSize = 0;
            while (headSize < head.size()) {
                const std::size_t got = part.read(head.data() + headSize, head.size() - headSize);
                if (got == 0) break;
                headSize += got;
            }
            head.resize(headSize);
            if (!needsConversion(head, headSize == kHeadBytes)) {
                HeadThenRest source(head, part);
                XmlPullParser parser(source);
                for (XmlPullParser::Event event;
                     (event = parser.next()) != XmlPullParser::Event::end;) {
                    handle(parser, event);
                }
                return;
            }
            std::string buffer = std::move(head);
            char chunk[1 << 16];
            while (const std::size_t got = part.read(chunk, sizeof chunk))
                buffer.append(chunk, got);
            streamWholeXml(partName, buffer, handle);
        } catch (const XmlError& e) {
            part.drain();
            fail("XML error in " + partName + ": " + e.what());
        } catch (...) {
            part.drain();
            throw;
        }
    }

    // A text event's bytes come from head and then from the rest of the part.
    struct HeadThenRest final : XmlSource {
        HeadThenRest(std::string_view head, XmlSource& rest) : head(head), rest(rest) {}
        std::size_t read(char* into, std::size_t size) override {
            if (head.empty()) return rest.read(into, size);
            const std::size_t count = std::min(size, head.size());
            std::memcpy(into, head.data(), count);
            head.remove_prefix(count);
            return count;
        }
        std::string_view head;
        XmlSource& rest;
    };

    // Whether a part that starts with head (the whole part unless more follows) is in UTF-16
    // or declares another encoding than UTF-8; also when its declaration runs past head.
    static bool needsConversion(std::string_view head, bool moreFollows) {
        if (head.size() >= 2) {
            const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(head[i]); };
            if ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF) ||
                (byte(0) == '<' && byte(1) == 0) || (byte(0) == 0 && byte(1) == '<')) {
                return true;
            }
        }
        std::string_view text = head;
        if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
        if (moreFollows && text.starts_with("<?xml") && text.find("?>") == std::string_view::npos) {
            return true;
        }
        const std::string_view encoding = declaredEncoding(head);
        return !encoding.empty() && !isUtf8Name(encoding);
    }

    // The same over a part read whole.
    template <class Handle>
    void streamWholeXml(const std::string& partName, const std::string& buffer,
                        Handle&& handle) const {
        try {
            std::string converted;
            bool readConverted = utf16ToUtf8(buffer, converted);
            if (!readConverted) {
                // A part written in another encoding than UTF-8 says so in its declaration.
                const std::string_view encoding = declaredEncoding(buffer);
                if (!encoding.empty() && !isUtf8Name(encoding) &&
                    !normalEncodingName(encoding).starts_with("UTF-16")) {
                    if (!convertToUtf8(buffer, encoding, converted)) {
                        fail("The text of " + partName + " is not valid " +
                             normalEncodingName(encoding) + ", the encoding it declares");
                    }
                    readConverted = true;
                }
            }
            XmlPullParser parser(readConverted ? converted : buffer);
            for (XmlPullParser::Event event;
                 (event = parser.next()) != XmlPullParser::Event::end;) {
                handle(parser, event);
            }
        } catch (const XmlError& e) {
            fail("XML error in " + partName + ": " + e.what());
        }
    }

    void loadSharedStrings() {
        if (sharedStringsLoaded) return;
        sharedStringsLoaded = true;
        const auto part = openPartText(sharedStringsPath);
        if (!part) return;
        // sst > si > t, or sst > si > r > t; phonetic guides (rPh) are left out.
        bool inSst = false, inRun = false;
        std::size_t textDepth = 0;
        std::string current, count;
        streamXml(sharedStringsPath, *part,
                  [&](const XmlPullParser& xml, XmlPullParser::Event event) {
                      const std::size_t depth = xml.depth();
                      if (event == XmlPullParser::Event::startElement) {
                          const std::string_view name = xml.localName();
                          if (depth == 1) {
                              inSst = name == "sst";
                              // Room for the strings the part states it holds, as far as
                              // its size allows (each takes more than eight bytes).
                              if (inSst && xml.attributeInto("uniqueCount", count)) {
                                  if (const auto stated = parseUnsigned(count)) {
                                      sharedStrings.reserve(static_cast<std::size_t>(
                                          std::min<std::uint64_t>(*stated, part->room / 8)));
                                  }
                              }
                          } else if (inSst && depth == 2 && name == "si") {
                              current.clear();
                          } else if (inSst && depth == 3 && name == "t") {
                              textDepth = 3;
                          } else if (inSst && depth == 3 && name == "r") {
                              inRun = true;
                          } else if (inRun && depth == 4 && name == "t") {
                              textDepth = 4;
                          }
                      } else if (event == XmlPullParser::Event::text) {
                          if (textDepth != 0 && depth == textDepth) xml.appendText(current);
                      } else {
                          if (depth == textDepth) textDepth = 0;
                          if (depth == 3) inRun = false;
                          if (inSst && depth == 2 && xml.localName() == "si") {
                              sharedStrings.push_back(decodeCharacterEscapes(std::move(current)));
                              current.clear();
                          }
                      }
                  });
    }

    DateForm dateFormOfStyle(std::string_view styleIndex) const {
        if (styleIndex.empty()) return DateForm::none;
        const auto index = parseUnsigned(styleIndex);
        if (!index || *index >= styleDateForms.size()) return DateForm::none;
        return styleDateForms[*index];
    }

    // A <c> element as the sheet stores it.
    struct StoredCell {
        bool hasReference = false;
        std::string reference, type, style;
        bool hasValue = false, hasFormula = false, hasInline = false;
        std::string value, formula, inlineText;

        void clear() {
            hasReference = hasValue = hasFormula = hasInline = false;
            reference.clear(), type.clear(), style.clear();
            value.clear(), formula.clear(), inlineText.clear();
        }
    };

    void readCell(const StoredCell& stored, const CellPlace& where, Cell& cell) const {
        const std::string_view type = stored.type;
        if (type == "s") {
            if (!stored.hasValue) return;
            const auto index = parseUnsigned(stored.value);
            if (!index || *index >= sharedStrings.size()) {
                fail("Shared string index out of range in cell " + where.text());
            }
            cell.kind = CellKind::text;
            // Not copied: a long shared string may be named by any number of cells.
            cell.sharedText = &sharedStrings[*index];
        } else if (type == "inlineStr") {
            cell.kind = CellKind::text;
            cell.text = decodeCharacterEscapes(stored.hasInline ? stored.inlineText : stored.value);
        } else if (type == "str") {
            cell.kind = CellKind::text;
            cell.text = decodeCharacterEscapes(stored.value);
        } else if (type == "e" || type == "d") {
            // Errors as their text ("#DIV/0!"); ISO 8601 date cells as they are stored.
            cell.kind = CellKind::text;
            cell.text = stored.value;
        } else if (type == "b") {
            if (!stored.hasValue) return;
            const std::string_view value = trimAscii(stored.value);
            cell.kind = CellKind::boolean;
            if (value == "1" || value == "true") {
                cell.boolean = true;
            } else if (value != "0" && value != "false") {
                fail("Invalid boolean in cell " + where.text());
            }
        } else if (type == "n" || type.empty()) {
            std::string_view formula = stored.formula;
            if (!formula.empty() && formula.front() == '=') formula.remove_prefix(1);
            if (!formula.empty()) {
                cell.kind = CellKind::formula;
                cell.text = formula;
                return;
            }
            // A cell that shares a formula stored elsewhere keeps only its computed value.
            if (trimAscii(stored.value).empty()) return;
            parseNumber(stored.value, cell, where);
            const DateForm form = dateFormOfStyle(stored.style);
            if (form != DateForm::none) {
                const double serial =
                    cell.kind == CellKind::integer ? static_cast<double>(cell.integer) : cell.real;
                if (auto iso = serialToIso(serial, form, date1904)) {
                    cell.kind = CellKind::text;
                    cell.text = std::move(*iso);
                }
            }
        } else {
            fail("Unknown cell type in cell " + where.text());
        }
        // An empty text holds no value.
        if (cell.kind == CellKind::text && cell.textValue().empty()) cell.kind = CellKind::empty;
    }

    // The text of the sheet at index, inflating on another thread while the shared strings and
    // the styles are read here; none when the workbook names no part or it is missing. The
    // failures come in the order of reading one part after the other: the sheet part's
    // first (the shared strings are then as if never read), then the shared strings', then
    // the styles'.
    std::unique_ptr<PartText> openSheetText(std::size_t index) {
        const SheetEntry& entry = sheets.at(index);
        if (entry.path.empty()) return {};
        auto sheet = openPartText(entry.path);
        if (!sheet) return {};
        try {
            loadSharedStrings();
            loadStyles();
        } catch (...) {
            try {
                sheet->drain();
            } catch (...) {
                sharedStringsLoaded = false;
                sharedStrings.clear();
                throw;
            }
            throw;
        }
        return sheet;
    }

    // A second archive over the same bytes, for a part inflated on another thread; none when
    // it cannot be opened (the part is then inflated whole first).
    std::unique_ptr<zip_t, ZipDiscard> openApart() const {
        zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, nullptr);
        if (!source) return {};
        zip_t* opened = zip_open_from_source(source, ZIP_RDONLY, nullptr);
        if (!opened) {
            zip_source_free(source);
            return {};
        }
        return std::unique_ptr<zip_t, ZipDiscard>(opened);
    }

    // Calls onCell(SheetCell&&) for every cell with a value, in the order of the part.
    template <class OnCell>
    void parseSheet(std::size_t index, PartText& part, OnCell&& onCell) {
        const SheetEntry& entry = sheets.at(index);
        // worksheet > sheetData > row > c > (v | f | is > (t | r > t))
        bool inWorksheet = false, inSheetData = false, inRow = false, inCell = false;
        bool inInline = false, inRun = false;
        std::size_t textDepth = 0;
        std::string* collected = nullptr;
        std::uint32_t rowNumber = 0, column = 0;
        StoredCell stored;

        const auto endCell = [&] {
            CellReference ref;
            if (stored.hasReference) {
                ref = parseCellReference(stored.reference);
            } else {
                if (column == kMaxColumns) fail("Cell beyond the last column in " + entry.path);
                ref = {rowNumber, column + 1};
            }
            const CellPlace where{stored.hasReference, stored.reference, ref.row, ref.column};
            column = ref.column;
            Cell cell;
            readCell(stored, where, cell);
            if (cell.kind == CellKind::empty) return;
            onCell(SheetCell{ref.row, ref.column, std::move(cell)});
        };

        streamXml(entry.path, part, [&](const XmlPullParser& xml, XmlPullParser::Event event) {
            const std::size_t depth = xml.depth();
            if (event == XmlPullParser::Event::text) {
                if (collected && depth == textDepth) xml.appendText(*collected);
                return;
            }
            const std::string_view name = xml.localName();
            if (event == XmlPullParser::Event::endElement) {
                if (collected && depth == textDepth) collected = nullptr;
                if (depth == 6) inRun = false;
                if (depth == 5) inInline = false;
                if (inCell && depth == 4) {
                    inCell = false;
                    endCell();
                }
                if (depth == 3) inRow = false;
                if (depth == 2) inSheetData = false;
                return;
            }
            if (depth == 1) {
                inWorksheet = name == "worksheet";
            } else if (depth == 2) {
                inSheetData = inWorksheet && name == "sheetData";
            } else if (depth == 3 && inSheetData && name == "row") {
                inRow = true;
                column = 0;
                if (xml.hasAttribute("r")) {
                    const std::string stated = xml.attribute("r");
                    const auto number = parseUnsigned(stated);
                    if (!number || *number == 0 || *number > kMaxRows) {
                        fail("Invalid row number in " + entry.path + ": " +
                             describeReference(stated));
                    }
                    rowNumber = static_cast<std::uint32_t>(*number);
                } else {
                    if (rowNumber == kMaxRows) fail("Row beyond the last row in " + entry.path);
                    ++rowNumber;
                }
            } else if (depth == 4 && inRow && name == "c") {
                inCell = true;
                stored.clear();
                stored.hasReference = xml.attributeInto("r", stored.reference);
                xml.attributeInto("t", stored.type);
                xml.attributeInto("s", stored.style);
            } else if (depth == 5 && inCell) {
                // The first <v> or <f> counts, as the first child does in a tree.
                if (name == "v" && !stored.hasValue) {
                    stored.hasValue = true;
                    collected = &stored.value;
                    textDepth = 5;
                } else if (name == "f" && !stored.hasFormula) {
                    stored.hasFormula = true;
                    collected = &stored.formula;
                    textDepth = 5;
                } else if (name == "is" && !stored.hasInline) {
                    stored.hasInline = inInline = true;
                }
            } else if (depth == 6 && inInline && name == "t") {
                collected = &stored.inlineText;
                textDepth = 6;
            } else if (depth == 6 && inInline && name == "r") {
                inRun = true;
            } else if (depth == 7 && inRun && name == "t") {
                collected = &stored.inlineText;
                textDepth = 7;
            }
        });
    }

    static bool before(const SheetCell& a, const SheetCell& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    }

    // Orders cells by position; of two cells at one position the later one counts.
    static void sortCells(std::vector<SheetCell>& cells) {
        const auto notBefore = [](const SheetCell& a, const SheetCell& b) { return !before(a, b); };
        if (std::adjacent_find(cells.begin(), cells.end(), notBefore) == cells.end()) return;
        std::stable_sort(cells.begin(), cells.end(), before);
        std::vector<SheetCell> unique;
        unique.reserve(cells.size());
        for (SheetCell& cell : cells) {
            if (!unique.empty() && !before(unique.back(), cell)) {
                unique.back() = std::move(cell);
            } else {
                unique.push_back(std::move(cell));
            }
        }
        cells = std::move(unique);
    }

    void readSheet(std::size_t index, Sheet& out) {
        out.cells.clear();
        const auto part = openSheetText(index);
        if (!part) return;
        parseSheet(index, *part, [&](SheetCell&& cell) { out.cells.push_back(std::move(cell)); });
        sortCells(out.cells);
    }

    struct RowsOutOfOrder {};
    struct SinkFull {};

    // Hands the rows to sink as the part is read, holding one row at a time. Rows stored out
    // of order are read again as a whole and sorted, after sink.restart().
    void readSheetRows(std::size_t index, RowSink& sink) {
        const auto part = openSheetText(index);
        if (!part) return;
        std::vector<SheetCell> row;
        std::uint32_t lastRow = 0;
        const auto flush = [&] {
            if (row.empty()) return;
            sortCells(row);
            lastRow = row.front().row;
            sink.row(row);
            row.clear();
            if (sink.full()) throw SinkFull{};
        };
        try {
            parseSheet(index, *part, [&](SheetCell&& cell) {
                if (!row.empty() && cell.row == row.front().row) {
                    row.push_back(std::move(cell));
                    return;
                }
                if (cell.row <= lastRow || (!row.empty() && cell.row < row.front().row)) {
                    throw RowsOutOfOrder{};
                }
                flush();
                row.push_back(std::move(cell));
            });
            flush();
        } catch (const RowsOutOfOrder&) {
            const auto again = openPartText(sheets.at(index).path);
            if (!again) fail("Cannot read the zip entry " + sheets.at(index).path);
            std::vector<SheetCell> cells;
            parseSheet(index, *again, [&](SheetCell&& cell) { cells.push_back(std::move(cell)); });
            sortCells(cells);
            sink.restart();
            for (std::size_t begin = 0; begin < cells.size() && !sink.full();) {
                std::size_t end = begin;
                while (end < cells.size() && cells[end].row == cells[begin].row) ++end;
                sink.row(SheetRow(cells.data() + begin, end - begin));
                begin = end;
            }
        } catch (const SinkFull&) {
        }
    }
};

Workbook::Workbook(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Workbook::~Workbook() = default;

Status Workbook::open(std::string_view bytes, std::unique_ptr<Workbook>& out,
                      std::uint64_t maxPartSize) {
    out.reset();
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) {
        Status failed =
            Status::failure(std::string("Cannot read the file: ") + zip_error_strerror(&error));
        zip_error_fini(&error);
        return failed;
    }
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!archive) {
        zip_source_free(source);
        Status failed =
            Status::failure(std::string("Not a zip-based workbook: ") + zip_error_strerror(&error));
        zip_error_fini(&error);
        return failed;
    }
    zip_error_fini(&error);
    auto impl = std::make_unique<Impl>();
    impl->archive.reset(archive);
    impl->bytes = bytes;
    impl->maxPartSize = maxPartSize;
    try {
        if (impl->hasEntry("mimetype")) {
            return Status::failure("Not an Excel workbook: an OpenDocument file");
        }
        if (!impl->hasEntry("xl/workbook.xml")) {
            return Status::failure("Not an Excel workbook: no xl/workbook.xml");
        }
        impl->readWorkbook();
    } catch (const std::exception& e) {
        return Status::failure(e.what());
    }
    out.reset(new Workbook(std::move(impl)));
    return Status::success();
}

Status Workbook::sheetNames(std::vector<std::string>& out) const {
    out.clear();
    if (impl_->sheets.empty()) return Status::failure(std::string(kDamagedFileMessage));
    for (const Impl::SheetEntry& sheet : impl_->sheets) out.push_back(sheet.name);
    return Status::success();
}

std::uint64_t Workbook::sheetPartSize(std::size_t index) const {
    if (index >= impl_->sheets.size() || impl_->sheets[index].path.empty()) return 0;
    return impl_->partSize(impl_->sheets[index].path);
}

Status Workbook::readSheet(std::size_t index, Sheet& out) {
    try {
        impl_->readSheet(index, out);
    } catch (const std::exception& e) {
        out.cells.clear();
        return Status::failure(e.what());
    }
    return Status::success();
}

Status Workbook::readSheetRows(std::size_t index, RowSink& sink) {
    try {
        impl_->readSheetRows(index, sink);
    } catch (const std::exception& e) {
        return Status::failure(e.what());
    }
    return Status::success();
}

std::string realText(double value) {
    char buffer[128];
    const double magnitude = std::fabs(value);
    // Plain decimals for the usual magnitudes, an exponent for the very large and small.
    const bool plain = value == 0 || (magnitude >= 1e-7 && magnitude < 1e21);
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value,
                      plain ? std::chars_format::fixed : std::chars_format::scientific);
    std::string text(buffer, result.ptr);
    if (plain && text.find('.') == std::string::npos && std::isfinite(value)) text += ".0";
    return text;
}

std::string cellText(const Cell& cell) {
    switch (cell.kind) {
        case CellKind::text:
        case CellKind::formula:
            return cell.textValue();
        case CellKind::integer:
            return std::to_string(cell.integer);
        case CellKind::real:
            return realText(cell.real);
        case CellKind::boolean:
            return cell.boolean ? "true" : "false";
        case CellKind::empty:
            break;
    }
    return {};
}

}  // namespace qf::xlsx
