/*
 * Checks the merging of datasets that share identifiers in one dimension, and the dialog that
 * fills in the merge parameters. Most tests build a Fixture, adjust what parameters() returns,
 * pass it to merge() and read the outcome from the returned Merge, which pairs the log and
 * progress lines with the announced datasets. Sources refer to the project inside the Fixture, so
 * the Fixture has to live through the run. A merge that fails still finishes, but announces no
 * dataset and logs an error.
 */
#include "../dialogs/testdialog.h"
#include "../io/recordedworkerrun.h"
#include "recordedchanges.h"

#include "comboboxbuildingblockwidget.h"
#include "dataset.h"
#include "header.h"
#include "itemselectormodel.h"
#include "itemsselectorbuildingblockwidget.h"
#include "matrix.h"
#include "mergedatasetsdialog.h"
#include "mergedatasetsworkerclass.h"
#include "orientationbuildingblockwidget.h"
#include "project.h"
#include "projectlistmodel.h"

#include <QComboBox>
#include <QPointer>
#include <QtTest>

#include <limits>

using Parameters = MergeDatasetsWorkerClass::Parameters;

namespace {

// Rows by columns of doubles, rows[i] holding the values of row identifier i.
QSharedPointer<BaseDataset> table(const QString &name, const QStringList &rowIdentifiers,
    const QStringList &columnIdentifiers, const QVector<QVector<double>> &rows)
{
    // The columns are named before any row is appended, and each row should hold one value per
    // column. rows needs at least as many entries as rowIdentifiers, because at() does not accept
    // an index past the end.
    QSharedPointer<BaseDataset> dataset(new Dataset<double>());
    dataset->setName(name);
    dataset->header(BaseMatrix::column).append(columnIdentifiers);
    for (int r = 0; r < rowIdentifiers.size(); ++r)
        dataset->appendVector<double>(rowIdentifiers.at(r), rows.at(r), BaseMatrix::row);
    return dataset;
}

// The fixture of project "P": A, B and C as the cases name them, E with B's rows and the
// columns S1_1 and S1, D with rows h1 and h2.
struct Fixture
{
    // Declared first and so destroyed last: the datasets below keep a pointer to this project.
    Project project;
    QSharedPointer<BaseDataset> a, b, c, d, e;

    Fixture()
    {
        project.setName(QStringLiteral("P"));
        // The numbers in A, B and C tell where a cell comes from. The last two digits are row and
        // column, and a leading 1 or 2 marks B or C: 12 is A's g1 in S2, 123 is B's g2 in S3 and
        // 221 is C's g2 in S1.
        a = table(
            "A", { "g1", "g2", "g3" }, { "S1", "S2" }, { { 11, 12 }, { 21, 22 }, { 31, 32 } });
        a->annotations(BaseMatrix::row).appendValue(QStringLiteral("g1"), "Symbol", QVariant("a"));
        a->annotations(BaseMatrix::row).appendValue(QStringLiteral("g2"), "Symbol", QVariant("b"));
        a->annotations(BaseMatrix::row).appendValue(QStringLiteral("g3"), "Symbol", QVariant("c"));
        a->annotations(BaseMatrix::column)
            .appendValue(QStringLiteral("S1"), "Batch", QVariant("x"));
        a->annotations(BaseMatrix::column)
            .appendValue(QStringLiteral("S2"), "Batch", QVariant("y"));
        // B shares g2 and g3 with A but lists them the other way round, and its g4 is unknown to
        // A. That lets a test see both whose order wins and which rows drop out.
        b = table("B", { "g3", "g2", "g4" }, { "S1", "S3" },
            { { 131, 133 }, { 121, 123 }, { 141, 143 } });
        // For g3 this disagrees with A's "c", while g2 has "b" in both. B gets no column
        // annotations, which otherDimensionAnnotationsCarryTheirOrigin() relies on.
        b->annotations(BaseMatrix::row).appendValue(QStringLiteral("g3"), "Symbol", QVariant("z"));
        b->annotations(BaseMatrix::row).appendValue(QStringLiteral("g2"), "Symbol", QVariant("b"));
        c = table("C", { "g2", "g3" }, { "S1" }, { { 221 }, { 231 } });
        d = table("D", { "h1", "h2" }, { "S1" }, { { 1 }, { 2 } });
        e = table("E", { "g3", "g2", "g4" }, { "S1_1", "S1" }, { { 1, 2 }, { 3, 4 }, { 5, 6 } });
        // The project gives the log its "P - A" form of a dataset's name.
        for (const QSharedPointer<BaseDataset> &dataset : { a, b, c, d, e })
            dataset->setParentProject(&project);
    }
};

// selectedOnly runs parallel to baseDatasets, one entry for each, so a test that replaces one list
// has to keep the lengths equal. The merge options stay at their defaults, which the first test's
// parameter lines show as false.
Parameters parameters(const QList<QSharedPointer<BaseDataset>> &datasets,
    const QString &type = QStringLiteral("double"))
{
    Parameters p;
    p.baseDatasets = datasets;
    for (int i = 0; i < datasets.size(); ++i)
        p.selectedOnly.append(false);
    p.mergedDatasetDataType = type;
    p.orientation = BaseMatrix::row;
    return p;
}

struct Merge
{
    RecordedRun run;
    RecordedChanges changes;

