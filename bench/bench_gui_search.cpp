// The search of the real window, offscreen, with a generated file of 1,000,000 cards open:
// the time from one keystroke in the search field until the list has been drawn again with
// what the search found so far (the answer the user sees; a search that takes longer goes on
// in slices between events), and as complete_ms the time until the search has looked at
// every card. Keystrokes: the first letter of a search, a letter that extends it, a backspace
// and Escape, which clears it. The first search after opening also makes every card's
// search key; BM_FirstSearchAfterOpen times that once.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "list/card_filter_model.h"
#include "window_bench.h"

namespace {

using namespace qf;
using namespace qf::testing;

const int kCards = bench::benchCardCount();

// One window for the whole run, opened on the generated file.
struct OpenWindow : bench::BenchWindow {
    OpenWindow() : BenchWindow(kCards) { draw(); }
    CardFilterModel* filter() const { return list()->filterModel(); }
    QLineEdit* field() const { return app.find<QLineEdit>("searchField"); }
    // Lets a running search end as the event loop would run it.
    void complete() {
        while (filter()->isSearching()) QCoreApplication::processEvents();
    }
    void setText(const QString& text) {
        field()->setText(text);
        complete();
    }
};

std::unique_ptr<OpenWindow>& openWindow() {
    static std::unique_ptr<OpenWindow> w;
    return w;
}

OpenWindow& window() {
    if (!openWindow()) openWindow() = std::make_unique<OpenWindow>();
    return *openWindow();
}

// Times one keystroke: manual time is the answer, complete_ms the whole search.
template <class Prepare, class Press>
void keystroke(benchmark::State& state, Prepare prepare, Press press) {
    OpenWindow& w = window();
    double complete = 0;
    double answer = 0;
    double shown = 0;
    for (auto _ : state) {
        prepare(w);
        w.draw();
        QElapsedTimer clock;
        clock.start();
        press(w);
        w.draw();
        const double answered = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        w.complete();
        w.draw();
        complete += static_cast<double>(clock.nsecsElapsed()) / 1e6;
        answer += answered;
        shown = w.filter()->rowCount();
        state.SetIterationTime(answered / 1e3);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["answer_ms"] = answer / n;
    state.counters["complete_ms"] = complete / n;
    state.counters["shown"] = shown;
    state.counters["cards"] = static_cast<double>(w.filter()->totalCount());
}

void type(OpenWindow& w, char c) { QTest::keyClick(w.field(), c); }

void BM_FirstSearchAfterOpen(benchmark::State& state) {
    keystroke(
        state, [](OpenWindow& w) { w.setText({}); }, [](OpenWindow& w) { type(w, '0'); });
    state.counters["keys_MiB"] =
        static_cast<double>(window().filter()->memoryBytes()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_FirstSearchAfterOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The first letter of a search: every card is looked at.
void BM_FirstKeystroke(benchmark::State& state) {
    const char letter = state.range(0) == 0 ? '0' : 'a';
    keystroke(
        state, [](OpenWindow& w) { w.setText({}); }, [letter](OpenWindow& w) { type(w, letter); });
}
BENCHMARK(BM_FirstKeystroke)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// One more letter: only the cards the search showed are looked at.
void BM_ExtendingKeystroke(benchmark::State& state) {
    keystroke(
        state, [](OpenWindow& w) { w.setText(QStringLiteral("09")); },
        [](OpenWindow& w) { type(w, '1'); });
}
BENCHMARK(BM_ExtendingKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond);

// Backspace after typing "0912" letter by letter: the result of "091" is taken back.
void BM_Backspace(benchmark::State& state) {
    keystroke(
        state,
        [](OpenWindow& w) {
            w.setText({});
            for (char c : {'0', '9', '1', '2'}) {
                type(w, c);
                w.complete();
            }
        },
        [](OpenWindow& w) { QTest::keyClick(w.field(), Qt::Key_Backspace); });
}
BENCHMARK(BM_Backspace)->UseManualTime()->Unit(benchmark::kMillisecond);

// Escape: every card is shown again.
void BM_Clear(benchmark::State& state) {
    keystroke(
        state, [](OpenWindow& w) { w.setText(QStringLiteral("0912")); },
        [](OpenWindow& w) { QTest::keyClick(w.field(), Qt::Key_Escape); });
}
BENCHMARK(BM_Clear)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return qf::bench::runWindowBenchmarks(argc, argv, [] { openWindow().reset(); });
}
