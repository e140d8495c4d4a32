#ifndef FISHEREXACT_H
#define FISHEREXACT_H

#include <QVector>

// Fisher's exact test for a table of r rows and 2 columns, by enumerating every
// table with the same margins. Binomial coefficients come from interleaved ratio
// products or from the ratio of neighbouring coefficients, never from factorials; the
// p-value forms its terms in long double, or as logarithms where even those would overflow.
namespace FisherExact {

// Two-sided p-value for the column-1 and column-2 counts of each row. Writes the
// observed numerator and the denominator, tab-separated, as one line to stdout.
double FisherExact(const QVector<unsigned int> &column1, const QVector<unsigned int> &column2);

double getPartialSumm(QVector<unsigned int> &counts, QVector<unsigned int> &margins, int rows);
double getDenominator(int a, int b);
// Adds to p, over every table that completes counts[0 .. depth - 1] with column-1
// total margins[0] and row totals margins[2 + i], e / denominator where its numerator
// e is at most observed (within a relative 1e-7).
void getNumerator(double &p, QVector<unsigned int> &counts, int sum, QVector<unsigned int> &margins,
    double observed, int depth, int rows, double denominator);

// Descending order of two unsigned ints, as a qsort() callback.
int desc(const void *a, const void *b);

} // namespace FisherExact

#endif // FISHEREXACT_H