    // Gives null when no dataset was announced, since value(0) on an empty list returns a
    // default-constructed pointer. That is why tests verify the result before they read through
    // it.
    BaseDataset *merged() const
    {
        return changes.datasets.value(0).data();
    }
};

// p is taken by value, so the worker's pointer to it stays valid for the whole run and the
// caller's copy can be used again for another merge. The change recorder has to be attached before
// the run, or the dataset announced during it would be missed.
Merge merge(Parameters p)
{
    Merge result;
    auto *worker = new MergeDatasetsWorkerClass(nullptr, &p);
    recordChanges(worker, result.changes);
    result.run = runRecorded(worker);
    return result;
}

QStringList identifiers(const BaseDataset *dataset, BaseMatrix::Orientation orientation)
{
    return dataset->header(orientation).identifiers(false);
}

// Reads each row as doubles whatever the element type, so one comparison form serves every merged
// matrix.
QVector<QVector<double>> values(const BaseDataset *dataset)
{
    const BaseMatrix *matrix = dataset->baseMatrix();
    QVector<QVector<double>> rows;
    for (int r = 0; r < matrix->count(BaseMatrix::row); ++r)
        rows.append(matrix->vectorOfDouble(r, BaseMatrix::row));
    return rows;
}

QString annotation(const BaseDataset *dataset, BaseMatrix::Orientation orientation,
    const QString &identifier, const QString &label)
{
    return dataset->annotations(orientation).value(identifier, label).toString();
}

} // namespace

// Qt Test calls initTestCase() once before the others and runs a test once for each row of its
// _data() function. Tests that merge build their own Fixture each time, so they can deselect or
// append in a source without affecting the next run.
class TestMergeDatasets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rowsOfEveryDatasetMatchedColumnsSideBySide();
    void theFirstDatasetSetsTheOrder();
    void uniqueIdentifiersLookOnlyAtEarlierSourceIdentifiers_data();
    void uniqueIdentifiersLookOnlyAtEarlierSourceIdentifiers();
    void annotationLabelsOfTheMatchedDimension_data();
    void annotationLabelsOfTheMatchedDimension();
    void otherDimensionAnnotationsCarryTheirOrigin();
    void failuresAnnounceNothing_data();
    void failuresAnnounceNothing();
    void aFailedMergeLeavesNoDatasetBehind();
    void selectedOnlyDatasetsTakePartWithTheirSelection();
    void valuesFollowTheElementTypeRules();
    void integerTypesCountWhatTheyRoundAndCannotHold_data();
    void integerTypesCountWhatTheyRoundAndCannotHold();
    void theDialogListsEveryProjectsDatasets();
};

void TestMergeDatasets::initTestCase()
{
    TestSettings::setUpApplication();
    TestSettings::clear();
}

