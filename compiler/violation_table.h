#ifndef KORVEL_COMPILER_VIOLATION_TABLE_H
#define KORVEL_COMPILER_VIOLATION_TABLE_H

#include <QByteArray>
#include <QString>
#include <vector>

// The violation counts of one compilation, by constraint, input and output
// number, all counted from 1.
class ViolationTable {
public:
    ViolationTable(int constraints, int inputs, int outputs);

    // Adds a count; a sum beyond the largest int stays at the largest int,
    // since a wrapped, negative count would read as a reward.
    void add(int constraint, int input, int output, int count);
    int at(int constraint, int input, int output) const;

    int constraints() const { return constraints_; }
    int inputs() const { return inputs_; }
    int outputs() const { return outputs_; }

private:
    std::size_t index(int constraint, int input, int output) const;

    int constraints_;
    int inputs_;
    int outputs_;
    std::vector<int> counts_;
};

// The star file: per constraint a "% " header with its name (UTF-8), or its
// number when the name is empty, one line per input of tab-ended counts, and
// two empty lines. `names[j]` is the name of constraint j; missing ones are
// empty.
QByteArray starFileContent(const ViolationTable& table, const std::vector<QString>& names);

#endif
