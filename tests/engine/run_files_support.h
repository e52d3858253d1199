#ifndef KORVEL_TESTS_ENGINE_RUN_FILES_SUPPORT_H
#define KORVEL_TESTS_ENGINE_RUN_FILES_SUPPORT_H

#include <QApplication>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/korvel_run.h"

// A scratch folder for the files of one test.
class ScratchFolder {
public:
    QString path(const QString& name) const { return folder.filePath(name); }

    // Writes the bytes as they are: no line end is added or translated.
    QString write(const QString& name, const std::string& bytes) const
    {
        const QString file = path(name);
        std::ofstream out(QFile::encodeName(file).constData(), std::ios::binary);
        out << bytes;
        return file;
    }

private:
    QTemporaryDir folder;
};

inline std::string read_bytes(const QString& file)
{
    std::ifstream in(QFile::encodeName(file).constData(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Records the run's warning boxes instead of showing them.
class WarningBoxRecorder {
public:
    WarningBoxRecorder()
    {
        boxes().clear();
        previous = Korvelrun::warningBox;
        Korvelrun::warningBox = &record;
    }
    ~WarningBoxRecorder() { Korvelrun::warningBox = previous; }

    struct Box {
        QString caption;
        QString text;
        bool underOverrideCursor;
    };
    static std::vector<Box>& boxes()
    {
        static std::vector<Box> shown;
        return shown;
    }

private:
    static void record(const QString& caption, const QString& text)
    {
        boxes().push_back({caption, text, QApplication::overrideCursor() != nullptr});
    }
    void (*previous)(const QString&, const QString&);
};

#endif
