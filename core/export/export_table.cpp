#include "export/export_table.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "document/save_text.h"
#include "export/card_fields.h"
#include "l10n/l10n.h"
#include "log.h"
#include "platform/file_io.h"
#include "platform/native_file.h"
#include "spreadsheet/xlsx_reader.h"

namespace qf {
namespace {

constexpr std::size_t kKindCount = 5;
constexpr std::array<PhoneKind, kKindCount> kKinds = {
    PhoneKind::mobile, PhoneKind::work, PhoneKind::home, PhoneKind::fax, PhoneKind::pager};

const std::string& titleOf(const ExportTitles& titles, PhoneKind kind) {
    switch (kind) {
        case PhoneKind::mobile:
            break;
        case PhoneKind::work:
            return titles.work;
        case PhoneKind::home:
            return titles.home;
        case PhoneKind::fax:
            return titles.fax;
        case PhoneKind::pager:
            return titles.pager;
    }
    return titles.mobile;
}

std::size_t indexOf(PhoneKind kind) { return static_cast<std::size_t>(kind); }

bool endsWithNoCase(std::string_view text, std::string_view ending) {
    if (text.size() < ending.size()) return false;
    text = text.substr(text.size() - ending.size());
    for (std::size_t i = 0; i < ending.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != ending[i]) return false;
    }
    return true;
}

// A cell that starts with "=", "+", "-", "@", a tab or CR is a formula (or the start of one)
// to a spreadsheet program that opens the CSV: such a cell is written with a single quote in
// front, which the import takes off again. So is a cell whose leading quotes stand before
// one of them, so that the import gives it back as it was.
bool startsLikeFormula(std::string_view field) {
    const std::size_t start = std::min(field.find_first_not_of('\''), field.size());
    return start < field.size() &&
           std::string_view("=+-@\t\r").find(field[start]) != std::string_view::npos;
}

bool needsQuotes(std::string_view field) {
    if (field.empty()) return false;
    if (field.find_first_of(",\"\r\n") != std::string_view::npos) return true;
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    return blank(field.front()) || blank(field.back());
}

void appendCsvField(std::string& out, std::string_view field) {
    const std::string_view guard = startsLikeFormula(field) ? "'" : "";
    if (!needsQuotes(field)) {
        out += guard;
        out += field;
        return;
    }
    out += '"';
    out += guard;
    for (char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

void appendCsvRow(std::string& out, const std::vector<std::string>& row) {
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (i > 0) out += ',';
        appendCsvField(out, row[i]);
    }
    out += "\r\n";
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A cell's text as the workbook gets it: zero bytes (which would end the text there, and
// which the import leaves out anyway) left out, and every literal "_xHHHH_" kept from being
// read as the escape of a character by writing its underscore as the escape "_x005F_", as
// the format requires.
const char* cellText(const std::string& text, std::string& scratch) {
    const std::string* source = &text;
    if (text.find('\0') != std::string::npos) {
        scratch.clear();
        for (const char c : text) {
            if (c != '\0') scratch += c;
        }
        source = &scratch;
    }
    std::size_t at = source->find("_x");
    if (at == std::string::npos) return source->c_str();
    std::string escaped;
    std::size_t copied = 0;
    for (; at != std::string::npos; at = source->find("_x", at + 1)) {
        if (at + 6 < source->size() && (*source)[at + 6] == '_' &&
            std::all_of(source->begin() + static_cast<std::ptrdiff_t>(at + 2),
                        source->begin() + static_cast<std::ptrdiff_t>(at + 6), isHexDigit)) {
            escaped.append(*source, copied, at - copied);
            escaped += "_x005F";
            copied = at;
        }
    }
    escaped.append(*source, copied);
    scratch = std::move(escaped);
    return scratch.c_str();
}

// True when the cell gets a value in the workbook.
bool holdsText(const std::string& cell) {
    return cell.find_first_not_of('\0') != std::string::npos;
}

// 1048575 as "1,048,575".
std::string withThousands(std::size_t n) {
    const std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// The rows and columns a worksheet holds, the title row among the rows.
constexpr std::size_t kSheetRows = LXW_ROW_MAX;
constexpr std::size_t kSheetColumns = LXW_COL_MAX;
// The characters a cell holds.
constexpr std::size_t kCellCharacters = 32767;

Status tooManyCards(std::size_t cards) {
    return Status::failure("A workbook holds at most " + withThousands(kSheetRows - 1) +
                           " cards (a row each under the title row); these are " +
                           withThousands(cards));
}

// The failure of a workbook that could not be written, in plain words; the library's own
// lines (naming its scratch files) go to the debug console.
Status workbookFailure(lxw_error error, int systemError, const std::string& libraryText) {
    std::size_t at = 0;
    while (at < libraryText.size()) {
        std::size_t end = libraryText.find('\n', at);
        if (end == std::string::npos) end = libraryText.size();
        if (end > at) log::write(std::string_view(libraryText).substr(at, end - at));
        at = end + 1;
    }
    if (systemError != 0) {
        return Status::failure(std::string("Cannot write the workbook: ") +
                               std::strerror(systemError));
    }
    return Status::failure(std::string("Cannot write the workbook: ") + lxw_strerror(error));
}

// Counts the rows and cells a sheet hands on.
class CellCount : public xlsx::RowSink {
  public:
    void row(xlsx::SheetRow cells) override {
        ++rows;
        this->cells += cells.size();
    }
    void restart() override { rows = cells = 0; }
    std::size_t rows = 0;
    std::size_t cells = 0;
};

// True when the workbook's bytes read back as a sheet with every cell of the table.
bool holdsTheTable(std::string_view bytes, const ExportTable& table) {
    std::size_t rows = 0;
    std::size_t cells = 0;
    const auto count = [&](const std::vector<std::string>& row) {
        const auto filled =
            static_cast<std::size_t>(std::count_if(row.begin(), row.end(), holdsText));
        cells += filled;
        rows += filled > 0 ? 1 : 0;
    };
    count(table.titles);
    for (const auto& row : table.rows) count(row);
    std::unique_ptr<xlsx::Workbook> workbook;
    CellCount counted;
    return xlsx::Workbook::open(bytes, workbook).ok && workbook->readSheetRows(0, counted).ok &&
           counted.rows == rows && counted.cells == cells;
}

}  // namespace

ExportFormat exportFormatOf(std::string_view nameOrPath) {
    if (endsWithNoCase(nameOrPath, ".xlsx")) return ExportFormat::xlsx;
    if (endsWithNoCase(nameOrPath, ".csv")) return ExportFormat::csv;
    return ExportFormat::vcf;
}

ExportTitles exportTitles(const S& s) {
    return {s.export_title_name(), s.export_title_mobile(), s.export_title_work(),
            s.export_title_home(), s.export_title_fax(),    s.export_title_pager(),
            s.export_title_note()};
}

ExportTable buildExportTable(const std::vector<std::unique_ptr<Svcard>>& cards,
                             const ExportTitles& titles) {
    std::vector<CardFields> all;
    all.reserve(cards.size());
    // Mobile, work and home columns are always offered; fax and pager ones where needed.
    std::array<std::size_t, kKindCount> columns = {1, 1, 1, 0, 0};
    for (const auto& card : cards) {
        all.push_back(readCardFields(*card));
        std::array<std::size_t, kKindCount> counts{};
        for (const CardPhone& phone : all.back().phones) ++counts[indexOf(phone.kind)];
        for (std::size_t k = 0; k < kKindCount; ++k) columns[k] = std::max(columns[k], counts[k]);
    }

    ExportTable table;
    table.titles.push_back(titles.name);
    std::array<std::size_t, kKindCount> firstColumn{};
    for (PhoneKind kind : kKinds) {
        firstColumn[indexOf(kind)] = table.titles.size();
        for (std::size_t n = 1; n <= columns[indexOf(kind)]; ++n) {
            std::string title = titleOf(titles, kind);
            if (n > 1) {
                title += ' ';
                title += std::to_string(n);
            }
            table.titles.push_back(std::move(title));
        }
    }
    table.titles.push_back(titles.note);

    table.rows.reserve(all.size());
    for (CardFields& fields : all) {
        std::vector<std::string> row(table.titles.size());
        row.front() = std::move(fields.name);
        std::array<std::size_t, kKindCount> used{};
        for (CardPhone& phone : fields.phones) {
            const std::size_t k = indexOf(phone.kind);
            row[firstColumn[k] + used[k]++] = std::move(phone.number);
        }
        row.back() = std::move(fields.note);
        table.rows.push_back(std::move(row));
    }
    return table;
}

std::string toCsv(const ExportTable& table) {
    std::string out = "\xEF\xBB\xBF";
    appendCsvRow(out, table.titles);
    for (const auto& row : table.rows) appendCsvRow(out, row);
    return out;
}

Status toXlsx(const ExportTable& table, std::string& bytes) {
    // Checked before any work: the library would fail only when it reached the row.
    if (table.rows.size() > kSheetRows - 1) return tooManyCards(table.rows.size());
    if (table.titles.size() > kSheetColumns) {
        return Status::failure("A workbook holds at most " + withThousands(kSheetColumns) +
                               " columns; these cards need " + withThousands(table.titles.size()) +
                               " (a name, a note and a column per telephone of each kind)");
    }
    // This libxlsxwriter writes to a named file only: the bytes go through a scratch file in
    // a folder of the user's own, where no one else can read the contacts or put a link in
    // the file's place. The library's own scratch files go there too.
    std::string folder;
    if (!native::createPrivateFolder(folder)) {
        return Status::failure(std::string("Cannot make a scratch folder for the workbook: ") +
                               std::strerror(errno));
    }
    const std::string scratchName = folder + "/export.xlsx";
    lxw_error written = LXW_NO_ERROR;
    lxw_error closed = LXW_NO_ERROR;
    int systemError = 0;
    std::string libraryText;
    {
        // The library reports failures on standard error as well: they are caught here.
        native::StandardErrorCapture capture(folder);
        lxw_workbook_options options{};
        options.tmpdir = folder.data();
        lxw_workbook* workbook = workbook_new_opt(scratchName.c_str(), &options);
        if (!workbook) {
            libraryText = capture.text();
            native::removeFolderTree(folder);
            return Status::failure("Cannot start the workbook");
        }
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Sheet1");
        written = sheet ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
        std::string escaped;
        std::size_t failedRow = 0;
        std::size_t failedColumn = 0;
        const auto writeRow = [&](std::size_t r, const std::vector<std::string>& row) {
            for (std::size_t c = 0; c < row.size() && written == LXW_NO_ERROR; ++c) {
                // An empty cell stays empty: the import reads it as no value.
                if (!holdsText(row[c])) continue;
                written = worksheet_write_string(sheet, static_cast<lxw_row_t>(r),
                                                 static_cast<lxw_col_t>(c),
                                                 cellText(row[c], escaped), nullptr);
                failedRow = r;
                failedColumn = c;
            }
        };
        if (written == LXW_NO_ERROR) writeRow(0, table.titles);
        for (std::size_t r = 0; r < table.rows.size() && written == LXW_NO_ERROR; ++r) {
            writeRow(r + 1, table.rows[r]);
        }
        errno = 0;
        closed = workbook_close(workbook);
        systemError = errno;
        libraryText = capture.text();
        if (written == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED) {
            native::removeFolderTree(folder);
            return Status::failure("The " + table.titles[failedColumn] + " of card " +
                                   withThousands(failedRow) + " is longer than the " +
                                   withThousands(kCellCharacters) +
                                   " characters a workbook cell holds");
        }
    }
    if (written == LXW_NO_ERROR && closed == LXW_NO_ERROR) {
        FileResult read = readFileBytes(scratchName);
        if (!read.ok) {
            written = LXW_ERROR_CREATING_TMPFILE;
            systemError = read.errorNumber;
        } else if (!holdsTheTable(read.data, table)) {
            // The library lets some failed writes of its scratch files pass (a disk that
            // filled up): the workbook then lacks cells.
            native::removeFolderTree(folder);
            return Status::failure(
                "Cannot write the workbook: it came out incomplete (is the disk full?)");
        } else {
            bytes = std::move(read.data);
        }
    }
    native::removeFolderTree(folder);
    if (written != LXW_NO_ERROR) return workbookFailure(written, systemError, libraryText);
    if (closed != LXW_NO_ERROR) return workbookFailure(closed, systemError, libraryText);
    return Status::success();
}

Status exportCards(const std::vector<std::unique_ptr<Svcard>>& cards, const std::string& path,
                   ExportFormat format, std::vector<std::string>* warnings,
                   const ExportTitles& titles) {
    const auto finished = [warnings](FileResult& written) {
        if (!written.ok) return Status::failure(written.error);
        if (warnings) *warnings = std::move(written.warnings);
        return Status::success();
    };
    std::string bytes;
    switch (format) {
        case ExportFormat::vcf: {
            FileResult written = writeFileAtomicallyFrom(
                path, [&cards](const std::function<bool(std::string_view)>& write) {
                    return writeOutputText(cards, write);
                });
            return finished(written);
        }
        case ExportFormat::csv:
            bytes = toCsv(buildExportTable(cards, titles));
            break;
        case ExportFormat::xlsx:
            // Told before the cards are read.
            if (cards.size() > kSheetRows - 1) return tooManyCards(cards.size());
            if (Status made = toXlsx(buildExportTable(cards, titles), bytes); !made) return made;
            break;
    }
    FileResult written = writeFileAtomically(path, bytes);
    return finished(written);
}

}  // namespace qf
