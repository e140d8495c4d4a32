/*
 * Starts the program by passing its command line to MainWindowApplication::run.
 */
#include "mainwindowapplication.h"

int main(int argc, char *argv[])
{
    MainWindowApplication::run(argc, argv);
}