void TestMergeDatasets::rowsOfEveryDatasetMatchedColumnsSideBySide()
{
    Fixture f;
    // Rows are matched and columns are placed next to each other: g1 is only in A and g4 only in
    // B, which leaves g2 and g3 with 2 + 2 columns.
    const Merge m = merge(parameters({ f.a, f.b }));
    QVERIFY(m.run.finished);
    QCOMPARE(m.run.title, QStringLiteral("Merge datasets"));
    QCOMPARE(m.run.linesOfType(LogListModel::Parameter),
        QStringList({ "datasets to merge: \"P - A\", \"P - B\"",
            "selected only status of datasets to merge: \"false\", \"false\"",
            "merge orientation: row", "merged data type: double", "merged row annotations: false",
            "merged column annotations: false",
            "create unique identifiers when there is overlap between datasets: false",
            "create unique annotation labels when there is overlap between datasets: false" }));
    QCOMPARE(m.run.linesOfType(LogListModel::Message),
        QStringList({ "number of matched identifiers between datasets: 2", "number of rows: 2",
            "number of columns: 4" }));
    // Annotations are stored by identifier, not by column, so the two S1 columns share one entry.
    // A writes its name first; B's attempt then differs, is reported and leaves the first value in
    // place.
    QCOMPARE(m.run.linesOfType(LogListModel::Warning),
        QStringList({ "discordant annotation value for identifier \"S1\", label \"Original "
                      "dataset\", value to set \"B\", current value \"A\"" }));
    QVERIFY(m.run.linesOfType(LogListModel::Error).isEmpty());
    // The source datasets are only read.
    QVERIFY(m.changes.brackets.isEmpty());

    QCOMPARE(m.changes.datasets.size(), 1);
    const BaseDataset *merged = m.merged();
    QCOMPARE(merged->name(), QStringLiteral("New dataset"));
    QCOMPARE(merged->baseMatrix()->metaTypeIdentifier(), int(QMetaType::Double));
    QCOMPARE(identifiers(merged, BaseMatrix::row), QStringList({ "g2", "g3" }));
    // S1 may occur twice because unique identifiers were not asked for.
    QCOMPARE(identifiers(merged, BaseMatrix::column), QStringList({ "S1", "S2", "S1", "S3" }));
    QCOMPARE(
        values(merged), QVector<QVector<double>>({ { 21, 22, 121, 123 }, { 31, 32, 131, 133 } }));
    // This is the shared entry of both S1 columns, so it says "A" although the third column holds
    // B's values.
    QCOMPARE(annotation(merged, BaseMatrix::column, "S1", "Original dataset"), QStringLiteral("A"));
    QCOMPARE(annotation(merged, BaseMatrix::column, "S3", "Original dataset"), QStringLiteral("B"));
    QCOMPARE(merged->header(BaseMatrix::row).count(true), 2);
    // Annotations were not asked for.
    QVERIFY(merged->annotations(BaseMatrix::row).labels().isEmpty());
    // The origin label is written even though merging of column annotations is off.
    QCOMPARE(merged->annotations(BaseMatrix::column).labels(), QStringList({ "Original dataset" }));
    QCOMPARE(m.run.progress.first(),
        QStringLiteral("start 0 Matching identifiers between datasets 0 0"));
    QVERIFY(
        m.run.progress.contains(QStringLiteral("start 1 Merging data of dataset \"P - B\" 0 2")));
}

// Swapping the sources changes both dimensions: matched rows follow B's order, g3 before g2, and
// B's columns come first. The row of g3 thus reads 131, 133 from B, then 31, 32 from A.
void TestMergeDatasets::theFirstDatasetSetsTheOrder()
{
    Fixture f;
    const Merge m = merge(parameters({ f.b, f.a }));
    QVERIFY(m.merged());
    QCOMPARE(identifiers(m.merged(), BaseMatrix::row), QStringList({ "g3", "g2" }));
    QCOMPARE(identifiers(m.merged(), BaseMatrix::column), QStringList({ "S1", "S3", "S1", "S2" }));
    QCOMPARE(values(m.merged()),
        QVector<QVector<double>>({ { 131, 133, 31, 32 }, { 121, 123, 21, 22 } }));
}

