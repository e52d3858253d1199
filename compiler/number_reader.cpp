#include "compiler/number_reader.h"

#include <QChar>
#include <cstdint>
#include <limits>

namespace {

// Walks a UTF-16 text one code point at a time, so that a digit outside the
// Basic Multilingual Plane counts as one digit.
class CodePoints {
public:
    explicit CodePoints(QStringView text) : text_(text) {}

    bool atEnd() const { return pos_ >= text_.size(); }

    char32_t peek() const
    {
        const QChar first = text_[pos_];
        if (first.isHighSurrogate() && pos_ + 1 < text_.size() && text_[pos_ + 1].isLowSurrogate())
            return QChar::surrogateToUcs4(first, text_[pos_ + 1]);
        return first.unicode();
    }

    void advance() { pos_ += QChar::requiresSurrogates(peek()) ? 2 : 1; }

private:
    QStringView text_;
    qsizetype pos_ = 0;
};

void skipSpace(CodePoints& cursor)
{
    while (!cursor.atEnd() && isNumberSpace(cursor.peek()))
        cursor.advance();
}

} // namespace

bool isNumberSpace(char32_t c)
{
    if (c >= 9 && c <= 13)
        return true;
    switch (QChar::category(c)) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

int readNumber(QStringView text)
{
    CodePoints cursor(text);
    skipSpace(cursor);

    bool negative = false;
    if (!cursor.atEnd() && (cursor.peek() == U'-' || cursor.peek() == U'+')) {
        negative = cursor.peek() == U'-';
        cursor.advance();
    }

    // The magnitude of the most negative int; anything beyond it is out of
    // range whatever the sign, so the digits need not be kept any longer.
    constexpr std::int64_t limit = std::int64_t(std::numeric_limits<int>::max()) + 1;
    std::int64_t magnitude = 0;
    bool anyDigit = false;
    while (!cursor.atEnd() && QChar::category(cursor.peek()) == QChar::Number_DecimalDigit) {
        if (magnitude <= limit)
            magnitude = magnitude * 10 + QChar::digitValue(cursor.peek());
        anyDigit = true;
        cursor.advance();
    }
    skipSpace(cursor);

    if (!anyDigit || !cursor.atEnd())
        return 0;
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return 0;
    return int(value);
}
