#ifndef KORVEL_COMMON_IN_PLACE_WRITE_H
#define KORVEL_COMMON_IN_PLACE_WRITE_H

#include <QByteArray>

#include <sys/types.h>

// Writing over a file through the descriptor that the kernel granted, for
// a file that cannot be replaced by another one. Done so that a failure
// loses nothing: the old content is read first and put back.

// The content of the file open for writing in fd, read through a new
// descriptor for reading that reaches the same file (by name, checked to
// be that file, where /proc is missing). Gives 0, or errno's value when
// the file cannot be read.
int read_old_content(int fd, const QByteArray& name, QByteArray& content);

// Makes sure that writing size bytes over a file of old_size bytes from
// its start can neither run out of room nor pass the file-size limit.
// Where the file system cannot reserve, the room that is free now must at
// least hold what the file grows by. Gives 0, or errno's value.
int reserve_room(int fd, qsizetype size, qsizetype old_size);

// Reserves the room for the content, then writes it over the file from
// the start, cuts the file to its length and syncs it. Gives 0, or the
// first error; the file then holds the old content again.
int write_in_place(int fd, const QByteArray& old_content, const QByteArray& content);

// Writes all of the content at the offset, or from the descriptor's
// current position where offset is negative (a device); false with errno
// set when the system refuses a part.
bool write_all(int fd, const QByteArray& content, off_t offset = -1);

#endif
