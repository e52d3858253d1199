// Starts at the edges of what the dialog lets a user set, through the
// dialog itself: each must end (a long one cancelled by the user) with
// well-formed output files, or with one box and the old files kept.

#include "hardening/hardening_support.h"

#include "dialog/korvelimpl.h"
#include "engine/korvel_run.h"

#include <QSpinBox>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using hardening::BoxRecorder;
using hardening::CancelWhenShown;
using hardening::System;
using hardening::WorkingFolder;
using Settings = std::vector<std::pair<QString, QString>>;

const QByteArray kOldRankings = "rankings of an earlier run\n";
const QByteArray kOldFrequencies = "frequencies of an earlier run\n";

enum class Outcome { Runs, Cancelled, Refused };

// Writes input files that fit the dialog's sizes as they stand, presses
// "&Start" (cancelling once the progress dialog shows) and checks what the
// run left behind.
void start_and_check(Korvel& dialog, const WorkingFolder& folder, Outcome outcome)
{
    const System system{dialog.NInputs, dialog.NOutputs, dialog.NConstraints};
    folder.write("gen.txt", system.gen_file());
    folder.write("star.txt", system.star_file());
    folder.write("rankings.txt", kOldRankings);
    folder.write("freq.txt", kOldFrequencies);

    BoxRecorder boxes;
    CancelWhenShown cancel;
    dialog.run_slot();

    if (outcome == Outcome::Refused) {
        EXPECT_EQ(BoxRecorder::texts().size(), 1);
        EXPECT_EQ(folder.read("rankings.txt"), kOldRankings);
        EXPECT_EQ(folder.read("freq.txt"), kOldFrequencies);
        return;
    }
    ASSERT_TRUE(BoxRecorder::texts().isEmpty()) << BoxRecorder::texts().join(" | ").toStdString();
    const hardening::RunFiles files = hardening::read_run_files(
        folder.read("rankings.txt"), folder.read("freq.txt"), system.inputs, system.outputs,
        system.constraints, dialog.NGenerations > 1);
    ASSERT_TRUE(files.problem.isEmpty()) << files.problem.toStdString();

    const std::size_t generations = files.generations.size();
    if (outcome == Outcome::Cancelled) {
        EXPECT_TRUE(cancel.cancelled());
        EXPECT_GE(generations, 1u);
        EXPECT_LT(generations, std::size_t(dialog.NGenerations));
    } else if (!cancel.cancelled()) {
        EXPECT_EQ(generations, std::size_t(dialog.NGenerations));
    }
    if (dialog.evolution) {
        EXPECT_EQ(files.ranking_lines.size(), generations);
    }
    // Production never adds tokens: each input keeps at most its GEN count.
    for (const auto& corpus : files.generations)
        for (const auto& row : corpus) {
            long long total = 0;
            for (long long count : row) {
                EXPECT_GE(count, 0);
                total += count;
            }
            EXPECT_LE(total, system.tokens);
        }
    for (const auto& line : files.ranking_lines)
        for (double value : line)
            EXPECT_TRUE(std::isfinite(value));
}

enum class End { Minimum, Maximum };

struct SpinBoxEdge {
    const char* box;
    End end;
    // Refused: the run cannot work with the setting and must say so.
    Outcome outcome;
    Settings settings = {};
};

void PrintTo(const SpinBoxEdge& edge, std::ostream* out)
{
    *out << edge.box << (edge.end == End::Minimum ? " at its minimum" : " at its maximum");
}

class SpinBoxAtItsEdge : public ::testing::TestWithParam<SpinBoxEdge> {};

TEST_P(SpinBoxAtItsEdge, StartEndsWithWellFormedFilesOrOneBox)
{
    const SpinBoxEdge& edge = GetParam();
    WorkingFolder folder;
    auto dialog = hardening::make_dialog(folder, System{4, 4, 4}, edge.settings);
    auto* box = dialog->findChild<QSpinBox*>(QLatin1String(edge.box));
    ASSERT_NE(box, nullptr);
    box->setValue(edge.end == End::Minimum ? box->minimum() : box->maximum());
    start_and_check(*dialog, folder, edge.outcome);
}

