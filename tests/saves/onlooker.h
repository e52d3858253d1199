#ifndef KORVEL_TESTS_SAVES_ONLOOKER_H
#define KORVEL_TESTS_SAVES_ONLOOKER_H

#include "saves/user_switch.h"

#include <string>

#include <sys/types.h>

namespace saves {

// Another user who looks into a folder while a program writes there: a
// child that has taken on that user's ids, asked between the program's
// system calls whether it can read the new content anywhere.
class Onlooker {
public:
    // Looks under folder (and the folders within) for files that hold
    // content, and at name itself. Needs root to take on the ids.
    Onlooker(const Ids& ids, const std::string& folder, const std::string& name, const std::string& content);
    ~Onlooker();
    Onlooker(const Onlooker&) = delete;
    Onlooker& operator=(const Onlooker&) = delete;

    // Whether the child has taken on the ids and answers.
    bool ready() const { return ready_; }
    // Whether this user can read the content in any file under the folder,
    // links not followed, now.
    bool reads_content_anywhere();
    // Whether this user can read the content through the name, now.
    bool reads_content_through_name();

private:
    bool ask(char question);

    pid_t child = -1;
    int line = -1;
    bool ready_ = false;
};

} // namespace saves

#endif
