#include "common/allocation_counter.h"

#include <cstdlib>
#include <new>

namespace {
thread_local bool counting = false;
thread_local long handed_out = 0;
thread_local long taken_back = 0;
} // namespace

void* operator new(std::size_t size)
{
    if (counting)
        ++handed_out;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    if (counting && p)
        ++taken_back;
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

Pause::Pause() : was_counting(counting)
{
    counting = false;
}

Pause::~Pause()
{
    counting = was_counting;
}

} // namespace allocation_counter
