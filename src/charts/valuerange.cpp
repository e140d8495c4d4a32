/*
 * Gathers the bounds of a set of numbers and hands them to a chart axis, widening a range without
 * extent so that the axis can show it.
 */
#include "valuerange.h"

#include <QtCharts/QValueAxis>

#include <cmath>

void ValueRange::include(double value)
{
    if (!std::isfinite(value))
        return;
    // Two separate tests, since the first value has to set both bounds.
    if (value < d_minimum)
        d_minimum = value;
    if (value > d_maximum)
        d_maximum = value;
}

bool ValueRange::isEmpty() const
{
    // The bounds start crossed, and one included value uncrosses them.
    return d_minimum > d_maximum;
}

double ValueRange::minimum() const
{
    return d_minimum;
}

double ValueRange::maximum() const
{
    return d_maximum;
}

void ValueRange::applyTo(QtCharts::QValueAxis *axis) const
{
    if (isEmpty()) {
        axis->setRange(0.0, 1.0);
    } else if (d_minimum == d_maximum) {
        const double margin = d_minimum == 0.0 ? 1.0 : 0.1 * std::fabs(d_minimum);
        axis->setRange(d_minimum - margin, d_maximum + margin);
    } else {
        axis->setRange(d_minimum, d_maximum);
    }
}
