// How soon the window shows a large file named on the command line: the program's own start
// (runWindow, as the installed quillfold runs it) on FILE, timed from the start of this
// process, as the system recorded it, until the contact list has been drawn with its rows.
// One measurement per process; bench/peers/measure.py runs it several times.
//   bench_gui_start FILE   prints "first_list_paint_ms N", the processor time used by then
//                          ("processor_ms N") and the cards shown, then exits
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "list/list_card_view.h"
#include "shell/my_app.h"
#include "shell/my_home_page.h"
#include "shell/run_window.h"

namespace {

// Milliseconds since the system started this process: its start time (in clock ticks since
// boot, field 22 of /proc/self/stat) against the boot-time clock now.
double msSinceProcessStart() {
    std::ifstream stat("/proc/self/stat");
    std::string line;
    std::getline(stat, line);
    // The command name in parentheses may hold spaces: the fields are counted after it.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    for (int i = 3; i < 22; ++i) fields >> field;
    unsigned long long startTicks = 0;
    fields >> startTicks;
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs =
        static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
    return nowMs -
           static_cast<double>(startTicks) * 1e3 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Milliseconds of processor time this process has used, on all its threads: on a machine
// shared with other work, the wall time alone says little.
double processorMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Waits for the first paint of the list while it has rows; once that paint is done (the
// next turn of the event loop), reads the clock and ends the program.
class FirstListPaint : public QObject {
  public:
    explicit FirstListPaint(qf::ListCardView* list) : list_(list) {
        list_->viewport()->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (!seen_ && event->type() == QEvent::Paint && list_->model()->rowCount() > 0) {
            seen_ = true;
            QTimer::singleShot(0, this, [this] {
                const double ms = msSinceProcessStart();
                std::printf("first_list_paint_ms %.1f\nprocessor_ms %.1f\ncards %d\n", ms,
                            processorMs(), list_->model()->rowCount());
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

  private:
    qf::ListCardView* list_;
    bool seen_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_gui_start FILE\n");
        return 2;
    }
    std::unique_ptr<FirstListPaint> watch;
    return qf::runWindow(argc, argv, [&watch](qf::MyApp& app) {
        watch = std::make_unique<FirstListPaint>(app.homePage()->list());
    });
}
