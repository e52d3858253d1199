#include "engine/top_down_ranking.h"

#include <algorithm>

#include "engine/korvel_run.h"

namespace {

// Positions found one maximum at a time before the rest is sorted at once:
// a scan per position pays only while few positions are read.
constexpr int kStepwisePositions = 8;
// Below this many constraints a scan of all of them costs no more than
// splitting off a band.
constexpr int kBandFrom = 24;
// The window follows the band's size towards a range that most readings
// stay within.
constexpr int kNarrowBand = 10;
constexpr int kWideBand = 16;
// Bounds that keep the window a finite, positive number.
constexpr double kNarrowest = 1e-300;
constexpr double kWidest = 1e300;

// The highest of n >= 1 keys. Four running maxima instead of one, so that
// the comparisons do not wait for one another.
double highest_of(const double* k, int n)
{
    double m0 = k[0];
    double m1 = k[0];
    double m2 = k[0];
    double m3 = k[0];
    int t = 1;
    for (; t + 3 < n; t += 4) {
        m0 = std::max(m0, k[t]);
        m1 = std::max(m1, k[t + 1]);
        m2 = std::max(m2, k[t + 2]);
        m3 = std::max(m3, k[t + 3]);
    }
    for (; t < n; ++t)
        m0 = std::max(m0, k[t]);
    return std::max(std::max(m0, m1), std::max(m2, m3));
}

} // namespace

void TopDownRanking::resize(int n)
{
    order.assign(n, 0);
    literal.assign(n, 0);
    for (Pool* pool : {&band, &rest}) {
        pool->index.assign(n, 0);
        pool->key.assign(n, 0.0);
        pool->size = 0;
    }
}

void TopDownRanking::reset(Korvelrun& source)
{
    run = &source;
    key = source.selectionPoints.data();
    count = source.NConstraints;
    revealed = 0;
    split = false;
    readPast = false;
    band.size = 0;
    rest.size = 0;
}

// Every key at or above the highest less the window goes to the band, the
// others to the rest, in one pass without a branch on the keys.
void TopDownRanking::split_off_band()
{
    split = true;
    if (count < kBandFrom) {
        for (int c = 0; c < count; ++c) {
            rest.index[c] = c;
            rest.key[c] = key[c];
        }
        rest.size = count;
        return;
    }
    const double threshold = highest_of(key, count) - window;
    int inBand = 0;
    int inRest = 0;
    for (int c = 0; c < count; ++c) {
        const double k = key[c];
        const bool high = k >= threshold;
        band.index[inBand] = c;
        band.key[inBand] = k;
        rest.index[inRest] = c;
        rest.key[inRest] = k;
        inBand += high;
        inRest += !high;
    }
    band.size = inBand;
    rest.size = inRest;
    if (inBand > kWideBand)
        window = std::max(window * 0.8, kNarrowest);
    else if (inBand < kNarrowBand)
        window = std::min(window * 1.25, kWidest);
}

// The highest key of the pool, when no other key there equals it, goes to
// the next position. The highest, then where it stands and whether another
// key equals it: two passes over keys side by side, without a branch on them.
bool TopDownRanking::take_highest(Pool& pool)
{
    const double* keys = pool.key.data();
    const double highestKey = highest_of(keys, pool.size);
    int highest = 0;
    int equal = 0;
    for (int t = 0; t < pool.size; ++t) {
        const bool same = keys[t] == highestKey;
        highest = same ? t : highest;
        equal += same;
    }
    if (equal > 1)
        return false;
    order[revealed++] = pool.index[highest];
    --pool.size;
    pool.index[highest] = pool.index[pool.size];
    pool.key[highest] = pool.key[pool.size];
    return true;
}

void TopDownRanking::reveal(int k)
{
    if (!split)
        split_off_band();
    while (revealed <= k) {
        if (revealed >= kStepwisePositions) {
            sort_rest();
            return;
        }
        Pool* pool = &band;
        if (band.size == 0) {
            pool = &rest;
            // Read past the band: a wider one next time.
            if (revealed > 0 && count >= kBandFrom && !readPast) {
                window = std::min(window * 1.5, kWidest);
                readPast = true;
            }
        }
        if (!take_highest(*pool)) {
            sort_literally();
            return;
        }
    }
}

// The band's keys all lie above the rest's, so both sorted together give
// the order of what is left.
void TopDownRanking::sort_rest()
{
    std::copy(band.index.begin(), band.index.begin() + band.size,
              rest.index.begin() + rest.size);
    const int left = rest.size + band.size;
    band.size = 0;
    const double* k = key;
    std::sort(rest.index.begin(), rest.index.begin() + left,
              [k](int a, int b) { return k[a] > k[b]; });
    for (int t = 1; t < left; ++t) {
        if (key[rest.index[t - 1]] == key[rest.index[t]]) {
            sort_literally();
            return;
        }
    }
    std::copy(rest.index.begin(), rest.index.begin() + left, order.begin() + revealed);
    revealed = count;
    rest.size = 0;
}

// The positions already known are unique maxima, so qzsort agrees with them.
void TopDownRanking::sort_literally()
{
    // qzsort sorts the whole table; within the room made by resize this
    // never allocates.
    literal.resize(count);
    for (int c = 0; c < count; ++c)
        literal[c] = c;
    run->qzsort(literal);
    for (int t = 0; t < count; ++t)
        order[t] = literal[count - 1 - t];
    revealed = count;
    band.size = 0;
    rest.size = 0;
}
