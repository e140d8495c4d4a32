#ifndef NOTANUMBERTALLY_H
#define NOTANUMBERTALLY_H

#include <QString>
#include <QVector>

#include <array>

// Counts the results of a command that came out as not a number, by the reason found in their
// values, so that the command can say so in one warning line; its tables keep the NaN.
class NotANumberTally
{
public:
    enum Reason { ValuesNotFinite, TooFewValues, ZeroVariance, AllWeightsZero, OtherReason };

    void add(Reason reason, qint64 count = 1);
    void add(const NotANumberTally &other);
    qint64 count() const;

    // "the <what> is not a number for <count> of <total> <units> (<reason>: <n>, ...)", the
    // reasons in the order of the enumeration and only those found; empty when nothing was.
    QString warning(const QString &what, qint64 total, const QString &units) const;

    // Why a test of values grouped by sample codes (from 0 to numberOfSamples - 1) gave NaN:
    // a value that is NaN or infinite, a sample with fewer values than the test needs, or a
    // sample of at least two values that are all the same.
    static Reason ofSamples(const QVector<double> &values, const QVector<unsigned int> &codes,
        int numberOfSamples, int minimumPerSample);
    // Why a test of the pairs (x[i], y[i]) gave NaN, with the pairs that the test drops (those
    // with a NaN, those with an infinite value) left out first.
    static Reason ofPairs(const QVector<double> &x, const QVector<double> &y, bool dropsNaN,
        bool dropsInfinite, int minimumPairs);

private:
    std::array<qint64, OtherReason + 1> d_counts {};
};

#endif // NOTANUMBERTALLY_H
