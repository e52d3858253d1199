#include "common/atomic_save.h"

#include "common/in_place_write.h"
#include "common/new_name.h"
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

// The file that is to take the old one's place: without a name where the
// file system allows, else with a temporary name; either way only this
// user can read it until it is dressed like the old one.
int open_replacement(const QByteArray& folder, QByteArray& temporary)
{
    temporary.clear();
    const int fd = create_unnamed(folder, 0600);
    if (fd >= 0 || !no_unnamed_files(errno))
        return fd;
    return create_temporary(folder, temporary, 0600);
}

void discard(int copy, const QByteArray& temporary)
{
    remove_temporary(copy, temporary);
    ::close(copy);
}

bool refused_here(int error)
{
    return error == EACCES || error == EPERM || error == EROFS;
}

// A plain write needs room only for what the file grows by; a copy beside
// it needs room for all of it.
bool no_room_for_a_copy(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

enum class Replaced { Yes, Failed, NotExactly };

// Replaces the open file by a new one renamed over it, where the new one
// can be to everyone else what the old one was; NotExactly where it
// cannot, with nothing changed.
Replaced replace_by_rename(int fd, const struct stat& status, const QByteArray& content, int& error)
{
    // Only a write can end set-ID bits and capabilities as a write would.
    if (holds_privilege_a_write_ends(fd, status))
        return Replaced::NotExactly;
    const QByteArray path = status.st_nlink == 1 ? kernel_path(fd, status) : QByteArray();
    if (path.isEmpty())
        return Replaced::NotExactly;
    const QByteArray folder = folder_of(path);
    // There a replacement could be neither renamed in nor removed again.
    if (folder_appends_only(folder))
        return Replaced::NotExactly;
    QByteArray temporary;
    const int copy = open_replacement(folder, temporary);
    if (copy < 0) {
        error = errno;
        return refused_here(error) || no_room_for_a_copy(error) ? Replaced::NotExactly : Replaced::Failed;
    }
    // Dressed while still empty: some flags can only be set on an empty
    // file, and a copy that cannot be dressed is known before any content
    // is written, which then goes in place, written once. Dressed, it
    // shows nobody anything that the saved file will not.
    if (!copy_inode_flags(copy, fd) || !dress_like(copy, fd, status)) {
        discard(copy, temporary);
        return Replaced::NotExactly;
    }
    // Whether there is room for a copy is learned before any content is
    // written; the write in place asks again for what it needs.
    error = reserve_room(copy, content.size(), 0);
    if (error != 0) {
        discard(copy, temporary);
        return error == EFBIG ? Replaced::Failed : Replaced::NotExactly;
    }
    if (!write_all(copy, content) || ::fsync(copy) != 0) {
        error = errno;
        discard(copy, temporary);
        return no_room_for_a_copy(error) ? Replaced::NotExactly : Replaced::Failed;
    }
    // Named only now that it is whole.
    if (temporary.isEmpty() && (error = name_unnamed_temporary(copy, folder, temporary)) != 0) {
        ::close(copy);
        return refused_here(error) || error == EMLINK || no_room_for_a_copy(error) ? Replaced::NotExactly
                                                                                  : Replaced::Failed;
    }
    // The name is checked last thing before the rename: it may have been
    // swapped since the kernel opened it.
    if (!still_same(path, status)) {
        discard(copy, temporary);
        return Replaced::NotExactly;
    }
    if (::rename(temporary.constData(), path.constData()) == 0) {
        ::close(copy);
        return Replaced::Yes;
    }
    error = errno;
    discard(copy, temporary);
    // A rename that the folder refuses (a sticky folder, a mount point)
    // changed nothing.
    return error == EACCES || error == EPERM || error == EBUSY || error == EXDEV || no_room_for_a_copy(error)
        ? Replaced::NotExactly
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
    // The look only chooses the way; each way stays sound if the name
    // changes right after it.
    struct stat seen;
    if (::fstatat(AT_FDCWD, path.constData(), &seen, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) {
        switch (save_as_new_name(path, target.new_file_mode, content, error)) {
        case NewName::Saved:
            return true;
        case NewName::Failed:
            problem = cannot_write(role, target.name, system_reason(error));
            return false;
        case NewName::OpenTheName:
            break;
        }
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
