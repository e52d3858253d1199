// Every file the program writes (the star file, the settings file, the
// rankings file and the frequencies file), written by a user who is not
// root, in the folders of a shared lab: the kernel's word on who may write
// through a name stands, exactly as for `echo x > name`; a new file gets
// what a plain write would give it (the umask or the folder's default
// ACL); and a saved file stays to everyone else what it was (owner, group,
// mode, ACL, extended attributes, inode flags, hard links). A save differs
// from a plain write only in being all-or-nothing: it writes its content
// once and needs no room that a plain write would not, no other user can
// read the new content at any moment unless the saved file lets them, no
// privilege that a write ends outlives it, it leaves no file of its own
// behind, and a kill at any step leaves the name old or whole. Run as root, each write is made by a child that has taken on
// ordinary ids, traced so that another user can look between every two of
// its system calls; run as an ordinary user, the cases that need files of
// other users are skipped.

#include "common/small_file_system.h"
#include "saves/onlooker.h"
#include "saves/user_switch.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

using saves::Ids;

const uid_t kOther = 1001;
const gid_t kGroup = 2000;
const QByteArray kOld = "old content, kept by hand\n";
const QByteArray kScript = "A:o>0\n";
// What a file holds that the test puts at a name the program has just
// renamed its own file away from, as another program might.
const QByteArray kTaken = "another program's file\n";
// The capability cap_net_raw+ep, as the kernel stores it (revision 2).
const QByteArray kNetRawCapability("\x01\x00\x00\x02\x00\x20\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00",
                                   20);
// Below every role's new content and above the old content's size.
const rlim_t kSmallFileSizeLimit = 40;

// The saver, and the ids that files in a case are given.
struct People {
    Ids saver;
    uid_t other;
};

People people()
{
    if (::geteuid() == 0)
        return {{1000, 1000, {1000, kGroup}}, kOther};
    return {{::getuid(), ::getgid(), {}}, kOther};
}

void must(bool done, const QByteArray& what)
{
    if (!done) {
        std::perror(what.constData());
        std::abort();
    }
}

int sysctl_value(const char* name)
{
    QFile setting(QStringLiteral("/proc/sys/fs/") + QLatin1String(name));
    if (!setting.open(QIODevice::ReadOnly))
        return -1;
    bool number = false;
    const int value = setting.readAll().trimmed().toInt(&number);
    return number ? value : -1;
}

void make_folder(const QByteArray& path, uid_t uid, gid_t gid, mode_t mode)
{
    must(::mkdir(path.constData(), 0700) == 0, "mkdir " + path);
    must(::chown(path.constData(), uid, gid) == 0 && ::chmod(path.constData(), mode) == 0, "chown " + path);
}

void make_file(const QByteArray& path, uid_t uid, gid_t gid, mode_t mode)
{
    QFile file(QFile::decodeName(path));
    must(file.open(QIODevice::WriteOnly) && file.write(kOld) == kOld.size(), "write " + path);
    file.close();
    must(::chown(path.constData(), uid, gid) == 0 && ::chmod(path.constData(), mode) == 0, "chown " + path);
}

// An ACL in the kernel's binary form, entries sorted by tag and id.
struct AclEntry {
    quint16 tag;
    quint16 permissions;
    quint32 id;
};
const quint32 kNoId = quint32(-1);

QByteArray acl(std::initializer_list<AclEntry> entries)
{
    QByteArray bytes;
    const quint32 version = 2;
    bytes.append(reinterpret_cast<const char*>(&version), sizeof version);
    for (const AclEntry& entry : entries)
        bytes.append(reinterpret_cast<const char*>(&entry), sizeof entry);
    return bytes;
}

// The owner, one more user and the group may read and write, the mask lets
// both through, others read.
QByteArray access_acl(uid_t extra_user)
{
    return acl({{0x01, 6, kNoId}, {0x02, 6, extra_user}, {0x04, 6, kNoId}, {0x10, 6, kNoId}, {0x20, 4, kNoId}});
}

// Set when the scratch folder's file system holds no extended attributes
// or inode flags, so that a case which needs them is skipped rather than
// failed.
const char* unsupported = nullptr;

void set_attribute(const QByteArray& path, const char* name, const QByteArray& value)
{
    const int result = ::setxattr(path.constData(), name, value.constData(), std::size_t(value.size()), 0);
    if (result != 0 && errno == EOPNOTSUPP) {
        unsupported = "extended attributes or ACLs";
        return;
    }
    must(result == 0, QByteArray("setxattr ") + name);
}

int inode_flags(const QByteArray& path, bool* supported = nullptr)
{
    int flags = 0;
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const bool got = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (supported)
        *supported = got;
    if (fd >= 0)
        ::close(fd);
    return got ? flags : 0;
}

bool set_inode_flags(const QByteArray& path, int flags)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    const bool set = fd >= 0 && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (fd >= 0)
        ::close(fd);
    return set;
}

void add_inode_flags(const QByteArray& path, int added)
{
    if (!set_inode_flags(path, inode_flags(path) | added))
        unsupported = "inode flags";
}