void TestMergeDatasets::uniqueIdentifiersLookOnlyAtEarlierSourceIdentifiers_data()
{
    QTest::addColumn<QStringList>("datasets");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("warnings");

    // A new name is tested against the identifiers the earlier datasets had in their sources, not
    // against the names they got in the merge. B's S1 clashes with A's and becomes S1_1; C's S1
    // clashes as well, but no source before it has an S1_1, so it gets the same name. The two then
    // share one annotation entry, hence the warning.
    QTest::newRow("A, B, C") << QStringList({ "a", "b", "c" })
                             << QStringList({ "S1", "S2", "S1_1", "S3", "S1_1" })
                             << QStringList({ "discordant annotation value for identifier "
                                              "\"S1_1\", label \"Original dataset\", value to "
                                              "set \"C\", current value \"B\"" });
    // E's S1_1 is new to what A brought in; C's S1 passes S1_1, which E brought in.
    QTest::newRow("A, E, C") << QStringList({ "a", "e", "c" })
                             << QStringList({ "S1", "S2", "S1_1", "S1_1", "S1_2" })
                             << QStringList();
}

// The data rows name datasets by key, because the datasets themselves exist only once the Fixture
// of the current run is built.
void TestMergeDatasets::uniqueIdentifiersLookOnlyAtEarlierSourceIdentifiers()
{
    QFETCH(QStringList, datasets);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, warnings);
    Fixture f;
    const QHash<QString, QSharedPointer<BaseDataset>> byName
        = { { "a", f.a }, { "b", f.b }, { "c", f.c }, { "e", f.e } };
    QList<QSharedPointer<BaseDataset>> chosen;
    for (const QString &name : datasets)
        chosen.append(byName.value(name));
    Parameters p = parameters(chosen);
    p.createUniqueIdentifiers = true;
    const Merge m = merge(p);
    QVERIFY(m.merged());
    QCOMPARE(identifiers(m.merged(), BaseMatrix::column), columns);
    // The "A, E, C" case stays quiet although S1_1 occurs twice: both columns come from E, so they
    // write the same origin.
    QCOMPARE(m.run.linesOfType(LogListModel::Warning), warnings);
}

void TestMergeDatasets::annotationLabelsOfTheMatchedDimension_data()
{
    QTest::addColumn<bool>("uniqueLabels");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("discordances");

    // With unique labels B's "Symbol" is stored as "Symbol_1", so "z" for g3 sits beside A's "c".
    // With shared labels both write to "Symbol": g2 agrees on "b", while g3 is reported and keeps
    // "c".
    QTest::newRow("unique labels") << true << "Symbol_1" << QStringList();
    QTest::newRow("shared labels")
        << false << "Symbol"
        << QStringList({ "discordant annotation value for identifier \"g3\", label \"Symbol\", "
                         "value to set \"z\", current value \"c\"" });
}

void TestMergeDatasets::annotationLabelsOfTheMatchedDimension()
{
    QFETCH(bool, uniqueLabels);
    QFETCH(QString, label);
    QFETCH(QStringList, discordances);
    Fixture f;
    Parameters p = parameters({ f.a, f.b });
    p.mergeRowAnnotations = true;
    p.createUniqueAnnotationLabels = uniqueLabels;
    const Merge m = merge(p);
    QVERIFY(m.merged());

    // The order matters, as the whole list is compared: first the clash over the origin of S1,
    // then the label found in both datasets, then any clash of values. The second line is expected
    // with unique labels too.
    QStringList expected = { "discordant annotation value for identifier \"S1\", label "
                             "\"Original dataset\", value to set \"B\", current value \"A\"",
        "annotation label \"Symbol\" from dataset \"P - B\" is allready present in merged row "
        "annotations" };
    expected += discordances;
    QCOMPARE(m.run.linesOfType(LogListModel::Warning), expected);
    QVERIFY(m.run.progress.contains(
        QStringLiteral("start 1 Merging row annotations of dataset \"P - B\" 0 0")));

    // A's values, for the matched identifiers only; B's under the label it got.
    const Annotations &rows = m.merged()->annotations(BaseMatrix::row);
    // g1 is annotated in A but has no match in B, so its annotation must not reach the merged
    // dataset.
    QVERIFY(!rows.containsIdentifier(QStringLiteral("g1")));
    QCOMPARE(annotation(m.merged(), BaseMatrix::row, "g2", "Symbol"), QStringLiteral("b"));
    QCOMPARE(annotation(m.merged(), BaseMatrix::row, "g3", "Symbol"), QStringLiteral("c"));
    QCOMPARE(annotation(m.merged(), BaseMatrix::row, "g2", label), QStringLiteral("b"));
    QCOMPARE(annotation(m.merged(), BaseMatrix::row, "g3", label),
        uniqueLabels ? QStringLiteral("z") : QStringLiteral("c"));
    // The count catches a "Symbol_1" that is created although labels are to be shared.
    QCOMPARE(rows.labels().size(), uniqueLabels ? 2 : 1);
}

