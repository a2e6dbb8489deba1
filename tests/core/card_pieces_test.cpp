// Finding where the cards of a text begin, the text cut into shares searched on their own
// threads: every count of shares finds what one search from the front finds, also for markers
// that straddle the edge between two shares.
#include "card/card_pieces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qf {
namespace {

std::vector<std::size_t> searchedFromTheFront(std::string_view text) {
    std::vector<std::size_t> places;
    for (std::size_t at = text.find(kCardMarker); at != std::string_view::npos;
         at = text.find(kCardMarker, at + kCardMarker.size())) {
        places.push_back(at);
    }
    return places;
}

TEST(MarkerPlaces, EveryShareCountFindsWhatOneSearchFinds) {
    std::vector<std::string> texts = {"",
                                      "BEGIN:VCARD",
                                      "BEGIN:VCAR",
                                      "begin:vcard\nBEGIN:VCARD",
                                      "BEGIN:VCARDBEGIN:VCARD",
                                      "xBEGIN:VCARD\nBEGIN:VCARDx"};
    // A marker at every offset of a short text puts one across every edge for some count.
    for (std::size_t offset = 0; offset < 40; ++offset) {
        texts.push_back(std::string(offset, '.') + "BEGIN:VCARD" + std::string(40 - offset, '.') +
                        "BEGIN:VCARD\n");
    }
    for (const std::string& text : texts) {
        for (unsigned parts = 1; parts <= 12; ++parts) {
            EXPECT_EQ(markerPlaces(text, parts), searchedFromTheFront(text))
                << '"' << text << "\", " << parts << " shares";
        }
        EXPECT_EQ(markerPlaces(text), searchedFromTheFront(text));
    }
}

}  // namespace
}  // namespace qf
