// generate_workbook ROWS OUTPUT [SEED]: writes a contact workbook of ROWS rows under the titles
// 名字, 手機, 公司, 住家, 備註 on its "Sheet1", as a spreadsheet program keeps an address list:
// names and notes as shared strings, telephones sometimes as numbers and sometimes as text,
// some cells left empty.
#include <xlsxwriter.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "random.h"

namespace {

constexpr const char* kFamily[] = {"王", "陳", "林", "李", "張", "黃", "吳", "劉",
                                   "蔡", "楊", "許", "鄭", "謝", "郭", "洪", "歐陽"};
constexpr const char* kGiven[] = {"小明", "大文", "美玲", "志豪", "淑芬", "建國",
                                  "怡君", "家豪", "雅婷", "宗翰", "欣怡", "承恩"};
constexpr const char* kNotes[] = {"公司同事", "大學同學，住在台中", "客戶，請找業務部",
                                  "鄰居",     "朋友的朋友",         "週末聯絡"};

std::string digits(qf::bench::Random& random, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += static_cast<char>('0' + random.below(10));
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: generate_workbook ROWS OUTPUT [SEED]\n");
        return 2;
    }
    const std::uint64_t rows = std::strtoull(argv[1], nullptr, 10);
    const std::uint64_t seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 2026;
    qf::bench::Random random(seed);

    lxw_workbook* workbook = workbook_new(argv[2]);
    if (!workbook) return 1;
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Sheet1");
    const char* titles[] = {"名字", "手機", "公司", "住家", "備註"};
    for (int c = 0; c < 5; ++c) worksheet_write_string(sheet, 0, c, titles[c], nullptr);
    for (std::uint64_t r = 1; r <= rows; ++r) {
        const auto row = static_cast<lxw_row_t>(r);
        const std::string name =
            std::string(kFamily[random.below(16)]) + kGiven[random.below(12)] + std::to_string(r);
        worksheet_write_string(sheet, row, 0, name.c_str(), nullptr);
        // The mobile number: as a number (its leading 0 lost, as spreadsheets keep it) or as text.
        if (random.below(2) == 0) {
            worksheet_write_number(sheet, row, 1, 900000000.0 + random.below(100000000), nullptr);
        } else {
            const std::string mobile =
                "09" + digits(random, 2) + "-" + digits(random, 3) + "-" + digits(random, 3);
            worksheet_write_string(sheet, row, 1, mobile.c_str(), nullptr);
        }
        if (random.below(4) != 0) {
            const std::string office = "02-" + digits(random, 4) + "-" + digits(random, 4);
            worksheet_write_string(sheet, row, 2, office.c_str(), nullptr);
        }
        if (random.below(3) != 0) {
            worksheet_write_number(sheet, row, 3, 20000000.0 + random.below(80000000), nullptr);
        }
        if (random.below(2) == 0)
            worksheet_write_string(sheet, row, 4, kNotes[random.below(6)], nullptr);
    }
    return workbook_close(workbook) == LXW_NO_ERROR ? 0 : 1;
}
