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
};

// Replaces the file with the content all at once or not at all.
//
// The name is first opened for writing, the kernel following symbolic
// links and deciding as for any program whether this user may write
// through it: a read-only file or a planted link is refused, never
// overridden. The content then goes to a new file beside the file that
// descriptor reaches, which is renamed over it, so a full disk or a kill
// part-way leaves the old file whole. Where the new file could not be to
// everyone else what the old one was (another owner, group or mode,
// extended attributes or ACL entries that cannot be copied, a second hard
// link, a folder that refuses a new file) the content is written in place
// instead: the room is reserved first, and a failed write puts the old
// content back. A name that does not exist yet is created whole by a
// rename; through a link that leads nowhere, the kernel creates the
// link's target.
//
// On failure returns false, the old file is as it was, and problem is a
// sentence that names the role, the file and the system's reason.
bool save_atomically(const QString& role, const SaveTarget& target, const QByteArray& content,
                     QString& problem);

#endif
