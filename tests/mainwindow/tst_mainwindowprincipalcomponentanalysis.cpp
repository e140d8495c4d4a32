/*
 * Runs the principal component analysis action of a MainWindow, first without a dataset and then
 * with a small one. answerNextDialog is queued before each trigger, and its callback selects
 * everything in the dialog and accepts it from within the dialog's own event loop. The accepted
 * dialog starts a process that outlasts the trigger. The test therefore watches the ProgressWidget
 * for the stop line, and only then reads the current result from the overview.
 */
#include "dataset.h"
#include "hangguard.h"
#include "itemselectormodel.h"
#include "itemsselectorbuildingblockwidget.h"
#include "mainwindow.h"
#include "mainwindowmetatypes.h"
#include "principalcomponentanalysisdialog.h"
#include "progresswidget.h"
#include "projectsandresultsoverviewwidget.h"
#include "result.h"

#include <QAction>
#include <QApplication>
#include <QMimeData>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Once the next modal dialog runs: when it is the analysis dialog, select every variable and item
// and accept it; reject anything else. Counts the dialogs it saw and notes that it has looked.
void answerNextDialog(int *dialogsSeen, bool *looked = nullptr)
{
    QTimer::singleShot(0, [dialogsSeen, looked] {
        // Set before the search for a dialog, so that a caller can tell "looked and found none"
        // from "not run yet". Both pointers must stay valid until the timer fires.
        if (looked)
            *looked = true;
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        ++*dialogsSeen;
        auto *analysis = qobject_cast<PrincipalComponentAnalysisDialog *>(dialog);
        if (!analysis) {
            dialog->reject();
            return;
        }
        for (ItemsSelectorBuildingBlockWidget *selector :
            { analysis->variablesSelector(), analysis->itemsSelector() }) {
            // Does by hand what dragging all rows across does: pack them as mime data, drop that
            // on the selected model, then remove them from the source. The removal comes last,
            // since the indexes refer to rows that must still exist.
            ItemSelectorModel *from = selector->notSelectedModel();
            QModelIndexList indexes;
            for (int row = 0; row < from->rowCount(); ++row)
                indexes.append(from->index(row));
            // mimeData() hands its object to the caller, and the drop does not take it over, so
            // the unique_ptr frees it.
            std::unique_ptr<QMimeData> data(from->mimeData(indexes));
            selector->selectedModel()->dropMimeData(
                data.get(), Qt::MoveAction, -1, 0, QModelIndex());
            from->removeRows(0, from->rowCount());
        }
        dialog->accept();
    });
}

// Looks at the second argument of each recorded emission, which holds the text of the line.
bool processStopped(const QSignalSpy &spy)
{
    for (const QList<QVariant> &arguments : spy)
        if (arguments.at(1).toString().startsWith(QLatin1String("stopping process")))
            return true;
    return false;
}

} // namespace

class TestMainWindowPrincipalComponentAnalysis : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Both names have to be set before init() runs, as QSettings() picks its store by them.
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
        auto *overview = window.findChild<ProjectsAndResultsOverviewWidget *>();
        // A project is already there, so the message can only be about the dataset.
        QVERIFY(overview->currentProject());
        int dialogs = 0;
        bool looked = false;
        answerNextDialog(&dialogs, &looked);
        window.findChild<QAction *>(QStringLiteral("actionPrincipal_component_analysis"))
            ->trigger();
        QCOMPARE(window.statusBar()->currentMessage(),
            QStringLiteral("could not perform principal componenet analysis, no dataset selected"));
        // Runs the event loop until the callback has had its turn. Checked any sooner, a count of
        // 0 would prove nothing.
        QTRY_VERIFY_WITH_TIMEOUT(looked, HangGuard::ms);
        QCOMPARE(dialogs, 0);
    }

    void acceptedDialogRunsTheWorker()
    {
        MainWindow window;
        auto *overview = window.findChild<ProjectsAndResultsOverviewWidget *>();
        auto *dataset = new Dataset<double>();
        // Four items, with x as 1, 2, 3, 4 and y as 1, 3, 2, 4: the two variables are related but
        // not equal.
        dataset->header(BaseMatrix::column).append(QStringList { "i1", "i2", "i3", "i4" });
        dataset->appendVector<double>("x", QVector<double> { 1, 2, 3, 4 }, BaseMatrix::row);
        dataset->appendVector<double>("y", QVector<double> { 1, 3, 2, 4 }, BaseMatrix::row);
        overview->addDataset(dataset);
        QVERIFY(overview->currentDataset());

        // Made before the trigger, so that no line of the process is missed.
        QSignalSpy progressLines(
            window.findChild<ProgressWidget *>(), &ProgressWidget::appendLogItem);
        int dialogs = 0;
        answerNextDialog(&dialogs);
        window.findChild<QAction *>(QStringLiteral("actionPrincipal_component_analysis"))
            ->trigger();
        QCOMPARE(dialogs, 1);
        // The result is looked up only after the stop line, and the wait keeps the event loop
        // running so that it can be delivered.
        QVERIFY(QTest::qWaitFor([&] { return processStopped(progressLines); }, HangGuard::ms));

        const QSharedPointer<Result> result = overview->currentResult();
        QVERIFY(result);
        QCOMPARE(result->name(), QStringLiteral("Principal component analysis"));
        QStringList names;
        for (int i = 0; i < result->numberOfResultItems(); ++i)
            names.append(result->baseResultItemAt(i)->name());
        // Compares the whole list, so a missing, additional or reordered item fails.
        QCOMPARE(names,
            QStringList({ "Covariance matrix", "Eigenvalue summary", "Eigenvectors",
                "principal component scores" }));
    }
};

QTEST_MAIN(TestMainWindowPrincipalComponentAnalysis)
#include "tst_mainwindowprincipalcomponentanalysis.moc"
