#ifndef LAPACK_H
#define LAPACK_H

// The reference LAPACK entry points the numerical library calls. gfortran appends one hidden
// length argument per character argument; leaving them out corrupts the stack with current
// compilers. INTEGER is 32 bits.

#include <cstddef>

extern "C" {

void dgesdd_(const char *jobz, const int *m, const int *n, double *a, const int *lda, double *s,
             double *u, const int *ldu, double *vt, const int *ldvt, double *work,
             const int *lwork, int *iwork, int *info, std::size_t jobz_len);

void dstegr_(const char *jobz, const char *range, const int *n, double *d, double *e,
             const double *vl, const double *vu, const int *il, const int *iu,
             const double *abstol, int *m, double *w, double *z, const int *ldz, int *isuppz,
             double *work, const int *lwork, int *iwork, const int *liwork, int *info,
             std::size_t jobz_len, std::size_t range_len);

void dsyevr_(const char *jobz, const char *range, const char *uplo, const int *n, double *a,
             const int *lda, const double *vl, const double *vu, const int *il, const int *iu,
             const double *abstol, int *m, double *w, double *z, const int *ldz, int *isuppz,
             double *work, const int *lwork, int *iwork, const int *liwork, int *info,
             std::size_t jobz_len, std::size_t range_len, std::size_t uplo_len);

void dgeqrf_(const int *m, const int *n, double *a, const int *lda, double *tau, double *work,
             const int *lwork, int *info);

void dlarft_(const char *direct, const char *storev, const int *n, const int *k, const double *v,
             const int *ldv, const double *tau, double *t, const int *ldt, std::size_t direct_len,
             std::size_t storev_len);

// The steps of dgeqrf, for a QR that looks at Stop between its panels.
void dgeqr2_(
    const int *m, const int *n, double *a, const int *lda, double *tau, double *work, int *info);

void dlarfb_(const char *side, const char *trans, const char *direct, const char *storev,
    const int *m, const int *n, const int *k, const double *v, const int *ldv, const double *t,
    const int *ldt, double *c, const int *ldc, double *work, const int *ldwork,
    std::size_t side_len, std::size_t trans_len, std::size_t direct_len, std::size_t storev_len);

int ilaenv_(const int *ispec, const char *name, const char *opts, const int *n1, const int *n2,
    const int *n3, const int *n4, std::size_t name_len, std::size_t opts_len);
}

#endif // LAPACK_H
