// The GEN file and star file readers: lines, separators, numbers, missing
// tokens, and the files they refuse.

#include "run_files_support.h"

#include <cerrno>
#include <cstring>

namespace {

const int kUntouched = 12345;

std::string padded(const std::string& start, std::size_t length)
{
    return start + std::string(length - start.size(), ' ');
}

struct GeneratorCase {
    const char* name;
    std::string file;
    int inputs;
    int outputs;
    std::vector<int> expected;
};

class GeneratorReading : public ::testing::TestWithParam<GeneratorCase> {};

TEST_P(GeneratorReading, FillsEveryEntryAsTheLinesSay)
{
    const GeneratorCase& c = GetParam();
    ScratchFolder folder;
    Korvelrun run;
    run.NInputs = c.inputs;
    run.NOutputs = c.outputs;
    std::vector<int> generator(c.inputs * c.outputs, kUntouched);
    QString problem;
    ASSERT_TRUE(run.GetGenerator(folder.write("gen.txt", c.file), generator, problem))
        << problem.toStdString();
    EXPECT_EQ(generator, c.expected);
}

const GeneratorCase kGeneratorCases[] = {
    {"plain", "5 3 1\n", 1, 3, {5, 3, 1}},
    {"separator_runs", "1,,2; :3\n", 1, 3, {1, 2, 3}},
    {"leading_separators", " \t,;:1 2 3\n", 1, 3, {1, 2, 3}},
    {"signs", "+5 -1 -0\n", 1, 3, {5, -1, 0}},
    {"number_prefixes", "3.7 12abc abc\n", 1, 3, {3, 12, 0}},
    {"percent_inside_token_ends_row", "12%5 7 8\n", 1, 3, {12, -1, -1}},
    {"missing_tokens_are_non_candidates", "5 3\n", 1, 3, {5, 3, -1}},
    {"blank_before_newline_leaves_newline_token", "5 3 \n", 1, 3, {5, 3, 0}},
    {"blank_before_comment_leaves_no_token", "5 3 % note\n", 1, 3, {5, 3, -1}},
    {"extra_tokens_dropped", "1 2 3 4 5\n", 1, 3, {1, 2, 3}},
    {"blank_only_line_is_data", "   \n", 1, 3, {0, -1, -1}},
    {"carriage_return_line_is_data", "\r\n", 1, 3, {0, -1, -1}},
    {"crlf_row", "4 5 6\r\n", 1, 3, {4, 5, 6}},
    {"tab_after_every_value", "7\t3\t-1\t\n", 1, 3, {7, 3, -1}},
    {"no_final_newline", "1 2 3", 1, 3, {1, 2, 3}},
    {"comments_and_empty_lines_anywhere", "% head\n\n%\n1 2 3\n\n% mid\n4 5 6\n% tail\n\n", 2, 3,
     {1, 2, 3, 4, 5, 6}},
    {"nothing_after_the_rows_is_read", "1 2 3\n  % no value here\n", 1, 3, {1, 2, 3}},
    {"line_starting_with_nul_is_empty", std::string("\0 9 9\n", 6) + "1 2 3\n", 1, 3,
     {1, 2, 3}},
    // Lines longer than 499 characters come back in pieces.
    {"long_line_rest_is_next_row", padded("1 2", 499) + "5 6\n", 2, 2, {1, 2, 5, 6}},
    {"long_line_rest_only_newline_is_empty", padded("1", 498) + "2\n3 4\n", 2, 2, {1, 2, 3, 4}},
    {"long_line_rest_starting_with_percent_is_comment", padded("1 2", 499) + "% x\n3 4\n", 2, 2,
     {1, 2, 3, 4}},
};

INSTANTIATE_TEST_SUITE_P(Lines, GeneratorReading, ::testing::ValuesIn(kGeneratorCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ViolationCase {
    const char* name;
    std::string file;
    int inputs;
    int outputs;
    int constraints;
    std::vector<int> expected;  // input x output slot x constraint
};

class ViolationReading : public ::testing::TestWithParam<ViolationCase> {};

TEST_P(ViolationReading, FillsEveryEntryAsTheLinesSay)
{
    const ViolationCase& c = GetParam();
    ScratchFolder folder;
    Korvelrun run;
    run.NInputs = c.inputs;
    run.NOutputs = c.outputs;
    run.NConstraints = c.constraints;
    std::vector<int> violations(c.inputs * c.outputs * c.constraints, kUntouched);
    QString problem;
    ASSERT_TRUE(run.GetViolationPattern(folder.write("star.txt", c.file), violations, problem))
        << problem.toStdString();
    EXPECT_EQ(violations, c.expected);
}

// Constraint 0: input 0 (1, 0), input 1 (0, 2); constraint 1: (3, 4), (5, 6).
const std::vector<int> kTwoByTwoByTwo = {1, 3, 0, 4, 0, 5, 2, 6};

const ViolationCase kViolationCases[] = {
    {"blocks_with_headers", "% c1\n1\t0\t\n0\t2\t\n\n% c2\n3\t4\t\n5\t6\t\n\n", 2, 2, 2,
     kTwoByTwoByTwo},
    {"headers_and_empty_lines_missing", "1\t0\t\n0\t2\t\n3\t4\t\n5\t6\t\n", 2, 2, 2,
     kTwoByTwoByTwo},
    {"headers_and_empty_lines_doubled", "% c1\n% c1\n\n\n1 0\n0 2\n\n\n% c2\n%c2\n3 4\n5 6\n", 2, 2,
     2, kTwoByTwoByTwo},
    {"missing_tokens_are_zero", "1 2\n", 1, 3, 1, {1, 2, 0}},
    {"carriage_return_line_is_zeros", "\r\n", 1, 3, 1, {0, 0, 0}},
    {"extra_tokens_dropped", "1 2 3 4\n", 1, 3, 1, {1, 2, 3}},
    {"signs_and_prefixes", "-2,+3;7x\n", 1, 3, 1, {-2, 3, 7}},
    {"percent_inside_token_ends_row", "4%5 6\n", 1, 2, 1, {4, 0}},
    // A file written for two inputs, read by a run of one: rows run on
    // across the blocks.
    {"file_for_more_inputs", "% c1\n1\n2\n\n% c2\n3\n4\n", 1, 1, 2, {1, 2}},
};

INSTANTIATE_TEST_SUITE_P(Lines, ViolationReading, ::testing::ValuesIn(kViolationCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    bool star;                // the star file's reader, else the GEN file's
    const char* file;         // nullptr: no such file
    int inputs;
    int constraints;
    std::vector<QString> said;  // parts of the message besides the file name
};

class RefusedFile : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedFile, ReportsTheFileAndWhatIsWrong)
{
    const RefusedCase& c = GetParam();
    ScratchFolder folder;
    const QString name = c.file ? folder.write("input.txt", c.file) : folder.path("absent.txt");
    Korvelrun run;
    run.NInputs = c.inputs;
    run.NOutputs = 2;
    run.NConstraints = c.constraints;
    std::vector<int> table(c.inputs * 2 * (c.star ? c.constraints : 1));
    QString problem;
    const bool read = c.star ? run.GetViolationPattern(name, table, problem)
                             : run.GetGenerator(name, table, problem);
    EXPECT_FALSE(read);
    EXPECT_TRUE(problem.contains('"' + name + '"')) << problem.toStdString();
    EXPECT_TRUE(problem.contains(c.star ? "star file" : "GEN file")) << problem.toStdString();
    for (const QString& part : c.said)
        EXPECT_TRUE(problem.contains(part)) << problem.toStdString();
}

const QString kNoSuchFile = QString::fromLocal8Bit(std::strerror(ENOENT));

const RefusedCase kRefusedCases[] = {
    {"gen_missing", false, nullptr, 1, 1, {kNoSuchFile}},
    {"star_missing", true, nullptr, 1, 1, {kNoSuchFile}},
    {"gen_short", false, "1 2\n% c\n\n", 3, 1, {"only 1 of the 3 data lines"}},
    {"gen_last_line_of_one_character_is_empty", false, "1 2\n5", 2, 1,
     {"only 1 of the 2 data lines"}},
    {"star_short", true, "1 0\n0 1\n\n% c2\n1 1\n", 2, 2, {"only 3 of the 4 data lines"}},
    {"gen_line_without_value", false, "1 2\n  ,% c\n", 2, 1, {"Data line 2", "no value"}},
    {"star_line_without_value", true, " \t\n", 1, 1, {"Data line 1", "no value"}},
};

INSTANTIATE_TEST_SUITE_P(Inputs, RefusedFile, ::testing::ValuesIn(kRefusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LineReader, CutsAtTheFirstPercentAndDropsTheNewlineWithIt)
{
    ScratchFolder folder;
    const QString name = folder.write("lines.txt", "%c\n\n1 2 % x % y\n3 4\n");
    FILE* file = std::fopen(QFile::encodeName(name).constData(), "r");
    ASSERT_NE(file, nullptr);
    Korvelrun run;
    char buffer[1000];
    ASSERT_TRUE(run.fgets_no_comments(buffer, file));
    EXPECT_STREQ(buffer, "1 2 ");
    ASSERT_TRUE(run.fgets_no_comments(buffer, file));
    EXPECT_STREQ(buffer, "3 4\n");
    EXPECT_FALSE(run.fgets_no_comments(buffer, file));
    std::fclose(file);
}

} // namespace
