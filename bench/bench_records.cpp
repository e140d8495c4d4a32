// Writing and reading a 20000 x 500 double dataset record through a QFile, against writing and
// reading as many bytes with plain std::ofstream and std::ifstream in the same run.
#include "basedataset.h"
#include "dataset.h"

#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <vector>

namespace {

// Times writing and reading one large dataset record, with plain streams moving the same number of
// bytes as the yardstick. The benchmarks share one dataset and one temporary directory, both made
// on first use and kept until the process ends. Each calls writeRecord() itself, so each can run
// alone under a filter and takes its byte count from the real record.
constexpr int rows = 20000;
constexpr int columns = 500;

QTemporaryDir &directory()
{
    static QTemporaryDir dir;
    return dir;
}

BaseDataset &dataset()
{
    // Built once, since the library may call a benchmark function several times while it settles
    // the iteration count.
    static std::unique_ptr<BaseDataset> made = [] {
        auto d = std::make_unique<Dataset<double>>();
        QStringList identifiers;
        for (int c = 0; c < columns; ++c)
            identifiers << QString("c%1").arg(c);
        d->appendVectors(identifiers, BaseMatrix::column);
        QVector<double> values(columns);
        for (int r = 0; r < rows; ++r) {
            // Row 3, column 2 holds 3 * 0.5 + 2 = 3.5; the one buffer is overwritten for each row.
            for (int c = 0; c < columns; ++c)
                values[c] = r * 0.5 + c;
            d->appendVector<double>(QString("r%1").arg(r), values, BaseMatrix::row);
        }
        return std::unique_ptr<BaseDataset>(std::move(d));
    }();
    return *made;
}

QString recordPath()
{
    return directory().filePath("bench.dfile");
}

qint64 writeRecord()
{
    QFile file(recordPath());
    file.open(QIODevice::WriteOnly);
    QDataStream out(&file);
    out << dataset();
    // WriteOnly truncates the file, so the position is the record's full size, counting bytes
    // still in QFile's buffer. These are flushed when file is destroyed on return, within the
    // caller's timing.
    return file.pos();
}

void BM_WriteDatasetRecord(benchmark::State &state)
{
    qint64 bytes = 0;
    for (auto _ : state)
        bytes = writeRecord();
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_ReadDatasetRecord(benchmark::State &state)
{
    const qint64 bytes = writeRecord();
    for (auto _ : state) {
        QFile file(recordPath());
        file.open(QIODevice::ReadOnly);
        QDataStream in(&file);
        BaseDataset back(nullptr);
        in >> back;
        // Without this check a record that breaks off early would pass for a fast read.
        if (in.status() != QDataStream::Ok)
            state.SkipWithError("record refused");
        benchmark::DoNotOptimize(back.baseMatrix());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_WritePlainStream(benchmark::State &state)
{
    const qint64 bytes = writeRecord();
    std::vector<char> buffer(size_t(bytes), 1);
    const std::string path = directory().filePath("plain.bin").toStdString();
    for (auto _ : state) {
        // Opening and the closing flush are timed here too, as in writeRecord().
        std::ofstream out(path, std::ios::binary);
        out.write(buffer.data(), std::streamsize(buffer.size()));
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_ReadPlainStream(benchmark::State &state)
{
    const qint64 bytes = writeRecord();
    std::vector<char> buffer(size_t(bytes), 1);
    const std::string path = directory().filePath("plain.bin").toStdString();
    {
        // The inner scope closes the stream, so the whole file is flushed before the first read.
        std::ofstream out(path, std::ios::binary);
        out.write(buffer.data(), std::streamsize(buffer.size()));
    }
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        in.read(buffer.data(), std::streamsize(buffer.size()));
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

} // namespace

BENCHMARK(BM_WriteDatasetRecord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritePlainStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDatasetRecord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPlainStream)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
