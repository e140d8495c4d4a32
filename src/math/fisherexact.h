#ifndef FISHEREXACT_H
#define FISHEREXACT_H

#include <QVector>

// Fisher's exact test for a table of r rows and 2 columns, by enumerating every
// table with the same margins. Binomial coefficients come from interleaved ratio
// products, never from factorials.
namespace FisherExact {

// Two-sided p-value for the column-1 and column-2 counts of each row. Writes the
// observed numerator and the denominator, tab-separated, as one line to stdout.
double FisherExact(const QVector<unsigned int> &column1, const QVector<unsigned int> &column2);

double getPartialSumm(QVector<unsigned int> &counts, QVector<unsigned int> &margins, int rows);
double getDenominator(int a, int b);
void getNumerator(double &p, QVector<unsigned int> &counts, int sum, QVector<unsigned int> &margins,
    double observed, int depth, int rows, double denominator);

// Descending order of two unsigned ints, as a qsort() callback.
int desc(const void *a, const void *b);

} // namespace FisherExact

#endif // FISHEREXACT_H
