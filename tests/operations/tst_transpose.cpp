/*
 * Checks the transpose worker on a small int dataset and the menu command that creates it. The
 * first test runs the worker on the dataset in place, compares values, identifiers, selection and
 * labels with their swapped places, then runs it again and compares with a fresh fixture. The
 * second test calls the command with callbacks that stand in for the dataset choice and the worker
 * start, so no worker runs there.
 */
#include "../io/recordedworkerrun.h"

#include "annotations.h"
#include "dataset.h"
#include "header.h"
#include "operationcommands.h"
#include "transposedatasetworkerclass.h"

#include <QStatusBar>
#include <QtTest>

namespace {

// 3 rows by 2 columns holding 10 * row + column; column c1 deselected; one label per side.
QSharedPointer<BaseDataset> threeByTwo()
{
    QSharedPointer<BaseDataset> dataset(new Dataset<int>());
    dataset->setName(QStringLiteral("D"));
    dataset->header(BaseMatrix::column).append(QStringList { "c0", "c1" });
    for (int r = 0; r < 3; ++r)
        dataset->appendVector<int>(
            QStringLiteral("r%1").arg(r), QVector<int> { 10 * r, 10 * r + 1 }, BaseMatrix::row);
    // Index 1 is c1. Deselecting one column and labelling each side differently makes the two
    // sides distinguishable, so a header or label left behind by the swap shows up.
    dataset->header(BaseMatrix::column).setSelectionStatus(1, false);
    dataset->annotations(BaseMatrix::row).appendValue("r2", QStringLiteral("kind"), "row two");
    dataset->annotations(BaseMatrix::column).appendValue("c1", QStringLiteral("group"), 5);
    return dataset;
}

// Runs the worker to its end on the dataset passed in, which is changed in place. The parameters
// are a local whose address goes to the worker, so they must live until runRecorded returns.
RecordedRun transpose(const QSharedPointer<BaseDataset> &dataset)
{
    TransposeDatasetWorkerClass::Parameters parameters { dataset };
    return runRecorded(new TransposeDatasetWorkerClass(nullptr, &parameters));
}

} // namespace

class TestTranspose : public QObject
{
    Q_OBJECT

private slots:
    void swapsEverythingAndBack();
    void noDatasetNoWorker();
};

void TestTranspose::swapsEverythingAndBack()
{
    const QSharedPointer<BaseDataset> dataset = threeByTwo();
    // Taken before the run, so the change signals are compared with the identity the dataset had
    // at the start.
    const QString uuid = dataset->universallyUniqueIdentifier().toString();

    RecordedRun run = transpose(dataset);
    QVERIFY(run.finished);
    QCOMPARE(run.title, QStringLiteral("Transpose dataset"));
    QCOMPARE(
        run.linesOfType(LogListModel::Parameter), QStringList { "dataset to transpose: \"D\"" });
    QCOMPARE(run.progress, (QStringList { "start 0 Transposing 0 0", "stop 0" }));
    QCOMPARE(
        run.changes, (QStringList { "datasetBeginChange " + uuid, "datasetEndChange " + uuid }));

    const BaseMatrix &matrix = *dataset->baseMatrix();
    QCOMPARE(matrix.count(BaseMatrix::row), 2);
    QCOMPARE(matrix.count(BaseMatrix::column), 3);
    // The cell at (r, c) now holds what was at (c, r): row 1, column 2 gives 10 * 2 + 1 = 21,
    // formerly r2 under c1.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            QCOMPARE(matrix.valueAsVariant(r, c).toInt(), 10 * c + r);
    const Header &rows = dataset->header(BaseMatrix::row);
    QCOMPARE(rows.identifiers(false), (QStringList { "c0", "c1" }));
    // The deselection of c1 has to follow it from the columns to the rows.
    QCOMPARE(rows.selectionStatuses(), (QList<bool> { true, false }));
    QCOMPARE(
        dataset->header(BaseMatrix::column).identifiers(false), (QStringList { "r0", "r1", "r2" }));
    QCOMPARE(
        dataset->annotations(BaseMatrix::row).value("c1", QStringLiteral("group")), QVariant(5));
    QCOMPARE(dataset->annotations(BaseMatrix::column).value("r2", QStringLiteral("kind")),
        QVariant("row two"));

    // Two transpositions must cancel out. The same dataset goes through again and is held against
    // a newly built one.
    run = transpose(dataset);
    QVERIFY(run.finished);
    const QSharedPointer<BaseDataset> original = threeByTwo();
    for (BaseMatrix::Orientation o : { BaseMatrix::row, BaseMatrix::column }) {
        QCOMPARE(dataset->header(o).identifiers(false), original->header(o).identifiers(false));
        QCOMPARE(dataset->header(o).selectionStatuses(), original->header(o).selectionStatuses());
        QCOMPARE(dataset->annotations(o).labels(), original->annotations(o).labels());
    }
    // Comparing labels() covers only the label names, so one value is looked up as well.
    QCOMPARE(dataset->annotations(BaseMatrix::row).value("r2", QStringLiteral("kind")),
        QVariant("row two"));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            QCOMPARE(dataset->baseMatrix()->valueAsVariant(r, c).toInt(), 10 * r + c);
}

void TestTranspose::noDatasetNoWorker()
{
    QStatusBar statusBar;
    int started = 0;
    // A null dataset must give false, a status bar message and no call of the start callback. The
    // callback deletes the worker so that a failing test does not leak it.
    QVERIFY(!OperationCommands::transpose(
        &statusBar, [] { return QSharedPointer<BaseDataset>(); },
        [&started](BaseWorkerClass *worker) {
            ++started;
            delete worker;
        }));
    QCOMPARE(started, 0);
    QCOMPARE(
        statusBar.currentMessage(), QStringLiteral("could not transpose, no dataset selected"));

    BaseWorkerClass *given = nullptr;
    QVERIFY(OperationCommands::transpose(
        &statusBar, [] { return threeByTwo(); },
        [&given](BaseWorkerClass *worker) { given = worker; }));
    QVERIFY(qobject_cast<TransposeDatasetWorkerClass *>(given));
    // Qt cannot move an object with a parent to another thread. Without a parent, the test is also
    // the one that must delete the worker, which was never started.
    QVERIFY(!given->parent());
    delete given;
}

QTEST_MAIN(TestTranspose)
#include "tst_transpose.moc"