INSTANTIATE_TEST_SUITE_P(
    Hardening, SpinBoxAtItsEdge,
    ::testing::Values(SpinBoxEdge{"inputSpinBox", End::Minimum, Outcome::Refused},
                      SpinBoxEdge{"inputSpinBox", End::Maximum, Outcome::Runs},
                      SpinBoxEdge{"outputSpinBox", End::Minimum, Outcome::Refused},
                      SpinBoxEdge{"outputSpinBox", End::Maximum, Outcome::Runs},
                      SpinBoxEdge{"constraintSpinBox", End::Minimum, Outcome::Runs},
                      SpinBoxEdge{"constraintSpinBox", End::Maximum, Outcome::Runs},
                      // Both bidirectional switches are on by default.
                      SpinBoxEdge{"eqSpinBox", End::Minimum, Outcome::Refused},
                      SpinBoxEdge{"eqSpinBox", End::Maximum, Outcome::Runs},
                      SpinBoxEdge{"generationSpinBox", End::Minimum, Outcome::Runs},
                      SpinBoxEdge{"generationSpinBox", End::Maximum, Outcome::Cancelled},
                      SpinBoxEdge{"observationSpinBox", End::Minimum, Outcome::Runs},
                      SpinBoxEdge{"observationSpinBox", End::Maximum, Outcome::Runs, {{"NGenerations", "1"}}},
                      SpinBoxEdge{"stepsizeSpinBox", End::Minimum, Outcome::Runs},
                      SpinBoxEdge{"stepsizeSpinBox", End::Maximum, Outcome::Runs},
                      SpinBoxEdge{"stepsizeSpinBox", End::Minimum, Outcome::Refused, {{"evolution", "0"}}},
                      SpinBoxEdge{"stepsizeSpinBox", End::Maximum, Outcome::Runs, {{"evolution", "0"}}},
                      SpinBoxEdge{"initialSpinBox", End::Minimum, Outcome::Runs},
                      SpinBoxEdge{"initialSpinBox", End::Maximum, Outcome::Runs},
                      SpinBoxEdge{"noiseSpinBox", End::Minimum, Outcome::Runs},
                      SpinBoxEdge{"noiseSpinBox", End::Maximum, Outcome::Runs},
                      SpinBoxEdge{"plasticitySpinBox", End::Minimum, Outcome::Runs},
                      SpinBoxEdge{"plasticitySpinBox", End::Maximum, Outcome::Runs}),
    [](const auto& info) {
        std::string name = info.param.box;
        name += info.param.end == End::Minimum ? "_min" : "_max";
        for (const auto& setting : info.param.settings)
            name += "_" + setting.first.toStdString() + "_" + setting.second.toStdString();
        return name;
    });

// The largest system the dialog allows, with every input in one class and
// with every input in a class of its own, both switches on. The result
// windows stay out: at this size measuring the "Corpus" table alone takes
// most of a minute under the sanitizers, and the spin-box cases above show
// tables of 99 rows and of 99 columns.
class LargestSystem : public ::testing::TestWithParam<int> {};

