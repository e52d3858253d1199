// The GEN file and star file readers: lines, separators, numbers, missing
// tokens, and the files they refuse.

#include "run_files_support.h"

#include "common/text_lines.h"

#include <QStringEncoder>

#include <cerrno>
#include <cstring>
#include <optional>

namespace {

// Tables are filled with this value before reading, so any entry the reader leaves unwritten shows
// up as 12345 in the comparison instead of as a value that could match by chance.
const int kUntouched = 12345;

// Pads with blanks up to length characters, so that padded("1 2", 700) is "1 2" and 697 blanks.
// Callers keep length at least start.size(), because the unsigned difference would otherwise wrap
// to a huge size.
std::string padded(const std::string& start, std::size_t length)
{
    return start + std::string(length - start.size(), ' ');
}

// One GEN file text, the input and output counts the run is given, and the table expected back in
// row-major order, inputs times outputs entries.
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
    // Sized from the counts the run is told, not from the file, so short or long rows show up as
    // -1 padding or dropped values.
    std::vector<int> generator(c.inputs * c.outputs, kUntouched);
    QString problem;
    ASSERT_TRUE(run.GetGenerator(folder.write("gen.txt", c.file), generator, problem))
        << problem.toStdString();
    EXPECT_EQ(generator, c.expected);
}

// Expected rows show the rules: a "%" anywhere ends the row, so "12%5 7 8" yields 12 and then -1
// for the two missing slots. A blank just before a newline still yields a third value 0, while a
// blank before a comment yields none.
const GeneratorCase kGeneratorCases[] = {
    {"plain", "5 3 1\n", 1, 3, {5, 3, 1}},
    {"separator_runs", "1,,2; :3\n", 1, 3, {1, 2, 3}},
    {"leading_separators", " \t,;:1 2 3\n", 1, 3, {1, 2, 3}},
    {"signs", "+5 -1 -0\n", 1, 3, {5, -1, 0}},
    {"percent_inside_token_ends_row", "12%5 7 8\n", 1, 3, {12, -1, -1}},
    {"missing_tokens_are_non_candidates", "5 3\n", 1, 3, {5, 3, -1}},
    {"blank_before_newline_leaves_newline_token", "5 3 \n", 1, 3, {5, 3, 0}},
    {"blank_before_comment_leaves_no_token", "5 3 % note\n", 1, 3, {5, 3, -1}},
    {"extra_tokens_dropped", "1 2 3 4 5\n", 1, 3, {1, 2, 3}},
    {"lines_of_blanks_and_tabs_are_empty", "   \n\t \n1 2 3\n \t", 1, 3, {1, 2, 3}},
    {"last_line_of_one_character", "1 2\n5", 2, 2, {1, 2, 5, -1}},
    {"crlf_row", "4 5 6\r\n", 1, 3, {4, 5, 6}},
    {"tab_after_every_value", "7\t3\t-1\t\n", 1, 3, {7, 3, -1}},
    {"no_final_newline", "1 2 3", 1, 3, {1, 2, 3}},
    {"comments_and_empty_lines_anywhere", "% head\n\n%\n1 2 3\n\n% mid\n4 5 6\n% tail\n\n", 2, 3,
     {1, 2, 3, 4, 5, 6}},
    {"nothing_after_the_rows_is_read", "1 2 3\n  % no value here\n", 1, 3, {1, 2, 3}},
    {"range_bounds", "2147483647 -1\n", 1, 2, {2147483647, -1}},
    // Lines of any length are read whole.
    {"long_line_is_one_row", padded("1 2", 700) + "5 6\n7 8 9 10\n", 2, 4,
     {1, 2, 5, 6, 7, 8, 9, 10}},
    {"long_comment_line", "%" + std::string(2000, 'x') + " 9 9\n1 2\n", 1, 2, {1, 2}},
    {"long_trailing_comment", "1 2 %" + std::string(1000, 'x') + " 9\n3 4\n", 2, 2, {1, 2, 3, 4}},
    // Carriage returns before line ends and a byte order mark at the start
    // read as the same file without them.
    {"crlf_empty_lines_are_empty", "\r\n1 2 3\r\n\r\n4 5 6\r\n", 2, 3, {1, 2, 3, 4, 5, 6}},
    {"crlf_blank_before_line_end", "5 3 \r\n", 1, 3, {5, 3, 0}},
    {"carriage_return_ending_the_file_ends_a_line", "5 3 \r", 1, 3, {5, 3, 0}},
    {"lone_carriage_returns_end_lines", "%c\r70,30\r\r5,5\r", 2, 3, {70, 30, -1, 5, 5, -1}},
    {"crlf_comment_line", "%\r\n% c\r\n1\r\n", 1, 2, {1, -1}},
    {"byte_order_mark_before_comment", "\xEF\xBB\xBF% counts\n1 2\n", 1, 2, {1, 2}},
    {"byte_order_mark_before_count", "\xEF\xBB\xBF" "7 2\n", 1, 2, {7, 2}},
    {"byte_order_mark_then_line_end_is_empty", "\xEF\xBB\xBF\r\n3 4\n", 1, 2, {3, 4}},
};

