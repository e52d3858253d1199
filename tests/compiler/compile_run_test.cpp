/*
 * Runs the QuorrinRun compiler end to end on scripts written into a temporary folder and checks
 * the star file it leaves byte for byte, together with the warning boxes it shows. For each test
 * the fixture swaps QuorrinRun::warningBox for a recorder and restores it afterwards, so boxes are
 * collected instead of shown. compile builds a fresh compiler for each call from the counts and
 * file names. Cases cover the script's syntax and encodings, files that cannot be read or written,
 * a star file that is the script, the new file's mode and nesting depth.
 */
#include "compiler/quorrinrun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

struct Box {
    QString caption;
    QString text;
};

// Every box shown since it was last cleared, in order; cleared in SetUp and again before each
// case, so a count belongs to one compile.
std::vector<Box> shownBoxes;

void recordBox(const QString& caption, const QString& text)
{
    shownBoxes.push_back({ caption, text });
}

const QString tooMany = QStringLiteral("Scriptfile contains too many constraints!");

class CompileRun : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        shownBoxes.clear();
        // Saved so that TearDown can put back whatever hook was set, keeping the recorder from
        // outliving the fixture.
        savedBox = QuorrinRun::warningBox;
        QuorrinRun::warningBox = &recordBox;
    }

    void TearDown() override { QuorrinRun::warningBox = savedBox; }

    QString path(const QString& name) const { return dir.filePath(name); }

    static void writeFile(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    static QByteArray readFile(const QString& file)
    {
        QFile f(file);
        // A missing file reads as this marker, which no expected star file equals, so a star file
        // that was never written fails even where an empty one is expected.
        if (!f.open(QIODevice::ReadOnly))
            return "<missing>";
        return f.readAll();
    }

    static void compile(int inputs, int outputs, int constraints, const QString& script, const QString& star)
    {
        // A new compiler for each call, so no state carries from one case into the next.
        QuorrinRun compiler;
        compiler.NInputs = inputs;
        compiler.NOutputs = outputs;
        compiler.NConstraints = constraints;
        compiler.scriptfile = script;
        compiler.starfile = star;
        compiler.run();
    }

    QTemporaryDir dir;
    void (*savedBox)(const QString&, const QString&) = nullptr;
};

struct ScriptCase {
    const char* name;
    QByteArray script;
    int inputs;
    int outputs;
    int constraints;
    QByteArray star;
    // How many boxes the case expects; every one of them must be the too-many-constraints warning.
    int tooManyBoxes;
};

// Expected for the worked example with 2 inputs and 3 outputs, numbered from 1. The two Max lines
// share one block: o>1 adds 1 for outputs 2 and 3, and o>2 (no count, so 1) adds 1 for output 3,
// giving 0 1 2 in both rows. Dep gives input 1 a 1 for outputs 2 and 3, and input 2 a 1 for
// outputs 1 and 3. Each block is a % line, one tab-ended row per input and two empty lines.
const QByteArray workedStar = "% Max\n0\t1\t2\t\n0\t1\t2\t\n\n\n% Dep\n0\t1\t1\t\n1\t0\t1\t\n\n\n";

