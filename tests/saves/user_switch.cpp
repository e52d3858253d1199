/*
 * Runs a program in a forked child, optionally under other numeric ids, with a file size limit, a
 * seccomp filter that refuses O_TMPFILE, and under ptrace. The parent gathers the child's stderr
 * through a pipe and its exit status. With a watcher, follow_calls resumes the child from one
 * system call stop to the next before the pipe is drained. Until exec, the child only writes and
 * makes system calls, reporting any failure through fail_in_child, which exits with 127. text_in
 * reads a NUL-ended string from a stopped program's memory through /proc.
 */
#include "saves/user_switch.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <grp.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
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
    // errno is saved first, since the writes below may change it.
    const int error = errno;
    say(what);
    say(": cannot take on the user's ids or start the program, errno ");
    char digits[16];
    // Digits are filled from the end backwards. The loop condition lets errno 0 still print one
    // '0'. For errno 13, '3' goes to index 14 and '1' to index 13, and "13" is printed.
    int at = int(sizeof digits) - 1;
    digits[at] = '\0';
    for (int rest = error; at > 0 && (rest > 0 || at == int(sizeof digits) - 1); rest /= 10)
        digits[--at] = char('0' + rest % 10);
    say(digits + at);
    say("\n");
    ::_exit(127);
}

// The environment of a traced program: the sanitizers' leak check stops
// the program's threads with ptrace, which a traced program cannot.
std::vector<std::string> traced_environment()
{
    std::vector<std::string> variables;
    bool options_found = false;
    for (char** variable = environ; *variable; ++variable) {
        variables.emplace_back(*variable);
        // rfind at position 0 tests for the prefix. Appending keeps the program's own options and
        // adds the leak setting after them.
        if (variables.back().rfind("ASAN_OPTIONS=", 0) == 0) {
            variables.back() += ":detect_leaks=0";
            options_found = true;
        }
    }
    // Without an ASAN_OPTIONS variable, one is added that holds only the leak setting.
    if (!options_found)
        variables.emplace_back("ASAN_OPTIONS=detect_leaks=0");
    return variables;
}

// A filter that answers open and openat with O_TMPFILE by EOPNOTSUPP, as
// a file system without files that have no name does. The flags are the
// low half of the call's second or third argument.
struct NoUnnamedFiles {
    static constexpr unsigned kFlag = 020000000; // __O_TMPFILE, without O_DIRECTORY
    static constexpr unsigned kArguments = offsetof(struct seccomp_data, args);
    // Jump offsets count from the next instruction. A foreign architecture jumps 8 ahead to index
    // 10, allow. open goes to index 5 to load args[1], then jumps over index 7. openat goes to
    // index 7 to load args[2]. Any other call goes to index 10. Each argument is 8 bytes, so +8
    // and +16 load the low word on this little-endian architecture.
    sock_filter code[12] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 0, 8),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_open, 1, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 2, 5),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kArguments + 8),
        BPF_STMT(BPF_JMP | BPF_JA, 1),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kArguments + 16),
        BPF_STMT(BPF_ALU | BPF_AND | BPF_K, kFlag),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kFlag, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
    };
    // The length is the instruction count, 12.
    sock_fprog program{sizeof code / sizeof code[0], code};

    bool install()
    {
        // Without no_new_privs, a process lacking CAP_SYS_ADMIN may not install a filter. This
        // runs after the ids are taken on.
        return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
            && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program, 0, 0) == 0;
    }
};

// Lets the traced child run from stop to stop, showing the watcher each
// system call, until it ends; gives its wait status, or -1.
int follow_calls(pid_t child, const CallWatcher& watcher)
{
    int status = 0;
    // The stop at the program's start, after exec; a child that failed
    // before exec has already ended.
    if (::waitpid(child, &status, 0) != child)
        return -1;
    if (!WIFSTOPPED(status))
        return status;
    ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    CallStop stop;
    stop.pid = child;
    int passed_signal = 0;
    for (;;) {
        if (::ptrace(PTRACE_SYSCALL, child, nullptr, passed_signal) != 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return -1;
        }
        passed_signal = 0;
        if (::waitpid(child, &status, 0) != child)
            return -1;
        if (WIFEXITED(status) || WIFSIGNALED(status))
            return status;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            // Other signals are handed to the child on the next resume. A plain SIGTRAP is
            // swallowed.
            passed_signal = WSTOPSIG(status) == SIGTRAP ? 0 : WSTOPSIG(status);
            continue;
        }
        __ptrace_syscall_info info{};
        if (::ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info) <= 0)
            continue;
        if (info.op == PTRACE_SYSCALL_INFO_ENTRY) {
            stop.entering = true;
            stop.number = info.entry.nr;
            for (int k = 0; k < 6; ++k)
                stop.arguments[k] = info.entry.args[k];
        } else if (info.op == PTRACE_SYSCALL_INFO_EXIT) {
            stop.entering = false;
            // stop is reused, so an exit stop keeps the number and arguments from its entry.
            stop.result = info.exit.rval;
        } else {
            continue;
        }
        watcher(stop);
    }
}

} // namespace

