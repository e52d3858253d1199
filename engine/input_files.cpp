// Reading the GEN file and the star file into the run's tables.

#include "engine/korvel_run.h"

#include "common/text_lines.h"
#include "common/user_files.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kGeneratorSeparators[] = " \t,;:";
const char kViolationSeparators[] = " \t\n,;:";

// As much of a token as a message shows.
const int kShownTokenLength = 40;

// Opens a user's file for reading; closes it on every way out of a reader.
class InputFile {
public:
    InputFile(const QString& role, const QString& name, QString& problem)
    {
        const int fd = open_input_file(role, name, problem);
        if (fd < 0)
            return;
        opened = file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered,
                           QFileDevice::AutoCloseHandle);
        if (!opened) {
            problem = cannot_open_problem(role, name, EBADF);
            ::close(fd);
        }
    }

    QFile file;
    bool opened = false;
};

struct RowFormat {
    const char* role;          // how messages name the file
    const char* separators;
    int missing_value;         // for a slot that has no token
    bool whole_rows;           // a row holds one value per slot, its constraint's rows stand together
    bool counts;               // a value is -1 for no candidate or a count from 0
};

const RowFormat kGeneratorFormat = {"GEN file", kGeneratorSeparators, -1, false, true};
// A hand-made star file may use a negative violation in its arithmetic.
const RowFormat kViolationFormat = {"star file", kViolationSeparators, 0, true, false};

bool only_blanks_and_tabs(const std::string& line)
{
    return line.find_first_not_of(" \t") == std::string::npos;
}

QString role_of(const RowFormat& format)
{
    return QLatin1String(format.role);
}

// The sentence that ends every refusal of a star file made for other sizes.
QString compile_hint(const RowFormat& format)
{
    return format.whole_rows ? QStringLiteral(" Press Compile to write it anew for these sizes.")
                             : QString();
}

QString shown_token(const char* token)
{
    QString text = QString::fromUtf8(token);
    if (text.size() > kShownTokenLength)
        text = text.left(kShownTokenLength) + QStringLiteral("...");
    return text;
}

// A whole number, with an optional sign, and nothing else.
bool is_whole_number(const char* token)
{
    if (*token == '+' || *token == '-')
        ++token;
    if (!*token)
        return false;
    for (; *token; ++token)
        if (*token < '0' || *token > '9')
            return false;
    return true;
}

// The value of a token, or a problem naming the line and the token.
bool token_value(const char* token, int line_number, const QString& name, const RowFormat& format,
                 int& value, QString& problem)
{
    std::string number = token;
    // The last token of a GEN data line carries the newline, which is no
    // separator there.
    if (!number.empty() && number.back() == '\n') {
        number.pop_back();
        // kept: a separator right before the line end leaves the newline as
        // a token of its own, which reads 0.
        if (number.empty()) {
            value = 0;
            return true;
        }
    }
    if (!is_whole_number(number.c_str())) {
        problem = QStringLiteral("Line %1 of the %2 \"%3\" holds \"%4\", which is not a whole number.")
                      .arg(line_number)
                      .arg(role_of(format), name, shown_token(number.c_str()));
        return false;
    }
    errno = 0;
    const long read = std::strtol(number.c_str(), nullptr, 10);
    if (errno == ERANGE || read < INT_MIN || read > INT_MAX) {
        problem = QStringLiteral("Line %1 of the %2 \"%3\" holds the number %4, which lies outside "
                                 "the range from %5 to %6.")
                      .arg(QString::number(line_number), role_of(format), name,
                           shown_token(number.c_str()), QString::number(INT_MIN),
                           QString::number(INT_MAX));
        return false;
    }
    if (format.counts && read < -1) {
        problem = QStringLiteral("Line %1 of the %2 \"%3\" holds \"%4\", which is no count: a count is "
                                 "-1 for no candidate or a whole number from 0.")
                      .arg(QString::number(line_number), role_of(format), name,
                           shown_token(number.c_str()));
        return false;
    }
    value = static_cast<int>(read);
    return true;
}

