/*
 * Checks how GeneSetWorkerBase reads tab-separated gene set files, and what it stores, logs and
 * reports as progress while doing so. Most tests write small files to a temporary directory and
 * pass their paths to readFiles, which runs a ReaderWorker through runRecorded. The worker copies
 * its protected state into a Collections just before it ends, and the test compares that copy and
 * the RecordedRun with exact expectations. The last two tests need no worker: they call static
 * helpers of the base class for probe labels and gene set sizes.
 */
#include "dataset.h"
#include "genesetworkerbase.h"

#include "io/recordedworkerrun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

// The three collection vectors hold one entry per file that was accepted, while results holds one
// per file tried. After a good file and a missing one there are two results but a single database.
struct Collections
{
    QList<bool> results;
    QVector<QStringList> identifiers;
    QVector<QStringList> descriptions;
    QVector<QList<QStringList>> members; // sorted, per database and gene set
};

// Reads its files in order, as a command does, until one fails.
class ReaderWorker : public GeneSetWorkerBase
{
public:
    // The limits go in before any read, since they decide which sets are kept. The known members
    // are A to G, mapped to 0 to 6 because each takes the count before its own insertion; Y and Z
    // in the test files are therefore unknown. The worker does not own out, which has to outlive
    // the run.
    ReaderWorker(const QStringList &files, int minimum, int maximum, Collections *out)
        : d_out(out)
        , d_files(files)
    {
        d_parameters.d_minimumSizeOfGeneSet = minimum;
        d_parameters.d_maximumSizeOfGeneSet = maximum;
        for (const char *key : { "A", "B", "C", "D", "E", "F", "G" })
            d_identifierToIndex.insert(key, d_identifierToIndex.count());
    }

    void doWork() override
    {
        for (const QString &file : qAsConst(d_files)) {
            // The result is appended before it is tested, so a failed read shows up as a final
            // false and later files get no entry at all.
            d_results.append(readGeneSetFile(file));
            if (!d_results.last())
                break;
        }
        d_out->results = d_results;
        d_out->identifiers = d_geneSetIdentifiers;
        d_out->descriptions = d_geneSetDescriptions;
        // QSet has no dependable iteration order, so each set is sorted to make the comparison
        // with literal lists repeatable.
        for (const QVector<QSet<QString>> &database : qAsConst(d_geneSetMembers)) {
            QList<QStringList> sets;
            for (const QSet<QString> &set : database) {
                QStringList members(set.begin(), set.end());
                std::sort(members.begin(), members.end());
                sets.append(members);
            }
            d_out->members.append(sets);
        }
        // Ends the event loop of the thread that runs this method. It comes last so that
        // everything is already in d_out by the time the thread winds down.
        QThread::currentThread()->quit();
    }

    Collections *d_out;
    QStringList d_files;
    QList<bool> d_results;
    GeneSetParameters d_parameters;

protected:
    // The limits given to the constructor reach the base class through this override. It returns a
    // reference, so the parameters are kept as a field rather than built on each call.
    const GeneSetParameters &geneSetParameters() const override
    {
        return d_parameters;
    }
};

// Returns a null string if the file can't be opened. The QFile closes, and so flushes, when it
// goes out of scope, so the content is on disk before the caller uses the path. A plain literal
// passed as content ends at its first zero byte; a row that needs such a byte must give the
// length.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(content);
    return path;
}

// Runs one worker over the files and returns what it stored, with log and progress left in run. By
// default sets of 2 to 3 known members are kept, and the table rows rely on these limits. The
// worker writes to a local variable here, so its run has to be over when runRecorded returns.
Collections readFiles(const QStringList &files, RecordedRun &run, int minimum = 2, int maximum = 3,
    std::function<void(const RecordedRun &)> onProgress = {})
{
    Collections collections;
    auto *worker = new ReaderWorker(files, minimum, maximum, &collections);
    run = runRecorded(worker, onProgress);
    return collections;
}

