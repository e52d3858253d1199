// Input files as editors and other programs leave them: CR-LF line ends, a
// byte order mark, lines far longer than anyone types, names in scripts
// that make long star-file headers. Each goes through the dialog (Compile
// where there is a script, then a run seeded alike) next to the same
// content written tidily, and both runs must leave the same bytes in the
// rankings and frequencies files.

#include "hardening/hardening_support.h"

#include "dialog/korvelimpl.h"
#include "engine/gaussian_spare.h"
#include "engine/korvel_run.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using hardening::BoxRecorder;
using hardening::System;
using hardening::WorkingFolder;

const std::int32_t kSeed = 20261214;
const QByteArray kByteOrderMark = "\xEF\xBB\xBF";

QByteArray crlf(QByteArray text)
{
    return text.replace("\n", "\r\n");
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
};

void PrintTo(const RealWorldCase& c, std::ostream* out)
{
    *out << c.name;
}

struct RunOutput {
    QByteArray rankings;
    QByteArray frequencies;
};

RunOutput compile_and_run(const RealWorldCase& c, const std::map<QString, QByteArray>& files)
{
    WorkingFolder folder;
    for (const auto& [name, bytes] : files)
        folder.write(name, bytes);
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
    experiment.run();
    EXPECT_TRUE(BoxRecorder::texts().isEmpty()) << BoxRecorder::texts().join(" | ").toStdString();
    return {folder.read("rankings.txt"), folder.read("freq.txt")};
}

class RealWorldFiles : public ::testing::TestWithParam<RealWorldCase> {};

TEST_P(RealWorldFiles, RunAsTheSameContentWrittenTidily)
{
    const RealWorldCase& c = GetParam();
    const RunOutput tidy = compile_and_run(c, c.tidy);
    const hardening::RunFiles files =
        hardening::read_run_files(tidy.rankings, tidy.frequencies, c.system.inputs, c.system.outputs,
                                  c.system.constraints, true);
    ASSERT_TRUE(files.problem.isEmpty()) << files.problem.toStdString();
    ASSERT_EQ(files.generations.size(), 3u);

    const RunOutput as_found = compile_and_run(c, c.as_found);
    EXPECT_EQ(as_found.rankings, tidy.rankings);
    EXPECT_EQ(as_found.frequencies, tidy.frequencies);
}

const System kSmall{3, 4, 2};
const System kWide{2, 99, 2};
const System kCompiled{2, 3, 2};

const QByteArray kComment = "% token counts\n";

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
                      {{"gen.txt", gen_rows(kCompiled, 1)}, {"script.txt", script_named("e")}}}),
    [](const ::testing::TestParamInfo<RealWorldCase>& info) { return std::string(info.param.name); });

} // namespace
