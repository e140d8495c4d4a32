/*
 * Checks the annotation table that maps an identifier and a label to a QVariant: adding,
 * overwriting, renaming and removing entries, and reading them back as numbers, texts or tuples.
 * Two rules run through the tests. An identifier can have a value under a label without being
 * registered itself, so the two forms of containsIdentifier can differ. Typed reads return whether
 * they succeeded, but write to their output even when they fail.
 */
#include "annotations.h"

#include <QtTest>

#include <cmath>

class TestAnnotations : public QObject
{
    Q_OBJECT

private slots:
    void appendValue();
    void setValue();
    void labels();
    void typedValues_data();
    void typedValues();
    void renameIdentifier();
    void removeValue();
    void identifiersByValue();
    void copiesDetach();
    void tupleValues();
    void textValuesAppend();
};

void TestAnnotations::appendValue()
{
    Annotations annotations;
    // Appending to an empty table also creates the label and registers the identifier.
    QVERIFY(annotations.appendValue("g1", "L", 1));
    QCOMPARE(annotations.labels(), QStringList({ "L" }));
    QVERIFY(annotations.containsIdentifier("g1"));
    // An append never overwrites: repeating the stored value succeeds, a different one is refused
    // and the 1 stays.
    QVERIFY(annotations.appendValue("g1", "L", 1));
    QVERIFY(!annotations.appendValue("g1", "L", 2));
    QCOMPARE(annotations.value("g1", "L"), QVariant(1));
    // QVariant equality compares across convertible types.
    QVERIFY(annotations.appendValue("g1", "L", QString("1")));
    // The text "1" was accepted as equal to the stored 1, but it did not replace it, so the type
    // is still int.
    QCOMPARE(annotations.value("g1", "L").userType(), int(QMetaType::Int));
    QCOMPARE(annotations.labels(), QStringList({ "L" }));
}

void TestAnnotations::setValue()
{
    Annotations annotations;
    annotations.setValue("g2", "L", 5);
    QVERIFY(annotations.containsIdentifier("g2", "L"));
    // Unlike appendValue, setValue stores the entry without registering the identifier. It also
    // overwrites freely, as the 6 below shows.
    QVERIFY(!annotations.containsIdentifier("g2"));
    annotations.setValue("g2", "L", 6);
    QCOMPARE(annotations.value("g2", "L"), QVariant(6));
    QVERIFY(!annotations.containsIdentifier("g2", "M"));
    QVERIFY(!annotations.value("g2", "M").isValid());
    QVERIFY(!annotations.value("g3", "L").isValid());
}

void TestAnnotations::labels()
{
    Annotations annotations;
    QVERIFY(annotations.appendLabel("a"));
    QVERIFY(annotations.appendLabel("b"));
    QVERIFY(!annotations.appendLabel("a"));
    QVERIFY(annotations.insertLabels(1, { "x", "y" }));
    QCOMPARE(annotations.labels(), QStringList({ "a", "x", "y", "b" }));
    annotations.setValue("g", "x", 3);
    QCOMPARE(annotations.labels(), QStringList({ "a", "x", "y", "b" }));
    // The insertion is all or nothing: "a" exists already, so "z" is not added either.
    QVERIFY(!annotations.insertLabels(0, { "z", "a" }));
    QCOMPARE(annotations.labels(), QStringList({ "a", "x", "y", "b" }));
    QVERIFY(!annotations.containsLabel("z"));
    QVERIFY(annotations.insertLabels(0, {}));
    // Positions outside the list are clamped to its ends: -3 puts the label first and 99 puts it
    // last.
    QVERIFY(annotations.insertLabel(-3, "front"));
    QVERIFY(annotations.insertLabel(99, "back"));
    QCOMPARE(annotations.labels(), QStringList({ "front", "a", "x", "y", "b", "back" }));

    // Index 1 is "a" itself, so even giving a label its present name is refused as a duplicate.
    QVERIFY(!annotations.setLabel(1, "a"));
    QVERIFY(!annotations.setLabel(1, "x"));
    // Renaming a label takes its values along: the 3 stored under "x" is found under "renamed".
    QVERIFY(annotations.setLabel(2, "renamed"));
    QVERIFY(!annotations.containsLabel("x"));
    QCOMPARE(annotations.value("g", "renamed"), QVariant(3));
    QCOMPARE(annotations.label(2), QString("renamed"));

    Annotations three;
    three.appendValue("g", "a", 1);
    three.appendLabel("b");
    three.appendLabel("c");
    // The outcome is that of removing one index after the other: the first 0 takes "a", the second
    // takes "b", which has moved to the front, and "c" is left.
    three.removeLabels(QList<int>({ 0, 0 }));
    QCOMPARE(three.labels(), QStringList({ "c" }));
    QVERIFY(!three.containsLabel("a"));
    // The identifier stays registered although its only value went with the label.
    QVERIFY(three.containsIdentifier("g"));
    three.removeLabels(QList<int>({ 5, -1 }));
    QCOMPARE(three.labels(), QStringList({ "c" }));
    three.appendLabel("d");
    three.swapLabels(0, 1);
    QCOMPARE(three.labels(), QStringList({ "d", "c" }));
    three.removeLabels(QStringList({ "c", "nothing" }));
    QCOMPARE(three.labels(), QStringList({ "d" }));
}