TEST_F(CompileRun, ScriptsGiveTheirStarFilesByteForByte)
{
    // Two cases traced. With room for one block, A's first line gives 0 1 1, and both the B line
    // and A's later line with count 5 are dropped with a box each. With room for three blocks,
    // B:o==1;2 fills the first block with 2 0, and the other two are headed by their numbers and
    // hold zeros.
    const std::vector<ScriptCase> cases = {
        { "worked example", "Max:o>1;1\nDep:(i==1 & o!=1) | (i==2 & o!=2);1\nMax:o>2\n", 2, 3, 2, workedStar, 0 },
        { "carriage returns, blank lines, no final line feed",
          "Max:o>1;1\r\n\r\n  \r\nDep:(i==1 & o!=1) | (i==2 & o!=2);1\r\nMax:o>2", 2, 3, 2, workedStar, 0 },
        { "too many constraints", "A:o>1;1\nB:o>2;1\nA:o>2;5\n", 1, 3, 1, "% A\n0\t1\t1\t\n\n\n", 2 },
        { "no constraints at all", "A:o>1\nB:o>1\n", 1, 1, 0, "", 2 },
        { "fewer constraints than blocks", "B:o==1;2\n", 1, 2, 3, "% B\n2\t0\t\n\n\n% 2\n0\t0\t\n\n\n% 3\n0\t0\t\n\n\n",
          0 },
        { "names differ in case and blanks", "Max:o==1\nmax:o==1\nMax :o==1\nMax:o==1;4\n", 1, 1, 3,
          "% Max\n5\t\n\n\n% max\n1\t\n\n\n% Max \n1\t\n\n\n", 0 },
        { "only the first line keeps leading blanks", "  Max:o>1\n  Max:o>1\n", 1, 2, 2,
          "%   Max\n0\t1\t\n\n\n% Max\n0\t1\t\n\n\n", 0 },
        { "a first line of blanks is a clause", "   \nA:o>0\n", 1, 1, 2, "%    \n0\t\n\n\n% A\n1\t\n\n\n", 0 },
        { "an empty first line is skipped", "\nA:o>0\n", 1, 1, 1, "% A\n1\t\n\n\n", 0 },
        { "an empty name is headed by its number", "B:o>5\n:o>1;2\n", 1, 2, 2, "% B\n0\t0\t\n\n\n% 2\n0\t2\t\n\n\n", 0 },
        { "no colon: the whole line names it", "o>1;2\n", 1, 2, 1, "% o>1;2\n0\t2\t\n\n\n", 0 },
        { "a comment line takes a number", "% note\nA:o>0\n", 1, 1, 1, "% % note\n0\t\n\n\n", 1 },
        { "a semicolon before the colon", "A;2:o>1\n", 1, 2, 1, "% A;2\n0\t1\t\n\n\n", 0 },
        { "no semicolon with a colon counts 1", "A:o>1\n", 1, 2, 1, "% A\n0\t1\t\n\n\n", 0 },
        { "no semicolon, no colon: the line is the condition", "o>1\n", 1, 2, 1, "% o>1\n0\t1\t\n\n\n", 0 },
        { "a line that reads as a number never holds", "5\n", 1, 2, 1, "% 5\n0\t0\t\n\n\n", 0 },
        { "counts that read as 1", "A:o>1;\nA:o>1;0\nA:o>1;-5\nA:o>1;2x\nA:o>1;2;3\nA:o>1;99999999999\n", 1, 2, 1,
          "% A\n0\t6\t\n\n\n", 0 },
        { "counts with a blank or a plus", "A:o>1; 3\nA:o>1;+3\n", 1, 2, 1, "% A\n0\t6\t\n\n\n", 0 },
        // Arabic-Indic three counts 3; a digit outside the Basic Multilingual
        // Plane is no digit, so its count is 1.
        { "counts in digits of other scripts", "A:o>0;\xD9\xA3\nA:o>0;\xF0\x9D\x9F\x90\n", 1, 1, 1,
          "% A\n4\t\n\n\n", 0 },
        { "sums stop at the largest count", "A:o>0;2147483647\nA:o>0;1\nA:o>0;2147483000\n", 1, 1, 1,
          "% A\n2147483647\t\n\n\n", 0 },
        { "names outside Latin-1", "\xC5\x9C\xE2\x80\x94\xE5\x90\x8D:o>0\n", 1, 1, 1,
          "% \xC5\x9C\xE2\x80\x94\xE5\x90\x8D\n1\t\n\n\n", 0 },
        // Headers are UTF-8 whatever the script's encoding: the same names
        // saved in UTF-8 give the same star file.
        { "a script saved in Latin-1", "Caf\xE9:o>0\nCaf\xE8:o>1;2\r\nCaf\xE9:o>1\n", 1, 2, 2,
          "% Caf\xC3\xA9\n1\t2\t\n\n\n% Caf\xC3\xA8\n0\t2\t\n\n\n", 0 },
        { "Latin-1 and UTF-8 lines in one script", "Caf\xC3\xA9:o>0\nCaf\xE9:o>1\n", 1, 2, 1,
          "% Caf\xC3\xA9\n1\t2\t\n\n\n", 0 },
        { "no inputs", "A:o>0\n", 0, 3, 1, "% A\n\n\n", 0 },
        { "no outputs", "A:o>0\n", 2, 0, 1, "% A\n\n\n\n\n", 0 },
        { "an empty script", "", 1, 1, 1, "% 1\n0\t\n\n\n", 0 },
        { "a script saved in UTF-16", QByteArray("\xFF\xFE" "A\0:\0o\0>\0" "0\0;\0" "3\0\n\0", 18), 1, 1, 1,
          "% A\n3\t\n\n\n", 0 },
    };
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.name);
        shownBoxes.clear();
        writeFile(path("script"), c.script);
        // The star file first holds other text, so every expectation, the empty one included,
        // shows the file was rewritten.
        writeFile(path("star"), "old star file");
        compile(c.inputs, c.outputs, c.constraints, path("script"), path("star"));
        EXPECT_EQ(readFile(path("star")), c.star);
        ASSERT_EQ(int(shownBoxes.size()), c.tooManyBoxes);
        for (const Box& box : shownBoxes) {
            EXPECT_EQ(box.caption, "Warning");
            EXPECT_EQ(box.text, tooMany);
        }
    }
}