// Once the reader has met the end: a file cut inside its last character.
bool ends_whole(const TextLineReader& lines, const QString& name, const RowFormat& format,
                QString& problem)
{
    if (!lines.endsInsideCharacter() || lines.failed())
        return true;
    problem = QStringLiteral("The %1 \"%2\" is cut off: it ends with part of a %3 character.")
                  .arg(role_of(format), name, lines.wideEncodingName());
    return false;
}

// Where a file heads its first row with a "%" line, as Compile writes it,
// every constraint's rows must begin right after such a line and hold no
// other: rows that run on across the marks were written for other sizes.
bool check_block(int row, int rows_per_block, int comment_line, int line_number,
                 const QString& name, const RowFormat& format, QString& problem)
{
    const int constraint = row / rows_per_block + 1;
    if (row % rows_per_block == 0 && comment_line == 0) {
        problem = QStringLiteral("The %1 \"%2\" does not fit these sizes: line %3 should begin the "
                                 "rows of constraint %4 after a \"%\" line, as the rows of every "
                                 "constraint do in this file, but no \"%\" line comes before it.")
                      .arg(role_of(format), name, QString::number(line_number),
                           QString::number(constraint));
    } else if (row % rows_per_block != 0 && comment_line != 0) {
        problem = QStringLiteral("The %1 \"%2\" does not fit these sizes: the \"%\" line at line %3 "
                                 "falls inside the %4 rows of constraint %5.")
                      .arg(role_of(format), name, QString::number(comment_line),
                           QString::number(rows_per_block), QString::number(constraint));
    } else {
        return true;
    }
    problem += compile_hint(format);
    return false;
}

// In a marked file, the rows of the last constraint read must end where the
// sizes say: a data line that follows them without a "%" line means that
// the file's block is longer, as when the number of inputs was lowered.
bool last_block_ends(Korvelrun& run, TextLineReader& lines, int constraints, const QString& name,
                     const RowFormat& format, QString& problem)
{
    std::string line;
    int comment_line = 0;
    const bool more = run.fgets_no_comments(line, lines, comment_line);
    if (!ends_whole(lines, name, format, problem))
        return false;
    if (!more || comment_line != 0)
        return true;
    problem = QStringLiteral("The %1 \"%2\" does not fit these sizes: line %3 goes on with the rows "
                             "of constraint %4 after the rows that the number of inputs gives.")
                  .arg(role_of(format), name, QString::number(lines.lineNumber()),
                       QString::number(constraints)) +
              compile_hint(format);
    return false;
}

