#pragma once

// What every benchmark program's main does around its own set-up.
class BenchMain {
public:
    // Widgets drawn without a display: call before the application object is made.
    static void offscreen();
    // Runs the benchmarks the command line names (all by default); the exit status.
    static int run(int argc, char **argv);
};
