#include "dialog/settings_file.h"

#include <QFile>
#include <QTextStream>

#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

QMap<QString, QString> read_settings_file(const QString& fileName)
{
    QMap<QString, QString> settings;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return settings;
    QTextStream stream(&file);
    while (!stream.atEnd()) {
        const QString line = stream.readLine();
        // Skipping here, after the line and before the next one, drops blank
        // lines and the leading blanks of every line but the first.
        stream.skipWhiteSpace();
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
                         const QVector<QPair<QString, QString>>& lines)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QTextStream stream(&file);
    for (const auto& line : lines)
        stream << line.first << ':' << line.second << '\n';
    stream.flush();
    const bool written = stream.status() == QTextStream::Ok;
    file.close();
    return written && file.error() == QFileDevice::NoError;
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
