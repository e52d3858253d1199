#ifndef KORVEL_TESTS_COMMON_SMALL_FILE_SYSTEM_H
#define KORVEL_TESTS_COMMON_SMALL_FILE_SYSTEM_H

#include <QString>

// A file system of a few kilobytes, mounted on a new folder for one test,
// that can be filled until no byte more fits. Mounting needs privileges
// that a test may not have: check mounted() and skip without them.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const QString& folder);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return mounted_; }
    // Takes the room that is left with a file of its own.
    void fill() const;

private:
    QString folder_;
    bool mounted_ = false;
};

#endif
