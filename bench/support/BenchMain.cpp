/*
 * Selects Qt's offscreen platform through the environment, and takes the benchmark library from
 * reading its flags to shutdown.
 */
#include "BenchMain.h"

#include <QByteArray>
#include <QtGlobal>

#include <benchmark/benchmark.h>

void BenchMain::offscreen() { qputenv("QT_QPA_PLATFORM", "offscreen"); }

int BenchMain::run(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
