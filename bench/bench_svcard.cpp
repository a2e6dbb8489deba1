// Building card records for a phone-sized export: 100,000 cards in one file, cut at every
// "BEGIN:VCARD" as the contact document does. Items are cards, bytes are the file's bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "card/simple_vcard_parser.h"
#include "generate_cards.h"
#include "log.h"

namespace {

// The card count is used both to generate the file and to count items processed, so the items rate
// assumes the file cuts into exactly this many pieces.
constexpr int kCards = 100'000;

// A function-local static is generated once, on the first call and outside any timed loop, so both
// card benchmarks measure the same text.
const std::string& fileText() {
    static const std::string text = qf::bench::generateCards(kCards);
    return text;
}

// The card texts as the document cuts them: what follows each "BEGIN:VCARD".
std::vector<std::string_view> cardTexts(std::string_view text) {
    constexpr std::string_view marker = "BEGIN:VCARD";
    std::vector<std::string_view> pieces;
    pieces.reserve(kCards + 1);
    std::size_t start = 0;
    // Each search resumes just after the previous marker, so for "BEGIN:VCARDxBEGIN:VCARDy" the
    // pieces are "x" and "y", with the markers left out.
    for (std::size_t at = text.find(marker); at != std::string_view::npos;
         at = text.find(marker, start)) {
        // Only an empty piece before the first marker is skipped, so a file that starts with the
        // marker gives no empty leading piece.
        if (at > start) pieces.push_back(text.substr(start, at - start));
        start = at + marker.size();
    }
    // The text after the last marker is always added, so an empty text still yields one empty
    // piece.
    pieces.push_back(text.substr(start));
    return pieces;
}

void BM_BuildCards(benchmark::State& state) {
    // Logging goes to a sink that does nothing while timing, so log output is not part of the
    // measurement.
    qf::log::setSink([](std::string_view) {});
    const std::string& text = fileText();
    // Every iteration cuts the text again and copies each piece into its own string, so both costs
    // are in the time.
    for (auto _ : state) {
        const std::vector<std::string_view> pieces = cardTexts(text);
        std::vector<std::unique_ptr<qf::Svcard>> cards;
        cards.reserve(pieces.size());
        for (std::string_view piece : pieces) {
            cards.push_back(std::make_unique<qf::Svcard>(std::string(piece)));
        }
        benchmark::DoNotOptimize(cards.data());
    }
    // Throughput is reported per card and per byte of the whole file.
    state.SetItemsProcessed(state.iterations() * kCards);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    qf::log::setSink({});
}
BENCHMARK(BM_BuildCards)->Unit(benchmark::kMillisecond);

// What the contact list adds on top: every card's name and telephone entries read once.
void BM_BuildAndReadCards(benchmark::State& state) {
    qf::log::setSink([](std::string_view) {});
    const std::string& text = fileText();
    for (auto _ : state) {
        const std::vector<std::string_view> pieces = cardTexts(text);
        std::vector<std::unique_ptr<qf::Svcard>> cards;
        cards.reserve(pieces.size());
        std::size_t total = 0;
        for (std::string_view piece : pieces) {
            auto card = std::make_unique<qf::Svcard>(std::string(piece));
            // Summing the sizes gives the reads a use, and DoNotOptimize on the total keeps them
            // from being dropped.
            total += card->name1().size() + card->typedTelephone().size();
            cards.push_back(std::move(card));
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kCards);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    qf::log::setSink({});
}
BENCHMARK(BM_BuildAndReadCards)->Unit(benchmark::kMillisecond);

void BM_DecodeQuotedPrintable(benchmark::State& state) {
    const std::string value =
        qf::bench::quotedPrintable("公司同事，週末聯絡;電話優先;王小明") + "=\r\n";
    for (auto _ : state) {
        benchmark::DoNotOptimize(qf::Svcard::decodeQuotedPrintable(value));
    }
    // Bytes are counted on the encoded value, not on the decoded result.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(value.size()));
}
BENCHMARK(BM_DecodeQuotedPrintable);

}  // namespace

BENCHMARK_MAIN();
