#include "common/plain_write_open.h"

#include "common/replacement_file.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

WriteOpening open_as_plain_write(const QByteArray& path, mode_t mode)
{
    const int flags = O_WRONLY | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    WriteOpening opening;
    // First as a file of our own: only this open can say for certain that
    // the file is new. It fails on any name that exists, links included.
    opening.fd = ::open(path.constData(), flags | O_EXCL, mode);
    if (opening.fd >= 0) {
        opening.created = true;
    } else if (errno != EEXIST) {
        opening.error = errno;
        opening.failed_creating = true;
        return opening;
    } else {
        // Does the name lead to a file now? A link that leads nowhere makes
        // the open below create its target. Only used to know what to
        // remove on a refusal; the open decides everything else.
        const int probe = ::open(path.constData(), O_PATH | O_CLOEXEC);
        const bool led_nowhere = probe < 0 && errno == ENOENT;
        if (probe >= 0)
            ::close(probe);
        opening.fd = ::open(path.constData(), flags, mode);
        if (opening.fd < 0) {
            opening.error = errno;
            return opening;
        }
        struct stat status;
        opening.created = led_nowhere && ::fstat(opening.fd, &status) == 0 && S_ISREG(status.st_mode)
            && status.st_size == 0 && status.st_uid == ::geteuid();
    }
    ::fcntl(opening.fd, F_SETFL, ::fcntl(opening.fd, F_GETFL) & ~O_NONBLOCK);
    return opening;
}

FileKind no_file_met(const WriteOpening& opening, const QString& name)
{
    if (opening.error == EISDIR)
        return FileKind::Folder;
    if (opening.error != ENXIO)
        return FileKind::Unreadable;
    const FileKind kind = file_kind(name);
    return kind == FileKind::Missing || kind == FileKind::Regular ? FileKind::Unreadable : kind;
}

void remove_created(int fd, const QByteArray& path)
{
    struct stat status;
    if (::fstat(fd, &status) != 0 || status.st_size != 0)
        return;
    if (still_same(path, status)) {
        ::unlink(path.constData());
        return;
    }
    // Made behind a link: the kernel knows where.
    const QByteArray made = kernel_path(fd, status);
    if (!made.isEmpty())
        ::unlink(made.constData());
}
