// The JSON data grid of 20 000 items x 100 double variables, commit included, against the same
// bytes from a contiguous std::vector<double> through std::ofstream and snprintf("%g").
#include "benchratioreporter.h"
#include "dataset.h"
#include "exporttojsonfileworkerclass.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int numberOfItems = 20000;
constexpr int numberOfVariables = 100;

// Holds the same numbers twice, in the dataset for the export and in a flat vector for the
// reference, so that both benchmarks format equal values.
struct Workload
{
    QSharedPointer<BaseDataset> dataset { new Dataset<double>() };
    std::vector<double> values; // item by item
    std::vector<std::string> variableLabels;

    Workload()
    {
        QRandomGenerator generator(42);
        QStringList variables;
        for (int v = 0; v < numberOfVariables; ++v) {
            variables << QStringLiteral("sample_%1").arg(v);
            variableLabels.push_back(variables.last().toStdString());
        }
        // The 100 column identifiers have to be there before the rows, which bring 100 values
        // each.
        dataset->header(BaseMatrix::column).append(variables);
        values.resize(size_t(numberOfItems) * numberOfVariables);
        for (int i = 0; i < numberOfItems; ++i) {
            QVector<double> row(numberOfVariables);
            // One draw is stored in both places, which keeps the two copies equal. Item 3,
            // variable 7 lands at 3 x 100 + 7 = 307. The values lie from -500 up to, but not
            // including, 500.
            for (int v = 0; v < numberOfVariables; ++v)
                row[v] = values[size_t(i) * numberOfVariables + v]
                    = generator.generateDouble() * 1000.0 - 500.0;
            dataset->appendVector<double>(QStringLiteral("probe_%1").arg(i), row, BaseMatrix::row);
        }
    }
};

const Workload &workload()
{
    // Built on the first call and shared afterwards. main makes that call before the benchmarks
    // start, so that no measurement includes the building.
    static const Workload instance;
    return instance;
}

void BM_jsonExport_dataGrid(benchmark::State &state)
{
    const Workload &w = workload();
    QTemporaryDir dir;
    ExportToJSONFileWorkerClass::Parameters parameters;
    parameters.dataset = w.dataset;
    parameters.exportDirectory = dir.path();
    parameters.exportFormat = QStringLiteral("json for JEasyUI DataGrid");
    // The orientation goes with the selections below: variables come from the columns, items from
    // the rows.
    parameters.orientation = BaseMatrix::column;
    parameters.variables = w.dataset->header(BaseMatrix::column).identifiersAndIndexes(false);
    parameters.items = w.dataset->header(BaseMatrix::row).identifiersAndIndexes(false);
    for (auto _ : state) {
        // Creating and destroying the worker is part of each timed iteration. doWork is called
        // directly, so the export starts in this thread.
        ExportToJSONFileWorkerClass worker(nullptr, &parameters);
        worker.doWork();
    }
    // A missing file has size 0 and fails the test, as does one with less than a byte per item.
    // The contents are not compared.
    if (QFile(dir.filePath(QStringLiteral("JEasyUIDataGrid.json"))).size() < numberOfItems)
        state.SkipWithError("no grid written");
}

void BM_reference_ofstream_snprintf(benchmark::State &state)
{
    const Workload &w = workload();
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("reference.json")).toStdString();
    // The quoted keys are joined once outside the timing, such as "sample_0": with its quotes and
    // colon, leaving the loop to copy them.
    std::vector<std::string> keys;
    for (const std::string &label : w.variableLabels)
        keys.push_back('"' + label + "\":");
    for (auto _ : state) {
        std::ofstream out(path, std::ios::trunc);
        out << "{\"rows\": [\n";
        char buffer[64];
        for (int i = 0; i < numberOfItems; ++i) {
            // The separator goes before each item except the first, so that no comma follows the
            // last one; the variables below do the same.
            if (i > 0)
                out << ",\n";
            out << "\t{";
            for (int v = 0; v < numberOfVariables; ++v) {
                if (v > 0)
                    out << ',';
                out << keys[v];
                // With %g a value has six significant digits, as in -499.999, so the text fits the
                // buffer easily and the returned length is the number of bytes to write.
                const int length = std::snprintf(
                    buffer, sizeof buffer, "%g", w.values[size_t(i) * numberOfVariables + v]);
                out.write(buffer, length);
            }
            out << '}';
        }
        out << "\n]}";
        // Closing inside the loop puts the final flush of the stream into the measured time.
        out.close();
    }
}

} // namespace

// No iteration count is fixed here, so the names carry no suffix and the reporter's pair in main
// uses them as they stand.
BENCHMARK(BM_reference_ofstream_snprintf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_jsonExport_dataGrid)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    // Builds the shared data now, so that the benchmark that happens to run first does not pay for
    // it.
    workload();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    BenchRatioReporter reporter(std::vector<std::pair<std::string, std::string>> {
        { "BM_jsonExport_dataGrid", "BM_reference_ofstream_snprintf" } });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
