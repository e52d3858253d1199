#ifndef KORVEL_COMMON_PLAIN_WARNING_H
#define KORVEL_COMMON_PLAIN_WARNING_H

#include <QString>

// A modal warning box without a parent whose text is shown exactly as it
// stands: a file name in it may hold markup, and a box that guessed the
// format would render it (and load what an image tag names).
void show_plain_warning(const QString& caption, const QString& text);

#endif
