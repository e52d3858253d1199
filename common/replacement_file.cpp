#include "common/replacement_file.h"

#include "common/temporary_name.h"

#include <QList>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Asks with a buffer of the size the system gave, again while the answer
// grows between the two calls.
template <typename Call>
bool sized_answer(QByteArray& answer, Call call)
{
    for (;;) {
        const ssize_t size = call(nullptr, 0);
        if (size < 0)
            return false;
        answer.resize(size);
        const ssize_t got = call(answer.data(), std::size_t(size));
        if (got >= 0) {
            answer.resize(got);
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
}

// The names of the file's extended attributes; none where the file system
// has none.
bool attribute_names(int fd, QList<QByteArray>& names)
{
    QByteArray list;
    if (!sized_answer(list, [fd](char* buffer, std::size_t size) { return ::flistxattr(fd, buffer, size); })) {
        names.clear();
        return errno == ENOTSUP;
    }
    names = list.split('\0');
    names.removeAll(QByteArray());
    return true;
}

bool attribute_value(int fd, const QByteArray& name, QByteArray& value)
{
    return sized_answer(value, [fd, &name](char* buffer, std::size_t size) {
        return ::fgetxattr(fd, name.constData(), buffer, size);
    });
}

// Leaves the copy with exactly the original's attributes. One that the copy
// already holds alike is not set again: a label the system gave it may be
// one this user may not set.
bool copy_extended_attributes(int original, int copy)
{
    QList<QByteArray> wanted;
    QList<QByteArray> present;
    if (!attribute_names(original, wanted) || !attribute_names(copy, present))
        return false;
    for (const QByteArray& name : present)
        if (!wanted.contains(name) && ::fremovexattr(copy, name.constData()) != 0)
            return false;
    for (const QByteArray& name : wanted) {
        QByteArray value;
        if (!attribute_value(original, name, value))
            return false;
        QByteArray held;
        if (present.contains(name) && attribute_value(copy, name, held) && held == value)
            continue;
        if (::fsetxattr(copy, name.constData(), value.constData(), std::size_t(value.size()), 0) != 0)
            return false;
    }
    return true;
}

} // namespace

QByteArray own_path(int fd)
{
    return "/proc/self/fd/" + QByteArray::number(fd);
}

int create_unnamed(const QByteArray& folder, mode_t mode)
{
    const int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd < 0)
        return -1;
    // The name is given through /proc. Without it, whether the kernel links
    // a bare descriptor for this user would be learned only once the
    // content is written, and the content is written once.
    struct stat reachable;
    if (::stat(own_path(fd).constData(), &reachable) == 0)
        return fd;
    ::close(fd);
    errno = EOPNOTSUPP;
    return -1;
}

bool no_unnamed_files(int error)
{
    // EISDIR: a kernel that takes O_TMPFILE for a plain folder open;
    // EINVAL: a file system that does not know the flag at all.
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

int name_unnamed(int fd, const QByteArray& path)
{
    return ::linkat(AT_FDCWD, own_path(fd).constData(), AT_FDCWD, path.constData(), AT_SYMLINK_FOLLOW) == 0 ? 0
                                                                                                             : errno;
}

int name_unnamed_temporary(int fd, const QByteArray& folder, QByteArray& temporary)
{
    return take_unused_name(folder, temporary, [fd](const QByteArray& name) { return name_unnamed(fd, name); });
}

int create_temporary(const QByteArray& folder, QByteArray& temporary, mode_t mode)
{
    int fd = -1;
    const int error = take_unused_name(folder, temporary, [&fd, mode](const QByteArray& name) {
        fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, mode);
        return fd >= 0 ? 0 : errno;
    });
    errno = error;
    return error == 0 ? fd : -1;
}

void remove_temporary(int fd, const QByteArray& temporary)
{
    struct stat own;
    if (!temporary.isEmpty() && ::fstat(fd, &own) == 0 && still_same(temporary, own))
        ::unlink(temporary.constData());
}

bool folder_appends_only(const QByteArray& folder)
{
    struct statx about;
    return ::statx(AT_FDCWD, folder.constData(), 0, STATX_TYPE, &about) == 0
        && (about.stx_attributes_mask & STATX_ATTR_APPEND) != 0 && (about.stx_attributes & STATX_ATTR_APPEND) != 0;
}

bool holds_privilege_a_write_ends(int fd, const struct stat& status)
{
    if (status.st_mode & (S_ISUID | S_ISGID))
        return true;
    if (::fgetxattr(fd, "security.capability", nullptr, 0) >= 0)
        return true;
    return errno != ENODATA && errno != ENOTSUP;
}

QByteArray kernel_path(int fd, const struct stat& status)
{
    const QByteArray link = own_path(fd);
    QByteArray path(PATH_MAX, '\0');
    const ssize_t length = ::readlink(link.constData(), path.data(), std::size_t(path.size()));
    if (length <= 0 || length >= path.size() || path.at(0) != '/')
        return QByteArray();
    path.resize(length);
    return still_same(path, status) ? path : QByteArray();
}

bool still_same(const QByteArray& path, const struct stat& status)
{
    struct stat now;
    return ::lstat(path.constData(), &now) == 0 && S_ISREG(now.st_mode) && now.st_dev == status.st_dev
        && now.st_ino == status.st_ino;
}

bool copy_inode_flags(int copy, int original)
{
    // The kernel reads and writes an int, whatever the request's name says.
    int wanted = 0;
    if (::ioctl(original, FS_IOC_GETFLAGS, &wanted) != 0)
        return errno == ENOTTY || errno == EOPNOTSUPP || errno == EINVAL;
    int held = 0;
    if (::ioctl(copy, FS_IOC_GETFLAGS, &held) != 0)
        return false;
    if (held == wanted)
        return true;
    return ::ioctl(copy, FS_IOC_SETFLAGS, &wanted) == 0 && ::ioctl(copy, FS_IOC_GETFLAGS, &held) == 0
        && held == wanted;
}

bool dress_like(int copy, int original, const struct stat& status)
{
    // In this order: a change of owner clears the set-id bits, and the mode
    // sets the ACL's mask, which must end as the original's group bits.
    if (::fchown(copy, status.st_uid, status.st_gid) != 0 || !copy_extended_attributes(original, copy)
        || ::fchmod(copy, status.st_mode & 07777) != 0)
        return false;
    struct stat now;
    return ::fstat(copy, &now) == 0 && now.st_uid == status.st_uid && now.st_gid == status.st_gid
        && (now.st_mode & 07777) == (status.st_mode & 07777);
}
