#include "dataset.h"
#include "datasetwidget.h"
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

// Fails every paint of the widgets inside a page, as a page whose data find no memory does.
class FailingPaints : public QObject
{
public:
    explicit FailingPaints(QWidget *page)
        : d_page(page)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && d_page && watched->isWidgetType()
            && (watched == d_page || d_page->isAncestorOf(static_cast<QWidget *>(watched))))
            throw std::bad_alloc();
        return false;
    }

private:
    QPointer<QWidget> d_page;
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
    void repeatingFailureIsOneLine();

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

// A dataset page whose every widget fails to paint, painted again before its close has run: the
// page is closed once, and one line says so.
void TestMainWindowOutOfMemory::repeatingFailureIsOneLine()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *viewer = window.findChild<StackedWidget *>(QStringLiteral("stackedWidget_viewer"));
    QVERIFY(viewer);
    LogListModel *log = window.findChild<LogWidget *>()->logListModel();
    const int firstLine = log->rowCount();
    const int pagesBefore = viewer->count();

    QSharedPointer<BaseDataset> dataset(new Dataset<double>());
    dataset->header(BaseMatrix::column).append(QStringList { "c0", "c1" });
    dataset->appendVector<double>("r0", QVector<double> { 1, 2 }, BaseMatrix::row);
    viewer->addDataset(dataset);
    viewer->setCurrentWidget(dataset->universallyUniqueIdentifier());
    QPointer<QWidget> page = viewer->currentWidget();
    QVERIFY(qobject_cast<DatasetWidget *>(page));

    FailingPaints failing(page);
    qApp->installEventFilter(&failing);
    // Painted again and again before the event loop is back, as the window repaints it.
    for (int paint = 0; paint < 10; ++paint)
        page->repaint();
    QTRY_VERIFY_WITH_TIMEOUT(page.isNull(), HangGuard::ms);
    qApp->removeEventFilter(&failing);

    // The lines the log holds back for its view, all of them.
    window.findChild<LogWidget *>()->flushQueuedLogItems();
    const QStringList lines = outOfMemoryLinesFrom(log, firstLine);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(QLatin1String(
                 "the Paint event of DatasetWidget \"DatasetWidget\" in the window \"Corvala 5\"; "
                 "its page (DatasetWidget) is closed")),
        qPrintable(lines.first()));
    // The dataset's page is gone; its stand-in is not made again until the item is shown.
    QCOMPARE(viewer->count(), pagesBefore);
    QCOMPARE(viewer->currentIndex(), 0);
}

int main(int argc, char *argv[])
{
    MainWindowApplication::Application application(argc, argv);
    TestMainWindowOutOfMemory test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindowoutofmemory.moc"
