#include "common/new_name.h"

#include "common/in_place_write.h"
#include "common/replacement_file.h"
#include "common/temporary_name.h"
#include "common/user_files.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

bool written_and_synced(int fd, const QByteArray& content, int& error)
{
    if (write_all(fd, content) && ::fsync(fd) == 0)
        return true;
    error = errno;
    return false;
}

// What linking or moving a file to the name answered.
NewName named(int answer, int& error)
{
    if (answer == 0)
        return NewName::Saved;
    if (answer == EEXIST)
        return NewName::OpenTheName;
    error = answer;
    return NewName::Failed;
}

NewName save_through_unnamed_file(int fd, const QByteArray& path, const QByteArray& content, int& error)
{
    const NewName result = written_and_synced(fd, content, error) ? named(name_unnamed(fd, path), error)
                                                                   : NewName::Failed;
    ::close(fd);
    return result;
}

int rename_without_replacing(const QByteArray& from, const QByteArray& to)
{
    return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0 ? 0 : errno;
}

int link_without_replacing(const QByteArray& from, const QByteArray& to)
{
    return ::link(from.constData(), to.constData()) == 0 ? 0 : errno;
}

enum class MoveIn { Rename, Link, None };

// Which call gives the file at temporary another name without replacing
// anything on this file system, learned while the file is still empty so
// that the content is written once whatever the answer: a rename that
// refuses to replace, else (as on NFS) a hard link. The probe's rename
// moves temporary to another unused name.
MoveIn way_to_move_in(int fd, const QByteArray& folder, QByteArray& temporary)
{
    QByteArray moved;
    if (take_unused_name(folder, moved, [&temporary](const QByteArray& name) {
            return rename_without_replacing(temporary, name);
        }) == 0) {
        temporary = moved;
        return MoveIn::Rename;
    }
    QByteArray linked;
    if (take_unused_name(folder, linked, [&temporary](const QByteArray& name) {
            return link_without_replacing(temporary, name);
        }) == 0) {
        remove_temporary(fd, linked);
        return MoveIn::Link;
    }
    return MoveIn::None;
}

NewName save_through_temporary_name(const QByteArray& path, mode_t mode, const QByteArray& content, int& error)
{
    const QByteArray folder = folder_of(path);
    // There a temporary name could never be removed again.
    if (folder_appends_only(folder))
        return NewName::OpenTheName;
    QByteArray temporary;
    const int fd = create_temporary(folder, temporary, mode);
    if (fd < 0)
        return NewName::OpenTheName;
    const MoveIn way = way_to_move_in(fd, folder, temporary);
    NewName result = NewName::OpenTheName;
    if (way != MoveIn::None) {
        if (!written_and_synced(fd, content, error))
            result = NewName::Failed;
        else
            result = named(way == MoveIn::Rename ? rename_without_replacing(temporary, path)
                                                 : link_without_replacing(temporary, path),
                           error);
    }
    // Once renamed away, the temporary name may be someone else's.
    if (!(way == MoveIn::Rename && result == NewName::Saved))
        remove_temporary(fd, temporary);
    ::close(fd);
    return result;
}

} // namespace

NewName save_as_new_name(const QByteArray& path, mode_t mode, const QByteArray& content, int& error)
{
    const int fd = create_unnamed(folder_of(path), mode);
    if (fd >= 0)
        return save_through_unnamed_file(fd, path, content, error);
    if (!no_unnamed_files(errno))
        return NewName::OpenTheName;
    return save_through_temporary_name(path, mode, content, error);
}