// Reads the next `rows` data lines of `file` into rows of `outputs` entries;
// with whole rows, rows_per_block rows make one constraint's block.
bool read_rows(Korvelrun& run, const QString& name, const RowFormat& format, int rows,
               int rows_per_block, int outputs, int* table, QString& problem)
{
    InputFile input(role_of(format), name, problem);
    if (!input.opened)
        return false;
    struct stat status;
    if (::fstat(input.file.handle(), &status) == 0)
        run.inputsRead.push_back({role_of(format), name, status.st_dev, status.st_ino});
    TextLineReader lines(&input.file);
    std::string line;
    bool marked = false;
    for (int row = 0; row < rows; ++row) {
        int comment_line = 0;
        const bool more = run.fgets_no_comments(line, lines, comment_line);
        if (!ends_whole(lines, name, format, problem))
            return false;
        if (!more) {
            if (lines.failed())
                problem = QStringLiteral("Cannot read the %1 \"%2\": %3.")
                              .arg(role_of(format), name, input.file.errorString());
            else
                problem = QStringLiteral("The %1 \"%2\" holds only %3 of the %4 data lines that the "
                                         "sizes need.")
                              .arg(role_of(format), name, QString::number(row),
                                   QString::number(rows)) +
                          compile_hint(format);
            return false;
        }
        const int line_number = lines.lineNumber();
        if (line.find('\0') != std::string::npos) {
            problem = QStringLiteral("The %1 \"%2\" is not a text file: line %3 holds a NUL byte.")
                          .arg(role_of(format), name, QString::number(line_number));
            return false;
        }
        if (line.size() > Korvelrun::kLongestDataLine) {
            problem = QStringLiteral("Line %1 of the %2 \"%3\" is longer than 1 MiB, the most that a "
                                     "data line may hold.")
                          .arg(line_number)
                          .arg(role_of(format), name);
            return false;
        }
        if (row == 0)
            marked = format.whole_rows && comment_line != 0;
        if (marked &&
            !check_block(row, rows_per_block, comment_line, line_number, name, format, problem))
            return false;

        char* rest = nullptr;
        char* token = strtok_r(line.data(), format.separators, &rest);
        if (!token && outputs > 0) {
            problem = QStringLiteral("Line %1 of the %2 \"%3\" holds no value.")
                          .arg(line_number)
                          .arg(role_of(format), name);
            return false;
        }
        int* entry = table + static_cast<std::size_t>(row) * outputs;
        int values = 0;
        for (; token; token = strtok_r(nullptr, format.separators, &rest), ++values) {
            // Tokens beyond the slots are not looked at in the GEN file.
            if (values >= outputs && !format.whole_rows)
                break;
            int value = 0;
            if (!token_value(token, line_number, name, format, value, problem))
                return false;
            if (values < outputs)
                entry[values] = value;
        }
        if (format.whole_rows && values != outputs) {
            problem = QStringLiteral("The %1 \"%2\" does not fit these sizes: line %3 holds %4, "
                                     "but there are %5 output slots.")
                          .arg(role_of(format), name, QString::number(line_number),
                               values == 1 ? QStringLiteral("1 value")
                                           : QStringLiteral("%1 values").arg(values),
                               QString::number(outputs)) +
                      compile_hint(format);
            return false;
        }
        for (int slot = values; slot < outputs; ++slot)
            entry[slot] = format.missing_value;
    }
    if (marked && rows > 0)
        return last_block_ends(run, lines, rows / rows_per_block, name, format, problem);
    return true;
}

} // namespace

bool Korvelrun::fgets_no_comments(std::string& line, TextLineReader& lines, int& comment_line)
{
    for (;;) {
        const TextLineReader::Line read = lines.next(line, '%', kLongestDataLine, true);
        if (!read)
            return false;
        // A NUL byte, in a comment too: no text file holds one.
        if (read.too_long || read.nul)
            return true;
        if (read.cut && line.empty()) {
            comment_line = lines.lineNumber();
            continue;
        }
        // A line of blanks and tabs looks empty in every editor.
        if (!read.cut && only_blanks_and_tabs(line))
            continue;
        if (read.ended && !read.cut)
            line += '\n';
        return true;
    }
}

bool Korvelrun::GetGenerator(QString file, std::vector<int>& generator, QString& problem)
{
    return read_rows(*this, file, kGeneratorFormat, NInputs, 0, NOutputs, generator.data(),
                     problem);
}

// The violation pattern keeps the constraint innermost, the star file keeps
// it outermost; the rows are read as they stand and then put in place.
bool Korvelrun::GetViolationPattern(QString file, std::vector<int>& violations, QString& problem)
{
    const int rows = NConstraints > 0 && NInputs > 0 ? NConstraints * NInputs : 0;
    std::vector<int> by_constraint(static_cast<std::size_t>(rows) * std::max(NOutputs, 0));
    if (!read_rows(*this, file, kViolationFormat, rows, NInputs, NOutputs, by_constraint.data(),
                   problem))
        return false;
    for (int c = 0; c < NConstraints; ++c)
        for (int i = 0; i < NInputs; ++i)
            for (int j = 0; j < NOutputs; ++j)
                violations[(static_cast<std::size_t>(i) * NOutputs + j) * NConstraints + c] =
                    by_constraint[(static_cast<std::size_t>(c) * NInputs + i) * NOutputs + j];
    return true;
}
