// The input files and the application that the whole-run benchmarks share.
#ifndef KORVEL_BENCH_BENCH_SYSTEM_H
#define KORVEL_BENCH_BENCH_SYSTEM_H

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <clocale>
#include <random>
#include <string>

#include "engine/korvel_run.h"
#include "kept_problem.h"

namespace bench {

inline QString write_file(const QTemporaryDir& folder, const char* name, const std::string& text)
{
    const QString path = folder.filePath(QLatin1String(name));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text.data(), static_cast<qint64>(text.size()));
    return path;
}

// A square system of `size` inputs, candidates and constraints: token
// counts of 1 to 100 in every slot, and a star file laid out as the
// compiler writes it, with 0 to 3 violations per cell. Names both files in
// the run.
inline void write_system(const QTemporaryDir& folder, int size, Korvelrun& run)
{
    std::mt19937 rng(size);
    std::uniform_int_distribution<int> tokens(1, 100);
    std::uniform_int_distribution<int> violations(0, 3);
    std::string gen;
    for (int i = 0; i < size; ++i) {
        for (int j = 0; j < size; ++j)
            gen += std::to_string(tokens(rng)) + ' ';
        gen += '\n';
    }
    std::string star;
    for (int c = 0; c < size; ++c) {
        star += "% C" + std::to_string(c + 1) + '\n';
        for (int i = 0; i < size; ++i) {
            for (int j = 0; j < size; ++j)
                star += std::to_string(violations(rng)) + '\t';
            star += '\n';
        }
        star += '\n';
    }
    run.genfile = write_file(folder, "gen.txt", gen);
    run.starfile = write_file(folder, "star.txt", star);
}

// The run's settings as the dialog hands them over for an evolution
// experiment on a square system, output files in the folder.
inline void configure_evolution(Korvelrun& run, const QTemporaryDir& folder, int size,
                                int generations, int observations)
{
    run.NInputs = size;
    run.NOutputs = size;
    run.NConstraints = size;
    run.NGenerations = generations;
    run.NEquivalenceClasses = 1;
    run.NObservations = observations;
    run.StepSize = 100;
    run.InitialValue = 0;
    run.Noise = 2.0;         // the dialog's defaults, scaled
    run.Plasticity = 0.01;
    run.evolution = true;
    run.con_outputfile = folder.filePath("rankings.txt");
    run.gen_outputfile = folder.filePath("frequencies.txt");
}

// Runs the registered benchmarks inside an application object, on the
// offscreen platform unless QT_QPA_PLATFORM names another.
inline int run_in_application(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench

#endif