// Test names come from the name field, so each must be unique and use only letters, digits and
// underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Lines, GeneratorReading, ::testing::ValuesIn(kGeneratorCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The file holds one block per constraint, one row per input and one column per output slot. The
// table puts the constraint fastest: (input * outputs + slot) * constraints + constraint. So in
// kTwoByTwoByTwo the second block's row "5 6" lands at indices 5 and 7.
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
    // Every entry starts at kUntouched, so a block that is never read stays visible in the
    // comparison.
    std::vector<int> violations(c.inputs * c.outputs * c.constraints, kUntouched);
    QString problem;
    ASSERT_TRUE(run.GetViolationPattern(folder.write("star.txt", c.file), violations, problem))
        << problem.toStdString();
    EXPECT_EQ(violations, c.expected);
}

// Constraint 0: input 0 (1, 0), input 1 (0, 2); constraint 1: (3, 4), (5, 6).
const std::vector<int> kTwoByTwoByTwo = {1, 3, 0, 4, 0, 5, 2, 6};

// Without "%" headers the blocks are split by row count alone. A run told of fewer constraints
// reads only the first blocks and ignores the rest of the file.
const ViolationCase kViolationCases[] = {
    {"blocks_with_headers", "% c1\n1\t0\t\n0\t2\t\n\n% c2\n3\t4\t\n5\t6\t\n\n", 2, 2, 2,
     kTwoByTwoByTwo},
    {"headers_and_empty_lines_missing", "1\t0\t\n0\t2\t\n3\t4\t\n5\t6\t\n", 2, 2, 2,
     kTwoByTwoByTwo},
    {"headers_and_empty_lines_doubled", "% c1\n% c1\n\n\n1 0\n0 2\n\n\n% c2\n%c2\n3 4\n5 6\n", 2, 2,
     2, kTwoByTwoByTwo},
    {"crlf_compiled_layout", "% c1\r\n1\t0\t\r\n0\t2\t\r\n\r\n\r\n% c2\r\n3\t4\t\r\n5\t6\t\r\n\r\n\r\n",
     2, 2, 2, kTwoByTwoByTwo},
    {"byte_order_mark_before_header", "\xEF\xBB\xBF% c1\n1 0\n0 2\n% c2\n3 4\n5 6\n", 2, 2, 2,
     kTwoByTwoByTwo},
    {"long_header_and_row", "% " + std::string(1500, 'N') + "\n" + padded("1", 800) + "2\t\n", 1,
     2, 1, {1, 2}},
    {"signs", "-2,+3;7\n", 1, 3, 1, {-2, 3, 7}},
    // Hand-made arithmetic may use any negative violation.
    {"negative_values_of_any_size", "-5 -2147483648\n", 1, 2, 1, {-5, -2147483648}},
    {"percent_inside_token_ends_row", "4 5%6\n", 1, 2, 1, {4, 5}},
    {"lone_carriage_returns", "% c1\r1\t0\t\r0\t2\t\r\r\r% c2\r3\t4\t\r5\t6\t\r", 2, 2, 2,
     kTwoByTwoByTwo},
    // Its first constraints are whole.
    {"file_for_more_constraints", "% c1\n1 0\n0 2\n\n% c2\n3 4\n5 6\n\n% c3\n9\n", 2, 2, 1,
     {1, 0, 0, 2}},
    // A "%" line before the first row marks the blocks; one before a later
    // block only is a comment.
    {"comment_line_in_a_file_without_headers", "1 0\n0 2\n% note\n3 4\n% note\n5 6\n", 2, 2, 2,
     kTwoByTwoByTwo},
    {"several_comment_lines_before_a_block", "% made by hand\n% c1\n1 0\n0 2\n% c2\n\n% again\n3 4\n5 6\n",
     2, 2, 2, kTwoByTwoByTwo},
};

