/*
 * Checks how the Korvel dialog hands its values to an engine run and to the compiler, then drives
 * the dialog's own widgets and buttons against the real compiler and engine in a temporary folder.
 * HandOver gives every member a distinct value and checks what fill_experiment and fill_compiler
 * copy. The run gets Noise scaled by 0.1 and Plasticity by 0.001, while the dialog keeps its own
 * units. CompileAndStart writes a generator file and a two-constraint script, and each test clicks
 * Compile before Start so that the star file the run reads exists. Compile alone must leave no
 * settings or ranking file, and Start writes .korvelrc and the run's outputs.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLCDNumber>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

#include "compiler/quorrinrun.h"
#include "dialog/korvelimpl.h"
#include "engine/korvel_run.h"
#include "dialog_test_support.h"

namespace {

// What a run and a compilation are handed, field by field. The two truth
// settings differ between the cases, so a mix-up of them shows.
class HandOver : public DialogInTemporaryDirectory {
protected:
    // The values 3 to 10.5 are all distinct, so a value copied into the wrong field fails its
    // check. evolution is set to the negation of biEval so that it, too, differs between the
    // cases.
    void setMembers(double noise, double plasticity, bool biEval, bool biLearn)
    {
        d->NInputs = 3;
        d->NOutputs = 4;
        d->NConstraints = 5;
        d->NGenerations = 6;
        d->NEquivalenceClasses = 7;
        d->NObservations = 8;
        d->StepSize = 9;
        d->InitialValue = 10.5;
        d->Noise = noise;
        d->Plasticity = plasticity;
        d->genfile = "gen.txt";
        d->con_outputfile = "rankings.txt";
        d->gen_outputfile = "frequencies.txt";
        d->scriptfile = "script.txt";
        d->starfile = "star.txt";
        d->bi_eval = biEval;
        d->bi_learn = biLearn;
        d->evolution = !biEval;
    }
};

TEST_F(HandOver, RunReceivesEveryMemberWithNoiseAndPlasticityScaled)
{
    struct Case {
        double noise, plasticity;
        bool biEval, biLearn;
        double runNoise, runPlasticity;
    };
    // For example, noise 20.5 gives 20.5 * 0.1 = 2.05 and plasticity 12 gives 12 * 0.001 = 0.012.
    const Case cases[] = {
        {20, 10, true, false, 2, 0.01},
        {1000, 1000, false, true, 100, 1},
        {1, 1, true, true, 0.1, 0.001},
        {20.5, 12, false, false, 2.05, 0.012},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.noise);
        setMembers(c.noise, c.plasticity, c.biEval, c.biLearn);
        Korvelrun run;
        d->fill_experiment(run);
        EXPECT_EQ(run.NInputs, 3);
        EXPECT_EQ(run.NOutputs, 4);
        EXPECT_EQ(run.NConstraints, 5);
        EXPECT_EQ(run.NGenerations, 6);
        EXPECT_EQ(run.NEquivalenceClasses, 7);
        EXPECT_EQ(run.NObservations, 8);
        EXPECT_EQ(run.StepSize, 9);
        EXPECT_EQ(run.InitialValue, 10.5);
        // Computed in double with the constants 0.1 and 0.001.
        EXPECT_EQ(run.Noise, c.noise * 0.1);
        EXPECT_EQ(run.Plasticity, c.plasticity * 0.001);
        EXPECT_DOUBLE_EQ(run.Noise, c.runNoise);
        EXPECT_DOUBLE_EQ(run.Plasticity, c.runPlasticity);
        EXPECT_EQ(run.genfile, "gen.txt");
        EXPECT_EQ(run.con_outputfile, "rankings.txt");
        EXPECT_EQ(run.gen_outputfile, "frequencies.txt");
        EXPECT_EQ(run.starfile, "star.txt");
        EXPECT_EQ(run.bi_eval, c.biEval);
        EXPECT_EQ(run.bi_learn, c.biLearn);
        EXPECT_EQ(run.evolution, !c.biEval);
        // Pointer equality: the run must draw into the dialog's own table and counter, not into
        // copies.
        EXPECT_EQ(run.corpusTable, d->corpusTable);
        EXPECT_EQ(run.generationsLCDNumber, d->generationsLCDNumber);
        // The dialog keeps its own units.
        EXPECT_EQ(d->Noise, c.noise);
        EXPECT_EQ(d->Plasticity, c.plasticity);
    }
}

TEST_F(HandOver, CompilationReceivesSizesAndItsTwoFiles)
{
    setMembers(20, 10, true, true);
    QuorrinRun compiler;
    d->fill_compiler(compiler);
    EXPECT_EQ(compiler.NInputs, 3);
    EXPECT_EQ(compiler.NOutputs, 4);
    EXPECT_EQ(compiler.NConstraints, 5);
    EXPECT_EQ(compiler.scriptfile, "script.txt");
    EXPECT_EQ(compiler.starfile, "star.txt");
}

// A two-candidate system driven through the dialog's own widgets, as a user
// would fill it in, then compiled and run with the real compiler and engine.
class CompileAndStart : public DialogInTemporaryDirectory {
protected:
    void SetUp() override
    {
        // The widget values match the script: one input, two outputs and the two constraints named
        // in con.txt.
        TemporaryWorkingDirectory::writeFile("gen.txt", "100 0\n");
        TemporaryWorkingDirectory::writeFile("con.txt", "First: o==1; 1\nSecond: o==2; 1\n");
        d->inputSpinBox->setValue(1);
        d->outputSpinBox->setValue(2);
        d->constraintSpinBox->setValue(2);
        d->genLineEdit->setText("gen.txt");
        d->scriptLineEdit->setText("con.txt");
        d->conLineEdit->setText("star.txt");
        d->rankingLineEdit->setText("rankings.txt");
        d->freqLineEdit->setText("frequencies.txt");
        d->bievalCheckBox->setChecked(false);
        d->bilearningCheckBox->setChecked(false);
    }

    // Splitting at '\n' leaves an empty element after the final line feed. Removing it makes the
    // count equal the number of lines written.
    static QList<QByteArray> lines(const char* file)
    {
        QList<QByteArray> result = TemporaryWorkingDirectory::readFile(file).split('\n');
        if (!result.isEmpty() && result.last().isEmpty())
            result.removeLast();
        return result;
    }
};

TEST_F(CompileAndStart, CompileWritesTheStarFileButNoSettings)
{
    d->CompilePushButton->click();
    EXPECT_TRUE(QFile::exists("star.txt"));
    EXPECT_FALSE(QFile::exists(".korvelrc"));
    EXPECT_FALSE(QFile::exists("rankings.txt"));
}

// A learning run of 50 observations with a line after each, starting from
// the initial ranking and moving by the scaled plasticity.
TEST_F(CompileAndStart, LearningRunGetsTheScaledSettings)
{
    d->CompilePushButton->click();
    // The test expects this setting to be saved as [NGenerations]:1. Plasticity 10 in dialog units
    // becomes a step of 10 * 0.001 = 0.01 in the run, while the file keeps 10.
    d->EvolutionComboBox->setCurrentIndex(1);
    d->stepsizeSpinBox->setValue(1);
    d->observationSpinBox->setValue(50);
    d->initialSpinBox->setValue(10);
    d->noiseSpinBox->setValue(1);
    d->plasticitySpinBox->setValue(10);
    d->startPushButton->click();

    const QByteArray settings = TemporaryWorkingDirectory::readFile(".korvelrc");
    EXPECT_TRUE(settings.contains("\n[NGenerations]:1\n"));
    EXPECT_TRUE(settings.contains("\n[Plasticity]:10\n"));

    const QList<QByteArray> rankings = lines("rankings.txt");
    // With a step size of 1, each of the 50 observations writes one line.
    ASSERT_EQ(rankings.size(), 50);
    // The first error moves each value by exactly one plasticity step.
    double firstMove = 0;
    for (const QByteArray& line : rankings) {
        const QList<QByteArray> values = line.split('\t');
        ASSERT_EQ(values.size(), 3) << line.constData(); // two values, each ended by a tab
        // The scan stops at the first value that has moved from the initial 10, whichever line and
        // constraint that is.
        for (int k = 0; k < 2 && firstMove == 0; ++k)
            firstMove = values[k].toDouble() - 10;
    }
    EXPECT_NEAR(std::fabs(firstMove), 0.01, 1e-9);
    // The corpus table gets one row for the single input and one column for each of the two
    // outputs.
    EXPECT_EQ(d->corpusTable->rowCount(), 1);
    EXPECT_EQ(d->corpusTable->columnCount(), 2);
}

TEST_F(CompileAndStart, EvolutionRunsTheGenerationsAndReusesTheWindows)
{
    d->CompilePushButton->click();
    d->generationSpinBox->setValue(3);
    d->observationSpinBox->setValue(100);
    // The window pointers are kept from before the first start so the second run can be checked to
    // reuse them rather than replace them.
    QTableWidget* table = d->corpusTable;
    QLCDNumber* counter = d->generationsLCDNumber;
    d->startPushButton->click();
    // An evolution run writes one ranking line per generation, and the counter shows the last
    // generation. A second start with 2 generations overwrites rankings.txt with 2 lines and saves
    // the new value.
    EXPECT_EQ(lines("rankings.txt").size(), 3);
    EXPECT_EQ(counter->intValue(), 3);

    d->generationSpinBox->setValue(2);
    d->startPushButton->click();
    EXPECT_EQ(lines("rankings.txt").size(), 2);
    EXPECT_EQ(d->corpusTable, table);
    EXPECT_EQ(d->generationsLCDNumber, counter);
    EXPECT_EQ(counter->intValue(), 2);
    EXPECT_TRUE(TemporaryWorkingDirectory::readFile(".korvelrc").contains("\n[NGenerations]:2\n"));
}

} // namespace
