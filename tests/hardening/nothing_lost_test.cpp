// A start or a compilation that cannot work must say so once and leave every
// file it could have touched exactly as it was: the bytes of each file in
// the working folder are compared before and after, and no file may appear
// or vanish.

#include "hardening/hardening_support.h"

#include "dialog/korvelimpl.h"

#include <QFile>
#include <QLCDNumber>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <unistd.h>

namespace {

using hardening::BoxRecorder;
using hardening::System;
using hardening::WorkingFolder;
using Settings = std::vector<std::pair<QString, QString>>;

const System kSystem{2, 3, 2};
const QByteArray kScript = "Max:o>1;1\nDep:i==2 & o!=2;1\n";

// The files of a working experiment, each holding bytes that the test can
// recognise afterwards.
void write_known_files(const WorkingFolder& folder)
{
    folder.write("gen.txt", kSystem.gen_file());
    folder.write("star.txt", kSystem.star_file());
    folder.write("rankings.txt", "rankings of an earlier run\n");
    folder.write("freq.txt", "frequencies of an earlier run\n");
    folder.write("script.txt", kScript);
}

void make_unreadable(const WorkingFolder& folder, const QString& name)
{
    QFile::setPermissions(folder.path(name), QFileDevice::WriteOwner);
}

struct BadInput {
    const char* name;
    Settings settings;
    // Changes the known files into the bad input; may be empty.
    std::function<void(const WorkingFolder&)> spoil;
    // The one box must name this (a file name, or the setting at fault).
    QString named;
    bool needs_permissions = false;
};

void PrintTo(const BadInput& input, std::ostream* out)
{
    *out << input.name;
}

std::string case_name(const ::testing::TestParamInfo<BadInput>& info)
{
    std::string name = info.param.name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

class BadStart : public ::testing::TestWithParam<BadInput> {};
class BadCompilation : public ::testing::TestWithParam<BadInput> {};

// Checks that the action below showed one box naming the fault and changed
// nothing in the working folder.
void expect_nothing_lost(const BadInput& input, const std::function<void(Korvel&)>& act)
{
    if (input.needs_permissions && ::geteuid() == 0)
        GTEST_SKIP() << "root reads and writes every file whatever its permissions";
    for (const auto& setting : input.settings)
        if (setting.second.startsWith("/dev/") && !QFile::exists(setting.second))
            GTEST_SKIP() << "this system has no " << setting.second.toStdString();
    WorkingFolder folder;
    write_known_files(folder);
    if (input.spoil)
        input.spoil(folder);
    BoxRecorder boxes;
    auto dialog = hardening::make_dialog(folder, kSystem, input.settings);
    const auto before = folder.snapshot();

    act(*dialog);

    ASSERT_EQ(BoxRecorder::texts().size(), 1) << BoxRecorder::texts().join(" | ").toStdString();
    EXPECT_TRUE(BoxRecorder::texts().front().contains(input.named))
        << BoxRecorder::texts().front().toStdString();
    EXPECT_EQ(folder.snapshot(), before);
    EXPECT_FALSE(dialog->corpusTable->isVisible());
    EXPECT_FALSE(dialog->generationsLCDNumber->isVisible());
}

TEST_P(BadStart, ShowsOneBoxAndLeavesEveryFileAsItWas)
{
    expect_nothing_lost(GetParam(), [](Korvel& dialog) { dialog.run_slot(); });
}

TEST_P(BadCompilation, ShowsOneBoxAndLeavesEveryFileAsItWas)
{
    expect_nothing_lost(GetParam(), [](Korvel& dialog) { dialog.compile_slot(); });
}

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
                     QFile::setPermissions(f.path("rankings.txt"), QFileDevice::ReadOwner);
                 },
                 "rankings.txt", true},
        BadInput{"no output slots to observe", {{"NOutputs", "0"}}, {}, "NOutputs"},
        BadInput{"step size 0 in a learning experiment", {{"StepSize", "0"}, {"evolution", "0"}}, {},
                 "StepSize"}),
    case_name);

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
                     QFile::setPermissions(f.path("star.txt"), QFileDevice::ReadOwner);
                 },
                 "star.txt", true},
        BadInput{"star file on a full device", {{"starfile", "/dev/full"}}, {}, "/dev/full"}),
    case_name);

} // namespace
