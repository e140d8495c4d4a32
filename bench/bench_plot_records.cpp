// The plot record of one scatter series of 200,000 points and a bar series of 10 sets of 1,000
// values, written to and read from a QBuffer. References in the same run: Qt's QList<QPointF> and
// QVector<double> stream operators over the same bytes, and writing the same lists with them
// (run with --benchmark_repetitions=3 for medians).
#include "benchratioreporter.h"
#include "chartrecords.h"
#include "plotrecordvalues.h"

#include <QApplication>
#include <QBuffer>
#include <QDataStream>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QScatterSeries>

#include <benchmark/benchmark.h>

#include <memory>

using namespace QtCharts;

namespace {

// A stream holds a 4-byte count and 8 bytes per double: 4 + 200,000 * 16 = 3,200,004 bytes for the
// points, and 10 * (4 + 8,000) = 80,040 for the sets.
constexpr int numberOfPoints = 200000;
constexpr int numberOfSets = 10;
constexpr int valuesPerSet = 1000;

// Built on the first call and shared from then on by the byte streams, the chart and the list
// writer, so all of them work on the same points. The reference is mutable, and a change through
// it would reach only what is built later.
QList<QPointF> &points()
{
    static QList<QPointF> made = [] {
        QList<QPointF> list;
        list.reserve(numberOfPoints);
        // x rises by 0.5 while y repeats every 977 points between 0 and 244; i = 978 gives (489,
        // 0.25).
        for (int i = 0; i < numberOfPoints; ++i)
            list.append(QPointF(i * 0.5, (i % 977) * 0.25));
        return list;
    }();
    return made;
}

QVector<QVector<double>> &setValues()
{
    static QVector<QVector<double>> made = [] {
        QVector<QVector<double>> sets(numberOfSets, QVector<double>(valuesPerSet));
        // Each set has its own thousand to start from: s = 2, v = 8 gives 2001.
        for (int s = 0; s < numberOfSets; ++s)
            for (int v = 0; v < valuesPerSet; ++v)
                sets[s][v] = s * 1000.0 + v * 0.125;
        return sets;
    }();
    return made;
}

// A chart is a graphics widget and needs the application object, so the first call has to come
// after main has made it.
QChart &chart()
{
    static std::unique_ptr<QChart> made = [] {
        auto c = std::make_unique<QChart>();
        // Raw pointers suffice here: the chart takes over each series added to it, and the bar
        // series its sets.
        auto *scatter = new QScatterSeries;
        scatter->append(points());
        c->addSeries(scatter);
        auto *bars = new QBarSeries;
        for (const QVector<double> &values : setValues()) {
            auto *set = new QBarSet(QStringLiteral("set"));
            for (double value : values)
                set->append(value);
            bars->append(set);
        }
        c->addSeries(bars);
        return c;
    }();
    return *made;
}

template <typename Write> QByteArray bytesOf(Write write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream out(&buffer);
    write(out);
    return bytes;
}

// The same bytes for both readers: a count and the points, or a count and the doubles.
const QByteArray &pointBytes()
{
    static const QByteArray bytes = bytesOf([](QDataStream &out) { out << points(); });
    return bytes;
}

// The sets follow one another with no count of sets in front, so a reader has to know numberOfSets
// and read that many times.
const QByteArray &valueBytes()
{
    static const QByteArray bytes = bytesOf([](QDataStream &out) {
        for (const QVector<double> &values : setValues())
            out << values;
    });
    return bytes;
}

// The stream is built by the caller before the loop starts, so its making is not timed. Each pass
// reads from the start through a new buffer.
template <typename Read> void readFrom(benchmark::State &state, const QByteArray &bytes, Read read)
{
    for (auto _ : state) {
        // QBuffer wants a non-const array. The copy shares its data with the original, so it costs
        // next to nothing per pass.
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        QDataStream in(&buffer);
        read(in);
        if (in.status() != QDataStream::Ok)
            state.SkipWithError("stream refused");
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_ReadPointsChecked(benchmark::State &state)
{
    readFrom(state, pointBytes(), [](QDataStream &in) {
        // A new list per pass, here and in the Qt counterpart, so both pay for growing and freeing
        // it.
        QList<QPointF> read;
        PlotRecordValues::readPoints(in, read);
        benchmark::DoNotOptimize(read.size());
    });
}

void BM_ReadPointsQt(benchmark::State &state)
{
    readFrom(state, pointBytes(), [](QDataStream &in) {
        QList<QPointF> read;
        in >> read;
        benchmark::DoNotOptimize(read.size());
    });
}

void BM_ReadValuesChecked(benchmark::State &state)
{
    readFrom(state, valueBytes(), [](QDataStream &in) {
        for (int s = 0; s < numberOfSets; ++s) {
            QVector<double> read;
            // Values arrive one at a time through the callback, whereas Qt's operator fills the
            // vector itself.
            PlotRecordValues::readValues(in, [&read](double value) { read.append(value); });
            benchmark::DoNotOptimize(read.data());
        }
    });
}

void BM_ReadValuesQt(benchmark::State &state)
{
    readFrom(state, valueBytes(), [](QDataStream &in) {
        for (int s = 0; s < numberOfSets; ++s) {
            QVector<double> read;
            in >> read;
            benchmark::DoNotOptimize(read.data());
        }
    });
}

void BM_WriteChartRecord(benchmark::State &state)
{
    // The size is known only once a record is written; the chart stays the same, so the last pass
    // stands for all.
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray written = bytesOf([](QDataStream &out) { out << chart(); });
        bytes = written.size();
        benchmark::DoNotOptimize(written.data());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_WriteListsQt(benchmark::State &state)
{
    qint64 bytes = 0;
    for (auto _ : state) {
        // The lists as they are, without taking them from the series first.
        const QByteArray written = bytesOf([](QDataStream &out) {
            out << points();
            for (const QVector<double> &values : setValues())
                out << values;
        });
        bytes = written.size();
        benchmark::DoNotOptimize(written.data());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_ReadChartRecord(benchmark::State &state)
{
    const QByteArray bytes = bytesOf([](QDataStream &out) { out << chart(); });
    readFrom(state, bytes, [](QDataStream &in) {
        // Making and destroying the empty chart is part of the measured time.
        QChart read;
        in >> read;
        benchmark::DoNotOptimize(read.series().size());
    });
}

} // namespace

BENCHMARK(BM_ReadPointsChecked)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPointsQt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadValuesChecked)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadValuesQt)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteChartRecord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteListsQt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadChartRecord)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Has to precede the application, which picks its platform plugin when constructed. A platform
    // set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Measured case first, its reference second. These are plain strings, so renaming a benchmark
    // function means changing them here too.
    BenchRatioReporter reporter({ { "BM_ReadPointsChecked", "BM_ReadPointsQt" },
        { "BM_ReadValuesChecked", "BM_ReadValuesQt" },
        { "BM_WriteChartRecord", "BM_WriteListsQt" } });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
