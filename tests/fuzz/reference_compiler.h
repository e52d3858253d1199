#ifndef KORVEL_TESTS_FUZZ_REFERENCE_COMPILER_H
#define KORVEL_TESTS_FUZZ_REFERENCE_COMPILER_H

// A constraint script compiled the slow, literal way, for comparison with
// the compiler: the script decoded line by line (UTF-8 where a line is
// valid UTF-8, else Latin-1), a lone carriage return ending a line as a
// line feed does, its lines as a text stream hands them out,
// with the white space after each line skipped, every clause cut at its first ":" and
// first ";", names numbered in order of appearance, and every condition
// decided afresh for every pair by the step-by-step procedure.

#include "compiler/condition_oracle.h"

#include <QByteArray>
#include <QIODevice>
#include <QMap>
#include <QString>
#include <QStringConverter>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <climits>
#include <vector>

namespace reference_compiler {

inline bool is_white_space(QChar c)
{
    return condition_oracle::isSpaceForNumber(c.unicode());
}

// Every carriage return that no line feed follows made a line feed: a lone
// carriage return ends a line, which a text stream's readLine does not know.
template <typename Text>
Text lone_carriage_returns_as_line_feeds(Text text)
{
    for (qsizetype k = 0; k < text.size(); ++k)
        if (text[k] == '\r' && (k + 1 == text.size() || text[k + 1] != '\n'))
            text[k] = '\n';
    return text;
}

// The script's text: a file that opens with a UTF-16 or UTF-32 byte order
// mark decoded whole as a text stream does, lone surrogates replaced; any other without its UTF-8
// byte order mark, cut at every line end and each piece decoded alone.
inline QString script_text(const QByteArray& script)
{
    const auto encoding = QStringConverter::encodingForData(script.left(4));
    if (encoding && *encoding != QStringConverter::Utf8) {
        QByteArray bytes = script;
        QTextStream decoder(&bytes, QIODevice::ReadOnly);
        QString text = decoder.readAll();
        // A surrogate without its partner reads as U+FFFD.
        for (qsizetype k = 0; k < text.size(); ++k) {
            if (text[k].isHighSurrogate() && k + 1 < text.size() && text[k + 1].isLowSurrogate())
                ++k;
            else if (text[k].isSurrogate())
                text[k] = QChar::ReplacementCharacter;
        }
        return lone_carriage_returns_as_line_feeds(text);
    }
    const QByteArray body = lone_carriage_returns_as_line_feeds(
        script.startsWith("\xEF\xBB\xBF") ? script.mid(3) : script);
    QStringList lines;
    // fromUtf8 drops a byte order mark that opens its text; a line keeps
    // it, so each line is decoded behind a letter that is then cut off.
    for (const QByteArray& line : body.split('\n'))
        lines.append(line.isValidUtf8() ? QString::fromUtf8('A' + line).mid(1) : QString::fromLatin1(line));
    return lines.join(QLatin1Char('\n'));
}

// Whether Compile refuses the script: a NUL in its text, a line of more than
// 1 MiB (in UTF-8 where it is decoded), or a UTF-16 or UTF-32 file that
// ends inside a character.
inline bool refused(const QByteArray& script)
{
    const qsizetype longest = qsizetype(1) << 20;
    const auto too_long = [&](const QByteArray& bytes) {
        qsizetype length = 0;
        for (char c : bytes) {
            length = c == '\r' || c == '\n' ? 0 : length + 1;
            if (length > longest)
                return true;
        }
        return false;
    };
    const auto encoding = QStringConverter::encodingForData(script.left(4));
    if (encoding && *encoding != QStringConverter::Utf8) {
        const bool utf16 = *encoding == QStringConverter::Utf16LE || *encoding == QStringConverter::Utf16BE;
        if (script.size() % (utf16 ? 2 : 4) != 0)
            return true;
        const QString text = script_text(script);
        return text.contains(QChar(0)) || too_long(text.toUtf8());
    }
    return script.contains('\0') || too_long(script.startsWith("\xEF\xBB\xBF") ? script.mid(3) : script);
}

// The star file that compiling `script` gives. Conditions nest far less
// deeply than the compiler's bound within the lengths the fuzzer makes, so
// no clause is skipped for its nesting here.
inline QByteArray star_file(const QByteArray& script, int inputs, int outputs, int constraints)
{
    QString text = script_text(script);
    QTextStream lines(&text, QIODevice::ReadOnly);

    QMap<QString, int> numbers;
    QMap<int, QString> names;
    int next = 1;
    // counts[j][i][o], all counted from 1.
    std::vector<long long> counts(std::size_t(constraints + 1) * (inputs + 1) * (outputs + 1), 0);
    auto at = [&](int j, int i, int o) -> long long& {
        return counts[(std::size_t(j) * (inputs + 1) + i) * (outputs + 1) + o];
    };

    for (;;) {
        const QString line = lines.readLine();
        if (line.isNull())
            break;
        qint64 position = lines.pos();
        while (position < text.size() && is_white_space(text[position]))
            ++position;
        lines.seek(position);
        if (line.isEmpty())
            continue;

        const int colon = int(line.indexOf(QLatin1Char(':')));
        const int semicolon = int(line.indexOf(QLatin1Char(';')));
        const QString name = colon >= 0 ? line.left(colon) : line;
        const int condition_start = colon >= 0 ? colon + 1 : 0;
        const int condition_end = semicolon > colon ? semicolon : int(line.size());
        const QString condition = line.mid(condition_start, condition_end - condition_start);
        const QString count_text = semicolon >= 0 ? line.mid(semicolon + 1) : line;

        if (!numbers.contains(name)) {
            numbers.insert(name, next);
            names.insert(next, name);
            ++next;
        }
        int count = count_text.isEmpty() ? 1 : condition_oracle::readNumber(count_text);
        if (count <= 0)
            count = 1;
        if (next > constraints + 1)
            continue;
        const int j = numbers.value(name);
        for (int i = 1; i <= inputs; ++i)
            for (int o = 1; o <= outputs; ++o)
                if (condition_oracle::evaluate(condition, i, o)) {
                    long long& cell = at(j, i, o);
                    cell = std::min<long long>(cell + count, INT_MAX);
                }
    }

    QByteArray star;
    for (int j = 1; j <= constraints; ++j) {
        const QString name = names.value(j);
        star += "% " + (name.isEmpty() ? QByteArray::number(j) : name.toUtf8()) + '\n';
        for (int i = 1; i <= inputs; ++i) {
            for (int o = 1; o <= outputs; ++o)
                star += QByteArray::number(at(j, i, o)) + '\t';
            star += '\n';
        }
        star += "\n\n";
    }
    return star;
}

} // namespace reference_compiler

#endif
