// Reading the GEN file and the star file into the run's tables.

#include "engine/korvel_run.h"

#include "common/user_files.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace {

// One read delivers at most 499 characters and the NUL; a longer line comes
// back in pieces, each piece a line of its own.
const int kLineReadSize = 500;
const int kLineBufferSize = 1000;

const char kGeneratorSeparators[] = " \t,;:";
const char kViolationSeparators[] = " \t\n,;:";

// Closes the file on every way out of a reader.
class InputFile {
public:
    InputFile(const QString& role, const QString& name, QString& problem)
    {
        const int fd = open_input_file(role, name, problem);
        if (fd >= 0 && !(file = ::fdopen(fd, "r"))) {
            problem = cannot_open_problem(role, name, errno);
            ::close(fd);
        }
    }
    ~InputFile()
    {
        if (file)
            std::fclose(file);
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    FILE* file = nullptr;
};

struct RowFormat {
    const char* role;          // how messages name the file
    const char* separators;
    int missing_value;         // for a slot that has no token
};

const RowFormat kGeneratorFormat = {"GEN file", kGeneratorSeparators, -1};
const RowFormat kViolationFormat = {"star file", kViolationSeparators, 0};

// Reads the next `rows` data lines of `file` into rows of `outputs` entries.
bool read_rows(Korvelrun& run, const QString& name, const RowFormat& format, int rows,
               int outputs, int* table, QString& problem)
{
    InputFile input(QLatin1String(format.role), name, problem);
    if (!input.file)
        return false;
    char buffer[kLineBufferSize];
    for (int row = 0; row < rows; ++row) {
        if (!run.fgets_no_comments(buffer, input.file)) {
            problem = QStringLiteral("The %1 \"%2\" holds only %3 of the %4 data lines that the "
                                     "sizes need.")
                          .arg(QLatin1String(format.role), name)
                          .arg(row)
                          .arg(rows);
            return false;
        }
        char* rest = nullptr;
        char* token = strtok_r(buffer, format.separators, &rest);
        if (!token && outputs > 0) {
            problem = QStringLiteral("Data line %1 of the %2 \"%3\" holds no value.")
                          .arg(row + 1)
                          .arg(QLatin1String(format.role), name);
            return false;
        }
        for (int slot = 0; slot < outputs; ++slot) {
            int* entry = table + static_cast<std::size_t>(row) * outputs;
            if (token) {
                entry[slot] = static_cast<int>(std::strtol(token, nullptr, 10));
                token = strtok_r(nullptr, format.separators, &rest);
            } else {
                entry[slot] = format.missing_value;
            }
        }
    }
    return true;
}

} // namespace

bool Korvelrun::fgets_no_comments(char* buffer, FILE* file)
{
    for (;;) {
        if (!std::fgets(buffer, kLineReadSize, file))
            return false;
        if (std::strlen(buffer) < 2 || buffer[0] == '%')
            continue;
        if (char* comment = std::strchr(buffer, '%'))
            *comment = '\0';
        return true;
    }
}

bool Korvelrun::GetGenerator(QString file, std::vector<int>& generator, QString& problem)
{
    return read_rows(*this, file, kGeneratorFormat, NInputs, NOutputs, generator.data(), problem);
}

// The violation pattern keeps the constraint innermost, the star file keeps
// it outermost; the rows are read as they stand and then put in place.
bool Korvelrun::GetViolationPattern(QString file, std::vector<int>& violations, QString& problem)
{
    const int rows = NConstraints > 0 && NInputs > 0 ? NConstraints * NInputs : 0;
    std::vector<int> by_constraint(static_cast<std::size_t>(rows) * std::max(NOutputs, 0));
    if (!read_rows(*this, file, kViolationFormat, rows, NOutputs, by_constraint.data(), problem))
        return false;
    for (int c = 0; c < NConstraints; ++c)
        for (int i = 0; i < NInputs; ++i)
            for (int j = 0; j < NOutputs; ++j)
                violations[(static_cast<std::size_t>(i) * NOutputs + j) * NConstraints + c] =
                    by_constraint[(static_cast<std::size_t>(c) * NInputs + i) * NOutputs + j];
    return true;
}
