/*
 * Buffers appended text in held_ until flush hands it to the attached descriptor, looping over
 * partial writes and writes interrupted by a signal. The first other errno stays in error_; after
 * that, appends are dropped, nothing more is written, and close returns it.
 */
#include "engine/output_stream.h"

#include <cerrno>
#include <charconv>

#include <unistd.h>

OutputStream::~OutputStream()
{
    close();
}

void OutputStream::attach(int fd)
{
    close();
    fd_ = fd;
    error_ = 0;
}

void OutputStream::append(std::string_view text)
{
    if (fd_ >= 0 && error_ == 0)
        held_.append(text);
}

void OutputStream::append(int number)
{
    char digits[16];
    const std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, number);
    append(std::string_view(digits, std::size_t(result.ptr - digits)));
}

void OutputStream::flush()
{
    std::size_t done = 0;
    while (fd_ >= 0 && error_ == 0 && done < held_.size()) {
        const ssize_t written = ::write(fd_, held_.data() + done, held_.size() - done);
        if (written >= 0)
            done += std::size_t(written);
        else if (errno != EINTR)
            error_ = errno;
    }
    // Cleared even after a failure, so held text is dropped rather than kept for a later write.
    held_.clear();
}

int OutputStream::close()
{
    if (fd_ < 0)
        return 0;
    flush();
    if (::close(fd_) != 0 && error_ == 0 && errno != EINTR)
        error_ = errno;
    fd_ = -1;
    return error_;
}
