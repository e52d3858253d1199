/*
 * Turns the dialog's file names into a refusal sentence, or an empty string when none applies. One
 * check rejects names the settings file cannot store; the other rejects outputs that would land on
 * a protected file or on an earlier output.
 */
#include "dialog/start_checks.h"

#include "common/user_files.h"
#include "engine/run_outputs.h"

QString unstorable_name_problem(const QVector<NamedFile>& files)
{
    for (const NamedFile& file : files) {
        const char* what = nullptr;
        if (file.name.contains(QLatin1Char('\n')) || file.name.contains(QLatin1Char('\r')))
            what = "a line break";
        else if (file.name.contains(QChar(0)))
            what = "a NUL character";
        if (what)
            return QStringLiteral("The name of the %1 \"%2\" holds %3, which no file name of the "
                                  "settings file may hold. Please choose another name.")
                .arg(file.role, file.name, QLatin1String(what));
    }
    return QString();
}

QString overwritten_file_problem(const QVector<NamedFile>& outputs,
                                 const QVector<NamedFile>& protectedFiles)
{
    // Each output that passes is appended, so a later output is compared with the protected files
    // and with every earlier output: given rankings then frequencies, frequencies is also tested
    // against rankings.
    QVector<NamedFile> earlier = protectedFiles;
    for (const NamedFile& output : outputs) {
        // Skipped before the append, so no later output is compared with the device either.
        if (file_kind(output.name) == FileKind::CharacterDevice)
            continue;
        for (const NamedFile& other : earlier)
            if (same_file(output.name, other.name))
                return same_file_problem(output.role, output.name, other.role, other.name);
        earlier.append(output);
    }
    return QString();
}
