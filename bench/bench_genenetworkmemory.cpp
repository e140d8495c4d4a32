// Peak resident memory of one gene network permutation run (2,000 probes x 50 components,
// 500 rounds, 40 gene-set sizes) against the run's own memory estimate. A binary of its own:
// ru_maxrss is the process's high-water mark, which any other case would raise first.
#include "benchprocessstatus.h"
#include "benchworkerrun.h"
#include "creategenenetworkworkerclass.h"
#include "dataset.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

const int probes = 2000;
const int components = 50;
const int rounds = 500;
// The sets hold 10 to 49 members, one set for each size, so the number of sets and the number of
// distinct sizes are both 40.
const int numberOfSizes = 40;
const int smallestSize = 10;

// On Linux ru_maxrss is in kilobytes and never falls during the life of the process, so the
// difference of two readings is how far the peak rose between them, not what is held at the second
// one.
long peakResidentKilobytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Components as rows, probes as columns, each probe with its symbol as the match key.
QSharedPointer<BaseDataset> makeDataset()
{
    std::mt19937 engine(4711);
    std::normal_distribution<double> normal(0.0, 1.0);
    auto dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
    QStringList items;
    for (int i = 0; i < probes; ++i)
        items << QStringLiteral("p%1").arg(i);
    dataset->header(BaseMatrix::column).append(items);
    for (int c = 0; c < components; ++c) {
        QVector<double> row(probes);
        for (double &v : row)
            v = normal(engine);
        dataset->appendVector<double>(QStringLiteral("c%1").arg(c), row, BaseMatrix::row);
    }
    // The symbols g0 to g1999 are what ties a probe to the gene sets: writeGeneSets writes the
    // same names, and main passes "symbol" as the label to match on.
    Annotations &annotations = dataset->annotations(BaseMatrix::column);
    for (int i = 0; i < probes; ++i)
        annotations.appendValue(
            items.at(i), QStringLiteral("symbol"), QVariant(QStringLiteral("g%1").arg(i)));
    return dataset;
}

