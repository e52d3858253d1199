#ifndef KORVEL_TESTS_DIALOG_SUPPORT_H
#define KORVEL_TESTS_DIALOG_SUPPORT_H

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>
#include <memory>

#include "dialog/korvelimpl.h"

// Runs a test in an empty temporary working directory, where the dialog
// reads and writes ".korvelrc", and restores the old one afterwards.
class TemporaryWorkingDirectory {
public:
    TemporaryWorkingDirectory() : previous_(QDir::currentPath())
    {
        QDir::setCurrent(dir_.path());
    }
    ~TemporaryWorkingDirectory() { QDir::setCurrent(previous_); }

    QString path() const { return dir_.path(); }

    static void writeFile(const QString& name, const QByteArray& content)
    {
        QFile file(name);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(content);
    }

    static QByteArray readFile(const QString& name)
    {
        QFile file(name);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

private:
    QString previous_;
    QTemporaryDir dir_;
};

// Collects the warnings printed while it lives.
class WarningCollector {
public:
    WarningCollector()
    {
        messages().clear();
        previous_ = qInstallMessageHandler(&WarningCollector::handle);
    }
    ~WarningCollector() { qInstallMessageHandler(previous_); }

    static QStringList& messages()
    {
        static QStringList collected;
        return collected;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type == QtWarningMsg)
            messages().append(text);
    }
    QtMessageHandler previous_;
};

// Answers the dialog's file choosers with a fixed name instead of opening
// a modal chooser, and remembers the captions asked for.
class ScriptedFileChooser {
public:
    explicit ScriptedFileChooser(const QString& answer) : previous_(Korvel::chooseFile)
    {
        answer_() = answer;
        captions().clear();
        Korvel::chooseFile = &ScriptedFileChooser::choose;
    }
    ~ScriptedFileChooser() { Korvel::chooseFile = previous_; }

    static QStringList& captions()
    {
        static QStringList asked;
        return asked;
    }

private:
    static QString& answer_()
    {
        static QString answer;
        return answer;
    }
    static QString choose(QWidget*, const QString& caption)
    {
        captions().append(caption);
        return answer_();
    }
    Korvel::FileChooser previous_;
};

// A dialog built in an empty temporary working directory, so it starts from
// the defaults and its ".korvelrc" lands there.
class DialogInTemporaryDirectory : public ::testing::Test {
protected:
    TemporaryWorkingDirectory dir;
    std::unique_ptr<Korvel> d =
        std::make_unique<Korvel>(nullptr, "Korvel", true, Qt::WindowFlags());
};

#endif
