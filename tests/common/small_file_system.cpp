/*
 * Creates the folder, aborting if it cannot, and tries to mount a 16 KiB tmpfs on it, recording
 * whether that worked. The destructor detaches only a mount that was made, and fill writes a file
 * there until writes stop succeeding.
 */
#include "common/small_file_system.h"

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

SmallFileSystem::SmallFileSystem(const QString& folder) : folder_(folder)
{
    if (!QDir().mkpath(folder))
        std::abort();
    mounted_ = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=16k") == 0;
}

SmallFileSystem::~SmallFileSystem()
{
    if (mounted_)
        ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
}

void SmallFileSystem::fill() const
{
    const int fd = ::open(QFile::encodeName(folder_ + "/filler").constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        std::abort();
    const std::vector<char> block(512, 'x');
    // Whole blocks first, then single bytes for what a block no longer fits.
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    // Ends when a write returns 0 or fails, as it does once the file system is full.
    while (::write(fd, block.data(), 1) > 0) {
    }
    ::close(fd);
}
