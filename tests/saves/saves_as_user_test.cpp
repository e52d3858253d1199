// The star file and the settings file saved by a user who is not root, in
// the folders of a shared lab: the kernel's word on who may write through
// a name stands, and a saved file stays to everyone else what it was
// (owner, group, mode, ACL, extended attributes, hard links). Run as root,
// each save is made by a child that has taken on ordinary ids; run as an
// ordinary user, the cases that need files of other users are skipped.

#include "saves/user_switch.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

using saves::Ids;

const uid_t kOther = 1001;
const gid_t kGroup = 2000;
const QByteArray kOld = "old content, kept by hand\n";
const QByteArray kScript = "A:o>0\n";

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

// An access ACL in the kernel's binary form: the owner, one more user and
// the group may read and write, the mask lets both through, others read.
QByteArray access_acl(uid_t extra_user)
{
    struct Entry {
        quint16 tag;
        quint16 permissions;
        quint32 id;
    };
    const quint32 none = quint32(-1);
    const Entry entries[] = {{0x01, 6, none}, {0x02, 6, extra_user}, {0x04, 6, none},
                             {0x10, 6, none}, {0x20, 4, none}};
    QByteArray acl;
    const quint32 version = 2;
    acl.append(reinterpret_cast<const char*>(&version), sizeof version);
    for (const Entry& entry : entries)
        acl.append(reinterpret_cast<const char*>(&entry), sizeof entry);
    return acl;
}

// Set when the scratch folder's file system holds no extended attributes,
// so that a case which needs them is skipped rather than failed.
bool attributes_unsupported = false;

void set_attribute(const QByteArray& path, const char* name, const QByteArray& value)
{
    const int result = ::setxattr(path.constData(), name, value.constData(), std::size_t(value.size()), 0);
    if (result != 0 && errno == EOPNOTSUPP) {
        attributes_unsupported = true;
        return;
    }
    must(result == 0, QByteArray("setxattr ") + name);
}

