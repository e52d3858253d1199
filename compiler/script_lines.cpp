#include "compiler/script_lines.h"

#include "compiler/number_reader.h"

ScriptLineReader::ScriptLineReader(QIODevice* device) : stream_(device) {}

bool ScriptLineReader::next(QString& line, int& lineNumber)
{
    for (;;) {
        const QString raw = stream_.readLine();
        if (raw.isNull())
            return false;
        ++lineNumber_;
        if (lineNumber_ == 1) {
            line = raw;
            lineNumber = lineNumber_;
            return true;
        }
        qsizetype start = 0;
        // Not QChar::isSpace, which also takes the next-line control U+0085.
        while (start < raw.size() && isNumberSpace(raw[start].unicode()))
            ++start;
        if (start == raw.size())
            continue; // swallowed whole by the white space after the line before
        line = raw.mid(start);
        lineNumber = lineNumber_;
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
