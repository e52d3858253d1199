// The rankings file and the frequencies file: their bytes, when they reach
// the disk, and what opening them may and may not do to files already there.

#include "run_files_support.h"

#include "engine/run_outputs.h"

#include <QDir>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>

#include <sys/stat.h>

namespace {

// Each case pairs a value with the exact text it must print as; 123.45678 keeps six significant
// digits as "123.457", and 999999.5 rounds up to 1.00000e6, whose exponent 6 pushes it into
// exponent form as "1e+06".
struct FormatCase {
    double value;
    const char* text;
};

class RankingValueFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(RankingValueFormat, SixSignificantDigitsInGeneralNotation)
{
    EXPECT_EQ(format_ranking_value(GetParam().value), GetParam().text);
}

// The cases sit on both sides of the points where general notation switches: an exponent below -4
// or of 6 and above gives exponent form, so 0.0001 stays "0.0001" while 0.00001 becomes "1e-05",
// and 100000 stays whole.
INSTANTIATE_TEST_SUITE_P(
    Values, RankingValueFormat,
    ::testing::Values(FormatCase{0, "0"}, FormatCase{0.25, "0.25"}, FormatCase{2.5, "2.5"},
                      FormatCase{123.45678, "123.457"}, FormatCase{1e6, "1e+06"},
                      FormatCase{0.00001, "1e-05"}, FormatCase{0.0001, "0.0001"},
                      FormatCase{-2.5, "-2.5"}, FormatCase{100000, "100000"},
                      FormatCase{999999.5, "1e+06"}, FormatCase{-0.000123456789, "-0.000123457"},
                      FormatCase{1.5e-7, "1.5e-07"}, FormatCase{1e100, "1e+100"},
                      FormatCase{-0.0, "-0"}));

TEST(RankingValueFormatAgreement, MatchesPrintfGeneralNotationInTheCLocale)
{
    // Puts the C locale in force so that snprintf's own output uses a full stop, which is what
    // format_ranking_value gives under any locale, as FullStopUnderACommaLocale checks.
    NumericLocale c("C");
    std::vector<double> values = {std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::max()};
    // Mantissas near every rounding boundary, over the exponents where the
    // notation switches.
    for (int exponent = -9; exponent <= 9; ++exponent)
        for (double mantissa : {1.0, 9.999995, 9.9999949, 1.0000005, 5.5555555, 1.2345649})
            for (double sign : {1.0, -1.0})
                values.push_back(sign * mantissa * std::pow(10.0, exponent));
    // A 64-bit xorshift generator with a fixed seed, so every run checks the same 20000 values.
    std::uint64_t state = 88172645463325252ull;
    for (int n = 0; n < 20000; ++n) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // Reading the state as signed before scaling gives both signs; at most 2^63 times 1e-15,
        // about 9223 in magnitude, with many digits after the point.
        values.push_back(static_cast<double>(static_cast<std::int64_t>(state)) * 1e-15);
    }
    for (double value : values) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%g", value);
        // ASSERT stops at the first mismatch, so one wrong rounding reports once instead of
        // thousands of times.
        ASSERT_EQ(format_ranking_value(value), expected) << value;
    }
}

// The folder is declared first, so it is built before the two path members whose initialisers call
// it.
class OutputFiles : public ::testing::Test {
protected:
    ScratchFolder folder;
    QString rankings = folder.path("rankings.txt");
    QString frequencies = folder.path("frequencies.txt");
};

// Every value ends with a tab and every line with a newline; with 2 and 3 the six frequencies come
// out as two lines of three, and a blank line closes each generation's corpus.
TEST_F(OutputFiles, BytesOfTwoGenerations)
{
    RunOutputs outputs;
    QString problem;
    ASSERT_TRUE(outputs.open(rankings, frequencies, problem)) << problem.toStdString();
    outputs.write_generation_header(1);
    outputs.write_ranking_line({0, 2.5, -123.45678});
    outputs.write_corpus({7, 3, -1, 0, 12, -1}, 2, 3);
    outputs.write_generation_header(2);
    outputs.write_ranking_line({1e6, 0.00001, 10});
    outputs.write_corpus({8, 2, -1, 1, 11, -1}, 2, 3);
    expect_closed(outputs);
    EXPECT_EQ(read_bytes(rankings), "0\t2.5\t-123.457\t\n1e+06\t1e-05\t10\t\n");
    EXPECT_EQ(read_bytes(frequencies),
              ": 1\n7\t3\t-1\t\n0\t12\t-1\t\n\n: 2\n8\t2\t-1\t\n1\t11\t-1\t\n\n");
}

