/*
 * Helpers for the hardening tests, built around a temporary folder that is the process's current
 * directory for as long as a WorkingFolder lives, so relative file names in settings resolve
 * inside it. A test writes input text made by System and a settings file through make_dialog, and
 * then constructs the dialog. BoxRecorder swaps the three warningBox function pointers for one
 * that appends to a shared static list, and restores them when it goes. CancelWhenShown polls the
 * event loop for a progress dialog to cancel. After an action, read_run_files parses the two
 * output files and snapshot captures the whole tree for before-and-after comparison.
 */
#include "hardening/hardening_support.h"

#include "compiler/quorrinrun.h"
#include "dialog/korvelimpl.h"
#include "engine/korvel_run.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QProgressDialog>

#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the address sanitizer through __has_feature and GCC through __SANITIZE_ADDRESS__;
// either check alone defines the macro, and defining it twice with the same value is allowed.
#define KORVEL_HEAP_FROM_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KORVEL_HEAP_FROM_SANITIZER 1
#endif

#if defined(KORVEL_HEAP_FROM_SANITIZER)
// From the sanitizer runtime; GCC ships no header that declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace hardening {

namespace {

// Name of the settings file, relative to the working folder: make_dialog writes it and snapshot
// leaves it out.
const QString kSettingsFile = QStringLiteral(".korvelrc");

} // namespace

// previous_ is declared before folder_, so the old directory is recorded before the temporary one
// is made; the body then makes the new folder current.
WorkingFolder::WorkingFolder() : previous_(QDir::currentPath())
{
    QDir::setCurrent(folder_.path());
}

WorkingFolder::~WorkingFolder()
{
    // The destructor body runs before members are destroyed, so the process leaves the folder
    // before QTemporaryDir removes it.
    QDir::setCurrent(previous_);
}

QString WorkingFolder::path(const QString& name) const
{
    return folder_.filePath(name);
}

void WorkingFolder::write(const QString& name, const QByteArray& bytes) const
{
    QFile file(path(name));
    // A failed open or a short write ends the whole test process, since no test could go on with a
    // missing input file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
}

QByteArray WorkingFolder::read(const QString& name) const
{
    QFile file(path(name));
    // A file that cannot be opened reads as no bytes, the same as an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WorkingFolder::make_folder(const QString& name) const
{
    // mkpath also makes missing parents and succeeds if the folder already exists; a relative name
    // is taken below the working folder.
    if (!QDir(folder_.path()).mkpath(name))
        std::abort();
}

QMap<QString, QByteArray> WorkingFolder::snapshot() const
{
    QMap<QString, QByteArray> entries;
    const QDir root(folder_.path());
    // Hidden brings in dot files, and System brings in pipes, devices and dangling links, any of
    // which a test may have planted.
    QDirIterator it(folder_.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // Relative names keep the keys independent of the temporary path, and read() below
        // resolves them again through path().
        const QString name = root.relativeFilePath(file);
        // Only the top-level settings file is skipped; a file of the same name in a subfolder is
        // kept.
        if (name == kSettingsFile)
            continue;
        // isSymLink is tested first because isDir and isFile follow links, so a link to a file
        // would otherwise be read through. Each kind gets its own key suffix, so a file replaced
        // by a folder or link of the same name changes the map.
        const QFileInfo info = it.fileInfo();
        // A link is kept as where it points, and a pipe is never read: the
        // test would wait for a writer.
        if (info.isSymLink())
            entries.insert(name + " ->", QFile::encodeName(info.symLinkTarget()));
        else if (info.isDir())
            entries.insert(name + '/', QByteArray());
        else if (!info.isFile())
            entries.insert(name + " (no file)", QByteArray());
        else
            entries.insert(name, read(name));
    }
    // QMap keeps its keys sorted, so two snapshots compare equal whatever order the iterator
    // visited the entries in.
    return entries;
}

BoxRecorder::BoxRecorder()
    : previous_run_box_(Korvelrun::warningBox),
      previous_compiler_box_(QuorrinRun::warningBox),
      previous_dialog_box_(Korvel::warningBox)
{
    // The list is shared by all recorders, so each new recorder starts it empty and texts recorded
    // earlier are lost.
    texts().clear();
    // The lambda captures nothing, so it converts to the plain function pointer the three hooks
    // hold; it drops the title, keeps only the text and reaches the list through texts() rather
    // than through a capture.
    auto record = [](const QString&, const QString& text) { texts().append(text); };
    Korvelrun::warningBox = record;
    QuorrinRun::warningBox = record;
    Korvel::warningBox = record;
}

BoxRecorder::~BoxRecorder()
{
    // Restores the hooks saved at construction; the recorded texts stay in the list for reading
    // after the recorder is gone.
    Korvelrun::warningBox = previous_run_box_;
    QuorrinRun::warningBox = previous_compiler_box_;
    Korvel::warningBox = previous_dialog_box_;
}

void make_named_pipe(const QString& path)
{
    // Mode 0600 lets only the owner read and write the pipe; mkfifo fails, and so aborts the test,
    // if the name already exists.
    if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
        std::abort();
}

QStringList& BoxRecorder::texts()
{
    // A function-local static, made on the first call and kept for the life of the process.
    static QStringList shown;
    return shown;
}

CancelWhenShown::CancelWhenShown()
{
    // A zero-interval single shot fires once the event loop next runs, which is when the run first
    // handles events.
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { try_cancel(); });
    timer_.start(0);
}

