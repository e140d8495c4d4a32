#ifndef MAINWINDOWAPPLICATION_H
#define MAINWINDOWAPPLICATION_H

#include "loglistmodel.h"

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QVector>

#include <functional>

class MainWindow;
class QEvent;
class QObject;
class QWidget;

// The life of the program around its window: the application and its names, the window shown
// until the window system closes it, and an end in bounded time.
namespace MainWindowApplication {

// The application object. An allocation that fails while an event is delivered ends that event,
// not the program: the page or window that raised it is closed and a line says what it showed,
// so the data and results of the session stay.
class Application : public QApplication
{
    Q_OBJECT

public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

signals:
    void appendLogItem(LogListModel::Type type, QString text);

private:
    void eventFailed(QObject *receiver, QEvent *event);

    // The pages and windows whose close is on its way: until it has run, their paints fail
    // again and again, and have said so once.
    QVector<QPointer<QWidget>> d_closing;
};

// Runs the program and ends the process with the event loop's exit code. shown, when given, is
// called once the window is shown, before the event loop starts.
[[noreturn]] void run(int &argc, char **argv, const std::function<void(MainWindow &)> &shown = {});

// Ends the process once the window is gone and its settings are written. Library threads a
// failed command left behind (OpenBLAS's server threads caught in its allocator, a job of the
// thread pool that never returns) would hold the ordinary exit, which waits for them, forever;
// nothing is left for it to do that the program needs.
[[noreturn]] void endProcess(int exitCode);

} // namespace MainWindowApplication

#endif // MAINWINDOWAPPLICATION_H