TEST_P(LargestSystem, RunsToTheEnd)
{
    WorkingFolder folder;
    // One token per input: at this size every produced token costs as much
    // as an observation.
    const System system{99, 99, 99, 1};
    folder.write("gen.txt", system.gen_file());
    folder.write("star.txt", system.star_file());
    Korvelrun run;
    run.NInputs = run.NOutputs = run.NConstraints = 99;
    run.NEquivalenceClasses = GetParam();
    run.NGenerations = 2;
    run.NObservations = 100;
    run.Noise = 2;
    run.Plasticity = 0.01;
    run.bi_eval = run.bi_learn = run.evolution = true;
    run.genfile = "gen.txt";
    run.starfile = "star.txt";
    run.con_outputfile = "rankings.txt";
    run.gen_outputfile = "freq.txt";
    BoxRecorder boxes;
    run.run();

    ASSERT_TRUE(BoxRecorder::texts().isEmpty()) << BoxRecorder::texts().join(" | ").toStdString();
    const hardening::RunFiles files =
        hardening::read_run_files(folder.read("rankings.txt"), folder.read("freq.txt"), 99, 99, 99, true);
    ASSERT_TRUE(files.problem.isEmpty()) << files.problem.toStdString();
    EXPECT_EQ(files.generations.size(), 2u);
    EXPECT_EQ(files.ranking_lines.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Hardening, LargestSystem, ::testing::Values(1, 99));

// "&Compile" with the sizes at the ends of their boxes: a star file of one
// block per constraint, one line per input and one count per output, and
// one box for each clause beyond the constraints there are.
struct CompileSizes {
    int inputs;
    int outputs;
    int constraints;
};

void PrintTo(const CompileSizes& sizes, std::ostream* out)
{
    *out << sizes.inputs << " x " << sizes.outputs << " x " << sizes.constraints;
}

class CompileAtTheEdges : public ::testing::TestWithParam<CompileSizes> {};

TEST_P(CompileAtTheEdges, WritesOneBlockPerConstraint)
{
    const CompileSizes& sizes = GetParam();
    WorkingFolder folder;
    folder.write("script.txt", "A:o>1;2\nB:i==o | i>50\nA:(o<3)->i==1;7\n");
    auto dialog = hardening::make_dialog(folder, System{sizes.inputs, sizes.outputs, sizes.constraints});
    BoxRecorder boxes;
    dialog->compile_slot();

    const int clauses_beyond = sizes.constraints >= 2 ? 0 : sizes.constraints == 1 ? 2 : 3;
    EXPECT_EQ(BoxRecorder::texts().size(), clauses_beyond);
    QList<QByteArray> lines = folder.read("star.txt").split('\n');
    ASSERT_TRUE(lines.takeLast().isEmpty());
    ASSERT_EQ(lines.size(), sizes.constraints * (sizes.inputs + 3));
    for (qsizetype k = 0; k < lines.size(); ++k) {
        const qsizetype place = k % (sizes.inputs + 3);
        if (place == 0)
            EXPECT_TRUE(lines[k].startsWith("% "));
        else if (place <= sizes.inputs)
            EXPECT_EQ(lines[k].count('\t'), sizes.outputs);
        else
            EXPECT_TRUE(lines[k].isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Hardening, CompileAtTheEdges,
                         ::testing::Values(CompileSizes{0, 0, 0}, CompileSizes{99, 99, 99},
                                           CompileSizes{99, 0, 1}, CompileSizes{0, 99, 99},
                                           CompileSizes{1, 1, 99}, CompileSizes{99, 99, 0}));

// Values that a settings file can hold although no spin box would show
// them: the boxes keep their bounds while the members keep what was read.
struct StoredValues {
    const char* name;
    Settings settings;
    Outcome outcome;
};

void PrintTo(const StoredValues& stored, std::ostream* out)
{
    *out << stored.name;
}

class StoredValuesOutsideTheBoxes : public ::testing::TestWithParam<StoredValues> {};

TEST_P(StoredValuesOutsideTheBoxes, StartEndsWithWellFormedFilesOrOneBox)
{
    const StoredValues& stored = GetParam();
    WorkingFolder folder;
    auto dialog = hardening::make_dialog(folder, System{4, 4, 4}, stored.settings);
    start_and_check(*dialog, folder, stored.outcome);
}

INSTANTIATE_TEST_SUITE_P(
    Hardening, StoredValuesOutsideTheBoxes,
    ::testing::Values(
        StoredValues{"negative_inputs", {{"NInputs", "-3"}}, Outcome::Refused},
        StoredValues{"negative_outputs", {{"NOutputs", "-2"}}, Outcome::Refused},
        StoredValues{"negative_constraints", {{"NConstraints", "-5"}}, Outcome::Refused},
        // Without observations nothing is drawn, but tables are still made.
        StoredValues{"negative_inputs_no_observations", {{"NInputs", "-3"}, {"NObservations", "0"}},
                     Outcome::Refused},
        StoredValues{"negative_outputs_no_observations", {{"NOutputs", "-2"}, {"NObservations", "0"}},
                     Outcome::Refused},
        StoredValues{"far_below_the_initial_box", {{"InitialValue", "-1e300"}}, Outcome::Runs},
        StoredValues{"fractional_initial_value", {{"InitialValue", "0.5"}}, Outcome::Runs},
        StoredValues{"fractional_noise", {{"Noise", "20.5"}}, Outcome::Runs}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
