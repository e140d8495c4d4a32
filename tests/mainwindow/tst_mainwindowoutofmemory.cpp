#include "hangguard.h"
#include "logwidget.h"
#include "mainwindow.h"
#include "mainwindowapplication.h"
#include "mainwindowmetatypes.h"
#include "stackedwidget.h"

#include <QDialog>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <new>

namespace {

// Paints as a chart does that finds no memory for its scene: Qt's containers throw this.
class ThrowingWidget : public QWidget
{
    Q_OBJECT

protected:
    void paintEvent(QPaintEvent *) override { throw std::bad_alloc(); }
};

// Every out-of-memory line the log holds from the given row on.
QStringList outOfMemoryLinesFrom(LogListModel *log, int first)
{
    QStringList lines;
    for (int row = first; row < log->rowCount(); ++row) {
        const QString line = log->index(row, 0).data().toString();
        if (line.contains(QLatin1String("bad_alloc")))
            lines << line;
    }
    return lines;
}

} // namespace

class TestMainWindowOutOfMemory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void failedPaintIsALine_data();
    void failedPaintIsALine();

private:
    QTemporaryDir d_settingsDir;
};

void TestMainWindowOutOfMemory::initTestCase()
{
    QVERIFY(d_settingsDir.isValid());
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, d_settingsDir.path());
    QCoreApplication::setOrganizationName(QStringLiteral("Mirelle Dovan"));
    QCoreApplication::setApplicationName(QStringLiteral("Corvala 5"));
    registerMainWindowMetaTypes();
}

void TestMainWindowOutOfMemory::failedPaintIsALine_data()
{
    QTest::addColumn<int>("placement");
    QTest::addColumn<QString>("closedWhat");

    QTest::newRow("a page of the viewer") << 0 << QString("its page (ThrowingWidget) is closed");
    QTest::newRow("inside a page") << 1 << QString("its page (QWidget) is closed");
    QTest::newRow("in a dialog") << 2 << QString("its window is closed");
}

void TestMainWindowOutOfMemory::failedPaintIsALine()
{
    QFETCH(int, placement);
    QFETCH(QString, closedWhat);

    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *viewer = window.findChild<StackedWidget *>(QStringLiteral("stackedWidget_viewer"));
    QVERIFY(viewer);
    LogListModel *log = window.findChild<LogWidget *>()->logListModel();
    const int firstLine = log->rowCount();
    const int pagesBefore = viewer->count();

    auto *thrower = new ThrowingWidget;
    thrower->setObjectName(QStringLiteral("thrower"));
    thrower->setMinimumSize(40, 40);
    QPointer<QWidget> closing;
    QPointer<QDialog> dialog;
    if (placement == 2) {
        dialog = new QDialog(&window);
        dialog->setWindowTitle(QStringLiteral("Preview"));
        (new QVBoxLayout(dialog))->addWidget(thrower);
        dialog->show();
    } else {
        QWidget *page = thrower;
        if (placement == 1) {
            page = new QWidget;
            (new QVBoxLayout(page))->addWidget(thrower);
        }
        closing = page;
        viewer->addWidget(page);
        viewer->QStackedWidget::setCurrentWidget(page);
    }

    // Hang guards only: a paint and a queued close on a loaded machine.
    QTRY_VERIFY_WITH_TIMEOUT(!outOfMemoryLinesFrom(log, firstLine).isEmpty(), HangGuard::ms);
    const QString line = outOfMemoryLinesFrom(log, firstLine).first();
    QVERIFY2(line.contains(QLatin1String("the Paint event of ThrowingWidget \"thrower\"")),
        qPrintable(line));
    QVERIFY2(line.contains(placement == 2 ? QLatin1String("in the window \"Preview\"")
                                          : QLatin1String("in the window \"Corvala 5\"")),
        qPrintable(line));
    QVERIFY2(line.contains(closedWhat), qPrintable(line));
    if (placement == 2) {
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), HangGuard::ms);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(closing.isNull(), HangGuard::ms);
        QCOMPARE(viewer->count(), pagesBefore);
        QCOMPARE(viewer->currentIndex(), 0);
    }

    // The window goes on: it still lays out, paints and serves its timers.
    window.resize(window.size() + QSize(20, 20));
    window.repaint();
    bool served = false;
    QTimer::singleShot(0, &window, [&served] { served = true; });
    QTRY_VERIFY_WITH_TIMEOUT(served, HangGuard::ms);
    QVERIFY(window.isVisible());
}

int main(int argc, char *argv[])
{
    MainWindowApplication::Application application(argc, argv);
    TestMainWindowOutOfMemory test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindowoutofmemory.moc"
