// Workbooks made inside tests: real ones written by libxlsxwriter, and hand-made packages
// (zip files assembled with libzip) for parts that a writer would never produce.
#pragma once

#include <unistd.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <gtest/gtest.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "../support/whole_file.h"
#include "document/contacts_file.h"
#include "spreadsheet/spreadsheet_import.h"

namespace qf::testing_fixtures {

// The cards' text an import of bytes makes (of a CSV table when fileName ends in ".csv"): the
// text the document then opens. Empty when the import fails.
inline std::string importedText(std::string_view bytes, std::string_view fileName = {}) {
    // The kind is judged from both the name and the bytes. A failed import fails the calling test
    // through EXPECT_TRUE, but whatever text was made is still returned.
    std::string text;
    const bool csv = contactsFileKind(fileName, bytes) == ContactsFileKind::csv;
    const ImportResult result =
        importSpreadsheet(bytes, csv ? SpreadsheetFormat::csv : SpreadsheetFormat::workbook, text);
    EXPECT_TRUE(result.ok) << result.message;
    return text;
}

using qf::testing::readWholeFile;

inline std::filesystem::path uniqueTempPath(const std::string& extension) {
    // The process id keeps names apart between test processes that share the temporary folder. The
    // per-process count keeps them apart between calls in one process, and the first call gets 1.
    static int counter = 0;
    return std::filesystem::path(::testing::TempDir()) /
           ("quillfold-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) +
            extension);
}

// A cell value for writeRows: nothing, a string, a number, a boolean or a formula.
struct Formula {
    std::string text;  // with its leading "="
};
struct Bool {
    bool value;
};
using Value = std::variant<std::monostate, std::string, double, Bool, Formula>;
using Rows = std::vector<std::vector<Value>>;

// Rows and columns are zero-based here, so rows[0][0] lands in A1. A monostate writes nothing, so
// that cell is absent from the sheet.
inline void writeRows(lxw_worksheet* sheet, const Rows& rows) {
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const auto row = static_cast<lxw_row_t>(r);
            const auto col = static_cast<lxw_col_t>(c);
            const Value& v = rows[r][c];
            if (const auto* s = std::get_if<std::string>(&v)) {
                worksheet_write_string(sheet, row, col, s->c_str(), nullptr);
            } else if (const auto* d = std::get_if<double>(&v)) {
                worksheet_write_number(sheet, row, col, *d, nullptr);
            } else if (const auto* b = std::get_if<Bool>(&v)) {
                worksheet_write_boolean(sheet, row, col, b->value, nullptr);
            } else if (const auto* f = std::get_if<Formula>(&v)) {
                worksheet_write_formula(sheet, row, col, f->text.c_str(), nullptr);
            }
        }
    }
}

// Writes a workbook with libxlsxwriter and returns its bytes.
inline std::string writeXlsx(const std::function<void(lxw_workbook*)>& build) {
    // The workbook is written to a temporary file, read back, and the file is removed. build runs
    // before workbook_close, which is the step that writes the file and reports any error.
    const std::filesystem::path path = uniqueTempPath(".xlsx");
    lxw_workbook* workbook = workbook_new(path.string().c_str());
    if (!workbook) throw std::runtime_error("libxlsxwriter cannot start a workbook");
    build(workbook);
    if (workbook_close(workbook) != LXW_NO_ERROR) {
        throw std::runtime_error("libxlsxwriter cannot write " + path.string());
    }
    std::string bytes = readWholeFile(path);
    std::filesystem::remove(path);
    return bytes;
}

// One sheet per (name, rows), in this order.
inline std::string xlsxWithSheets(const std::vector<std::pair<std::string, Rows>>& sheets) {
    return writeXlsx([&](lxw_workbook* workbook) {
        for (const auto& [name, rows] : sheets) {
            // Sheets are added in the vector's order, and that becomes the sheet order of the
            // workbook.
            writeRows(workbook_add_worksheet(workbook, name.c_str()), rows);
        }
    });
}

inline std::string xlsxSheet1(const Rows& rows) { return xlsxWithSheets({{"Sheet1", rows}}); }

