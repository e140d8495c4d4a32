#include "mainwindow.h"
#include "mainwindowmetatypes.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    registerMainWindowMetaTypes();
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication::setOrganizationName(QStringLiteral("Mirelle Dovan"));
    QApplication::setOrganizationDomain(QStringLiteral("corvala.org"));
    QApplication::setApplicationName(QStringLiteral("Corvala 5"));
    QApplication::setApplicationVersion(QStringLiteral("October 3th, 2020"));

    MainWindow mainWindow;
    mainWindow.show();
    return app.exec();
}
