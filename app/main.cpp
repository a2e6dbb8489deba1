// quillfold [FILE]: see run_window.h.
#include "run_window.h"

int main(int argc, char** argv) { return qf::runWindow(argc, argv); }
