#ifndef KORVEL_DIALOG_SETTINGS_FILE_H
#define KORVEL_DIALOG_SETTINGS_FILE_H

#include <QMap>
#include <QPair>
#include <QString>
#include <QVector>

// The settings file: one "key:value" a line. These functions know its
// syntax and number formats; which keys exist is the dialog's business.

// Every "key:value" line of the file; a later line wins over an earlier one
// with the same key. A file that cannot be opened, or a name that leads to
// something other than a regular file (a pipe would block, a device never
// end), gives an empty map; so does a file with a NUL byte or a line over
// 1 MiB, or one that ends inside a UTF-16 or UTF-32 character.
QMap<QString, QString> read_settings_file(const QString& fileName);

// Writes the lines in the given order, replacing the file all at once, so
// that a failure leaves the old settings whole. Returns false when the file
// was not written: with problem empty when the name leads to something
// other than a regular file (which is left alone, as it is never read), or
// with a sentence giving the reason.
bool write_settings_file(const QString& fileName,
                         const QVector<QPair<QString, QString>>& lines, QString* problem = nullptr);

// The number at the start of the text, read as strtod reads it in the "C"
// locale after leading white space; 0 when there is none.
double leading_double(const QString& text);

// A double as printf's "%g" writes it in the "C" locale.
QString format_double(double value);

// Cuts towards zero like a cast, but defined for every double: values
// beyond the int range go to the nearer bound, and NaN gives 0.
int cut_to_int(double value);

#endif
