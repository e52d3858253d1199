#ifndef KORVEL_COMPILER_SCRIPT_LINES_H
#define KORVEL_COMPILER_SCRIPT_LINES_H

#include <QString>
#include <QTextStream>

class QIODevice;

// Delivers a constraint script's lines as readLine followed by
// skipWhiteSpace would: the first line whole (it may be empty or begin with
// blanks), every later line without its leading white space, and lines of
// white space alone after the first not at all. White space is the codes 9
// to 13 and the Unicode separators, so unlike the toolkit's skipWhiteSpace
// it leaves U+0085 in place; and it keeps count of the file's lines, so
// that a message can name one.
class ScriptLineReader {
public:
    explicit ScriptLineReader(QIODevice* device);

    // False at the end of the script.
    bool next(QString& line, int& lineNumber);

private:
    QTextStream stream_;
    int lineNumber_ = 0;
};

// One line cut at its first ":" and its first ";"; nothing trimmed.
struct ScriptClause {
    QString name;
    QString condition;
    QString countText;
};

ScriptClause cutClause(const QString& line);

// The count that a clause adds where its condition holds: 1 for an empty
// text, for text that is no number and for a number below 1.
int readCount(const QString& countText);

#endif
