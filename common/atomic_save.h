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

// Replaces the file with the content all at once: the content goes to a
// new file in the same folder, which is then renamed over the old one, so
// a full disk or a kill part-way leaves the old file whole. A symbolic
// link is followed and its target replaced. On failure returns false, the
// old file is as it was, and problem is a sentence that names the role,
// the file and the reason.
bool save_atomically(const QString& role, const SaveTarget& target, const QByteArray& content,
                     QString& problem);

#endif
