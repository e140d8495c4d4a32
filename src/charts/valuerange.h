#ifndef VALUERANGE_H
#define VALUERANGE_H

namespace QtCharts {
class QValueAxis;
}

// The smallest and largest finite value seen. NaN and infinities leave it unchanged: an axis
// cannot show them.
class ValueRange
{
public:
    void include(double value);
    bool isEmpty() const;
    double minimum() const;
    double maximum() const;

    // Sets the range so that it shows the values: [0, 1] when there was none, and a single
    // value widened by 10 % of its size (by 1 around 0), since nice numbers turn [v, v] into
    // [0, 0].
    void applyTo(QtCharts::QValueAxis *axis) const;

private:
    double d_minimum = 1.7976931348623157e308;
    double d_maximum = -1.7976931348623157e308;
};

#endif // VALUERANGE_H
