#ifndef KORVEL_COMPILER_QUORRINRUN_H
#define KORVEL_COMPILER_QUORRINRUN_H

#include <QString>
#include <vector>

// The constraint script compiler: one run() reads the script and writes the
// star file. Filled field by field by the dialog's Compile button.
class QuorrinRun {
public:
    QuorrinRun();
    ~QuorrinRun();

    int NInputs = 0;
    int NOutputs = 0;
    int NConstraints = 0;
    QString scriptfile;
    QString starfile;

    void run();

    bool evaluate(QString condition, int input, int output);
    bool contains(QString text, QString sought);
    int find_toplevel(QString text, QString sought);
    int find_toplevel4(QString text, QString sought, int start, std::vector<int>& depth);

    // A clause whose condition nests deeper than this is skipped with a
    // message instead of being compiled.
    static constexpr int MaxNestingLevels = 10000;

    // Shows a modal warning box with no parent. Tests replace it to read the
    // boxes without a user to close them.
    static void (*warningBox)(const QString& caption, const QString& text);
};

#endif
