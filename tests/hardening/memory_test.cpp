// A long evolution must not grow the heap from one generation to the next:
// every table is made once per run, and the windows and files reuse what
// they have. The generation loop runs with the run's own files and windows
// and is watched at the end of every generation.

#include "hardening/hardening_support.h"

#include "common/allocation_counter.h"
#include "engine/korvel_run.h"
#include "engine/result_windows.h"
#include "engine/run_outputs.h"

#include <QLCDNumber>
#include <QProgressDialog>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

using hardening::System;
using hardening::WorkingFolder;

// Forwards to the run's own observer and counts, from the end of the
// first generation on, what each later generation leaves held.
class HeldAfterEachGeneration : public GenerationObserver {
public:
    HeldAfterEachGeneration(GenerationObserver& inner, int generations) : inner(inner)
    {
        blocks_held.reserve(static_cast<std::size_t>(generations));
    }
    ~HeldAfterEachGeneration() override { allocation_counter::stop(); }

    bool begin_generation(int g) override { return inner.begin_generation(g); }
    void ranking_line(const std::vector<double>& values) override { inner.ranking_line(values); }
    void end_generation(const std::vector<int>& generator) override
    {
        inner.end_generation(generator);
        if (first) {
            first = false;
            heap_after_first = hardening::heap_in_use();
            allocation_counter::start();
            return;
        }
        const allocation_counter::Pause pause;
        blocks_held.push_back(allocation_counter::held());
        heap_growth = static_cast<long long>(hardening::heap_in_use()) -
                      static_cast<long long>(heap_after_first);
    }

    std::vector<long> blocks_held;
    long long heap_growth = 0;

private:
    GenerationObserver& inner;
    bool first = true;
    std::size_t heap_after_first = 0;
};

TEST(Memory, GenerationsAfterTheFirstHoldNoNewBlock)
{
    WorkingFolder folder;
    const System system{12, 8, 10};
    folder.write("gen.txt", system.gen_file());
    folder.write("star.txt", system.star_file());
    const int generations = 300;

    // An evolution as the dialog starts it with its default parameters.
    Korvelrun run;
    run.NInputs = system.inputs;
    run.NOutputs = system.outputs;
    run.NConstraints = system.constraints;
    run.NGenerations = generations;
    run.NEquivalenceClasses = 1;
    run.NObservations = 300;
    run.StepSize = 100;
    run.Noise = 2.0;
    run.Plasticity = 0.01;
    run.bi_eval = true;
    run.bi_learn = true;
    run.evolution = true;
    QTableWidget table;
    QLCDNumber counter(5);
    run.corpusTable = &table;
    run.generationsLCDNumber = &counter;

    RunTables tables;
    run.PrepareTables(tables);
    QString problem;
    ASSERT_TRUE(run.GetGenerator(folder.path("gen.txt"), tables.generator, problem));
    ASSERT_TRUE(run.GetViolationPattern(folder.path("star.txt"), tables.violations, problem));
    RunOutputs outputs;
    ASSERT_TRUE(outputs.open(folder.path("rankings.txt"), folder.path("freq.txt"), problem));
    counter.show();
    set_up_corpus_table(table, run.NInputs, run.NOutputs,
                        largest_row_total(tables.generator, run.NInputs, run.NOutputs));
    // A shown progress dialog handles the toolkit's events, whose paints
    // fill font and glyph caches whenever they happen to come. This one
    // never shows, so the loop handles no event, and everything counted is
    // the run's own.
    QProgressDialog progress(QString(), QStringLiteral("&Cancel"), 0, generations);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(std::numeric_limits<int>::max());
    progress.setValue(0);
    RunObserver observer(run, outputs, progress);
    HeldAfterEachGeneration watch(observer, generations);
    run.RunGenerations(tables, watch);
    allocation_counter::stop();
    ASSERT_TRUE(outputs.close(problem)) << problem.toStdString();

    ASSERT_EQ(watch.blocks_held.size(), static_cast<std::size_t>(generations - 1));
    // The counter, the progress dialog and the rankings line make and free
    // what they need within the generation; whatever outlives it is growth.
    // (The last generation's progress closes the dialog, which gives back
    // a block or so of its own.)
    for (std::size_t k = 0; k < watch.blocks_held.size(); ++k)
        EXPECT_LE(watch.blocks_held[k], 0) << "at the end of generation " << k + 2;
    // The frequencies file's buffers fill and empty as generations are
    // written, by a few tens of kilobytes; a run that kept a cell's text
    // per generation would be well past this.
    EXPECT_LT(watch.heap_growth, 256 * 1024)
        << "the heap grew by " << watch.heap_growth << " bytes over " << generations - 1
        << " generations";
}

} // namespace
