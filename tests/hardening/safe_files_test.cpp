// Files that the program replaces whole (the star file and the settings
// file) are replaced all at once or not at all: on a full disk, through a
// link, or when the program dies part-way. Names that lead to pipes or
// devices never block it, and message boxes show names exactly as typed.

#include "hardening/hardening_support.h"

#include "common/atomic_save.h"
#include "common/plain_warning.h"
#include "common/small_file_system.h"
#include "compiler/quorrinrun.h"
#include "dialog/korvelimpl.h"
#include "engine/korvel_run.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using hardening::BoxRecorder;
using hardening::System;
using hardening::WorkingFolder;

const System kSystem{2, 3, 2};
const QByteArray kScript = "Max:o>1;1\nDep:i==2 & o!=2;1\n";
const QByteArray kOldStar = "% the star file of an earlier compilation\n";
const QByteArray kOldSettings = "[NInputs]:2\n[genfile]:gen.txt\n";

mode_t mode_of(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & 07777;
}

TEST(AtomicSave, KeepsTheOldPermissionsAndReplacesALinksTarget)
{
    WorkingFolder folder;
    folder.write("target", "old");
    ::chmod(QFile::encodeName(folder.path("target")).constData(), 0640);
    ASSERT_TRUE(QFile::link("target", folder.path("link")));

    SaveTarget target;
    target.name = folder.path("link");
    QString problem;
    ASSERT_TRUE(save_atomically("star file", target, "new", problem)) << problem.toStdString();

    EXPECT_EQ(folder.read("target"), "new");
    EXPECT_EQ(mode_of(folder.path("target")), 0640u);
    EXPECT_EQ(QFileInfo(folder.path("link")).symLinkTarget(), folder.path("target"));
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(folder.path(".")).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
}

