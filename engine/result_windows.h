#ifndef KORVEL_ENGINE_RESULT_WINDOWS_H
#define KORVEL_ENGINE_RESULT_WINDOWS_H

#include "engine/korvel_run.h"

#include <QString>

#include <vector>

class QProgressDialog;
class RunOutputs;

// The most tokens that any input of the generator table has: the sum of
// its entries that are not -1. Production keeps each input's tokens, so no
// count that a run shows is larger.
long long largest_row_total(const std::vector<int>& generator, int inputs, int outputs);

// The blanks that every cell shows until the first generation ends, and
// from which the columns are sized: ten, or as many as it takes to be as
// wide as the cell text of the largest row total, so that every count the
// run can show fits its column.
QString corpus_placeholder(const QTableWidget& table, long long largestRowTotal);

// Sizes the "Corpus" table for a run from placeholder cells, gives it its
// header sizes and shows it.
void set_up_corpus_table(QTableWidget& table, int inputs, int outputs, long long largestRowTotal);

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
