#include "common/atomic_save.h"

#include "common/user_files.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString cannot_write(const QString& role, const QString& name, int error)
{
    return QStringLiteral("Cannot write the %1 \"%2\": %3.")
        .arg(role, name, QString::fromLocal8Bit(std::strerror(error)));
}

bool write_all(int fd, const QByteArray& content)
{
    const char* data = content.constData();
    qsizetype left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, std::size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

mode_t creation_mask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Gives the error of a failed device write, 0 when it went through.
int write_device(const QByteArray& path, const QByteArray& content)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    int error = write_all(fd, content) ? 0 : errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    return error;
}

} // namespace

bool save_atomically(const QString& role, const SaveTarget& target, const QByteArray& content,
                     QString& problem)
{
    int error = target.name.isEmpty() ? ENOENT : 0;
    const QByteArray path = final_path(QFile::encodeName(target.name), &error);
    if (error != 0) {
        problem = cannot_write(role, target.name, error);
        return false;
    }
    mode_t mode = target.new_file_mode & ~creation_mask();
    struct stat status;
    const bool exists = ::stat(path.constData(), &status) == 0;
    if (exists) {
        if (S_ISCHR(status.st_mode) && target.devices_allowed) {
            error = write_device(path, content);
            if (error != 0)
                problem = cannot_write(role, target.name, error);
            return error == 0;
        }
        if (!S_ISREG(status.st_mode)) {
            problem = not_a_file_problem(role, target.name, file_kind(target.name));
            return false;
        }
        mode = status.st_mode & 07777;
    } else if (errno != ENOENT) {
        problem = cannot_write(role, target.name, errno);
        return false;
    }

    const int slash = path.lastIndexOf('/');
    QByteArray temporary = path.left(slash + 1) + '.' + path.mid(slash + 1) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        problem = cannot_write(role, target.name, errno);
        return false;
    }
    // Best effort: only the owner or root may hand the file on.
    if (exists && ::fchown(fd, status.st_uid, status.st_gid) != 0) {
    }
    bool saved = write_all(fd, content) && ::fsync(fd) == 0 && ::fchmod(fd, mode) == 0;
    error = errno;
    if (::close(fd) != 0 && saved) {
        saved = false;
        error = errno;
    }
    if (saved && ::rename(temporary.constData(), path.constData()) != 0) {
        saved = false;
        error = errno;
    }
    if (!saved) {
        ::unlink(temporary.constData());
        problem = cannot_write(role, target.name, error);
    }
    return saved;
}
