// A long evolution must not grow the heap from one generation to the next:
// every table is made once per run, and the windows and files reuse what
// they have. The run is watched from the end of each generation, where the
// "Corpus" table reports its new counts.

#include "hardening/hardening_support.h"

#include "common/allocation_counter.h"
#include "dialog/korvelimpl.h"

#include <QApplication>
#include <QLCDNumber>
#include <QProgressDialog>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

using hardening::BoxRecorder;
using hardening::System;
using hardening::WorkingFolder;

// What the run holds at the end of every generation after the first,
// counted from the end of the first.
struct GenerationEnds {
    std::vector<long> blocks_held;
    long long heap_growth = 0;
};

GenerationEnds watch_generation_ends(Korvel& dialog, int generations)
{
    GenerationEnds ends;
    ends.blocks_held.reserve(static_cast<std::size_t>(generations));
    std::size_t heap_after_first = 0;
    bool first_ended = false;
    QObject::connect(dialog.corpusTable, &QTableWidget::itemChanged, [&](QTableWidgetItem*) {
        const allocation_counter::Pause pause;
        const int g = dialog.generationsLCDNumber->intValue();
        // The placeholders of the table's set-up come before generation 1.
        if (g == 1 && !first_ended) {
            first_ended = true;
            // A shown progress dialog handles the toolkit's events, whose
            // paints fill font and glyph caches whenever they happen to
            // come. Kept hidden, the run handles none, and everything
            // counted below is the run's own.
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* progress = qobject_cast<QProgressDialog*>(widget))
                    progress->setMinimumDuration(std::numeric_limits<int>::max());
            heap_after_first = hardening::heap_in_use();
            allocation_counter::start();
            return;
        }
        if (!first_ended)
            return;
        ends.blocks_held.push_back(allocation_counter::held());
        if (g == generations) {
            allocation_counter::stop();
            ends.heap_growth = static_cast<long long>(hardening::heap_in_use()) -
                               static_cast<long long>(heap_after_first);
        }
    });
    dialog.run_slot();
    allocation_counter::stop();
    return ends;
}

TEST(Memory, GenerationsAfterTheFirstHoldNoNewBlock)
{
    WorkingFolder folder;
    const System system{12, 8, 10};
    folder.write("gen.txt", system.gen_file());
    folder.write("star.txt", system.star_file());
    const int generations = 300;
    auto dialog = hardening::make_dialog(
        folder, system,
        {{"NGenerations", QString::number(generations)}, {"NObservations", "300"}});
    BoxRecorder boxes;
    const GenerationEnds ends = watch_generation_ends(*dialog, generations);

    ASSERT_TRUE(BoxRecorder::texts().isEmpty());
    ASSERT_EQ(ends.blocks_held.size(), static_cast<std::size_t>(generations - 1));
    // The counter, the progress dialog and the rankings line make and free
    // what they need within the generation; whatever outlives it is growth.
    for (std::size_t k = 0; k < ends.blocks_held.size(); ++k)
        EXPECT_EQ(ends.blocks_held[k], 0) << "at the end of generation " << k + 2;
    // The frequencies file's buffers fill and empty as generations are
    // written, by a few tens of kilobytes; a run that kept a cell's text
    // per generation would be well past this.
    EXPECT_LT(ends.heap_growth, 256 * 1024)
        << "the heap grew by " << ends.heap_growth << " bytes over " << generations - 1
        << " generations";
}

} // namespace
