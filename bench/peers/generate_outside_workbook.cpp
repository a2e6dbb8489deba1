// generate_outside_workbook ROWS OUTPUT [SEED]: writes a contact workbook of ROWS rows in the
// shape other spreadsheet programs save an address list: every column of every row filled and
// every cell, telephones too, a shared string (names and mobiles each their own string, office
// and home telephones and notes repeated from smaller pools), rows and cells with their
// references. The parts are written with libzip and a fixed time, so that the same rows and
// seed always give the same bytes.
#include <zip.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "random.h"

namespace {

// These tables are indexed in main with literal counts (16, 12 and 5), so a change in length here
// must be matched there.
constexpr std::string_view kFamily[] = {"王", "陳", "林", "李", "張", "黃", "吳", "劉",
                                        "蔡", "楊", "許", "鄭", "謝", "郭", "洪", "歐陽"};
constexpr std::string_view kGiven[] = {"小明", "大文", "美玲", "志豪", "淑芬", "建國",
                                       "怡君", "家豪", "雅婷", "宗翰", "欣怡", "承恩"};
constexpr std::string_view kNotes[] = {"公司同事，週末聯絡", "大學同學，住在台中",
                                       "客戶，請找業務部", "鄰居，有事先傳訊息", "朋友的朋友"};
// These are the header row's titles. kColumns must match their number and stay at most 26, since
// cell letters are 'A' plus the column.
constexpr const char* kTitles[] = {"名字", "手機", "公司", "住家", "備註"};
constexpr int kColumns = 5;

// The function makes one draw per digit.
std::string digits(qf::bench::Random& random, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += static_cast<char>('0' + random.below(10));
    return out;
}

// Only &, < and > are escaped, which is enough for text inside an element; this function writes no
// attribute values.
void appendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
}

// The shared strings in the order of their first use.
class SharedStrings {
  public:
    // Every call counts a use, and try_emplace adds the text with the next index only when it is
    // new. So "a", "b", "a" gives 0, 1, 0, with three uses and two unique strings.
    std::size_t index(const std::string& text) {
        ++uses_;
        const auto [it, added] = indices_.try_emplace(text, order_.size());
        if (added) order_.push_back(text);
        return it->second;
    }
    // count is every use and uniqueCount is the number of distinct strings. The strings are
    // written in first-use order, so each position matches the index handed out.
    std::string xml() const {
        std::string out =
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
            "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"" +
            std::to_string(uses_) + "\" uniqueCount=\"" + std::to_string(order_.size()) + "\">";
        for (const std::string& text : order_) {
            out += "<si><t>";
            appendEscaped(out, text);
            out += "</t></si>";
        }
        out += "</sst>";
        return out;
    }

  private:
    std::unordered_map<std::string, std::size_t> indices_;
    std::vector<std::string> order_;
    std::size_t uses_ = 0;
};

bool add(zip_t* archive, const char* name, const std::string& data) {
    // With freep 0 libzip does not free the buffer and reads it later, so the data must stay alive
    // until zip_close; the strings in main do.
    zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
    if (!source) return false;
    const zip_int64_t index = zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8);
    // On failure the archive does not take the source, so it must be freed here.
    if (index < 0) {
        zip_source_free(source);
        return false;
    }
    // A fixed time: 2024-01-01 00:00 (local time, as the zip format keeps it).
    std::tm when{};
    // Only the year and the day are set; the other fields stay zero from value-initialisation, and
    // mktime reads the fields as local time.
    when.tm_year = 124;
    when.tm_mday = 1;
    return zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), std::mktime(&when), 0) ==
           0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: generate_outside_workbook ROWS OUTPUT [SEED]\n");
        return 2;
    }
    // A count of 0, which is also what strtoull gives for a non-number, writes only the header
    // row.
    const std::uint64_t rows = std::strtoull(argv[1], nullptr, 10);
    const std::uint64_t seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 2026;
    qf::bench::Random random(seed);

    SharedStrings strings;
    // The dimension spans the header plus every data row.
    std::string sheet =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<dimension ref=\"A1:E" +
        std::to_string(rows + 1) + "\"/><sheetData>";
    std::string values[kColumns];
    for (std::uint64_t r = 0; r <= rows; ++r) {
        if (r == 0) {
            for (int c = 0; c < kColumns; ++c) values[c] = kTitles[c];
        } else {
            // The row number makes each name a new shared string, and each mobile number takes
            // eight digit draws, so both seldom repeat.
            values[0] = std::string(kFamily[random.below(16)]) +
                        std::string(kGiven[random.below(12)]) + std::to_string(r);
            values[1] =
                "09" + digits(random, 2) + "-" + digits(random, 3) + "-" + digits(random, 3);
            // An office number has four random digits, for example "02-2" + "123" + "-" + "4" +
            // "000" = "02-2123-4000", and a home number has five. Both come from small pools and
            // repeat as shared strings, and a note pairs two of five notes.
            values[2] = "02-2" + digits(random, 3) + "-" + digits(random, 1) + "000";
            values[3] = "02-2" + digits(random, 3) + "-" + digits(random, 2) + "00";
            values[4] =
                std::string(kNotes[random.below(5)]) + "，" + std::string(kNotes[random.below(5)]);
        }
        // Spreadsheet rows count from 1, so the header sits on row 1 and data row r on row r + 1.
        const std::string row = std::to_string(r + 1);
        sheet += "<row r=\"" + row + "\">";
        for (int c = 0; c < kColumns; ++c) {
            sheet += "<c r=\"";
            sheet += static_cast<char>('A' + c);
            sheet += row;
            sheet += "\" t=\"s\"><v>";
            // Every cell, telephones included, is of type s and holds a shared-string index.
            sheet += std::to_string(strings.index(values[c]));
            sheet += "</v></c>";
        }
        sheet += "</row>";
    }
    sheet += "</sheetData></worksheet>";

    const std::string types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
        "ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
        "<Override PartName=\"/xl/sharedStrings.xml\" "
        "ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
        "</Types>";
    const std::string rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    const std::string workbook =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    const std::string workbookRels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
        "Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>";
    // The shared strings are built after the sheet so that every index handed out is in the list.
    const std::string shared = strings.xml();

    int error = 0;
    // ZIP_TRUNCATE makes an existing file at the output path be replaced rather than added to.
    zip_t* archive = zip_open(argv[2], ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) {
        std::fprintf(stderr, "cannot create %s (libzip error %d)\n", argv[2], error);
        return 1;
    }
    // The && chain stops at the first part that cannot be added.
    const bool added = add(archive, "[Content_Types].xml", types) &&
                       add(archive, "_rels/.rels", rels) &&
                       add(archive, "xl/workbook.xml", workbook) &&
                       add(archive, "xl/_rels/workbook.xml.rels", workbookRels) &&
                       add(archive, "xl/worksheets/sheet1.xml", sheet) &&
                       add(archive, "xl/sharedStrings.xml", shared);
    // zip_close writes the archive, and on failure the error text is read before zip_discard frees
    // the archive.
    if (!added || zip_close(archive) != 0) {
        std::fprintf(stderr, "cannot write %s: %s\n", argv[2], zip_strerror(archive));
        zip_discard(archive);
        return 1;
    }
    return 0;
}
