// The memory the real window takes for a generated file of 1,000,000 cards: the resident size
// after a drop has opened the file and the list is drawn, less the resident size of the same
// window before (the toolkit's own and the empty window). Reported as counters:
// window_MiB, file_MiB and window_per_file (the target is at most 4).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#include "window_bench.h"

namespace {

using namespace qf;
using namespace qf::testing;

const int kCards = bench::benchCardCount();

// The resident size now, from /proc/self/statm (in pages).
double residentMiB() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    long pages = 0;
    long resident = 0;
    if (statm) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
           (1024.0 * 1024.0);
}

void BM_OpenWindowMemory(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("contacts.vcf"));
    qint64 fileSize = 0;
    {
        // Written and let go before the first reading: only the window's memory is counted.
        const QByteArray text = QByteArray::fromStdString(bench::generateCards(kCards));
        writeAll(path, text);
        fileSize = text.size();
    }
    AppFixture app;
    app.start();
    if (!QTest::qWaitForWindowExposed(app.app->frame())) qFatal("the window never showed");
    QCoreApplication::processEvents();
    const double before = residentMiB();
    double after = before;
    for (auto _ : state) {
        FileDrag(app.find("dropArea"), {path}).enterAndDrop();
        app.page->state().finishCards();
        QCoreApplication::processEvents();
        app.page->list()->viewport()->repaint();
        after = residentMiB();
    }
    const double file = static_cast<double>(fileSize) / (1024.0 * 1024.0);
    state.counters["toolkit_MiB"] = before;
    state.counters["window_MiB"] = after - before;
    state.counters["file_MiB"] = file;
    state.counters["window_per_file"] = (after - before) / file;
    app.stop();
}
BENCHMARK(BM_OpenWindowMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return qf::bench::runWindowBenchmarks(argc, argv); }
