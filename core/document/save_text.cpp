#include "document/save_text.h"

#include <cstdio>
#include <string_view>

#include "card/line_scan.h"

namespace qf {
namespace {

// Appends the non-empty lines of text, each preceded by "\n" unless out is still empty.
// Empty lines are dropped, so a CR LF pair needs no care of its own: the empty line between
// its CR and its LF goes like any other.
void appendLines(std::string& out, std::string_view text) {
    const char* start = text.data();
    const char* const end = start + text.size();
    while (start < end) {
        const char* stop = findLineBreak(start, end);
        if (stop > start) {
            if (!out.empty()) out += '\n';
            out.append(start, static_cast<std::size_t>(stop - start));
        }
        start = stop + 1;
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

bool writeOutputText(const std::vector<std::unique_ptr<Svcard>>& cards,
                     const std::function<bool(std::string_view)>& write) {
    constexpr std::size_t kPieceSize = std::size_t{1} << 20;
    std::string out;
    out.reserve(kPieceSize + (kPieceSize >> 2));
    bool first = true;
    for (const auto& card : cards) {
        if (!first) out += '\n';
        first = false;
        out += "BEGIN:VCARD";
        appendLines(out, card->rawText());
        if (out.size() >= kPieceSize) {
            if (!write(out)) return false;
            out.clear();
        }
    }
    return out.empty() || write(out);
}

std::string proposedFileName(const LocalDateTime& when) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "contacts-%d-%02d-%02d-%02d-%02d-%02d.vcf", when.year,
                  when.month, when.day, when.hour, when.minute, when.second);
    return buffer;
}

}  // namespace qf
