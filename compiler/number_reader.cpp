#include "compiler/number_reader.h"

#include <QChar>
#include <cstdint>
#include <limits>

namespace {

// A text is read one 16-bit code at a time: the two halves of a character
// outside the Basic Multilingual Plane are surrogates, neither a digit nor
// white space, so such a character makes the text no number.
qsizetype skipSpace(QStringView text, qsizetype pos)
{
    while (pos < text.size() && isNumberSpace(text[pos].unicode()))
        ++pos;
    return pos;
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
    qsizetype pos = skipSpace(text, 0);

    bool negative = false;
    if (pos < text.size() && (text[pos] == u'-' || text[pos] == u'+')) {
        negative = text[pos] == u'-';
        ++pos;
    }

    // The magnitude of the most negative int; anything beyond it is out of
    // range whatever the sign, so the digits need not be kept any longer.
    constexpr std::int64_t limit = std::int64_t(std::numeric_limits<int>::max()) + 1;
    std::int64_t magnitude = 0;
    const qsizetype firstDigit = pos;
    while (pos < text.size() && text[pos].category() == QChar::Number_DecimalDigit) {
        if (magnitude <= limit)
            magnitude = magnitude * 10 + text[pos].digitValue();
        ++pos;
    }
    const bool anyDigit = pos > firstDigit;
    pos = skipSpace(text, pos);

    if (!anyDigit || pos != text.size())
        return 0;
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return 0;
    return int(value);
}
