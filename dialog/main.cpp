#include <QApplication>

#include <clocale>

#include "dialog/korvelimpl.h"

int main(int argc, char** argv)
{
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
