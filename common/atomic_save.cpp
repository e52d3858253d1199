#include "common/atomic_save.h"

#include "common/in_place_write.h"
#include "common/replacement_file.h"
#include "common/user_files.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString cannot_write(const QString& role, const QString& name, const QString& reason)
{
    return QStringLiteral("Cannot write the %1 \"%2\": %3.").arg(role, name, reason);
}

mode_t creation_mask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

bool is_symbolic_link(const QByteArray& path)
{
    struct stat status;
    return ::lstat(path.constData(), &status) == 0 && S_ISLNK(status.st_mode);
}

void discard(int fd, const QByteArray& temporary)
{
    ::close(fd);
    ::unlink(temporary.constData());
}

// Syncs and closes the temporary file and renames it to path; gives 0 or
// the error, and removes the temporary file on failure.
int rename_temporary(int fd, const QByteArray& temporary, const QByteArray& path)
{
    int error = ::fsync(fd) == 0 ? 0 : errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporary.constData(), path.constData()) != 0)
        error = errno;
    if (error != 0)
        ::unlink(temporary.constData());
    return error;
}

// A name that does not exist yet: the file appears whole or not at all.
bool save_new_file(const QString& role, const SaveTarget& target, const QByteArray& path,
                   const QByteArray& content, QString& problem)
{
    QByteArray temporary;
    const int fd = create_temporary(folder_of(path), temporary);
    if (fd < 0) {
        problem = cannot_write(role, target.name,
                               QStringLiteral("%1 in the folder \"%2\"")
                                   .arg(system_reason(errno), QFileInfo(target.name).absolutePath()));
        return false;
    }
    int error = 0;
    if (::fchmod(fd, target.new_file_mode & ~creation_mask()) != 0 || !write_all(fd, content)) {
        error = errno;
        discard(fd, temporary);
    } else {
        error = rename_temporary(fd, temporary, path);
    }
    if (error != 0)
        problem = cannot_write(role, target.name, system_reason(error));
    return error == 0;
}

enum class Replaced { Yes, Failed, NotExactly };

// Replaces the open file by a new one renamed over it, where the new one
// can be to everyone else what the old one was; NotExactly where it
// cannot, with nothing changed.
Replaced replace_by_rename(int fd, const struct stat& status, const QByteArray& content, int& error)
{
    const QByteArray path = status.st_nlink == 1 ? kernel_path(fd, status) : QByteArray();
    if (path.isEmpty())
        return Replaced::NotExactly;
    QByteArray temporary;
    const int copy = create_temporary(folder_of(path), temporary);
    if (copy < 0) {
        error = errno;
        return error == EACCES || error == EPERM || error == EROFS ? Replaced::NotExactly : Replaced::Failed;
    }
    if (!write_all(copy, content)) {
        error = errno;
        discard(copy, temporary);
        return Replaced::Failed;
    }
    // Dressed after the write, which would clear a set-group-ID bit.
    // The name is checked last thing before the rename: it may have been
    // swapped since the kernel opened it.
    if (!dress_like(copy, fd, status) || !still_same(path, status)) {
        discard(copy, temporary);
        return Replaced::NotExactly;
    }
    error = rename_temporary(copy, temporary, path);
    if (error == 0)
        return Replaced::Yes;
    // A rename that the folder refuses (a sticky folder, a mount point)
    // changed nothing.
    return error == EACCES || error == EPERM || error == EBUSY || error == EXDEV ? Replaced::NotExactly
                                                                                : Replaced::Failed;
}

// Saves over the regular file open for writing in fd; gives the problem's
// sentence, empty when saved.
QString save_existing(const QString& role, const QString& name, int fd, const QByteArray& content)
{
    struct stat status;
    if (::fstat(fd, &status) != 0)
        return cannot_write(role, name, system_reason(errno));
    int error = 0;
    switch (replace_by_rename(fd, status, content, error)) {
    case Replaced::Yes:
        return QString();
    case Replaced::Failed:
        return cannot_write(role, name, system_reason(error));
    case Replaced::NotExactly:
        break;
    }
    QByteArray old_content;
    error = read_old_content(fd, QFile::encodeName(name), old_content);
    if (error != 0)
        return cannot_write(role, name,
                            QStringLiteral("it must be written in place, and it cannot be read to keep "
                                           "its old content (%1)")
                                .arg(system_reason(error)));
    error = write_in_place(fd, old_content, content);
    return error == 0 ? QString() : cannot_write(role, name, system_reason(error));
}

} // namespace

bool save_atomically(const QString& role, const SaveTarget& target, const QByteArray& content,
                     QString& problem)
{
    if (target.name.isEmpty()) {
        problem = cannot_write(role, target.name, system_reason(ENOENT));
        return false;
    }
    // A first look, so that no pipe or device is opened only to be refused.
    const FileKind kind = file_kind(target.name);
    const bool device = kind == FileKind::CharacterDevice && target.devices_allowed;
    if (kind != FileKind::Missing && kind != FileKind::Regular && kind != FileKind::Unreadable && !device) {
        problem = not_a_file_problem(role, target.name, kind);
        return false;
    }
    const QByteArray path = QFile::encodeName(target.name);
    const int flags = O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    // Not truncated: the kernel only says whether this user may write
    // through this name, following links with its own protections.
    int fd = ::open(path.constData(), flags);
    bool created = false;
    if (fd < 0 && errno == ENOENT) {
        if (!is_symbolic_link(path))
            return save_new_file(role, target, path, content, problem);
        // A link that leads nowhere yet: the kernel creates its target, as
        // for any program that writes through it.
        fd = ::open(path.constData(), flags | O_CREAT, target.new_file_mode);
        created = fd >= 0;
    }
    if (fd < 0) {
        problem = cannot_write(role, target.name, system_reason(errno));
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    int error = 0;
    const FileKind opened = file_kind_of_descriptor(fd, &error);
    if (opened == FileKind::CharacterDevice && target.devices_allowed)
        problem = write_all(fd, content) ? QString() : cannot_write(role, target.name, system_reason(errno));
    else if (opened == FileKind::Regular)
        problem = save_existing(role, target.name, fd, content);
    else
        problem = opened == FileKind::Unreadable ? cannot_write(role, target.name, system_reason(error))
                                                 : not_a_file_problem(role, target.name, opened);
    if (!problem.isEmpty() && created) {
        // What the kernel created for this save goes again, as long as
        // it is still the empty file it made.
        struct stat status;
        const QByteArray made = ::fstat(fd, &status) == 0 && status.st_size == 0 ? kernel_path(fd, status)
                                                                                  : QByteArray();
        if (!made.isEmpty())
            ::unlink(made.constData());
    }
    if (::close(fd) != 0 && problem.isEmpty())
        problem = cannot_write(role, target.name, system_reason(errno));
    return problem.isEmpty();
}
