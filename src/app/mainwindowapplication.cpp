#include "mainwindowapplication.h"

#include "mainwindow.h"
#include "mainwindowmetatypes.h"
#include "stackedwidget.h"

#include <QEvent>
#include <QMetaEnum>
#include <QPointer>
#include <QSettings>
#include <QThread>
#include <QThreadPool>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <unistd.h>

namespace MainWindowApplication {

namespace {
// How long the thread pool may take to finish what a command left queued before the process
// ends regardless: jobs stop within moments of their command, so only a stuck one takes longer.
const int poolWaitMilliseconds = 2000;

// The class, object name and window of what an event was delivered to, for the log.
QString describe(QObject *receiver)
{
    QString text = QString::fromLatin1(receiver->metaObject()->className());
    if (!receiver->objectName().isEmpty())
        text += QStringLiteral(" \"%1\"").arg(receiver->objectName());
    if (receiver->isWidgetType()) {
        const QWidget *window = static_cast<QWidget *>(receiver)->window();
        if (window != receiver || !window->windowTitle().isEmpty())
            text += QStringLiteral(" in the window \"%1\"").arg(window->windowTitle());
    }
    return text;
}

// The page of the central viewer that holds the widget, if any, and its viewer.
QWidget *viewerPageOf(QWidget *widget, StackedWidget **viewer)
{
    for (QWidget *page = widget; page; page = page->parentWidget()) {
        if (auto *stack = qobject_cast<StackedWidget *>(page->parentWidget())) {
            if (stack->indexOf(page) >= 0) {
                *viewer = stack;
                return page;
            }
        }
    }
    return nullptr;
}
} // namespace

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc &) {
        // A worker's thread ends its command its own way.
        if (QThread::currentThread() != thread())
            throw;
        eventFailed(receiver, event);
        return true;
    }
}

void Application::eventFailed(QObject *receiver, QEvent *event)
{
    // The failed allocation's memory is back once the handler unwound; should even the line
    // find none, the program still goes on.
    try {
        QWidget *widget = receiver->isWidgetType() ? static_cast<QWidget *>(receiver) : nullptr;
        StackedWidget *viewer = nullptr;
        QWidget *page = viewerPageOf(widget, &viewer);
        // A dialog or a tool window of the main window.
        QWidget *window
            = !page && widget && widget->window()->parentWidget() ? widget->window() : nullptr;
        QWidget *closing = page ? page : window;
        // One that keeps failing until its close has run (every paint of each of its widgets)
        // has said so already.
        d_closing.removeAll(QPointer<QWidget>());
        if (closing && d_closing.contains(closing))
            return;

        const char *eventName = QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type());
        QString text = QStringLiteral("std::bad_alloc: not enough memory for the %1 event of %2")
                           .arg(QString::fromLatin1(eventName ? eventName : "unnamed"),
                               describe(receiver));
        if (page)
            text += QStringLiteral("; its page (%1) is closed, its item stays in the overview")
                        .arg(QString::fromLatin1(page->metaObject()->className()));
        else if (window)
            text += QStringLiteral("; its window is closed");
        if (closing) {
            // Closed once the event loop is back: the page may be in the middle of its paint.
            const QPointer<QWidget> pending(closing);
            const QPointer<StackedWidget> stack(viewer);
            d_closing.append(pending);
            QMetaObject::invokeMethod(
                this,
                [this, isPage = page != nullptr, stack, pending] {
                    d_closing.removeAll(pending);
                    if (!pending)
                        return;
                    if (!isPage)
                        pending->close();
                    else if (stack)
                        stack->closePage(pending);
                },
                Qt::QueuedConnection);
        }
        emit appendLogItem(LogListModel::Error, text);
    } catch (...) {
    }
}

void run(int &argc, char **argv, const std::function<void(MainWindow &)> &shown)
{
    int exitCode = 0;
    {
        Application app(argc, argv);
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