// Each row gives the value stored under "L", the label that is asked for, and the result and
// success expected for int, double and text.
void TestAnnotations::typedValues_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("intValue");
    QTest::addColumn<bool>("intOk");
    QTest::addColumn<double>("doubleValue");
    QTest::addColumn<bool>("doubleOk");
    QTest::addColumn<QString>("text");

    const double nan = std::nan("");
    // An invalid QVariant in this column means that nothing is stored. A failed read gives 0 as
    // int and NaN as double.
    QTest::newRow("missing entry") << QVariant() << "L" << 0 << false << nan << false << "";
    // An empty label counts as success and gives 0, 0.0 and a null string, whatever is stored.
    QTest::newRow("empty label") << QVariant(7) << "" << 0 << true << 0.0 << true << QString();
    QTest::newRow("integer text") << QVariant("42") << "L" << 42 << true << 42.0 << true << "42";
    QTest::newRow("no number") << QVariant("x") << "L" << 0 << false << nan << false << "x";
    // Past the int range: refused, not wrapped.
    QTest::newRow("beyond int") << QVariant("5000000000") << "L" << 0 << false << 5e9 << true
                                << "5000000000";
    // Reading a double as int rounds: 1.5 becomes 2 and still counts as success.
    QTest::newRow("double") << QVariant(1.5) << "L" << 2 << true << 1.5 << true << "1.5";
}

void TestAnnotations::typedValues()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, label);
    QFETCH(int, intValue);
    QFETCH(bool, intOk);
    QFETCH(double, doubleValue);
    QFETCH(bool, doubleOk);
    QFETCH(QString, text);

    Annotations annotations;
    if (stored.isValid())
        annotations.setValue("g", "L", stored);
    else
        annotations.appendLabel("L");
    // The outputs start with values that no row expects, so a read that left its output untouched
    // would be noticed.
    int i = -1;
    double x = -1.0;
    QString s("before");
    QCOMPARE(annotations.value("g", label, i), intOk);
    QCOMPARE(i, intValue);
    QCOMPARE(annotations.value("g", label, x), doubleOk);
    // NaN does not compare equal to itself, so it needs a test of its own.
    if (std::isnan(doubleValue))
        QVERIFY(std::isnan(x));
    else
        QCOMPARE(x, doubleValue);
    // A text read succeeds in all rows, even with no entry, where it gives an empty text.
    QVERIFY(annotations.value("g", label, s));
    QCOMPARE(s, text);
    // A null and an empty QString compare equal, so the comparison above cannot tell them apart.
    if (label.isEmpty())
        QVERIFY(s.isNull());
}

