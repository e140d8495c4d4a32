#ifndef GENOMICCATEGORYAXIS_H
#define GENOMICCATEGORYAXIS_H

#include <QString>
#include <QVector>

#include <functional>

namespace QtCharts {
class QCategoryAxis;
}

namespace GenomicCategoryAxis {

// 1 to 22 by number, 23 "X", 24 "Y"; anything else by number as well.
QString chromosomeLabel(int chromosome);

// The shaded chromosome axis of the genomic charts over [minimum, maximum], widened like a value
// axis when the two are equal. chromosomes holds
// the chromosome of every item in genomic order; a category ends at endValue(f), f being the
// first item of the next chromosome, and the last one at endValue of the last item. Items are
// compared up to the second-to-last pair only, so a chromosome that starts at the last item
// shares the category of the one before, unless labelLastItem is set: the last pair is then
// compared too, and a chromosome that starts at the last item gets a category of its own that
// ends at endValue(n) for n items, the axis reaching that far. An axis whose last category ends
// at its maximum reaches a billionth of its range further, so that the last label is shown.
QtCharts::QCategoryAxis *create(double minimum, double maximum, const QVector<int> &chromosomes,
    const std::function<double(int)> &endValue, bool labelLastItem = false);

} // namespace GenomicCategoryAxis

#endif // GENOMICCATEGORYAXIS_H
