#include "compiler/script_lines.h"

#include "compiler/number_reader.h"

#include <QStringDecoder>

QString decodeScriptLine(const QByteArray& bytes)
{
    // A byte order mark that starts a later line is a character of it, as
    // it is to a stream decoding the whole file.
    QStringDecoder utf8(QStringConverter::Utf8,
                        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

ScriptLineReader::ScriptLineReader(QIODevice* device) : lines_(device) {}

ScriptLineReader::~ScriptLineReader() = default;

bool ScriptLineReader::readLine(QString& line)
{
    if (!lines_.next(bytes_))
        return false; // at the end, or a read error, which the caller learns from the device
    line = decodeScriptLine(QByteArray::fromRawData(bytes_.data(), qsizetype(bytes_.size())));
    return true;
}

bool ScriptLineReader::next(QString& line, int& lineNumber)
{
    for (;;) {
        QString raw;
        if (!readLine(raw))
            return false;
        if (lines_.lineNumber() == 1) {
            line = raw;
            lineNumber = 1;
            return true;
        }
        qsizetype start = 0;
        // Not QChar::isSpace, which also takes the next-line control U+0085.
        while (start < raw.size() && isNumberSpace(raw[start].unicode()))
            ++start;
        if (start == raw.size())
            continue; // swallowed whole by the white space after the line before
        line = raw.mid(start);
        lineNumber = lines_.lineNumber();
        return true;
    }
}

ScriptClause cutClause(const QString& line)
{
    const qsizetype colon = line.indexOf(u':');
    const qsizetype semicolon = line.indexOf(u';');
    ScriptClause clause;
    clause.name = colon >= 0 ? line.left(colon) : line;
    const qsizetype conditionStart = colon >= 0 ? colon + 1 : 0;
    const qsizetype conditionEnd = semicolon > colon ? semicolon : line.size();
    clause.condition = line.mid(conditionStart, conditionEnd - conditionStart);
    clause.countText = semicolon >= 0 ? line.mid(semicolon + 1) : line;
    return clause;
}

int readCount(const QString& countText)
{
    if (countText.isEmpty())
        return 1;
    const int count = readNumber(countText);
    return count > 0 ? count : 1;
}
