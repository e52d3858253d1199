// Writing the rankings file and the frequencies file.

#include "engine/run_outputs.h"

#include "common/plain_write_open.h"
#include "common/user_files.h"

#include <cerrno>
#include <charconv>

#include <QFile>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Permission bits of a newly created file, before the file-creation mask.
const mode_t kRankingsMode = 0664;
const mode_t kFrequenciesMode = 0666;

const char kRankingsRole[] = "rankings file";
const char kFrequenciesRole[] = "frequencies file";

// An output opened for writing but not yet emptied, so that a failure to
// open its partner can still leave it exactly as it was.
struct PendingOutput {
    int fd = -1;
    bool created = false;
    QByteArray path;

    void abandon()
    {
        if (fd < 0)
            return;
        if (created)
            remove_created(fd, path);
        ::close(fd);
        fd = -1;
    }
};

QString open_problem(const char* role, const QString& name, int error)
{
    return QStringLiteral("Cannot open the %1 \"%2\" for writing: %3.")
        .arg(QLatin1String(role), name, system_reason(error));
}

// Opens an output as a plain write would, without emptying it. Only a
// regular file or a character device (such as /dev/null) is kept open: a
// named pipe would block the run until some reader came, and a block
// device is a disk. A start refused later removes only what this open
// created.
bool open_untruncated(const QString& name, mode_t mode, const char* role, PendingOutput& output,
                      QString& problem)
{
    if (name.isEmpty())
        return true;
    output.path = QFile::encodeName(name);
    const WriteOpening opening = open_as_plain_write(output.path, mode);
    if (opening.fd < 0) {
        const FileKind kind = no_file_met(opening, name);
        problem = kind != FileKind::Unreadable ? not_a_file_problem(QLatin1String(role), name, kind)
                                               : open_problem(role, name, opening.error);
        return false;
    }
    output.fd = opening.fd;
    output.created = opening.created;
    int error = 0;
    const FileKind opened = file_kind_of_descriptor(output.fd, &error);
    if (opened != FileKind::Regular && opened != FileKind::CharacterDevice) {
        problem = opened == FileKind::Unreadable ? open_problem(role, name, error)
                                                 : not_a_file_problem(QLatin1String(role), name, opened);
        output.abandon();
        return false;
    }
    return true;
}

QString write_problem(const char* role, const QString& name, const QString& reason)
{
    return QStringLiteral("Cannot write the %1 \"%2\": %3. The file is incomplete.")
        .arg(QLatin1String(role), name, reason);
}

// The output as a file that a later output must not be; false
// for a device, which any number of outputs may share, and for no output.
bool identity_of(const PendingOutput& output, const char* role, const QString& name,
                 FileIdentity& identity)
{
    struct stat status;
    if (output.fd < 0 || ::fstat(output.fd, &status) != 0 || S_ISCHR(status.st_mode))
        return false;
    identity = {QLatin1String(role), name, status.st_dev, status.st_ino};
    return true;
}

// The first output that is one file with an input or with the output
// before it, as a sentence; empty when there is none. Asked of the opened
// descriptors, since no comparison of names can see a bind mount, or a
// folder too deep for its path to be resolved.
QString one_file_problem(const PendingOutput& rankings, const QString& rankings_name,
                         const PendingOutput& frequencies, const QString& frequencies_name,
                         std::vector<FileIdentity> earlier)
{
    const struct {
        const PendingOutput& output;
        const char* role;
        const QString& name;
    } outputs[] = {{rankings, kRankingsRole, rankings_name},
                   {frequencies, kFrequenciesRole, frequencies_name}};
    for (const auto& output : outputs) {
        FileIdentity identity;
        if (!identity_of(output.output, output.role, output.name, identity))
            continue;
        for (const FileIdentity& other : earlier)
            if (other.device == identity.device && other.inode == identity.inode)
                return same_file_problem(identity.role, identity.name, other.role, other.name);
        earlier.push_back(identity);
    }
    return QString();
}

