// Finding duplicate groups, and building the export table, on a generated phone export of
// 100,000 cards (numbers national and international, names from a small pool, so most
// cards share a name with others).
#include <benchmark/benchmark.h>

#include <string>

#include "document/my_home_page_state.h"
#include "duplicates/duplicate_groups.h"
#include "export/export_table.h"
#include "generate_cards.h"
#include "log.h"

namespace {

qf::MyHomePageState& document(std::size_t count) {
    static std::size_t cachedCount = 0;
    static qf::MyHomePageState cached;
    if (cachedCount != count) {
        qf::log::Capture quiet;
        cached.openText(qf::bench::generateCards(count), "cards.vcf");
        cachedCount = count;
    }
    return cached;
}

void BM_FindDuplicateGroups(benchmark::State& state) {
    const auto& cards = document(static_cast<std::size_t>(state.range(0))).cards;
    for (auto _ : state) {
        auto groups = qf::findDuplicateGroups(cards, "TW");
        benchmark::DoNotOptimize(groups);
    }
    state.counters["cards"] = static_cast<double>(cards.size());
}
BENCHMARK(BM_FindDuplicateGroups)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Forty cards whose numbers are texts of as many digits as the argument, each number on two
// cards: what a damaged or hostile file may hold.
void BM_FindDuplicatesInOverLongNumbers(benchmark::State& state) {
    std::string text;
    for (int i = 0; i < 40; ++i) {
        text += "BEGIN:VCARD\nVERSION:3.0\nN:;Card " + std::to_string(i) + ";;;\nTEL;TYPE=CELL:" +
                std::string(static_cast<std::size_t>(state.range(0)),
                            static_cast<char>('0' + i / 2 % 10)) +
                std::to_string(i / 2) + "\nEND:VCARD\n";
    }
    qf::MyHomePageState document;
    {
        qf::log::Capture quiet;
        document.openText(text, "long.vcf");
    }
    for (auto _ : state) {
        auto groups = qf::findDuplicateGroups(document.cards, "TW");
        benchmark::DoNotOptimize(groups);
    }
}
BENCHMARK(BM_FindDuplicatesInOverLongNumbers)
    ->Arg(5000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

void BM_ExportCsv(benchmark::State& state) {
    const auto& cards = document(static_cast<std::size_t>(state.range(0))).cards;
    for (auto _ : state) {
        std::string csv = qf::toCsv(qf::buildExportTable(cards));
        benchmark::DoNotOptimize(csv);
    }
}
BENCHMARK(BM_ExportCsv)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ExportXlsx(benchmark::State& state) {
    const auto& cards = document(static_cast<std::size_t>(state.range(0))).cards;
    for (auto _ : state) {
        std::string bytes;
        qf::Status made = qf::toXlsx(qf::buildExportTable(cards), bytes);
        benchmark::DoNotOptimize(made);
    }
}
BENCHMARK(BM_ExportXlsx)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
