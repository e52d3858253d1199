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
    {"crlf_row", "4 5 6\r\n", 1, 3, {4, 5, 6}},
    {"tab_after_every_value", "7\t3\t-1\t\n", 1, 3, {7, 3, -1}},
    {"no_final_newline", "1 2 3", 1, 3, {1, 2, 3}},
    {"comments_and_empty_lines_anywhere", "% head\n\n%\n1 2 3\n\n% mid\n4 5 6\n% tail\n\n", 2, 3,
     {1, 2, 3, 4, 5, 6}},
    {"nothing_after_the_rows_is_read", "1 2 3\n  % no value here\n", 1, 3, {1, 2, 3}},
    {"line_starting_with_nul_is_empty", std::string("\0 9 9\n", 6) + "1 2 3\n", 1, 3,
     {1, 2, 3}},
    {"line_with_nul_after_one_character_is_empty", std::string("1\0 2\n", 5) + "3 4\n", 1, 2,
     {3, 4}},
    {"nul_ends_the_line", std::string("12\0 9\n", 6), 1, 2, {12, -1}},
    {"range_bounds", "2147483647 -2147483648\n", 1, 2, {2147483647, -2147483648}},
    // Lines of any length are read whole.
    {"long_line_is_one_row", padded("1 2", 700) + "5 6\n7 8 9 10\n", 2, 4,
     {1, 2, 5, 6, 7, 8, 9, 10}},
    {"long_comment_line", "%" + std::string(2000, 'x') + " 9 9\n1 2\n", 1, 2, {1, 2}},
    {"long_trailing_comment", "1 2 %" + std::string(1000, 'x') + " 9\n3 4\n", 2, 2, {1, 2, 3, 4}},
    // Carriage returns before line ends and a byte order mark at the start
    // read as the same file without them.
    {"crlf_empty_lines_are_empty", "\r\n1 2 3\r\n\r\n4 5 6\r\n", 2, 3, {1, 2, 3, 4, 5, 6}},
    {"crlf_blank_before_line_end", "5 3 \r\n", 1, 3, {5, 3, 0}},
    {"carriage_return_ending_the_file", "5 3 \r", 1, 3, {5, 3, -1}},
    {"crlf_comment_line", "%\r\n% c\r\n1\r\n", 1, 2, {1, -1}},
    {"byte_order_mark_before_comment", "\xEF\xBB\xBF% counts\n1 2\n", 1, 2, {1, 2}},
    {"byte_order_mark_before_count", "\xEF\xBB\xBF" "7 2\n", 1, 2, {7, 2}},
    {"byte_order_mark_then_line_end_is_empty", "\xEF\xBB\xBF\r\n3 4\n", 1, 2, {3, 4}},
    {"byte_order_mark_later_is_no_mark", "1 2\n\xEF\xBB\xBF" "3 4\n", 2, 2, {1, 2, 0, 4}},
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
    {"crlf_compiled_layout", "% c1\r\n1\t0\t\r\n0\t2\t\r\n\r\n\r\n% c2\r\n3\t4\t\r\n5\t6\t\r\n\r\n\r\n",
     2, 2, 2, kTwoByTwoByTwo},
    {"byte_order_mark_before_header", "\xEF\xBB\xBF% c1\n1 0\n0 2\n3 4\n5 6\n", 2, 2, 2,
     kTwoByTwoByTwo},
    {"long_header_and_row", "% " + std::string(1500, 'N') + "\n" + padded("1", 800) + "2\t\n", 1,
     2, 1, {1, 2}},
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
    {"gen_count_past_the_range", false, "% c\n1 2\n3 2147483648\n", 2, 1,
     {"Data line 2", "2147483648", "2147483647"}},
    {"gen_count_below_the_range", false, "-2147483649 0\n", 1, 1,
     {"Data line 1", "-2147483649", "-2147483648"}},
    {"star_count_past_what_strtol_holds", true, "0\t99999999999999999999999\t\n", 1, 1,
     {"Data line 1", "99999999999999999999999"}},
};

INSTANTIATE_TEST_SUITE_P(Inputs, RefusedFile, ::testing::ValuesIn(kRefusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every data line of the file, as the line reader hands them out.
std::vector<std::string> data_lines(const std::string& bytes)
{
    ScratchFolder folder;
    const QString name = folder.write("lines.txt", bytes);
    FILE* file = std::fopen(QFile::encodeName(name).constData(), "r");
    EXPECT_NE(file, nullptr);
    if (!file)
        return {};
    Korvelrun run;
    std::vector<std::string> lines;
    std::string line = "stale";
    while (run.fgets_no_comments(line, file))
        lines.push_back(line);
    std::fclose(file);
    return lines;
}

TEST(LineReader, CutsAtTheFirstPercentAndDropsTheNewlineWithIt)
{
    EXPECT_EQ(data_lines("%c\n\n1 2 % x % y\n3 4\n"), (std::vector<std::string>{"1 2 ", "3 4\n"}));
}

TEST(LineReader, HandsOutTheSameLinesWhateverTheLineEndsLengthsAndMark)
{
    const std::string long_row = padded("1 2", 5000) + "3";
    const std::string tidy = "% head\n" + long_row + "\n\n4 5 %" + std::string(3000, 'c') + "\n6 \n78";
    const std::vector<std::string> expected = {long_row + "\n", "4 5 ", "6 \n", "78"};
    std::string crlf;
    for (char c : tidy)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const std::pair<const char*, std::string> variants[] = {
        {"tidy", tidy},
        {"crlf", crlf},
        {"crlf_and_carriage_return_ending_the_file", crlf + "\r"},
        {"byte_order_mark", "\xEF\xBB\xBF" + tidy},
        {"byte_order_mark_and_crlf", "\xEF\xBB\xBF" + crlf},
    };
    for (const auto& [name, bytes] : variants)
        EXPECT_EQ(data_lines(bytes), expected) << name;
}

} // namespace
