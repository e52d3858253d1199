#ifndef KORVEL_COMMON_REPLACEMENT_FILE_H
#define KORVEL_COMMON_REPLACEMENT_FILE_H

#include <QByteArray>

#include <sys/stat.h>

// What a new file must have before it may be renamed over an old one, so
// that the swap changes nothing for anyone but the content.

// Creates a new empty file with a short unused name in the folder (a
// target name of 255 bytes leaves no room for a suffix), asking for mode as
// any new file does (the umask or the folder's default ACL shape it); gives
// its descriptor and its path, or -1 with errno set.
int create_temporary(const QByteArray& folder, QByteArray& temporary, mode_t mode);

// The absolute path under which the kernel reached the open file, when
// that path, looked at now without following a link, still is this very
// file; empty otherwise (no /proc, the file renamed or removed meanwhile).
QByteArray kernel_path(int fd, const struct stat& status);

// Whether the path, without following a link, is the regular file that
// status describes.
bool still_same(const QByteArray& path, const struct stat& status);

// Gives the empty copy the original's inode flags (those that chattr
// sets); false where they cannot be had exactly. A file system without
// such flags has none to keep.
bool copy_inode_flags(int copy, int original);

// Gives the copy the owner, group, extended attributes (ACL entries
// included) and mode of the original, described by status; false where
// any of them cannot be had exactly.
bool dress_like(int copy, int original, const struct stat& status);

#endif
