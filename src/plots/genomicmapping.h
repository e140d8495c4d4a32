#ifndef GENOMICMAPPING_H
#define GENOMICMAPPING_H

#include "logtext.h"
#include "plotcommandframe.h"

#include <QSet>
#include <QString>

// Chromosomes of the genomic scatter commands are the numbers 1 .. 22, 23 for X and 24 for Y;
// names such as "X" or "chr1" are not translated.
namespace GenomicMapping {

constexpr int numberOfChromosomes = 24;

inline bool isChromosomeNumber(int chromosome)
{
    return chromosome >= 1 && chromosome <= numberOfChromosomes;
}

inline QSet<int> chromosomeNumbers()
{
    QSet<int> numbers;
    for (int chromosome = 1; chromosome <= numberOfChromosomes; ++chromosome)
        numbers.insert(chromosome);
    return numbers;
}

// The echo of the two mapping labels, quoted, empty ones too.
inline void logMappingLabels(const PlotCommandFrame &frame,
    const QString &annotationLabelDefiningChromosomeMapping,
    const QString &annotationLabelDefiningBasepairMapping)
{
    frame.logParameter(QStringLiteral("annotation label defining chromosome position: ")
        + LogText::quoted(annotationLabelDefiningChromosomeMapping));
    frame.logParameter(QStringLiteral("annotation label defining basepair position: ")
        + LogText::quoted(annotationLabelDefiningBasepairMapping));
}

} // namespace GenomicMapping

#endif // GENOMICMAPPING_H
