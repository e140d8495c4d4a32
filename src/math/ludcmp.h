#ifndef LUDCMP_H
#define LUDCMP_H

#include <QString>
#include <QVector>

// LU decomposition with scaled partial pivoting of a square matrix, kept by
// reference for the iterative improvement; the caller keeps it alive and
// unchanged. Failures set success to false and leave their text in message.
// A singular matrix is recorded when it is decomposed: its solves then fail
// and write nothing.
class LUdcmp
{
public:
    explicit LUdcmp(QVector<QVector<double>> &a);

    void solve(QVector<double> &b, QVector<double> &x);
    void solve(QVector<QVector<double>> &b, QVector<QVector<double>> &x);
    void inverse(QVector<QVector<double>> &ainv);
    double det();
    void mprove(QVector<double> &b, QVector<double> &x);

    int order;
    QVector<QVector<double>> factors;
    QVector<int> permutation;
    double sign;
    QVector<QVector<double>> &source;
    QString message;
    bool success;
    bool singular;

private:
    void substitute(double *x) const;
    bool checkSolvable(bool sizesMatch);
};

#endif // LUDCMP_H
