#include "engine/top_down_ranking.h"

#include <algorithm>

#include "engine/korvel_run.h"

namespace {

// Positions found one maximum at a time before the rest is sorted at once:
// a scan per position pays only while few positions are read.
constexpr int kStepwisePositions = 8;

} // namespace

void TopDownRanking::resize(int n)
{
    order.assign(n, 0);
    rest.assign(n, 0);
    literal.assign(n, 0);
}

void TopDownRanking::reset(Korvelrun& source)
{
    run = &source;
    key = source.selectionPoints.data();
    count = source.NConstraints;
    revealed = 0;
    unrevealed = count;
    for (int c = 0; c < count; ++c)
        rest[c] = c;
}

void TopDownRanking::reveal(int k)
{
    while (revealed <= k) {
        if (revealed >= kStepwisePositions) {
            sort_rest();
            return;
        }
        // The highest key, then where it stands and whether another key
        // equals it: two passes whose only branch is almost never taken.
        double highestKey = key[rest[0]];
        for (int t = 1; t < unrevealed; ++t)
            highestKey = std::max(highestKey, key[rest[t]]);
        int highest = 0;
        int equal = 0;
        for (int t = 0; t < unrevealed; ++t) {
            if (key[rest[t]] == highestKey) {
                highest = t;
                ++equal;
            }
        }
        const bool tied = equal > 1;
        if (tied) {
            sort_literally();
            return;
        }
        order[revealed++] = rest[highest];
        rest[highest] = rest[--unrevealed];
    }
}

void TopDownRanking::sort_rest()
{
    const double* k = key;
    std::sort(rest.begin(), rest.begin() + unrevealed,
              [k](int a, int b) { return k[a] > k[b]; });
    for (int t = 1; t < unrevealed; ++t) {
        if (key[rest[t - 1]] == key[rest[t]]) {
            sort_literally();
            return;
        }
    }
    std::copy(rest.begin(), rest.begin() + unrevealed, order.begin() + revealed);
    revealed = count;
    unrevealed = 0;
}

// The positions already known are unique maxima, so qzsort agrees with them.
void TopDownRanking::sort_literally()
{
    for (int c = 0; c < count; ++c)
        literal[c] = c;
    run->qzsort(literal);
    for (int t = 0; t < count; ++t)
        order[t] = literal[count - 1 - t];
    revealed = count;
    unrevealed = 0;
}
