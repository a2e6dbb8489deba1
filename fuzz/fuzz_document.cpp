// Opens arbitrary text as a document and builds the saved text; opening the saved text
// again must give the same saved text whenever no value holds "=" (which quoted-printable
// decoding may read differently the second time).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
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
    std::string text(reinterpret_cast<const char*>(data), size);

    qf::MyHomePageState document;
    document.openText(text, "input.vcf");
    if (!document.cards.empty() && (size & 1)) {
        document.addCard();
        document.cards.back()->checked = true;
        document.deleteChecked();
    }
    const std::string saved = qf::buildOutputText(document.cards);

    qf::MyHomePageState again;
    again.openText(saved, "saved.vcf");
    const std::string savedAgain = qf::buildOutputText(again.cards);
    if (saved.find('=') == std::string::npos && savedAgain != saved) std::abort();
    return 0;
}
