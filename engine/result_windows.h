#ifndef KORVEL_ENGINE_RESULT_WINDOWS_H
#define KORVEL_ENGINE_RESULT_WINDOWS_H

#include "engine/korvel_run.h"

class QProgressDialog;
class RunOutputs;

// Sizes the "Corpus" table for a run from placeholder cells, gives it its
// header sizes and shows it.
void set_up_corpus_table(QTableWidget& table, int inputs, int outputs);

// Takes every generation of a run to the output files and the windows: the
// counter and the progress dialog at its start (where a cancel is seen),
// the corpus at its end.
class RunObserver : public GenerationObserver {
public:
    RunObserver(Korvelrun& run, RunOutputs& outputs, QProgressDialog& progress)
        : run(run), outputs(outputs), progress(progress)
    {
    }

    bool begin_generation(int g) override;
    void ranking_line(const std::vector<double>& values) override;
    void end_generation(const std::vector<int>& generator) override;

private:
    Korvelrun& run;
    RunOutputs& outputs;
    QProgressDialog& progress;
};

#endif
