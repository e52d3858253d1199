#include "saves/user_switch.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace saves {

namespace {

// Between fork and exec only calls that are safe there: the test program
// has threads, whose locks a child may find held.
void say(const char* text)
{
    if (::write(2, text, std::strlen(text)) < 0)
        return;
}

[[noreturn]] void fail_in_child(const char* what)
{
    const int error = errno;
    say(what);
    say(": cannot take on the user's ids or start the program, errno ");
    char digits[16];
    int at = int(sizeof digits) - 1;
    digits[at] = '\0';
    for (int rest = error; at > 0 && (rest > 0 || at == int(sizeof digits) - 1); rest /= 10)
        digits[--at] = char('0' + rest % 10);
    say(digits + at);
    say("\n");
    ::_exit(127);
}

} // namespace

bool take_on(const Ids& ids)
{
    return ::setgroups(ids.groups.size(), ids.groups.data()) == 0 && ::setresgid(ids.gid, ids.gid, ids.gid) == 0
        && ::setresuid(ids.uid, ids.uid, ids.uid) == 0;
}

Outcome run_program(const std::string& program, const std::vector<std::string>& arguments,
                    const Ids* ids, rlim_t file_size_limit)
{
    Outcome outcome;
    const int executable = ::open(program.c_str(), O_RDONLY | O_CLOEXEC);
    int pipe_ends[2];
    if (executable < 0 || ::pipe2(pipe_ends, O_CLOEXEC) != 0) {
        outcome.said = "cannot start " + program + ": " + std::strerror(errno);
        return outcome;
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    const pid_t child = ::fork();
    if (child == 0) {
        if (::dup2(pipe_ends[1], 2) < 0)
            fail_in_child("dup2");
        if (ids && !take_on(*ids))
            fail_in_child("setresuid");
        const rlimit limit{file_size_limit, file_size_limit};
        if (file_size_limit != RLIM_INFINITY && ::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            fail_in_child("setrlimit");
        ::fexecve(executable, argv.data(), environ);
        fail_in_child("fexecve");
    }
    ::close(pipe_ends[1]);
    ::close(executable);
    char block[4096];
    ssize_t got;
    while ((got = ::read(pipe_ends[0], block, sizeof block)) != 0) {
        if (got > 0)
            outcome.said.append(block, std::size_t(got));
        else if (errno != EINTR)
            break;
    }
    ::close(pipe_ends[0]);
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status))
        outcome.status = WEXITSTATUS(status);
    return outcome;
}

} // namespace saves
