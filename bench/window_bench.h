// What the window's benchmarks share: the real window, offscreen, with a generated file of
// benchCardCount() cards opened by a drop, and the main() that runs the benchmarks inside a
// Qt application.
#pragma once

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include "../tests/app/window_test_support.h"
#include "generate_cards.h"
#include "list/list_card_view.h"
#include "log.h"

namespace qf::bench {

// One window opened on a generated file of cards, every card built.
struct BenchWindow {
    QTemporaryDir dir;
    QString path;
    testing::AppFixture app;

    explicit BenchWindow(int cards) {
        path = dir.filePath(QStringLiteral("contacts.vcf"));
        testing::writeAll(
            path, QByteArray::fromStdString(generateCards(static_cast<std::size_t>(cards))));
        app.start();
        if (!QTest::qWaitForWindowExposed(app.app->frame())) qFatal("the window never showed");
        open();
        app.page->state().finishCards();
    }
    // Opens the file again, by a drop.
    void open() { testing::FileDrag(app.find("dropArea"), {path}).enterAndDrop(); }
    ListCardView* list() const { return app.page->list(); }
    // Runs what the action left queued and draws the list, as the next frame would.
    void draw() {
        QCoreApplication::processEvents();
        list()->viewport()->repaint();
    }
};

// The main() of a window benchmark: offscreen unless a platform is named, the debug console
// kept quiet; beforeQuit takes down what the benchmarks kept (widgets must not outlive the
// application object).
inline int runWindowBenchmarks(int argc, char** argv,
                               const std::function<void()>& beforeQuit = {}) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    log::Capture quiet;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (beforeQuit) beforeQuit();
    return 0;
}

}  // namespace qf::bench
