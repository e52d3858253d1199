#ifndef KORVEL_COMMON_TEXT_LINES_H
#define KORVEL_COMMON_TEXT_LINES_H

#include <QString>
#include <QStringDecoder>

#include <cstddef>
#include <memory>
#include <string>

class QIODevice;

// The lines of a text file that a user wrote, read in large chunks so that
// a file of gigabytes passes in seconds.
//
// A line ends at a line feed, at a carriage return and line feed, or at a
// lone carriage return, as old Mac editors end lines; the last line needs
// no line end. A UTF-8 byte order mark at the start of the file is passed
// over. A file that opens with a UTF-16 or UTF-32 byte order mark is
// decoded in that encoding and handed out as UTF-8 (a surrogate without its
// partner as U+FFFD); any other file's bytes are handed out as they are.
class TextLineReader {
public:
    // The most that a line of a user's file may hold.
    static constexpr std::size_t kLongestLine = std::size_t(1) << 20;

    explicit TextLineReader(QIODevice* device);
    ~TextLineReader();
    TextLineReader(const TextLineReader&) = delete;
    TextLineReader& operator=(const TextLineReader&) = delete;

    // How a line was read besides its kept bytes.
    struct Line {
        bool read = false;      // false at the end of the file or at a read error
        bool ended = false;     // closed by a line end, not by the end of the file
        bool cut = false;       // the stop byte was met; the bytes from it on are not kept
        bool too_long = false;  // more than the limit kept: the rest of the line is left unread
        bool nul = false;       // a NUL byte met where one was looked for: the rest is left unread
        explicit operator bool() const { return read; }
    };

    // Reads the next line into `kept`, without its line end. With a stop
    // byte, only the bytes before its first occurrence are kept and the rest
    // of the line is passed over unstored. When more than `limit` bytes
    // would be kept, `kept` holds the first limit + 1 and reading stops
    // inside the line. With findNul, a NUL byte anywhere in the line stops
    // reading at once and ends `kept`, so that no file of zeros is read on.
    Line next(std::string& kept, int stop = -1, std::size_t limit = std::size_t(-1),
              bool findNul = false);

    // The physical line that the last call read, counted from 1.
    int lineNumber() const { return lineNumber_; }

    // Whether the device failed to deliver bytes; the device says why.
    bool failed() const { return failed_; }

    // Whether the end of a UTF-16 or UTF-32 file was reached inside a
    // character: its last bytes make no whole one and are handed out as
    // nothing. Known once a call has met the end.
    bool endsInsideCharacter() const { return endsInsideCharacter_; }

    // "UTF-16" or "UTF-32" for a file read in that encoding, else empty.
    QString wideEncodingName() const;

private:
    bool fill();
    void readStart();
    std::string decodeWide(bool atEnd);

    QIODevice* device_;
    std::unique_ptr<QStringDecoder> wide_;  // only for UTF-16 and UTF-32 files
    QString heldSurrogate_;
    int wideUnit_ = 0;                      // bytes in a code unit of the wide encoding
    unsigned long long wideBytes_ = 0;      // bytes given to the wide decoder so far
    std::string raw_;                       // the last chunk as read from the device
    std::string buffer_;                    // bytes not yet handed out
    std::size_t position_ = 0;
    bool started_ = false;
    bool skipLineFeed_ = false;             // the line before ended in a carriage return
    bool failed_ = false;
    bool endsInsideCharacter_ = false;
    int lineNumber_ = 0;
};

#endif
