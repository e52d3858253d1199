#ifndef KORVEL_COMMON_TEMPORARY_NAME_H
#define KORVEL_COMMON_TEMPORARY_NAME_H

#include <QByteArray>

#include <functional>

// Tries short unused names `.korvel-XXXXXX` in the folder (a target name of
// 255 bytes leaves no room for a suffix) until take, given one, answers
// anything but EEXIST; gives that answer (0 or errno's value), with the
// name last tried in temporary.
int take_unused_name(const QByteArray& folder, QByteArray& temporary,
                     const std::function<int(const QByteArray&)>& take);

#endif
