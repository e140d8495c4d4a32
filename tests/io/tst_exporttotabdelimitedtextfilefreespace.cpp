#include "dataset.h"
#include "specialfiles.h"
#include "datasetwidget.h"
#include "exporttotabdelimitedtextfileworkerclass.h"
#include "recordedworkerrun.h"
#include "tablefreespace.h"
#include "tableresultitem.h"
#include "tableresultitemwidget.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using Worker = ExportToTabDelimitedTextFileWorkerClass;

// The export of the table or dataset on show against the free space of the file system it goes to.
class TestExportToTabDelimitedTextFileFreeSpace : public QObject
{
    Q_OBJECT

private slots:
    void tableThatWouldNotFitIsRefused_data();
    void tableThatWouldNotFitIsRefused();
    void datasetOfDoublesThatWouldNotFitIsRefused_data();
    void datasetOfDoublesThatWouldNotFitIsRefused();
    void roomCountsWhereALinkedFileGoes_data();
    void roomCountsWhereALinkedFileGoes();
};

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // The marker text keeps a file that cannot be opened from being taken for an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Exports the model on show over an earlier file while the file system has that many bytes free.
void exportAgainstFreeSpace(
    const QAbstractItemModel *model, qint64 free, const QString &refusal, const QByteArray &written)
{
    QTemporaryDir dir;
    // A failed check returns from this helper only, not from the test that called it. Both callers
    // have the call as their last statement; code added after it would run even after a failure.
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    const QByteArray earlier("earlier\tfile\n");
    QVERIFY(TableFreeSpace::writeFile(path, earlier));
    // Has a name so that it lives until the helper returns, and so through the whole run.
    const TableFreeSpace::StandIn standIn(free);
    Worker::Parameters parameters;
    parameters.pathToFile = path;
    parameters.table = Worker::snapshotOfModel(model);
    const RecordedRun run = runRecorded(new Worker(nullptr, &parameters));
    QVERIFY(run.finished);
    // Hidden files are listed too, so a temporary file left beside out.txt fails the test whether
    // the export was written or refused.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList("out.txt"));
    if (refusal.isEmpty()) {
        QCOMPARE(readFile(path), written);
        QVERIFY(run.linesOfType(LogListModel::Error).isEmpty());
        return;
    }
    QCOMPARE(readFile(path), earlier);
    // The refusal follows the closing quote directly, so the text in the test data has to bring
    // its own leading space and colon.
    QCOMPARE(run.linesOfType(LogListModel::Error),
        QStringList("could not write file \"" + path + "\"" + refusal));
    // Refused before the progress row opens.
    QVERIFY(run.progress.isEmpty());
}

} // namespace

void TestExportToTabDelimitedTextFileFreeSpace::tableThatWouldNotFitIsRefused_data()
{
    TableFreeSpace::addCases();
}

void TestExportToTabDelimitedTextFileFreeSpace::tableThatWouldNotFitIsRefused()
{
    QFETCH(QStringList, columns);
    QFETCH(QVariantList, cells);
    QFETCH(qint64, free);
    QFETCH(QString, refusal);
    QFETCH(QByteArray, written);

    auto item = QSharedPointer<TableResultItem>::create(nullptr, QStringLiteral("table"));
    // The cells form the single row "r", so their number has to match the number of columns.
    item->setTableData(
        columns, QStringList { "r" }, QVector<QVector<QVariant>> { cells.toVector() });
    TableResultItemWidget page(nullptr, item);
    exportAgainstFreeSpace(page.currentTableModel(), free, refusal, written);
}

void TestExportToTabDelimitedTextFileFreeSpace::datasetOfDoublesThatWouldNotFitIsRefused_data()
{
    // The columns are declared separately here because only the double cases are added: this
    // dataset holds nothing but doubles.
    TableFreeSpace::addColumns();
    TableFreeSpace::addDoubleCases();
}

