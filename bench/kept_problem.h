// Warnings kept instead of shown, so that a benchmark whose set-up or run
// fails reports the warning as its error rather than waiting on a box.
#ifndef KORVEL_BENCH_KEPT_PROBLEM_H
#define KORVEL_BENCH_KEPT_PROBLEM_H

#include <QString>

namespace bench {

// The last warning given.
inline QString& last_problem()
{
    static QString problem;
    return problem;
}

inline void keep_problem(const QString&, const QString& text)
{
    last_problem() = text;
}

} // namespace bench

#endif
