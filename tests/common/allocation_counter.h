#ifndef KORVEL_TESTS_COMMON_ALLOCATION_COUNTER_H
#define KORVEL_TESTS_COMMON_ALLOCATION_COUNTER_H

// Counts the blocks that operator new hands out and operator delete takes
// back, while a test asks for it. Only the asking thread counts: the
// toolkit may allocate on threads of its own meanwhile. A test program
// that links this replaces the global operator new and delete.
namespace allocation_counter {

// Zeroes both counts and starts counting.
void start();
// Stops counting; the counts stay as they are.
void stop();
// Blocks handed out since start().
long allocations();
// Blocks handed out less blocks taken back since start(): above zero,
// blocks made while counting are still held.
long held();

// While counting, a request that would make the bytes held since start()
// exceed `bytes` throws std::bad_alloc instead of taking the memory; 0
// lifts the limit. Stays set until changed.
void set_byte_limit(long long bytes);
// The most bytes held at one time since start().
long long peak_bytes();

// Stops counting for the lifetime of a test's own bookkeeping.
class Pause {
public:
    Pause();
    ~Pause();
    Pause(const Pause&) = delete;
    Pause& operator=(const Pause&) = delete;

private:
    bool was_counting;
};

} // namespace allocation_counter

#endif
