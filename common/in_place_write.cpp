/*
 * Rewrites a file through a descriptor it already holds, so that a failed write puts the old bytes
 * back. read_old_content first takes the current content through a second, read-only descriptor.
 * write_in_place then checks room with reserve_room, overwrites from offset zero with write_all,
 * truncates and syncs, and on any error rewrites the old content the same way. The old content
 * must therefore be read before write_in_place runs.
 */
#include "common/in_place_write.h"

#include "common/file_size_limit.h"
#include "common/replacement_file.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Reads until end of file, retrying reads that a signal interrupts; gives 0 or errno's value.
int read_all(int fd, QByteArray& content)
{
    content.clear();
    char block[65536];
    for (;;) {
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got == 0)
            return 0;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        content.append(block, got);
    }
}

} // namespace

int reserve_room(int fd, qsizetype size, qsizetype old_size)
{
    // Reserving room does not meet the limit; the write would, part-way.
    if (!within_file_size_limit(size))
        return EFBIG;
    // FALLOC_FL_KEEP_SIZE reserves blocks without changing the length, so the old content stays
    // intact; an empty write needs no room.
    if (size == 0 || ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(size)) == 0)
        return 0;
    if (errno != EOPNOTSUPP && errno != ENOSYS)
        return errno;
    struct statvfs room;
    if (::fstatvfs(fd, &room) != 0)
        return errno;
    // Without reservation, only the growth must fit in the free space: writing 100 bytes over 40
    // needs 60 free, and a shrinking write always passes.
    const unsigned long long free_bytes = (unsigned long long)room.f_bavail * room.f_frsize;
    return size > old_size && free_bytes < (unsigned long long)(size - old_size) ? ENOSPC : 0;
}

int read_old_content(int fd, const QByteArray& name, QByteArray& content)
{
    const int flags = O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    // The /proc path reaches the very file behind fd, even if its name has changed.
    int reader = ::open(own_path(fd).constData(), flags);
    if (reader < 0 && (errno == ENOENT || errno == ENOTDIR)) {
        struct stat wanted;
        struct stat found;
        reader = ::open(name.constData(), flags);
        // Without /proc, the opened name is kept only if its device and inode match fd's file.
        if (reader >= 0
            && (::fstat(fd, &wanted) != 0 || ::fstat(reader, &found) != 0 || wanted.st_dev != found.st_dev
                || wanted.st_ino != found.st_ino)) {
            ::close(reader);
            reader = -1;
            errno = ESTALE;
        }
    }
    if (reader < 0)
        return errno;
    const int error = read_all(reader, content);
    ::close(reader);
    return error;
}

int write_in_place(int fd, const QByteArray& old_content, const QByteArray& content)
{
    int error = reserve_room(fd, content.size(), old_content.size());
    if (error != 0)
        return error;
    if (write_all(fd, content, 0) && ::ftruncate(fd, off_t(content.size())) == 0 && ::fsync(fd) == 0)
        return 0;
    // Kept before the restoring calls overwrite errno.
    error = errno;
    // The old content fits in the room it had before.
    if (write_all(fd, old_content, 0) && ::ftruncate(fd, off_t(old_content.size())) == 0)
        ::fsync(fd);
    return error;
}

bool write_all(int fd, const QByteArray& content, off_t offset)
{
    const char* data = content.constData();
    qsizetype left = content.size();
    while (left > 0) {
        const ssize_t written = offset < 0 ? ::write(fd, data, std::size_t(left))
                                           : ::pwrite(fd, data, std::size_t(left), offset);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
        // Only pwrite needs the offset moved; write advances the descriptor's own position.
        if (offset >= 0)
            offset += written;
    }
    return true;
}
