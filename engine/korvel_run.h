#ifndef KORVEL_ENGINE_KORVEL_RUN_H
#define KORVEL_ENGINE_KORVEL_RUN_H

#include <QString>
#include <cstdio>
#include <string>
#include <vector>

#include "common/text_lines.h"
#include "engine/eval.h"
#include "engine/file_identity.h"
#include "engine/nrrandom.h"
#include "engine/top_down_ranking.h"

class QLCDNumber;
class QTableWidget;

// ---------------------------------------------------------------------------
// Learning core: the tables of one run and the seam through which the
// generation loop reaches the files and windows. Keeping the loop behind
// this seam lets it run on tables held in memory, without a display.
// ---------------------------------------------------------------------------

// The tables of one run, sized once before the first generation and reused
// by every generation.
struct RunTables {
    std::vector<double> values;     // ranking values: the learner's grammar
    std::vector<int> ranking;       // constraint indices by ascending selection point
    std::vector<int> produced;      // the corpus being produced
    std::vector<int> violations;    // input x output slot x constraint
    std::vector<int> generator;     // input x output slot; -1: no candidate
    Eval eval;
    // Running token sums of the generator table (entries below 0 add
    // nothing), rebuilt once per generation: the corpus stays put while a
    // generation learns, so an observation is drawn by binary search. Each
    // sum is summed in 64-bit integers and held as the double that the
    // draw compares with its target.
    std::vector<double> cumulativeTokens;
    // The violation pattern again as input x constraint x slot and as
    // slot x constraint x input, so that the slots of one input, and the
    // inputs of one slot, line up under each constraint.
    std::vector<int> violationsBySlot;
    std::vector<int> violationsByInput;
    std::vector<int> survivors;     // room for one row of slots
    // The ranking of the current selection points, sorted only as far as read.
    TopDownRanking topDown;
};

// The tokens that production hands input i of the generator table: the sum
// of its entries other than -1, in 64 bits, as a GEN file's counts may add
// up past the int range.
long long row_tokens(const std::vector<int>& generator, int outputs, int i);

// The tokens that observations are drawn from: the sum of the entries of
// the generator table that are 0 or more.
long long corpus_tokens(const std::vector<int>& generator);

// Where the generation loop reports; the run's files and windows implement it.
class GenerationObserver {
public:
    virtual ~GenerationObserver() = default;
    // Start of generation g (from 1); false ends the loop before any work of g.
    virtual bool begin_generation(int g) = 0;
    // A line of ranking values, at the places the experiment type asks for.
    virtual void ranking_line(const std::vector<double>& values) = 0;
    // The produced corpus has replaced the generator table.
    virtual void end_generation(const std::vector<int>& generator) = 0;
};

// ---------------------------------------------------------------------------

class Korvelrun {
public:
    Korvelrun();
    ~Korvelrun();

    // Filled by the caller before run().
    int NInputs = 0;
    int NOutputs = 0;
    int NConstraints = 0;
    int NGenerations = 0;
    int NEquivalenceClasses = 0;
    int NObservations = 0;
    int StepSize = 0;
    double InitialValue = 0;
    double Noise = 0;        // standard deviation, already scaled
    double Plasticity = 0;   // GLA step, already scaled
    QString genfile;
    QString con_outputfile;
    QString gen_outputfile;
    QString starfile;
    bool bi_eval = false;
    bool bi_learn = false;
    bool evolution = false;
    QTableWidget* corpusTable = nullptr;
    QLCDNumber* generationsLCDNumber = nullptr;

    NRRandom random;
    std::vector<double> selectionPoints;

    void run();

    // --- learning core -----------------------------------------------------
    // Sizes every table of the run (all entries 0), fills the evaluator and
    // the selection points.
    void PrepareTables(RunTables& tables);
    // The generation loop on prepared tables.
    void RunGenerations(RunTables& tables, GenerationObserver& observer);

    void InitializeGLA(std::vector<double>& values);
    // Draws one token of the corpus by walking the whole table.
    void RandomCandidate(int* observation, std::vector<int>& generator);
    // The token that RandomCandidate picks for the uniform deviate u.
    void CandidateAt(float u, int* observation, const std::vector<int>& generator);
    // The same token, found in the table's running sums.
    void CandidateFromSums(float u, int* observation,
                           const std::vector<double>& cumulativeTokens);
    void BuildCumulativeTokens(const std::vector<int>& generator,
                               std::vector<double>& cumulativeTokens);

    // Fills violationsBySlot and violationsByInput from the violation
    // pattern. RunGenerations does so before its first generation; whoever
    // calls LearnObservation or ProduceCorpus alone must have done so since
    // the violation pattern was last filled.
    void BuildViolationLayouts(RunTables& tables);
    // One observation: fresh ranking, the observed token, the learning steps.
    void LearnObservation(RunTables& tables);
    // Fresh selection points for the next evaluation (the draws of
    // RandomRanking), and the winning output slot of input i under them.
    void FreshRanking(RunTables& tables);
    int Winner(RunTables& tables, int i);
    // The GLA step towards observed output o of input i against the
    // learner's winner w.
    void LearnUnidirectional(std::vector<double>& values, const std::vector<int>& violations,
                             int i, int o, int w);
    // The step towards input i against b, the best interpretation of o.
    void LearnBidirectional(std::vector<double>& values, const std::vector<int>& violations,
                            int i, int o, int b);
    // Replaces the generator table with the corpus that the values produce.
    void ProduceCorpus(RunTables& tables);
    void move_towards(std::vector<double>& values, const std::vector<int>& violations,
                      int observedAt, int rivalAt);

    void AddNoise(std::vector<double>& values);
    // The selection points of AddNoise, bit for bit, from deviates drawn
    // several at a time.
    void AddNoiseAtOnce(const std::vector<double>& values);
    void RandomRanking(std::vector<double>& values, std::vector<int>& ranking);
    void qzsort(std::vector<int>& ranking);
    void quicksort(std::vector<int>& ranking, int lo, int hi);
    int partition(std::vector<int>& ranking, int lo, int hi);

    // --- input files, output files and windows -----------------------------
    // Every message of a run goes through here (caption "Warning"); the
    // default is a modal warning box without a parent.
    static void (*warningBox)(const QString& caption, const QString& text);

    // Each reader fills every entry of its table and returns true, or returns
    // false with a sentence naming the file and what is wrong in problem.
    bool GetGenerator(QString file, std::vector<int>& generator, QString& problem);
    bool GetViolationPattern(QString file, std::vector<int>& violations, QString& problem);
    // Each input file as its reader opened it, so that the outputs can be
    // told apart from the very files that were read.
    std::vector<FileIdentity> inputsRead;
    // Reads the next data line, cut at its first "%", with a newline where
    // its line end was not cut off; false at the end of the file before one
    // was found. A line of more than kLongestDataLine bytes comes back with
    // one byte more, and a line holding a NUL byte, comment or not, up to
    // the NUL; the rest of either is left unread. comment_line: the number of the
    // last comment line between this data line and the one before (or the
    // file's start), 0 when there is none.
    bool fgets_no_comments(std::string& line, TextLineReader& lines, int& comment_line);
    static const std::size_t kLongestDataLine = TextLineReader::kLongestLine;
    void display_gen(const std::vector<int>& generator, QTableWidget* table);
};

#endif
