// A whole compilation of an arbitrary script, with sizes chosen by the input.
// A compilation that reports no failure must leave a well-formed star file
// of non-negative counts, and where the literal procedure is quick enough,
// the very bytes it gives; one that reports a failure must leave the star
// file's old bytes in place, and only a script that no text file could be
// is refused; the script itself is never changed (unless it is also the
// star file).

#include "compiler/quorrinrun.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/reference_compiler.h"

#include <QFile>
#include <QByteArrayView>
#include <cstdio>
#include <cstdlib>

namespace {

QStringList boxes;

// The literal procedure searches a whole condition again at every level of
// it, for every pair: pairs times the script's length squared bounds its
// work, and above this limit it is left out to keep the fuzzer fast.
const qint64 kLiteralWorkLimit = 2000000;

void record_box(const QString&, const QString& text)
{
    boxes.append(text);
}

QByteArray read_file(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

[[noreturn]] void fail(const char* what, const QByteArray& star)
{
    std::fprintf(stderr, "%s\n--- star file ---\n%s\n", what, star.left(2000).constData());
    std::abort();
}

// Checks the star file line by line: per constraint a "% " header, one line
// per input of tab-ended counts that are never negative, and two empty lines.
void check_star_file(const QByteArray& star, int inputs, int outputs, int constraints)
{
    if (!star.isEmpty() && !star.endsWith('\n'))
        fail("the star file does not end with a line end", star);
    const qsizetype block = qsizetype(inputs) + 3;
    qsizetype line_number = 0;
    for (qsizetype start = 0; start < star.size(); ++line_number) {
        const qsizetype end = star.indexOf('\n', start);
        const QByteArrayView line(star.constData() + start, end - start);
        start = end + 1;
        const qsizetype place = line_number % block;
        if (place == 0) {
            if (!line.startsWith("% "))
                fail("a block does not start with its header", star);
        } else if (place > inputs) {
            if (!line.isEmpty())
                fail("a block does not end with two empty lines", star);
        } else {
            // Digits, each count ended by a tab; no sign, since a count
            // never falls below zero.
            qsizetype tabs = 0;
            bool digits = false;
            for (char c : line) {
                if (c == '\t') {
                    if (!digits)
                        fail("a count is empty", star);
                    ++tabs;
                    digits = false;
                } else if (c >= '0' && c <= '9') {
                    digits = true;
                } else {
                    fail("a count is negative or no number", star);
                }
            }
            if (tabs != outputs || digits)
                fail("a data line does not hold one tab-ended count per output", star);
        }
    }
    if (line_number != qsizetype(constraints) * block)
        fail("the star file has the wrong number of lines", star);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    korvel_fuzz::start_application();
    QuorrinRun::warningBox = record_box;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    korvel_fuzz::ByteSource bytes(data, size);
    QuorrinRun compiler;
    compiler.NInputs = bytes.take_size();
    compiler.NOutputs = bytes.take_size();
    compiler.NConstraints = bytes.take_below(100);
    const bool star_is_script = bytes.take_below(8) == 0;
    const QByteArray script = bytes.rest();

    compiler.scriptfile = korvel_fuzz::scratch_file("script.txt");
    compiler.starfile = star_is_script ? compiler.scriptfile : korvel_fuzz::scratch_file("star.txt");
    korvel_fuzz::write_file(compiler.scriptfile, script);
    const QByteArray old_star = "old star file\n";
    if (!star_is_script)
        korvel_fuzz::write_file(compiler.starfile, old_star);

    boxes.clear();
    compiler.run();

    // A refused compilation says why in a box of its own; the other boxes
    // skip single clauses.
    bool failed = false;
    for (const QString& text : boxes)
        failed = failed || text.startsWith(QLatin1String("Cannot")) || text.startsWith(QLatin1String("The ")) ||
                 text.contains(QLatin1String("is longer than 1 MiB"));
    if (star_is_script && !failed)
        fail("a star file named like its script was not refused", read_file(compiler.starfile));
    if (!star_is_script && failed != reference_compiler::refused(script))
        fail(failed ? "a script that the literal procedure reads was refused"
                    : "a script with a NUL, a line over 1 MiB or a cut last character was compiled",
             read_file(compiler.starfile));
    const QByteArray star = read_file(compiler.starfile);
    if (failed) {
        if (star != (star_is_script ? script : old_star))
            fail("a failed compilation changed the star file", star);
    } else {
        check_star_file(star, compiler.NInputs, compiler.NOutputs, compiler.NConstraints);
        // The literal procedure decides every condition afresh for every pair.
        const qint64 pairs = qint64(compiler.NInputs) * compiler.NOutputs;
        const qint64 work = pairs * script.size() * script.size();
        if (work <= kLiteralWorkLimit &&
            star != reference_compiler::star_file(script, compiler.NInputs, compiler.NOutputs,
                                                  compiler.NConstraints))
            fail("the star file differs from the literal procedure's", star);
    }
    if (!star_is_script && read_file(compiler.scriptfile) != script)
        fail("the compilation changed its script", star);
    return 0;
}