// Keeps only lines with the prefixes 0, 1 and 2, in their recorded order. In the rows below these
// mark import summaries, notes on skipped or repeated items, and errors.
QStringList loggedLines(const RecordedRun &run)
{
    QStringList lines;
    for (const QString &line : run.lines)
        if (line.startsWith("0|") || line.startsWith("1|") || line.startsWith("2|"))
            lines.append(line);
    return lines;
}

} // namespace

class TestGeneSetReader : public QObject
{
    Q_OBJECT

private slots:
    void readsFiles_data();
    void readsFiles();
    void missingFileIsRefused();
    void stopLeavesNothing();
    void progressFollowsTheRead();
    void sameIdentifierInTwoFiles();
    void keysOfProbes();
    void nullSizesAreDistinctAndCapped();
};

// Rows whose result is false leave identifiers, descriptions and members empty, because readsFiles
// then expects no database at all. A true result with empty lists means something else: the file
// was accepted but none of its sets was kept.
void TestGeneSetReader::readsFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("identifiers");
    QTest::addColumn<QStringList>("descriptions");
    QTest::addColumn<QList<QStringList>>("members");
    QTest::addColumn<QStringList>("lines"); // "f" stands for the file's path

    const QString imported1 = "0|imported 1 gene sets from \"f\"";
    QTest::newRow("one set") << QByteArray("S1\td1\tA\tB\n") << true << QStringList { "S1" }
                             << QStringList { "d1" } << QList<QStringList> { { "A", "B" } }
                             << QStringList { imported1 };
    QTest::newRow("blank line at the end")
        << QByteArray("S1\td1\tA\tB\n\n") << false << QStringList() << QStringList()
        << QList<QStringList>()
        << QStringList {
               "2|error at line number 2 in gene set file \"f\", not enough tokens read"
           };
    QTest::newRow("identifier and description only")
        << QByteArray("S1\td1\n") << false << QStringList() << QStringList() << QList<QStringList>()
        << QStringList {
               "2|error at line number 1 in gene set file \"f\", not enough tokens read"
           };
    // Adjacent tabs count as one separator, so the fields are S1, d1, A and B, and d1 becomes the
    // description. The last line also needs no newline.
    QTest::newRow("empty description shifts the fields")
        << QByteArray("S1\t\td1\tA\tB") << true << QStringList { "S1" } << QStringList { "d1" }
        << QList<QStringList> { { "A", "B" } } << QStringList { imported1 };
    QTest::newRow("duplicate member")
        << QByteArray("S1\td\tA\tA\tB") << true << QStringList { "S1" } << QStringList { "d" }
        << QList<QStringList> { { "A", "B" } }
        << QStringList { "1|gene set \"S1\": 1 repeated member ignored (\"A\")", imported1 };
    // One line per gene set, however many repetitions: the first five distinct repeated members
    // in order of their first repetition, an ellipsis for the others.
    QTest::newRow("repeats of seven members")
        << QByteArray("S1\td\tA\tB\tC\tD\tE\tF\tG\tG\tF\tE\tD\tC\tB\tA\tA\tZ\tZ")
        << true << QStringList() << QStringList() << QList<QStringList>()
        << QStringList { "1|gene set \"S1\": 8 repeated members ignored (\"G\", \"F\", \"E\", "
                         "\"D\", \"C\", \u2026)",
               "1|exluded gene set from gene set file \"f\", identifier \"S1\", description "
               "\"d\", number of members 7, members \"A\", \"B\", \"C\", \"D\", \"E\", \"F\", "
               "\"G\"",
               "0|imported 0 gene sets from \"f\"" };
    // S1 repeats E, D, C, B, A and then E again: six repeats but five distinct names, so all are
    // listed and no ellipsis follows. Its five distinct members still exceed the maximum of 3, so
    // the exclusion line comes after the repeat line. S2 shrinks to A and B and is kept.
    QTest::newRow("repeats of exactly five members")
        << QByteArray("S1\td\tA\tB\tC\tD\tE\tE\tD\tC\tB\tA\tE\nS2\td\tA\tB\tA\tB")
        << true << QStringList { "S2" } << QStringList { "d" }
        << QList<QStringList> { { "A", "B" } }
        << QStringList { "1|gene set \"S1\": 6 repeated members ignored (\"E\", \"D\", \"C\", "
                         "\"B\", \"A\")",
               "1|exluded gene set from gene set file \"f\", identifier \"S1\", description "
               "\"d\", number of members 5, members \"A\", \"B\", \"C\", \"D\", \"E\"",
               "1|gene set \"S2\": 2 repeated members ignored (\"A\", \"B\")", imported1 };
    // Z occurs twice yet yields no repeat line, as only known members are counted. That leaves A
    // alone, one short of the minimum of 2.
    QTest::newRow("unknown members dropped silently, set below the minimum")
        << QByteArray("S1\td\tA\tZ\tZ") << true << QStringList() << QStringList()
        << QList<QStringList>()
        << QStringList { "1|exluded gene set from gene set file \"f\", identifier \"S1\", "
                         "description \"d\", number of members 1, members \"A\"",
               "0|imported 0 gene sets from \"f\"" };
    QTest::newRow("no known member")
        << QByteArray("S1\td\tZ\tY") << true << QStringList() << QStringList()
        << QList<QStringList>()
        << QStringList { "1|exluded gene set from gene set file \"f\", identifier \"S1\", "
                         "description \"d\", number of members 0, members ",
               "0|imported 0 gene sets from \"f\"" };
    // The maximum is inclusive: three members pass and four do not.
    QTest::newRow("above the maximum")
        << QByteArray("S1\td\tA\tB\tC\tD\nS2\td2\tA\tB\tC\n") << true << QStringList { "S2" }
        << QStringList { "d2" } << QList<QStringList> { { "A", "B", "C" } }
        << QStringList { "1|exluded gene set from gene set file \"f\", identifier \"S1\", "
                         "description \"d\", number of members 4, members \"A\", \"B\", \"C\", "
                         "\"D\"",
               imported1 };
    // Only accepted sets claim their identifier. The first S1 has one member and is dropped, so
    // the second is no duplicate.
    QTest::newRow("excluded first occurrence lets the second in")
        << QByteArray("S1\td\tA\nS1\td\tA\tB") << true << QStringList { "S1" }
        << QStringList { "d" } << QList<QStringList> { { "A", "B" } }
        << QStringList { "1|exluded gene set from gene set file \"f\", identifier \"S1\", "
                         "description \"d\", number of members 1, members \"A\"",
               imported1 };
    // A repeated identifier among accepted sets refuses the whole file, including the first S1,
    // though it is logged with prefix 1 rather than 2.
    QTest::newRow("both occurrences accepted")
        << QByteArray("S1\td\tA\tB\nS1\te\tC\tD") << false << QStringList() << QStringList()
        << QList<QStringList>()
        << QStringList { "1|duplicate gene set identifier \"S1\" in gene set file \"f\"" };
    // If the carriage return stayed on the line, the last member would be unknown and each set
    // would fall to one member, below the minimum.
    QTest::newRow("windows line ends")
        << QByteArray("S1\td1\tA\tB\r\nS2\td2\tC\tD\r\n") << true << QStringList { "S1", "S2" }
        << QStringList { "d1", "d2" } << QList<QStringList> { { "A", "B" }, { "C", "D" } }
        << QStringList { "0|imported 2 gene sets from \"f\"" };
    // The explicit length of 13 carries the zero byte and what follows it into the file. The
    // reader drops the rest of that line, so C is not a member.
    QTest::newRow("line cut at a zero byte")
        << QByteArray("S1\td1\tA\tB\0\tC\n", 13) << true << QStringList { "S1" }
        << QStringList { "d1" } << QList<QStringList> { { "A", "B" } } << QStringList { imported1 };
}

