/*
 * Generates random six-letter names in the folder and hands each to take, retrying only while take
 * answers EEXIST.
 */
#include "common/temporary_name.h"

#include <cerrno>

#include <sys/random.h>

int take_unused_name(const QByteArray& folder, QByteArray& temporary,
                     const std::function<int(const QByteArray&)>& take)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // After 100 taken names, gives EEXIST with the last one in temporary.
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[6];
        if (::getrandom(random, sizeof random, 0) != ssize_t(sizeof random))
            return errno;
        temporary = folder + "/.korvel-";
        for (const unsigned char byte : random)
            temporary += letters[byte % (sizeof letters - 1)];
        const int answer = take(temporary);
        if (answer != EEXIST)
            return answer;
    }
    return EEXIST;
}
