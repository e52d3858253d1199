#ifndef KORVEL_TESTS_COMPILER_CONDITION_ORACLE_H
#define KORVEL_TESTS_COMPILER_CONDITION_ORACLE_H

// The condition language decided the slow, literal way: the text is searched
// afresh for every pair, split at the first top-level operator in the fixed
// order, and every piece decided by the same procedure. Kept apart from the
// compiler so that the compiler's parsed form can be checked against it.
// It recurses once per split, negation and pair of parentheses: give it
// texts of modest nesting only.

#include <QChar>
#include <QList>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

namespace condition_oracle {

inline std::vector<int> depthTable(const QString& text)
{
    std::vector<int> depth;
    int running = 0;
    for (QChar c : text) {
        depth.push_back(running);
        if (c == QLatin1Char('('))
            running += 1;
        if (c == QLatin1Char(')'))
            running -= 1;
    }
    return depth;
}

inline int findTopLevelFrom(const QString& text, const QString& sought, int start, const std::vector<int>& depth)
{
    if (start >= text.size())
        return -1;
    const int at = int(text.indexOf(sought, start));
    if (at == -1)
        return -1;
    if (depth[std::size_t(at)] == 0)
        return at;
    return findTopLevelFrom(text, sought, at + 1, depth);
}

inline int findTopLevel(const QString& text, const QString& sought)
{
    return findTopLevelFrom(text, sought, 0, depthTable(text));
}

inline bool isSpaceForNumber(char32_t c)
{
    if (c >= 9 && c <= 13)
        return true;
    const QChar::Category category = QChar::category(c);
    return category == QChar::Separator_Space || category == QChar::Separator_Line ||
           category == QChar::Separator_Paragraph;
}

// Spaces, a sign, digits, spaces, and nothing more; 0 otherwise. Every
// 16-bit code is one character, a surrogate half among them.
inline int readNumber(const QString& text)
{
    qsizetype k = 0;
    const qsizetype n = text.size();
    while (k < n && isSpaceForNumber(text[k].unicode()))
        k++;
    std::int64_t sign = 1;
    if (k < n && (text[k] == QLatin1Char('-') || text[k] == QLatin1Char('+'))) {
        if (text[k] == QLatin1Char('-'))
            sign = -1;
        k++;
    }
    const qsizetype firstDigit = k;
    QString digits;
    while (k < n && text[k].category() == QChar::Number_DecimalDigit) {
        digits += QChar(u'0' + text[k].digitValue());
        k++;
    }
    if (k == firstDigit)
        return 0;
    while (k < n && isSpaceForNumber(text[k].unicode()))
        k++;
    if (k != n)
        return 0;
    while (digits.size() > 1 && digits[0] == u'0')
        digits.remove(0, 1);
    if (digits.size() > 10)
        return 0;
    const std::int64_t value = sign * digits.toLongLong();
    if (value < -2147483648LL || value > 2147483647LL)
        return 0;
    return int(value);
}

inline bool evaluate(const QString& text, int input, int output)
{
    int at = findTopLevel(text, QStringLiteral("->"));
    if (at != -1)
        return !evaluate(text.left(at), input, output) || evaluate(text.mid(at + 2), input, output);

    at = findTopLevel(text, QStringLiteral("|"));
    if (at != -1)
        return evaluate(text.left(at), input, output) || evaluate(text.mid(at + 1), input, output);

    at = findTopLevel(text, QStringLiteral("&"));
    if (at != -1)
        return evaluate(text.left(at), input, output) && evaluate(text.mid(at + 1), input, output);

    at = findTopLevel(text, QStringLiteral("!"));
    if (at != -1 && !(at + 1 < text.size() && text[at + 1] == QLatin1Char('=')))
        return !evaluate(text.mid(at + 1), input, output);

    const int open = int(text.indexOf(QLatin1Char('(')));
    if (open != -1) {
        const int close = int(text.lastIndexOf(QLatin1Char(')')));
        if (close > open)
            return evaluate(text.mid(open + 1, close - open - 1), input, output);
        return evaluate(text.mid(open + 1), input, output);
    }

    const char* const operators[] = { ">=", "<=", "==", "!=", ">", "<" };
    for (const char* op : operators) {
        const QString sought = QString::fromLatin1(op);
        at = findTopLevel(text, sought);
        if (at == -1)
            continue;
        const QString left = text.left(at);
        int value = 0;
        if (left.contains(QLatin1Char('i')))
            value = input;
        if (left.contains(QLatin1Char('o')))
            value = output;
        const int number = readNumber(text.mid(at + sought.size()));
        if (sought == QLatin1String(">="))
            return value >= number;
        if (sought == QLatin1String("<="))
            return value <= number;
        if (sought == QLatin1String("=="))
            return value == number;
        if (sought == QLatin1String("!="))
            return value != number;
        if (sought == QLatin1String(">"))
            return value > number;
        return value < number;
    }
    return false;
}

} // namespace condition_oracle

#endif
