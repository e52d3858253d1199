#include "fuzz/fuzz_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <clocale>
#include <cstdlib>

namespace korvel_fuzz {

void start_application()
{
    static int argc = 1;
    static char name[] = "korvel-fuzz";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: the fuzzer ends the process with exit(), and a
    // widget application torn down from an atexit handler is no use to anyone.
    new QApplication(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
}

QString scratch_dir()
{
    // Every input is written to a file; memory-backed storage keeps the disk
    // out of the loop where the system has it.
    static const QString base =
        QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm")
                                                            : QDir::tempPath();
    static QTemporaryDir dir(base + "/korvel-fuzz-XXXXXX");
    if (!dir.isValid())
        std::abort();
    return dir.path();
}

QString scratch_file(const char* name)
{
    return scratch_dir() + '/' + QString::fromUtf8(name);
}

void write_file(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size())
        std::abort();
}

int ByteSource::take_below(int limit)
{
    if (size_ == 0)
        return 0;
    int value = *data_ % limit;
    ++data_;
    --size_;
    return value;
}

int ByteSource::take_size()
{
    const int size = take_below(128);
    return size == 127 ? 99 : size % 32;
}

QByteArray ByteSource::rest()
{
    QByteArray bytes(reinterpret_cast<const char*>(data_), static_cast<int>(size_));
    data_ += size_;
    size_ = 0;
    return bytes;
}

}  // namespace korvel_fuzz
