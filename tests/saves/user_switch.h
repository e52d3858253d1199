#ifndef KORVEL_TESTS_SAVES_USER_SWITCH_H
#define KORVEL_TESTS_SAVES_USER_SWITCH_H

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

// Runs the program with the arguments and waits for it. With ids, the
// child takes them on first (which needs root); without, it runs as this
// process. The program is executed through a descriptor opened here, so
// the other user needs no way into the build folder. It runs under the
// file-size limit given (ulimit -f, in bytes).
Outcome run_program(const std::string& program, const std::vector<std::string>& arguments,
                    const Ids* ids = nullptr, rlim_t file_size_limit = RLIM_INFINITY);

// Takes on the ids in a child that has only forked: calls that are safe
// between fork and exec only. False when the system refuses.
bool take_on(const Ids& ids);

} // namespace saves

#endif
