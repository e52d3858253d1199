// Runs that cannot start: one warning box that says why, and nothing on
// disk or on screen changed. Also the names that must work: empty output
// names, names outside Latin-1.

#include "run_files_support.h"

#include <QLCDNumber>
#include <QTableWidget>

#include <cerrno>
#include <cstring>
#include <functional>

namespace {

// Written into the folder's rankings.txt before each bad start and expected back byte for byte,
// which holds only if the configured rankings file is that rankings.txt and the refused run never
// opened it for writing.
const std::string kEarlierRankings = "rankings of an earlier run\n";

// One way to spoil a good set-up, with the fragments the warning must contain; each is matched
// with contains, so the wording around them may change.
struct BadStartCase {
    const char* name;
    std::function<void(Korvelrun&, const ScratchFolder&)> spoil;
    std::vector<QString> said;  // parts of the message
};

class BadStart : public ::testing::TestWithParam<BadStartCase> {};

TEST_P(BadStart, OneBoxAndNothingChanged)
{
    const BadStartCase& c = GetParam();
    ScratchFolder folder;
    WarningBoxRecorder recorder;
    QTableWidget table;
    QLCDNumber counter(5);
    Korvelrun run;
    run.corpusTable = &table;
    run.generationsLCDNumber = &counter;
    // true selects the evolution set-up, whose good run shows both the table and the counter, so
    // the visibility checks below are not met for nothing.
    configure_small_experiment(run, folder, true);
    // The names are taken before the spoiling, so cases that point an output into a missing folder
    // are still checked at the original paths: old rankings kept, no frequencies file made.
    const QString rankings = run.con_outputfile;
    const QString frequencies = run.gen_outputfile;
    folder.write("rankings.txt", kEarlierRankings);
    c.spoil(run, folder);

    run.run();

    const auto& boxes = WarningBoxRecorder::boxes();
    // Exactly one box: the run stops at the first problem instead of going on to report more.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Warning");
    for (const QString& part : c.said)
        EXPECT_TRUE(boxes[0].text.contains(part)) << boxes[0].text.toStdString();
    // The box must come after the wait cursor is taken away, and no cursor may be left on the
    // stack.
    EXPECT_FALSE(boxes[0].underOverrideCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(read_bytes(rankings), kEarlierRankings);
    EXPECT_FALSE(QFile::exists(frequencies));
    // Neither window shown: every failing check comes before the windows are set up.
    EXPECT_FALSE(table.isVisible());
    EXPECT_FALSE(counter.isVisible());
}

QString quoted(const ScratchFolder& folder, const char* name)
{
    return '"' + folder.path(name) + '"';
}

// The C library's own text for a missing file, in the local 8-bit encoding, so the expected
// message follows the system's wording and language.
const QString kNoSuchFile = QString::fromLocal8Bit(std::strerror(ENOENT));

const BadStartCase kBadStarts[] = {
    {"gen_file_missing",
     [](Korvelrun& run, const ScratchFolder& folder) { run.genfile = folder.path("none.txt"); },
     {"GEN file", kNoSuchFile}},
    {"star_file_missing",
     [](Korvelrun& run, const ScratchFolder& folder) { run.starfile = folder.path("none.txt"); },
     {"star file", kNoSuchFile}},
    {"gen_file_short",
     [](Korvelrun& run, const ScratchFolder& folder) {
         // The % line and the empty line hold no data, leaving one data line where the set-up's
         // two inputs need two.
         run.genfile = folder.write("short.txt", "% two inputs\n10 0\n\n");
     },
     {"GEN file", "only 1 of the 2 data lines"}},
    {"star_file_short",
     [](Korvelrun& run, const ScratchFolder& folder) {
         // Two constraint blocks of two data lines each need four; the second block brings only
         // one.
         run.starfile = folder.write("short.txt", "% C0\n0 1\n0 0\n\n% C1\n1 0\n");
     },
     {"star file", "only 3 of the 4 data lines"}},
    {"gen_line_without_value",
     [](Korvelrun& run, const ScratchFolder& folder) {
         run.genfile = folder.write("blank.txt", "10 0\n  % nothing\n");
     },
     {"GEN file", "Line 2 ", "no value"}},
    {"no_inputs_with_observations", [](Korvelrun& run, const ScratchFolder&) { run.NInputs = 0; },
     {"The number of inputs is 0", "at least 1"}},
    {"no_outputs_with_observations",
     [](Korvelrun& run, const ScratchFolder&) { run.NOutputs = 0; }, {"The number of outputs is 0", "at least 1"}},
    {"no_step_size_when_learning",
     [](Korvelrun& run, const ScratchFolder&) {
         run.evolution = false;
         run.StepSize = 0;
     },
     {"The step size is 0", "at least 1"}},
    {"no_classes_with_bidirectional_learning",
     [](Korvelrun& run, const ScratchFolder&) {
         run.bi_learn = true;
         run.NEquivalenceClasses = 0;
     },
     {"The number of equivalence classes is 0", "at least 1"}},
    {"gen_file_without_tokens",
     [](Korvelrun& run, const ScratchFolder& folder) {
         // No count is above zero, so there is no token to draw; the blank in the file name checks
         // that the message carries the name whole.
         run.genfile = folder.write("empty corpus.txt", "0 0\n-1 0\n");
     },
     {"GEN file", "empty corpus.txt", "holds no token"}},
    {"rankings_folder_missing",
     [](Korvelrun& run, const ScratchFolder& folder) {
         // "gone" is never created, so opening fails with the system's no-such-file error.
         run.con_outputfile = folder.path("gone/rankings.txt");
     },
     {"rankings file", kNoSuchFile}},
    {"frequencies_folder_missing",
     [](Korvelrun& run, const ScratchFolder& folder) {
         run.gen_outputfile = folder.path("gone/frequencies.txt");
     },
     {"frequencies file", kNoSuchFile}},
};

INSTANTIATE_TEST_SUITE_P(Cases, BadStart, ::testing::ValuesIn(kBadStarts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BadStartMessage, NamesTheFile)
{
    ScratchFolder folder;
    WarningBoxRecorder recorder;
    Korvelrun run;
    configure_small_experiment(run, folder, false);
    run.starfile = folder.path("none.txt");
    run.run();
    ASSERT_EQ(WarningBoxRecorder::boxes().size(), 1u);
    // The whole path must appear between double quotes, not only the bare file name.
    EXPECT_TRUE(WarningBoxRecorder::boxes()[0].text.contains(quoted(folder, "none.txt")));
}

// Nothing is drawn without observations, so a corpus without tokens is
// still produced, and kept.
TEST(RunInputs, AGenFileWithoutTokensRunsWhenNothingIsObserved)
{
    ScratchFolder folder;
    WarningBoxRecorder recorder;
    Korvelrun run;
    configure_small_experiment(run, folder, false);
    run.genfile = folder.write("gen.txt", "0 0\n");
    run.NObservations = 0;
    run.run();
    EXPECT_TRUE(WarningBoxRecorder::boxes().empty());
    // One line of the two tab-ended counts, then the empty line that closes the corpus.
    EXPECT_EQ(read_bytes(run.gen_outputfile), "0\t0\t\n\n");
}

// A full disk must not pass for a finished run: the box names the file
// that lost its lines.
TEST(RunWrites, AFailedWriteIsReportedAfterTheRun)
{
    // /dev/full opens without complaint but fails every write, so the failure only shows once the
    // run is writing.
    if (!QFile::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full on this system";
    struct Case {
        const char* rankings;
        const char* frequencies;
        const char* said;
    };
    // Each case leaves the other output name empty, which writes nothing, so the box can only be
    // about /dev/full.
    const Case cases[] = {
        {"/dev/full", "", "Cannot write the rankings file \"/dev/full\""},
        {"", "/dev/full", "Cannot write the frequencies file \"/dev/full\""},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        WarningBoxRecorder recorder;
        Korvelrun run;
        configure_small_experiment(run, folder, false);
        run.con_outputfile = c.rankings;
        run.gen_outputfile = c.frequencies;
        run.run();
        const auto& boxes = WarningBoxRecorder::boxes();
        ASSERT_EQ(boxes.size(), 1u) << c.said;
        EXPECT_TRUE(boxes[0].text.contains(c.said)) << boxes[0].text.toStdString();
        EXPECT_FALSE(boxes[0].underOverrideCursor);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST(RunNames, EmptyOutputNamesWriteNothing)
{
    ScratchFolder folder;
    WarningBoxRecorder recorder;
    QTableWidget table;
    Korvelrun run;
    run.corpusTable = &table;
    configure_small_experiment(run, folder, false);
    run.con_outputfile.clear();
    run.gen_outputfile.clear();
    run.run();
    EXPECT_TRUE(WarningBoxRecorder::boxes().empty());
    // Only the two inputs the set-up wrote remain, so no output file was made under any name.
    EXPECT_EQ(QDir(folder.path(".")).entryList(QDir::Files), (QStringList{"gen.txt", "star.txt"}));
    // The table is still filled: the run went through despite having nowhere to write.
    EXPECT_EQ(table.item(0, 0)->text(), "  10 ");
}

TEST(RunNames, NamesOutsideLatin1OpenTheFilesTheyName)
{
    ScratchFolder folder;
    WarningBoxRecorder recorder;
    Korvelrun run;
    configure_small_experiment(run, folder, false);
    const QString gen = folder.path(QStringLiteral("корпус-γ.txt"));
    const QString star = folder.path(QStringLiteral("звёзды.txt"));
    // The inputs are moved to the new names, so the run can only succeed by opening exactly those
    // paths.
    QFile::rename(run.genfile, gen);
    QFile::rename(run.starfile, star);
    run.genfile = gen;
    run.starfile = star;
    run.con_outputfile = folder.path(QStringLiteral("ранги.txt"));
    run.gen_outputfile = folder.path(QStringLiteral("частоты.txt"));
    run.run();
    EXPECT_TRUE(WarningBoxRecorder::boxes().empty());
    EXPECT_EQ(read_bytes(run.con_outputfile), kLearningRankings);
    EXPECT_EQ(read_bytes(run.gen_outputfile), kLearningFrequencies);
    EXPECT_TRUE(QFile::exists(run.con_outputfile));
}

TEST(RunLocale, FilesKeepAFullStopUnderAGermanLocale)
{
    NumericLocale german("de_DE.UTF-8");
    // The test is skipped when the locale could not be set.
    if (!german.active)
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
    ScratchFolder folder;
    WarningBoxRecorder recorder;
    Korvelrun run;
    configure_small_experiment(run, folder, false);
    run.run();
    // The same bytes as under the default locale: the German decimal comma must not reach the
    // files.
    EXPECT_EQ(read_bytes(run.con_outputfile), kLearningRankings);
    EXPECT_EQ(read_bytes(run.gen_outputfile), kLearningFrequencies);
}

} // namespace
