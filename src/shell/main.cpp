/*
 * Starts the Qt application, sets the names that a default-constructed QSettings builds its
 * location from, calls the pair type's registration, then shows an empty main window and returns
 * the event loop's exit code.
 */
#include "pairofqstringlistandintlist.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication::setOrganizationName(QStringLiteral("Mirelle Dovan"));
    QApplication::setOrganizationDomain(QStringLiteral("corvala.org"));
    QApplication::setApplicationName(QStringLiteral("Corvala 5"));
    QApplication::setApplicationVersion(QStringLiteral("October 3th, 2020"));
    registerPairOfQStringListAndIntList();

    QMainWindow mainWindow;
    mainWindow.setWindowTitle(QApplication::applicationName());
    mainWindow.show();
    return app.exec();
}
