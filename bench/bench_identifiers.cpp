// The replace pass over 50,000 row identifiers with three labels whose other values are equal
// across identifiers, so that no warning is logged: every new text the empty one (all indexes
// gather under one identifier) against every new text distinct, in the same run.
#include "benchratioreporter.h"

#include "annotations.h"
#include "dataset.h"
#include "header.h"
#include "replaceidentifiersworkerclass.h"

#include <QCoreApplication>
#include <QThread>

namespace {

const int rows = 50000;

// Builds one column and 50,000 rows that differ only in their symbol: with distinct set, probe7
// gets gene7, otherwise all rows share one text.
QSharedPointer<BaseDataset> annotatedDataset(bool distinct)
{
    QSharedPointer<BaseDataset> dataset(new Dataset<double>());
    dataset->header(BaseMatrix::column).append(QStringLiteral("c0"));
    QStringList identifiers;
    for (int r = 0; r < rows; ++r)
        identifiers.append(QStringLiteral("probe%1").arg(r));
    dataset->appendVectors(identifiers, BaseMatrix::row);
    Annotations &annotations = dataset->annotations(BaseMatrix::row);
    for (int r = 0; r < rows; ++r) {
        const QString &identifier = identifiers.at(r);
        annotations.appendValue(identifier, QStringLiteral("symbol"),
            distinct ? QStringLiteral("gene%1").arg(r) : QString(QLatin1String("")));
        annotations.appendValue(identifier, QStringLiteral("chromosome"), 7);
        annotations.appendValue(identifier, QStringLiteral("band"), QStringLiteral("q21"));
    }
    return dataset;
}

void replacePass(benchmark::State &state, bool distinct)
{
    for (auto _ : state) {
        // Building the dataset and the worker is not timed. The dataset is made anew for each
        // iteration, because the pass replaces the identifiers it would start from the next time.
        state.PauseTiming();
        ReplaceIdentifiersWorkerClass::Parameters p;
        p.baseDataset = annotatedDataset(distinct);
        p.annotationLabelDefiningNewIdentifiers = QStringLiteral("symbol");
        p.identifiersAndIndexes
            = p.baseDataset->header(BaseMatrix::row).identifiersAndIndexes(false);
        auto *worker = new ReplaceIdentifiersWorkerClass(nullptr, &p);
        int warnings = 0;
        // Without a context object the lambda runs directly in the emitting thread, which is this
        // one as doWork is called here. The worker is deleted before the captured counter goes out
        // of scope.
        QObject::connect(worker, &BaseWorkerClass::appendLogItem,
            [&warnings](LogListModel::Type type, const QString &) {
                warnings += type == LogListModel::Warning;
            });
        state.ResumeTiming();

        worker->doWork();

        state.PauseTiming();
        // Logging would add its own cost to one side of the comparison, so a pass with warnings is
        // reported as an error rather than as a time.
        if (warnings)
            state.SkipWithError("the pass logged warnings");
        // Freeing the worker and dropping the dataset stay outside the timing as well.
        delete worker;
        p.baseDataset.reset();
        state.ResumeTiming();
    }
}

void BM_ReplacePass_AllEmpty(benchmark::State &state)
{
    replacePass(state, false);
}

void BM_ReplacePass_Distinct(benchmark::State &state)
{
    replacePass(state, true);
}

} // namespace

// A fixed count becomes part of the benchmark's name as "/iterations:5". The pair of names given
// to the reporter in main has to change with it.
BENCHMARK(BM_ReplacePass_AllEmpty)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReplacePass_Distinct)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    BenchRatioReporter reporter(std::vector<std::pair<std::string, std::string>> {
        { "BM_ReplacePass_AllEmpty/iterations:5", "BM_ReplacePass_Distinct/iterations:5" } });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return 0;
}
