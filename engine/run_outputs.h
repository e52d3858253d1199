#ifndef KORVEL_ENGINE_RUN_OUTPUTS_H
#define KORVEL_ENGINE_RUN_OUTPUTS_H

#include "engine/file_identity.h"
#include "engine/output_stream.h"

#include <QString>

#include <string>
#include <vector>

#include <sys/types.h>

// A ranking value as the rankings file holds it: six significant digits in
// the general notation of "%g", with a full stop whatever the locale.
std::string format_ranking_value(double value);

// The sentence for an output that is one file on disk with another file of
// the run: writing it would destroy that file.
QString same_file_problem(const QString& role, const QString& name, const QString& other_role,
                          const QString& other_name);

// The two output files of a run: the rankings file (flushed at every line
// end) and the frequencies file (flushed at the end of every generation).
// An empty name means that output is not written. Each is opened as a
// plain `echo x > name` opens it, the kernel deciding who may write
// through the name.
class RunOutputs {
public:
    RunOutputs() = default;
    ~RunOutputs();
    RunOutputs(const RunOutputs&) = delete;
    RunOutputs& operator=(const RunOutputs&) = delete;

    // Opens both named files, or neither: on failure problem names the file
    // and the reason, and no file on disk has been changed. Two outputs that
    // are one file, or an output that is one of the inputs, are refused
    // however they are named (a device such as /dev/null may be shared).
    bool open(const QString& rankings_name, const QString& frequencies_name, QString& problem,
              const std::vector<FileIdentity>& inputs = {});

    void write_ranking_line(const std::vector<double>& values);
    void write_generation_header(int generation);
    // The corpus rows, then the empty line that ends a generation; the
    // generation then reaches the file, so a run that dies keeps it.
    void write_corpus(const std::vector<int>& corpus, int inputs, int outputs);

    // The frequencies file first, then the rankings file. False when a
    // write to either file failed (a full disk, say); problem then names
    // the file and the reason, so a lost output is never taken for a result.
    bool close(QString& problem);

private:
    OutputStream rankings;
    OutputStream frequencies;
    QString rankings_name;
    QString frequencies_name;
};

#endif