TEST(AtomicSave, RefusesWhatIsNoFileWithoutOpeningIt)
{
    WorkingFolder folder;
    hardening::make_named_pipe(folder.path("pipe"));
    folder.make_folder("folder");
    struct Case {
        const char* name;
        bool devices_allowed;
        bool saved;
        const char* said;
    };
    const Case cases[] = {
        {"pipe", true, false, "is a named pipe, not a file"},
        {"folder", true, false, "is a folder, not a file"},
        {"/dev/null", false, false, "is a device, not a file"},
        {"/dev/null", true, true, ""},
        {"missing/star", true, false, "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveTarget target;
        target.name = c.name;
        target.devices_allowed = c.devices_allowed;
        QString problem;
        EXPECT_EQ(save_atomically("star file", target, "content", problem), c.saved);
        EXPECT_TRUE(problem.contains(QLatin1String(c.said))) << problem.toStdString();
    }
}

// The file-size limit would stop the program part-way through the new
// content: the signal kills it, or, where the signal is ignored, the write
// is refused. The save meets the limit before it writes anything, so it
// is refused either way, and the file holds the old content or the new
// one whole, also when a second hard link makes the save write in place
// (a kill there cannot be undone, so only the refusal is tried). Kills at
// every step are tried in the saves' table. The in-place write in a
// folder closed to the saver is tried under the limit as an ordinary user,
// with the program's own handling of the signal, in the saves' table.
TEST(AtomicSave, AWriteStoppedPartWayLeavesTheOldFileWhole)
{
    const QByteArray fresh(4096, 'n');
    struct Case {
        const char* name;
        rlim_t size_limit;
        bool killed;
        bool hard_link;
        QByteArray expected;
    };
    const Case cases[] = {
        {"limit met where it kills", 1024, true, false, kOldStar},
        {"refused while writing", 1024, false, false, kOldStar},
        {"refused while writing in place", 1024, false, true, kOldStar},
        {"finished", RLIM_INFINITY, true, false, fresh},
        {"finished in place", RLIM_INFINITY, true, true, fresh},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkingFolder folder;
        folder.write("star.txt", kOldStar);
        if (c.hard_link) {
            ASSERT_EQ(::link(QFile::encodeName(folder.path("star.txt")).constData(),
                             QFile::encodeName(folder.path("second")).constData()),
                      0);
        }
        const QString name = folder.path("star.txt");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::signal(SIGXFSZ, c.killed ? SIG_DFL : SIG_IGN);
            const rlimit limit{c.size_limit, c.size_limit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            SaveTarget target;
            target.name = name;
            QString problem;
            const bool saved = save_atomically("star file", target, fresh, problem);
            ::_exit(saved ? 0 : problem.contains("File too large") ? 1 : 2);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // 0: saved; 1: refused, saying why.
        const int expected_status = c.size_limit == RLIM_INFINITY ? 0 : 1;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == expected_status) << status;
        EXPECT_EQ(folder.read("star.txt"), c.expected);
        if (c.hard_link) {
            EXPECT_EQ(folder.read("second"), c.expected);
        }
    }
}

// Everything of the working folder but the file system that is full.
void write_inputs(const WorkingFolder& folder)
{
    folder.write("gen.txt", kSystem.gen_file());
    folder.write("star.txt", kSystem.star_file());
    folder.write("script.txt", kScript);
}

struct FullDiskCase {
    const char* name;
    // Files made on the small file system before it is filled.
    std::vector<std::pair<QString, QByteArray>> files;
    std::vector<std::pair<QString, QString>> settings;
    std::function<void(Korvel&)> act;
    // Every one of these must be named in the one box.
    std::vector<QString> named;
    // A second name for the first file, which makes the save write in place.
    QString hard_link = {};
};

class FullDisk : public ::testing::TestWithParam<FullDiskCase> {};

TEST_P(FullDisk, OneBoxNamesEveryFileItCouldNotWriteAndNothingIsLost)
{
    const FullDiskCase& c = GetParam();
    WorkingFolder folder;
    write_inputs(folder);
    SmallFileSystem full(folder.path("full"));
    if (!full.mounted())
        GTEST_SKIP() << "cannot mount a small file system here";
    for (const auto& file : c.files)
        folder.write(file.first, file.second);
    if (!c.hard_link.isEmpty()) {
        ASSERT_EQ(::link(QFile::encodeName(folder.path(c.files.front().first)).constData(),
                         QFile::encodeName(folder.path(c.hard_link)).constData()),
                  0);
    }
    full.fill();
    BoxRecorder boxes;
    auto dialog = hardening::make_dialog(folder, kSystem, c.settings);
    const auto before = folder.snapshot();

    c.act(*dialog);

    ASSERT_EQ(BoxRecorder::texts().size(), 1) << BoxRecorder::texts().join(" | ").toStdString();
    const QString box = BoxRecorder::texts().front();
    // Each file with the system's own reason, in its own sentence.
    for (const QString& name : c.named) {
        const QStringList sentences = box.split('\n').filter('"' + name + '"');
        ASSERT_EQ(sentences.size(), 1) << box.toStdString();
        EXPECT_TRUE(sentences.front().contains("No space left on device")) << box.toStdString();
    }
    auto after = folder.snapshot();
    // Outputs are written in place, generation by generation; all the
    // other files must be as they were.
    for (const QString& name : {QStringLiteral("full/rankings.txt"), QStringLiteral("full/freq.txt")})
        after.remove(name);
    EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(
    Hardening, FullDisk,
    ::testing::Values(
        // In every case the new file takes more room than the old one
        // holds, so that a plain write would fail too. Where it needs no
        // more, the save is made in place (the saves' table).
        FullDiskCase{"compile",
                     {{"full/star.txt", kOldStar}},
                     {{"starfile", "full/star.txt"}, {"NInputs", "100"}, {"NOutputs", "30"}},
                     [](Korvel& d) { d.compile_slot(); },
                     {"full/star.txt"}},
        FullDiskCase{"compile in place",
                     {{"full/star.txt", kOldStar}},
                     {{"starfile", "full/star.txt"}, {"NInputs", "100"}, {"NOutputs", "30"}},
                     [](Korvel& d) { d.compile_slot(); },
                     {"full/star.txt"},
                     "full/second"},
        FullDiskCase{"start",
                     {},
                     {{"con_outputfile", "full/rankings.txt"}, {"gen_outputfile", "full/freq.txt"}},
                     [](Korvel& d) { d.run_slot(); },
                     {"full/rankings.txt", "full/freq.txt"}},
        FullDiskCase{"settings save",
                     {{"full/.korvelrc", kOldSettings}},
                     {{"scriptfile", QString(5000, 's')}},
                     [](Korvel& d) {
                         QDir::setCurrent("full");
                         d.save_settings();
                         QDir::setCurrent("..");
                     },
                     {".korvelrc"}}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

TEST(SettingsFile, APipeOrDeviceIsNeitherReadNorWritten)
{
    for (const bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "pipe" : "device");
        WorkingFolder folder;
        if (pipe)
            hardening::make_named_pipe(folder.path(".korvelrc"));
        else
            ASSERT_TRUE(QFile::link("/dev/zero", folder.path(".korvelrc")));
        BoxRecorder boxes;
        Korvel dialog(nullptr, "Korvel", true, Qt::WindowFlags());
        EXPECT_EQ(dialog.NGenerations, 100); // the defaults
        EXPECT_TRUE(dialog.genfile.isEmpty());
        dialog.save_settings();
        EXPECT_TRUE(BoxRecorder::texts().isEmpty()) << BoxRecorder::texts().join(" | ").toStdString();
        const QFileInfo info(folder.path(".korvelrc"));
        EXPECT_TRUE(pipe ? !info.isSymLink() && !info.isFile() : info.isSymLink());
    }
}

TEST(Outputs, DevNullMayTakeBothOutputs)
{
    WorkingFolder folder;
    write_inputs(folder);
    BoxRecorder boxes;
    auto dialog = hardening::make_dialog(folder, kSystem,
                                         {{"con_outputfile", "/dev/null"}, {"gen_outputfile", "/dev/null"}});
    dialog->run_slot();
    EXPECT_TRUE(BoxRecorder::texts().isEmpty()) << BoxRecorder::texts().join(" | ").toStdString();
    EXPECT_TRUE(dialog->corpusTable->isVisible());
    dialog->corpusTable->hide();
}

// Each of the program's own boxes, shown for real and read while it is up.
TEST(MessageBoxes, ShowTheirTextExactlyAsItStands)
{
    const QString name = QStringLiteral("<b>bold</b> &amp; <img src=/dev/zero> x<img src=/tmp/pipe>");
    const QString text = QStringLiteral("Cannot open the GEN file \"%1\".").arg(name);
    using Box = void (*)(const QString&, const QString&);
    for (const Box show : {Korvelrun::warningBox, QuorrinRun::warningBox, Korvel::warningBox}) {
        ASSERT_EQ(show, &show_plain_warning);
        QString shownText;
        Qt::TextFormat shownFormat = Qt::AutoText;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            for (const QLabel* label : box->findChildren<QLabel*>())
                if (label->text() == box->text()) {
                    shownText = label->text();
                    shownFormat = label->textFormat();
                }
            box->accept();
        });
        show("Warning", text);
        EXPECT_EQ(shownText, text);
        EXPECT_EQ(shownFormat, Qt::PlainText);
    }
}

} // namespace
