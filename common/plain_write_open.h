#ifndef KORVEL_COMMON_PLAIN_WRITE_OPEN_H
#define KORVEL_COMMON_PLAIN_WRITE_OPEN_H

#include "common/user_files.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// A name that the user typed, opened for writing exactly as a shell's
// `echo x > name` opens it: one open of the name as given, with O_CREAT,
// the kernel following links and applying its protections of sticky
// folders (protected_symlinks, protected_regular). Nothing is emptied, so
// a start or save that is refused afterwards can leave the file as it was.
struct WriteOpening {
    int fd = -1;
    // The kernel made the file for this open (at the name, or where a link
    // that led nowhere points), so a refusal may remove it again.
    bool created = false;
    // errno's value when fd is -1.
    int error = 0;
    // The open failed while making a file at a name that did not exist:
    // the folder refused, not the file.
    bool failed_creating = false;
};

// New files get mode, reduced by the umask or shaped by the folder's
// default ACL as the kernel decides. The descriptor blocks as usual once
// open; a named pipe without a reader is refused rather than waited for.
WriteOpening open_as_plain_write(const QByteArray& path, mode_t mode);

// For the message of a refused open: what the name leads to where that is
// no file (a folder; a named pipe without a reader; a socket), else
// Unreadable. The open alone decided; this only names what it met.
FileKind no_file_met(const WriteOpening& opening, const QString& name);

// Removes the file that open_as_plain_write created, as long as it is
// still that file under the path the kernel made it at and holds nothing.
void remove_created(int fd, const QByteArray& path);

#endif
