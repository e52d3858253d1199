#include <QApplication>

#include <clocale>

#include "common/file_size_limit.h"
#include "dialog/korvelimpl.h"

int main(int argc, char** argv)
{
    fail_writes_past_file_size_limit();
    QApplication app(argc, argv);
    // The application object takes the C library's locale from the
    // environment; every file must keep a full stop as its decimal point.
    std::setlocale(LC_NUMERIC, "C");
    int result;
    {
        Korvel dialog(nullptr, "Korvel", true, Qt::WindowFlags());
        result = dialog.exec();
    }
    return result;
}
