// A start or a compilation that cannot work must say so once and leave every
// file it could have touched exactly as it was: the bytes of each file in
// the working folder are compared before and after, and no file may appear
// or vanish.

#include "hardening/hardening_support.h"

#include "compiler/quorrinrun.h"
#include "dialog/korvelimpl.h"

#include <QFile>
#include <QLCDNumber>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <limits>
#include <unistd.h>

namespace {

using hardening::BoxRecorder;
using hardening::System;
using hardening::WorkingFolder;
using Settings = std::vector<std::pair<QString, QString>>;

// Two inputs, three output slots and two constraints, with the default 5 tokens; expected box
// texts such as "only 1 of the 2 data lines" and "there are 3 output slots" follow from these
// sizes.
const System kSystem{2, 3, 2};
// Written as script.txt for every case; a compilation case spoils one other setting or file, so
// this script is what the rest of Compile sees.
const QByteArray kScript = "Max:o>1;1\nDep:i==2 & o!=2;1\n";

// The files of a working experiment, each holding bytes that the test can
// recognise afterwards.
void write_known_files(const WorkingFolder& folder)
{
    folder.write("gen.txt", kSystem.gen_file());
    folder.write("star.txt", kSystem.star_file());
    // The two outputs already hold recognisable text, so a run that truncated or rewrote either
    // before refusing would change the snapshot.
    folder.write("rankings.txt", "rankings of an earlier run\n");
    folder.write("freq.txt", "frequencies of an earlier run\n");
    folder.write("script.txt", kScript);
}

void make_unreadable(const WorkingFolder& folder, const QString& name)
{
    // The owner keeps only write permission and everyone else loses all, so opening the file for
    // reading fails for anyone but root.
    QFile::setPermissions(folder.path(name), QFileDevice::WriteOwner);
}

// Fields without defaults come first, so the brace lists below can stop after named and take the
// defaults for the rest.
struct BadInput {
    // Shown in the trace and, through case_name, used as the test's name.
    const char* name;
    // Extra settings lines, appended after make_dialog's defaults.
    Settings settings;
    // Changes the known files into the bad input; may be empty.
    std::function<void(const WorkingFolder&)> spoil;
    // The one box must name this (a file name, or the setting at fault).
    QString named;
    // Set for cases that rely on file permissions; they are skipped when running as root.
    bool needs_permissions = false;
    // Changes the dialog once it is built, for what the settings file
    // cannot carry; may be empty.
    std::function<void(Korvel&)> edit = {};
    // Refused before the settings are saved, so the settings file too
    // stays as it was.
    bool keeps_settings = false;
};

// A bad value that only the dialog's members can hold. A bad file name is
// refused before the settings are saved; a bad number by the run.
BadInput bad_member(const char* name, std::function<void(Korvel&)> edit, const QString& named,
                    bool keeps_settings = true)
{
    // Fields follow declaration order: no settings or spoil, the permissions flag false, then the
    // edit and keeps_settings. The noise and plasticity cases pass false because the run refuses
    // them, which comes after the settings are saved.
    return BadInput{name, {}, {}, named, false, std::move(edit), keeps_settings};
}

// An output that is the same file as something the run must not destroy.
BadInput shared_output(const char* name, Settings settings, const QString& named,
                       std::function<void(const WorkingFolder&)> spoil = {})
{
    // The settings file must stay as it was for every case built here.
    return BadInput{name, std::move(settings), std::move(spoil), named, false, {}, true};
}

// A file role named by something that is no file.
BadInput not_a_file(const char* name, const char* key, const QString& target, bool pipe)
{
    std::function<void(const WorkingFolder&)> spoil;
    // Only a pipe is made here; a device path such as /dev/zero already exists, and
    // expect_nothing_lost skips the case where it does not.
    if (pipe)
        spoil = [target](const WorkingFolder& f) { hardening::make_named_pipe(f.path(target)); };
    // The setting names the target and the box must name it too; the permissions flag and
    // keeps_settings keep their defaults of false.
    return BadInput{name, {{key, target}}, spoil, target};
}

// Googletest finds this by argument-dependent lookup and prints just the case name in failure
// messages instead of the struct's bytes.
void PrintTo(const BadInput& input, std::ostream* out)
{
    *out << input.name;
}

// Parameter names may hold only letters, digits and underscores, so "GEN file is a folder" becomes
// "GEN_file_is_a_folder"; the cast keeps isalnum defined for bytes above 127.
std::string case_name(const ::testing::TestParamInfo<BadInput>& info)
{
    std::string name = info.param.name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

// Two suites over the same BadInput type; one presses start and the other Compile, and both run
// through expect_nothing_lost.
class BadStart : public ::testing::TestWithParam<BadInput> {};
class BadCompilation : public ::testing::TestWithParam<BadInput> {};

// Checks that the action below showed one box naming the fault and changed
// nothing in the working folder.
void expect_nothing_lost(const BadInput& input, const std::function<void(Korvel&)>& act)
{
    // GTEST_SKIP returns from this helper, so act is never called for a skipped case.
    if (input.needs_permissions && ::geteuid() == 0)
        GTEST_SKIP() << "root reads and writes every file whatever its permissions; "
                        "the test permissions_as_ordinary_user runs this case as an ordinary user";
    // Only device paths are checked for existence; relative names are never skipped here.
    for (const auto& setting : input.settings)
        if (setting.second.startsWith("/dev/") && !QFile::exists(setting.second))
            GTEST_SKIP() << "this system has no " << setting.second.toStdString();
    // The folder comes first so it is current while everything below runs, and it is destroyed
    // last, after the dialog and the recorder.
    WorkingFolder folder;
    write_known_files(folder);
    // Spoiling happens before the dialog is built, so the dialog sees the bad file from the start.
    if (input.spoil)
        input.spoil(folder);
    // The recorder is installed before the dialog is built, so a box raised during construction is
    // counted too, and it outlives the dialog.
    BoxRecorder boxes;
    auto dialog = hardening::make_dialog(folder, kSystem, input.settings);
    // Member edits come after construction and override whatever the settings file gave.
    if (input.edit)
        input.edit(*dialog);
    // The baseline is taken after make_dialog wrote the settings file and built the dialog, so
    // only what the action does is compared.
    const auto before = folder.snapshot();
    // The settings file is left out of snapshots and compared on its own, and only for cases
    // refused before the settings are saved.
    const QByteArray settings_before = folder.read(".korvelrc");

    act(*dialog);

    // Exactly one box: none means the fault went unreported, and two mean it was reported twice or
    // another fault followed; all texts are joined into the failure message.
    ASSERT_EQ(BoxRecorder::texts().size(), 1) << BoxRecorder::texts().join(" | ").toStdString();
    EXPECT_TRUE(BoxRecorder::texts().front().contains(input.named))
        << BoxRecorder::texts().front().toStdString();
    // The maps compare equal only if every key, kind suffix included, and every byte match, so a
    // changed, added or removed file, folder, link or pipe fails here.
    EXPECT_EQ(folder.snapshot(), before);
    if (input.keeps_settings) {
        EXPECT_EQ(folder.read(".korvelrc"), settings_before);
    }
    // A refused action must also leave the corpus table and the generations counter hidden.
    EXPECT_FALSE(dialog->corpusTable->isVisible());
    EXPECT_FALSE(dialog->generationsLCDNumber->isVisible());
}

TEST_P(BadStart, ShowsOneBoxAndLeavesEveryFileAsItWas)
{
    // The same checks serve every start case; only this action differs between the two suites.
    expect_nothing_lost(GetParam(), [](Korvel& dialog) { dialog.run_slot(); });
}

TEST_P(BadCompilation, ShowsOneBoxAndLeavesEveryFileAsItWas)
{
    expect_nothing_lost(GetParam(), [](Korvel& dialog) { dialog.compile_slot(); });
}

// Start cases: missing, unreadable, malformed or out-of-range inputs, outputs that cannot be made
// or that share a file with an input, and names that hold control characters.
INSTANTIATE_TEST_SUITE_P(
    Hardening, BadStart,
    ::testing::Values(
        BadInput{"missing GEN file", {{"genfile", "absent.txt"}}, {}, "absent.txt"},
        BadInput{"missing star file", {{"starfile", "absent.txt"}}, {}, "absent.txt"},
        BadInput{"no GEN file named", {{"genfile", ""}}, {}, "GEN file"},
        BadInput{"GEN file is a folder",
                 {{"genfile", "folder"}},
                 [](const WorkingFolder& f) { f.make_folder("folder"); },
                 "folder"},
        BadInput{"star file is a folder",
                 {{"starfile", "folder"}},
                 [](const WorkingFolder& f) { f.make_folder("folder"); },
                 "folder"},
        BadInput{"unreadable GEN file", {}, [](const WorkingFolder& f) { make_unreadable(f, "gen.txt"); },
                 "gen.txt", true},
        BadInput{"unreadable star file", {}, [](const WorkingFolder& f) { make_unreadable(f, "star.txt"); },
                 "star.txt", true},
        BadInput{"short GEN file", {}, [](const WorkingFolder& f) { f.write("gen.txt", "% one row\n5 3 0\n"); },
                 "gen.txt"},
        BadInput{"short star file", {},
                 [](const WorkingFolder& f) { f.write("star.txt", "% C1\n0\t1\t2\t\n1\t1\t1\t\n\n\n% C2\n"); },
                 "star.txt"},
        BadInput{"GEN data line without a value", {},
                 [](const WorkingFolder& f) { f.write("gen.txt", "5 3 0\n  ,; % nothing\n"); }, "gen.txt"},
        BadInput{"empty GEN file", {}, [](const WorkingFolder& f) { f.write("gen.txt", ""); }, "gen.txt"},
        BadInput{"rankings file in a missing folder", {{"con_outputfile", "missing/rankings.txt"}}, {},
                 "missing/rankings.txt"},
        BadInput{"frequencies file in a missing folder", {{"gen_outputfile", "missing/freq.txt"}}, {},
                 "missing/freq.txt"},
        BadInput{"frequencies file is a folder",
                 {{"gen_outputfile", "folder"}},
                 [](const WorkingFolder& f) { f.make_folder("folder"); },
                 "folder"},
        BadInput{"unwritable rankings file", {},
                 [](const WorkingFolder& f) {
                     // Read-only for its owner, so the rankings file cannot be opened for writing
                     // except by root.
                     QFile::setPermissions(f.path("rankings.txt"), QFileDevice::ReadOwner);
                 },
                 "rankings.txt", true},
        BadInput{"no output slots to observe", {{"NOutputs", "0"}}, {}, "number of outputs"},
        BadInput{"step size 0 in a learning experiment", {{"StepSize", "0"}, {"evolution", "0"}}, {},
                 "step size"},
        BadInput{"GEN file without a token", {}, [](const WorkingFolder& f) { f.write("gen.txt", "0 0 0\n-1 0 0\n"); },
                 "gen.txt"},
        BadInput{"GEN row whose tokens an int cannot count", {},
                 [](const WorkingFolder& f) { f.write("gen.txt", "2147483647 1 0\n0 5 0\n"); }, "gen.txt"},
        BadInput{"initial value not a number", {{"InitialValue", "nan"}}, {}, "initial ranking is nan"},
        BadInput{"initial value minus infinity", {{"InitialValue", "-inf"}}, {}, "initial ranking is -inf"},
        bad_member("infinite noise", [](Korvel& d) { d.Noise = std::numeric_limits<double>::infinity(); },
                   "noise is inf", false),
        bad_member("plasticity not a number",
                   [](Korvel& d) { d.Plasticity = std::numeric_limits<double>::quiet_NaN(); }, "plasticity is nan",
                   false),
        not_a_file("GEN file is a named pipe", "genfile", "pipe", true),
        not_a_file("star file is a named pipe", "starfile", "pipe", true),
        not_a_file("rankings file is a named pipe", "con_outputfile", "pipe", true),
        not_a_file("frequencies file is a named pipe", "gen_outputfile", "pipe", true),
        not_a_file("GEN file is an endless device", "genfile", "/dev/zero", false),
        not_a_file("star file is an endless device", "starfile", "/dev/zero", false),
        bad_member("GEN file name with a line break",
                   [](Korvel& d) { d.genfile = "gen.txt\n[con_outputfile]:gen.txt"; }, "GEN file"),
        bad_member("scriptfile name with a carriage return", [](Korvel& d) { d.scriptfile = "script\r.txt"; },
                   "scriptfile"),
        bad_member("rankings file name with a NUL",
                   [](Korvel& d) { d.con_outputfile = QStringLiteral("rankings.txt") + QChar(0) + "x"; },
                   "rankings file"),
        shared_output("rankings file is the GEN file", {{"con_outputfile", "gen.txt"}}, "GEN file"),
        shared_output("frequencies file is the star file by another path", {{"gen_outputfile", "./star.txt"}},
                      "starfile"),
        shared_output("rankings file links to the script", {{"con_outputfile", "link"}}, "scriptfile",
                      [](const WorkingFolder& f) { QFile::link(f.path("script.txt"), f.path("link")); }),
        shared_output("frequencies file is the settings file", {{"gen_outputfile", ".korvelrc"}},
                      "settings file"),
        shared_output("both outputs one new file", {{"con_outputfile", "new.txt"}, {"gen_outputfile", "./new.txt"}},
                      "rankings file"),
        BadInput{"rankings file a dangling link, frequencies file in a missing folder",
                 {{"con_outputfile", "dangling"}, {"gen_outputfile", "missing/freq.txt"}},
                 [](const WorkingFolder& f) { QFile::link(f.path("target.txt"), f.path("dangling")); },
                 "missing/freq.txt"}),
    case_name);

// Compile cases, since Compile reads the script and writes the star file: a missing or unreadable
// script, a star file that cannot be written or that is another input, and names with control
// characters.
INSTANTIATE_TEST_SUITE_P(
    Hardening, BadCompilation,
    ::testing::Values(
        BadInput{"missing script", {{"scriptfile", "absent.txt"}}, {}, "absent.txt"},
        BadInput{"no script named", {{"scriptfile", ""}}, {}, "scriptfile"},
        BadInput{"script is a folder",
                 {{"scriptfile", "folder"}},
                 [](const WorkingFolder& f) { f.make_folder("folder"); },
                 "folder"},
        BadInput{"unreadable script", {}, [](const WorkingFolder& f) { make_unreadable(f, "script.txt"); },
                 "script.txt", true},
        BadInput{"star file in a missing folder", {{"starfile", "missing/star.txt"}}, {},
                 "missing/star.txt"},
        BadInput{"star file is a folder",
                 {{"starfile", "folder"}},
                 [](const WorkingFolder& f) { f.make_folder("folder"); },
                 "folder"},
        BadInput{"unwritable star file", {},
                 [](const WorkingFolder& f) {
                     // Read-only for its owner, so writing the star file fails unless running as
                     // root.
                     QFile::setPermissions(f.path("star.txt"), QFileDevice::ReadOwner);
                 },
                 "star.txt", true},
        BadInput{"star file on a full device", {{"starfile", "/dev/full"}}, {}, "/dev/full"},
        not_a_file("script is a named pipe", "scriptfile", "pipe", true),
        not_a_file("script is an endless device", "scriptfile", "/dev/zero", false),
        not_a_file("star file is a named pipe", "starfile", "pipe", true),
        BadInput{"star file is the script by another path", {{"starfile", "./script.txt"}}, {}, "scriptfile"},
        BadInput{"star file is the GEN file", {{"starfile", "gen.txt"}}, {}, "GEN file"},
        bad_member("star file name with a line break", [](Korvel& d) { d.starfile = "star\n.txt"; },
                   "starfile"),
        bad_member("script name with a NUL",
                   [](Korvel& d) { d.scriptfile = QStringLiteral("script.txt") + QChar(0) + "x"; },
                   "scriptfile")),
    case_name);

// A name may hold "%1" as a message holds its places for values; each value
// must still land in its own place and leave the name as it was typed.
TEST(NamesLikePlaceholders, TheBoxShowsTheNameAsTyped)
{
    // One case per message: settings and spoil make the fault, act picks the dialog action through
    // a pointer to member, and text is the whole expected box.
    struct Case {
        const char* name;
        Settings settings;
        std::function<void(const WorkingFolder&)> spoil;
        void (Korvel::*act)();
        QString text;
    };
    // One level of parentheses beyond QuorrinRun::MaxNestingLevels around a single condition, so
    // the line is too deep by exactly one.
    const QByteArray deep = QByteArray(QuorrinRun::MaxNestingLevels + 1, '(') + "o>1" +
                            QByteArray(QuorrinRun::MaxNestingLevels + 1, ')');
    // Appended to each star-file message, which ends by telling the user to write the file anew
    // with Compile.
    const QString hint = " Press Compile to write it anew for these sizes.";
    // Every file name holds "%1" and "%2"; if a value were filled in after the name, it could land
    // in the name's own places and the text would differ.
    const Case cases[] = {
        {"GEN number out of range", {{"genfile", "gen%1%2.txt"}},
         [](const WorkingFolder& f) { f.write("gen%1%2.txt", "5 0 0\n0 2147483648 0\n"); }, &Korvel::run_slot,
         "Line 2 of the GEN file \"gen%1%2.txt\" holds the number 2147483648, which lies outside the range "
         "from -2147483648 to 2147483647."},
        {"short GEN file", {{"genfile", "gen%1%2.txt"}},
         [](const WorkingFolder& f) { f.write("gen%1%2.txt", "5 3 0\n"); }, &Korvel::run_slot,
         "The GEN file \"gen%1%2.txt\" holds only 1 of the 2 data lines that the sizes need."},
        {"GEN line with a NUL byte", {{"genfile", "gen%1%2.txt"}},
         [](const WorkingFolder& f) { f.write("gen%1%2.txt", QByteArray("5 3 0\n0 5\0 0\n", 13)); },
         &Korvel::run_slot, "The GEN file \"gen%1%2.txt\" is not a text file: line 2 holds a NUL byte."},
        {"GEN row whose tokens an int cannot count", {{"genfile", "gen%1%2.txt"}},
         [](const WorkingFolder& f) { f.write("gen%1%2.txt", "2147483647 1 0\n0 5 0\n"); }, &Korvel::run_slot,
         "Input 1 of the GEN file \"gen%1%2.txt\" holds 2147483648 tokens in all, but a run can count at most "
         "2147483647 tokens of one input."},
        {"star block without its \"%\" line", {{"starfile", "star%1%2.txt"}},
         [](const WorkingFolder& f) { f.write("star%1%2.txt", "% C1\n0 1 2\n1 1 1\n0 0 0\n1 1 1\n"); },
         &Korvel::run_slot,
         "The star file \"star%1%2.txt\" does not fit these sizes: line 4 should begin the rows of constraint 2 "
         "after a \"%\" line, as the rows of every constraint do in this file, but no \"%\" line comes before "
         "it." + hint},
        {"star \"%\" line inside a block", {{"starfile", "star%1%2.txt"}},
         [](const WorkingFolder& f) { f.write("star%1%2.txt", "% C1\n0 1 2\n% C2\n1 1 1\n"); },
         &Korvel::run_slot,
         "The star file \"star%1%2.txt\" does not fit these sizes: the \"%\" line at line 3 falls inside the 2 "
         "rows of constraint 1." + hint},
        {"star rows beyond the inputs", {{"starfile", "star%1%2.txt"}},
         [](const WorkingFolder& f) {
             // Two inputs give two rows per constraint, so the third row under C2, the seventh
             // line, goes beyond them.
             f.write("star%1%2.txt", "% C1\n0 1 2\n1 1 1\n% C2\n0 0 0\n1 1 1\n2 2 2\n");
         },
         &Korvel::run_slot,
         "The star file \"star%1%2.txt\" does not fit these sizes: line 7 goes on with the rows of constraint 2 "
         "after the rows that the number of inputs gives." + hint},
        {"star row too short", {{"starfile", "star%1%2.txt"}},
         [](const WorkingFolder& f) { f.write("star%1%2.txt", "% C1\n0 1\n"); }, &Korvel::run_slot,
         "The star file \"star%1%2.txt\" does not fit these sizes: line 2 holds 2 values, but there are 3 "
         "output slots." + hint},
        {"script nested too deep", {{"scriptfile", "s%1.txt"}},
         [deep](const WorkingFolder& f) { f.write("s%1.txt", "A:" + deep + ";1\n"); }, &Korvel::compile_slot,
         "Line 1 of the scriptfile \"s%1.txt\" nests its condition more than 10000 levels deep; the line is "
         "skipped."},
    };
    // Each case gets a fresh folder, the known files, its own spoil and a new recorder, so boxes
    // from earlier cases never mix in.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkingFolder folder;
        write_known_files(folder);
        // Every case in this table provides a spoil, so it is called without the emptiness check
        // used by expect_nothing_lost.
        c.spoil(folder);
        BoxRecorder boxes;
        auto dialog = hardening::make_dialog(folder, kSystem, c.settings);
        ((*dialog).*c.act)();
        // All boxes are joined with " | ", so an extra box or a missing one also fails against the
        // single expected text.
        EXPECT_EQ(BoxRecorder::texts().join(" | ").toStdString(), c.text.toStdString());
    }
}

} // namespace
