// Converting and importing a workbook of 100,000 contact rows. The workbook is written with
// libxlsxwriter in a child process at start-up, so that the writer's memory does not count in
// this process's peak resident size (reported as the counter peak_rss_MiB).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "document/my_home_page_state.h"

namespace {

constexpr int kRows = 100'000;

// Writes a title row and kRows data rows, with phones in column 1 as numbers and in column 2 as
// text. Column 3 is left empty on every third row. Returns false if the workbook cannot be created
// or closing it reports an error.
bool writeContactsWorkbook(const std::string& path) {
    lxw_workbook* workbook = workbook_new(path.c_str());
    if (!workbook) return false;
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Sheet1");
    const char* titles[] = {"名字", "手機", "公司", "住家", "備註"};
    for (int c = 0; c < 5; ++c) worksheet_write_string(sheet, 0, c, titles[c], nullptr);
    for (int r = 1; r <= kRows; ++r) {
        const std::string name = "聯絡人" + std::to_string(r);
        // For example, r = 7 gives the office text "02-21000007" and the phone number 912000007.
        const std::string office = "02-2" + std::to_string(1000000 + r);
        const std::string note = "備註 " + std::to_string(r % 100);
        worksheet_write_string(sheet, r, 0, name.c_str(), nullptr);
        worksheet_write_number(sheet, r, 1, 912000000 + r, nullptr);   // a phone as a number
        worksheet_write_string(sheet, r, 2, office.c_str(), nullptr);  // a phone as text
        if (r % 3 != 0) worksheet_write_number(sheet, r, 3, 2.5e7 + r, nullptr);
        worksheet_write_string(sheet, r, 4, note.c_str(), nullptr);
    }
    return workbook_close(workbook) == LXW_NO_ERROR;
}

// The bytes are built once, on the first call, and kept for the whole run. The temporary file is
// named after this process's id, read back by the parent and then deleted.
const std::string& workbookBytes() {
    static const std::string bytes = [] {
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() /
            ("quillfold-bench-" + std::to_string(getpid()) + ".xlsx");
        const pid_t child = fork();
        // _exit ends the child without running the parent's static destructors or flushing
        // inherited stdio buffers.
        if (child == 0) _exit(writeContactsWorkbook(path.string()) ? 0 : 1);
        int status = 0;
        // A failed fork, a failed wait or a nonzero or abnormal child exit ends the whole
        // benchmark program with status 1.
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "cannot write the benchmark workbook\n");
            std::exit(1);
        }
        std::ifstream in(path, std::ios::binary);
        std::string data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::filesystem::remove(path);
        return data;
    }();
    return bytes;
}

double peakRssMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is in KiB, so dividing by 1024 gives MiB.
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void setCounters(benchmark::State& state) {
    state.counters["rows"] = kRows;
    state.counters["file_MiB"] = static_cast<double>(workbookBytes().size()) / (1 << 20);
    state.counters["peak_rss_MiB"] = peakRssMiB();
}

void BM_ImportWorkbook(benchmark::State& state) {
    const std::string& bytes = workbookBytes();
    std::size_t cards = 0;
    for (auto _ : state) {
        // A fresh document on each iteration makes every import start from empty state.
        qf::MyHomePageState document;
        const qf::ImportResult status = document.openExcel(bytes);
        if (!status) state.SkipWithError(status.message.c_str());
        cards = document.cards.size();
        benchmark::DoNotOptimize(cards);
    }
    state.counters["cards"] = static_cast<double>(cards);
    // The peak resident size read here covers the whole process so far, including every import
    // iteration and the workbook bytes kept in memory.
    setCounters(state);
}
BENCHMARK(BM_ImportWorkbook)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