// A zip file of the given entries, stored in this order, each compressed with deflate.
inline std::string zipEntries(const std::vector<std::pair<std::string, std::string>>& entries) {
    // The archive is built in a growable memory buffer. zip_source_keep adds a reference so that
    // the buffer survives zip_close, which writes the archive into it and drops the archive's own
    // reference.
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    if (!archive) throw std::runtime_error("libzip cannot start an archive");
    zip_source_keep(target);
    for (const auto& [name, data] : entries) {
        // The entry's source refers to the string's bytes in place and will not free them. They
        // are read when zip_close writes the archive, so entries must stay alive until then.
        zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
        if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            throw std::runtime_error("libzip cannot add " + name);
        }
    }
    if (zip_close(archive) != 0) throw std::runtime_error("libzip cannot close the archive");
    std::string bytes;
    // After closing, the buffer is opened for reading. Seeking to its end and asking its position
    // gives the archive's size, which sizes bytes before it is read whole from the start.
    zip_source_open(target);
    zip_source_seek(target, 0, SEEK_END);
    bytes.resize(static_cast<std::size_t>(zip_source_tell(target)));
    zip_source_seek(target, 0, SEEK_SET);
    zip_source_read(target, bytes.data(), bytes.size());
    zip_source_close(target);
    // Drops the reference taken by zip_source_keep, which releases the buffer.
    zip_source_free(target);
    return bytes;
}

// The entries of a zip file, in their stored order.
inline std::vector<std::pair<std::string, std::string>> unzipEntries(const std::string& bytes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    // The buffer is only opened as an archive when the source was created.
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!archive) {
        // Freed here only on failure: a failed zip_open_from_source leaves the source with the
        // caller, while an opened archive takes it over.
        if (source) zip_source_free(source);
        throw std::runtime_error("libzip cannot open the archive");
    }
    std::vector<std::pair<std::string, std::string>> entries;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t stat;
        zip_stat_index(archive, index, 0, &stat);
        // stat.size is the uncompressed size, so data holds the whole entry, and any short read is
        // treated as a failure.
        std::string data(static_cast<std::size_t>(stat.size), '\0');
        zip_file_t* file = zip_fopen_index(archive, index, 0);
        if (!file ||
            zip_fread(file, data.data(), data.size()) != static_cast<zip_int64_t>(data.size())) {
            throw std::runtime_error("libzip cannot read an entry");
        }
        zip_fclose(file);
        entries.emplace_back(stat.name, std::move(data));
    }
    // zip_discard closes the read-only archive without writing anything, and releases the source
    // with it.
    zip_discard(archive);
    return entries;
}

// Namespace of the main spreadsheet parts, used for the root elements by HandWorkbook and by tests
// that write their own parts.
inline constexpr const char* kMainNamespace =
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// The parts of a hand-made workbook with one sheet "Sheet1"; sheetData is the XML inside
// <sheetData>. Empty sharedStrings or styles leave that part out.
struct HandWorkbook {
    std::string sheetData;
    std::string sharedStrings;  // the <si> elements
    std::string styles;         // the content of <styleSheet>
    std::string workbookPr;     // attributes of <workbookPr>, e.g. date1904="1"

    // The order of entries is fixed: the workbook part, then its relationships, then the sheet, so
    // callers can reach the workbook part as parts()[0]. The relationships always name
    // sharedStrings.xml and styles.xml, so leaving either field empty gives a relationship whose
    // target entry is absent.
    std::vector<std::pair<std::string, std::string>> parts() const {
        const std::string ns = kMainNamespace;
        // An empty workbookPr still writes an empty workbookPr element.
        std::vector<std::pair<std::string, std::string>> entries = {
            {"xl/workbook.xml",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"" + ns +
                 "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                 "relationships\"><workbookPr " +
                 workbookPr +
                 "/><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
                 "</workbook>"},
            {"xl/_rels/workbook.xml.rels",
             "<?xml version=\"1.0\"?><Relationships "
             "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/"
             "officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
             "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/"
             "officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>"
             "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/"
             "officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
             "</Relationships>"},
            {"xl/worksheets/sheet1.xml", "<?xml version=\"1.0\"?><worksheet xmlns=\"" + ns +
                                             "\"><sheetData>" + sheetData +
                                             "</sheetData></worksheet>"},
        };
        if (!sharedStrings.empty()) {
            entries.emplace_back("xl/sharedStrings.xml", "<?xml version=\"1.0\"?><sst xmlns=\"" +
                                                             ns + "\">" + sharedStrings + "</sst>");
        }
        if (!styles.empty()) {
            entries.emplace_back("xl/styles.xml", "<?xml version=\"1.0\"?><styleSheet xmlns=\"" +
                                                      ns + "\">" + styles + "</styleSheet>");
        }
        return entries;
    }

    // Zips the parts in the order parts() gives them.
    std::string bytes() const { return zipEntries(parts()); }
};

}  // namespace qf::testing_fixtures
