// Feeds arbitrary bytes to File > Open's probe and then, as a file, to the open worker it picks:
// the project or the dataset reader.

#include "fuzzoutcome.h"

#include "basedataset.h"
#include "basematrix.h"
#include "header.h"
#include "opendatasetworkerclass.h"
#include "openprojectworkerclass.h"
#include "project.h"
#include "recordfilereader.h"
#include "recordframe.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// Applies to a dataset opened alone and to each one in a project. Unlike the text import's check,
// it makes no exception for an empty matrix: both counts must always agree with the headers.
void checkDataset(const BaseDataset &dataset)
{
    const BaseMatrix *matrix = dataset.baseMatrix();
    // Tested first because the counts below dereference the matrix.
    if (!matrix)
        fuzzInvariantBroken("dataset announced without a matrix");
    if (matrix->count(BaseMatrix::row) != dataset.header(BaseMatrix::row).count(false)
        || matrix->count(BaseMatrix::column) != dataset.header(BaseMatrix::column).count(false))
        fuzzInvariantBroken("dataset announced with headers that disagree with its matrix");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("input"));
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    lastFuzzOutcome = FuzzOutcome::Refused;

    const QString project = RecordFrame::beginMarker(QStringLiteral("Project"));
    const QString dataset = RecordFrame::beginMarker(QStringLiteral("Dataset"));
    // The probe reads from memory, so an input with neither marker is refused without writing a
    // file.
    QBuffer probe;
    probe.setData(bytes);
    probe.open(QIODevice::ReadOnly);
    const QString marker = RecordFileReader::beginMarkerOf(probe, { project, dataset });
    if (marker.isEmpty())
        return 0;

    {
        // The scope closes and flushes the file before a worker opens it; truncation removes what
        // a longer earlier input left.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(bytes) != bytes.size())
            fuzzInvariantBroken("could not write the input file");
    }
    // The workers get the address of this string, so it is declared outside both branches and
    // outlives them.
    QString pathToFile = path;
    if (marker == project) {
        OpenProjectWorkerClass worker(nullptr, &pathToFile);
        // The project is owned here and its datasets are only borrowed for the check. A project
        // without datasets skips the loop and still counts as accepted.
        QObject::connect(&worker, &BaseWorkerClass::projectAvailable, [](Project *read) {
            const std::unique_ptr<Project> owned(read);
            for (int i = 0; i < owned->numberOfDatasets(); ++i)
                checkDataset(*owned->baseDatasetAt(i));
            lastFuzzOutcome = FuzzOutcome::Accepted;
        });
        // Runs in this thread, so the handler has finished when it returns; if no project is
        // announced, the outcome stays Refused.
        worker.doWork();
    } else {
        OpenDatasetWorkerClass worker(nullptr, &pathToFile);
        // Here the dataset itself is handed over, so the handler deletes it, whereas a project's
        // datasets are not deleted one by one.
        QObject::connect(&worker, &BaseWorkerClass::datasetAvailable, [](BaseDataset *read) {
            const std::unique_ptr<BaseDataset> owned(read);
            checkDataset(*owned);
            lastFuzzOutcome = FuzzOutcome::Accepted;
        });
        worker.doWork();
    }
    return 0;
}