// What a file is to everyone: a missing file has no inode.
struct Look {
    ino_t inode = 0;
    uid_t uid = 0;
    gid_t gid = 0;
    mode_t mode = 0;
    int flags = 0;
    QMap<QByteArray, QByteArray> attributes;
    QByteArray content;
};

Look look_at(const QByteArray& path)
{
    Look look;
    struct stat status;
    if (::stat(path.constData(), &status) != 0)
        return look;
    look.inode = status.st_ino;
    look.uid = status.st_uid;
    look.gid = status.st_gid;
    look.mode = status.st_mode & 07777;
    look.flags = inode_flags(path);
    char names[4096];
    const ssize_t length = ::listxattr(path.constData(), names, sizeof names);
    for (const QByteArray& name : QByteArray(names, int(std::max<ssize_t>(length, 0))).split('\0')) {
        char value[4096];
        const ssize_t size = name.isEmpty() ? -1 : ::getxattr(path.constData(), name.constData(), value, sizeof value);
        if (size >= 0)
            look.attributes.insert(name, QByteArray(value, int(size)));
    }
    QFile file(QFile::decodeName(path));
    if (file.open(QIODevice::ReadOnly))
        look.content = file.readAll();
    return look;
}

enum class Inode { Same, New };

enum class Result {
    Written,  // the new content, no box
    Refused,  // a box, and the file as it was
    Cut,      // a box, and the file holds what was written before the failure
};

struct Expect {
    Result result;
    // Part of the box where there is one.
    const char* said;
    Inode inode;
};

struct SaveCase {
    const char* name;
    // Files owned by other users, which only root can make.
    bool others;
    // Makes the case in the empty folder base and gives the path to write;
    // file is the base name of the role's file.
    std::function<QByteArray(const QByteArray& base, const QByteArray& file, const People&)> prepare;
    // For the star file and the settings file, which are saved whole.
    Expect save;
    // For the rankings and frequencies files, which a run opens, empties
    // and writes in place.
    Expect output;
    // Other names that must show the file's content afterwards.
    std::vector<QByteArray> same_content = {};
    bool needs_protected_links = false;
    // Saved by root itself rather than by the ordinary saver.
    bool as_root = false;
    saves::Surroundings surroundings = {};
    // The permission bits afterwards where they are not the old ones.
    mode_t mode_after = 0;
    // Another user's file in a sticky folder: with fs.protected_regular on,
    // the kernel refuses a plain write, and so must every role.
    bool refused_under_protected_regular = false;
    // An extended attribute that a write ends, as it ends a capability.
    const char* ended_attribute = nullptr;
    // A small file system is mounted on the folder "full" in the case's
    // folder before it is made, and filled right after.
    bool full_disk = false;
};

void PrintTo(const SaveCase& c, std::ostream* out)
{
    *out << c.name;
}