void TestMergeDatasets::otherDimensionAnnotationsCarryTheirOrigin()
{
    Fixture f;
    Parameters p = parameters({ f.a, f.b });
    // With unique identifiers B's S1 becomes S1_1 and has an annotation entry of its own. Without
    // this the two S1 columns would share one, and the check for no warnings at the end would
    // fail.
    p.createUniqueIdentifiers = true;
    p.mergeColumnAnnotations = true;
    const Merge m = merge(p);
    QVERIFY(m.merged());
    QCOMPARE(
        identifiers(m.merged(), BaseMatrix::column), QStringList({ "S1", "S2", "S1_1", "S3" }));
    const auto value = [&m](const char *identifier, const char *label) {
        return annotation(m.merged(), BaseMatrix::column, identifier, label);
    };
    QCOMPARE(value("S1", "Batch"), QStringLiteral("x"));
    QCOMPARE(value("S2", "Batch"), QStringLiteral("y"));
    // Two labels tell the origin. This one holds project and dataset name and appears only for
    // columns whose dataset has column annotations to merge; "Original dataset" holds the bare
    // dataset name and is set for B's columns as well. The spelling has to equal the worker's.
    QCOMPARE(value("S1", "_#_orignatingFromDataset"), QStringLiteral("P - A"));
    QCOMPARE(value("S2", "_#_orignatingFromDataset"), QStringLiteral("P - A"));
    // B has no column label, so its columns get neither.
    const Annotations &columns = m.merged()->annotations(BaseMatrix::column);
    for (const char *identifier : { "S1_1", "S3" }) {
        QVERIFY(!columns.containsIdentifier(identifier, QStringLiteral("Batch")));
        QVERIFY(
            !columns.containsIdentifier(identifier, QStringLiteral("_#_orignatingFromDataset")));
    }
    QCOMPARE(value("S1_1", "Original dataset"), QStringLiteral("B"));
    QVERIFY(m.run.linesOfType(LogListModel::Warning).isEmpty());
}

void TestMergeDatasets::failuresAnnounceNothing_data()
{
    QTest::addColumn<QStringList>("datasets");
    QTest::addColumn<QString>("error");

    // A's own g2 is at index 1 and the row appended by the test lands at index 3, after g1, g2 and
    // g3.
    QTest::newRow("duplicate") << QStringList({ "a2", "b" })
                               << "detected duplicate identifier \"g2\" in dataset \"P - A\" "
                                  "with indexes \"1\", \"3\"";
    // A and D do share the column S1, but matching goes by row here, and h1 and h2 are not in A.
    QTest::newRow("no match") << QStringList({ "a", "d" })
                              << "could not detect any matching identifiers";
    QTest::newRow("none chosen") << QStringList() << "no datasets selected";
}

void TestMergeDatasets::failuresAnnounceNothing()
{
    QFETCH(QStringList, datasets);
    QFETCH(QString, error);
    Fixture f;
    // "a2" is A with a second g2 row.
    if (datasets.contains(QStringLiteral("a2")))
        f.a->appendVector<double>(QStringLiteral("g2"), { 41, 42 }, BaseMatrix::row);
    // "a2" and "a" lead to the same dataset, which was altered in place above. This works because
    // each data row gets a new Fixture and uses only one of the two keys.
    const QHash<QString, QSharedPointer<BaseDataset>> byName
        = { { "a2", f.a }, { "a", f.a }, { "b", f.b }, { "d", f.d } };
    QList<QSharedPointer<BaseDataset>> chosen;
    for (const QString &name : datasets)
        chosen.append(byName.value(name));
    const Merge m = merge(parameters(chosen));
    // A failure is no abort: the run finishes as usual and the error line tells what went wrong.
    QVERIFY(m.run.finished);
    QCOMPARE(m.run.linesOfType(LogListModel::Error), QStringList({ error }));
    QVERIFY(m.changes.datasets.isEmpty());
    // The counts of matches, rows and columns are not logged for a merge that fails.
    QVERIFY(m.run.linesOfType(LogListModel::Message).isEmpty());
}

