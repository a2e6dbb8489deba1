// Open-then-save of a generated phone export: the document's openText followed by the text
// the save button writes, in process; and a whole quillfold-convert run as its own process,
// reporting its peak resident memory against the file's size.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "file_io.h"
#include "generate_cards.h"
#include "log.h"
#include "my_home_page_state.h"
#include "save_text.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string& cardsText(std::size_t count) {
    static std::size_t cachedCount = 0;
    static std::string cached;
    if (cachedCount != count) {
        cached = qf::bench::generateCards(count);
        cachedCount = count;
    }
    return cached;
}

void BM_OpenThenSave(benchmark::State& state) {
    const std::string& text = cardsText(static_cast<std::size_t>(state.range(0)));
    qf::log::Capture quiet;
    for (auto _ : state) {
        qf::MyHomePageState doc;
        doc.openText(text, "/tmp/contacts.vcf");
        std::string out = qf::buildOutputText(doc.cards);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
    state.counters["file_MiB"] = static_cast<double>(text.size()) / (1 << 20);
}
BENCHMARK(BM_OpenThenSave)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_BuildOutputText(benchmark::State& state) {
    const std::string& text = cardsText(static_cast<std::size_t>(state.range(0)));
    qf::log::Capture quiet;
    qf::MyHomePageState doc;
    doc.openText(text, "/tmp/contacts.vcf");
    for (auto _ : state) {
        std::string out = qf::buildOutputText(doc.cards);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_BuildOutputText)->Arg(100000)->Unit(benchmark::kMillisecond);

// The whole command, file reading and atomic writing included. peak_RSS_MiB is the
// largest resident set of the child process over the runs.
void BM_ConvertProcess(benchmark::State& state) {
    const std::string& text = cardsText(static_cast<std::size_t>(state.range(0)));
    const fs::path dir =
        fs::temp_directory_path() / ("quillfold-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string input = (dir / "contacts.vcf").string();
    const std::string output = (dir / "saved.vcf").string();
    if (!qf::writeFileAtomically(input, text).ok) {
        state.SkipWithError("cannot write the generated file");
        return;
    }
    long peakKiB = 0;
    for (auto _ : state) {
        std::string exe = QUILLFOLD_CONVERT_EXE;
        std::string in = input, out = output;
        char* argv[] = {exe.data(), in.data(), out.data(), nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("cannot start quillfold-convert");
            break;
        }
        int status = 0;
        rusage usage{};
        ::wait4(pid, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("quillfold-convert failed");
            break;
        }
        peakKiB = std::max(peakKiB, usage.ru_maxrss);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
    state.counters["file_MiB"] = static_cast<double>(text.size()) / (1 << 20);
    state.counters["peak_RSS_MiB"] = static_cast<double>(peakKiB) / 1024;
    state.counters["RSS_per_file_byte"] =
        static_cast<double>(peakKiB) * 1024 / static_cast<double>(text.size());
    fs::remove_all(dir);
}
BENCHMARK(BM_ConvertProcess)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
