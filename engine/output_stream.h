#ifndef KORVEL_ENGINE_OUTPUT_STREAM_H
#define KORVEL_ENGINE_OUTPUT_STREAM_H

#include <string>
#include <string_view>

// An output file written through its own descriptor, with the system's
// reason of the first write that failed kept until the end of the run, so
// that every output that lost writes can be named with its own reason.
// After a failure nothing more is written: the file ends where it failed
// rather than go on past a gap.
class OutputStream {
public:
    OutputStream() = default;
    ~OutputStream();
    OutputStream(const OutputStream&) = delete;
    OutputStream& operator=(const OutputStream&) = delete;

    // Takes over the open descriptor; -1 leaves the stream closed.
    void attach(int fd);
    bool is_open() const { return fd_ >= 0; }

    void append(std::string_view text);
    void append(int number);
    // Writes what is held to the file.
    void flush();
    // Flushes and closes; gives 0, or errno's value of the first failure.
    int close();

private:
    int fd_ = -1;
    std::string held_;
    int error_ = 0;
};

#endif
