#include "engine/korvel_run.h"

void Korvelrun::AddNoise(std::vector<double>& values)
{
    // One deviate per constraint in index order: the draws' order is part
    // of a seeded run's result.
    for (int c = 0; c < NConstraints; ++c)
        selectionPoints[c] = values[c] + Noise * random.gasdev();
}

void Korvelrun::AddNoiseAtOnce(const std::vector<double>& values)
{
    // A pair or two gain nothing from being drawn together.
    constexpr int kFewDeviates = 4;
    if (NConstraints < kFewDeviates) {
        for (int c = 0; c < NConstraints; ++c)
            selectionPoints[c] = values[c] + Noise * random.gasdev();
        return;
    }
    constexpr int kChunk = 64;
    float deviates[kChunk];
    for (int first = 0; first < NConstraints; first += kChunk) {
        const int n = NConstraints - first < kChunk ? NConstraints - first : kChunk;
        random.gasdevs(deviates, n);
        for (int c = 0; c < n; ++c)
            selectionPoints[first + c] = values[first + c] + Noise * deviates[c];
    }
}

void Korvelrun::RandomRanking(std::vector<double>& values, std::vector<int>& ranking)
{
    AddNoise(values);
    for (int c = 0; c < NConstraints; ++c)
        ranking[c] = c;
    qzsort(ranking);
}

void Korvelrun::qzsort(std::vector<int>& ranking)
{
    quicksort(ranking, 1, static_cast<int>(ranking.size()));
}

// Positions lo and hi count from 1 and are both included. The order that
// equal selection points end in follows from these exact steps, so the
// recursion and the comparisons in partition must stay as they are.
void Korvelrun::quicksort(std::vector<int>& ranking, int lo, int hi)
{
    if (lo < hi) {
        const int p = partition(ranking, lo, hi);
        quicksort(ranking, lo, p + 1);
        quicksort(ranking, p + 2, hi);
    }
}

// Returns the position, counted from 0, where the stretch's first entry ends.
int Korvelrun::partition(std::vector<int>& ranking, int lo, int hi)
{
    const double* key = selectionPoints.data();
    int i = lo - 1;
    int j = hi - 1;
    const int pivot = ranking[lo - 1];
    const double pivotKey = key[pivot];
    for (;;) {
        while (key[ranking[i]] < pivotKey)
            ++i;
        // The pivot is recognised by its index, not its key, so that equal
        // keys are passed over and the scan still stops inside the stretch.
        while (key[ranking[j]] >= pivotKey && ranking[j] != pivot)
            --j;
        if (i >= j)
            return j;
        const int swapped = ranking[i];
        ranking[i] = ranking[j];
        ranking[j] = swapped;
    }
}