// Empties a regular file as opening it for writing would; devices and
// pipes are written as they are.
bool truncate_regular(const PendingOutput& output, const char* role, const QString& name,
                      QString& problem)
{
    struct stat status;
    if (output.fd < 0 || ::fstat(output.fd, &status) != 0 || !S_ISREG(status.st_mode))
        return true;
    if (::ftruncate(output.fd, 0) == 0)
        return true;
    problem = open_problem(role, name, errno);
    return false;
}

} // namespace

QString same_file_problem(const QString& role, const QString& name, const QString& other_role,
                          const QString& other_name)
{
    return QStringLiteral("The %1 \"%2\" is the same file as the %3 \"%4\"; writing it would "
                          "destroy that file.")
        .arg(role, name, other_role, other_name);
}

std::string format_ranking_value(double value)
{
    // to_chars is "%.6g" in the C locale, whatever the locale in force.
    char text[32];
    const std::to_chars_result result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    return std::string(text, result.ptr);
}

RunOutputs::~RunOutputs()
{
    QString ignored;
    close(ignored);
}

bool RunOutputs::open(const QString& rankings_name, const QString& frequencies_name,
                      QString& problem, const std::vector<FileIdentity>& inputs)
{
    PendingOutput pending_rankings;
    PendingOutput pending_frequencies;
    if (!open_untruncated(rankings_name, kRankingsMode, kRankingsRole, pending_rankings, problem))
        return false;
    if (!open_untruncated(frequencies_name, kFrequenciesMode, kFrequenciesRole,
                          pending_frequencies, problem)) {
        pending_rankings.abandon();
        return false;
    }
    // Before anything is emptied, so that a refusal leaves every file as it was.
    const QString shared = one_file_problem(pending_rankings, rankings_name, pending_frequencies,
                                            frequencies_name, inputs);
    if (!shared.isEmpty()) {
        problem = shared;
        pending_frequencies.abandon();
        pending_rankings.abandon();
        return false;
    }
    if (!truncate_regular(pending_rankings, kRankingsRole, rankings_name, problem) ||
        !truncate_regular(pending_frequencies, kFrequenciesRole, frequencies_name, problem)) {
        pending_rankings.abandon();
        pending_frequencies.abandon();
        return false;
    }
    this->rankings_name = rankings_name;
    this->frequencies_name = frequencies_name;
    rankings.attach(pending_rankings.fd);
    frequencies.attach(pending_frequencies.fd);
    return true;
}

void RunOutputs::write_ranking_line(const std::vector<double>& values)
{
    if (!rankings.is_open())
        return;
    for (double value : values) {
        rankings.append(format_ranking_value(value));
        rankings.append("\t");
    }
    rankings.append("\n");
    rankings.flush();
}

void RunOutputs::write_generation_header(int generation)
{
    frequencies.append(": ");
    frequencies.append(generation);
    frequencies.append("\n");
}

void RunOutputs::write_corpus(const std::vector<int>& corpus, int inputs, int outputs)
{
    if (!frequencies.is_open())
        return;
    for (int i = 0; i < inputs; ++i) {
        for (int j = 0; j < outputs; ++j) {
            frequencies.append(corpus[static_cast<std::size_t>(i) * outputs + j]);
            frequencies.append("\t");
        }
        frequencies.append("\n");
    }
    frequencies.append("\n");
    frequencies.flush();
}

bool RunOutputs::close(QString& problem)
{
    QStringList failed;
    const int frequencies_error = frequencies.close();
    if (frequencies_error != 0)
        failed << write_problem(kFrequenciesRole, frequencies_name, system_reason(frequencies_error));
    const int rankings_error = rankings.close();
    if (rankings_error != 0)
        failed << write_problem(kRankingsRole, rankings_name, system_reason(rankings_error));
    // Every output that lost writes is named, each with its own reason.
    if (!failed.isEmpty() && problem.isEmpty())
        problem = failed.join(QLatin1Char('\n'));
    return failed.isEmpty();
}
