// Makes one save the way the program makes it, for tests that run it as
// another user: "star SCRIPT STAR" compiles the script into the star
// file, "settings NAME" writes a settings file. Exits 0 when saved
// without a box, 1 when a box was shown (its text goes to stderr).

#include "compiler/quorrinrun.h"
#include "dialog/settings_file.h"

#include <cstdio>
#include <cstring>

namespace {

int boxes = 0;

void print_box(const QString&, const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    ++boxes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "star") == 0) {
        QuorrinRun::warningBox = print_box;
        QuorrinRun compiler;
        compiler.NInputs = 1;
        compiler.NOutputs = 1;
        compiler.NConstraints = 1;
        compiler.scriptfile = QString::fromLocal8Bit(argv[2]);
        compiler.starfile = QString::fromLocal8Bit(argv[3]);
        compiler.run();
    } else if (argc == 3 && std::strcmp(argv[1], "settings") == 0) {
        QString problem;
        if (!write_settings_file(QString::fromLocal8Bit(argv[2]), {{"[a]", "new"}}, &problem))
            print_box(QString(), problem.isEmpty() ? QStringLiteral("not saved") : problem);
    } else {
        std::fprintf(stderr, "usage: %s star SCRIPT STAR | settings NAME\n", argv[0]);
        return 2;
    }
    return boxes == 0 ? 0 : 1;
}
