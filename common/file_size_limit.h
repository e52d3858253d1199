#ifndef KORVEL_COMMON_FILE_SIZE_LIMIT_H
#define KORVEL_COMMON_FILE_SIZE_LIMIT_H

#include <QtGlobal>

// A write past the process's file-size limit (ulimit -f) kills the process
// by default, with no box and a file cut part-way. Called once at start,
// before any file is written, so that such a write fails with EFBIG ("File
// too large") like a full disk, and the writer keeps or restores the file.
void fail_writes_past_file_size_limit();

// Whether the file-size limit allows a file of this size.
bool within_file_size_limit(qint64 size);

#endif