// A line with no values still ends with a newline, so the file keeps one line for each call.
TEST_F(OutputFiles, NoConstraintsGiveEmptyRankingLines)
{
    RunOutputs outputs;
    QString problem;
    ASSERT_TRUE(outputs.open(rankings, frequencies, problem));
    outputs.write_ranking_line({});
    outputs.write_ranking_line({});
    expect_closed(outputs);
    EXPECT_EQ(read_bytes(rankings), "\n\n");
}

TEST_F(OutputFiles, EachRankingLineReachesTheFileWhenItEnds)
{
    RunOutputs outputs;
    QString problem;
    ASSERT_TRUE(outputs.open(rankings, frequencies, problem));
    outputs.write_ranking_line({1.5, 2});
    // Read while the outputs are still open: the line must already be on disk once it ends, not
    // only at closing.
    EXPECT_EQ(read_bytes(rankings), "1.5\t2\t\n");
    outputs.write_ranking_line({3});
    EXPECT_EQ(read_bytes(rankings), "1.5\t2\t\n3\t\n");
}

// A generation reaches the frequencies file when its corpus is written, and
// the next one's header only with that generation's corpus: the file holds
// whole generations whenever the program may die.
TEST_F(OutputFiles, EachGenerationReachesTheFrequenciesFileWhenItEnds)
{
    RunOutputs outputs;
    QString problem;
    ASSERT_TRUE(outputs.open(rankings, frequencies, problem));
    outputs.write_generation_header(1);
    outputs.write_corpus({7, -1}, 1, 2);
    EXPECT_EQ(read_bytes(frequencies), ": 1\n7\t-1\t\n\n");
    outputs.write_generation_header(2);
    // The header of generation 2 alone must not reach the disk, so a crash here leaves only whole
    // generations.
    EXPECT_EQ(read_bytes(frequencies), ": 1\n7\t-1\t\n\n");
    outputs.write_corpus({6, -1}, 1, 2);
    EXPECT_EQ(read_bytes(frequencies), ": 1\n7\t-1\t\n\n: 2\n6\t-1\t\n\n");
    expect_closed(outputs);
}

TEST_F(OutputFiles, FullStopUnderACommaLocale)
{
    NumericLocale german("de_DE.UTF-8");
    if (!german.active)
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
    char printed[16];
    std::snprintf(printed, sizeof printed, "%g", 0.25);
    // Proves the comma locale really is in force; without it the checks below would pass however
    // the numbers were formatted.
    ASSERT_STREQ(printed, "0,25") << "the comma locale is not in force";

    RunOutputs outputs;
    QString problem;
    ASSERT_TRUE(outputs.open(rankings, frequencies, problem));
    outputs.write_ranking_line({0.25, -1234.5678, 1e-5});
    outputs.write_corpus({1234567, -1}, 1, 2);
    expect_closed(outputs);
    EXPECT_EQ(read_bytes(rankings), "0.25\t-1234.57\t1e-05\t\n");
    // The integer keeps no grouping marks under the German locale either.
    EXPECT_EQ(read_bytes(frequencies), "1234567\t-1\t\n\n");
}

TEST_F(OutputFiles, OpeningEmptiesFilesAlreadyThere)
{
    folder.write("rankings.txt", "old rankings\n");
    // The old texts are longer than the new ones, so any leftover tail after the new bytes would
    // show.
    folder.write("frequencies.txt", "old frequencies, a longer text\n");
    RunOutputs outputs;
    QString problem;
    ASSERT_TRUE(outputs.open(rankings, frequencies, problem));
    outputs.write_ranking_line({1});
    outputs.write_corpus({2}, 1, 1);
    expect_closed(outputs);
    EXPECT_EQ(read_bytes(rankings), "1\t\n");
    EXPECT_EQ(read_bytes(frequencies), "2\t\n\n");
}

