/*
 * Reads a constraint script line by line and cuts each line into a clause. readLine takes raw
 * lines from TextLineReader, stops for good at the first refused one and decodes each line alone.
 * next strips leading white space and drops later blank lines, and refusal words why reading
 * stopped. cutClause and readCount then split a line and read its count.
 */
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
    // Any invalid sequence anywhere in the line sends the whole line to Latin-1, one character per
    // byte; no partial UTF-8 result is kept.
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

ScriptLineReader::ScriptLineReader(QIODevice* device) : lines_(device) {}

ScriptLineReader::~ScriptLineReader() = default;

bool ScriptLineReader::readLine(QString& line)
{
    // A refusal is sticky: once it is set, every later call returns false without reading.
    if (refused_ != Refused::No)
        return false;
    const TextLineReader::Line read = lines_.next(bytes_, -1, TextLineReader::kLongestLine, true);
    if (read.nul || read.too_long) {
        // The line number is kept so that refusal can name the line.
        refused_ = read.nul ? Refused::NulByte : Refused::LongLine;
        refusedLine_ = lines_.lineNumber();
        return false;
    }
    // Only when the device did not fail: after a read error the cut is left for the caller, who
    // learns of it from the device.
    if (lines_.endsInsideCharacter() && !lines_.failed()) {
        refused_ = Refused::CutCharacter;
        return false;
    }
    if (!read)
        return false; // at the end, or a read error, which the caller learns from the device
    // fromRawData wraps bytes_ without copying; the decode finishes before the next call refills
    // bytes_.
    line = decodeScriptLine(QByteArray::fromRawData(bytes_.data(), qsizetype(bytes_.size())));
    return true;
}

QString ScriptLineReader::refusal(const QString& file) const
{
    switch (refused_) {
    case Refused::NulByte:
        return QStringLiteral("The scriptfile \"%1\" is not a text file: line %2 holds a NUL byte.")
            .arg(file, QString::number(refusedLine_));
    case Refused::LongLine:
        return QStringLiteral("Line %1 of the scriptfile \"%2\" is longer than 1 MiB, the most that a "
                              "line may hold.")
            .arg(QString::number(refusedLine_), file);
    case Refused::CutCharacter:
        return QStringLiteral("The scriptfile \"%1\" is cut off: it ends with part of a %2 character.")
            .arg(file, lines_.wideEncodingName());
    case Refused::No:
        break;
    }
    return QString();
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
        // lineNumber() counts the file's own lines, so a later line's number still counts the
        // blank lines skipped before it.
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
    // A semicolon before the colon does not end the condition: for "a;b:c" the condition is "c"
    // and the count text is "b:c".
    const qsizetype conditionEnd = semicolon > colon ? semicolon : line.size();
    clause.condition = line.mid(conditionStart, conditionEnd - conditionStart);
    // Without a semicolon the count text is the whole line, and without a colon the name is too,
    // so "x" gives name, condition and count text all "x".
    clause.countText = semicolon >= 0 ? line.mid(semicolon + 1) : line;
    return clause;
}

int readCount(const QString& countText)
{
    if (countText.isEmpty())
        return 1;
    const int count = readNumber(countText);
    // A result of 0 or below from readNumber counts as 1.
    return count > 0 ? count : 1;
}
