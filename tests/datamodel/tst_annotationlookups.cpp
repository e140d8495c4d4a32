/*
 * Checks how a dataset looks up the annotations of its columns by index, label and allowed values,
 * and how ConvertFunctions groups the resulting tuples. Before each test init() builds the same
 * five columns, so a test may change the selection without affecting the next. The expected
 * results rest on the gaps in that data: s3 has a rank but no group or score, and the score of s1
 * is no number. An empty label stands for no annotation at all and yields a default value for each
 * index.
 */
#include "convertfunctions.h"
#include "dataset.h"

#include <QtTest>

namespace {

constexpr BaseMatrix::Orientation column = BaseMatrix::column;
const QList<int> all({ 0, 1, 2, 3, 4 });

// Five columns s0..s4: "group" a, b, a, (none), c; "score" 1.5, x, 1.5, (none), 2;
// "rank" 1 to 5.
void fill(BaseDataset &dataset)
{
    // The order here fixes the indexes: column i is "s" followed by i, and the lookups below
    // address columns by that number.
    dataset.appendVectors({ "s0", "s1", "s2", "s3", "s4" }, column);
    Annotations &annotations = dataset.annotations(column);
    const QStringList groups({ "a", "b", "a", QString(), "c" });
    const QStringList scores({ "1.5", "x", "1.5", QString(), "2" });
    for (int i = 0; i < 5; ++i) {
        const QString id = QString("s%1").arg(i);
        // A null entry is skipped and not stored as an empty text, so lookups on s3 meet a missing
        // value. For s0 the labels arrive as group, score, rank, which makes them labels 0, 1 and
        // 2.
        if (!groups.at(i).isNull()) {
            annotations.appendValue(id, "group", groups.at(i));
            annotations.appendValue(id, "score", scores.at(i));
        }
        annotations.appendValue(id, "rank", QString::number(i + 1));
    }
}

} // namespace

class TestAnnotationLookups : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void singleValues();
    void valueToIndexes();
    void uniqueValues();
    void tuplesAndGroups();
    void textTuplesGroupFromMap();
    void indexToValue();

private:
    // A plain view of what owner holds. Resetting owner deletes the previous dataset, so this has
    // to be set again each time.
    Dataset<double> *dataset = nullptr;
    QScopedPointer<Dataset<double>> owner;
};

void TestAnnotationLookups::init()
{
    owner.reset(new Dataset<double>);
    dataset = owner.data();
    fill(*dataset);
}

void TestAnnotationLookups::singleValues()
{
    QCOMPARE(dataset->annotationValue(1, "group", column), QVariant("b"));
    QVERIFY(!dataset->annotationValue(3, "group", column).isValid());
    // The label is given by number here: 2 is "rank", and s4 has rank "5".
    QCOMPARE(dataset->annotationValue(4, 2, column), QVariant("5"));
    QCOMPARE(dataset->annotationValues(0, QStringList({ "rank", "group" }), column),
             QList<QVariant>({ "1", "a" }));
    // Results follow the requested indexes one for one, with repeats kept and an invalid QVariant
    // for the missing group of s3.
    QCOMPARE(dataset->annotationValues(QList<int>({ 2, 3, 2 }), "group", column),
             QList<QVariant>({ "a", QVariant(), "a" }));
}

void TestAnnotationLookups::valueToIndexes()
{
    const QHash<QString, QList<int>> expected(
            { { "a", { 0, 2 } }, { "b", { 1 } }, { "", { 3 } }, { "c", { 4 } } });
    QCOMPARE(dataset->annotationValueToIndexes<QString>(all, "group", column), expected);
    QCOMPARE(dataset->annotationValueToIndexes<QString>("group", column, false), expected);
    // An empty set of allowed values lets nothing through here, unlike in indexToAnnotationValues
    // below, where an empty set means no filter.
    QVERIFY(dataset->annotationValueToIndexes<QString>(all, "group", QSet<QString>(), column)
                    .isEmpty());
    // With an empty label the allowed set is not applied: "a" is asked for, yet all indexes come
    // back under "".
    QCOMPARE(dataset->annotationValueToIndexes<QString>(all, "", QSet<QString>({ "a" }), column),
             (QHash<QString, QList<int>>({ { "", all } })));
    QCOMPARE(dataset->annotationValueToIndexes<QString>(all, "group", QSet<QString>({ "a", "" }),
                                                        column),
             (QHash<QString, QList<int>>({ { "a", { 0, 2 } }, { "", { 3 } } })));

    // Deselecting index 0 shortens the list for "a" from 0, 2 to 2 when the last argument limits
    // the lookup to selected columns.
    dataset->header(column).setSelectionStatus(0, false);
    QCOMPARE(dataset->annotationValueToIndexes<QString>("group", column, true).value("a"),
             QList<int>({ 2 }));
    // A repeated index is appended again.
    QCOMPARE(dataset->annotationValueToIndexes<QString>(QList<int>({ 1, 1 }), "group", column)
                     .value("b"),
             QList<int>({ 1, 1 }));
}

