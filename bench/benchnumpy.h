#ifndef BENCHNUMPY_H
#define BENCHNUMPY_H

// NumPy as a reference measured in the same run: the matrices are written to files, and a
// Python script given their paths (sys.argv[1], ...) prints its own best time in seconds. The
// first interpreter on the path may be another one than the system's, which has python3-numpy.

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>

#include <initializer_list>

// The seconds the script printed, with NumPy's BLAS at that many threads; negative when no
// interpreter with NumPy ran it.
inline double numpySeconds(const QString &script,
    std::initializer_list<const QVector<QVector<double>> *> matrices, int threads)
{
    QTemporaryDir dir;
    QStringList paths;
    for (const QVector<QVector<double>> *matrix : matrices) {
        const QString path = dir.filePath(QStringLiteral("m%1.f64").arg(paths.size()));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return -1.0;
        for (const QVector<double> &row : *matrix)
            file.write(reinterpret_cast<const char *>(row.constData()),
                qint64(sizeof(double)) * row.size());
        paths << path;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : { "OPENBLAS_NUM_THREADS", "OMP_NUM_THREADS", "MKL_NUM_THREADS" })
        environment.insert(QLatin1String(name), QString::number(threads));
    for (const QString &interpreter :
        { QStringLiteral("python3"), QStringLiteral("/usr/bin/python3") }) {
        QProcess python;
        python.setProcessEnvironment(environment);
        python.start(interpreter, QStringList { QStringLiteral("-c"), script } + paths);
        if (!python.waitForFinished(600000) || python.exitCode() != 0)
            continue;
        bool ok = false;
        const double seconds = python.readAllStandardOutput().trimmed().toDouble(&ok);
        if (ok)
            return seconds;
    }
    return -1.0;
}

#endif // BENCHNUMPY_H
