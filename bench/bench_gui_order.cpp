// The contact list by name, offscreen, with a generated file of benchCardCount() cards open:
// how long the keys of every card take on their thread after a drop (keys_ms; the window
// answers meanwhile, in file order), and the user's actions while the list is by name:
// scrolling, a search keystroke, a tap, and a name typed that moves its card.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMainWindow>
#include <QScrollBar>
#include <QTest>

#include <memory>

#include "editor/card_editor.h"
#include "list/card_filter_model.h"
#include "list/card_order_model.h"
#include "list/card_sort_keys.h"
#include "window_bench.h"

namespace {

using namespace qf;
using namespace qf::testing;

const int kCards = bench::benchCardCount();

struct OpenWindow : bench::BenchWindow {
    OpenWindow() : BenchWindow(kCards) {
        rows()->setOrder(CardOrderModel::Order::name);
        rows()->keys()->waitUntilReady();
        draw();
    }
    CardOrderModel* rows() const { return list()->rowsModel(); }
    QLineEdit* field() const { return app.find<QLineEdit>("searchField"); }
};

std::unique_ptr<OpenWindow>& openWindow() {
    static std::unique_ptr<OpenWindow> w;
    return w;
}

OpenWindow& window() {
    if (!openWindow()) openWindow() = std::make_unique<OpenWindow>();
    return *openWindow();
}

// From the drop until the list is drawn (the time measured), and keys_ms until it is drawn
// by name.
void BM_DropOpenByName(benchmark::State& state) {
    OpenWindow& w = window();
    double keys = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        w.open();
        w.draw();
        state.PauseTiming();
        w.rows()->keys()->waitUntilReady();
        w.draw();
        keys += static_cast<double>(clock.nsecsElapsed()) / 1e6;
        state.ResumeTiming();
    }
    state.counters["keys_ms"] = keys / static_cast<double>(state.iterations());
    state.counters["cards"] = static_cast<double>(w.rows()->rowCount());
}
BENCHMARK(BM_DropOpenByName)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ScrollByName(benchmark::State& state) {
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
BENCHMARK(BM_ScrollByName)->Unit(benchmark::kMicrosecond);

// One letter typed into the empty search field until the whole search is shown by name.
void BM_SearchLetterByName(benchmark::State& state) {
    OpenWindow& w = window();
    for (auto _ : state) {
        state.PauseTiming();
        w.field()->clear();
        w.draw();
        state.ResumeTiming();
        QTest::keyClick(w.field(), 'l');
        w.list()->filterModel()->finishSearch();
        w.draw();
    }
    state.counters["shown"] = w.rows()->rowCount();
    w.field()->clear();
}
BENCHMARK(BM_SearchLetterByName)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SelectByTapByName(benchmark::State& state) {
    OpenWindow& w = window();
    int row = 0;
    for (auto _ : state) {
        QTest::mouseClick(w.list()->viewport(), Qt::LeftButton, {},
                          w.list()->textBlockRect(row).center());
        w.draw();
        row = (row + 1) % 5;
    }
}
BENCHMARK(BM_SelectByTapByName)->Unit(benchmark::kMicrosecond);

// A name typed into the first card shown moves it to the end and back: one edit, one step.
void BM_RenameMovesTheCard(benchmark::State& state) {
    OpenWindow& w = window();
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTest::mouseClick(w.list()->viewport(), Qt::LeftButton, {},
                          w.list()->textBlockRect(0).center());
        w.draw();
        auto* name = w.app.page->editor()->findChild<QLineEdit*>(QStringLiteral("nameField"));
        name->setFocus();
        name->setText(step % 2 == 0 ? QStringLiteral("zzz") : QStringLiteral("aaa"));
        state.ResumeTiming();
        name->clearFocus();  // leaving the field writes it
        w.draw();
        ++step;
    }
}
BENCHMARK(BM_RenameMovesTheCard)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    return qf::bench::runWindowBenchmarks(argc, argv, [] { openWindow().reset(); });
}