void TestMergeDatasets::aFailedMergeLeavesNoDatasetBehind()
{
    Fixture f;
    Parameters p = parameters({ f.a, f.d });
    RecordedChanges changes;
    // The worker is built here and not through merge(), because its dataset has to be looked up
    // between construction and run.
    auto *worker = new MergeDatasetsWorkerClass(nullptr, &p);
    // The merged dataset exists as soon as the worker is constructed. A QPointer does not keep it
    // alive and turns null once it is deleted, so the last check sees whether it was destroyed.
    const QPointer<BaseDataset> created = worker->mergedDataset();
    QVERIFY(created);
    recordChanges(worker, changes);
    runRecorded(worker);
    QVERIFY(changes.datasets.isEmpty());
    QVERIFY(created.isNull());
}

void TestMergeDatasets::selectedOnlyDatasetsTakePartWithTheirSelection()
{
    Fixture f;
    // g1 has no match in B anyway, so the rows stay g2 and g3; the effect of A's selection shows
    // in the missing S2.
    f.a->header(BaseMatrix::row).setSelectionStatus(0, false); // g1
    f.a->header(BaseMatrix::column).setSelectionStatus(1, false); // S2
    Parameters p = parameters({ f.a, f.b });
    // The flags go with the datasets by position: A takes part with its selected rows and columns
    // only, B with everything.
    p.selectedOnly = { true, false };
    const Merge m = merge(p);
    QVERIFY(m.merged());
    QCOMPARE(m.run.linesOfType(LogListModel::Parameter).at(1),
        QStringLiteral("selected only status of datasets to merge: \"true\", \"false\""));
    QCOMPARE(identifiers(m.merged(), BaseMatrix::row), QStringList({ "g2", "g3" }));
    QCOMPARE(identifiers(m.merged(), BaseMatrix::column), QStringList({ "S1", "S1", "S3" }));
    QCOMPARE(values(m.merged()), QVector<QVector<double>>({ { 21, 121, 123 }, { 31, 131, 133 } }));

    // Deselecting a matched identifier of a selected-only dataset leaves it out of the match.
    f.a->header(BaseMatrix::row).setSelectionStatus(2, false); // g3
    // p refers to the same A, so this second merge sees the new selection. B still has g3, but a
    // match needs it on both sides.
    const Merge fewer = merge(p);
    QVERIFY(fewer.merged());
    QCOMPARE(identifiers(fewer.merged(), BaseMatrix::row), QStringList({ "g2" }));
}

void TestMergeDatasets::valuesFollowTheElementTypeRules()
{
    Fixture f;
    const QSharedPointer<BaseDataset> a = table("A", { "g1" }, { "S1", "S2" }, { { 2.5, 1e10 } });
    a->setParentProject(&f.project);
    // Merged along either dimension: each reads the source its own way.
    for (BaseMatrix::Orientation orientation : { BaseMatrix::row, BaseMatrix::column }) {
        // A single dataset is a valid merge: everything in it counts as matched, so only the
        // conversion to int changes the values.
        Parameters p = parameters({ a }, QStringLiteral("int"));
        p.orientation = orientation;
        const Merge m = merge(p);
        QVERIFY(m.merged());
        const BaseMatrix *matrix = m.merged()->baseMatrix();
        QCOMPARE(matrix->metaTypeIdentifier(), int(QMetaType::Int));
        // Either way one row g1 over S1 and S2. 2.5 rounds to 3; 1e10 does not fit an int
        // and reads as 0.
        QCOMPARE(matrix->count(BaseMatrix::row), 1);
        QCOMPARE(matrix->vectorOfInt(0, BaseMatrix::row), QVector<int>({ 3, 0 }));
        // The origin is noted on the dimension that is not matched: on S1 and S2 when merging by
        // row, on g1 when merging by column.
        const BaseMatrix::Orientation other = BaseMatrix::switchOrientation(orientation);
        for (const QString &identifier : identifiers(m.merged(), other))
            QCOMPARE(
                annotation(m.merged(), other, identifier, "Original dataset"), QStringLiteral("A"));
    }
}

