#ifndef KORVEL_TESTS_FUZZ_FUZZ_SUPPORT_H
#define KORVEL_TESTS_FUZZ_FUZZ_SUPPORT_H

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace korvel_fuzz {

// Creates the application object once, on the offscreen platform, with the
// C library's number conventions set back to "C" as the program's entry does.
void start_application();

// A folder private to this fuzzing process, removed when it exits; a target
// may make it the working directory.
QString scratch_dir();
QString scratch_file(const char* name);

// Replaces the file's content with the given bytes.
void write_file(const QString& path, const QByteArray& bytes);

// Hands out the fuzzer's input front to back: a few leading bytes choose the
// sizes, the rest is the file.
class ByteSource {
public:
    ByteSource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    // A number from 0 to limit - 1 taken from the next byte; 0 once the input
    // is used up.
    int take_below(int limit);
    // A size of a system: mostly up to 31, now and then the dialog's largest,
    // 99, which makes every table a thousand times bigger and the fuzzer slow.
    int take_size();
    // Everything not yet taken.
    QByteArray rest();

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

}  // namespace korvel_fuzz

#endif