void CancelWhenShown::try_cancel()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* progress = qobject_cast<QProgressDialog*>(widget)) {
            // Only the first progress dialog found is cancelled; cancelled_ lets the test check
            // that one was found at all.
            progress->cancel();
            cancelled_ = true;
            return;
        }
    }
    // Events were handled before the run made its dialog: wait for it.
    timer_.start(0);
}

QByteArray System::gen_file() const
{
    // The text is a comment line and then one row per input, each value followed by a space. Row i
    // holds tokens at column i % outputs, so System{2, 3, 2} gives "5 0 0 " and "0 5 0 "; with
    // more inputs than outputs the column wraps round.
    QByteArray text = "% token counts\n";
    for (int i = 0; i < inputs; ++i) {
        for (int j = 0; j < outputs; ++j)
            text += QByteArray::number(j == i % outputs ? tokens : 0) + ' ';
        text += '\n';
    }
    return text;
}

QByteArray System::star_file() const
{
    QByteArray text;
    for (int c = 0; c < constraints; ++c) {
        // Each constraint block is a "% C" line numbered from 1, one tab-ended row per input, and
        // then two empty lines.
        text += "% C" + QByteArray::number(c + 1) + '\n';
        // A cell holds (i + 2j + 3c) % 3, so for two inputs and three outputs the rows under C1
        // are 0 2 1 and 1 0 2.
        for (int i = 0; i < inputs; ++i) {
            for (int j = 0; j < outputs; ++j)
                text += QByteArray::number((i + 2 * j + 3 * c) % 3) + '\t';
            text += '\n';
        }
        text += "\n\n";
    }
    return text;
}

QByteArray settings_text(const std::vector<std::pair<QString, QString>>& lines)
{
    // Each pair becomes one UTF-8 line with nothing escaped: the pair (NInputs, 2) becomes
    // "[NInputs]:2".
    QByteArray text;
    for (const auto& [key, value] : lines)
        text += '[' + key.toUtf8() + "]:" + value.toUtf8() + '\n';
    return text;
}

std::unique_ptr<Korvel> make_dialog(const WorkingFolder& folder, const System& system,
                                    const std::vector<std::pair<QString, QString>>& extra)
{
    std::vector<std::pair<QString, QString>> lines = {
        {"NInputs", QString::number(system.inputs)},
        {"NOutputs", QString::number(system.outputs)},
        {"NConstraints", QString::number(system.constraints)},
        {"NGenerations", "3"},
        {"NObservations", "2000"},
        {"genfile", "gen.txt"},
        {"starfile", "star.txt"},
        {"con_outputfile", "rankings.txt"},
        {"gen_outputfile", "freq.txt"},
        {"scriptfile", "script.txt"},
    };
    // Extra lines are appended, so a key given in both lists appears twice in the file.
    lines.insert(lines.end(), extra.begin(), extra.end());
    // The settings file is on disk before the dialog is constructed, and the caller's
    // WorkingFolder must still be current then, since every name in it is relative.
    folder.write(kSettingsFile, settings_text(lines));
    return std::make_unique<Korvel>(nullptr, "Korvel", true, Qt::WindowFlags());
}