void TestAnnotations::renameIdentifier()
{
    Annotations annotations;
    annotations.appendValue("a", "L", 1);
    annotations.appendValue("a", "M", 2);
    annotations.appendValue("b", "L", 1);
    annotations.appendValue("b", "M", 3);
    annotations.appendValue("c", "L", 1);
    annotations.appendValue("c", "M", 2);

    // Both have a value under "M", 2 against 3. The conflict refuses the whole rename and leaves
    // both as they were.
    QVERIFY(!annotations.renameIdentifier("a", "b"));
    QVERIFY(annotations.containsIdentifier("a"));
    QCOMPARE(annotations.value("b", "M"), QVariant(3));

    // The values of "a" and "c" agree under both labels, so the two are merged and "a" disappears.
    QVERIFY(annotations.renameIdentifier("a", "c"));
    QVERIFY(!annotations.containsIdentifier("a"));
    QVERIFY(!annotations.containsIdentifier("a", "L"));
    QCOMPARE(annotations.value("c", "M"), QVariant(2));

    Annotations partial;
    partial.appendValue("f", "L", 9);
    partial.appendLabel("M");
    QVERIFY(partial.renameIdentifier("f", "t"));
    QVERIFY(!partial.containsIdentifier("f"));
    QVERIFY(partial.containsIdentifier("t"));
    QCOMPARE(partial.value("t", "L"), QVariant(9));
    // An invalid entry where `from` had none.
    QVERIFY(partial.containsIdentifier("t", "M"));
    QVERIFY(!partial.value("t", "M").isValid());

    // Renaming an unknown identifier counts as success, as does renaming one to itself, which must
    // not remove it.
    QVERIFY(partial.renameIdentifier("unknown", "t"));
    QVERIFY(partial.renameIdentifier("t", "t"));
    QVERIFY(partial.containsIdentifier("t"));
}

void TestAnnotations::removeValue()
{
    Annotations annotations;
    annotations.appendValue("g", "L", 1);
    annotations.appendValue("g", "M", 2);
    annotations.appendValue("h", "L", 3);
    annotations.removeValue("g", "L");
    QVERIFY(annotations.containsIdentifier("g"));
    // Taking away the last value also drops the identifier. Removing "L" before did not, because
    // "M" still held a value.
    annotations.removeValue("g", "M");
    QVERIFY(!annotations.containsIdentifier("g"));
    annotations.removeValue("h", "none");
    QVERIFY(annotations.containsIdentifier("h"));
    annotations.removeIdentifier("h");
    QVERIFY(!annotations.containsIdentifier("h"));
    QVERIFY(!annotations.containsIdentifier("h", "L"));
}

void TestAnnotations::identifiersByValue()
{
    Annotations annotations;
    annotations.appendValue("a", "L", 1);
    annotations.appendValue("b", "L", 2);
    annotations.appendValue("c", "L", 1);
    QCOMPARE(annotations.identifiers("L", QVariant(1)), QSet<QString>({ "a", "c" }));
    QCOMPARE(annotations.identifiers("L", QList<QVariant>({ 2, 1 })),
             QSet<QString>({ "a", "b", "c" }));
    QVERIFY(annotations.identifiers("none", QVariant(1)).isEmpty());
    // Searching for an invalid value finds those of the given identifiers that have no entry under
    // the label, which is "z" alone. Such a search needs the candidate set, as "z" is not in the
    // table.
    QCOMPARE(annotations.identifiers(QSet<QString>({ "a", "b", "z" }), "L", QVariant()),
             QSet<QString>({ "z" }));
    QCOMPARE(annotations.values(QStringList({ "a", "z" }), "L"),
             QList<QVariant>({ 1, QVariant() }));
    QCOMPARE(annotations.values_string(QStringList({ "b", "z" }), "L"), QStringList({ "2", "" }));
    QCOMPARE(annotations.values("c", QStringList({ "L", "M" })), QList<QVariant>({ 1, QVariant() }));
}

