/*
 * Runs a probe as another user: the constructor forks a child over a socket pair, and the child
 * takes on the given ids and then answers one byte at a time. Each question byte the parent sends
 * gets exactly one '1' or '0' back, so questions and answers stay in step. The child searches
 * either every regular file under the folder or the file reached through the name for the wanted
 * bytes.
 */
#include "saves/onlooker.h"

#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace saves {

namespace {

// The child only makes system calls and uses no heap: the test program
// has threads, whose locks a child may find held.
struct Wanted {
    const char* content;
    std::size_t length;
};

// Reads from the current offset into a static buffer, so the child uses no heap, and stops at 64
// KiB; bytes beyond that are not searched.
bool holds(int fd, const Wanted& wanted)
{
    static char file[1 << 16];
    std::size_t size = 0;
    ssize_t got;
    while (size < sizeof file && (got = ::read(fd, file + size, sizeof file - size)) > 0)
        size += std::size_t(got);
    return ::memmem(file, size, wanted.content, wanted.length) != nullptr;
}

bool found_under(int folder, const Wanted& wanted, int depth)
{
    bool found = false;
    char entries[8192];
    long got;
    while ((got = ::getdents64(folder, entries, sizeof entries)) > 0) {
        for (long at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(entries + at);
            at += entry->d_reclen;
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
                continue;
            // O_NOFOLLOW skips links, and O_NONBLOCK keeps an open of a named pipe from waiting
            // for a writer.
            const int fd = ::openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (fd < 0)
                continue;
            struct stat status;
            if (::fstat(fd, &status) == 0) {
                // Goes at most 8 folders deep; the call comes before `|| found`, so the walk
                // continues after a match.
                if (S_ISDIR(status.st_mode) && depth < 8)
                    found = found_under(fd, wanted, depth + 1) || found;
                else if (S_ISREG(status.st_mode))
                    found = holds(fd, wanted) || found;
            }
            ::close(fd);
        }
    }
    return found;
}

bool answer(char question, const char* folder, const char* name, const Wanted& wanted)
{
    // 'a' walks the folder; any other question opens the name itself, following links.
    const bool anywhere = question == 'a';
    const int fd = ::open(anywhere ? folder : name,
                          (anywhere ? O_DIRECTORY : 0) | O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool found = anywhere ? found_under(fd, wanted, 0) : holds(fd, wanted);
    ::close(fd);
    return found;
}

} // namespace

Onlooker::Onlooker(const Ids& ids, const std::string& folder, const std::string& name, const std::string& content)
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        if (!take_on(ids))
            ::_exit(127);
        const Wanted wanted{content.data(), content.size()};
        // The first reply, to 'r', searches nothing; it only tells the parent that the ids were
        // taken on.
        char question = 'r';
        do {
            const char reply = question == 'r' || answer(question, folder.c_str(), name.c_str(), wanted) ? '1' : '0';
            if (::send(ends[1], &reply, 1, MSG_NOSIGNAL) != 1)
                break;
        } while (::recv(ends[1], &question, 1, 0) == 1);
        ::_exit(0);
    }
    ::close(ends[1]);
    line = ends[0];
    char reply = '0';
    ready_ = child > 0 && ::recv(line, &reply, 1, 0) == 1 && reply == '1';
}

Onlooker::~Onlooker()
{
    // Closing first makes the child's recv return 0, so it leaves its loop and exits before
    // waitpid.
    if (line >= 0)
        ::close(line);
    if (child > 0)
        ::waitpid(child, nullptr, 0);
}

bool Onlooker::ask(char question)
{
    char reply = '0';
    // A failed send or receive, or a child that never became ready, counts as no.
    return ready_ && ::send(line, &question, 1, MSG_NOSIGNAL) == 1 && ::recv(line, &reply, 1, 0) == 1
        && reply == '1';
}

bool Onlooker::reads_content_anywhere()
{
    return ask('a');
}

bool Onlooker::reads_content_through_name()
{
    return ask('n');
}

} // namespace saves
