#include "progresswidget.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QThread>
#include <QThreadPool>
#include <QtTest>

class TestProgressWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void secondsToTimeString_data();
    void secondsToTimeString();
    void etaWithFixedClock();
    void busyBarNeverGetsEta();
    void badIndexesAreIgnored();
    void storedThreadCount_data();
    void storedThreadCount();
    void processLinesAndStates();
    void stopButton();

private:
    static QList<QLabel *> rowLabels(ProgressWidget &widget, const char *layoutWidget);
};

void TestProgressWidget::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Mirelle Dovan"));
    QCoreApplication::setApplicationName(QStringLiteral("Corvala 5"));
}

void TestProgressWidget::init()
{
    QSettings().clear();
    QThreadPool::globalInstance()->setMaxThreadCount(QThread::idealThreadCount());
}

QList<QLabel *> TestProgressWidget::rowLabels(ProgressWidget &widget, const char *layoutWidget)
{
    return widget.findChild<QWidget *>(QLatin1String(layoutWidget))
        ->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
}

void TestProgressWidget::secondsToTimeString_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");

    QTest::newRow("0") << qint64(0) << QString();
    QTest::newRow("-30") << qint64(-30) << QString();
    QTest::newRow("5") << qint64(5) << QStringLiteral(" 5s ");
    QTest::newRow("59") << qint64(59) << QStringLiteral("59s ");
    QTest::newRow("65") << qint64(65) << QStringLiteral(" 1m  5s ");
    QTest::newRow("3600") << qint64(3600) << QStringLiteral(" 1h ");
    QTest::newRow("3725") << qint64(3725) << QStringLiteral(" 1h  2m  5s ");
    QTest::newRow("90061") << qint64(90061) << QStringLiteral("1d  1h  1m  1s ");
}

void TestProgressWidget::secondsToTimeString()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    const QString result = ProgressWidget::secondsToTimeString(seconds);
    QCOMPARE(result, text);
    QCOMPARE(result.isNull(), text.isNull());
}

void TestProgressWidget::etaWithFixedClock()
{
    ProgressWidget widget;
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    widget.startProcess(QStringLiteral("T"));
    widget.startProgress(0, QStringLiteral("row"), 0.0, 100.0);
    // Taken after the row opened, so whole seconds from here never undercount the row's age.
    const QDateTime start = QDateTime::currentDateTime();
    QProgressBar *bar = widget.findChildren<QProgressBar *>().first();
    QLabel *eta = rowLabels(widget, "layoutWidget").first();
    QVERIFY(bar->isVisible() && eta->isVisible());
    QCOMPARE(rowLabels(widget, "layoutWidget_1").first()->text(), QStringLiteral("row"));

    // Hand calculation: at T+20 the fraction is 25000, so (100000-25000)/25000*20 = 60 s remain.
    widget.updateProgress(0, 50.0);
    widget.refresh(start.addSecs(5));
    QCOMPARE(bar->value(), 50000);
    QVERIFY(eta->text().isEmpty());

    widget.updateProgress(0, 25.0);
    widget.refresh(start.addSecs(20));
    QCOMPARE(bar->value(), 25000);
    QCOMPARE(eta->text(), QStringLiteral("ETA :  1m "));

    widget.refresh(start.addSecs(21));
    QCOMPARE(eta->text(), QStringLiteral("ETA : 59s "));

    widget.updateProgress(0, 0.0);
    widget.refresh(start.addSecs(31));
    QCOMPARE(bar->value(), 0);
    QVERIFY(eta->text().isEmpty());
    widget.refresh(start.addSecs(32));
    QVERIFY(eta->text().isEmpty());

    QCOMPARE(widget.findChild<QLineEdit *>(QStringLiteral("lineEdit_time"))->text(),
        QStringLiteral("32s "));
}

void TestProgressWidget::busyBarNeverGetsEta()
{
    ProgressWidget widget;
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    widget.startProcess(QStringLiteral("T"));
    const QDateTime start = QDateTime::currentDateTime();
    widget.startProgress(1, QStringLiteral("busy"), 0.0, 0.0);
    QProgressBar *bar = widget.findChildren<QProgressBar *>().at(1);
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 0);
    widget.updateProgress(1, 5.0);
    widget.refresh(start.addSecs(30));
    widget.refresh(start.addSecs(40));
    QVERIFY(rowLabels(widget, "layoutWidget").at(1)->text().isEmpty());

    // Reopening with a real range turns it into a measured bar.
    widget.startProgress(1, QStringLiteral("measured"), 0.0, 10.0);
    QCOMPARE(bar->maximum(), 100000);
    QCOMPARE(bar->value(), 0);
}

void TestProgressWidget::badIndexesAreIgnored()
{
    ProgressWidget widget;
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    const int rows = widget.numberOfProgressRows();
    QCOMPARE(rows, QThread::idealThreadCount() + 4);
    QCOMPARE(widget.findChildren<QProgressBar *>().count(), rows);

    for (int index : { -1, rows }) {
        widget.startProgress(index, QStringLiteral("x"), 0.0, 1.0);
        widget.updateProgress(index, 0.5);
        widget.stopProgress(index);
        widget.setVisibility(index, true);
    }
    for (QProgressBar *bar : widget.findChildren<QProgressBar *>())
        QVERIFY(!bar->isVisible());

    widget.setVisibility(rows - 1, true);
    QVERIFY(widget.findChildren<QProgressBar *>().last()->isVisible());
    widget.stopProgress(rows - 1);
    QVERIFY(!widget.findChildren<QProgressBar *>().last()->isVisible());
}