void TestMergeDatasets::integerTypesCountWhatTheyRoundAndCannotHold_data()
{
    QTest::addColumn<bool>("integerSource"); // else the doubles below
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("warnings");

    // The one line of a merge into an integer type: the values rounded, those set to 0.
    const auto line = [](const char *type, int rounded, int unheld) {
        // Each value adds to one count at most: one that becomes 0 because the type cannot hold it
        // is not also counted as rounded.
        return QStringLiteral("type \"%1\" holds integers only: %2 merged value(s) rounded to the "
                              "nearest integer, %3 that it cannot hold (NaN, infinite, out of "
                              "range or no number) set to 0; to keep them, merge as type "
                              "\"double\"")
            .arg(QLatin1String(type))
            .arg(rounded)
            .arg(unheld);
    };
    // Doubles 5.67, -inf, NaN, 70000, 3, -1 (ints -3, 70000, 5): 5.67 rounds to 6; -inf, NaN and
    // what lies past the type's range become 0, by the data model's rule.
    QTest::newRow("short") << false << "short" << QStringList { "6", "0", "0", "0", "3", "-1" }
                           << QStringList { line("short", 1, 3) };
    // Again three values are not held, but different ones: 70000 now fits, while -1 is below the
    // range and becomes 0.
    QTest::newRow("unsigned int") << false << "unsigned int"
                                  << QStringList { "6", "0", "0", "70000", "3", "0" }
                                  << QStringList { line("unsigned int", 1, 3) };
    // A merge into double changes nothing, so no line is logged, not even for the infinite and NaN
    // values.
    QTest::newRow("double keeps them")
        << false << "double" << QStringList { "5.67", "-inf", "nan", "70000", "3", "-1" }
        << QStringList();
    // -3 lies below 0 and 70000 above 65535, so two values become 0. Integers need no rounding,
    // which leaves the first count at 0.
    QTest::newRow("ints into unsigned short")
        << true << "unsigned short" << QStringList { "0", "0", "5" }
        << QStringList { line("unsigned short", 0, 2) };
    // A long long holds every int, so an integer target alone does not bring up the line.
    QTest::newRow("ints into long long")
        << true << "long long" << QStringList { "-3", "70000", "5" } << QStringList();
}

void TestMergeDatasets::integerTypesCountWhatTheyRoundAndCannotHold()
{
    QFETCH(bool, integerSource);
    QFETCH(QString, type);
    QFETCH(QStringList, values);
    QFETCH(QStringList, warnings);
    Fixture f;
    QSharedPointer<BaseDataset> source;
    if (integerSource) {
        // table() makes doubles only, so the integer source is put together here.
        source.reset(new Dataset<int>());
        source->header(BaseMatrix::column).append({ "S1", "S2", "S3" });
        source->appendVector<int>("g1", { -3, 70000, 5 }, BaseMatrix::row);
    } else {
        const double infinity = std::numeric_limits<double>::infinity();
        source = table("A", { "g1" }, { "S1", "S2", "S3", "S4", "S5", "S6" },
            { { 5.67, -infinity, std::numeric_limits<double>::quiet_NaN(), 70000, 3, -1 } });
    }
    source->setParentProject(&f.project);
    const Merge m = merge(parameters({ source }, type));
    QVERIFY(m.merged());
    QStringList texts;
    // The values are compared as text because NaN is not equal to itself, so a comparison of the
    // numbers with == would fail even on the right result.
    for (const double value : m.merged()->baseMatrix()->vectorOfDouble(0, BaseMatrix::row))
        texts.append(QString::number(value));
    QCOMPARE(texts, values);
    QCOMPARE(m.run.linesOfType(LogListModel::Warning), warnings);
}

