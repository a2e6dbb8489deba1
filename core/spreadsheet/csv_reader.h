// A reader of comma-separated text (.csv), as spreadsheet programs write it: the bytes are
// decoded to UTF-8 by the text encoding unit (a byte-order mark, UTF-8, UTF-16, or a legacy
// encoding such as Big5 or GBK, told by the detector), the separator (comma, semicolon or tab) is
// taken from the title row, and records follow RFC 4180: a field in double quotes may hold
// separators, line breaks and doubled quotes. Rows go to a RowSink as text cells, so a CSV file
// takes the same path to cards as a sheet of a workbook.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "spreadsheet/xlsx_reader.h"
#include "status.h"

namespace qf {

class CsvReader {
  public:
    // The failure of readRows for bytes in no encoding that fits.
    static constexpr std::string_view kUnknownEncodingMessage =
        "The text encoding of the file cannot be recognised";
    // The failure of readRows for text whose first line (where the titles belong) is blank
    // while a later one holds values.
    static constexpr std::string_view kBlankTitleLineMessage =
        "The first line of the CSV file, where its titles belong, is blank";

    // Decodes bytes to UTF-8 text; none when the encoding cannot be decided.
    static std::optional<std::string> decodeText(std::string_view bytes);

    // The separator of the text: an Excel "sep=X" first line names it; otherwise the one of
    // comma, semicolon and tab that stands most often outside quotes in the first record
    // (comma when none does, or on a tie).
    static char sniffSeparator(std::string_view text);

    // Splits UTF-8 text into records of fields. A record ends at CRLF, LF or CR outside
    // quotes; a line break at the very end ends the last record and starts none. Fails when
    // a quoted field is never closed.
    static Status parse(std::string_view text, char separator,
                        std::vector<std::vector<std::string>>& out);
    // As parse, handing each record to record as soon as it is read (the vector's room is
    // used again for the next one); stops early when record returns false.
    static Status forEachRecord(std::string_view text, char separator,
                                const std::function<bool(std::vector<std::string>&)>& record);

    // A field as Quillfold's export wrote it: the single quote in front of "=", "+", "-",
    // "@", a tab or CR (which keeps a spreadsheet program from reading a formula) is taken
    // off, one quote where several stand before such a character.
    static void dropFormulaGuard(std::string& field);

    // Decodes and parses bytes and hands the records, numbered from 1, to sink as rows of
    // their non-empty fields (as text cells, formula guards dropped); records without such
    // fields are not handed on. A "sep=X" first line is no record. Reading stops once the
    // sink is full. encoding, when given, is the text's encoding instead of a decided one
    // (any name iconv knows); when none can be decided the failure is
    // kUnknownEncodingMessage and candidates (when given) gets the likely encodings.
    static Status readRows(std::string_view bytes, xlsx::RowSink& sink,
                           std::string_view encoding = {},
                           std::vector<std::string>* candidates = nullptr);
};

}  // namespace qf
