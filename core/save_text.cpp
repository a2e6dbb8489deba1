#include "save_text.h"

#include <cstdio>
#include <string_view>

namespace qf {
namespace {

// Appends the non-empty lines of text, each preceded by "\n" unless out is still empty.
void appendLines(std::string& out, std::string_view text) {
    std::size_t start = 0;
    const std::size_t n = text.size();
    while (start < n) {
        std::size_t end = start;
        while (end < n && text[end] != '\n' && text[end] != '\r') ++end;
        if (end > start) {
            if (!out.empty()) out += '\n';
            out.append(text.data() + start, end - start);
        }
        if (end < n && text[end] == '\r' && end + 1 < n && text[end + 1] == '\n') ++end;
        start = end + 1;
    }
}

}  // namespace

std::string buildOutputText(const std::vector<std::unique_ptr<Svcard>>& cards) {
    std::size_t size = 0;
    for (const auto& card : cards) size += card->rawText().size() + 12;
    std::string out;
    out.reserve(size);
    for (const auto& card : cards) {
        if (!out.empty()) out += '\n';
        out += "BEGIN:VCARD";
        appendLines(out, card->rawText());
    }
    return out;
}

std::string proposedFileName(const LocalDateTime& when) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "contacts-%d-%02d-%02d-%02d-%02d-%02d.vcf", when.year,
                  when.month, when.day, when.hour, when.minute, when.second);
    return buffer;
}

}  // namespace qf
