#ifndef KORVEL_TESTS_ENGINE_RUN_FILES_SUPPORT_H
#define KORVEL_TESTS_ENGINE_RUN_FILES_SUPPORT_H

#include "engine/run_outputs.h"

#include <QApplication>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/korvel_run.h"

// A scratch folder for the files of one test.
class ScratchFolder {
public:
    QString path(const QString& name) const { return folder.filePath(name); }

    // Writes the bytes as they are: no line end is added or translated.
    QString write(const QString& name, const std::string& bytes) const
    {
        const QString file = path(name);
        std::ofstream out(QFile::encodeName(file).constData(), std::ios::binary);
        out << bytes;
        return file;
    }

private:
    QTemporaryDir folder;
};

inline std::string read_bytes(const QString& file)
{
    std::ifstream in(QFile::encodeName(file).constData(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Restores the C library's number conventions on every way out of a test.
class NumericLocale {
public:
    explicit NumericLocale(const char* name) : active(std::setlocale(LC_NUMERIC, name) != nullptr)
    {
    }
    ~NumericLocale() { std::setlocale(LC_NUMERIC, "C"); }
    const bool active;
};

// Records the run's warning boxes instead of showing them.
class WarningBoxRecorder {
public:
    WarningBoxRecorder()
    {
        boxes().clear();
        previous = Korvelrun::warningBox;
        Korvelrun::warningBox = &record;
    }
    ~WarningBoxRecorder() { Korvelrun::warningBox = previous; }

    struct Box {
        QString caption;
        QString text;
        bool underOverrideCursor;
    };
    static std::vector<Box>& boxes()
    {
        static std::vector<Box> shown;
        return shown;
    }

private:
    static void record(const QString& caption, const QString& text)
    {
        boxes().push_back({caption, text, QApplication::overrideCursor() != nullptr});
    }
    void (*previous)(const QString&, const QString&);
};

// Small experiments whose files do not depend on the random draws: without
// noise, the first observation of input 0 is learned from (the tie between
// the two constraints first prefers slot 1), and after it the learner
// produces what it observes. Input 1 of the evolution experiment has a
// single candidate.
inline void configure_small_experiment(Korvelrun& run, const ScratchFolder& folder,
                                       bool evolution)
{
    run.NOutputs = 2;
    run.NConstraints = 2;
    run.NEquivalenceClasses = 1;
    run.InitialValue = 10;
    run.Noise = 0;
    run.Plasticity = 0.25;
    run.bi_eval = false;
    run.bi_learn = false;
    run.evolution = evolution;
    run.con_outputfile = folder.path("rankings.txt");
    run.gen_outputfile = folder.path("frequencies.txt");
    if (evolution) {
        run.NInputs = 2;
        run.NGenerations = 3;
        run.NObservations = 20;
        run.StepSize = 0;  // never consulted in an evolution experiment
        run.genfile = folder.write("gen.txt", "10 0\n3 -1\n");
        run.starfile =
            folder.write("star.txt", "% C0\n0\t1\t\n0\t0\t\n\n% C1\n1\t0\t\n0\t0\t\n\n");
    } else {
        run.NInputs = 1;
        run.NGenerations = 1;
        run.NObservations = 5;
        run.StepSize = 2;
        run.genfile = folder.write("gen.txt", "% one input\n10 0\n");
        run.starfile = folder.write("star.txt", "% C0\n0\t1\t\n\n% C1\n1\t0\t\n\n");
    }
}

// After observations 1, 3 and 5; the first line already holds what the
// first observation taught.
const std::string kLearningRankings = "10.25\t9.75\t\n10.25\t9.75\t\n10.25\t9.75\t\n";
const std::string kLearningFrequencies = "10\t0\t\n\n";

// The first `completed` generations of a run of `generations`.
inline std::string evolution_frequencies(int completed, int generations)
{
    std::string bytes;
    for (int g = 1; g <= completed; ++g) {
        if (generations > 1)
            bytes += ": " + std::to_string(g) + "\n";
        bytes += "10\t0\t\n3\t-1\t\n\n";
    }
    return bytes;
}

inline std::string evolution_rankings(int generations)
{
    std::string bytes;
    for (int g = 1; g <= generations; ++g)
        bytes += "10.25\t9.75\t\n";
    return bytes;
}

// Closes a run's outputs and expects every write to have reached the disk.
inline void expect_closed(RunOutputs& outputs)
{
    QString problem;
    EXPECT_TRUE(outputs.close(problem)) << problem.toStdString();
}

#endif
