/*
 * Holds violation counts in one flat vector and writes them out as the star file's text,
 * constraint by constraint, one line per input.
 */
#include "compiler/violation_table.h"

#include <algorithm>
#include <charconv>
#include <limits>

// Sizes below 0 become 0, and the product is taken in size_t, so three large sizes do not overflow
// int.
ViolationTable::ViolationTable(int constraints, int inputs, int outputs)
    : constraints_(std::max(constraints, 0))
    , inputs_(std::max(inputs, 0))
    , outputs_(std::max(outputs, 0))
    , counts_(std::size_t(constraints_) * std::size_t(inputs_) * std::size_t(outputs_), 0)
{
}

std::size_t ViolationTable::index(int constraint, int input, int output) const
{
    // Constraint is the outermost index and output the innermost. With 3 inputs and 2 outputs,
    // (2,1,2) lands at (1*3+0)*2+1 = 7. All three arguments must lie in 1..size.
    return (std::size_t(constraint - 1) * std::size_t(inputs_) + std::size_t(input - 1)) * std::size_t(outputs_) +
           std::size_t(output - 1);
}

void ViolationTable::add(int constraint, int input, int output, int count)
{
    int& cell = counts_[index(constraint, input, output)];
    // With a positive count, the test avoids forming the overflowing sum: a cell at max-1 plus 5
    // stays at max.
    cell = cell > std::numeric_limits<int>::max() - count ? std::numeric_limits<int>::max() : cell + count;
}

int ViolationTable::at(int constraint, int input, int output) const
{
    return counts_[index(constraint, input, output)];
}

QByteArray starFileContent(const ViolationTable& table, const std::vector<QString>& names)
{
    QByteArray content;
    // A count takes at most 11 characters and its tab one more.
    content.reserve(qsizetype(table.constraints()) * (16 + qsizetype(table.inputs()) * (1 + 12 * table.outputs())));
    char digits[16];
    for (int j = 1; j <= table.constraints(); ++j) {
        // Index 0 of names is never read; constraint j takes names[j].
        const QString name = std::size_t(j) < names.size() ? names[std::size_t(j)] : QString();
        content += "% ";
        content += name.isEmpty() ? QByteArray::number(j) : name.toUtf8();
        content += '\n';
        for (int i = 1; i <= table.inputs(); ++i) {
            for (int o = 1; o <= table.outputs(); ++o) {
                // to_chars writes no terminator, so the digits are appended by length. Every
                // count, the last of a row too, is followed by a tab.
                const char* const end = std::to_chars(digits, digits + sizeof digits, table.at(j, i, o)).ptr;
                content.append(digits, end - digits);
                content += '\t';
            }
            content += '\n';
        }
        content += "\n\n";
    }
    return content;
}