namespace {

// Splits "v\tv\t...v\t" into its values; false unless every value is
// followed by a tab and reads whole as a number.
template <typename Number, typename Read>
bool tab_ended_values(const QByteArray& line, int count, std::vector<Number>& values, Read read)
{
    // With no values expected, only an empty line passes.
    if (count == 0)
        return line.isEmpty();
    if (!line.endsWith('\t'))
        return false;
    // The final tab is dropped before splitting, so "1\t2\t" gives two fields; an empty field, as
    // in "1\t\t", fails to read as a number.
    const QList<QByteArray> fields = line.left(line.size() - 1).split('\t');
    if (fields.size() != count)
        return false;
    for (const QByteArray& field : fields) {
        bool ok = false;
        // Each value is appended before its flag is checked, so on false the vector may hold a
        // partial row, which both callers discard.
        values.push_back(read(field, ok));
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

RunFiles read_run_files(const QByteArray& rankings, const QByteArray& frequencies, int inputs,
                        int outputs, int constraints, bool headers)
{
    RunFiles files;
    QList<QByteArray> lines = rankings.split('\n');
    // Text that ends in a line end splits with one empty last piece; removing it leaves exactly
    // the lines, and an empty file yields no lines at all.
    if (!lines.takeLast().isEmpty()) {
        files.problem = "the rankings file does not end with a line end";
        // Each check returns at the first problem, keeping whatever was parsed before it.
        return files;
    }
    for (const QByteArray& line : lines) {
        std::vector<double> values;
        if (!tab_ended_values(line, constraints, values,
                              [](const QByteArray& f, bool& ok) { return f.toDouble(&ok); })) {
            files.problem = "rankings line \"" + QString::fromUtf8(line) + "\" is malformed";
            return files;
        }
        files.ranking_lines.push_back(values);
    }

    lines = frequencies.split('\n');
    if (!lines.takeLast().isEmpty()) {
        files.problem = "the frequencies file does not end with a line end";
        return files;
    }
    // A generation is a header when headers is set, one row per input and an empty line; with 2
    // inputs and headers that is ": 1", two rows and "", a block of 4.
    const int block = inputs + 1 + (headers ? 1 : 0);
    if (lines.size() % block != 0) {
        files.problem = "the frequencies file holds an incomplete generation";
        return files;
    }
    for (qsizetype start = 0; start < lines.size(); start += block) {
        // Generations are numbered from 1, so in that example the block starting at index 4 must
        // carry ": 2".
        const int g = int(start / block) + 1;
        qsizetype k = start;
        if (headers && lines[k++] != ": " + QByteArray::number(g)) {
            files.problem = QString("generation %1 lacks its header").arg(g);
            return files;
        }
        std::vector<std::vector<long long>> corpus;
        for (int i = 0; i < inputs; ++i) {
            std::vector<long long> row;
            if (!tab_ended_values(lines[k++], outputs, row,
                                  [](const QByteArray& f, bool& ok) { return f.toLongLong(&ok); })) {
                files.problem = QString("a row of generation %1 is malformed").arg(g);
                return files;
            }
            corpus.push_back(row);
        }
        // k now points past the last row, at the line that must be empty.
        if (!lines[k].isEmpty()) {
            files.problem = QString("generation %1 does not end with an empty line").arg(g);
            return files;
        }
        files.generations.push_back(corpus);
    }
    return files;
}

std::size_t heap_in_use()
{
#if defined(KORVEL_HEAP_FROM_SANITIZER)
    return __sanitizer_get_current_allocated_bytes();
#else
    // mallinfo2 is a glibc call, and uordblks is its count of bytes in allocated blocks.
    return mallinfo2().uordblks;
#endif
}

} // namespace hardening