TEST_F(OutputFiles, AnEmptyNameWritesNothingAndKeepsTheOtherOutput)
{
    RunOutputs outputs;
    QString problem;
    ASSERT_TRUE(outputs.open(QString(), frequencies, problem));
    outputs.write_ranking_line({1});
    outputs.write_generation_header(1);
    outputs.write_corpus({2}, 1, 1);
    expect_closed(outputs);
    EXPECT_EQ(read_bytes(frequencies), ": 1\n2\t\n\n");
    // Only the frequencies file exists afterwards: an empty rankings name creates no file, and
    // ranking lines written to it go nowhere.
    EXPECT_TRUE(QDir(folder.path(".")).entryList(QDir::Files) == QStringList{"frequencies.txt"});
}

TEST_F(OutputFiles, NewFilesGetTheirPermissionBitsLessTheMask)
{
    // A mask of 0 lets the modes show exactly what the outputs ask for.
    const mode_t previous = ::umask(0);
    RunOutputs outputs;
    QString problem;
    const bool opened = outputs.open(rankings, frequencies, problem);
    expect_closed(outputs);
    ::umask(previous);
    ASSERT_TRUE(opened);
    struct stat status;
    ASSERT_EQ(::stat(QFile::encodeName(rankings).constData(), &status), 0);
    // The rankings file is asked for as 0664 and the frequencies file as 0666.
    EXPECT_EQ(status.st_mode & 0777, 0664u);
    ASSERT_EQ(::stat(QFile::encodeName(frequencies).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0666u);
}

struct RefusedOutputCase {
    const char* name;
    bool rankings_refused;  // else the frequencies file is refused
    bool partner_exists;
};

class RefusedOutput : public ::testing::TestWithParam<RefusedOutputCase> {};

// Either both outputs open or the disk stays as it was: a file already
// there keeps its bytes, a file that was not there is not left behind.
TEST_P(RefusedOutput, LeavesTheOtherOutputAsItWas)
{
    const RefusedOutputCase& c = GetParam();
    ScratchFolder folder;
    // The path runs through a folder that does not exist, so opening it must fail.
    const QString refused = folder.path("no such folder/out.txt");
    const QString partner = folder.path("partner.txt");
    if (c.partner_exists)
        folder.write("partner.txt", "earlier output\n");
    RunOutputs outputs;
    QString problem;
    // The refused name is tried in each position, so both the rankings file and the frequencies
    // file are checked as the one that fails.
    const bool opened = c.rankings_refused ? outputs.open(refused, partner, problem)
                                           : outputs.open(partner, refused, problem);
    expect_closed(outputs);
    EXPECT_FALSE(opened);
    // The problem text must quote the refused name in double quotes and name its role.
    EXPECT_TRUE(problem.contains('"' + refused + '"')) << problem.toStdString();
    EXPECT_TRUE(problem.contains(c.rankings_refused ? "rankings file" : "frequencies file"))
        << problem.toStdString();
    if (c.partner_exists)
        EXPECT_EQ(read_bytes(partner), "earlier output\n");
    else
        EXPECT_FALSE(QFile::exists(partner));
}

INSTANTIATE_TEST_SUITE_P(Outputs, RefusedOutput,
                         ::testing::Values(RefusedOutputCase{"rankings_partner_kept", true, true},
                                           RefusedOutputCase{"rankings_partner_new", true, false},
                                           RefusedOutputCase{"frequencies_partner_kept", false,
                                                             true},
                                           RefusedOutputCase{"frequencies_partner_new", false,
                                                             false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RefusedOutputName, AFolderCannotBeWrittenAsAFile)
{
    ScratchFolder folder;
    RunOutputs outputs;
    QString problem;
    // The current folder itself given as the rankings file must fail, while an empty frequencies
    // name is allowed.
    EXPECT_FALSE(outputs.open(folder.path("."), QString(), problem));
    EXPECT_TRUE(problem.contains("rankings file")) << problem.toStdString();
}

} // namespace
