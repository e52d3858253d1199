// Input files as editors, other programs and users' slips leave them: CR-LF
// and old Mac line ends, byte order marks, UTF-16 and UTF-32, lines far
// longer than anyone types, names in scripts that make long star-file
// headers, counts with typos, star files made for other sizes, files that
// are no text at all. Each goes through the dialog (Compile where there is a
// script, then a run seeded alike). A file that reads must leave the same
// bytes in the rankings and frequencies files as the same content written
// tidily; one that does not must end in one box that says where, with
// nothing written. Every run reads within a bound on the heap.

#include "hardening/hardening_support.h"

#include "common/allocation_counter.h"

#include "dialog/korvelimpl.h"
#include "engine/gaussian_spare.h"
#include "engine/korvel_run.h"

#include <QFile>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <map>
#include <new>

namespace {

using hardening::BoxRecorder;
using hardening::System;
using hardening::WorkingFolder;

const std::int32_t kSeed = 20261214;
const QByteArray kByteOrderMark = "\xEF\xBB\xBF";
// What a run may hold while it reads: far less than the files below.
const long long kHeapBound = 16 << 20;
const qint64 kSparseSize = (qint64(4) << 30) + 1;

QByteArray crlf(QByteArray text)
{
    return text.replace("\n", "\r\n");
}

QByteArray old_mac(QByteArray text)
{
    return text.replace('\n', '\r');
}

QByteArray encoded(const QByteArray& text, QStringConverter::Encoding encoding,
                   bool byte_order_mark = true)
{
    QStringEncoder encoder(encoding, byte_order_mark ? QStringConverter::Flag::WriteBom
                                                     : QStringConverter::Flag::Default);
    return encoder.encode(QString::fromUtf8(text));
}

QByteArray without_percent_lines(const QByteArray& text)
{
    QByteArray kept;
    for (const QByteArray& line : text.split('\n'))
        if (!line.startsWith('%'))
            kept += line + '\n';
    return kept;
}

// A GEN file of tidy rows: input i has counts on every slot but one, which
// is no candidate; `digits` pads each count with zeros to that width.
QByteArray gen_rows(const System& system, int digits)
{
    QByteArray text;
    for (int i = 0; i < system.inputs; ++i) {
        for (int j = 0; j < system.outputs; ++j) {
            if (j == (i + 1) % system.outputs)
                text += "-1";
            else
                text += QByteArray::number((7 * i + 3 * j + 5) % 40).rightJustified(digits, '0');
            text += ' ';
        }
        text += '\n';
    }
    return text;
}

// A script whose first constraint is named `first`; the star file that
// System::star_file gives would do as well, but a run must also read what
// Compile writes.
QByteArray script_named(const QByteArray& first)
{
    return first + ":o>1 & i!=2;1\nDep:(i==1 & o!=1) | (i==2 & o!=2);2\n" + first + ":o==3\n";
}

struct RealWorldCase {
    const char* name;
    System system;
    // The files besides the settings, by name, as a user has them and as
    // they look written tidily; a script is compiled into star.txt.
    std::map<QString, QByteArray> as_found;
    std::map<QString, QByteArray> tidy;
    // For a file that is refused: parts of the one box, the file's name
    // among them. Empty: the file reads as its tidy twin.
    std::vector<QString> box = {};
    // Makes gen.txt this long, the added bytes zeros that take no disk.
    qint64 sparse_gen_size = 0;
};

void PrintTo(const RealWorldCase& c, std::ostream* out)
{
    *out << c.name;
}

struct RunOutput {
    QByteArray rankings;
    QByteArray frequencies;
    QStringList boxes;
    bool wrote = false;  // either output file exists
};

RunOutput compile_and_run(const RealWorldCase& c, const std::map<QString, QByteArray>& files)
{
    WorkingFolder folder;
    for (const auto& [name, bytes] : files)
        folder.write(name, bytes);
    if (c.sparse_gen_size > 0) {
        QFile gen(folder.path("gen.txt"));
        EXPECT_TRUE(gen.open(QIODevice::ReadWrite) && gen.resize(c.sparse_gen_size));
    }
    BoxRecorder boxes;
    auto dialog = hardening::make_dialog(folder, c.system);
    if (files.count("script.txt"))
        dialog->compile_slot();
    // What "&Start" hands to a run, with the clock's seed replaced by a
    // fixed one.
    clear_gaussian_spare();
    Korvelrun experiment;
    dialog->fill_experiment(experiment);
    experiment.random.state = -kSeed;
    allocation_counter::set_byte_limit(kHeapBound);
    allocation_counter::start();
    try {
        experiment.run();
    } catch (const std::bad_alloc&) {
        ADD_FAILURE() << "the run asked for more than " << kHeapBound << " bytes of heap";
    }
    allocation_counter::stop();
    allocation_counter::set_byte_limit(0);
    const bool wrote = QFile::exists(folder.path("rankings.txt")) ||
                       QFile::exists(folder.path("freq.txt"));
    return {folder.read("rankings.txt"), folder.read("freq.txt"), BoxRecorder::texts(), wrote};
}

class RealWorldFiles : public ::testing::TestWithParam<RealWorldCase> {};

TEST_P(RealWorldFiles, RunAsTheSameContentWrittenTidilyOrEndInOneBox)
{
    const RealWorldCase& c = GetParam();
    const RunOutput as_found = compile_and_run(c, c.as_found);
    if (!c.box.empty()) {
        ASSERT_EQ(as_found.boxes.size(), 1) << as_found.boxes.join(" | ").toStdString();
        const QString& text = as_found.boxes.front();
        for (const QString& part : c.box)
            EXPECT_TRUE(text.contains(part)) << text.toStdString();
        EXPECT_FALSE(as_found.wrote);
        return;
    }
    EXPECT_TRUE(as_found.boxes.isEmpty()) << as_found.boxes.join(" | ").toStdString();

    const RunOutput tidy = compile_and_run(c, c.tidy);
    ASSERT_TRUE(tidy.boxes.isEmpty()) << tidy.boxes.join(" | ").toStdString();
    const hardening::RunFiles files =
        hardening::read_run_files(tidy.rankings, tidy.frequencies, c.system.inputs, c.system.outputs,
                                  c.system.constraints, true);
    ASSERT_TRUE(files.problem.isEmpty()) << files.problem.toStdString();
    ASSERT_EQ(files.generations.size(), 3u);

    EXPECT_EQ(as_found.rankings, tidy.rankings);
    EXPECT_EQ(as_found.frequencies, tidy.frequencies);
}

const System kSmall{3, 4, 2};
const System kWide{2, 99, 2};
const System kCompiled{2, 3, 2};

const QByteArray kComment = "% token counts\n";
const QByteArray kGen = kComment + gen_rows(kSmall, 1);
const QByteArray kStar = kSmall.star_file();
const std::map<QString, QByteArray> kTidy = {{"gen.txt", kGen}, {"star.txt", kStar}};

// Counts for kSmall with a slip: `line` (2 to 4) of the tidy file holds `row`.
std::map<QString, QByteArray> gen_with_row(int line, const QByteArray& row)
{
    QList<QByteArray> lines = QByteArray(kComment + "700 300 0 -1\n40 60 0 -1\n5 5 5 5\n").split('\n');
    lines[line - 1] = row;
    return {{"gen.txt", lines.join('\n')}, {"star.txt", kStar}};
}

std::map<QString, QByteArray> star_of(const QByteArray& star)
{
    return {{"gen.txt", kGen}, {"star.txt", star}};
}

const QString kGenName = QStringLiteral("\"gen.txt\"");
const QString kStarName = QStringLiteral("\"star.txt\"");
const QString kNoNumber = QStringLiteral("which is not a whole number");
const QString kNoCount = QStringLiteral("which is no count: a count is -1 for no candidate or a whole number from 0.");
const QString kCompile = QStringLiteral("Press Compile to write it anew for these sizes.");

INSTANTIATE_TEST_SUITE_P(
    Hardening, RealWorldFiles,
    ::testing::Values(
        RealWorldCase{"crlf_gen_and_star_files", kSmall,
                      {{"gen.txt", crlf(kComment + gen_rows(kSmall, 1))},
                       {"star.txt", crlf(kSmall.star_file())}},
                      {{"gen.txt", kComment + gen_rows(kSmall, 1)}, {"star.txt", kSmall.star_file()}}},
        RealWorldCase{"byte_order_mark_before_a_comment", kSmall,
                      {{"gen.txt", kByteOrderMark + kComment + gen_rows(kSmall, 1)},
                       {"star.txt", kByteOrderMark + kSmall.star_file()}},
                      {{"gen.txt", kComment + gen_rows(kSmall, 1)}, {"star.txt", kSmall.star_file()}}},
        RealWorldCase{"byte_order_mark_before_a_count", kSmall,
                      {{"gen.txt", kByteOrderMark + gen_rows(kSmall, 1)}, {"star.txt", kSmall.star_file()}},
                      {{"gen.txt", gen_rows(kSmall, 1)}, {"star.txt", kSmall.star_file()}}},
        RealWorldCase{"row_of_99_slots_of_6_digit_counts", kWide,
                      {{"gen.txt", gen_rows(kWide, 6)}, {"star.txt", kWide.star_file()}},
                      {{"gen.txt", gen_rows(kWide, 1)}, {"star.txt", kWide.star_file()}}},
        RealWorldCase{"comment_of_2000_characters", kSmall,
                      {{"gen.txt", "% " + QByteArray(2000, 'c') + '\n' + gen_rows(kSmall, 1).replace(
                                       "\n", " % " + QByteArray(2000, 'r') + '\n')},
                       {"star.txt", kSmall.star_file()}},
                      {{"gen.txt", kComment + gen_rows(kSmall, 1)}, {"star.txt", kSmall.star_file()}}},
        RealWorldCase{"script_with_a_600_character_name", kCompiled,
                      {{"gen.txt", gen_rows(kCompiled, 1)}, {"script.txt", script_named(QByteArray(600, 'N'))}},
                      {{"gen.txt", gen_rows(kCompiled, 1)}, {"script.txt", script_named("N")}}},
        RealWorldCase{"script_with_300_accented_letters", kCompiled,
                      {{"gen.txt", gen_rows(kCompiled, 1)},
                       {"script.txt", script_named(QString(300, QChar(0xE9)).toUtf8())}},
                      {{"gen.txt", gen_rows(kCompiled, 1)}, {"script.txt", script_named("e")}}},
        // Line ends, white space and encodings.
        RealWorldCase{"lone_carriage_returns", kSmall,
                      {{"gen.txt", old_mac(kGen)}, {"star.txt", old_mac(kStar)}}, kTidy},
        RealWorldCase{"lines_of_blanks_and_tabs", kSmall,
                      {{"gen.txt", " \t\n" + QByteArray(kGen).replace("\n", "\n  \n\t\n")},
                       {"star.txt", QByteArray(kStar).replace("\n", "\n \t \n")}},
                      kTidy},
        RealWorldCase{"last_line_of_one_character", kSmall,
                      {{"gen.txt", gen_rows(System{2, 4, 2}, 1) + "7"}, {"star.txt", kStar}},
                      {{"gen.txt", gen_rows(System{2, 4, 2}, 1) + "7\n"}, {"star.txt", kStar}}},
        RealWorldCase{"utf16le_with_byte_order_mark", kSmall,
                      {{"gen.txt", encoded(crlf(kGen), QStringConverter::Utf16LE)},
                       {"star.txt", encoded(crlf(kStar), QStringConverter::Utf16LE)}},
                      kTidy},
        RealWorldCase{"utf16be_with_byte_order_mark", kSmall,
                      {{"gen.txt", encoded(kGen, QStringConverter::Utf16BE)},
                       {"star.txt", encoded(old_mac(kStar), QStringConverter::Utf16BE)}},
                      kTidy},
        RealWorldCase{"utf32_with_byte_order_mark", kSmall,
                      {{"gen.txt", encoded(kGen, QStringConverter::Utf32LE)},
                       {"star.txt", encoded(kStar, QStringConverter::Utf32BE)}},
                      kTidy},
        RealWorldCase{"utf16_without_byte_order_mark", kSmall,
                      {{"gen.txt", encoded(kGen, QStringConverter::Utf16LE, false)}, {"star.txt", kStar}},
                      {},
                      {kGenName, "is not a text file", "line 1 holds a NUL byte"}},
        // Its last count cut in half, as a copy that stopped short leaves it.
        RealWorldCase{"utf16_cut_inside_its_last_character", kSmall,
                      {{"gen.txt", encoded(kGen.chopped(2), QStringConverter::Utf16LE).chopped(1)},
                       {"star.txt", kStar}},
                      {},
                      {kGenName, "is cut off: it ends with part of a UTF-16 character."}},
        RealWorldCase{"utf32_cut_inside_its_last_character", kSmall,
                      {{"gen.txt", kGen}, {"star.txt", encoded(kStar, QStringConverter::Utf32BE).chopped(3)}},
                      {},
                      {kStarName, "is cut off: it ends with part of a UTF-32 character."}},
        RealWorldCase{"nul_in_a_row", kSmall,
                      {{"gen.txt", QByteArray(kGen).replace("\n1", QByteArray("\n1\0", 4))},
                       {"star.txt", kStar}},
                      {},
                      {kGenName, "is not a text file", "line 3 holds a NUL byte"}},
        RealWorldCase{"sparse_file_of_4_gib", kSmall, {{"gen.txt", ""}, {"star.txt", kStar}}, {},
                      {kGenName, "is not a text file", "line 1 holds a NUL byte"}, kSparseSize},
        RealWorldCase{"comment_line_of_4_gib", kSmall, {{"gen.txt", "%"}, {"star.txt", kStar}}, {},
                      {kGenName, "is not a text file", "line 1 holds a NUL byte"}, kSparseSize},
        // Slips in counts.
        RealWorldCase{"letter_in_a_count", kSmall, gen_with_row(2, "700 3O0 0 -1"), {},
                      {kGenName, "Line 2 ", "\"3O0\"", kNoNumber}},
        RealWorldCase{"fraction", kSmall, gen_with_row(3, "40 60.5 0 -1"), {},
                      {kGenName, "Line 3 ", "\"60.5\"", kNoNumber}},
        RealWorldCase{"words", kSmall, gen_with_row(4, "seven hundred 5 5"), {},
                      {kGenName, "Line 4 ", "\"seven\"", kNoNumber}},
        RealWorldCase{"proportions", kSmall, gen_with_row(2, "0.7 0.3 0 -1"), {},
                      {kGenName, "Line 2 ", "\"0.7\"", kNoNumber}},
        RealWorldCase{"count_below_minus_one", kSmall, gen_with_row(2, "700 -5 0 -1"), {},
                      {kGenName, "Line 2 ", "\"-5\"", kNoCount}},
        RealWorldCase{"least_count_of_the_range", kSmall, gen_with_row(3, "-2147483648 60 0 -1"), {},
                      {kGenName, "Line 3 ", "\"-2147483648\"", kNoCount}},
        // Star files for other sizes.
        RealWorldCase{"star_file_for_more_constraints", kSmall, star_of(System{3, 4, 3}.star_file()),
                      kTidy},
        RealWorldCase{"star_file_without_marks", kSmall, star_of(without_percent_lines(kStar)), kTidy},
        RealWorldCase{"star_file_for_fewer_inputs", kSmall, star_of(System{2, 4, 2}.star_file()), {},
                      {kStarName, "the \"%\" line at line 6 falls inside the 3 rows of constraint 1",
                       kCompile}},
        RealWorldCase{"star_file_for_more_inputs", kSmall, star_of(System{4, 4, 2}.star_file()), {},
                      {kStarName, "line 5 should begin the rows of constraint 2", kCompile}},
        // One constraint: no later mark shows where its rows should end.
        RealWorldCase{"star_file_of_one_constraint_for_more_inputs", System{3, 4, 1},
                      star_of(System{4, 4, 1}.star_file()), {},
                      {kStarName, "line 5 goes on with the rows of constraint 1", kCompile}},
        RealWorldCase{"star_file_for_more_outputs", kSmall, star_of(System{3, 5, 2}.star_file()), {},
                      {kStarName, "line 2 holds 5 values, but there are 4 output slots", kCompile}},
        RealWorldCase{"star_file_for_fewer_outputs_without_marks", kSmall,
                      star_of(without_percent_lines(System{3, 3, 2}.star_file())), {},
                      {kStarName, "line 1 holds 3 values, but there are 4 output slots", kCompile}}),
    [](const ::testing::TestParamInfo<RealWorldCase>& info) { return std::string(info.param.name); });

} // namespace
