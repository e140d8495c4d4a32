#include "samplegrouping.h"

#include <QtTest>

#include <random>

using Values = QVector<double>;
using Codes = QVector<unsigned int>;
using Groups = QVector<QVector<double>>;

Q_DECLARE_METATYPE(Codes)

namespace {

// The stable split by sample number, one value at a time.
Groups splitByHand(const Values &values, const Codes &codes, int numberOfGroups)
{
    Groups groups(numberOfGroups);
    for (int i = 0; i < std::min(values.size(), codes.size()); ++i)
        if (codes.at(i) < static_cast<unsigned int>(numberOfGroups))
            groups[static_cast<int>(codes.at(i))].append(values.at(i));
    return groups;
}

Values numbered(int n)
{
    Values values(n);
    for (int i = 0; i < n; ++i)
        values[i] = 10.0 + i;
    return values;
}

} // namespace

class TestSampleGrouping : public QObject
{
    Q_OBJECT

private slots:
    void group_data();
    void group();
    void twoGroupsFollowChangedNumbers();
};

void TestSampleGrouping::group_data()
{
    QTest::addColumn<Values>("values");
    QTest::addColumn<Codes>("codes");
    QTest::addColumn<int>("numberOfGroups");
    QTest::newRow("two groups") << numbered(6) << Codes { 1, 0, 0, 1, 1, 0 } << 2;
    QTest::newRow("all in group 1") << numbered(3) << Codes { 1, 1, 1 } << 2;
    QTest::newRow("numbers without a group") << numbered(6) << Codes { 2, 0, 7, 1, 0, 2 } << 2;
    QTest::newRow("more numbers than values") << numbered(3) << Codes { 0, 1, 1, 0, 0 } << 2;
    QTest::newRow("more values than numbers") << numbered(5) << Codes { 1, 0 } << 2;
    QTest::newRow("no values") << Values() << Codes { 0, 1 } << 2;
    QTest::newRow("three groups") << numbered(7) << Codes { 2, 0, 1, 2, 5, 0, 1 } << 3;
}

void TestSampleGrouping::group()
{
    QFETCH(Values, values);
    QFETCH(Codes, codes);
    QFETCH(int, numberOfGroups);

    // Groups that held other values before, as a test's groups do between rounds.
    Groups groups { { 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0 }, { -1.0 }, { 9.0 } };
    SampleGrouping::group(values, codes, numberOfGroups, groups);
    QCOMPARE(groups, splitByHand(values, codes, numberOfGroups));
}

// Rounds relabel the same vector in place: a grouping by numbers of the same length but other
// content, in turn with the earlier numbers, must follow every change.
void TestSampleGrouping::twoGroupsFollowChangedNumbers()
{
    const Values values = numbered(40);
    Codes live(40);
    for (int i = 0; i < 40; ++i)
        live[i] = static_cast<unsigned int>(i % 2);
    const Codes first = live;
    std::mt19937 engine(9);
    Groups groups;
    for (int round = 0; round < 30; ++round) {
        for (const Codes *codes : { static_cast<const Codes *>(&live), &first }) {
            SampleGrouping::group(values, *codes, 2, groups);
            QCOMPARE(groups, splitByHand(values, *codes, 2));
        }
        std::shuffle(live.begin(), live.end(), engine);
        // One swap of neighbouring different numbers: the smallest change there is.
        for (int i = 0; i + 1 < 40; ++i)
            if (live[i] != live[i + 1]) {
                std::swap(live[i], live[i + 1]);
                SampleGrouping::group(values, live, 2, groups);
                QCOMPARE(groups, splitByHand(values, live, 2));
                break;
            }
    }
}

QTEST_GUILESS_MAIN(TestSampleGrouping)
#include "tst_samplegrouping.moc"
