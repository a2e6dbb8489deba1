// Cards to a table that the spreadsheet import reads back into the same cards: a title row
// of the import's keywords (名字; 手機, 手機 2, ...; 公司, ...; 住家, ...; 備註) and a row per
// card. Written as an .xlsx workbook (one sheet "Sheet1", every cell text) or as CSV the way
// Excel reads it (UTF-8 with a byte-order mark, commas, RFC 4180 quoting, CR LF rows).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "card/simple_vcard_parser.h"
#include "status.h"

namespace qf {

class S;

struct ExportTable {
    std::vector<std::string> titles;
    std::vector<std::vector<std::string>> rows;  // each as long as titles
};

// The formats an export can write, chosen by the output's name.
enum class ExportFormat { vcf, xlsx, csv };
// By the name's ending, without regard to case; vcf for any other name.
ExportFormat exportFormatOf(std::string_view nameOrPath);

// The titles of the table's columns, each one the import reads back into its field; a second
// column of a kind is titled with " 2" after it, and so on. By default the import's own
// keywords.
struct ExportTitles {
    std::string name = "名字";
    std::string mobile = "手機";
    std::string work = "公司";
    std::string home = "住家";
    std::string fax = "傳真";
    std::string pager = "呼叫器";
    std::string note = "備註";
};

// The titles in the language s speaks ("Name", "Mobile", ... in English).
ExportTitles exportTitles(const S& s);

// One row per card in order. There are as many columns of each telephone kind as the card
// with the most numbers of that kind has, and at least one of mobile, work and home numbers,
// so that a sheet written from cards without home numbers still offers a 住家 column to fill
// in; fax and pager columns only where a card has such a number. Reads the cards without
// changing them.
ExportTable buildExportTable(const std::vector<std::unique_ptr<Svcard>>& cards,
                             const ExportTitles& titles = {});

// The table as CSV: byte-order mark, titles, then the rows; every row ends in CR LF. A field
// holding a comma, a quote, CR or LF, or starting or ending with white space, is quoted. A
// field starting with "=", "+", "-", "@", a tab or CR (after any single quotes) gets a
// single quote in front, so that a spreadsheet program shows it as text instead of running
// it as a formula; the import takes that quote off again.
std::string toCsv(const ExportTable& table);

// The table as .xlsx bytes: one sheet "Sheet1", every cell written as text, so numbers keep
// their leading zeros and "+". Fails at once, saying the limit, for more cards or columns
// than a worksheet holds, and for a value longer than a cell holds. The bytes go through a
// scratch file in a folder only the user can enter.
Status toXlsx(const ExportTable& table, std::string& bytes);

// Writes the cards to path in the given format, atomically (a failure leaves an existing
// file as it was). vcf writes the text that saving writes. What the new file could not keep
// of the one it replaced goes to warnings when given (see writeFileAtomically).
Status exportCards(const std::vector<std::unique_ptr<Svcard>>& cards, const std::string& path,
                   ExportFormat format, std::vector<std::string>* warnings = nullptr,
                   const ExportTitles& titles = {});

}  // namespace qf
