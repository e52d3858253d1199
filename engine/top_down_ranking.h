#ifndef KORVEL_ENGINE_TOP_DOWN_RANKING_H
#define KORVEL_ENGINE_TOP_DOWN_RANKING_H

#include <vector>

class Korvelrun;

// The ranking of the current selection points, found from the top only as
// far as an evaluation reads it: most decisions fall within the first few
// constraints, so most of the sort is never needed. Every position it names
// is the one qzsort gives: a highest key is taken only when no other key
// equals it, and a tie hands the whole ranking to qzsort itself.
class TopDownRanking {
public:
    // Room for n constraints; the only allocation.
    void resize(int n);
    // Starts over on the run's selection points, which AddNoise has just drawn.
    void reset(Korvelrun& run);
    // The constraint with the k-th highest selection point, k = 0 the highest.
    int top(int k)
    {
        if (k >= revealed)
            reveal(k);
        return order[k];
    }

private:
    // Constraints not yet placed, with their keys side by side.
    struct Pool {
        std::vector<int> index;
        std::vector<double> key;
        int size = 0;
    };

    void reveal(int k);
    void split_off_band();
    bool take_highest(Pool& pool);
    void sort_rest();
    void sort_literally();

    Korvelrun* run = nullptr;
    const double* key = nullptr;
    int count = 0;
    int revealed = 0;
    bool split = false;
    // Among many constraints the highest keys are first split off into the
    // band, every key within `window` of the highest; the positions read
    // first then come from scans of the band alone. Every key of the band
    // is above every key of the rest, so the band's order is the ranking's.
    // The window only decides how fast that goes: it follows how far the
    // last rankings were read.
    double window = 1.0;
    bool readPast = false;   // this ranking has been read past its band
    Pool band;
    Pool rest;
    std::vector<int> order;     // from the top; the first `revealed` are known
    std::vector<int> literal;   // qzsort's ranking after a tie
};

#endif
