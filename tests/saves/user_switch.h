#ifndef KORVEL_TESTS_SAVES_USER_SWITCH_H
#define KORVEL_TESTS_SAVES_USER_SWITCH_H

#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/types.h>

namespace saves {

// Who runs a program: numeric ids, which need no entry in the user list.
struct Ids {
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;
};

struct Outcome {
    int status = -1; // the exit status; -1 when the program did not exit
    std::string said; // what it wrote to stderr
};

// One stop of a traced program at a system call: about to make it
// (entering, with its number and arguments) or just answered (result, or
// minus errno's value; number and arguments are the entry's).
struct CallStop {
    pid_t pid = 0;
    bool entering = false;
    unsigned long long number = 0;
    unsigned long long arguments[6] = {};
    long long result = 0;
};

// Called at every stop; the program waits until it returns, so the file
// system is as the program left it after its last call.
using CallWatcher = std::function<void(const CallStop&)>;

// The text at address in the memory of the stopped program.
std::string text_in(pid_t pid, unsigned long long address);

// What the program meets besides its ids.
struct Surroundings {
    // ulimit -f, in bytes.
    rlim_t file_size_limit = RLIM_INFINITY;
    // Every file system answers the request for a file without a name
    // (O_TMPFILE) as one that has no such files does: EOPNOTSUPP.
    bool no_unnamed_files = false;
};

// Runs the program with the arguments and waits for it. With ids, the
// child takes them on first (which needs root); without, it runs as this
// process. The program is executed through a descriptor opened here, so
// the other user needs no way into the build folder. With a watcher, the
// program is traced and stopped at each of its system calls (its leak
// check is off then: that check cannot run under a tracer).
Outcome run_program(const std::string& program, const std::vector<std::string>& arguments,
                    const Ids* ids = nullptr, const Surroundings& surroundings = {},
                    const CallWatcher* watcher = nullptr);

// Takes on the ids in a child that has only forked: calls that are safe
// between fork and exec only. False when the system refuses.
bool take_on(const Ids& ids);

} // namespace saves

#endif
