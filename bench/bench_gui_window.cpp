// The real window, offscreen, with a generated file of 1,000,000 cards open: the time of one
// user action until the contact list has been drawn again. Selecting, ticking, adding and
// scrolling must stay immediate however long the document is.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "window_bench.h"

namespace {

using namespace qf;
using namespace qf::testing;

const int kCards = bench::benchCardCount();

// One window for the whole run, opened on the generated file.
struct OpenWindow : bench::BenchWindow {
    OpenWindow() : BenchWindow(kCards) {}
    void click(QWidget* widget, QPoint at) { QTest::mouseClick(widget, Qt::LeftButton, {}, at); }
    void click(const char* button) {
        auto* widget = app.find<QPushButton>(button);
        click(widget, widget->rect().center());
    }
};

// Made at the first benchmark and taken down in main, before the application object goes:
// widgets must not outlive it.
std::unique_ptr<OpenWindow>& openWindow() {
    static std::unique_ptr<OpenWindow> w;
    return w;
}

OpenWindow& window() {
    if (!openWindow()) openWindow() = std::make_unique<OpenWindow>();
    return *openWindow();
}

// Until the list is drawn; built_ms: until every card is built too (a large file's cards
// past the first screen are built while the window already shows the list).
void BM_DropOpen(benchmark::State& state) {
    OpenWindow& w = window();
    double built = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        w.open();
        w.draw();
        state.PauseTiming();
        w.app.page->state().finishCards();
        built += static_cast<double>(clock.nsecsElapsed()) / 1e6;
        state.ResumeTiming();
    }
    state.counters["cards"] = static_cast<double>(w.app.page->state().cards.size());
    state.counters["built_ms"] = built / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DropOpen)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SelectByTap(benchmark::State& state) {
    OpenWindow& w = window();
    int row = 0;
    for (auto _ : state) {
        w.click(w.list()->viewport(), w.list()->textBlockRect(row).center());
        w.draw();
        row = (row + 1) % 5;
    }
}
BENCHMARK(BM_SelectByTap)->Unit(benchmark::kMicrosecond);

void BM_TickByTap(benchmark::State& state) {
    OpenWindow& w = window();
    for (auto _ : state) {
        w.click(w.list()->viewport(), w.list()->tickRect(1).center());
        w.draw();
    }
}
BENCHMARK(BM_TickByTap)->Unit(benchmark::kMicrosecond);

void BM_Scroll(benchmark::State& state) {
    OpenWindow& w = window();
    QScrollBar* bar = w.list()->verticalScrollBar();
    int step = 0;
    for (auto _ : state) {
        bar->setValue(
            static_cast<int>((static_cast<long long>(step) * 7919 * 97) % (bar->maximum() + 1)));
        w.draw();
        ++step;
    }
    bar->setValue(0);
}
BENCHMARK(BM_Scroll)->Unit(benchmark::kMicrosecond);

void BM_Add(benchmark::State& state) {
    OpenWindow& w = window();
    for (auto _ : state) {
        w.click("addButton");
        w.draw();
    }
    state.counters["cards"] = static_cast<double>(w.app.page->state().cards.size());
}
BENCHMARK(BM_Add)->Unit(benchmark::kMicrosecond);

void BM_LanguageChange(benchmark::State& state) {
    OpenWindow& w = window();
    QWidget* label = w.app.find("languageLabel");
    for (auto _ : state) {
        w.click(label, label->rect().center());
        w.draw();
    }
}
BENCHMARK(BM_LanguageChange)->Unit(benchmark::kMicrosecond);

void BM_DeleteOneTicked(benchmark::State& state) {
    OpenWindow& w = window();
    for (auto _ : state) {
        state.PauseTiming();
        w.list()->toggleTick(2);
        state.ResumeTiming();
        w.click("deleteButton");
        w.click("dialogDeleteButton");
        w.draw();
    }
    state.counters["cards"] = static_cast<double>(w.app.page->state().cards.size());
}
BENCHMARK(BM_DeleteOneTicked)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    return qf::bench::runWindowBenchmarks(argc, argv, [] { openWindow().reset(); });
}
