#ifndef KORVEL_COMMON_USER_FILES_H
#define KORVEL_COMMON_USER_FILES_H

#include <QByteArray>
#include <QString>

// Names that users type are outside input: a name may lead to a named pipe
// that blocks at open, a device that never ends, a folder, or a symbolic
// link that dangles. These helpers look at what a name leads to before
// anything is opened, so that none of that can hang the program.

enum class FileKind {
    Missing,
    Regular,
    Folder,
    NamedPipe,
    CharacterDevice,
    BlockDevice,
    Socket,
    Unreadable
};

// The folder that holds the path's last name: "." for a bare name.
QByteArray folder_of(const QByteArray& path);

// The system's words for errno's value, as messages give the reason.
QString system_reason(int error);

// What the name leads to, symbolic links followed. Unreadable: the name
// could not be looked up for another reason than a missing file; error
// then holds that reason.
FileKind file_kind(const QString& name, int* error = nullptr);

// What an open descriptor leads to; Unreadable (with error) when the system
// cannot tell. A name can be swapped between the look and the open, so
// whoever opens looks at the descriptor again.
FileKind file_kind_of_descriptor(int fd, int* error = nullptr);

// "a named pipe", "a folder", ...: how a message names a kind that is no file.
QString kind_description(FileKind kind);

// The sentence for a name that leads to something that is no file, such
// as: The GEN file "x" is a named pipe, not a file.
QString not_a_file_problem(const QString& role, const QString& name, FileKind kind);

// The sentence for a file that cannot be opened, with the system's reason.
QString cannot_open_problem(const QString& role, const QString& name, int error);

// Opens a regular file for reading and returns its descriptor; anything
// else gives -1 and a sentence naming the role, the name and what is wrong.
// Nothing but a regular file is ever opened, so no open can block.
int open_input_file(const QString& role, const QString& name, QString& problem);

// The path under which the file is finally stored: symbolic links are
// followed one by one, also when the last one leads nowhere yet (creating
// that name creates the link's target). Gives the path unchanged when it
// is no link; errno's value in error when the links go round in a loop.
QByteArray final_path(const QByteArray& path, int* error = nullptr);

// Whether the two names lead to one file on disk: the same device and
// inode where both exist; where neither exists yet, the same folder and
// name once links are followed. Empty names lead to no file.
bool same_file(const QString& first, const QString& second);

#endif