// One gene set per size, smallestSize .. smallestSize + numberOfSizes - 1, of distinct members.
bool writeGeneSets(const QString &path)
{
    std::mt19937 engine(99);
    QVector<int> order(probes);
    for (int i = 0; i < probes; ++i)
        order[i] = i;
    QByteArray text;
    for (int s = 0; s < numberOfSizes; ++s) {
        // A prefix of a shuffled permutation cannot hold the same index twice, which is what makes
        // the members of a set distinct. For s = 0 the line is S1, d1 and the first 10 genes of
        // the order, separated by tabs.
        std::shuffle(order.begin(), order.end(), engine);
        text += "S" + QByteArray::number(s + 1) + "\td" + QByteArray::number(s + 1);
        for (int m = 0; m < smallestSize + s; ++m)
            text += "\tg" + QByteArray::number(order.at(m));
        text += '\n';
    }
    QFile file(path);
    // A short write counts as failure too, so the caller never goes on with a truncated gene-set
    // file.
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir directory;
    const QString geneSetFile = directory.filePath(QStringLiteral("sets.txt"));
    const QString exportDirectory = directory.filePath(QStringLiteral("out"));
    // The order matters: the checks stop at the first failure, so nothing is written unless the
    // temporary directory exists.
    if (!directory.isValid() || !writeGeneSets(geneSetFile) || !QDir().mkpath(exportDirectory)) {
        std::fprintf(stderr, "could not prepare the temporary directory\n");
        return 1;
    }

    CreateGeneNetworkWorkerClass::Parameters p;
    p.d_dataset = makeDataset();
    p.d_annotationLabelsDefiningSearchableKeys = QStringList { QStringLiteral("symbol") };
    p.d_annotationLabelUsedToMatch = QStringLiteral("symbol");
    p.d_distanceMeasurementForGuiltByAssociation = QStringLiteral("Pearson");
    p.d_exportDirectory = exportDirectory;
    p.d_geneSetFiles = QStringList { geneSetFile };
    p.d_minimumSizeOfGeneSet = smallestSize;
    // The range 10 to 500 encloses every size written, 10 to 49. The estimate below relies on
    // that, as it is given all 40 sets and all 40 sizes.
    p.d_maximumSizeOfGeneSet = 500;
    p.d_numberOfPermutations = rounds;
    p.d_orientation = BaseMatrix::row;
    p.d_outputFormat = QStringLiteral("Tab-delimited");
    p.d_performPermutations = true;
    p.d_selectedItemIdentifiersAndIndexes
        = p.d_dataset->header(BaseMatrix::column).identifiersAndIndexes(false);
    p.d_selectedVariableIdentifiersAndIndexes
        = p.d_dataset->header(BaseMatrix::row).identifiersAndIndexes(false);
    p.d_testToDefineEnrichmentVector = QStringLiteral("Student T");

    const int threads = QThreadPool::globalInstance()->maxThreadCount();
    const double estimate = CreateGeneNetworkWorkerClass::estimatedMemoryUse(
        probes, components, true, rounds, numberOfSizes, numberOfSizes, threads);

    int errors = 0;
    // Read after the dataset and the parameters are made, so that the input is already in the
    // baseline and the growth is that of the run alone.
    const long before = peakResidentKilobytes();
    const double cpuBefore = processCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    auto *worker = new CreateGeneNetworkWorkerClass(nullptr, &p);
    worker->setRandomSeed(1);
    runWorkerInThread(worker, [&errors](BaseWorkerClass *w) {
        // With a direct connection the lambda runs in the thread that emits, at once, instead of
        // waiting for an event loop to deliver it. It writes to errors in main's frame, so that
        // variable has to outlive the worker's signals.
        QObject::connect(
            w, &BaseWorkerClass::appendLogItem, w,
            [&errors](LogListModel::Type type, const QString &text) {
                if (type == LogListModel::Error) {
                    ++errors;
                    std::fprintf(stderr, "error: %s\n", qPrintable(text));
                }
            },
            Qt::DirectConnection);
    });
    const double seconds = double(wall.elapsed()) / 1000.0;
    const double cpuSeconds = processCpuSeconds() - cpuBefore;
    const long after = peakResidentKilobytes();

    const double megabyte = 1024.0 * 1024.0;
    const double growth = double(after - before) * 1024.0;
    // The fixed 32 MB keeps a small estimate from giving a bound tighter than the process's own
    // overhead. An estimate of 100 MB gives 1.25 x 100 + 32 = 157 MB.
    const double bound = 1.25 * estimate + 32.0 * megabyte;
    // A run that stopped early would use little memory and pass the bound, so an output file must
    // exist as well.
    const bool written
        = QFile::exists(exportDirectory + QStringLiteral("/dataBase_1/geneSetToIndex.txt"));
    std::printf("gene network permutation run: %d probes x %d components, %d rounds, %d sizes, "
                "%d pool threads\n",
        probes, components, rounds, numberOfSizes, threads);
    std::printf(
        "  wall %.2f s, CPU %.2f s (CPU / wall %.2f)\n", seconds, cpuSeconds, cpuSeconds / seconds);
    std::printf("  ru_maxrss before %.1f MB, after %.1f MB, growth %.1f MB\n",
        double(before) / 1024.0, double(after) / 1024.0, growth / megabyte);
    std::printf("  estimate %.1f MB, bound 1.25 x estimate + 32 MB = %.1f MB\n",
        estimate / megabyte, bound / megabyte);
    std::printf("  growth / bound = %.3f: %s\n", growth / bound,
        errors == 0 && written && growth <= bound ? "within the bound" : "FAILED");
    // The exit status repeats the three conditions of the printed verdict; the two must be changed
    // together.
    return errors == 0 && written && growth <= bound ? 0 : 1;
}
