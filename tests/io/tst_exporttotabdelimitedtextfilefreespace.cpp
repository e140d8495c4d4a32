#include "exporttofilefunctions.h"
#include "exporttotabdelimitedtextfileworkerclass.h"
#include "recordedworkerrun.h"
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
    void cleanup();
    void tableThatWouldNotFitIsRefused_data();
    void tableThatWouldNotFitIsRefused();
};

namespace {

qint64 standInFreeBytes = 0;

qint64 standInFreeSpace(const QString &)
{
    return standInFreeBytes;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

void TestExportToTabDelimitedTextFileFreeSpace::cleanup()
{
    ExportToFileFunctions::freeSpaceFunction() = &ExportToFileFunctions::systemFreeSpace;
}

void TestExportToTabDelimitedTextFileFreeSpace::tableThatWouldNotFitIsRefused_data()
{
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QVariantList>("cells");
    QTest::addColumn<qint64>("free");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QByteArray>("written");

    // By hand: "\tA\n" is 3 bytes, "r\t" 2, the longest double text 24 and the line feed 1.
    const QVariantList longest { -2.2250738585072014e-308 };
    QTest::newRow("doubles, exactly room")
        << QStringList { "A" } << longest << qint64(30) << QString()
        << QByteArray("\tA\nr\t-2.2250738585072014e-308\n");
    QTest::newRow("doubles, a byte short")
        << QStringList { "A" } << longest << qint64(29)
        << QStringLiteral(" : it needs up to 30 bytes, its file system has 29 bytes free")
        << QByteArray();
    // "\tA\tB\n" 5, "r" 1, two tabs, "abc" 3, an integer at most 20, the line feed: 32.
    const QVariantList textAndInteger { QStringLiteral("abc"), 7 };
    QTest::newRow("text and integer, room for their longest") << QStringList { "A",
        "B" } << textAndInteger << qint64(32) << QString() << QByteArray("\tA\tB\nr\tabc\t7\n");
    QTest::newRow("text and integer, a byte short")
        << QStringList { "A", "B" } << textAndInteger << qint64(31)
        << QStringLiteral(" : it needs up to 32 bytes, its file system has 31 bytes free")
        << QByteArray();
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
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(earlier), qint64(earlier.size()));
    }
    standInFreeBytes = free;
    ExportToFileFunctions::freeSpaceFunction() = &standInFreeSpace;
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
