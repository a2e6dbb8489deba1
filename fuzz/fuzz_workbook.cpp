// Converts arbitrary bytes as a workbook and imports them as cards.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "log.h"
#include "my_home_page_state.h"
#include "save_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        qf::log::setSink([](std::string_view) {});
        return true;
    }();
    (void)quiet;
    qf::MyHomePageState document;
    (void)document.openExcel(std::string_view(reinterpret_cast<const char*>(data), size));
    (void)qf::buildOutputText(document.cards);
    return 0;
}
