#ifndef KORVEL_COMMON_NEW_NAME_H
#define KORVEL_COMMON_NEW_NAME_H

#include <QByteArray>

#include <sys/types.h>

enum class NewName {
    Saved,
    // A box: error holds the system's reason.
    Failed,
    // The name has been taken meanwhile, or this folder cannot make a name
    // appear whole (or cannot make a file at all, for a reason that the
    // plain open will give): open the name as a plain write opens it.
    OpenTheName,
};

// Saves to a name that did not exist when last looked at, so that it
// appears whole or not at all, with the permissions that any new file gets
// there: the content goes into a file made with mode (the umask or the
// folder's default ACL shape it), which is then given the name by a call
// that never replaces anything. That file has no name until then where the
// file system allows; elsewhere it has a temporary one, which a kill
// part-way can leave behind. The content is written once, into the file
// that becomes the saved one.
NewName save_as_new_name(const QByteArray& path, mode_t mode, const QByteArray& content, int& error);

#endif