// What a file is to everyone: a missing file has no inode.
struct Look {
    ino_t inode = 0;
    uid_t uid = 0;
    gid_t gid = 0;
    mode_t mode = 0;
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

struct SaveCase {
    const char* name;
    // Files owned by other users, which only root can make.
    bool others;
    // Makes the case in the empty folder base and gives the path to save;
    // file is the base name of the role's file.
    std::function<QByteArray(const QByteArray& base, const QByteArray& file, const People&)> prepare;
    bool saved;
    // Part of the box where it is refused.
    const char* said;
    Inode inode;
    // Other names that must show the file's content afterwards.
    std::vector<QByteArray> same_content = {};
    bool needs_protected_links = false;
    // Saved by root itself rather than by the ordinary saver.
    bool as_root = false;
};

void PrintTo(const SaveCase& c, std::ostream* out)
{
    *out << c.name;
}

std::string case_name(const ::testing::TestParamInfo<SaveCase>& info)
{
    std::string name = info.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

struct Role {
    bool star;
    const char* file;
    QByteArray saved_content;
};

const Role kRoles[] = {{true, "variation.star", "% A\n1\t\n\n\n"}, {false, ".korvelrc", "[a]:new\n"}};

class SaveAsUser : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SaveAsUser, KeepsTheSystemsWordAndTheFileAsItWas)
{
    const SaveCase& c = GetParam();
    const bool root = ::geteuid() == 0;
    if (c.others && !root)
        GTEST_SKIP() << "needs root to give files to other users and save as one (CI runs it as root)";
    if (c.needs_protected_links) {
        QFile setting("/proc/sys/fs/protected_symlinks");
        if (!setting.open(QIODevice::ReadOnly) || setting.readAll().trimmed() != "1")
            GTEST_SKIP() << "this system does not enforce protected symbolic links (fs.protected_symlinks is not 1)";
    }
    const People who = people();
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    // The saver must be able to reach the folders and read the script.
    must(::chmod(QFile::encodeName(scratch.path()).constData(), 0755) == 0, "chmod scratch");
    const QByteArray script = QFile::encodeName(scratch.filePath("script.txt"));
    {
        QFile file(QFile::decodeName(script));
        must(file.open(QIODevice::WriteOnly) && file.write(kScript) == kScript.size(), "script");
        file.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther | QFile::WriteOwner);
    }
    for (const Role& role : kRoles) {
        SCOPED_TRACE(role.file);
        const QByteArray base = QFile::encodeName(scratch.filePath(QString::fromLatin1(role.file).remove('.')));
        must(::mkdir(base.constData(), 0755) == 0 && ::chmod(base.constData(), 0755) == 0, "mkdir " + base);
        attributes_unsupported = false;
        const QByteArray name = c.prepare(base, role.file, who);
        if (attributes_unsupported)
            GTEST_SKIP() << "the file system of " << scratch.path().toStdString()
                         << " holds no extended attributes or ACLs";
        const Look before = look_at(name);

        std::vector<std::string> arguments;
        if (role.star)
            arguments = {"star", script.toStdString(), name.toStdString()};
        else
            arguments = {"settings", name.toStdString()};
        const saves::Outcome outcome = saves::run_program(KORVEL_SAVE_ONCE, arguments,
                                                               root && !c.as_root ? &who.saver : nullptr);

        const Look after = look_at(name);
        if (c.saved) {
            EXPECT_EQ(outcome.status, 0) << outcome.said;
            EXPECT_EQ(after.content, role.saved_content);
        } else {
            EXPECT_EQ(outcome.status, 1) << outcome.said;
            EXPECT_NE(outcome.said.find(c.said), std::string::npos) << outcome.said;
            EXPECT_EQ(after.content, before.content);
        }
        if (before.inode != 0) {
            EXPECT_EQ(after.uid, before.uid);
            EXPECT_EQ(after.gid, before.gid);
            EXPECT_EQ(after.mode, before.mode);
            EXPECT_EQ(after.attributes, before.attributes);
            if (c.inode == Inode::Same)
                EXPECT_EQ(after.inode, before.inode);
            else
                EXPECT_NE(after.inode, before.inode);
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

INSTANTIATE_TEST_SUITE_P(
    Saves, SaveAsUser,
    ::testing::Values(
        SaveCase{"read-only file", false,
                 [](const QByteArray& b, const QByteArray& f, const People& p) { return own_file(b, f, p, 0444); },
                 false, "Permission denied", Inode::Same},
        SaveCase{"hard link", false,
                 [](const QByteArray& b, const QByteArray& f, const People& p) {
                     const QByteArray path = own_file(b, f, p, 0644);
                     must(::link(path.constData(), (b + "/own/second").constData()) == 0, "link");
                     return path;
                 },
                 true, "", Inode::Same, {"own/second"}},
        SaveCase{"own file replaced whole", false,
                 [](const QByteArray& b, const QByteArray& f, const People& p) {
                     const QByteArray path = own_file(b, f, p, 0640);
                     set_attribute(path, "user.note", "kept");
                     return path;
                 },
                 true, "", Inode::New},
        SaveCase{"link that leads nowhere yet", false,
                 [](const QByteArray& b, const QByteArray& f, const People& p) {
                     const QByteArray folder = b + "/own";
                     make_folder(folder, p.saver.uid, p.saver.gid, 0755);
                     must(::symlink("target", (folder + '/' + f).constData()) == 0, "symlink");
                     return folder + '/' + f;
                 },
                 true, "", Inode::New, {"own/target"}},
        SaveCase{"writable file in a folder that is not writable", true,
                 [](const QByteArray& b, const QByteArray& f, const People&) {
                     make_file(b + '/' + f, 0, 0, 0666);
                     return b + '/' + f;
                 },
                 true, "", Inode::Same},
        SaveCase{"another user's writable file in a sticky folder", true,
                 [](const QByteArray& b, const QByteArray& f, const People& p) {
                     make_folder(b + "/shared", 0, 0, 01777);
                     make_file(b + "/shared/" + f, p.other, p.other, 0666);
                     return b + "/shared/" + f;
                 },
                 true, "", Inode::Same},
        SaveCase{"writable file that cannot be read, in a folder that is not writable", true,
                 [](const QByteArray& b, const QByteArray& f, const People&) {
                     make_file(b + '/' + f, 0, 0, 0622);
                     return b + '/' + f;
                 },
                 false, "cannot be read", Inode::Same},
        SaveCase{"new file in a folder that is not writable", true,
                 [](const QByteArray& b, const QByteArray& f, const People&) { return b + '/' + f; }, false,
                 "Permission denied in the folder", Inode::Same},
        SaveCase{"member of the group saves in the project folder", true, group_project, true, "", Inode::Same},
        SaveCase{"root saves in the project folder", true, group_project, true, "", Inode::New, {}, false, true},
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
                 false, "Permission denied", Inode::Same, {}, true}),
    case_name);

} // namespace
