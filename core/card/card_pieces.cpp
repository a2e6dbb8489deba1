#include "card/card_pieces.h"

#include <algorithm>

#include "parallel.h"

namespace qf {
namespace {

// Text below this many bytes per thread is searched on the calling thread alone.
constexpr std::size_t kBytesPerThread = std::size_t{1} << 22;

}  // namespace

std::vector<std::size_t> markerPlaces(std::string_view text, unsigned parts) {
    if (parts == 0) parts = parallel::partsFor(text.size(), kBytesPerThread);
    std::vector<std::vector<std::size_t>> found(parts);
    parallel::run(parts, [&](unsigned part) {
        const std::size_t begin = text.size() * part / parts;
        const std::size_t end = text.size() * (part + 1) / parts;
        // A marker that starts in this share may end in the next one. The marker cannot
        // overlap itself, so the shares find exactly the markers of one search from the front.
        const std::string_view share =
            text.substr(0, std::min(text.size(), end + kCardMarker.size() - 1));
        for (std::size_t at = share.find(kCardMarker, begin);
             at != std::string_view::npos && at < end;
             at = share.find(kCardMarker, at + kCardMarker.size())) {
            found[part].push_back(at);
        }
    });
    if (parts == 1) return std::move(found.front());
    std::vector<std::size_t> places;
    std::size_t count = 0;
    for (const std::vector<std::size_t>& share : found) count += share.size();
    places.reserve(count);
    for (const std::vector<std::size_t>& share : found)
        places.insert(places.end(), share.begin(), share.end());
    return places;
}

}  // namespace qf
