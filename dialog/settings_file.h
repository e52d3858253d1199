#ifndef KORVEL_DIALOG_SETTINGS_FILE_H
#define KORVEL_DIALOG_SETTINGS_FILE_H

#include <QMap>
#include <QPair>
#include <QString>
#include <QVector>

// The settings file: one "key:value" a line. These functions know its
// syntax and number formats; which keys exist is the dialog's business.

// Every "key:value" line of the file; a later line wins over an earlier one
// with the same key. A file that cannot be opened gives an empty map.
QMap<QString, QString> read_settings_file(const QString& fileName);

// Writes the lines in the given order, replacing the file's content.
// Returns false when the file could not be opened or written.
bool write_settings_file(const QString& fileName,
                         const QVector<QPair<QString, QString>>& lines);

// The number at the start of the text, read as strtod reads it in the "C"
// locale after leading white space; 0 when there is none.
double leading_double(const QString& text);

// A double as printf's "%g" writes it in the "C" locale.
QString format_double(double value);

// Cuts towards zero like a cast, but defined for every double: values
// beyond the int range go to the nearer bound, and NaN gives 0.
int cut_to_int(double value);

#endif
