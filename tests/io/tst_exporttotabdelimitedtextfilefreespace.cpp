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

// The export of the table on show against the free space of the file system it goes to.
class TestExportToTabDelimitedTextFileFreeSpace : public QObject
{
    Q_OBJECT

private slots:
    void tableThatWouldNotFitIsRefused_data();
    void tableThatWouldNotFitIsRefused();
};

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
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
    item->setTableData(
        columns, QStringList { "r" }, QVector<QVector<QVariant>> { cells.toVector() });
    TableResultItemWidget page(nullptr, item);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    const QByteArray earlier("earlier\tfile\n");
    QVERIFY(TableFreeSpace::writeFile(path, earlier));
    const TableFreeSpace::StandIn standIn(free);
    Worker::Parameters parameters;
    parameters.pathToFile = path;
    parameters.table = Worker::snapshotOfModel(page.currentTableModel());
    const RecordedRun run = runRecorded(new Worker(nullptr, &parameters));
    QVERIFY(run.finished);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList("out.txt"));
    if (refusal.isEmpty()) {
        QCOMPARE(readFile(path), written);
        QVERIFY(run.linesOfType(LogListModel::Error).isEmpty());
        return;
    }
    QCOMPARE(readFile(path), earlier);
    QCOMPARE(run.linesOfType(LogListModel::Error),
        QStringList("could not write file \"" + path + "\"" + refusal));
    // Refused before the progress row opens.
    QVERIFY(run.progress.isEmpty());
}

QTEST_MAIN(TestExportToTabDelimitedTextFileFreeSpace)
#include "tst_exporttotabdelimitedtextfilefreespace.moc"
