#include "save_text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace qf {
namespace {

// Appends the non-empty lines of text, each preceded by "\n" unless out is still empty.
// Empty lines are dropped, so a CR LF pair needs no care of its own: the empty line between
// its CR and its LF goes like any other. The next CR and the next LF are each looked up with
// memchr once and kept until passed, so every byte is scanned about once.
void appendLines(std::string& out, std::string_view text) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const auto find = [end](const char* from, char c) {
        const void* at =
            from < end ? std::memchr(from, c, static_cast<std::size_t>(end - from)) : nullptr;
        return at ? static_cast<const char*>(at) : end;
    };
    const char* nextLf = find(begin, '\n');
    const char* nextCr = find(begin, '\r');
    const char* start = begin;
    while (start < end) {
        if (nextLf < start) nextLf = find(start, '\n');
        if (nextCr < start) nextCr = find(start, '\r');
        const char* stop = std::min(nextLf, nextCr);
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

std::string proposedFileName(const LocalDateTime& when) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "contacts-%d-%02d-%02d-%02d-%02d-%02d.vcf", when.year,
                  when.month, when.day, when.hour, when.minute, when.second);
    return buffer;
}

}  // namespace qf
