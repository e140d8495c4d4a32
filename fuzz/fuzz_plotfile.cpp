// Feeds arbitrary bytes to the plot-file opener's checked reader, which lays out and draws every
// chart it accepts once, as the opener's probe does, so that crashes and slow inputs of Qt's
// layout and drawing are found too (libFuzzer's -timeout bounds one input). A chart it accepts
// must survive its own writer and reader: the bytes written from it are accepted again and give
// the same axes and series, and writing that second chart gives the same bytes once more.

#include "fuzzoutcome.h"

#include "chartrecords.h"
#include "openplotfromfile.h"

#include <QApplication>
#include <QBuffer>
#include <QtCharts/QAbstractAxis>
#include <QtCharts/QAbstractSeries>
#include <QtCharts/QChart>

#include <memory>

namespace {

// Charts are graphics widgets and need a QApplication, not the QCoreApplication that the shared
// initialisation makes when none exists yet; made before it runs and never destroyed, as there.
struct ChartApplication
{
    ChartApplication()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_plotfile";
        static char *argv[] = { name, nullptr };
        new QApplication(argc, argv);
    }
} chartApplication;

// Opened, as the opener reads a file: with its checks, and shown once.
std::unique_ptr<QtCharts::QChart> readChart(const QByteArray &bytes, bool opened = false)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    auto chart = std::make_unique<QtCharts::QChart>();
    QString refusal;
    const bool read = opened ? OpenPlotFromFile::readChecked(buffer, *chart, &refusal)
                             : PlotFile::read(buffer, *chart);
    if (!read)
        return nullptr;
    return chart;
}

QList<int> typesOf(const QtCharts::QChart &chart)
{
    QList<int> types;
    for (const QtCharts::QAbstractAxis *axis : chart.axes())
        types.append(axis->type());
    types.append(-1);
    for (const QtCharts::QAbstractSeries *series : chart.series())
        types.append(series->type());
    return types;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    lastFuzzOutcome = FuzzOutcome::Refused;
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const std::unique_ptr<QtCharts::QChart> chart = readChart(bytes, true);
    if (!chart)
        return 0;
    lastFuzzOutcome = FuzzOutcome::Accepted;

    const QByteArray written = PlotFile::bytes(*chart);
    const std::unique_ptr<QtCharts::QChart> again = readChart(written);
    if (!again)
        fuzzInvariantBroken("an accepted chart is refused after its own writer");
    if (typesOf(*again) != typesOf(*chart))
        fuzzInvariantBroken("an accepted chart comes back with other axes or series");
    // The first write may settle values that Qt adjusts on reading; the second may not differ.
    const QByteArray rewritten = PlotFile::bytes(*again);
    const std::unique_ptr<QtCharts::QChart> third = readChart(rewritten);
    if (!third || PlotFile::bytes(*third) != rewritten)
        fuzzInvariantBroken("an accepted chart does not come back as it was written");
    return 0;
}