void TestMergeDatasets::theDialogListsEveryProjectsDatasets()
{
    ProjectListModel model;
    auto *p = new Project;
    p->setName(QStringLiteral("P"));
    auto *q = new Project;
    q->setName(QStringLiteral("Q"));
    QVERIFY(model.insertProject(0, p));
    QVERIFY(model.insertProject(1, q));
    auto *a = new Dataset<double>;
    a->setName(QStringLiteral("A"));
    auto *b = new Dataset<int>;
    b->setName(QStringLiteral("B"));
    auto *c = new Dataset<double>;
    c->setName(QStringLiteral("C"));
    QVERIFY(model.insertBaseDataset(0, a, model.index(0, 0)));
    QVERIFY(model.insertBaseDataset(1, b, model.index(0, 0)));
    QVERIFY(model.insertBaseDataset(0, c, model.index(1, 0)));
    // This checks B, row 1 under project P. The dialog should hand it over as B's selectedOnly
    // flag, which is expected to be true below while C's is false.
    QVERIFY(
        model.setData(model.index(1, 0, model.index(0, 0)), int(Qt::Checked), Qt::CheckStateRole));

    MergeDatasetsDialog dialog(
        nullptr, QStringLiteral("Merge datasets"), QStringLiteral("mergeDatasetsDialog"), &model);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Corvala 5 - Merge datasets"));
    // Projects come in the order ProjectList::projects gives (its hash's), datasets in their
    // project's order.
    const QStringList names
        = dialog.datasetsBlock()->notSelectedModel()->itemsIdentifierAndNumber().first;
    QStringList sorted = names;
    sorted.sort();
    QCOMPARE(sorted, QStringList({ "P - A", "P - B", "Q - C" }));
    QVERIFY(names.indexOf("P - A") < names.indexOf("P - B"));
    // The numbers are positions in the dialog's list. The selection below looks them up by name,
    // since "Q - C" may come first or last.
    QCOMPARE(dialog.datasetsBlock()->notSelectedModel()->itemsIdentifierAndNumber().second,
        QList<int>({ 0, 1, 2 }));
    QCOMPARE(dialog.dataTypeBlock()->pointerToInternalComboBox()->count(), 11);

    // B, then C chosen; column orientation; "int"; every option enabled but row annotations.
    dialog.datasetsBlock()->selectedModel()->setItemsIdentifierAndNumber(
        { "P - B", "Q - C" }, { int(names.indexOf("P - B")), int(names.indexOf("Q - C")) });
    dialog.dataTypeBlock()->pointerToInternalComboBox()->setCurrentText(QStringLiteral("int"));
    // In these option boxes index 0 stands for enabled and index 1 for disabled, as the record at
    // the end confirms.
    dialog.mergeRowAnnotationsBlock()->pointerToInternalComboBox()->setCurrentIndex(1);
    dialog.mergeColumnAnnotationsBlock()->pointerToInternalComboBox()->setCurrentIndex(0);
    dialog.createUniqueIdentifiersBlock()->pointerToInternalComboBox()->setCurrentIndex(0);
    dialog.createUniqueAnnotationLabelsBlock()->pointerToInternalComboBox()->setCurrentIndex(1);
    // The buttons are reached by their order, with column as the last; the next check fails if
    // that order changes.
    dialog.orientationBlock()->findChildren<QAbstractButton *>().last()->click();
    QCOMPARE(dialog.orientationBlock()->selectedOrientation(), BaseMatrix::column);

    // The record is copied, so the checks below read a fixed state and not whatever the dialog's
    // pointer leads to later.
    const Parameters record = *static_cast<Parameters *>(dialog.parameters());
    QCOMPARE(record.baseDatasets.size(), 2);
    // The datasets have to come in the order they were chosen, B before C, and be the very objects
    // inserted into the model.
    QCOMPARE(record.baseDatasets.at(0).data(), static_cast<BaseDataset *>(b));
    QCOMPARE(record.baseDatasets.at(1).data(), static_cast<BaseDataset *>(c));
    QCOMPARE(record.selectedOnly, QList<bool>({ true, false }));
    QCOMPARE(record.mergedDatasetDataType, QStringLiteral("int"));
    QCOMPARE(record.orientation, BaseMatrix::column);
    QVERIFY(!record.mergeRowAnnotations);
    QVERIFY(record.mergeColumnAnnotations);
    QVERIFY(record.createUniqueIdentifiers);
    QVERIFY(!record.createUniqueAnnotationLabels);
}

// The dialog test needs widgets, so this runs with a full QApplication and requires a Qt platform
// plugin.
QTEST_MAIN(TestMergeDatasets)
#include "tst_mergedatasets.moc"
