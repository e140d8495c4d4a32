#ifndef TRAPZD_H
#define TRAPZD_H

// Successive refinements of the extended trapezoid rule over [a, b]. Each call
// of next() evaluates only the new midpoints, so after N calls the integrand has
// been called 2^(N-1) + 1 times. The integrand is any copyable callable taking
// a const double reference; it is a template parameter so that every evaluation
// is a direct call.
template <typename Function> class Trapzd
{
public:
    Trapzd(const Function &function, const double &lower, const double &upper)
        : func(function)
        , a(lower)
        , b(upper)
        , n(0)
        , s(0.0)
    {
    }

    double next()
    {
        ++n;
        if (n == 1) {
            // f(a) before f(b): a counting or stateful integrand sees them in this order.
            const double fa = func(a);
            const double fb = func(b);
            s = (fa + fb) * (0.5 * (b - a));
        } else {
            const int it = 1 << (n - 2);
            const double tnm = it;
            const double del = (b - a) / tnm;
            double x = a + 0.5 * del;
            double sum = 0.0;
            for (int j = 0; j < it; ++j) {
                sum += func(x);
                x += del;
            }
            s = ((b - a) * sum / tnm + s) * 0.5;
        }
        return s;
    }

    Function func;
    double a;
    double b;
    int n;
    double s;
};

#endif // TRAPZD_H
