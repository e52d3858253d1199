/*
 * Decides what a typed name leads to, using stat on the name or fstat on a descriptor mapped to
 * FileKind, and builds the warning sentences from those kinds. open_input_file looks at the name,
 * opens it without blocking, looks again at the open descriptor and only then hands it out, so a
 * name swapped for a pipe in between is still refused. final_path follows symbolic links by hand,
 * dangling ones included. same_file compares where two names finally land: by device and inode, or
 * for names not yet created, by canonical folder and last name.
 */
#include "common/user_files.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As many links as the system itself follows before it gives up.
const int kMaxLinks = 40;

FileKind kind_of(const struct stat& status)
{
    if (S_ISREG(status.st_mode))
        return FileKind::Regular;
    if (S_ISDIR(status.st_mode))
        return FileKind::Folder;
    if (S_ISFIFO(status.st_mode))
        return FileKind::NamedPipe;
    if (S_ISSOCK(status.st_mode))
        return FileKind::Socket;
    if (S_ISCHR(status.st_mode))
        return FileKind::CharacterDevice;
    return FileKind::BlockDevice;
}

// The text after the last slash, or the whole path when there is none, since lastIndexOf then
// gives -1 and mid starts at 0; "a/b/c" gives "c".
QByteArray base_of(const QByteArray& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

// The folder resolved to its canonical form plus the last name, for a
// file that does not exist yet; empty when the folder does not exist.
QByteArray canonical_new_path(const QByteArray& path)
{
    char resolved[PATH_MAX];
    if (!::realpath(folder_of(path).constData(), resolved))
        return QByteArray();
    QByteArray folder(resolved);
    // realpath gives "/" for the root, which already ends in a slash; any other folder needs one
    // added, so "/tmp" and "x" give "/tmp/x".
    if (!folder.endsWith('/'))
        folder += '/';
    return folder + base_of(path);
}

} // namespace

// "a/b/c" gives "a/b", "/x" gives "/" rather than an empty string, and a bare "x" gives ".".
QByteArray folder_of(const QByteArray& path)
{
    const int slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArray(".");
    if (slash == 0)
        return QByteArray("/");
    return path.left(slash);
}

QString system_reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

FileKind file_kind(const QString& name, int* error)
{
    struct stat status;
    if (::stat(QFile::encodeName(name).constData(), &status) == 0)
        return kind_of(status);
    if (error)
        *error = errno;
    // Only ENOENT counts as Missing; any other failure, such as a permission error, is Unreadable.
    return errno == ENOENT ? FileKind::Missing : FileKind::Unreadable;
}

FileKind file_kind_of_descriptor(int fd, int* error)
{
    struct stat status;
    if (::fstat(fd, &status) == 0)
        return kind_of(status);
    if (error)
        *error = errno;
    return FileKind::Unreadable;
}

QString kind_description(FileKind kind)
{
    switch (kind) {
    case FileKind::Folder:
        return QStringLiteral("a folder");
    case FileKind::NamedPipe:
        return QStringLiteral("a named pipe");
    case FileKind::CharacterDevice:
    case FileKind::BlockDevice:
        return QStringLiteral("a device");
    case FileKind::Socket:
        return QStringLiteral("a socket");
    case FileKind::Missing:
    case FileKind::Regular:
    case FileKind::Unreadable:
        break;
    }
    // Missing, Regular and Unreadable are never described as something that is not a file, so they
    // fall back to "no file".
    return QStringLiteral("no file");
}

QString not_a_file_problem(const QString& role, const QString& name, FileKind kind)
{
    return QStringLiteral("The %1 \"%2\" is %3, not a file.").arg(role, name, kind_description(kind));
}

QString cannot_open_problem(const QString& role, const QString& name, int error)
{
    return QStringLiteral("Cannot open the %1 \"%2\": %3.")
        .arg(role, name, system_reason(error));
}

int open_input_file(const QString& role, const QString& name, QString& problem)
{
    if (name.isEmpty()) {
        problem = QStringLiteral("No %1 is named.").arg(role);
        return -1;
    }
    int error = 0;
    const FileKind kind = file_kind(name, &error);
    if (kind == FileKind::Missing || kind == FileKind::Unreadable) {
        problem = cannot_open_problem(role, name, error);
        return -1;
    }
    if (kind != FileKind::Regular) {
        problem = not_a_file_problem(role, name, kind);
        return -1;
    }
    // Non-blocking, in case the name was swapped for a pipe since the look.
    const int fd = ::open(QFile::encodeName(name).constData(),
                          O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        problem = cannot_open_problem(role, name, errno);
        return -1;
    }
    // This second look at the open descriptor rules out a name replaced between the stat and the
    // open; a descriptor that is not a regular file is closed before returning, so it does not
    // leak.
    const FileKind opened = file_kind_of_descriptor(fd, &error);
    if (opened != FileKind::Regular) {
        problem = opened == FileKind::Unreadable ? cannot_open_problem(role, name, error)
                                                 : not_a_file_problem(role, name, opened);
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

QByteArray final_path(const QByteArray& path, int* error)
{
    QByteArray current = path;
    // hops runs from 0 to kMaxLinks inclusive, so at most 41 readlink calls are made; when every
    // one finds a link, ELOOP is reported with the last path reached.
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        char target[PATH_MAX];
        const ssize_t length = ::readlink(current.constData(), target, sizeof target - 1);
        if (length < 0)
            return current; // no link (or no such name): stored under this path
        const QByteArray link(target, int(length));
        // A relative target is taken against the folder that holds the link: a link "d/l" to "t"
        // continues at "d/t".
        current = link.startsWith('/') ? link : folder_of(current) + '/' + link;
    }
    if (error)
        *error = ELOOP;
    return current;
}

bool same_file(const QString& first, const QString& second)
{
    if (first.isEmpty() || second.isEmpty())
        return false;
    const QByteArray a = final_path(QFile::encodeName(first));
    const QByteArray b = final_path(QFile::encodeName(second));
    struct stat status_a;
    struct stat status_b;
    const bool a_exists = ::stat(a.constData(), &status_a) == 0;
    const bool b_exists = ::stat(b.constData(), &status_b) == 0;
    if (a_exists && b_exists)
        return status_a.st_dev == status_b.st_dev && status_a.st_ino == status_b.st_ino;
    // Exactly one of the names exists, so they cannot be one file.
    if (a_exists || b_exists)
        return false;
    const QByteArray canonical_a = canonical_new_path(a);
    return !canonical_a.isEmpty() && canonical_a == canonical_new_path(b);
}