void TestGeneSetReader::readsFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, result);
    QFETCH(QStringList, identifiers);
    QFETCH(QStringList, descriptions);
    QFETCH(QList<QStringList>, members);
    QFETCH(QStringList, lines);

    QTemporaryDir dir;
    const QString path = writeFile(dir, "f", content);
    RecordedRun run;
    const Collections collections = readFiles({ path }, run);
    QVERIFY(run.finished);
    QCOMPARE(collections.results, QList<bool> { result });
    if (result) {
        // One accepted file makes one database, hence the extra level around each expected list.
        // It also separates an accepted file without kept sets, a list holding one empty list,
        // from a refused file, an empty outer list.
        QCOMPARE(collections.identifiers, QVector<QStringList> { identifiers });
        QCOMPARE(collections.descriptions, QVector<QStringList> { descriptions });
        QCOMPARE(collections.members, QVector<QList<QStringList>> { members });
    } else {
        QVERIFY(collections.identifiers.isEmpty());
        QVERIFY(collections.descriptions.isEmpty());
        QVERIFY(collections.members.isEmpty());
    }
    QStringList expected;
    // The quotes are part of the pattern, so the letter f inside words such as "from" or "file" is
    // left alone.
    for (const QString &line : lines)
        expected.append(QString(line).replace("\"f\"", "\"" + path + "\""));
    QCOMPARE(loggedLines(run), expected);
}

