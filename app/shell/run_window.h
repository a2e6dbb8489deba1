// The program quillfold: runWindow is all of main, so that a benchmark can start the window
// exactly as the installed program does and watch it from inside.
#pragma once

#include <functional>

namespace qf {

class MyApp;

// quillfold [FILE]: the window, opening FILE (a vCard file or a spreadsheet) as a drop of it
// would, then the event loop until the window closes; returns the exit status. --help and
// --version print and exit without opening a window, so they also work where no display is
// reachable. started, when given, is called once the window is shown and FILE is open, before
// the event loop runs.
int runWindow(int argc, char** argv, const std::function<void(MyApp&)>& started = {});

}  // namespace qf
