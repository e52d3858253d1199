#ifndef KORVEL_TESTS_HARDENING_HARDENING_SUPPORT_H
#define KORVEL_TESTS_HARDENING_HARDENING_SUPPORT_H

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class Korvel;

namespace hardening {

// A temporary working directory for one test: the dialog keeps ".korvelrc"
// there, and the tests keep every input and output file there as well.
class WorkingFolder {
public:
    WorkingFolder();
    ~WorkingFolder();
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

    QString path(const QString& name) const;
    void write(const QString& name, const QByteArray& bytes) const;
    QByteArray read(const QString& name) const;
    void make_folder(const QString& name) const;

    // Every file and folder below the working directory, by relative name;
    // a folder's entry ends in "/" and has no bytes, a symbolic link's
    // holds its target, and a pipe or device is never read. The settings file is
    // left out: "&Start" always rewrites it.
    QMap<QString, QByteArray> snapshot() const;

private:
    QString previous_;
    QTemporaryDir folder_;
};

// Records the warning boxes of the run and of the compiler instead of
// showing them, so that nothing waits for a user.
class BoxRecorder {
public:
    BoxRecorder();
    ~BoxRecorder();
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    static QStringList& texts();

private:
    void (*previous_run_box_)(const QString&, const QString&);
    void (*previous_compiler_box_)(const QString&, const QString&);
    void (*previous_dialog_box_)(const QString&, const QString&);
};

// Makes a named pipe; a program that opened it would wait for a writer.
void make_named_pipe(const QString& path);

// Presses Cancel on the run's progress dialog at the first moment the run
// handles events, which is once the dialog has been shown: the way a user
// stops a long evolution.
class CancelWhenShown : public QObject {
public:
    CancelWhenShown();
    bool cancelled() const { return cancelled_; }

private:
    void try_cancel();
    QTimer timer_;
    bool cancelled_ = false;
};

// The sizes of an OT system and the text of its input files. Every slot is
// a candidate; the GEN file gives each input `tokens` tokens on one slot
// and none on the others, and the star file holds small violation counts
// that differ from constraint to constraint.
struct System {
    int inputs;
    int outputs;
    int constraints;
    int tokens = 5;

    QByteArray gen_file() const;
    QByteArray star_file() const;
};

// A settings file with the given lines, in the program's own "[key]:value"
// form.
QByteArray settings_text(const std::vector<std::pair<QString, QString>>& lines);

// A dialog built in the working directory from a settings file that names
// the files there: gen.txt, star.txt, rankings.txt, freq.txt, script.txt.
// `extra` lines come after the defaults and so override them.
std::unique_ptr<Korvel> make_dialog(const WorkingFolder& folder, const System& system,
                                    const std::vector<std::pair<QString, QString>>& extra = {});

// What a run left in its two output files, read back line by line.
struct RunFiles {
    // Ranking values per line of the rankings file.
    std::vector<std::vector<double>> ranking_lines;
    // Per generation of the frequencies file, its corpus row by row.
    std::vector<std::vector<std::vector<long long>>> generations;
    // Empty when both files have the layout a run writes; else what is wrong.
    QString problem;
};
RunFiles read_run_files(const QByteArray& rankings, const QByteArray& frequencies, int inputs,
                        int outputs, int constraints, bool headers);

// Bytes of heap in use by the process now, as the allocator in use counts
// them (the sanitizer's allocator when it is present).
std::size_t heap_in_use();

} // namespace hardening

#endif