void TestAnnotations::copiesDetach()
{
    Annotations original;
    original.appendValue("g", "L", 1);
    Annotations copy(original);
    // The copy gets a new identifier and label and also a changed value, so both kinds of write
    // are checked against the original.
    copy.appendValue("h", "M", 2);
    copy.setValue("g", "L", 5);
    QCOMPARE(original.labels(), QStringList({ "L" }));
    QVERIFY(!original.containsIdentifier("h"));
    QCOMPARE(original.value("g", "L"), QVariant(1));
    QCOMPARE(copy.value("g", "L"), QVariant(5));
    Annotations assigned;
    assigned = copy;
    QCOMPARE(assigned.labels(), QStringList({ "L", "M" }));
}

void TestAnnotations::tupleValues()
{
    Annotations annotations;
    // The numbers are stored as text and converted when the tuple is read.
    annotations.setValue("g", "group", "a");
    annotations.setValue("g", "score", "1.5");
    annotations.setValue("g", "rank", "3");
    annotations.setValue("h", "group", "b");
    annotations.setValue("h", "score", "x");
    annotations.setValue("h", "rank", "4");

    std::tuple<QString, double, int> out;
    // An empty set of allowed values does not filter, so only the score is restricted here.
    QVERIFY(annotations.values("g", "group", QSet<QString>(), "score", QSet<double>({ 1.5 }),
                               "rank", QSet<int>(), out));
    QCOMPARE(out, std::make_tuple(QString("a"), 1.5, 3));
    // An allowed double set matches exact values only.
    QVERIFY(!annotations.values("g", "group", QSet<QString>(), "score", QSet<double>({ 1.50001 }),
                                "rank", QSet<int>(), out));
    QCOMPARE(std::get<1>(out), 1.5);
    // A text that is no number fails, and the tuple still receives every value read.
    QVERIFY(!annotations.values("h", "group", QSet<QString>(), "score", QSet<double>(), "rank",
                                QSet<int>(), out));
    QCOMPARE(std::get<0>(out), QString("b"));
    QVERIFY(std::isnan(std::get<1>(out)));
    QCOMPARE(std::get<2>(out), 4);
    // An empty label reads 0.0 and filters nothing.
    QVERIFY(annotations.values("h", "group", QSet<QString>({ "b" }), "", QSet<double>({ 7.0 }),
                               "rank", QSet<int>({ 4 }), out));
    QCOMPARE(std::get<1>(out), 0.0);
    // The group of "h" is "b", so the filter alone makes this fail, although each value can be
    // read.
    QVERIFY(!annotations.values("h", "group", QSet<QString>({ "a" }), "", QSet<double>(), "rank",
                                QSet<int>(), out));

    std::tuple<QString, QString, QString, QString> texts;
    QVERIFY(annotations.values("h", "group", QSet<QString>(), "score", QSet<QString>({ "x" }),
                               "rank", QSet<QString>(), "", QSet<QString>(), texts));
    QCOMPARE(texts, std::make_tuple(QString("b"), QString("x"), QString("4"), QString()));
}

void TestAnnotations::textValuesAppend()
{
    Annotations annotations;
    annotations.setValue("a", "L", 1);
    QList<QString> out({ "kept" });
    // Results are appended, one per identifier whether it is known or not: three follow "kept",
    // which makes four.
    QVERIFY(annotations.values<QString>(QStringList({ "a", "b", "c" }), "", out));
    QCOMPARE(out.size(), 4);
    QCOMPARE(out.first(), QString("kept"));
    QVERIFY(annotations.values<QString>(QStringList({ "a", "b" }), "L", out));
    // Skips those four. "a" gives its 1 as text and "b", which has no entry, gives an empty text,
    // so positions keep matching the identifiers.
    QCOMPARE(out.mid(4), QList<QString>({ "1", "" }));
}

// No application object is created, so the tests here must not need an event loop.
QTEST_APPLESS_MAIN(TestAnnotations)
#include "tst_annotations.moc"
