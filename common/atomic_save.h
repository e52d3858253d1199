#ifndef KORVEL_COMMON_ATOMIC_SAVE_H
#define KORVEL_COMMON_ATOMIC_SAVE_H

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// How a file that the program rewrites whole (the star file, the settings
// file) is replaced.
struct SaveTarget {
    QString name;
    // Permission bits of a file that does not exist yet, before the
    // process's file-creation mask; an existing file keeps its own.
    mode_t new_file_mode = 0666;
    // A character device (such as /dev/null) is written in place instead:
    // it cannot be replaced, and writing to it is what the user asked for.
    bool devices_allowed = false;
    // A name that leads to something that is no file (and no allowed
    // device) is refused without a sentence: false with problem empty.
    bool quiet_when_no_file = false;
};

// Replaces the file with the content all at once or not at all, and
// otherwise exactly as a plain write would: the content is written once,
// no room is needed and no reason given that a plain write would not meet,
// at no moment can anyone read the new content whom the saved file would
// not let read it, no privilege that a write ends outlives the save, and
// no file of the save's own stays behind.
//
// A look at the name, links not followed, chooses the way. A name that
// does not exist appears whole (save_as_new_name); one that turns out to
// be taken meanwhile is saved as an existing name. Any other name is
// opened for writing as a plain `echo x > name` opens it
// (open_as_plain_write): the kernel follows symbolic links and decides
// whether this user may write through it, so a read-only file, a planted
// link or another user's file in a protected sticky folder is refused,
// never overridden. The content then goes to a new file beside the file
// that descriptor reaches, unnamed where the file system allows and
// private until it is dressed like the old one, which it then replaces by
// a rename, so a failure or a kill part-way leaves the old file whole.
// Where the new file could not be to everyone else what the old one was
// (another owner, group or mode, extended attributes, ACL entries or inode
// flags that cannot be copied, a set-ID bit or a capability that a write
// ends, a second hard link, a folder that refuses a new file or lets no
// name be taken away), or the disk has no room for a second copy, the
// content is written in place instead: the room is reserved first, and a
// failed write puts the old content back. Through a link that leads
// nowhere, the kernel creates the link's target.
//
// On failure returns false, the old file is as it was, and problem is a
// sentence that names the role, the file and the system's reason.
bool save_atomically(const QString& role, const SaveTarget& target, const QByteArray& content,
                     QString& problem);

#endif
