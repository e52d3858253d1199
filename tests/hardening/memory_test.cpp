// A long evolution must not grow the heap from one generation to the next:
// every table is made once per run, and the windows and files reuse what
// they have. The generation loop runs with the run's own files and windows
// and is watched at the end of every generation. Compile, too, reads a
// script of any size within a bound on the heap.

#include "hardening/hardening_support.h"

#include "common/allocation_counter.h"
#include "dialog/korvelimpl.h"
#include "engine/korvel_run.h"
#include "engine/result_windows.h"
#include "engine/run_outputs.h"

#include <QFile>
#include <QLCDNumber>
#include <QProgressDialog>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <limits>
#include <new>
#include <vector>

namespace {

using hardening::BoxRecorder;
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

// A script that no text file could be is read no further than its first
// such line, so that Compile ends in one box within a heap far smaller than
// the file, and the star file stays as it was.
TEST(Memory, CompileStopsAtAScriptLineThatNoTextFileHolds)
{
    const qint64 sparse_size = (qint64(4) << 30) + 1;
    struct Case {
        const char* name;
        QByteArray script;
        qint64 sparse_size;  // made this long with zeros that take no disk; 0: as written
        QString box;
    };
    const Case cases[] = {
        {"a sparse file of 4 GiB", "", sparse_size, "is not a text file: line 1 holds a NUL byte."},
        {"a NUL in a name, then 4 GiB", "A:o==1\nA", sparse_size,
         "is not a text file: line 2 holds a NUL byte."},
        {"a name of 24 MiB", "A:o==1\n" + QByteArray(24 << 20, 'N') + ":o==1\n", 0,
         "Line 2 of the scriptfile \"script.txt\" is longer than 1 MiB"},
    };
    const QByteArray star = System{2, 2, 1}.star_file();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkingFolder folder;
        folder.write("script.txt", c.script);
        folder.write("star.txt", star);
        if (c.sparse_size > 0) {
            QFile script(folder.path("script.txt"));
            ASSERT_TRUE(script.open(QIODevice::ReadWrite) && script.resize(c.sparse_size));
        }
        BoxRecorder boxes;
        auto dialog = hardening::make_dialog(folder, System{2, 2, 1});
        allocation_counter::set_byte_limit(16 << 20);
        allocation_counter::start();
        try {
            dialog->compile_slot();
        } catch (const std::bad_alloc&) {
            ADD_FAILURE() << "Compile asked for more than 16 MiB of heap";
        }
        allocation_counter::stop();
        allocation_counter::set_byte_limit(0);
        ASSERT_EQ(BoxRecorder::texts().size(), 1) << BoxRecorder::texts().join(" | ").toStdString();
        const QString& text = BoxRecorder::texts().front();
        EXPECT_TRUE(text.contains("scriptfile \"script.txt\"")) << text.toStdString();
        EXPECT_TRUE(text.contains(c.box)) << text.toStdString();
        EXPECT_EQ(folder.read("star.txt"), star);
    }
}

} // namespace
