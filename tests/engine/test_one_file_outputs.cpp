// An output that is one file on disk with the other output or with an input
// is refused, however the names differ: a hard link, a bind mount, or a
// folder too deep for its path to be resolved. The refusal leaves no file
// behind and every file as it was.

#include "run_files_support.h"

#include <QDir>

#include <climits>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A chain of folders below `base` whose path is longer than PATH_MAX, made
// and entered one relative step at a time; the working folder while it
// lives. Names of outputs in it are short, but no path of them resolves.
class DeepFolder {
public:
    explicit DeepFolder(const QString& base)
        : previous(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        int parent = ::open(QFile::encodeName(base).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        folders.push_back(parent);
        std::size_t length = static_cast<std::size_t>(base.size());
        while (parent >= 0 && length <= PATH_MAX) {
            if (::mkdirat(parent, kName.c_str(), 0700) != 0)
                break;
            parent = ::openat(parent, kName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            folders.push_back(parent);
            length += 1 + kName.size();
        }
        entered = parent >= 0 && length > PATH_MAX && ::fchdir(parent) == 0;
    }

    ~DeepFolder()
    {
        if (previous >= 0 && ::fchdir(previous) != 0)
            ADD_FAILURE() << "cannot return to the working folder";
        if (folders.back() >= 0)
            for (const char* name : {"out.txt", "other.txt"})
                ::unlinkat(folders.back(), name, 0);
        for (std::size_t k = folders.size(); k-- > 1;) {
            ::close(folders[k]);
            ::unlinkat(folders[k - 1], kName.c_str(), AT_REMOVEDIR);
        }
        ::close(folders.front());
        ::close(previous);
    }
    DeepFolder(const DeepFolder&) = delete;
    DeepFolder& operator=(const DeepFolder&) = delete;

    bool entered = false;

    bool holds(const char* name) const
    {
        return ::faccessat(folders.back(), name, F_OK, AT_SYMLINK_NOFOLLOW) == 0;
    }

private:
    const std::string kName = std::string(200, 'd');
    int previous;
    std::vector<int> folders;
};

// One folder bound over another, so that one file has two paths that no
// comparison of names can tell apart. Needs privileges a test may not have.
class BindMount {
public:
    BindMount(const QString& source, const QString& target) : target(QFile::encodeName(target))
    {
        mounted = ::geteuid() == 0 &&
                  ::mount(QFile::encodeName(source).constData(), this->target.constData(), nullptr,
                          MS_BIND, nullptr) == 0;
    }
    ~BindMount()
    {
        if (mounted)
            ::umount2(target.constData(), MNT_DETACH);
    }
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;

    bool mounted = false;

private:
    QByteArray target;
};

// Every file of the folder with its bytes and its number of links.
std::map<QString, std::pair<std::string, nlink_t>> snapshot(const ScratchFolder& folder)
{
    std::map<QString, std::pair<std::string, nlink_t>> files;
    for (const QString& name : QDir(folder.path(".")).entryList(QDir::Files | QDir::Hidden)) {
        struct stat status {};
        ::stat(QFile::encodeName(folder.path(name)).constData(), &status);
        files[name] = {read_bytes(folder.path(name)), status.st_nlink};
    }
    return files;
}

const std::string kEarlier = "an earlier output\n";

struct Outputs {
    QString rankings;
    QString frequencies;
};

struct OneFileCase {
    const char* name;
    // Names the outputs of the run, making what they need; the sentence
    // expected in the one box is the one for (role, name, other role, other name).
    std::function<Outputs(Korvelrun&, const ScratchFolder&)> name_outputs;
    const char* role;
    const char* other_role;
    // Which output names the first file and which the other in the box:
    // 'r' rankings, 'f' frequencies, 'g' the GEN file, 's' the star file.
    char first;
    char other;
};

void PrintTo(const OneFileCase& c, std::ostream* out)
{
    *out << c.name;
}

class OneFileOutputs : public ::testing::TestWithParam<OneFileCase> {};

QString name_of(char which, const Korvelrun& run)
{
    switch (which) {
    case 'r':
        return run.con_outputfile;
    case 'f':
        return run.gen_outputfile;
    case 'g':
        return run.genfile;
    default:
        return run.starfile;
    }
}

TEST_P(OneFileOutputs, AreRefusedAndLeaveEveryFileAsItWas)
{
    const OneFileCase& c = GetParam();
    ScratchFolder folder;
    WarningBoxRecorder recorder;
    Korvelrun run;
    configure_small_experiment(run, folder, true);
    const Outputs outputs = c.name_outputs(run, folder);
    run.con_outputfile = outputs.rankings;
    run.gen_outputfile = outputs.frequencies;
    const auto before = snapshot(folder);

    run.run();

    const auto& boxes = WarningBoxRecorder::boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("The %1 \"%2\" is the same file as the %3 \"%4\"; writing "
                                            "it would destroy that file.")
                                 .arg(QLatin1String(c.role), name_of(c.first, run),
                                      QLatin1String(c.other_role), name_of(c.other, run)));
    EXPECT_EQ(snapshot(folder), before);
}

const OneFileCase kOneFileCases[] = {
    {"rankings_file_is_the_gen_file",
     [](Korvelrun& run, const ScratchFolder& folder) {
         return Outputs{run.genfile, folder.path("frequencies.txt")};
     },
     "rankings file", "GEN file", 'r', 'g'},
    {"frequencies_file_a_hard_link_to_the_star_file",
     [](Korvelrun& run, const ScratchFolder& folder) {
         ::link(QFile::encodeName(run.starfile).constData(),
                QFile::encodeName(folder.path("link.txt")).constData());
         return Outputs{folder.path("rankings.txt"), folder.path("link.txt")};
     },
     "frequencies file", "star file", 'f', 's'},
    {"outputs_two_hard_links_of_one_file",
     [](Korvelrun&, const ScratchFolder& folder) {
         folder.write("out.txt", kEarlier);
         ::link(QFile::encodeName(folder.path("out.txt")).constData(),
                QFile::encodeName(folder.path("other.txt")).constData());
         return Outputs{folder.path("out.txt"), folder.path("other.txt")};
     },
     "frequencies file", "rankings file", 'f', 'r'},
    // The first open makes the file that the link leads to; the refusal
    // takes away just that file.
    {"rankings_file_a_link_that_leads_nowhere_and_frequencies_file_its_target",
     [](Korvelrun&, const ScratchFolder& folder) {
         QFile::link("target.txt", folder.path("link.txt"));
         return Outputs{folder.path("link.txt"), folder.path("target.txt")};
     },
     "frequencies file", "rankings file", 'f', 'r'},
    // The file behind the link was there before: it stays, whole.
    {"rankings_file_a_link_to_the_frequencies_file",
     [](Korvelrun&, const ScratchFolder& folder) {
         folder.write("out.txt", kEarlier);
         QFile::link("out.txt", folder.path("link.txt"));
         return Outputs{folder.path("link.txt"), folder.path("out.txt")};
     },
     "frequencies file", "rankings file", 'f', 'r'},
};

INSTANTIATE_TEST_SUITE_P(Names, OneFileOutputs, ::testing::ValuesIn(kOneFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Neither output exists, and the names differ only by "./" in a folder
// whose path realpath cannot give: the file that opening the first one
// made is removed again.
TEST(OneNewFile, InAFolderTooDeepForItsPathIsRefusedAndNotLeftBehind)
{
    ScratchFolder folder;
    WarningBoxRecorder recorder;
    Korvelrun run;
    configure_small_experiment(run, folder, true);
    DeepFolder deep(folder.path("."));
    ASSERT_TRUE(deep.entered);
    char resolved[PATH_MAX];
    ASSERT_EQ(::realpath(".", resolved), nullptr) << "the folder is not deep enough";
    run.con_outputfile = "out.txt";
    run.gen_outputfile = "./out.txt";

    run.run();

    const auto& boxes = WarningBoxRecorder::boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The frequencies file \"./out.txt\" is the same file as the rankings "
                             "file \"out.txt\"; writing it would destroy that file.");
    EXPECT_FALSE(deep.holds("out.txt"));
}

TEST(OneNewFile, ThroughABindMountIsRefusedAndNotLeftBehind)
{
    ScratchFolder folder;
    WarningBoxRecorder recorder;
    Korvelrun run;
    configure_small_experiment(run, folder, true);
    QDir(folder.path(".")).mkdir("real");
    QDir(folder.path(".")).mkdir("mnt");
    BindMount bound(folder.path("real"), folder.path("mnt"));
    if (!bound.mounted)
        GTEST_SKIP() << "a bind mount needs root and the right to mount; not tested here";
    run.con_outputfile = folder.path("mnt/new.txt");
    run.gen_outputfile = folder.path("real/new.txt");

    run.run();

    const auto& boxes = WarningBoxRecorder::boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains("is the same file as the rankings file")) << boxes[0].text.toStdString();
    EXPECT_FALSE(QFile::exists(folder.path("real/new.txt")));
}

// Writing a device destroys nothing, so both outputs may name it.
TEST(SharedDevice, BothOutputsMayBeDevNull)
{
    ScratchFolder folder;
    WarningBoxRecorder recorder;
    Korvelrun run;
    configure_small_experiment(run, folder, true);
    run.con_outputfile = "/dev/null";
    run.gen_outputfile = "/dev/null";
    run.run();
    EXPECT_TRUE(WarningBoxRecorder::boxes().empty());
}

} // namespace
