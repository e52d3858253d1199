/*
 * Replaces the global operator new and delete so that, while this thread's flag is set, blocks
 * handed out and taken back are counted and their usable sizes tallied, with the peak kept; start,
 * stop and Pause switch that flag.
 */
#include "common/allocation_counter.h"

#include <cstdlib>
#include <new>

#include <malloc.h>

namespace {
thread_local bool counting = false;
thread_local long handed_out = 0;
thread_local long taken_back = 0;
thread_local long long bytes_held = 0;
thread_local long long most_bytes_held = 0;
thread_local long long byte_limit = 0;
} // namespace

void* operator new(std::size_t size)
{
    if (counting && byte_limit > 0 && bytes_held + static_cast<long long>(size) > byte_limit)
        throw std::bad_alloc();
    // A zero-byte request asks for one byte, since malloc(0) may return null and operator new must
    // not.
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    if (counting) {
        ++handed_out;
        // Usable size rather than the requested one, because unsized delete knows only the pointer
        // and must subtract the same amount.
        bytes_held += static_cast<long long>(malloc_usable_size(p));
        if (bytes_held > most_bytes_held)
            most_bytes_held = bytes_held;
    }
    return p;
}

void operator delete(void* p) noexcept
{
    if (counting && p) {
        ++taken_back;
        bytes_held -= static_cast<long long>(malloc_usable_size(p));
    }
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    operator delete(p);
}

namespace allocation_counter {

void start()
{
    handed_out = 0;
    taken_back = 0;
    bytes_held = 0;
    most_bytes_held = 0;
    counting = true;
}

void stop()
{
    counting = false;
}

long allocations()
{
    return handed_out;
}

long held()
{
    return handed_out - taken_back;
}

void set_byte_limit(long long bytes)
{
    byte_limit = bytes;
}

long long peak_bytes()
{
    return most_bytes_held;
}

// Saves the flag so that a Pause taken while not counting, or inside another Pause, puts back what
// was there.
Pause::Pause() : was_counting(counting)
{
    counting = false;
}

Pause::~Pause()
{
    counting = was_counting;
}

} // namespace allocation_counter
