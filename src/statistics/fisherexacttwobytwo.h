#ifndef FISHEREXACTTWOBYTWO_H
#define FISHEREXACTTWOBYTWO_H

// The two-sided Fisher's exact test of a 2x2 table of counts.
namespace FisherExactTwoByTwo {

// The sum of the hypergeometric probabilities of the tables with the margins of
// [[a, b], [c, d]] that are no more probable than the observed one (within a relative 1e-7, so
// that tables exactly as probable count whatever their rounding). Not floored: a sum below the
// smallest double comes out 0.
double twoSidedPValue(unsigned int a, unsigned int b, unsigned int c, unsigned int d);

} // namespace FisherExactTwoByTwo

#endif // FISHEREXACTTWOBYTWO_H
