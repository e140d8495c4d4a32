#ifndef BENCHGUIAPPLICATION_H
#define BENCHGUIAPPLICATION_H

#include "loglistmodel.h"

#include <QApplication>
#include <QByteArray>
#include <QMetaType>
#include <QString>

// The application a benchmark of the window's parts runs in: offscreen unless a platform is named,
// under the program's names (so its settings path), with the log's line type registered for the
// queued connections that carry log lines.
class BenchGuiApplication : public QApplication
{
public:
    BenchGuiApplication(int &argc, char **argv)
        : QApplication(offscreenUnlessNamed(argc), argv)
    {
        setOrganizationName(QStringLiteral("Mirelle Dovan"));
        setApplicationName(QStringLiteral("Corvala 5 bench"));
        qRegisterMetaType<LogListModel::Type>("LogListModel::Type");
    }

private:
    // Before the base class is built, which reads the platform.
    static int &offscreenUnlessNamed(int &argc)
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return argc;
    }
};

#endif // BENCHGUIAPPLICATION_H
