#pragma once

// The main of the benchmarks of screens: an application on the offscreen platform around the run.
#include <benchmark/benchmark.h>

#include <QApplication>

namespace tessaly::bench {

inline int runOffscreenBenchmarks(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace tessaly::bench
