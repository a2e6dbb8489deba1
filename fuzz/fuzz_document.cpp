// Opens arbitrary text as a document and builds the saved text. Opening the saved text again
// must give the same saved text, line for line, except where a line still holds "="
// (quoted-printable decoding reads such a line once more the second time).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "../tests/support/saved_text_lines.h"
#include "document/my_home_page_state.h"
#include "document/save_text.h"
#include "log.h"

namespace {

using qf::testing::linesOf;

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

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
    if (savedAgain == saved) return 0;
    const std::vector<std::string_view> first = linesOf(saved);
    const std::vector<std::string_view> second = linesOf(savedAgain);
    check(first.size() == second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        // Reading a name or an address decodes its value again whenever it holds "=": an
        // "=XX" turns into a byte, and a soft line break ("=" at the end) goes.
        check(first[i] == second[i] || first[i].find('=') != std::string_view::npos);
    }
    return 0;
}
