// quillfold [FILE]: see run_window.h.
#include "shell/run_window.h"

int main(int argc, char** argv) { return qf::runWindow(argc, argv); }
