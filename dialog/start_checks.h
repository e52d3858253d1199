#ifndef KORVEL_DIALOG_START_CHECKS_H
#define KORVEL_DIALOG_START_CHECKS_H

#include <QString>
#include <QVector>

// The file names of the dialog, each with the role by which messages name it.
struct NamedFile {
    QString role;
    QString name;
};

// The first name that holds a line break or a NUL, as a sentence; empty
// when there is none. The settings file keeps one name a line, so a line
// break would turn the rest of a name into a setting of its own on the
// next start; and the system ends a name at a NUL, so the program would
// open another file than the field shows.
QString unstorable_name_problem(const QVector<NamedFile>& files);

// The first output that is the same file on disk as one of the protected
// files or as an earlier output, as a sentence; empty when there is none.
// Writing it would destroy that file. A device such as /dev/null is no
// file that can be lost, so any number of outputs may name it.
QString overwritten_file_problem(const QVector<NamedFile>& outputs,
                                 const QVector<NamedFile>& protectedFiles);

#endif
