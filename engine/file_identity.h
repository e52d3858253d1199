#ifndef KORVEL_ENGINE_FILE_IDENTITY_H
#define KORVEL_ENGINE_FILE_IDENTITY_H

#include <QString>

#include <sys/types.h>

// A file of the run as the system knows it, so that no output can be that
// file under another name.
struct FileIdentity {
    QString role;
    QString name;
    dev_t device = 0;
    ino_t inode = 0;
};

#endif
