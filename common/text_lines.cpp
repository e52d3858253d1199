#include "common/text_lines.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace {

const std::size_t kChunk = 1 << 16;
const char kUtf8ByteOrderMark[] = "\xEF\xBB\xBF";

// Appends what the device delivers next, at most one chunk; false at the
// end and at a read error, which `failed` then tells.
bool readChunk(QIODevice* device, std::string& into, bool& failed)
{
    const std::size_t size = into.size();
    into.resize(size + kChunk);
    const qint64 got = device->read(into.data() + size, qint64(kChunk));
    into.resize(size + std::size_t(got > 0 ? got : 0));
    if (got < 0)
        failed = true;
    return got > 0;
}

} // namespace

TextLineReader::TextLineReader(QIODevice* device) : device_(device) {}

TextLineReader::~TextLineReader() = default;

// The encoding shows in the first four bytes at most.
void TextLineReader::readStart()
{
    started_ = true;
    raw_.clear();
    while (raw_.size() < 4 && readChunk(device_, raw_, failed_)) {
    }
    const auto encoding = QStringConverter::encodingForData(QByteArrayView(raw_.data(), raw_.size()));
    if (encoding && *encoding != QStringConverter::Utf8) {
        // The decoder passes over the mark itself.
        wide_ = std::make_unique<QStringDecoder>(*encoding);
        const bool utf16 = *encoding == QStringConverter::Utf16 ||
                           *encoding == QStringConverter::Utf16LE ||
                           *encoding == QStringConverter::Utf16BE;
        wideUnit_ = utf16 ? 2 : 4;
        buffer_ = decodeWide(false);
        return;
    }
    buffer_.swap(raw_);
    if (buffer_.compare(0, 3, kUtf8ByteOrderMark) == 0)
        position_ = 3;
}

// The raw chunk decoded and written as UTF-8. A surrogate without its
// partner, which UTF-8 cannot hold, becomes U+FFFD; a high one that ends
// the chunk waits for the next, where its partner may stand.
std::string TextLineReader::decodeWide(bool atEnd)
{
    // The decoder keeps the bytes of a character that a chunk's end splits
    // and, at the file's end, drops them without a word.
    wideBytes_ += raw_.size();
    if (atEnd && wideBytes_ % unsigned(wideUnit_) != 0)
        endsInsideCharacter_ = true;
    QString text = heldSurrogate_ + QString(wide_->decode(QByteArrayView(raw_.data(), raw_.size())));
    heldSurrogate_.clear();
    if (!atEnd && !text.isEmpty() && text.back().isHighSurrogate()) {
        heldSurrogate_ = text.back();
        text.chop(1);
    }
    for (qsizetype k = 0; k < text.size(); ++k) {
        if (text[k].isHighSurrogate() && k + 1 < text.size() && text[k + 1].isLowSurrogate())
            ++k;
        else if (text[k].isSurrogate())
            text[k] = QChar::ReplacementCharacter;
    }
    return text.toUtf8().toStdString();
}

QString TextLineReader::wideEncodingName() const
{
    return wideUnit_ ? QStringLiteral("UTF-%1").arg(8 * wideUnit_) : QString();
}

bool TextLineReader::fill()
{
    buffer_.clear();
    position_ = 0;
    while (buffer_.empty()) {
        raw_.clear();
        const bool more = readChunk(device_, raw_, failed_);
        if (wide_)
            buffer_ = decodeWide(!more);
        else
            buffer_.swap(raw_);
        if (!more)
            return !buffer_.empty();
    }
    return true;
}

TextLineReader::Line TextLineReader::next(std::string& kept, int stop, std::size_t limit,
                                          bool findNul)
{
    kept.clear();
    Line line;
    if (!started_)
        readStart();
    bool any = false;
    for (;;) {
        if (position_ == buffer_.size() && !fill()) {
            if (any)
                ++lineNumber_;
            line.read = any;
            return line;
        }
        const char* begin = buffer_.data() + position_;
        const char* end = buffer_.data() + buffer_.size();
        if (skipLineFeed_) {
            // The second half of a CR-LF that a chunk's end split.
            skipLineFeed_ = false;
            if (*begin == '\n') {
                ++position_;
                continue;
            }
        }
        any = true;
        const char* lineFeed = static_cast<const char*>(std::memchr(begin, '\n', std::size_t(end - begin)));
        const char* lineEnd = lineFeed ? lineFeed : end;
        if (const void* carriageReturn = std::memchr(begin, '\r', std::size_t(lineEnd - begin)))
            lineEnd = static_cast<const char*>(carriageReturn);
        if (findNul) {
            if (const void* nul = std::memchr(begin, '\0', std::size_t(lineEnd - begin))) {
                const char* at = static_cast<const char*>(nul);
                if (!line.cut) {
                    const char* keepEnd = at;
                    if (stop >= 0)
                        if (const void* cut = std::memchr(begin, stop, std::size_t(at - begin)))
                            keepEnd = static_cast<const char*>(cut);
                    kept.append(begin, std::min(std::size_t(keepEnd - begin), limit - kept.size()));
                }
                kept.push_back('\0');
                line.read = true;
                line.nul = true;
                ++lineNumber_;
                return line;
            }
        }
        if (!line.cut) {
            const char* keepEnd = lineEnd;
            if (stop >= 0) {
                if (const void* at = std::memchr(begin, stop, std::size_t(lineEnd - begin))) {
                    keepEnd = static_cast<const char*>(at);
                    line.cut = true;
                }
            }
            const std::size_t room = limit - kept.size();
            if (std::size_t(keepEnd - begin) > room) {
                kept.append(begin, room + 1);
                line.read = true;
                line.too_long = true;
                ++lineNumber_;
                return line;
            }
            kept.append(begin, keepEnd);
        }
        if (lineEnd == end) {
            position_ = buffer_.size();
            continue;
        }
        position_ = std::size_t(lineEnd - buffer_.data()) + 1;
        skipLineFeed_ = *lineEnd == '\r';
        ++lineNumber_;
        line.read = true;
        line.ended = true;
        return line;
    }
}