void TestGeneSetReader::missingFileIsRefused()
{
    QTemporaryDir dir;
    const QString good = writeFile(dir, "good", "S1\td1\tA\tB\n");
    // Only builds the path; nothing is created there.
    const QString missing = dir.filePath("missing");
    RecordedRun run;
    const Collections collections = readFiles({ good, missing }, run);
    QCOMPARE(collections.results, (QList<bool> { true, false }));
    // The earlier database stays; the failed one adds nothing.
    QCOMPARE(collections.identifiers.count(), 1);
    QCOMPARE(run.linesOfType(LogListModel::Error),
        QStringList { "could not open file: \"" + missing + "\"" });
}

// An interruption during the read makes it return false and leaves no database, even though the
// file is valid. It is not logged as an error, and the progress is never reported as stopped.
void TestGeneSetReader::stopLeavesNothing()
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "f", "S1\td1\tA\tB\nS2\td2\tC\tD\n");
    RecordedRun run;
    // The callback interrupts whichever thread it runs in, so this works only while progress is
    // delivered on the reading thread. Asking at the start report puts the request ahead of the
    // end of the read.
    const Collections collections = readFiles({ path }, run, 2, 3, [](const RecordedRun &r) {
        if (r.progress.last().startsWith("start 1"))
            QThread::currentThread()->requestInterruption();
    });
    QVERIFY(run.finished);
    QCOMPARE(collections.results, QList<bool> { false });
    QVERIFY(collections.identifiers.isEmpty());
    QVERIFY(loggedLines(run).isEmpty());
    QVERIFY(!run.progress.contains("stop 1"));
}

// The final number of the start line is the file's size in bytes, 10 for this content.
void TestGeneSetReader::progressFollowsTheRead()
{
    QTemporaryDir dir;
    const QByteArray content("S1\td1\tA\tB\n");
    const QString path = writeFile(dir, "f", content);
    RecordedRun run;
    readFiles({ path }, run);
    QCOMPARE(run.progress,
        (QStringList { QStringLiteral("start 1 Importing gene set file \"%1\" 1 %2")
                           .arg(path)
                           .arg(content.size()),
            "stop 1" }));
}

