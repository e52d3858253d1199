#include "compiler/script_lines.h"

#include "compiler/number_reader.h"

#include <QIODevice>
#include <QStringDecoder>

namespace {

const QByteArray kUtf8ByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");

bool opensWithWideByteOrderMark(QIODevice* device)
{
    const auto encoding = QStringConverter::encodingForData(device->peek(4));
    return encoding && *encoding != QStringConverter::Utf8;
}

} // namespace

QString decodeScriptLine(const QByteArray& bytes)
{
    // A byte order mark that starts a later line is a character of it, as
    // it is to a stream decoding the whole file.
    QStringDecoder utf8(QStringConverter::Utf8,
                        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

ScriptLineReader::ScriptLineReader(QIODevice* device) : device_(device)
{
    if (opensWithWideByteOrderMark(device))
        wideStream_ = std::make_unique<QTextStream>(device);
    else if (device->peek(kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark)
        device->skip(kUtf8ByteOrderMark.size());
}

ScriptLineReader::~ScriptLineReader() = default;

bool ScriptLineReader::readLine(QString& line)
{
    if (wideStream_) {
        line = wideStream_->readLine();
        return !line.isNull();
    }
    if (device_->atEnd())
        return false;
    QByteArray bytes = device_->readLine();
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    else if (!device_->atEnd())
        return false; // a read error, which the caller learns from the device
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    line = decodeScriptLine(bytes);
    return true;
}

bool ScriptLineReader::next(QString& line, int& lineNumber)
{
    for (;;) {
        QString raw;
        if (!readLine(raw))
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
