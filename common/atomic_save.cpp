#include "common/atomic_save.h"

#include "common/in_place_write.h"
#include "common/plain_write_open.h"
#include "common/replacement_file.h"
#include "common/user_files.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString cannot_write(const QString& role, const QString& name, const QString& reason)
{
    return QStringLiteral("Cannot write the %1 \"%2\": %3.").arg(role, name, reason);
}

QString folder_problem(const QString& role, const QString& name, int error)
{
    return cannot_write(role, name,
                        QStringLiteral("%1 in the folder \"%2\"")
                            .arg(system_reason(error), QFileInfo(name).absolutePath()));
}

void discard(int fd, const QByteArray& temporary)
{
    ::close(fd);
    ::unlink(temporary.constData());
}

// Syncs and closes the temporary file; gives 0 or the error, and removes
// the temporary file on failure.
int finish_temporary(int fd, const QByteArray& temporary)
{
    int error = ::fsync(fd) == 0 ? 0 : errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        ::unlink(temporary.constData());
    return error;
}

// As finish_temporary, then renames it to path.
int rename_temporary(int fd, const QByteArray& temporary, const QByteArray& path)
{
    int error = finish_temporary(fd, temporary);
    if (error == 0 && ::rename(temporary.constData(), path.constData()) != 0) {
        error = errno;
        ::unlink(temporary.constData());
    }
    return error;
}

// Moves the finished temporary file to a name that must not exist: 0, or
// EEXIST when the name must be opened instead (something holds it, or this
// file system can neither rename without replacing nor link), or the error.
int move_in_without_replacing(const QByteArray& temporary, const QByteArray& path)
{
    int error = ::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, path.constData(), RENAME_NOREPLACE) == 0
        ? 0
        : errno;
    if (error == EINVAL || error == ENOSYS) {
        // A file system that cannot rename without replacing: a hard link
        // cannot replace either.
        error = ::link(temporary.constData(), path.constData()) == 0 ? 0 : errno;
        if (error != 0 && error != EEXIST)
            error = EEXIST; // no hard links here either: the name itself is opened
    }
    ::unlink(temporary.constData());
    return error;
}

enum class NewName { Saved, Failed, Taken };

// A name that does not exist yet appears whole: the content is written to
// a new file beside it, made with the mode that any new file asks for, so
// that the umask or the folder's default ACL shapes it as the kernel
// decides, and is moved in by a rename that replaces nothing. Taken: the
// name exists (or the folder refuses a new file here), so the name itself
// must be opened.
NewName save_as_new_name(const QByteArray& path, mode_t mode, const QByteArray& content, int& error)
{
    QByteArray temporary;
    const int fd = create_temporary(folder_of(path), temporary, mode);
    if (fd < 0)
        return NewName::Taken;
    if (!write_all(fd, content)) {
        error = errno;
        discard(fd, temporary);
        return NewName::Failed;
    }
    error = finish_temporary(fd, temporary);
    if (error != 0)
        return NewName::Failed;
    error = move_in_without_replacing(temporary, path);
    if (error == 0)
        return NewName::Saved;
    return error == EEXIST ? NewName::Taken : NewName::Failed;
}

enum class Replaced { Yes, Failed, NotExactly };

// Replaces the open file by a new one renamed over it, where the new one
// can be to everyone else what the old one was; NotExactly where it
// cannot, with nothing changed.
Replaced replace_by_rename(int fd, const struct stat& status, const QByteArray& content, int& error)
{
    // A write clears set-ID bits or keeps them, as the kernel decides for
    // this user; only a write can end them as a write would.
    if (status.st_mode & (S_ISUID | S_ISGID))
        return Replaced::NotExactly;
    const QByteArray path = status.st_nlink == 1 ? kernel_path(fd, status) : QByteArray();
    if (path.isEmpty())
        return Replaced::NotExactly;
    QByteArray temporary;
    const int copy = create_temporary(folder_of(path), temporary, 0600);
    if (copy < 0) {
        error = errno;
        return error == EACCES || error == EPERM || error == EROFS ? Replaced::NotExactly : Replaced::Failed;
    }
    // Before the content: some flags can only be set on an empty file.
    if (!copy_inode_flags(copy, fd)) {
        discard(copy, temporary);
        return Replaced::NotExactly;
    }
    if (!write_all(copy, content)) {
        error = errno;
        discard(copy, temporary);
        return Replaced::Failed;
    }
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

// The sentence for a name that the kernel would not open for writing;
// no_file tells that the name leads to something that is no file.
QString refused_open_problem(const QString& role, const QString& name, const WriteOpening& opening,
                             bool& no_file)
{
    const FileKind kind = no_file_met(opening, name);
    no_file = kind != FileKind::Unreadable;
    if (no_file)
        return not_a_file_problem(role, name, kind);
    if (opening.failed_creating)
        return folder_problem(role, name, opening.error);
    return cannot_write(role, name, system_reason(opening.error));
}

} // namespace

bool save_atomically(const QString& role, const SaveTarget& target, const QByteArray& content,
                     QString& problem)
{
    problem.clear();
    if (target.name.isEmpty()) {
        problem = cannot_write(role, target.name, system_reason(ENOENT));
        return false;
    }
    const QByteArray path = QFile::encodeName(target.name);
    int error = 0;
    switch (save_as_new_name(path, target.new_file_mode, content, error)) {
    case NewName::Saved:
        return true;
    case NewName::Failed:
        problem = cannot_write(role, target.name, system_reason(error));
        return false;
    case NewName::Taken:
        break;
    }
    const WriteOpening opening = open_as_plain_write(path, target.new_file_mode);
    bool no_file = false;
    if (opening.fd < 0) {
        problem = refused_open_problem(role, target.name, opening, no_file);
    } else {
        const FileKind opened = file_kind_of_descriptor(opening.fd, &error);
        if (opened == FileKind::CharacterDevice && target.devices_allowed) {
            if (!write_all(opening.fd, content))
                problem = cannot_write(role, target.name, system_reason(errno));
        } else if (opened == FileKind::Regular) {
            problem = save_existing(role, target.name, opening.fd, content);
        } else if (opened == FileKind::Unreadable) {
            problem = cannot_write(role, target.name, system_reason(error));
        } else {
            no_file = true;
            problem = not_a_file_problem(role, target.name, opened);
        }
        if (!problem.isEmpty() && opening.created)
            remove_created(opening.fd, path);
        if (::close(opening.fd) != 0 && problem.isEmpty())
            problem = cannot_write(role, target.name, system_reason(errno));
    }
    if (no_file && target.quiet_when_no_file) {
        problem.clear();
        return false;
    }
    return problem.isEmpty();
}
