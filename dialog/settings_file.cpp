#include "dialog/settings_file.h"

#include "common/atomic_save.h"
#include "common/text_lines.h"
#include "common/user_files.h"

#include <QFile>
#include <QStringDecoder>
#include <QTextStream>

#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

QMap<QString, QString> read_settings_file(const QString& fileName)
{
    QMap<QString, QString> settings;
    QString ignored;
    const int descriptor = open_input_file(QStringLiteral("settings file"), fileName, ignored);
    if (descriptor < 0)
        return settings;
    QFile file;
    file.open(descriptor, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle);
    TextLineReader lines(&file);
    std::string bytes;
    // Decoded as a text stream decodes UTF-8, a byte order mark at the start
    // of a later line kept as a character.
    QStringDecoder utf8(QStringConverter::Utf8,
                        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    // A file that no text file could be, or one cut inside its last
    // character, is as unreadable as one that cannot be opened.
    for (;;) {
        const TextLineReader::Line read = lines.next(bytes, -1, TextLineReader::kLongestLine, true);
        if (read.nul || read.too_long || lines.endsInsideCharacter())
            return {};
        if (!read)
            break;
        QString line = utf8.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
        // The white space skipped after each line drops blank lines and the
        // leading blanks of every line but the first.
        if (lines.lineNumber() > 1) {
            qsizetype start = 0;
            while (start < line.size() && line[start].isSpace())
                ++start;
            line.remove(0, start);
        }
        if (line.isEmpty())
            continue;
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            settings.insert(line, line);
        else
            settings.insert(line.left(colon), line.mid(colon + 1));
    }
    return settings;
}

bool write_settings_file(const QString& fileName,
                         const QVector<QPair<QString, QString>>& lines, QString* problem)
{
    QByteArray content;
    {
        QTextStream stream(&content);
        for (const auto& line : lines)
            stream << line.first << ':' << line.second << '\n';
    }
    SaveTarget target;
    target.name = fileName;
    // Never read unless it is a regular file, so anything else is left alone.
    target.quiet_when_no_file = true;
    QString reason;
    const bool saved = save_atomically(QStringLiteral("settings file"), target, content, reason);
    if (problem)
        *problem = reason;
    return saved;
}

double leading_double(const QString& text)
{
    // The file must read the same in every locale, so the conversion uses
    // the "C" locale whatever the process has set.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const QByteArray bytes = text.toUtf8();
    return strtod_l(bytes.constData(), nullptr, cLocale);
}

QString format_double(double value)
{
    // to_chars with a precision is defined as printf's conversion in the
    // "C" locale, so no locale of the process can put a comma here.
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

int cut_to_int(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= double(INT_MAX))
        return INT_MAX;
    if (value <= double(INT_MIN))
        return INT_MIN;
    return int(value);
}
