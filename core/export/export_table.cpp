#include "export/export_table.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>
#include <system_error>

#include "document/save_text.h"
#include "export/card_fields.h"
#include "platform/file_io.h"

#ifdef _WIN32
#include <process.h>
#define QF_GETPID _getpid
#else
#include <unistd.h>
#define QF_GETPID getpid
#endif

namespace qf {
namespace {

constexpr std::array<PhoneKind, 3> kKinds = {PhoneKind::mobile, PhoneKind::work, PhoneKind::home};

std::string_view titleOf(PhoneKind kind) {
    switch (kind) {
        case PhoneKind::mobile:
            return "手機";
        case PhoneKind::work:
            return "公司";
        case PhoneKind::home:
            return "住家";
    }
    return "手機";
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

bool needsQuotes(std::string_view field) {
    if (field.empty()) return false;
    if (field.find_first_of(",\"\r\n") != std::string_view::npos) return true;
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    return blank(field.front()) || blank(field.back());
}

void appendCsvField(std::string& out, std::string_view field) {
    if (!needsQuotes(field)) {
        out += field;
        return;
    }
    out += '"';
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

// A name for a scratch file that no other export of this or another process uses.
std::filesystem::path scratchPath() {
    static std::atomic<unsigned> counter{0};
    std::error_code error;
    std::filesystem::path dir = std::filesystem::temp_directory_path(error);
    if (error) dir = ".";
    return dir / ("quillfold-export-" + std::to_string(QF_GETPID()) + "-" +
                  std::to_string(counter.fetch_add(1)) + ".xlsx");
}

}  // namespace

ExportFormat exportFormatOf(std::string_view nameOrPath) {
    if (endsWithNoCase(nameOrPath, ".xlsx")) return ExportFormat::xlsx;
    if (endsWithNoCase(nameOrPath, ".csv")) return ExportFormat::csv;
    return ExportFormat::vcf;
}

ExportTable buildExportTable(const std::vector<std::unique_ptr<Svcard>>& cards) {
    std::vector<CardFields> all;
    all.reserve(cards.size());
    std::array<std::size_t, 3> columns = {1, 1, 1};
    for (const auto& card : cards) {
        all.push_back(readCardFields(*card));
        std::array<std::size_t, 3> counts = {0, 0, 0};
        for (const CardPhone& phone : all.back().phones) ++counts[indexOf(phone.kind)];
        for (std::size_t k = 0; k < 3; ++k) columns[k] = std::max(columns[k], counts[k]);
    }

    ExportTable table;
    table.titles.emplace_back("名字");
    std::array<std::size_t, 3> firstColumn{};
    for (PhoneKind kind : kKinds) {
        firstColumn[indexOf(kind)] = table.titles.size();
        for (std::size_t n = 1; n <= columns[indexOf(kind)]; ++n) {
            std::string title(titleOf(kind));
            if (n > 1) {
                title += ' ';
                title += std::to_string(n);
            }
            table.titles.push_back(std::move(title));
        }
    }
    table.titles.emplace_back("備註");

    table.rows.reserve(all.size());
    for (CardFields& fields : all) {
        std::vector<std::string> row(table.titles.size());
        row.front() = std::move(fields.name);
        std::array<std::size_t, 3> used = {0, 0, 0};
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
    // This libxlsxwriter writes to a named file only; the bytes go through a scratch file.
    const std::filesystem::path scratch = scratchPath();
    const std::string scratchName = scratch.string();
    lxw_workbook* workbook = workbook_new(scratchName.c_str());
    if (!workbook) return Status::failure("Cannot start the workbook");
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Sheet1");
    lxw_error written = sheet ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
    const auto writeRow = [&](lxw_row_t r, const std::vector<std::string>& row) {
        for (std::size_t c = 0; c < row.size() && written == LXW_NO_ERROR; ++c) {
            // An empty cell stays empty: the import reads it as no value.
            if (row[c].empty()) continue;
            written = worksheet_write_string(sheet, r, static_cast<lxw_col_t>(c), row[c].c_str(),
                                             nullptr);
        }
    };
    if (written == LXW_NO_ERROR) writeRow(0, table.titles);
    for (std::size_t r = 0; r < table.rows.size() && written == LXW_NO_ERROR; ++r) {
        writeRow(static_cast<lxw_row_t>(r + 1), table.rows[r]);
    }
    const lxw_error closed = workbook_close(workbook);
    if (written == LXW_NO_ERROR && closed == LXW_NO_ERROR) {
        const FileResult read = readFileBytes(scratchName);
        if (read.ok) bytes = read.data;
        written = read.ok ? LXW_NO_ERROR : LXW_ERROR_CREATING_TMPFILE;
    }
    std::error_code ignored;
    std::filesystem::remove(scratch, ignored);
    if (written != LXW_NO_ERROR) return Status::failure(lxw_strerror(written));
    if (closed != LXW_NO_ERROR) return Status::failure(lxw_strerror(closed));
    return Status::success();
}

Status exportCards(const std::vector<std::unique_ptr<Svcard>>& cards, const std::string& path,
                   ExportFormat format) {
    std::string bytes;
    switch (format) {
        case ExportFormat::vcf: {
            const FileResult written = writeFileAtomicallyFrom(
                path, [&cards](const std::function<bool(std::string_view)>& write) {
                    return writeOutputText(cards, write);
                });
            return written.ok ? Status::success() : Status::failure(written.error);
        }
        case ExportFormat::csv:
            bytes = toCsv(buildExportTable(cards));
            break;
        case ExportFormat::xlsx:
            if (Status made = toXlsx(buildExportTable(cards), bytes); !made) return made;
            break;
    }
    const FileResult written = writeFileAtomically(path, bytes);
    return written.ok ? Status::success() : Status::failure(written.error);
}

}  // namespace qf