void TestAnnotationLookups::uniqueValues()
{
    QCOMPARE(dataset->uniqueAnnotationValues<QString>("group", column, false),
             QSet<QString>({ "a", "b", "", "c" }));
    QCOMPARE(dataset->uniqueAnnotationValues<QString>(QList<int>({ 0, 2 }), "group", column),
             QSet<QString>({ "a" }));
    QCOMPARE(dataset->uniqueAnnotationValues<QString>(all, "", column), QSet<QString>({ "" }));
}

void TestAnnotationLookups::tuplesAndGroups()
{
    // Only the score is filtered. s0 and s2 have 1.5 and stay; s1 fails as "x" is no number, s3
    // has no score and s4 has 2.
    const auto map = dataset->indexToAnnotationValues<QString, double, int>(
            all, "group", QSet<QString>(), "score", QSet<double>({ 1.5 }), "rank", QSet<int>(),
            column);
    const QMap<int, std::tuple<QString, double, int>> expected(
            { { 0, { "a", 1.5, 1 } }, { 2, { "a", 1.5, 3 } } });
    QCOMPARE(map, expected);

    const auto pairs = ConvertFunctions::toListOfPairedIndexWithTupleOfValues(map);
    QCOMPARE(pairs.size(), 2);
    QCOMPARE(pairs.at(0).first, 0);
    QCOMPARE(pairs.at(1).first, 2);
    // The lists inside a group run in parallel: position 1 of each belongs to index 2, with score
    // 1.5 and rank 3.
    const auto groups =
            ConvertFunctions::toHashWithFirstValueOfTupleAsKeyAndPlaceIndexInFirstSequenceOfTuple(
                    pairs);
    QCOMPARE(groups.size(), 1);
    const auto &group = groups.value("a");
    QCOMPARE(std::get<0>(group), QList<int>({ 0, 2 }));
    QCOMPARE(std::get<1>(group), QVector<double>({ 1.5, 1.5 }));
    QCOMPARE(std::get<2>(group), QVector<int>({ 1, 3 }));

    // The indexes are passed as 4, 0, but a QMap returns its keys in ascending order. The empty
    // label fills the last element with 0.0.
    const auto ranks = dataset->indexToAnnotationValues<QString, int, double, double>(
            QList<int>({ 4, 0 }), "group", QSet<QString>(), "rank", QSet<int>(), "score",
            QSet<double>(), "", QSet<double>(), column);
    QCOMPARE(ranks.keys(), QList<int>({ 0, 4 }));
    QCOMPARE(ranks.value(4), std::make_tuple(QString("c"), 5, 2.0, 0.0));
}

void TestAnnotationLookups::textTuplesGroupFromMap()
{
    // Read as text, a missing value is "" and no failure, so s3 stays in although it has no group
    // or score. The rank filter removes s4, whose rank is "5".
    const auto map = dataset->indexToAnnotationValues<QString, QString, QString, QString>(
            all, "group", QSet<QString>(), "score", QSet<QString>(), "rank",
            QSet<QString>({ "1", "2", "3", "4" }), "", QSet<QString>(), column);
    QCOMPARE(map.keys(), QList<int>({ 0, 1, 2, 3 }));
    const auto groups =
            ConvertFunctions::toHashWithFirstValueOfTupleAsKeyAndPlaceIndexInFirstSequenceOfTuple(
                    map);
    QCOMPARE(groups.size(), 3);
    QCOMPARE(std::get<0>(groups.value("a")), QList<int>({ 0, 2 }));
    QCOMPARE(std::get<2>(groups.value("a")), QVector<QString>({ "1", "3" }));
    QCOMPARE(std::get<1>(groups.value("")), QVector<QString>({ "" }));
}

void TestAnnotationLookups::indexToValue()
{
    // An invalid QVariant as the wanted value selects the columns with no entry, here s3 alone.
    QCOMPARE(dataset->indexToAnnotationValue<QVariant>("group", QVariant(), column, false),
             (QMap<int, QVariant>({ { 3, QVariant() } })));
    QCOMPARE(dataset->indexToAnnotationValue<QVariant>("group", QVariant("a"), column, false)
                     .keys(),
             QList<int>({ 0, 2 }));
}

QTEST_GUILESS_MAIN(TestAnnotationLookups)
#include "tst_annotationlookups.moc"
