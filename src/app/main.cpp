#include "mainwindowapplication.h"

int main(int argc, char *argv[])
{
    MainWindowApplication::startWithOneBlasThread(argv);
    MainWindowApplication::run(argc, argv);
}
