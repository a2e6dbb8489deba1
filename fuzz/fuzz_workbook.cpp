// Converts arbitrary bytes as a workbook and imports them as cards, then again as a CSV file
// (in whatever encoding the reader takes them for). The same bytes are also
// read with a small limit on inflated parts, so that inputs of fuzzing size reach the
// refusal of entries that inflate (or claim to inflate) beyond it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/my_home_page_state.h"
#include "document/save_text.h"
#include "log.h"
#include "spreadsheet/xlsx_reader.h"

namespace {

constexpr std::uint64_t kSmallPartLimit = 64 * 1024;

void readWithSmallLimit(std::string_view bytes) {
    std::unique_ptr<qf::xlsx::Workbook> workbook;
    if (!qf::xlsx::Workbook::open(bytes, workbook, kSmallPartLimit).ok) return;
    std::vector<std::string> names;
    if (!workbook->sheetNames(names).ok) return;
    for (std::size_t i = 0; i < names.size(); ++i) {
        qf::xlsx::Sheet sheet;
        (void)workbook->readSheet(i, sheet);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        qf::log::setSink([](std::string_view) {});
        return true;
    }();
    (void)quiet;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    qf::MyHomePageState document;
    (void)document.openExcel(bytes);
    (void)qf::buildOutputText(document.cards);
    qf::MyHomePageState csvDocument;
    (void)csvDocument.openExcel(bytes, "fuzz.csv");
    (void)qf::buildOutputText(csvDocument.cards);
    readWithSmallLimit(bytes);
    return 0;
}