INSTANTIATE_TEST_SUITE_P(Lines, ViolationReading, ::testing::ValuesIn(kViolationCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each case picks one reader. file is either the bytes to write or nothing, and said lists
// substrings the message must contain.
struct RefusedCase {
    const char* name;
    bool star;                // the star file's reader, else the GEN file's
    std::optional<std::string> file;  // none: no such file
    int inputs;
    int constraints;
    std::vector<QString> said;  // parts of the message besides the file name
};

class RefusedFile : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedFile, ReportsTheFileAndWhatIsWrong)
{
    const RefusedCase& c = GetParam();
    ScratchFolder folder;
    // absent.txt is only a path in the folder and is never written, so opening it fails with
    // ENOENT.
    const QString name = c.file ? folder.write("input.txt", *c.file) : folder.path("absent.txt");
    Korvelrun run;
    run.NInputs = c.inputs;
    // Every case has two output slots; the rows in kRefusedCases are written for this width.
    run.NOutputs = 2;
    run.NConstraints = c.constraints;
    // The star reader's table has one entry per input, slot and constraint; the GEN reader's has
    // none per constraint.
    std::vector<int> table(c.inputs * 2 * (c.star ? c.constraints : 1));
    QString problem;
    const bool read = c.star ? run.GetViolationPattern(name, table, problem)
                             : run.GetGenerator(name, table, problem);
    EXPECT_FALSE(read);
    // The message must quote the file name in double quotes and name the kind of file, whatever
    // else it says.
    EXPECT_TRUE(problem.contains('"' + name + '"')) << problem.toStdString();
    EXPECT_TRUE(problem.contains(c.star ? "star file" : "GEN file")) << problem.toStdString();
    for (const QString& part : c.said)
        EXPECT_TRUE(problem.contains(part)) << problem.toStdString();
}

// This is the system's own text for a missing file, decoded in the local 8-bit encoding, so the
// check matches whatever locale strerror reports in.
const QString kNoSuchFile = QString::fromLocal8Bit(std::strerror(ENOENT));
const QString kNoNumber = QStringLiteral("which is not a whole number");
const QString kCompile = QStringLiteral("Press Compile");

const RefusedCase kRefusedCases[] = {
    {"gen_missing", false, std::nullopt, 1, 1, {kNoSuchFile}},
    {"star_missing", true, std::nullopt, 1, 1, {kNoSuchFile}},
    {"gen_short", false, "1 2\n% c\n\n", 3, 1, {"only 1 of the 3 data lines"}},
    {"star_short", true, "1 0\n0 1\n\n% c2\n1 1\n", 2, 2, {"only 3 of the 4 data lines", kCompile}},
    {"gen_line_without_value", false, "1 2\n  ,% c\n", 2, 1, {"Line 2 ", "no value"}},
    {"star_line_without_value", true, " ,\n", 1, 1, {"Line 1 ", "no value"}},
    {"gen_count_past_the_range", false, "% c\n1 2\n3 2147483648\n", 2, 1,
     {"Line 3 ", "2147483648", "2147483647"}},
    {"gen_count_below_the_range", false, "-2147483649 0\n", 1, 1,
     {"Line 1 ", "-2147483649", "-2147483648"}},
    {"star_count_past_what_strtol_holds", true, "0\t99999999999999999999999\t\n", 1, 1,
     {"Line 1 ", "99999999999999999999999"}},
    // Tokens that are no whole number, on the line an editor shows.
    {"gen_letter_in_a_count", false, "% c\n\n700 3O0\n", 1, 1, {"Line 3 ", "\"3O0\"", kNoNumber}},
    {"gen_fraction", false, "40 60.5 7\n", 1, 1, {"Line 1 ", "\"60.5\"", kNoNumber}},
    {"gen_words", false, "1 2\r\nseven hundred\r\n", 2, 1, {"Line 2 ", "\"seven\"", kNoNumber}},
    {"gen_proportions", false, "0.7 0.3\n", 1, 1, {"\"0.7\"", kNoNumber}},
    {"gen_number_then_letters", false, "12abc 1\n", 1, 1, {"\"12abc\"", kNoNumber}},
    {"gen_sign_alone", false, "5 - 3\n", 1, 1, {"\"-\"", kNoNumber}},
    {"gen_byte_order_mark_on_a_later_line", false, "1 2\n\xEF\xBB\xBF" "3 4\n", 2, 1, {"Line 2 ", kNoNumber}},
    {"gen_lone_carriage_return_counts_lines", false, "1 2\r3 x\r", 2, 1, {"Line 2 ", "\"x\""}},
    {"star_letters", true, "-2,+3;7x\n", 1, 1, {"Line 1 ", "\"7x\"", kNoNumber}},
    // -1 marks no candidate; no other negative count has a meaning.
    {"gen_count_below_minus_one", false, "% c\n700 -5\n", 1, 1,
     {"Line 2 of the GEN file ", "holds \"-5\", which is no count: a count is -1 for no candidate or a "
      "whole number from 0."}},
    {"gen_least_count_of_the_range", false, "700 -2147483648\n", 1, 1, {"Line 1 ", "\"-2147483648\"", "no count"}},
    {"gen_count_below_minus_one_past_the_slots_is_not_read", false, "1 2 -5\n3 -2\n", 2, 1,
     {"Line 2 ", "\"-2\"", "no count"}},
    // Bytes that are no text.
    {"gen_line_starting_with_nul", false, std::string("\0 9 9\n1 2\n", 10), 1, 1,
     {"not a text file", "line 1 holds a NUL byte"}},
    {"gen_nul_inside_a_line", false, std::string("% c\n12\0 9\n", 10), 1, 1,
     {"not a text file", "line 2 holds a NUL byte"}},
    {"gen_nul_in_a_comment_line", false, std::string("% \0\n1 2\n", 8), 1, 1,
     {"not a text file", "line 1 holds a NUL byte"}},
    {"star_nul_in_a_trailing_comment", true, std::string("1 2 % \0\n", 8), 1, 1,
     {"not a text file", "line 1 holds a NUL byte"}},
    {"gen_utf16_without_byte_order_mark", false, std::string("7\0 \0" "3\0\n\0", 8), 1, 1,
     {"not a text file", "line 1 "}},
    // "7 0 3" and the first byte of a fourth character.
    {"gen_utf16_cut_inside_its_last_character", false,
     std::string("\xFF\xFE" "7\0 \0" "0\0 \0" "3\0" "4", 13), 1, 1,
     {"is cut off: it ends with part of a UTF-16 character."}},
    {"star_utf32_cut_inside_its_last_row", true,
     std::string("\0\0\xFE\xFF" "\0\0\0" "1\0\0\0 \0\0\0" "2\0\0", 18), 1, 1,
     {"is cut off: it ends with part of a UTF-32 character."}},
    {"star_utf16_cut_after_its_last_block", true,
     std::string("\xFE\xFF\0%\0\n\0" "1\0 \0" "2\0\n\0", 15), 1, 1,
     {"is cut off: it ends with part of a UTF-16 character."}},
    {"gen_line_longer_than_1_mib", false, "% c\n1" + std::string(1 << 20, ' ') + "2\n", 1, 1,
     {"Line 2 ", "longer than 1 MiB"}},
    // Star files for other sizes.
    {"star_row_with_fewer_values", true, "% c1\n1\t\n", 1, 1, {"line 2 holds 1 value,", "2 output slots", kCompile}},
    {"star_row_with_more_values", true, "1 2 3\n", 1, 1, {"line 1 holds 3 values", kCompile}},
    {"star_for_more_inputs", true, "% c1\n1 1\n2 2\n\n% c2\n3 3\n4 4\n", 1, 2,
     {"line 3 ", "constraint 2", kCompile}},
    {"star_for_fewer_inputs", true, "% c1\n1 1\n\n\n% c2\n3 3\n\n\n", 2, 2,
     {"line 5 ", "inside the 2 rows of constraint 1", kCompile}},
    {"star_with_a_comment_inside_a_block", true, "% c1\n1 1\n% input 2\n2 2\n", 2, 1,
     {"line 3 ", "constraint 1", kCompile}},
};

// Same naming rule as the other suites: the case names must be unique gtest identifiers.
INSTANTIATE_TEST_SUITE_P(Inputs, RefusedFile, ::testing::ValuesIn(kRefusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every data line of the file, as the line reader hands them out.
std::vector<std::string> data_lines(const std::string& bytes)
{
    // Each call writes a fresh file in its own folder, so the returned lines depend only on bytes.
    ScratchFolder folder;
    QFile file(folder.write("lines.txt", bytes));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    TextLineReader lines(&file);
    Korvelrun run;
    std::vector<std::string> data;
    // It starts as "stale", so a reader that kept or appended to the old contents instead of
    // replacing them would show it in the result.
    std::string line = "stale";
    int comment_line = 0;
    // comment_line is handed to each call and kept across calls, as the reader needs.
    while (run.fgets_no_comments(line, lines, comment_line))
        data.push_back(line);
    return data;
}

TEST(LineReader, CutsAtTheFirstPercentAndDropsTheNewlineWithIt)
{
    // The comment-only line and the empty line yield nothing. "1 2 % x % y\n" is cut at its first
    // "%" and loses its newline, while "3 4\n" keeps its own.
    EXPECT_EQ(data_lines("%c\n\n1 2 % x % y\n3 4\n"), (std::vector<std::string>{"1 2 ", "3 4\n"}));
}

QByteArray wide(const std::string& bytes, QStringConverter::Encoding encoding)
{
    // WriteBom puts a byte order mark before the text, so the reader can tell which wide encoding
    // follows.
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder.encode(QString::fromUtf8(bytes.data(), qsizetype(bytes.size())));
}

TEST(LineReader, HandsOutTheSameLinesWhateverTheLineEndsLengthsAndEncoding)
{
    const std::string long_row = padded("1 2", 5000) + "3";
    const std::string tidy = "% head\n" + long_row + "\n\n \t\n4 5 %" + std::string(3000, 'c') + "\n6 \n78";
    // The blank-and-tab line is dropped like an empty one. The last line, "78", has no line end
    // and comes back without a newline.
    const std::vector<std::string> expected = {long_row + "\n", "4 5 ", "6 \n", "78"};
    std::string crlf;
    std::string old_mac;
    // The same text is rebuilt with CRLF and with lone CR line ends, the comment's length
    // unchanged.
    for (char c : tidy) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        old_mac += c == '\n' ? '\r' : c;
    }
    // Each wide encoding is paired with a different line-end style, so every variant must decode
    // before its line ends are split.
    const std::pair<const char*, std::string> variants[] = {
        {"tidy", tidy},
        {"crlf", crlf},
        {"lone_carriage_returns", old_mac},
        {"mixed_line_ends", "% head\r\n" + long_row + "\r\r\n \t\n4 5 %" + std::string(3000, 'c') + "\r6 \n78"},
        {"byte_order_mark", "\xEF\xBB\xBF" + tidy},
        {"byte_order_mark_and_crlf", "\xEF\xBB\xBF" + crlf},
        {"utf16le", wide(crlf, QStringConverter::Utf16LE).toStdString()},
        {"utf16be", wide(old_mac, QStringConverter::Utf16BE).toStdString()},
        {"utf32le", wide(tidy, QStringConverter::Utf32LE).toStdString()},
        {"utf32be", wide(crlf, QStringConverter::Utf32BE).toStdString()},
    };
    for (const auto& [name, bytes] : variants)
        EXPECT_EQ(data_lines(bytes), expected) << name;
    // A line end closing the last line gives it its newline, whichever it is.
    std::vector<std::string> ended = expected;
    ended.back() += '\n';
    // For each of the three line ends, the last line comes back with a single "\n".
    for (const char* end : {"\n", "\r\n", "\r"})
        EXPECT_EQ(data_lines(crlf + end), ended) << end;
}

TEST(LineReader, TellsAFileThatEndsInsideACharacter)
{
    // Lines that run past the first chunks, so that the cut is met only in
    // a later one.
    const std::string text = "% counts\n" + padded("1 2", 100000) + "3\n4 5";
    const std::vector<std::string> expected = {padded("1 2", 100000) + "3\n", "4 5"};
    struct Encoded {
        QStringConverter::Encoding encoding;
        const char* name;
        int unit;
    };
    // unit is the size of one code unit in bytes: 2 for UTF-16 and 4 for UTF-32.
    for (const Encoded& e : {Encoded{QStringConverter::Utf16LE, "UTF-16", 2},
                             Encoded{QStringConverter::Utf16BE, "UTF-16", 2},
                             Encoded{QStringConverter::Utf32LE, "UTF-32", 4},
                             Encoded{QStringConverter::Utf32BE, "UTF-32", 4}}) {
        const std::string whole = wide(text, e.encoding).toStdString();
        // With stray 0 the file is whole. Any value from 1 to unit - 1 leaves a partial code unit
        // at the end, for example 3 trailing bytes of a 4-byte UTF-32 unit.
        for (int stray = 0; stray < e.unit; ++stray) {
            SCOPED_TRACE(std::string(e.name) + " with " + std::to_string(stray) + " stray bytes");
            ScratchFolder folder;
            // The stray bytes are '4', a digit, so if they were decoded as text they would change
            // the last line and break the comparison below.
            QFile file(folder.write("lines.txt", whole + std::string(std::size_t(stray), '4')));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            TextLineReader lines(&file);
            Korvelrun run;
            std::vector<std::string> data;
            std::string line;
            int comment_line = 0;
            while (run.fgets_no_comments(line, lines, comment_line))
                data.push_back(line);
            // The stray bytes read as nothing; only the flag tells them.
            EXPECT_EQ(data, expected);
            EXPECT_EQ(lines.endsInsideCharacter(), stray != 0);
            // For a whole file the name is still reported, because the byte order mark alone fixes
            // the encoding.
            EXPECT_EQ(lines.wideEncodingName(), e.name);
        }
    }
    // A file of bytes has no characters to end inside.
    ScratchFolder folder;
    // A single high byte after plain 8-bit text leaves the cut-off flag unset, and no wide
    // encoding is named.
    QFile file(folder.write("lines.txt", text + "\xE5"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    TextLineReader lines(&file);
    std::string line;
    // The lines are drained with next() alone, without comment handling, since only the flags are
    // checked afterward.
    while (lines.next(line)) {
    }
    EXPECT_FALSE(lines.endsInsideCharacter());
    EXPECT_TRUE(lines.wideEncodingName().isEmpty());
}

TEST(LineReader, KeepsNoCommentTextAndStopsInsideALongLine)
{
    // Comment text, however long, is passed over; a data line of more than
    // the limit comes back one byte longer and the rest stays unread.
    const std::string comment = "%" + std::string(3 << 20, 'c') + "\n";
    // A 3 MiB comment line and a 3 MiB trailing comment both pass without a length error, and only
    // "1 2 " is handed out.
    EXPECT_EQ(data_lines(comment + "1 2 %" + std::string(3 << 20, 'c')), std::vector<std::string>{"1 2 "});
    // One value, 3 MiB of blanks, then a newline: a data line well past the limit, so the reader
    // stops inside it.
    const std::vector<std::string> long_line = data_lines("1" + std::string(3 << 20, ' ') + "\n2 2\n");
    ASSERT_FALSE(long_line.empty());
    // Only the first line's length is checked. What the reader hands out after stopping is left
    // untested here.
    EXPECT_EQ(long_line[0].size(), Korvelrun::kLongestDataLine + 1);
}

} // namespace
