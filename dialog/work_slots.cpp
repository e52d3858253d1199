/*
 * Copies the dialog's members into the compiler and the experiment engine and starts them. The
 * compile slot checks its file names here; the experiment is reached only through run_slot, which
 * has already checked the names and saved the settings. The engines get only the fields copied in
 * the two fill methods.
 */
#include "compiler/quorrinrun.h"
#include "dialog/korvelimpl.h"
#include "engine/korvel_run.h"

void Korvel::compile_slot()
{
    const QString problem = compile_problem();
    // A refused compile shows the sentence and starts nothing.
    if (!problem.isEmpty()) {
        warningBox(QStringLiteral("Warning"), problem);
        return;
    }
    QuorrinRun compiler;
    fill_compiler(compiler);
    compiler.run();
}

void Korvel::fill_compiler(QuorrinRun& compiler) const
{
    // The compiler needs only the counts and the script and star names; the GEN file and the run
    // settings are not passed.
    compiler.NInputs = NInputs;
    compiler.NOutputs = NOutputs;
    compiler.NConstraints = NConstraints;
    compiler.scriptfile = scriptfile;
    compiler.starfile = starfile;
}

void Korvel::run_experiment()
{
    Korvelrun experiment;
    fill_experiment(experiment);
    experiment.run();
}

void Korvel::fill_experiment(Korvelrun& experiment) const
{
    experiment.NInputs = NInputs;
    experiment.NOutputs = NOutputs;
    experiment.NConstraints = NConstraints;
    experiment.NGenerations = NGenerations;
    experiment.NEquivalenceClasses = NEquivalenceClasses;
    experiment.NObservations = NObservations;
    experiment.StepSize = StepSize;
    experiment.InitialValue = InitialValue;
    // The dialog keeps noise in tenths and plasticity in thousandths.
    experiment.Noise = Noise * 0.1;
    // With the defaults, a Noise of 20 becomes 2 and a Plasticity of 10 becomes 0.01.
    experiment.Plasticity = Plasticity * 0.001;
    experiment.genfile = genfile;
    experiment.con_outputfile = con_outputfile;
    experiment.gen_outputfile = gen_outputfile;
    experiment.starfile = starfile;
    experiment.bi_eval = bi_eval;
    experiment.bi_learn = bi_learn;
    experiment.evolution = evolution;
    // Only pointers are passed; the dialog's destructor still deletes both windows.
    experiment.corpusTable = corpusTable;
    experiment.generationsLCDNumber = generationsLCDNumber;
}