TEST_F(CompileRun, AStarFileThatIsTheScriptIsRefused)
{
    // Also through a link or another spelling of the same path: what counts
    // is the file on disk, which compiling would replace.
    const QByteArray script = "Max:o>1;1\nDep:(i==1 & o!=1) | (i==2 & o!=2);1\nMax:o>2\n";
    writeFile(path("both"), script);
    // sub must exist, since sub/.. resolves only through a real folder.
    QDir(dir.path()).mkdir("sub");
    ASSERT_TRUE(QFile::link(path("both"), path("link")));
    // The script's own path, a symbolic link to it, and a path down into sub and back up: all
    // three name one file.
    const std::vector<QString> stars = { path("both"), path("link"), path("sub/../both") };
    for (const QString& star : stars) {
        SCOPED_TRACE(star.toStdString());
        shownBoxes.clear();
        compile(2, 3, 2, path("both"), star);
        // The script is unchanged, so nothing was written through any of the three names.
        EXPECT_EQ(readFile(path("both")), script);
        ASSERT_EQ(shownBoxes.size(), 1u);
        EXPECT_TRUE(shownBoxes[0].text.contains("starfile \"" + star + "\"")) << shownBoxes[0].text.toStdString();
        EXPECT_TRUE(shownBoxes[0].text.contains("scriptfile \"" + path("both") + "\""));
    }
}

TEST_F(CompileRun, FileNamesOutsideLatin1ReachTheirOwnFiles)
{
    // A name squeezed through Latin-1 would turn into question marks and
    // read or write some other file.
    const QString script = path(QString::fromUtf16(u"\u540D\u015C.script"));
    const QString star = path(QString::fromUtf16(u"\u540D\u015C.star"));
    writeFile(script, "A:o>0\n");
    writeFile(path("??.script"), "B:o>0\n");
    compile(1, 1, 1, script, star);
    EXPECT_EQ(readFile(star), "% A\n1\t\n\n\n");
    EXPECT_FALSE(QFile::exists(path("??.star")));
    EXPECT_TRUE(shownBoxes.empty());
}

TEST_F(CompileRun, AScriptThatCannotBeOpenedLeavesTheStarFileAlone)
{
    QDir(dir.path()).mkdir("folder");
    writeFile(path("locked"), "A:o>0\n");
    // No permission bits at all, so opening fails unless the user bypasses permission checks.
    QFile::setPermissions(path("locked"), QFileDevice::Permissions());
    const bool lockedIsReadable = QFile(path("locked")).open(QIODevice::ReadOnly); // root reads it anyway

    struct Unopenable {
        const char* name;
        QString script;
        const char* reason;
    };
    const std::vector<Unopenable> cases = {
        { "missing", path("missing"), "No such file" },
        { "empty name", QString(), "No scriptfile is named" },
        { "a folder", path("folder"), "is a folder, not a file" },
        { "unreadable", path("locked"), "Permission denied" },
    };
    for (const Unopenable& c : cases) {
        // Where the locked file opened anyway, no refusal can be shown, so that case is skipped.
        if (c.script == path("locked") && lockedIsReadable)
            continue;
        SCOPED_TRACE(c.name);
        shownBoxes.clear();
        // A known star file before each case, compared afterwards to show that the failed compile
        // left it as it was.
        writeFile(path("star"), "% kept\n1\t\n\n\n");
        compile(1, 1, 1, c.script, path("star"));
        EXPECT_EQ(readFile(path("star")), "% kept\n1\t\n\n\n");
        ASSERT_EQ(shownBoxes.size(), 1u);
        EXPECT_EQ(shownBoxes[0].caption, "Warning");
        // An empty name has no path to quote, so only the reason is looked for.
        if (!c.script.isEmpty()) {
            EXPECT_TRUE(shownBoxes[0].text.contains("\"" + c.script + "\"")) << shownBoxes[0].text.toStdString();
        }
        EXPECT_TRUE(shownBoxes[0].text.contains(c.reason, Qt::CaseInsensitive)) << shownBoxes[0].text.toStdString();
    }
}

