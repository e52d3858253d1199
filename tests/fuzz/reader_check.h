#ifndef KORVEL_TESTS_FUZZ_READER_CHECK_H
#define KORVEL_TESTS_FUZZ_READER_CHECK_H

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace korvel_fuzz {

// Runs a table reader twice on the same file, over tables prefilled with two
// different values. A reader that claims success must have written every
// entry (so both tables agree) and left no message; one that fails must say
// what is wrong and name the file.
template <typename Read>
void check_reader(const QString& file, std::size_t entries, Read read)
{
    std::vector<int> first(entries, 0x5a5a5a5a);
    std::vector<int> second(entries, -0x5a5a5a5a);
    QString first_problem;
    QString second_problem;
    const bool first_ok = read(first, first_problem);
    const bool second_ok = read(second, second_problem);
    if (first_ok != second_ok || first_problem != second_problem) {
        std::fprintf(stderr, "the reader answered the same file differently\n");
        std::abort();
    }
    if (first_ok) {
        if (!first_problem.isEmpty() || first != second) {
            std::fprintf(stderr, "a successful read left entries unwritten or a message\n");
            std::abort();
        }
    } else if (!first_problem.contains(file)) {
        std::fprintf(stderr, "a failed read gave no message naming the file: %s\n",
                     qPrintable(first_problem));
        std::abort();
    }
}

}  // namespace korvel_fuzz

#endif
