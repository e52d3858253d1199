#include "engine/korvel_run.h"

#include "engine/evaluation.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

Korvelrun::Korvelrun() = default;

Korvelrun::~Korvelrun() = default;

namespace {

std::size_t count(int n)
{
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

// The draw's target in double, with u widened from single precision and the
// total as a double; the walk and the search must agree on it to the last bit.
double target_of(float u, double total)
{
    return static_cast<double>(u) * total;
}

} // namespace

void Korvelrun::PrepareTables(RunTables& tables)
{
    const std::size_t cells = count(NInputs) * count(NOutputs);
    tables.values.assign(count(NConstraints), 0.0);
    tables.ranking.assign(count(NConstraints), 0);
    tables.produced.assign(cells, 0);
    tables.violations.assign(cells * count(NConstraints), 0);
    tables.generator.assign(cells, 0);
    tables.cumulativeTokens.assign(cells, 0);
    tables.violationsBySlot.assign(cells * count(NConstraints), 0);
    tables.violationsByInput.assign(cells * count(NConstraints), 0);
    tables.survivors.assign(count(NOutputs), 0);
    tables.topDown.resize(NConstraints > 0 ? NConstraints : 0);
    tables.eval.NInputs = NInputs;
    tables.eval.NOutputs = NOutputs;
    tables.eval.NConstraints = NConstraints;
    tables.eval.NEquivalenceClasses = NEquivalenceClasses;
    tables.eval.bi_eval = bi_eval;
    selectionPoints.resize(count(NConstraints));
}

void Korvelrun::RunGenerations(RunTables& tables, GenerationObserver& observer)
{
    BuildViolationLayouts(tables);
    for (int g = 1; g <= NGenerations; ++g) {
        if (!observer.begin_generation(g))
            return;
        InitializeGLA(tables.values);
        int observations = NObservations;
        if (observations > 0) {
            BuildCumulativeTokens(tables.generator, tables.cumulativeTokens);
            // A corpus that production has emptied offers no token to
            // observe: the learner keeps its initial ranking, and nothing
            // is drawn for it.
            if (tables.cumulativeTokens.empty() || tables.cumulativeTokens.back() == 0)
                observations = 0;
        }
        for (int k = 0; k < observations; ++k) {
            LearnObservation(tables);
            if (!evolution && k % StepSize == 0)
                observer.ranking_line(tables.values);
        }
        if (evolution)
            observer.ranking_line(tables.values);
        ProduceCorpus(tables);
        observer.end_generation(tables.generator);
    }
}

void Korvelrun::InitializeGLA(std::vector<double>& values)
{
    for (int c = 0; c < NConstraints; ++c)
        values[c] = InitialValue;
}

void Korvelrun::RandomCandidate(int* observation, std::vector<int>& generator)
{
    CandidateAt(random.ran1(), observation, generator);
}

void Korvelrun::CandidateAt(float u, int* observation, const std::vector<int>& generator)
{
    // Sums in 64 bits: a GEN file may hold counts whose total overflows int.
    long long total = 0;
    for (int i = 0; i < NInputs; ++i)
        for (int j = 0; j < NOutputs; ++j)
            if (generator[i * NOutputs + j] >= 0)
                total += generator[i * NOutputs + j];
    const double target = target_of(u, static_cast<double>(total));
    long long running = 0;
    for (int i = 0; i < NInputs; ++i) {
        for (int j = 0; j < NOutputs; ++j) {
            if (generator[i * NOutputs + j] >= 0)
                running += generator[i * NOutputs + j];
            if (static_cast<double>(running) > target) {
                observation[0] = i;
                observation[1] = j;
                return;
            }
        }
    }
    // Only an empty corpus gets here.
    observation[0] = 0;
    observation[1] = 0;
}

void Korvelrun::BuildCumulativeTokens(const std::vector<int>& generator,
                                      std::vector<double>& cumulativeTokens)
{
    long long running = 0;
    for (std::size_t k = 0; k < generator.size(); ++k) {
        if (generator[k] >= 0)
            running += generator[k];
        cumulativeTokens[k] = static_cast<double>(running);
    }
}

void Korvelrun::CandidateFromSums(float u, int* observation,
                                  const std::vector<double>& cumulativeTokens)
{
    observation[0] = 0;
    observation[1] = 0;
    if (cumulativeTokens.empty())
        return;
    const double target = target_of(u, cumulativeTokens.back());
    // The first slot whose running sum exceeds the target, as the walk finds
    // it. The search halves the stretch that holds it without a branch on
    // the sums, which follow no pattern that a processor could predict: the
    // slot lies from base to base + length, and a sum at or below the target
    // moves base past it.
    const double* sums = cumulativeTokens.data();
    std::size_t base = 0;
    std::size_t length = cumulativeTokens.size();
    while (length > 1) {
        const std::size_t half = length / 2;
        base += target < sums[base + half] ? 0 : half;
        length -= half;
    }
    const std::size_t slot = base + (target < sums[base] ? 0 : 1);
    if (slot == cumulativeTokens.size())
        return;
    const int input = static_cast<int>(slot) / NOutputs;
    observation[0] = input;
    observation[1] = static_cast<int>(slot) - input * NOutputs;
}

// Every constraint that the observed form violates less than its rival
// rises by Plasticity, every one it violates more falls; ties stay.
void Korvelrun::move_towards(std::vector<double>& values, const std::vector<int>& violations,
                             int observedAt, int rivalAt)
{
    const int* __restrict observed = violations.data() + observedAt;
    const int* __restrict rival = violations.data() + rivalAt;
    double* __restrict value = values.data();
    // Adding -0 leaves every value as it is, -0 and +0 included, and adding
    // -Plasticity is subtracting it, so one addition of a looked-up constant
    // does all three cases without a branch: the comparisons follow no
    // pattern that a processor could predict.
    const double change[3] = {-Plasticity, -0.0, Plasticity};
    const int n = NConstraints;
    for (int c = 0; c < n; ++c) {
        // The signs of the difference, taken from its bits in 64 bits so that
        // huge counts cannot overflow and no comparison turns into a branch.
        const std::uint64_t difference = static_cast<std::uint64_t>(
            static_cast<std::int64_t>(rival[c]) - observed[c]);
        const std::uint64_t fewer = (0 - difference) >> 63;   // observed < rival
        const std::uint64_t more = difference >> 63;          // observed > rival
        value[c] += change[1 + fewer - more];
    }
}

void Korvelrun::BuildViolationLayouts(RunTables& tables)
{
    const ViolationLayout bySlot = ViolationLayout::by_slot(nullptr, tables.eval);
    const ViolationLayout byInput = ViolationLayout::by_input(nullptr, tables.eval);
    std::size_t k = 0;
    for (int i = 0; i < NInputs; ++i) {
        for (int j = 0; j < NOutputs; ++j) {
            for (int c = 0; c < NConstraints; ++c, ++k) {
                const int violations = tables.violations[k];
                tables.violationsBySlot[i * bySlot.inputStride + j * bySlot.slotStride +
                                        c * bySlot.constraintStride] = violations;
                tables.violationsByInput[i * byInput.inputStride + j * byInput.slotStride +
                                         c * byInput.constraintStride] = violations;
            }
        }
    }
}

namespace {

// The evaluation of the generation loop: the ranking of the last
// FreshRanking, and the layouts that keep each comparison's entries close.
Evaluation<TopDownRanking> fast_evaluation(RunTables& tables)
{
    return Evaluation<TopDownRanking>(
        tables.eval, tables.topDown,
        ViolationLayout::by_slot(tables.violationsBySlot.data(), tables.eval),
        ViolationLayout::by_input(tables.violationsByInput.data(), tables.eval),
        tables.generator);
}

} // namespace

void Korvelrun::FreshRanking(RunTables& tables)
{
    AddNoiseAtOnce(tables.values);
    tables.topDown.reset(*this);
}

// BestOutput on the ranking of the last FreshRanking: the same winner, with
// the ranking sorted only as far as the evaluation reads it.
int Korvelrun::Winner(RunTables& tables, int i)
{
    Evaluation<TopDownRanking> evaluation = fast_evaluation(tables);
    if (bi_eval)
        return evaluation.best_output(i);
    return evaluation.best_output_eliminating(i, tables.survivors.data());
}

void Korvelrun::LearnObservation(RunTables& tables)
{
    // The ranking's draws come first, then the observation's.
    FreshRanking(tables);
    int observation[2];
    CandidateFromSums(random.ran1(), observation, tables.cumulativeTokens);
    const int i = observation[0];
    const int o = observation[1];
    // The observed form's violations are read only by the learning step,
    // after the evaluation: in a large table they are asked for now.
    if (violations_outgrow_caches(tables.eval))
        fetch_ahead(tables.violations.data() + (i * NOutputs + o) * NConstraints, NConstraints);
    LearnUnidirectional(tables.values, tables.violations, i, o, Winner(tables, i));
    if (bi_learn) {
        // Same ranking as the winner's: no fresh selection points, and the
        // step just taken does not reorder it.
        LearnBidirectional(tables.values, tables.violations, i, o,
                           fast_evaluation(tables).best_input(i, o));
    }
}

void Korvelrun::LearnUnidirectional(std::vector<double>& values,
                                    const std::vector<int>& violations, int i, int o, int w)
{
    move_towards(values, violations, (i * NOutputs + o) * NConstraints,
                 (i * NOutputs + w) * NConstraints);
}

void Korvelrun::LearnBidirectional(std::vector<double>& values,
                                   const std::vector<int>& violations, int i, int o, int b)
{
    move_towards(values, violations, (i * NOutputs + o) * NConstraints,
                 (b * NOutputs + o) * NConstraints);
}

long long row_tokens(const std::vector<int>& generator, int outputs, int i)
{
    const std::size_t row = static_cast<std::size_t>(i) * outputs;
    long long tokens = 0;
    for (int j = 0; j < outputs; ++j)
        if (generator[row + j] != -1)
            tokens += generator[row + j];
    return tokens;
}

long long corpus_tokens(const std::vector<int>& generator)
{
    long long tokens = 0;
    for (int entry : generator)
        if (entry >= 0)
            tokens += entry;
    return tokens;
}

void Korvelrun::ProduceCorpus(RunTables& tables)
{
    std::vector<int>& generator = tables.generator;
    std::vector<int>& produced = tables.produced;
    for (int i = 0; i < NInputs; ++i) {
        const int row = i * NOutputs;
        for (int j = 0; j < NOutputs; ++j)
            produced[row + j] = generator[row + j] == -1 ? -1 : 0;
        const long long tokens = row_tokens(generator, NOutputs, i);
        for (long long n = 0; n < tokens; ++n) {
            FreshRanking(tables);
            const int w = Winner(tables, i);
            // A token won by a non-candidate slot is dropped, so the corpus
            // never grows.
            if (produced[row + w] >= 0)
                ++produced[row + w];
        }
    }
    std::copy(produced.begin(), produced.end(), generator.begin());
    std::fill(produced.begin(), produced.end(), 0);
}