TEST_F(CompileRun, AScriptThatNoTextFileCouldBeLeavesTheStarFileAlone)
{
    struct Refused {
        const char* name;
        QByteArray script;
        const char* box;
    };
    const std::vector<Refused> cases = {
        { "a NUL in a name", QByteArray("B:o>0\nA\0x:o==1\n", 15), "is not a text file: line 2 holds a NUL byte." },
        { "a line over 1 MiB", "B:o>0\n\nA:o>0;" + QByteArray(1 << 20, '1') + "\n",
          "Line 3 of the scriptfile \"%1\" is longer than 1 MiB" },
        // Read on, the count 3 would lose its second byte and count 1.
        { "UTF-16 cut inside its last character", QByteArray("\xFF\xFE" "A\0:\0o\0>\0" "0\0;\0" "3", 15),
          "is cut off: it ends with part of a UTF-16 character." },
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        shownBoxes.clear();
        writeFile(path("script"), c.script);
        writeFile(path("star"), "% kept\n1\t\n\n\n");
        compile(1, 1, 1, path("script"), path("star"));
        EXPECT_EQ(readFile(path("star")), "% kept\n1\t\n\n\n");
        ASSERT_EQ(shownBoxes.size(), 1u);
        EXPECT_EQ(shownBoxes[0].caption, "Warning");
        EXPECT_TRUE(shownBoxes[0].text.contains("scriptfile \"" + path("script") + "\""))
            << shownBoxes[0].text.toStdString();
        // %1 in the expected sentence is replaced by the script's path before the sentence is
        // searched for.
        EXPECT_TRUE(shownBoxes[0].text.contains(QString::fromLatin1(c.box).replace("%1", path("script"))))
            << shownBoxes[0].text.toStdString();
    }
}

TEST_F(CompileRun, AStarFileThatCannotBeWrittenIsReported)
{
    QDir(dir.path()).mkdir("folder");
    // A path whose folders do not exist, a folder, and no name: none of them can be written as a
    // file.
    const std::vector<QString> stars = { path("no/such/folder/star"), path("folder"), QString() };
    for (const QString& star : stars) {
        SCOPED_TRACE(star.toStdString());
        shownBoxes.clear();
        writeFile(path("script"), "A:o>0\n");
        compile(1, 1, 1, path("script"), star);
        // The script stays as written, whatever happened to the star file.
        EXPECT_EQ(readFile(path("script")), "A:o>0\n");
        ASSERT_EQ(shownBoxes.size(), 1u);
        EXPECT_EQ(shownBoxes[0].caption, "Warning");
        EXPECT_TRUE(shownBoxes[0].text.contains("starfile \"" + star + "\"")) << shownBoxes[0].text.toStdString();
    }
}

TEST_F(CompileRun, ANewStarFileIsWritableByTheGroup)
{
    // With the mask cleared, the new file gets exactly the mode the compiler asks for, so 0664
    // shows that group write was asked for. The mask is put back before any assertion could end
    // the test.
    const mode_t saved = ::umask(0);
    writeFile(path("script"), "A:o>0\n");
    compile(1, 1, 1, path("script"), path("new star"));
    ::umask(saved);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path("new star")).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0664u);
}

TEST_F(CompileRun, ATooDeeplyNestedClauseIsSkippedWithItsLineNamed)
{
    // One level past MaxNestingLevels for B, and exactly that many for C, which still compiles.
    const int levels = QuorrinRun::MaxNestingLevels + 1;
    const QByteArray deep = QByteArray(levels, '(') + "o>0" + QByteArray(levels, ')');
    const QByteArray deepest = QByteArray(levels - 1, '(') + "o>0" + QByteArray(levels - 1, ')');
    writeFile(path("script"), "A:o>0\n\nB:" + deep + ";3\n  C:" + deepest + "\n");
    compile(1, 1, 3, path("script"), path("star"));
    EXPECT_EQ(readFile(path("star")), "% A\n1\t\n\n\n% B\n0\t\n\n\n% C\n1\t\n\n\n");
    ASSERT_EQ(shownBoxes.size(), 1u);
    EXPECT_EQ(shownBoxes[0].caption, "Warning");
    EXPECT_TRUE(shownBoxes[0].text.startsWith("Line 3 of the scriptfile \"" + path("script") + "\""))
        << shownBoxes[0].text.toStdString();
}

} // namespace
