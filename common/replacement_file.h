#ifndef KORVEL_COMMON_REPLACEMENT_FILE_H
#define KORVEL_COMMON_REPLACEMENT_FILE_H

#include <QByteArray>

#include <sys/stat.h>

// What a new file must have before it may be renamed over an old one, so
// that the swap changes nothing for anyone but the content.

// The name under /proc through which this process reaches the file open
// in fd, whether or not the file has a name of its own.
QByteArray own_path(int fd);

// Creates a new empty file without a name in the folder, asking for mode
// as any new file does (the umask or the folder's default ACL shape it):
// nobody can open it by name before it is given one, and it vanishes if
// the program dies. Gives its descriptor, or -1 with errno set; EOPNOTSUPP
// also where such a file could not be given a name later (no /proc).
int create_unnamed(const QByteArray& folder, mode_t mode);

// Whether create_unnamed failed with this error because the file system
// (or the kernel) has no files without a name that can be named.
bool no_unnamed_files(int error);

// Gives the unnamed file open in fd the name; never replaces anything, so
// a name that exists, a link that leads nowhere included, gives EEXIST.
// Gives 0 or errno's value.
int name_unnamed(int fd, const QByteArray& path);

// Gives the unnamed file a short unused name in the folder: 0 with its
// path in temporary, or errno's value.
int name_unnamed_temporary(int fd, const QByteArray& folder, QByteArray& temporary);

// As create_unnamed, for a file system without such files: the new file
// gets a short unused name at once. Gives its descriptor and its path, or
// -1 with errno set.
int create_temporary(const QByteArray& folder, QByteArray& temporary, mode_t mode);

// Removes the temporary name, as long as it still holds the file open in
// fd: once renamed away, the name may be someone else's.
void remove_temporary(int fd, const QByteArray& temporary);

// Whether the folder lets names be made but never removed or renamed away
// (chattr +a), as its file system tells; false where it tells nothing.
bool folder_appends_only(const QByteArray& folder);

// Whether the open file holds a privilege that the kernel ends on any
// write to it: a set-user-ID or set-group-ID bit (cleared or kept as it
// decides for this user) or a file capability (dropped even for root).
// Where it cannot be told, true: a write then decides.
bool holds_privilege_a_write_ends(int fd, const struct stat& status);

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
