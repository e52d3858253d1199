// Makes one write the way the program makes it, for tests that run it as
// another user: "star SCRIPT STAR" compiles the script into the star
// file, "settings NAME" writes a settings file, "outputs RANKINGS
// FREQUENCIES" writes both outputs of a short run (an empty name writes
// none). Exits 0 when written without a box, 1 when a box was shown (its
// text goes to stderr). Like the program, it starts by making a write past
// the file-size limit fail rather than kill it.

#include "common/file_size_limit.h"
#include "compiler/quorrinrun.h"
#include "dialog/settings_file.h"
#include "engine/run_outputs.h"

#include <cstdio>
#include <cstring>

namespace {

int boxes = 0;

void print_box(const QString&, const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    ++boxes;
}

void write_outputs(const QString& rankings, const QString& frequencies)
{
    RunOutputs outputs;
    QString problem;
    if (!outputs.open(rankings, frequencies, problem)) {
        print_box(QString(), problem);
        return;
    }
    for (int generation = 1; generation <= 5; ++generation) {
        outputs.write_generation_header(generation);
        outputs.write_ranking_line({1.5, 2.5});
        outputs.write_corpus({7, 3}, 1, 2);
    }
    if (!outputs.close(problem))
        print_box(QString(), problem);
}

} // namespace

int main(int argc, char** argv)
{
    fail_writes_past_file_size_limit();
    if (argc == 4 && std::strcmp(argv[1], "star") == 0) {
        QuorrinRun::warningBox = print_box;
        QuorrinRun compiler;
        compiler.NInputs = 20;
        compiler.NOutputs = 1;
        compiler.NConstraints = 1;
        compiler.scriptfile = QString::fromLocal8Bit(argv[2]);
        compiler.starfile = QString::fromLocal8Bit(argv[3]);
        compiler.run();
    } else if (argc == 3 && std::strcmp(argv[1], "settings") == 0) {
        QString problem;
        if (!write_settings_file(QString::fromLocal8Bit(argv[2]),
                                 {{"[a]", "new"}, {"[b]", "new"}, {"[c]", "new"}, {"[d]", "new"}, {"[e]", "new"},
                                  {"[f]", "new"}},
                                 &problem))
            print_box(QString(), problem.isEmpty() ? QStringLiteral("not saved") : problem);
    } else if (argc == 4 && std::strcmp(argv[1], "outputs") == 0) {
        write_outputs(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    } else {
        std::fprintf(stderr, "usage: %s star SCRIPT STAR | settings NAME | outputs RANKINGS FREQUENCIES\n",
                     argv[0]);
        return 2;
    }
    return boxes == 0 ? 0 : 1;
}