// Reads 256-byte blocks at address plus the bytes gathered so far. It stops at a NUL, a failed or
// empty read, or after 64 KiB. If the file cannot be opened, it gives an empty string.
std::string text_in(pid_t pid, unsigned long long address)
{
    const std::string memory = "/proc/" + std::to_string(pid) + "/mem";
    const int fd = ::open(memory.c_str(), O_RDONLY | O_CLOEXEC);
    std::string text;
    char block[256];
    ssize_t got = 0;
    while (fd >= 0 && text.size() < 65536 && (got = ::pread(fd, block, sizeof block, off_t(address + text.size()))) > 0) {
        const char* end = static_cast<const char*>(std::memchr(block, '\0', std::size_t(got)));
        text.append(block, end ? std::size_t(end - block) : std::size_t(got));
        if (end)
            break;
    }
    if (fd >= 0)
        ::close(fd);
    return text;
}

bool take_on(const Ids& ids)
{
    // Groups and gid go first, because once the uid is given up, the process may no longer change
    // them.
    return ::setgroups(ids.groups.size(), ids.groups.data()) == 0 && ::setresgid(ids.gid, ids.gid, ids.gid) == 0
        && ::setresuid(ids.uid, ids.uid, ids.uid) == 0;
}

Outcome run_program(const std::string& program, const std::vector<std::string>& arguments,
                    const Ids* ids, const Surroundings& surroundings, const CallWatcher* watcher)
{
    Outcome outcome;
    const int executable = ::open(program.c_str(), O_RDONLY | O_CLOEXEC);
    int pipe_ends[2];
    // On failure, status stays -1 and said holds the reason.
    if (executable < 0 || ::pipe2(pipe_ends, O_CLOEXEC) != 0) {
        outcome.said = "cannot start " + program + ": " + std::strerror(errno);
        return outcome;
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // Without a watcher, no copy is made and the child gets environ unchanged.
    const std::vector<std::string> variables = watcher ? traced_environment() : std::vector<std::string>();
    std::vector<char*> envp;
    for (const std::string& variable : variables)
        envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);
    // Everything the child needs is built here before fork, so the child allocates nothing.
    const rlim_t file_size_limit = surroundings.file_size_limit;
    NoUnnamedFiles filter;

    const pid_t child = ::fork();
    if (child == 0) {
        // The pipe ends are close-on-exec, but the dup2 copy is not, so the program's stderr stays
        // on the pipe after exec.
        if (::dup2(pipe_ends[1], 2) < 0)
            fail_in_child("dup2");
        if (ids && !take_on(*ids))
            fail_in_child("setresuid");
        const rlimit limit{file_size_limit, file_size_limit};
        if (file_size_limit != RLIM_INFINITY && ::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            fail_in_child("setrlimit");
        if (surroundings.no_unnamed_files && !filter.install())
            fail_in_child("seccomp");
        // PTRACE_TRACEME comes last, so the first stop is at exec, after every other setting is in
        // place.
        if (watcher && ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            fail_in_child("ptrace");
        ::fexecve(executable, argv.data(), watcher ? envp.data() : environ);
        fail_in_child("fexecve");
    }
    ::close(pipe_ends[1]);
    ::close(executable);
    // A traced child stops at once; what it says fits in the pipe meanwhile.
    int status = child > 0 && watcher ? follow_calls(child, *watcher) : 0;
    char block[4096];
    ssize_t got;
    // Reading continues until end of file, which comes once every write end is closed, that is,
    // after the child has exited or closed its stderr.
    while ((got = ::read(pipe_ends[0], block, sizeof block)) != 0) {
        if (got > 0)
            outcome.said.append(block, std::size_t(got));
        else if (errno != EINTR)
            break;
    }
    ::close(pipe_ends[0]);
    // An untraced child is waited for only after its output is drained.
    if (child > 0 && !watcher && ::waitpid(child, &status, 0) != child)
        status = -1;
    // A child ended by a signal, or a failed fork, leaves status at -1.
    if (child > 0 && status != -1 && WIFEXITED(status))
        outcome.status = WEXITSTATUS(status);
    return outcome;
}

} // namespace saves
