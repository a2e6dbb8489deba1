// Open-then-save of a generated phone export: the document's openText followed by the text
// the save button writes, in process; and a whole quillfold-convert run as its own process,
// reporting its peak resident memory against the file's size.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "document/my_home_page_state.h"
#include "document/save_text.h"
#include "generate_cards.h"
#include "log.h"
#include "platform/file_io.h"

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

// The whole command, file reading and atomic writing included, started through GNU time:
// a process spawned straight from this one would inherit this process's resident peak in
// its own, while time's small child starts afresh. peak_RSS_MiB is the largest resident set
// of quillfold-convert over the runs, child_CPU_ms its user and system time per run (the
// wall time also counts the fsync of the output and whatever else the machine is doing).
void BM_ConvertProcess(benchmark::State& state) {
    const std::string& text = cardsText(static_cast<std::size_t>(state.range(0)));
    const fs::path dir =
        fs::temp_directory_path() / ("quillfold-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string input = (dir / "contacts.vcf").string();
    const std::string output = (dir / "saved.vcf").string();
    const std::string report = (dir / "peak.txt").string();
    if (!qf::writeFileAtomically(input, text).ok) {
        state.SkipWithError("cannot write the generated file");
        return;
    }
    long peakKiB = 0;
    double cpuSeconds = 0;
    for (auto _ : state) {
        std::vector<std::string> args = {"/usr/bin/time",       "-f",  "%M %U %S", "-o", report,
                                         QUILLFOLD_CONVERT_EXE, input, output};
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("cannot start /usr/bin/time (Debian package time)");
            break;
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("quillfold-convert failed");
            break;
        }
        // "peak-KiB user-seconds system-seconds"
        const qf::FileResult measured = qf::readFileBytes(report);
        long kib = 0;
        double user = 0, system = 0;
        if (!measured.ok ||
            std::sscanf(measured.data.c_str(), "%ld %lf %lf", &kib, &user, &system) != 3) {
            state.SkipWithError("cannot read the report of /usr/bin/time");
            break;
        }
        peakKiB = std::max(peakKiB, kib);
        cpuSeconds += user + system;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
    state.counters["file_MiB"] = static_cast<double>(text.size()) / (1 << 20);
    state.counters["child_CPU_ms"] =
        benchmark::Counter(cpuSeconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters["peak_RSS_MiB"] = static_cast<double>(peakKiB) / 1024;
    state.counters["RSS_per_file_byte"] =
        static_cast<double>(peakKiB) * 1024 / static_cast<double>(text.size());
    fs::remove_all(dir);
}
BENCHMARK(BM_ConvertProcess)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