template <typename Case>
std::string case_name(const ::testing::TestParamInfo<Case>& info)
{
    std::string name = info.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

enum class Kind { Star, Settings, Rankings, Frequencies };

struct Role {
    Kind kind;
    const char* file;
    // Permission bits that a new file asks for.
    mode_t new_mode;
    QByteArray written;
};

const Role kRoles[] = {
    {Kind::Star, "variation.star", 0664, "% A\n" + QByteArray("1\t\n").repeated(20) + "\n\n"},
    {Kind::Settings, ".korvelrc", 0666, "[a]:new\n[b]:new\n[c]:new\n[d]:new\n[e]:new\n[f]:new\n"},
    {Kind::Rankings, "rankings.txt", 0664, QByteArray("1.5\t2.5\t\n").repeated(5)},
    {Kind::Frequencies, "frequencies.txt", 0666,
     ": 1\n7\t3\t\n\n: 2\n7\t3\t\n\n: 3\n7\t3\t\n\n: 4\n7\t3\t\n\n: 5\n7\t3\t\n\n"},
};

std::vector<std::string> arguments_for(const Role& role, const QByteArray& script, const QByteArray& name)
{
    switch (role.kind) {
    case Kind::Star:
        return {"star", script.toStdString(), name.toStdString()};
    case Kind::Settings:
        return {"settings", name.toStdString()};
    case Kind::Rankings:
        return {"outputs", name.toStdString(), ""};
    case Kind::Frequencies:
        break;
    }
    return {"outputs", "", name.toStdString()};
}

// What a plain `open(name, O_CREAT, mode)` makes in the same folder, as the
// measure of a new file's permissions and ACL.
Look plain_new_file(const QByteArray& beside, mode_t mode)
{
    const QByteArray reference = beside + ".plain";
    const int fd = ::open(reference.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    must(fd >= 0, "reference " + reference);
    ::close(fd);
    const Look look = look_at(reference);
    ::unlink(reference.constData());
    return look;
}

// Every name under the folder, links not followed.
std::set<QByteArray> names_under(const QByteArray& folder)
{
    std::set<QByteArray> names;
    QDirIterator entries(QFile::decodeName(folder), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext())
        names.insert(QFile::encodeName(entries.next()));
    return names;
}

// Takes the append-only flag off every folder under base, so that the
// scratch folder can be removed whatever a case left in it.
struct FoldersUnlocked {
    QByteArray base;
    ~FoldersUnlocked()
    {
        std::set<QByteArray> folders = names_under(base);
        folders.insert(base);
        for (const QByteArray& folder : folders) {
            struct stat status;
            if (::lstat(folder.constData(), &status) != 0 || !S_ISDIR(status.st_mode))
                continue;
            const int flags = inode_flags(folder);
            if (flags & FS_APPEND_FL)
                set_inode_flags(folder, flags & ~FS_APPEND_FL);
        }
    }
};

// What the watch of one traced write saw.
struct Watched {
    // Another user could read the new content somewhere.
    bool content_seen = false;
    // Bytes written to regular files.
    long long bytes_written = 0;
    // Names that the program renamed a file away from, each then taken by
    // a file of the test's own.
    std::vector<QByteArray> taken;
};

bool is_rename(unsigned long long number)
{
    return number == SYS_rename || number == SYS_renameat || number == SYS_renameat2;
}

// A write to a regular file (a sanitizer's runtime writes to pipes of its
// own, and the boxes go to standard error).
bool writes_to_a_file(const saves::CallStop& call)
{
    const bool write = call.number == SYS_write || call.number == SYS_pwrite64 || call.number == SYS_writev
        || call.number == SYS_pwritev || call.number == SYS_pwritev2;
    if (!write)
        return false;
    const std::string written_to = "/proc/" + std::to_string(call.pid) + "/fd/" + std::to_string(call.arguments[0]);
    struct stat status;
    return ::stat(written_to.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Before each system call, the onlooker looks for the new content; after
// each rename that moved a file away, the name it left is taken at once.
saves::CallWatcher watch_write(saves::Onlooker& onlooker, Watched& watched)
{
    auto renamed_from = std::make_shared<QByteArray>();
    return [&onlooker, &watched, renamed_from](const saves::CallStop& call) {
        if (call.entering) {
            if (!watched.content_seen && onlooker.reads_content_anywhere())
                watched.content_seen = true;
            if (is_rename(call.number))
                *renamed_from = QByteArray::fromStdString(
                    saves::text_in(call.pid, call.arguments[call.number == SYS_rename ? 0 : 1]));
            return;
        }
        if (writes_to_a_file(call) && call.result > 0)
            watched.bytes_written += call.result;
        if (!is_rename(call.number) || call.result != 0 || !renamed_from->startsWith('/'))
            return;
        const int fd = ::open(renamed_from->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            return;
        const bool written = ::write(fd, kTaken.constData(), std::size_t(kTaken.size())) == kTaken.size();
        ::close(fd);
        if (written)
            watched.taken.push_back(*renamed_from);
    };
}

// The script that the star file is compiled from, readable by the saver.
QByteArray write_script(const QTemporaryDir& scratch)
{
    const QByteArray script = QFile::encodeName(scratch.filePath("script.txt"));
    QFile file(QFile::decodeName(script));
    must(file.open(QIODevice::WriteOnly) && file.write(kScript) == kScript.size(), "script");
    file.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther | QFile::WriteOwner);
    return script;
}

class SaveAsUser : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SaveAsUser, KeepsTheSystemsWordAndTheFileAsItWas)
{
    const SaveCase& c = GetParam();
    const bool root = ::geteuid() == 0;
    if (c.others && !root)
        GTEST_SKIP() << "needs root to give files to other users and save as one (CI runs it as root)";
    if (c.needs_protected_links && sysctl_value("protected_symlinks") != 1)
        GTEST_SKIP() << "this system does not enforce protected symbolic links (fs.protected_symlinks is not 1)";
    const bool protected_regular = sysctl_value("protected_regular") >= 1;
    const People who = people();
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    // The saver must be able to reach the folders and read the script.
    must(::chmod(QFile::encodeName(scratch.path()).constData(), 0755) == 0, "chmod scratch");
    const QByteArray script = write_script(scratch);
    // A private file's new content must stay private whatever the umask
    // would give a new file.
    struct Umask {
        mode_t before = ::umask(022);
        ~Umask() { ::umask(before); }
    } umask_022;
    for (const Role& role : kRoles) {
        SCOPED_TRACE(role.file);
        const QByteArray base = QFile::encodeName(scratch.filePath(QString::fromLatin1(role.file).remove('.')));
        must(::mkdir(base.constData(), 0755) == 0 && ::chmod(base.constData(), 0755) == 0, "mkdir " + base);
        const FoldersUnlocked unlocked{base};
        std::unique_ptr<SmallFileSystem> full;
        if (c.full_disk) {
            full = std::make_unique<SmallFileSystem>(QFile::decodeName(base + "/full"));
            if (!full->mounted())
                GTEST_SKIP() << "cannot mount a small file system here";
        }
        unsupported = nullptr;
        const QByteArray name = c.prepare(base, role.file, who);
        if (unsupported)
            GTEST_SKIP() << "the file system of " << scratch.path().toStdString() << " holds no " << unsupported;
        if (full)
            full->fill();
        const Look before = look_at(name);
        const std::set<QByteArray> names_before = names_under(base);

        // As root, another user looks between every two system calls.
        const saves::Ids onlooker_ids{who.other, who.other, {who.other}};
        std::unique_ptr<saves::Onlooker> onlooker;
        Watched watched;
        saves::CallWatcher watcher;
        if (root) {
            onlooker = std::make_unique<saves::Onlooker>(onlooker_ids, base.toStdString(), name.toStdString(),
                                                         role.written.toStdString());
            ASSERT_TRUE(onlooker->ready()) << "the onlooker cannot take on uid " << who.other;
            watcher = watch_write(*onlooker, watched);
        }
        const saves::Outcome outcome =
            saves::run_program(KORVEL_SAVE_ONCE, arguments_for(role, script, name),
                               root && !c.as_root ? &who.saver : nullptr, c.surroundings,
                               root ? &watcher : nullptr);

        const bool output = role.kind == Kind::Rankings || role.kind == Kind::Frequencies;
        Expect expect = output ? c.output : c.save;
        if (c.refused_under_protected_regular && protected_regular)
            expect = {Result::Refused, "Permission denied", Inode::Same};
        const Look after = look_at(name);
        switch (expect.result) {
        case Result::Written:
            EXPECT_EQ(outcome.status, 0) << outcome.said;
            EXPECT_EQ(after.content, role.written);
            break;
        case Result::Refused:
            EXPECT_EQ(outcome.status, 1) << outcome.said;
            EXPECT_NE(outcome.said.find(expect.said), std::string::npos) << outcome.said;
            EXPECT_EQ(after.content, before.content);
            break;
        case Result::Cut:
            EXPECT_EQ(outcome.status, 1) << outcome.said;
            EXPECT_NE(outcome.said.find(expect.said), std::string::npos) << outcome.said;
            EXPECT_TRUE(role.written.startsWith(after.content)) << after.content.constData();
            break;
        }
        if (onlooker) {
            EXPECT_TRUE(!watched.content_seen || onlooker->reads_content_through_name())
                << "uid " << who.other << " could read the new content while it was written, "
                << "and cannot read the saved file";
            for (const QByteArray& taken : watched.taken)
                EXPECT_EQ(look_at(taken).content, kTaken)
                    << taken.constData() << " was removed after the program's file had left it";
            // Written once: a copy that is thrown away costs time and room.
            EXPECT_LE(watched.bytes_written, role.written.size());
        }
        // Nothing new but the file itself (and where a link led to it).
        std::set<QByteArray> left = names_under(base);
        for (const QByteArray& known : names_before)
            left.erase(known);
        left.erase(name);
        left.erase(QFile::encodeName(QFileInfo(QFile::decodeName(name)).symLinkTarget()));
        for (const QByteArray& taken : watched.taken)
            left.erase(taken);
        EXPECT_TRUE(left.empty()) << "left behind: " << left.begin()->constData();
        if (before.inode != 0) {
            QMap<QByteArray, QByteArray> attributes = before.attributes;
            if (c.ended_attribute)
                attributes.remove(c.ended_attribute);
            EXPECT_EQ(after.uid, before.uid);
            EXPECT_EQ(after.gid, before.gid);
            EXPECT_EQ(after.mode, c.mode_after != 0 ? c.mode_after : before.mode);
            EXPECT_EQ(after.attributes, attributes);
            EXPECT_EQ(after.flags, before.flags);
            if (expect.inode == Inode::Same)
                EXPECT_EQ(after.inode, before.inode);
            else
                EXPECT_NE(after.inode, before.inode);
        } else if (after.inode != 0) {
            // A new file, as a plain write by the same process would make it.
            const Look plain = plain_new_file(name, role.new_mode);
            EXPECT_EQ(after.mode, plain.mode) << std::oct << after.mode << " instead of " << plain.mode;
            EXPECT_EQ(after.attributes, plain.attributes);
        }
        for (const QByteArray& other : c.same_content)
            EXPECT_EQ(look_at(base + '/' + other).content, after.content) << other.constData();
    }
}

// Set-up steps that several cases share.
QByteArray own_file(const QByteArray& base, const QByteArray& file, const People& p, mode_t mode)
{
    const QByteArray folder = base + "/own";
    make_folder(folder, p.saver.uid, p.saver.gid, 0755);
    make_file(folder + '/' + file, p.saver.uid, p.saver.gid, mode);
    return folder + '/' + file;
}

QByteArray group_project(const QByteArray& base, const QByteArray& file, const People& p)
{
    const QByteArray folder = base + "/project";
    make_folder(folder, p.other, kGroup, 02775);
    const QByteArray path = folder + '/' + file;
    make_file(path, p.other, kGroup, 0664);
    set_attribute(path, "system.posix_acl_access", access_acl(1002));
    set_attribute(path, "user.note", "kept");
    return path;
}

QByteArray writable_file_in_closed_folder(const QByteArray& base, const QByteArray& file, const People&)
{
    make_file(base + '/' + file, 0, 0, 0666);
    return base + '/' + file;
}

// A name not yet taken, in another user's group folder whose default ACL
// gives a new file to the group and to one more user.
QByteArray new_name_in_lab(const QByteArray& base, const QByteArray& file, const People& p)
{
    const QByteArray folder = base + "/lab";
    make_folder(folder, p.other, kGroup, 02770);
    set_attribute(folder, "system.posix_acl_default",
                  acl({{0x01, 7, kNoId}, {0x04, 7, kNoId}, {0x08, 6, 4300}, {0x10, 7, kNoId}, {0x20, 0, kNoId}}));
    return folder + '/' + file;
}

QByteArray new_name_in_append_only_folder(const QByteArray& base, const QByteArray& file, const People& p)
{
    make_folder(base + "/own", p.saver.uid, p.saver.gid, 0755);
    add_inode_flags(base + "/own", FS_APPEND_FL);
    return base + "/own/" + file;
}

const Expect kWrittenInPlace = {Result::Written, "", Inode::Same};
const Expect kReplaced = {Result::Written, "", Inode::New};
const Expect kMade = {Result::Written, "", Inode::New};

// A case whose files lie on, or lead through, a disk so full that no
// byte more fits. The new content fits in the room that the old content
// takes, so a plain write would succeed.
SaveCase on_a_full_disk(const char* name, decltype(SaveCase::prepare) prepare, Expect save, Expect output,
                        std::vector<QByteArray> same_content = {})
{
    SaveCase c{name, true, std::move(prepare), save, output, std::move(same_content)};
    c.full_disk = true;
    return c;
}

// The saver's own folder on the full disk.
QByteArray own_folder_on_full_disk(const QByteArray& base, const People& p)
{
    const QByteArray folder = base + "/full/own";
    make_folder(folder, p.saver.uid, p.saver.gid, 0755);
    return folder;
}

INSTANTIATE_TEST_SUITE_P(
    Saves, SaveAsUser,
    ::testing::Values(
        SaveCase{"read-only file", false,
                 [](const QByteArray& b, const QByteArray& f, const People& p) { return own_file(b, f, p, 0444); },
                 {Result::Refused, "Permission denied", Inode::Same},
                 {Result::Refused, "Permission denied", Inode::Same}},
        SaveCase{"hard link", false,
                 [](const QByteArray& b, const QByteArray& f, const People& p) {
                     const QByteArray path = own_file(b, f, p, 0644);
                     must(::link(path.constData(), (b + "/own/second").constData()) == 0, "link");
                     return path;
                 },
                 kWrittenInPlace, kWrittenInPlace, {"own/second"}},
        SaveCase{"own file replaced whole", false,
                 [](const QByteArray& b, const QByteArray& f, const People& p) {
                     const QByteArray path = own_file(b, f, p, 0640);
                     set_attribute(path, "user.note", "kept");
                     return path;
                 },
                 kReplaced, kWrittenInPlace},
        SaveCase{"own file with inode flags", false,
                 [](const QByteArray& b, const QByteArray& f, const People& p) {
                     const QByteArray path = own_file(b, f, p, 0644);
                     add_inode_flags(path, FS_NOATIME_FL | FS_NODUMP_FL);
                     return path;
                 },
                 kReplaced, kWrittenInPlace},
        // A plain write by a user without CAP_FSETID clears them.
        SaveCase{"own file with set-ID bits", false,
                 [](const QByteArray& b, const QByteArray& f, const People& p) { return own_file(b, f, p, 06755); },
                 kWrittenInPlace, kWrittenInPlace, {}, false, false, {}, 0755},
        SaveCase{"link that leads nowhere yet", false,
                 [](const QByteArray& b, const QByteArray& f, const People& p) {
                     const QByteArray folder = b + "/own";
                     make_folder(folder, p.saver.uid, p.saver.gid, 0755);
                     must(::symlink("target", (folder + '/' + f).constData()) == 0, "symlink");
                     return folder + '/' + f;
                 },
                 kMade, kMade, {"own/target"}},
        SaveCase{"new file in a folder with a default ACL", true,
                 new_name_in_lab,
                 kMade, kMade},
        SaveCase{"writable file in a folder that is not writable", true, writable_file_in_closed_folder,
                 kWrittenInPlace, kWrittenInPlace},
        SaveCase{"another user's writable file in a sticky folder", true,
                 [](const QByteArray& b, const QByteArray& f, const People& p) {
                     make_folder(b + "/shared", 0, 0, 01777);
                     make_file(b + "/shared/" + f, p.other, p.other, 0666);
                     return b + "/shared/" + f;
                 },
                 kWrittenInPlace, kWrittenInPlace, {}, false, false, {}, 0, true},
        SaveCase{"writable file that cannot be read, in a folder that is not writable", true,
                 [](const QByteArray& b, const QByteArray& f, const People&) {
                     make_file(b + '/' + f, 0, 0, 0622);
                     return b + '/' + f;
                 },
                 {Result::Refused, "cannot be read", Inode::Same}, kWrittenInPlace},
        SaveCase{"new file in a folder that is not writable", true,
                 [](const QByteArray& b, const QByteArray& f, const People&) { return b + '/' + f; },
                 {Result::Refused, "Permission denied in the folder", Inode::Same},
                 {Result::Refused, "Permission denied", Inode::Same}},
        SaveCase{"member of the group saves in the project folder", true, group_project, kWrittenInPlace,
                 kWrittenInPlace},
        SaveCase{"root saves in the project folder", true, group_project, kReplaced, kWrittenInPlace, {}, false,
                 true},
        SaveCase{"link planted in a sticky folder", true,
                 [](const QByteArray& b, const QByteArray& f, const People& p) {
                     const QByteArray victim = own_file(b, "victim", p, 0644);
                     make_folder(b + "/shared", 0, 0, 01777);
                     const QByteArray link = b + "/shared/" + f;
                     must(::symlink(victim.constData(), link.constData()) == 0
                              && ::lchown(link.constData(), p.other, p.other) == 0,
                          "planted link");
                     return link;
                 },
                 {Result::Refused, "Permission denied", Inode::Same},
                 {Result::Refused, "Permission denied", Inode::Same}, {}, true},
        // Others may list the folder but not read the file: the new
        // content must not sit where they can read it at any moment.
        SaveCase{"private file in a folder that others may list", false,
                 [](const QByteArray& b, const QByteArray& f, const People& p) { return own_file(b, f, p, 0600); },
                 kReplaced, kWrittenInPlace},
        // Where the file system has no files without a name, the new
        // content waits under a temporary name that only the saver may read.
        SaveCase{"private file where no file can be without a name", false,
                 [](const QByteArray& b, const QByteArray& f, const People& p) { return own_file(b, f, p, 0600); },
                 kReplaced, kWrittenInPlace, {}, false, false, {RLIM_INFINITY, true}},
        SaveCase{"new file where no file can be without a name", true,
                 new_name_in_lab,
                 kMade, kMade, {}, false, false, {RLIM_INFINITY, true}},
        // Any write, root's included, makes the kernel drop a file's
        // capabilities, as it clears set-ID bits.
        SaveCase{"file with a capability, saved by root", true,
                 [](const QByteArray& b, const QByteArray& f, const People& p) {
                     const QByteArray path = own_file(b, f, p, 0755);
                     set_attribute(path, "security.capability", kNetRawCapability);
                     return path;
                 },
                 kWrittenInPlace, kWrittenInPlace, {}, false, true, {}, 0, false, "security.capability"},
        // chattr +a on the folder: names may be made there, never removed
        // or renamed away.
        SaveCase{"existing file in an append-only folder", true,
                 [](const QByteArray& b, const QByteArray& f, const People& p) {
                     const QByteArray path = own_file(b, f, p, 0644);
                     add_inode_flags(b + "/own", FS_APPEND_FL);
                     return path;
                 },
                 kWrittenInPlace, kWrittenInPlace},
        SaveCase{"new file in an append-only folder", true, new_name_in_append_only_folder, kMade, kMade},
        SaveCase{"new file in an append-only folder where no file can be without a name", true,
                 new_name_in_append_only_folder, kMade, kMade, {}, false, false, {RLIM_INFINITY, true}},
        // ulimit -f: the write fails as on a full disk, with a box, and the
        // saved file keeps its old content.
        SaveCase{"file-size limit, replaced whole", false,
                 [](const QByteArray& b, const QByteArray& f, const People& p) { return own_file(b, f, p, 0644); },
                 {Result::Refused, "File too large", Inode::Same}, {Result::Cut, "File too large", Inode::Same},
                 {}, false, false, {kSmallFileSizeLimit}},
        SaveCase{"file-size limit, written in place", true, writable_file_in_closed_folder,
                 {Result::Refused, "File too large", Inode::Same}, {Result::Cut, "File too large", Inode::Same},
                 {}, false, false, {kSmallFileSizeLimit}},
        // No room for a copy beside the file: written in place, as a plain
        // write would write it.
        on_a_full_disk("own file on a full disk",
                       [](const QByteArray& b, const QByteArray& f, const People& p) {
                           const QByteArray path = own_folder_on_full_disk(b, p) + '/' + f;
                           make_file(path, p.saver.uid, p.saver.gid, 0644);
                           return path;
                       },
                       kWrittenInPlace, kWrittenInPlace),
        on_a_full_disk("hard link on a full disk",
                       [](const QByteArray& b, const QByteArray& f, const People& p) {
                           const QByteArray path = own_folder_on_full_disk(b, p) + '/' + f;
                           make_file(path, p.saver.uid, p.saver.gid, 0644);
                           must(::link(path.constData(), (b + "/full/own/second").constData()) == 0, "link");
                           return path;
                       },
                       kWrittenInPlace, kWrittenInPlace, {"full/own/second"}),
        // The file itself lies on a disk with room: replaced there.
        on_a_full_disk("link on a full disk to a file on another",
                       [](const QByteArray& b, const QByteArray& f, const People& p) {
                           const QByteArray target = own_file(b, f, p, 0644);
                           const QByteArray link = own_folder_on_full_disk(b, p) + '/' + f;
                           must(::symlink(target.constData(), link.constData()) == 0
                                    && ::lchown(link.constData(), p.saver.uid, p.saver.gid) == 0,
                                "symlink");
                           return link;
                       },
                       kReplaced, kWrittenInPlace)),
    case_name<SaveCase>);

// Whether the call, about to be made, changes a file: what a kill just
// before it must find whole.
bool changes_a_file(const saves::CallStop& call)
{
    switch (call.number) {
    case SYS_open:
    case SYS_creat:
        return call.number == SYS_creat || (call.arguments[1] & (O_CREAT | O_TMPFILE)) != 0;
    case SYS_openat:
        return (call.arguments[2] & (O_CREAT | O_TMPFILE)) != 0;
    case SYS_ioctl:
        return call.arguments[1] == FS_IOC_SETFLAGS;
    case SYS_fsync:
    case SYS_fdatasync:
    case SYS_link:
    case SYS_linkat:
    case SYS_rename:
    case SYS_renameat:
    case SYS_renameat2:
    case SYS_chmod:
    case SYS_fchmod:
    case SYS_fchmodat:
    case SYS_chown:
    case SYS_fchown:
    case SYS_lchown:
    case SYS_fchownat:
    case SYS_setxattr:
    case SYS_lsetxattr:
    case SYS_fsetxattr:
    case SYS_removexattr:
    case SYS_lremovexattr:
    case SYS_fremovexattr:
    case SYS_unlink:
    case SYS_unlinkat:
    case SYS_truncate:
    case SYS_ftruncate:
    case SYS_fallocate:
        return true;
    default:
        return writes_to_a_file(call);
    }
}

struct KillCase {
    const char* name;
    // The saver's private file exists (mode 0600), or the name is new.
    bool exists;
    saves::Surroundings surroundings;
};

void PrintTo(const KillCase& c, std::ostream* out)
{
    *out << c.name;
}

class KilledSave : public ::testing::TestWithParam<KillCase> {};

// The program is killed just before each call that changes a file, one
// run per call, until a run ends by itself. Each kill leaves the name with
// its old content or the whole new one (a new name: absent or whole), and
// nothing else but the documented leftovers: a temporary file where no
// file can be without a name, and the finished copy where the kill fell
// between naming it and renaming it over the old file.
TEST_P(KilledSave, LeavesTheNameOldOrWhole)
{
    const KillCase& c = GetParam();
    const bool root = ::geteuid() == 0;
    const People who = people();
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    must(::chmod(QFile::encodeName(scratch.path()).constData(), 0755) == 0, "chmod scratch");
    const QByteArray script = write_script(scratch);
    for (const Role& role : kRoles) {
        if (role.kind != Kind::Star && role.kind != Kind::Settings)
            continue; // the outputs are written in place, as they grow
        SCOPED_TRACE(role.file);
        bool ended_by_itself = false;
        for (int step = 1; step <= 200 && !ended_by_itself; ++step) {
            SCOPED_TRACE("killed before call " + std::to_string(step));
            const QByteArray base =
                QFile::encodeName(scratch.filePath(QString::fromLatin1(role.file).remove('.') + QString::number(step)));
            make_folder(base, who.saver.uid, who.saver.gid, 0755);
            const QByteArray name = base + '/' + role.file;
            if (c.exists)
                make_file(name, who.saver.uid, who.saver.gid, 0600);
            int calls = 0;
            const saves::CallWatcher killer = [&calls, step](const saves::CallStop& call) {
                if (call.entering && changes_a_file(call) && ++calls == step)
                    ::kill(call.pid, SIGKILL);
            };
            const saves::Outcome outcome = saves::run_program(KORVEL_SAVE_ONCE, arguments_for(role, script, name),
                                                              root ? &who.saver : nullptr, c.surroundings, &killer);
            ended_by_itself = calls < step;
            const Look after = look_at(name);
            if (ended_by_itself) {
                EXPECT_EQ(outcome.status, 0) << outcome.said;
                EXPECT_EQ(after.content, role.written);
            } else if (after.inode != 0) {
                EXPECT_TRUE(after.content == role.written || (c.exists && after.content == kOld))
                    << "the name holds: " << after.content.constData();
            } else {
                EXPECT_FALSE(c.exists) << "the name is gone";
            }
            if (c.exists) {
                EXPECT_EQ(after.mode, 0600u);
            }
            for (const QByteArray& left : names_under(base)) {
                if (left == name)
                    continue;
                const Look copy = look_at(left);
                const bool temporary = QFileInfo(QFile::decodeName(left)).fileName().startsWith(".korvel-");
                const bool documented = c.surroundings.no_unnamed_files
                    || (c.exists && copy.content == role.written && copy.mode == 0600);
                EXPECT_TRUE(temporary && documented && !ended_by_itself) << "left behind: " << left.constData();
                if (c.exists) {
                    EXPECT_EQ(copy.mode & 077, 0u) << left.constData() << " shows the new content to others";
                }
            }
        }
        EXPECT_TRUE(ended_by_itself);
    }
}

INSTANTIATE_TEST_SUITE_P(Saves, KilledSave,
                         ::testing::Values(KillCase{"new name", false, {}},
                                           KillCase{"private file", true, {}},
                                           KillCase{"new name where no file can be without a name", false,
                                                    {RLIM_INFINITY, true}},
                                           KillCase{"private file where no file can be without a name", true,
                                                    {RLIM_INFINITY, true}}),
                         case_name<KillCase>);

// What is no file is named as what it is, and a device is written as a
// plain write writes it, however full the disk or low the file-size limit:
// nothing is written elsewhere first.
TEST(SaveOfWhatIsNoFile, GivesThePlainWritesAnswer)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to mount a small file system (CI runs it as root)";
    const People who = people();
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    must(::chmod(QFile::encodeName(scratch.path()).constData(), 0755) == 0, "chmod scratch");
    const QByteArray script = write_script(scratch);
    const SmallFileSystem full(scratch.filePath("full"));
    if (!full.mounted())
        GTEST_SKIP() << "cannot mount a small file system here";
    const QByteArray own = QFile::encodeName(scratch.filePath("full/own"));
    make_folder(own, who.saver.uid, who.saver.gid, 0755);
    const QByteArray pipe = own + "/pipe";
    const QByteArray folder = own + "/folder";
    must(::mkfifo(pipe.constData(), 0600) == 0 && ::chown(pipe.constData(), who.saver.uid, who.saver.gid) == 0,
         "mkfifo");
    make_folder(folder, who.saver.uid, who.saver.gid, 0755);
    full.fill();
    struct Case {
        const char* name;
        QByteArray path;
        Kind kind;
        // Root may make files in /dev, where a copy would meet the limit.
        bool as_root;
        rlim_t file_size_limit;
        int status;
        // What the box says; the settings file is passed over quietly.
        const char* said;
    };
    const Case cases[] = {
        {"named pipe on a full disk", pipe, Kind::Star, false, RLIM_INFINITY, 1, "is a named pipe, not a file"},
        {"folder on a full disk", folder, Kind::Star, false, RLIM_INFINITY, 1, "is a folder, not a file"},
        {"named pipe as the settings file on a full disk", pipe, Kind::Settings, false, RLIM_INFINITY, 1,
         "not saved\n"},
        {"/dev/null under a file-size limit", "/dev/null", Kind::Star, true, kSmallFileSizeLimit, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Role& role = kRoles[c.kind == Kind::Star ? 0 : 1];
        const saves::Outcome outcome = saves::run_program(KORVEL_SAVE_ONCE, arguments_for(role, script, c.path),
                                                          c.as_root ? nullptr : &who.saver, {c.file_size_limit});
        EXPECT_EQ(outcome.status, c.status) << outcome.said;
        EXPECT_NE(outcome.said.find(c.said), std::string::npos) << outcome.said;
        if (c.kind == Kind::Settings) {
            EXPECT_EQ(outcome.said, c.said);
        }
    }
    std::set<QByteArray> left = names_under(QFile::encodeName(scratch.filePath("full")));
    EXPECT_EQ(left, (std::set<QByteArray>{own, pipe, folder, QFile::encodeName(scratch.filePath("full/filler"))}));
}

// Another user keeps swapping a name in a sticky shared folder between a
// link to the saver's own file and a file of their own. Whatever the
// moment each write opens the name, the saver's file is never written
// through the other user's link: the kernel refuses to follow it.
TEST(SwappedName, NeverLeadsAWriteToTheFileTheLinkPointsAt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as two users (CI runs it as root)";
    if (sysctl_value("protected_symlinks") != 1)
        GTEST_SKIP() << "this system does not enforce protected symbolic links (fs.protected_symlinks is not 1)";
    const People who = people();
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QByteArray base = QFile::encodeName(scratch.path());
    must(::chmod(base.constData(), 0755) == 0, "chmod scratch");
    const QByteArray script = base + "/script.txt";
    make_file(script, 0, 0, 0644);
    const QByteArray thesis = own_file(base, "thesis.tex", who, 0644);
    const Look before = look_at(thesis);
    const QByteArray shared = base + "/shared";
    make_folder(shared, 0, 0, 01777);
    // The names exist from the start, as the other user's files.
    std::vector<QByteArray> names;
    for (const Role& role : kRoles) {
        names.push_back(shared + '/' + role.file);
        make_file(names.back(), who.other, who.other, 0666);
    }
    const QByteArray link_aside = shared + "/.link-aside";
    const QByteArray file_aside = shared + "/.file-aside";

    const pid_t swapper = ::fork();
    ASSERT_GE(swapper, 0);
    if (swapper == 0) {
        // Only calls that are safe in a child of a threaded program.
        const Ids other{who.other, who.other, {who.other}};
        if (!saves::take_on(other))
            ::_exit(127);
        for (;;) {
            for (const QByteArray& name : names) {
                if (::symlink(thesis.constData(), link_aside.constData()) == 0)
                    ::rename(link_aside.constData(), name.constData());
                const int fd = ::open(file_aside.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
                if (fd >= 0) {
                    ::close(fd);
                    ::rename(file_aside.constData(), name.constData());
                }
            }
        }
    }
    for (int start = 0; start < 50; ++start) {
        for (std::size_t k = 0; k < std::size(kRoles); ++k) {
            const saves::Outcome outcome =
                saves::run_program(KORVEL_SAVE_ONCE, arguments_for(kRoles[k], script, names[k]), &who.saver);
            // Written to the other user's own file, or refused with a box.
            ASSERT_TRUE(outcome.status == 0 || outcome.status == 1) << outcome.said;
        }
    }
    ::kill(swapper, SIGKILL);
    ::waitpid(swapper, nullptr, 0);

    const Look after = look_at(thesis);
    EXPECT_EQ(after.content, before.content);
    EXPECT_EQ(after.inode, before.inode);
    EXPECT_EQ(after.mode, before.mode);
}

} // namespace
