// Reading the GEN file and the star file into the run's tables.

#include "engine/korvel_run.h"

#include "common/user_files.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

const char kByteOrderMark[] = "\xEF\xBB\xBF";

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

// The next line of the file, newline included, however long it is; false
// at the end of the file before any byte.
bool read_whole_line(FILE* file, std::string& line)
{
    line.clear();
    int c;
    while ((c = std::getc(file)) != EOF) {
        line.push_back(static_cast<char>(c));
        if (c == '\n')
            break;
    }
    return !line.empty();
}

// Makes a line of a file with CR-LF line ends, or with a byte order mark,
// the same bytes as in the file saved with LF alone and no mark.
void drop_carriage_return_and_byte_order_mark(std::string& line, bool first_line)
{
    if (first_line && line.compare(0, 3, kByteOrderMark) == 0)
        line.erase(0, 3);
    const std::size_t size = line.size();
    if (size >= 2 && line[size - 2] == '\r' && line[size - 1] == '\n')
        line.erase(size - 2, 1);
    else if (size >= 1 && line[size - 1] == '\r')
        line.pop_back();
}

// Reads the next `rows` data lines of `file` into rows of `outputs` entries.
bool read_rows(Korvelrun& run, const QString& name, const RowFormat& format, int rows,
               int outputs, int* table, QString& problem)
{
    InputFile input(QLatin1String(format.role), name, problem);
    if (!input.file)
        return false;
    std::string line;
    for (int row = 0; row < rows; ++row) {
        if (!run.fgets_no_comments(line, input.file)) {
            problem = QStringLiteral("The %1 \"%2\" holds only %3 of the %4 data lines that the "
                                     "sizes need.")
                          .arg(QLatin1String(format.role), name)
                          .arg(row)
                          .arg(rows);
            return false;
        }
        char* rest = nullptr;
        char* token = strtok_r(line.data(), format.separators, &rest);
        if (!token && outputs > 0) {
            problem = QStringLiteral("Data line %1 of the %2 \"%3\" holds no value.")
                          .arg(row + 1)
                          .arg(QLatin1String(format.role), name);
            return false;
        }
        for (int slot = 0; slot < outputs; ++slot) {
            int* entry = table + static_cast<std::size_t>(row) * outputs;
            if (token) {
                char* end = nullptr;
                errno = 0;
                const long value = std::strtol(token, &end, 10);
                if (errno == ERANGE || value < INT_MIN || value > INT_MAX) {
                    problem = QStringLiteral("Data line %1 of the %2 \"%3\" holds the number %4, "
                                             "which lies outside the range from %5 to %6.")
                                  .arg(row + 1)
                                  .arg(QLatin1String(format.role), name,
                                       QString::fromLatin1(token, end - token).trimmed())
                                  .arg(INT_MIN)
                                  .arg(INT_MAX);
                    return false;
                }
                entry[slot] = static_cast<int>(value);
                token = strtok_r(nullptr, format.separators, &rest);
            } else {
                entry[slot] = format.missing_value;
            }
        }
    }
    return true;
}

} // namespace

bool Korvelrun::fgets_no_comments(std::string& line, FILE* file)
{
    for (;;) {
        // Only the line that starts the file may open with the mark.
        const bool first_line = std::ftell(file) == 0;
        if (!read_whole_line(file, line))
            return false;
        drop_carriage_return_and_byte_order_mark(line, first_line);
        // The separators and the number reading see a line only up to its
        // first NUL, so a line is as long as that.
        line.resize(std::strlen(line.c_str()));
        if (line.size() < 2 || line[0] == '%')
            continue;
        const std::size_t comment = line.find('%');
        if (comment != std::string::npos)
            line.resize(comment);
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
