#ifndef KORVEL_COMPILER_SCRIPT_LINES_H
#define KORVEL_COMPILER_SCRIPT_LINES_H

#include "common/text_lines.h"

#include <QByteArray>
#include <QString>

#include <string>

class QIODevice;

// Delivers a constraint script's lines as readLine followed by
// skipWhiteSpace would: the first line whole (it may be empty or begin with
// blanks), every later line without its leading white space, and lines of
// white space alone after the first not at all. White space is the codes 9
// to 13 and the Unicode separators, so unlike the toolkit's skipWhiteSpace
// it leaves U+0085 in place; and it keeps count of the file's lines, so
// that a message can name one.
//
// Each line is decoded on its own: as UTF-8 when it is valid UTF-8, else as
// Latin-1, one character per byte, so that a script saved in Latin-1 keeps
// "Café" and "Cafè" apart. Lines end and files are decoded as
// TextLineReader says: a lone carriage return ends a line too, and a file
// that opens with a UTF-16 or UTF-32 byte order mark is decoded whole in
// that encoding.
//
// Reading stops at a line that holds a NUL byte or more than 1 MiB, so that
// no file of zeros or gigabytes is read on, and such a file, like one that
// ends inside a UTF-16 or UTF-32 character, is refused.
class ScriptLineReader {
public:
    explicit ScriptLineReader(QIODevice* device);
    ~ScriptLineReader();

    // False at the end of the script and where it is refused.
    bool next(QString& line, int& lineNumber);

    // Once next() has returned false: why the script named `file` is
    // refused, or empty when it was read to its end.
    QString refusal(const QString& file) const;

private:
    enum class Refused { No, NulByte, LongLine, CutCharacter };

    // The next line of the file without its line end; false at the end.
    bool readLine(QString& line);

    TextLineReader lines_;
    std::string bytes_;
    Refused refused_ = Refused::No;
    int refusedLine_ = 0;
};

// One line's bytes, line end already removed, as the script reader decodes
// them: UTF-8 when they are valid UTF-8, else Latin-1.
QString decodeScriptLine(const QByteArray& bytes);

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
