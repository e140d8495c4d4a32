#include "chartrecords.h"
#include "editortree.h"
#include "openplotfromfile.h"
#include "selectfontwidget.h"
#include "setchartparameterstreewidgetitem.h"
#include "threadcputime.h"

#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QBoxPlotSeries>
#include <QtCharts/QBoxSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QPieSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <QtTest>

#include <memory>

QT_CHARTS_USE_NAMESPACE

namespace {

// One object of every kind that the editor has rows for.
QChart *everyKindChart()
{
    auto *chart = new QChart;
    chart->setTitle(QStringLiteral("chart"));
    chart->addAxis(new QValueAxis, Qt::AlignLeft);
    chart->addAxis(new QDateTimeAxis, Qt::AlignBottom);
    auto *log = new QLogValueAxis;
    log->setRange(1, 100);
    chart->addAxis(log, Qt::AlignRight);
    auto *categories = new QBarCategoryAxis;
    categories->setCategories({ "a", "b" });
    chart->addAxis(categories, Qt::AlignTop);
    auto *pairs = new QCategoryAxis;
    pairs->append(QStringLiteral("low"), 1);
    chart->addAxis(pairs, Qt::AlignLeft);
    auto *scatter = new QScatterSeries;
    scatter->append(1, 2);
    chart->addSeries(scatter);
    auto *line = new QLineSeries;
    line->append(0, 1);
    chart->addSeries(line);
    auto *bars = new QBarSeries;
    auto *set = new QBarSet(QStringLiteral("set"));
    set->append(1);
    bars->append(set);
    chart->addSeries(bars);
    auto *boxes = new QBoxPlotSeries;
    boxes->append(new QBoxSet(1, 2, 3, 4, 5, QStringLiteral("box")));
    chart->addSeries(boxes);
    auto *pie = new QPieSeries;
    pie->append(QStringLiteral("slice"), 1);
    chart->addSeries(pie);
    return chart;
}

// Sets every number editor of the tree to its largest value and fills every text editor to its
// longest text, as a user could; returns how many editors it changed.
int editToEveryMaximum(QTreeWidget &tree)
{
    int edited = 0;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        QWidget *editor = tree.itemWidget(*it, 1);
        if (!editor)
            continue;
        QList<QSpinBox *> spinBoxes = editor->findChildren<QSpinBox *>();
        if (auto *spinBox = qobject_cast<QSpinBox *>(editor))
            spinBoxes.append(spinBox);
        for (QSpinBox *spinBox : spinBoxes) {
            spinBox->setValue(spinBox->maximum());
            ++edited;
        }
        if (auto *spinBox = qobject_cast<QDoubleSpinBox *>(editor)) {
            spinBox->setValue(spinBox->maximum());
            ++edited;
        }
        if (auto *lineEdit = qobject_cast<QLineEdit *>(editor)) {
            lineEdit->selectAll();
            lineEdit->insert(QString(lineEdit->maxLength(), QLatin1Char('x')));
            ++edited;
        }
    }
    return edited;
}

} // namespace

class TestEditorBounds : public QObject
{
    Q_OBJECT

private slots:
    void chartEditedToEveryMaximumIsRefusedAsAWhole();
};

void TestEditorBounds::chartEditedToEveryMaximumIsRefusedAsAWhole()
{
    std::unique_ptr<QChart> chart(everyKindChart());
    {
        QTreeWidget tree;
        tree.setColumnCount(2);
        new SetChartParametersTreeWidgetItem(&tree, QStringLiteral("Chart"), chart.get());
        buildEveryRow(&tree);
        // A second pass reaches the maxima that the first pass's edits changed.
        QVERIFY(editToEveryMaximum(tree) > 50);
        editToEveryMaximum(tree);
    }
    // The largest counts and texts the editor allows reached the chart.
    auto *value = qobject_cast<QValueAxis *>(chart->axes().at(0));
    QCOMPARE(value->tickCount(), 1000);
    // 1000 ticks leave (10000 - 1000) / 999 = 9 minor ticks.
    QCOMPARE(value->minorTickCount(), 9);
    QCOMPARE(value->labelFormat().size(), 10000);
    QCOMPARE(qobject_cast<QDateTimeAxis *>(chart->axes().at(1))->tickCount(), 1000);
    QCOMPARE(chart->series().at(0)->name().size(), 10000);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("edited.plot"));
    const QByteArray bytes = PlotFile::bytes(*chart);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
    }
    // Each control ends at its value's bound, but all of them at once (a thousand labels of
    // ten thousand characters at 256 points) are far past the layout budget of the whole chart:
    // the opener refuses the file at once, before anything is laid out, and names the labels.
    const double start = threadSeconds();
    bool error = false;
    QString message;
    OpenPlotFromFile opener(nullptr, path, &error, &message);
    const double seconds = threadSeconds() - start;
    QVERIFY(error);
    QVERIFY2(message.startsWith("plot file \"" + path
                 + "\": the chart's texts are too large to lay out (axis 1 labels: 1000 of up to "
                   "10000 characters at up to 256 points; "),
        qPrintable(message));
    // A deadline against a hang: ten times the worst seen with the test pinned to one core of a
    // machine whose other cores were kept busy (0.002 s).
    QVERIFY2(seconds < 1.0 * sanitizerSlowdown(), qPrintable(QString::number(seconds)));
    QCOMPARE(opener.chart()->series().size() + opener.chart()->axes().size(), 0);
}

QTEST_MAIN(TestEditorBounds)
#include "tst_editorbounds.moc"
