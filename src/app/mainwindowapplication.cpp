#include "mainwindowapplication.h"

#include "mainwindow.h"
#include "mainwindowmetatypes.h"

#include <QApplication>
#include <QSettings>
#include <QThreadPool>

#include <cstdio>
#include <unistd.h>

namespace MainWindowApplication {

namespace {
// How long the thread pool may take to finish what a command left queued before the process
// ends regardless: jobs stop within moments of their command, so only a stuck one takes longer.
const int poolWaitMilliseconds = 2000;
} // namespace

void run(int &argc, char **argv, const std::function<void(MainWindow &)> &shown)
{
    int exitCode = 0;
    {
        QApplication app(argc, argv);
        registerMainWindowMetaTypes();
        QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
        QApplication::setOrganizationName(QStringLiteral("Mirelle Dovan"));
        QApplication::setOrganizationDomain(QStringLiteral("corvala.org"));
        QApplication::setApplicationName(QStringLiteral("Corvala 5"));
        QApplication::setApplicationVersion(QStringLiteral("October 3th, 2020"));
        {
            MainWindow mainWindow;
            mainWindow.show();
            if (shown)
                shown(mainWindow);
            exitCode = app.exec();
        }
        // The window and its panels wrote their settings as they went; on disk before the end.
        QSettings().sync();
        // The application's destructor waits for the pool without a bound.
        if (!QThreadPool::globalInstance()->waitForDone(poolWaitMilliseconds))
            endProcess(exitCode);
    }
    endProcess(exitCode);
}

void endProcess(int exitCode)
{
    std::fflush(nullptr);
    _exit(exitCode);
}

} // namespace MainWindowApplication
