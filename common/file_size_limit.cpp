/*
 * Ignores SIGXFSZ so that a write past the file size limit fails with an error, and checks sizes
 * against RLIMIT_FSIZE.
 */
#include "common/file_size_limit.h"

#include <csignal>

#include <sys/resource.h>

void fail_writes_past_file_size_limit()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

bool within_file_size_limit(qint64 size)
{
    rlimit limit;
    return ::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY
        || size <= 0 || rlim_t(size) <= limit.rlim_cur;
}