// The data matrix of a dataset, as its page shows it first.
void TestExportToTabDelimitedTextFileFreeSpace::datasetOfDoublesThatWouldNotFitIsRefused()
{
    QFETCH(QStringList, columns);
    QFETCH(QVariantList, cells);
    QFETCH(qint64, free);
    QFETCH(QString, refusal);
    QFETCH(QByteArray, written);

    auto dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
    dataset->header(BaseMatrix::column).append(columns);
    QVector<double> values;
    // qAsConst keeps the loop from detaching the list, which would copy it.
    for (const QVariant &cell : qAsConst(cells))
        values.append(cell.toDouble());
    dataset->appendVector<double>(QStringLiteral("r"), values, BaseMatrix::row);
    DatasetWidget page(nullptr, dataset);
    exportAgainstFreeSpace(page.currentTableModel(), free, refusal, written);
}

void TestExportToTabDelimitedTextFileFreeSpace::roomCountsWhereALinkedFileGoes_data()
{
    QTest::addColumn<qint64>("atLink");
    QTest::addColumn<qint64>("whereItGoes");
    QTest::addColumn<QString>("refusal");
    // By hand: "\tA\n" 3 bytes, "r\t" 2, the longest double text 24 and the line feed: 30.
    QTest::newRow("room where it goes, none at the link") << qint64(0) << qint64(30) << QString();
    // One byte below the 30 needed. Asking for the room at the link would let this row through and
    // refuse the row above, so the two rows together show which folder counts.
    QTest::newRow("room at the link, a byte short where it goes")
        << qint64(1000000) << qint64(29)
        << QStringLiteral(" : it needs up to 30 bytes, its file system has 29 bytes free");
}

// Through a link into another folder, which may be another file system, the file written aside
// takes its room beside the file the link names.
void TestExportToTabDelimitedTextFileFreeSpace::roomCountsWhereALinkedFileGoes()
{
    QFETCH(qint64, atLink);
    QFETCH(qint64, whereItGoes);
    QFETCH(QString, refusal);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("out")));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("data")));
    const QString link = dir.filePath(QStringLiteral("out/x.tsv"));
    const QString target = dir.filePath(QStringLiteral("data/x.tsv"));
    const QByteArray earlier("earlier\tfile\n");
    QVERIFY(TableFreeSpace::writeFile(target, earlier));
    // A relative link is resolved from the folder that holds it: from out, "../data/x.tsv" leads
    // to data/x.tsv.
    QVERIFY(SpecialFiles::makeLink(QStringLiteral("../data/x.tsv"), link));

    auto item = QSharedPointer<TableResultItem>::create(nullptr, QStringLiteral("table"));
    item->setTableData(QStringList { "A" }, QStringList { "r" },
        QVector<QVector<QVariant>> { { -2.2250738585072014e-308 } });
    TableResultItemWidget page(nullptr, item);
    // The two folders get figures of their own, so the outcome depends on which of them the worker
    // asks about.
    const TableFreeSpace::StandIn standIn(0,
        { { QDir::cleanPath(dir.filePath(QStringLiteral("out"))), atLink },
            { QDir::cleanPath(dir.filePath(QStringLiteral("data"))), whereItGoes } });
    Worker::Parameters parameters;
    parameters.pathToFile = link;
    parameters.table = Worker::snapshotOfModel(page.currentTableModel());
    const RecordedRun run = runRecorded(new Worker(nullptr, &parameters));
    QVERIFY(run.finished);
    // Holds for both outcomes: the export may replace the file behind the link, but never the link
    // itself.
    QCOMPARE(SpecialFiles::kindAt(link), mode_t(S_IFLNK));
    if (refusal.isEmpty()) {
        QVERIFY(run.linesOfType(LogListModel::Error).isEmpty());
        QCOMPARE(readFile(target), QByteArray("\tA\nr\t-2.2250738585072014e-308\n"));
        return;
    }
    // The message names the path the user chose, which is the link, although the missing room is
    // at its target.
    QCOMPARE(run.linesOfType(LogListModel::Error),
        QStringList("could not write file \"" + link + "\"" + refusal));
    QCOMPARE(readFile(target), earlier);
}

// The .moc include below is needed because a class with Q_OBJECT is defined in this source file
// rather than in a header.
QTEST_MAIN(TestExportToTabDelimitedTextFileFreeSpace)
#include "tst_exporttotabdelimitedtextfilefreespace.moc"
