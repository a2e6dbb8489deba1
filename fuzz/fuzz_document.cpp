// Opens arbitrary text as a document and builds the saved text. Opening the saved text again
// must give the same saved text, line for line, except where a line still holds "=" and two
// hex digits (quoted-printable decoding reads such a line once more the second time).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "log.h"
#include "my_home_page_state.h"
#include "save_text.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool holdsHexEscape(std::string_view line) {
    for (std::size_t at = line.find('='); at != std::string_view::npos;
         at = line.find('=', at + 1)) {
        if (at + 2 < line.size() && isHexDigit(line[at + 1]) && isHexDigit(line[at + 2])) {
            return true;
        }
    }
    return false;
}

// The saved text's lines (it separates them with "\n" only).
std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string_view::npos;
         end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    lines.push_back(text.substr(start));
    return lines;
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
        check(first[i] == second[i] || holdsHexEscape(first[i]));
    }
    return 0;
}