// Identifiers have to be unique within a file, not across files. Each file keeps its own database,
// in the order read, and the members C, D, A of the second appear sorted.
void TestGeneSetReader::sameIdentifierInTwoFiles()
{
    QTemporaryDir dir;
    const QString first = writeFile(dir, "first", "S1\td1\tA\tB\n");
    const QString second = writeFile(dir, "second", "S1\td2\tC\tD\tA\n");
    RecordedRun run;
    const Collections collections = readFiles({ first, second }, run);
    QCOMPARE(collections.results, (QList<bool> { true, true }));
    QCOMPARE(collections.identifiers, (QVector<QStringList> { { "S1" }, { "S1" } }));
    QCOMPARE(collections.descriptions, (QVector<QStringList> { { "d1" }, { "d2" } }));
    QCOMPARE(collections.members,
        (QVector<QList<QStringList>> { { { "A", "B" } }, { { "A", "C", "D" } } }));
}

// Probes are the columns here, p1 at index 0 and p2 at index 1. p2 has no symbol, which shows that
// a missing annotation gives an empty match key.
void TestGeneSetReader::keysOfProbes()
{
    Dataset<double> dataset;
    dataset.header(BaseMatrix::column).append(QStringList { "p1", "p2" });
    dataset.appendVector<double>("c1", QVector<double> { 1, 2 }, BaseMatrix::row);
    Annotations &annotations = dataset.annotations(BaseMatrix::column);
    annotations.appendValue("p1", QString("symbol"), QVariant("TP\"53"));
    annotations.appendValue("p1", QString("name"), QVariant("tumour \"protein\""));
    annotations.appendValue("p2", QString("name"), QVariant("other"));

    // The match key keeps its quotes; searchable values lose theirs.
    QCOMPARE(
        GeneSetWorkerBase::matchKey(dataset, 0, "symbol", BaseMatrix::column), QString("TP\"53"));
    QCOMPARE(GeneSetWorkerBase::matchKey(dataset, 1, "symbol", BaseMatrix::column), QString());
    // Values come back in the order of the requested annotation names, which sets the order within
    // the joined key.
    const QStringList values = GeneSetWorkerBase::searchableKeyValues(
        dataset, 0, { "symbol", "name" }, BaseMatrix::column);
    QCOMPARE(values, (QStringList { "TP53", "tumour protein" }));
    QCOMPARE(GeneSetWorkerBase::searchableKey(values), QString("TP53 \\\\\\\\\\\\ tumour protein"));
    // The separator appears only between values, so a single value stays as it is.
    QCOMPARE(GeneSetWorkerBase::searchableKey({ "one" }), QString("one"));
    // Unlike the searchable values, a label keeps its quotes and backslashes, each escaped with a
    // backslash, and the joined text is wrapped in quotes as a JSON string.
    QCOMPARE(GeneSetWorkerBase::jsonLabel({ "a\"b\\c", "d" }),
        QString("\"a\\\"b\\\\c \\\\\\\\\\\\ d\""));
}

// Sizes are gathered over all databases, without repeats and in ascending order. Here 3, 2, 3 and
// 5, 2, 4 with a cap of 4 give 2, 3, 4: the cap itself may appear, 5 does not, and an empty
// database adds nothing.
void TestGeneSetReader::nullSizesAreDistinctAndCapped()
{
    // Builds a set of n distinct strings, "0" to n - 1; only its size matters to the test.
    const auto set = [](int n) {
        QSet<QString> members;
        for (int i = 0; i < n; ++i)
            members.insert(QString::number(i));
        return members;
    };
    const QVector<QVector<QSet<QString>>> databases { { set(3), set(2), set(3) }, {},
        { set(5), set(2), set(4) } };
    QCOMPARE(GeneSetWorkerBase::nullDistributionSizes(databases, 4), (QVector<int> { 2, 3, 4 }));
    QCOMPARE(GeneSetWorkerBase::nullDistributionSizes({}, 4), QVector<int>());
}

// Supplies a main with a QCoreApplication and no GUI. The moc output is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestGeneSetReader)
#include "tst_genesetreader.moc"