void TestProgressWidget::storedThreadCount_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("expected");

    const int ideal = QThread::idealThreadCount();
    QTest::newRow("0") << 0 << 1;
    QTest::newRow("-3") << -3 << 1;
    QTest::newRow("ideal+5") << ideal + 5 << ideal;
    QTest::newRow("1") << 1 << 1;
}

void TestProgressWidget::storedThreadCount()
{
    QFETCH(int, stored);
    QFETCH(int, expected);

    QSettings().setValue(QStringLiteral("progressWidget/spinBox_maxThreadCount/value"), stored);
    QThreadPool::globalInstance()->setMaxThreadCount(QThread::idealThreadCount() + 7);
    {
        ProgressWidget widget;
        auto *spinBox = widget.findChild<QSpinBox *>(QStringLiteral("spinBox_maxThreadCount"));
        QCOMPARE(spinBox->value(), expected);
        QCOMPARE(spinBox->maximum(), QThread::idealThreadCount());
        QCOMPARE(QThreadPool::globalInstance()->maxThreadCount(), expected);
    }
    QCOMPARE(
        QSettings().value(QStringLiteral("progressWidget/spinBox_maxThreadCount/value")).toInt(),
        expected);
}

void TestProgressWidget::processLinesAndStates()
{
    ProgressWidget widget;
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QSignalSpy lines(&widget, &ProgressWidget::appendLogItem);
    auto *spinBox = widget.findChild<QSpinBox *>(QStringLiteral("spinBox_maxThreadCount"));
    auto *stop = widget.findChild<QPushButton *>(QStringLiteral("pushButton"));
    auto *title = widget.findChild<QLineEdit *>(QStringLiteral("lineEdit_title"));
    QCOMPARE(title->text(), QStringLiteral("No process running"));
    QVERIFY(!stop->isEnabled());

    widget.startProcess(QStringLiteral("T"));
    QCOMPARE(lines.count(), 2);
    QCOMPARE(lines.at(0).at(0).value<LogListModel::Type>(), LogListModel::Plain);
    QVERIFY(lines.at(0).at(1).toString().isEmpty());
    QCOMPARE(lines.at(1).at(0).value<LogListModel::Type>(), LogListModel::Process);
    QCOMPARE(lines.at(1).at(1).toString(), QStringLiteral("starting process \"T\""));
    QCOMPARE(title->text(), QStringLiteral("T"));
    QVERIFY(stop->isEnabled());
    QVERIFY(!spinBox->isEnabled());

    widget.startProgress(0, QStringLiteral("a"), 0.0, 1.0);
    widget.startProgress(2, QStringLiteral("b"), 0.0, 1.0);
    widget.stopProcess();
    QCOMPARE(lines.count(), 3);
    QCOMPARE(lines.at(2).at(0).value<LogListModel::Type>(), LogListModel::Process);
    QCOMPARE(lines.at(2).at(1).toString(),
        QStringLiteral("stopping process \"T\", total processing time < 1s"));
    QCOMPARE(title->text(), QStringLiteral("No process running"));
    QVERIFY(!stop->isEnabled());
    QVERIFY(spinBox->isEnabled());
    for (QProgressBar *bar : widget.findChildren<QProgressBar *>())
        QVERIFY(!bar->isVisible());

    // The stop line quotes the time as the last refresh left it.
    widget.startProcess(QStringLiteral("U"));
    widget.refresh(QDateTime::currentDateTime().addSecs(65));
    widget.stopProcess();
    QCOMPARE(lines.last().at(1).toString(),
        QStringLiteral("stopping process \"U\", total processing time  1m  5s "));
    QVERIFY(widget.findChild<QLineEdit *>(QStringLiteral("lineEdit_time"))->text().isEmpty());
}

void TestProgressWidget::stopButton()
{
    ProgressWidget widget;
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QSignalSpy cancel(&widget, &ProgressWidget::cancelWorkerThread);
    QSignalSpy lines(&widget, &ProgressWidget::appendLogItem);
    widget.startProcess(QStringLiteral("T"));
    QTest::mouseClick(
        widget.findChild<QPushButton *>(QStringLiteral("pushButton")), Qt::LeftButton);
    QCOMPARE(cancel.count(), 1);
    QCOMPARE(widget.findChild<QLineEdit *>(QStringLiteral("lineEdit_title"))->text(),
        QStringLiteral("process will be stopped"));
    widget.stopProcess();
    QCOMPARE(lines.last().at(1).toString(),
        QStringLiteral("stopping process \"process will be stopped\", total processing time < 1s"));

    // A change of the box reaches the pool at once, within its bounds.
    auto *spinBox = widget.findChild<QSpinBox *>(QStringLiteral("spinBox_maxThreadCount"));
    spinBox->setValue(1);
    QCOMPARE(QThreadPool::globalInstance()->maxThreadCount(), 1);
}

QTEST_MAIN(TestProgressWidget)
#include "tst_progresswidget.moc"
