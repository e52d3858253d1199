#include <QApplication>
#include <clocale>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // Qt sets the C library's locale from the environment; files must keep
    // a full stop as the decimal point, as the program's entry ensures.
    std::setlocale(LC_NUMERIC, "C");
    return RUN_ALL_TESTS();
}
