/*
 * Runs the independent component analysis command of a real MainWindow, first with no dataset and
 * then on two variables with five items. Both tests queue answerNextDialog() before the trigger
 * and read from a DialogSeen what it met. With a dataset, the answer selects everything and
 * accepts, the test waits for the end line in the progress log, and the names of the result items
 * are compared in order.
 */
#include "dataset.h"
#include "hangguard.h"
#include "independentcomponentanalysisdialog.h"
#include "mainwindow.h"
#include "mainwindowmetatypes.h"
#include "progresswidget.h"
#include "projectsandresultsoverviewwidget.h"
#include "result.h"
#include "spinboxbuildingblockwidget.h"

#include "dialogs/selectinselector.h"

#include <QAction>
#include <QApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>

namespace {

// Filled in by the queued answer and read by the test. It tells an answer that found no dialog
// apart from one that has not run yet.
struct DialogSeen
{
    int dialogs = 0;
    bool looked = false; // the answer has looked for a dialog
    QString title;
};

// Once the next modal dialog runs: note its title; when it is the analysis dialog, select both
// variables and every item and accept it, else reject it.
void answerNextDialog(DialogSeen *seen)
{
    // The timer has no context object, so nothing cancels it. The struct behind the pointer must
    // live until the timer has fired, which both tests ensure by letting it run before they
    // return.
    QTimer::singleShot(0, [seen] {
        seen->looked = true;
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Counted before the type is known, so a message box or other unexpected dialog also shows
        // up in the test's count.
        ++seen->dialogs;
        seen->title = dialog->windowTitle();
        auto *analysis = qobject_cast<IndependentComponentAnalysisDialog *>(dialog);
        if (!analysis) {
            dialog->reject();
            return;
        }
        // The indexes cover the whole dataset of the accepting test: rows x and y, then columns i1
        // to i5.
        selectRows(analysis->variablesSelector(), { 0, 1 });
        selectRows(analysis->itemsSelector(), { 0, 1, 2, 3, 4 });
        // A single run is enough, as the test looks at which items are produced and not at their
        // values.
        analysis->numberOfRunsToPerformBlock()->pointerToInternalSpinBox()->setValue(1);
        dialog->accept();
    });
}

bool processStopped(const QSignalSpy &spy)
{
    for (const QList<QVariant> &arguments : spy)
        if (arguments.at(1).toString().startsWith(QLatin1String("stopping process")))
            return true;
    return false;
}

} // namespace

class TestMainWindowIndependentComponentAnalysis : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Mirelle Dovan"));
        QCoreApplication::setApplicationName(QStringLiteral("Corvala 5"));
        registerMainWindowMetaTypes();
    }

    void init()
    {
        QSettings().clear();
    }

    void withoutDatasetOnlySaysWhy()
    {
        MainWindow window;
        DialogSeen seen;
        answerNextDialog(&seen);
        window.findChild<QAction *>(QStringLiteral("actionIndependent_component_analysis"))
            ->trigger();
        QCOMPARE(window.statusBar()->currentMessage(),
            QStringLiteral(
                "could not perform independent componenet analysis, no dataset selected"));
        // No event loop has run so far, so a count of 0 would prove nothing yet. Waiting for the
        // answer to look makes the next check meaningful and keeps the struct alive for the timer.
        QTRY_VERIFY_WITH_TIMEOUT(seen.looked, HangGuard::ms);
        QCOMPARE(seen.dialogs, 0);
    }

    void acceptedDialogRunsTheWorker()
    {
        MainWindow window;
        auto *overview = window.findChild<ProjectsAndResultsOverviewWidget *>();
        auto *dataset = new Dataset<double>();
        // Five identifiers for the five values in each row below, so every value belongs to a
        // named item.
        dataset->header(BaseMatrix::column).append(QStringList { "i1", "i2", "i3", "i4", "i5" });
        dataset->appendVector<double>("x", QVector<double> { 3, 5, 5, 5, 7 }, BaseMatrix::row);
        dataset->appendVector<double>("y", QVector<double> { 9, 8, 11, 11, 11 }, BaseMatrix::row);
        overview->addDataset(dataset);
        QVERIFY(overview->currentDataset());

        QSignalSpy progressLines(
            window.findChild<ProgressWidget *>(), &ProgressWidget::appendLogItem);
        DialogSeen seen;
        answerNextDialog(&seen);
        window.findChild<QAction *>(QStringLiteral("actionIndependent_component_analysis"))
            ->trigger();
        // Valid right after trigger(), since the modal dialog has been opened and closed inside
        // it. Only the analysis goes on afterwards.
        QCOMPARE(seen.dialogs, 1);
        QCOMPARE(seen.title, QStringLiteral("Corvala 5 - Independent component analysis"));
        QVERIFY(QTest::qWaitFor([&] { return processStopped(progressLines); }, HangGuard::ms));

        const QSharedPointer<Result> result = overview->currentResult();
        QVERIFY(result);
        QCOMPARE(result->name(), QStringLiteral("Independent component analysis"));
        QStringList names;
        // The names are collected in the order in which the result holds them, so a missing, added
        // or moved item fails the comparison.
        for (int i = 0; i < result->numberOfResultItems(); ++i)
            names.append(result->baseResultItemAt(i)->name());
        QCOMPARE(names,
            QStringList({ "Covariance matrix", "Eigenvalue summary", "Eigenvectors",
                "whitening matrix", "Dewhitening matrix", "Whitened matrix",
                "ICA - Mixing matrix", "ICA - Seperating matrix",
                "ICA - Independent components" }));
    }
};

QTEST_MAIN(TestMainWindowIndependentComponentAnalysis)
#include "tst_mainwindowindependentcomponentanalysis.moc"
