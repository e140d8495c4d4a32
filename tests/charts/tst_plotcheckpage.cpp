#include "childprocess.h"
#include "hangguard.h"
#include "plotcheck.h"

#include <QApplication>
#include <QProcessEnvironment>
#include <QtTest>

namespace {

// Set in a child that only says the page it finds, under the scale factor it was started with.
const char pageVariable[] = "CORVALA_TEST_PLOT_PAGE";

QByteArray pageText(const PlotCheck::Page &page)
{
    return QByteArray::number(page.size.width()) + " x " + QByteArray::number(page.size.height())
        + " at " + QByteArray::number(page.pixelRatio);
}

} // namespace

// The page the probe lays a chart out and draws it on is the largest the window shows a plot at:
// the screens' size, never less than the page the layout budget was chosen at, at the screens'
// largest pixel ratio, never below 1.
class TestPlotCheckPage : public QObject
{
    Q_OBJECT

private slots:
    void largestPage_data();
    void largestPage();
};

void TestPlotCheckPage::largestPage_data()
{
    QTest::addColumn<QString>("scaleFactor");
    QTest::addColumn<QString>("page");
    // The offscreen platform has one screen of 800 x 600 pixels at a ratio of 1. A scale factor
    // divides its size in device-independent pixels and multiplies its ratio.
    QTest::newRow("offscreen") << QString() << "1200 x 800 at 1";
    // 400 x 300 at a ratio of 2: the budget's page, drawn with twice the pixels a side.
    QTest::newRow("scale factor 2") << "2" << "1200 x 800 at 2";
    // 1600 x 1200 at a ratio of 0.5: the screen is larger than the budget's page.
    QTest::newRow("scale factor 0.5") << "0.5" << "1600 x 1200 at 1";
}

void TestPlotCheckPage::largestPage()
{
    QFETCH(QString, scaleFactor);
    QFETCH(QString, page);
    // This process, unless its run was given a scale factor; then a child, started as asked.
    if (scaleFactor.isEmpty() && !qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        QCOMPARE(QString::fromLatin1(pageText(PlotCheck::largestPage())), page);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (scaleFactor.isEmpty())
        environment.remove(QStringLiteral("QT_SCALE_FACTOR"));
    else
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), scaleFactor);
    QCOMPARE(runChildWithin(pageVariable, 1, {}, HangGuard::ms / 1000, environment), page);
}

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    if (qEnvironmentVariableIsSet(pageVariable))
        sayAndExit(pageText(PlotCheck::largestPage()));
    TestPlotCheckPage test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_plotcheckpage.moc"
