// Feeds arbitrary text to the line reader of the text imports (every delimiter rule) and to the
// data-matrix import. The first eight bytes choose the import's settings; the rest is the file.

#include "fuzzoutcome.h"

#include "basedataset.h"
#include "basematrix.h"
#include "header.h"
#include "importdatasetfromsinglefileworkerclass.h"
#include "importlinereader.h"
#include "selectdelimiterbuildingblockwidget.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// The first settings byte picks one of these eleven names by its remainder, so byte 12 gives index
// 1, "unsigned short". Adding or reordering entries changes which type an existing input selects.
const char *const dataTypes[] = { "short", "unsigned short", "int", "unsigned int", "long long",
    "unsigned long long", "float", "double", "unsigned char", "string", "bool" };
// Holds only while Whitespace is the last delimiter type and the values run from 0 without gaps.
constexpr int numberOfDelimiterTypes = SelectDelimiterBuildingBlockWidget::Whitespace + 1;
constexpr int settingsBytes = 8;

// A small signed line or column number from a byte: -1 .. 14.
int smallNumber(uint8_t byte)
{
    // Byte 0x23 is 35, leaves remainder 3 and gives 2; a remainder of 0 gives -1.
    return int(byte % 16) - 1;
}

// Works in memory and ignores the settings bytes: each line is split under every delimiter type,
// once into strings and once into views, and the two results must match token for token.
void readEveryLine(const QByteArray &text)
{
    QBuffer buffer;
    buffer.setData(text);
    buffer.open(QIODevice::ReadOnly | QIODevice::Text);
    ImportLineReader reader(&buffer);
    while (!reader.atEnd()) {
        const QString line = reader.readLine();
        // Text mode already turns "\r\n" into "\n" while reading, so this also catches a lone
        // carriage return left inside a line.
        if (line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')))
            fuzzInvariantBroken("a line kept a line end");
        for (int type = 0; type < numberOfDelimiterTypes; ++type) {
            const QString delimiter
                = SelectDelimiterBuildingBlockWidget::delimiterOfType(type, QStringLiteral("x"));
            const QStringList tokens
                = ImportLineReader::splitLine(line, type, delimiter, Qt::CaseInsensitive);
            const QVector<QStringRef> views
                = ImportLineReader::splitLineIntoViews(line, type, delimiter, Qt::CaseInsensitive);
            // Compared before the tokens, because the loop below indexes the views by the number
            // of tokens. The views refer to the characters of line, which must therefore outlive
            // them.
            if (tokens.size() != views.size())
                fuzzInvariantBroken("the two splits disagree on the number of tokens");
            for (int i = 0; i < tokens.size(); ++i)
                if (tokens.at(i) != views.at(i))
                    fuzzInvariantBroken("the two splits disagree on a token");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The outcome is global and outlives a call, so it is reset before any early return.
    lastFuzzOutcome = FuzzOutcome::Refused;
    // Also keeps the length below from going negative; exactly eight bytes give an empty text.
    if (size < size_t(settingsBytes))
        return 0;
    const QByteArray text(
        reinterpret_cast<const char *>(data) + settingsBytes, int(size) - settingsBytes);
    readEveryLine(text);

    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("input.txt"));
    {
        // The scope closes the file, and so flushes it, before the import opens it by path. The
        // directory is shared by all inputs, hence the truncation.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(text) != text.size())
            fuzzInvariantBroken("could not write the input file");
    }

    ImportDatasetFromSingleFileWorkerClass::Parameters p;
    p.datasetDataType = QLatin1String(dataTypes[data[0] % (sizeof dataTypes / sizeof *dataTypes)]);
    p.pathToFile = path;
    // The whole byte enters the remainder, although bits 7 and 6 are used again below for the
    // delimiter text and the case rule.
    p.delimiterType
        = SelectDelimiterBuildingBlockWidget::DelimiterType(data[1] % numberOfDelimiterTypes);
    p.delimiter = SelectDelimiterBuildingBlockWidget::delimiterOfType(
        p.delimiterType, data[1] & 0x80 ? QStringLiteral(",") : QStringLiteral("x"));
    p.caseSensitivity = data[1] & 0x40 ? Qt::CaseInsensitive : Qt::CaseSensitive;
    p.natureOfFirstLabelInHeader = data[2] & 1;
    p.lineNumberOfHeader = smallNumber(data[2] >> 1);
    p.lineNumberOfFirstDataLine = p.lineNumberOfHeader + 1 + data[3] % 4;
    // Apart from the special value -1, the last line is never before the first.
    p.lineNumberOfLastDataLine = data[4] == 0xFF ? -1 : p.lineNumberOfFirstDataLine + data[4];
    // The three columns are chosen independently, so they may coincide, come in any order or be
    // -1.
    p.indexAndLabelOfColumnDefiningRowIdentifiers.first = smallNumber(data[5]);
    p.indexAndLabelOfColumnDefiningFirstDataColumn.first = smallNumber(data[6]);
    p.indexAndLabelOfColumnDefiningSecondDataColumn.first = smallNumber(data[7]);

    ImportDatasetFromSingleFileWorkerClass worker(nullptr, &p);
    // Connected before doWork, which runs in this thread, so the check happens during the signal.
    // The handler takes ownership of the dataset and deletes it when it returns, also freeing the
    // matrix it looks at only while owned is alive.
    QObject::connect(&worker, &BaseWorkerClass::datasetAvailable, [](BaseDataset *read) {
        const std::unique_ptr<BaseDataset> owned(read);
        const BaseMatrix *matrix = owned->baseMatrix();
        const int rows = owned->header(BaseMatrix::row).count(false);
        const int columns = owned->header(BaseMatrix::column).count(false);
        // The rule a saved dataset is read back by: a data range past the end of the file gives
        // its column identifiers and no rows, and the empty matrix then has no columns either.
        const bool consistent = matrix
            && (matrix->isEmpty() ? rows == 0
                                  : matrix->count(BaseMatrix::row) == rows
                       && matrix->count(BaseMatrix::column) == columns);
        if (!consistent)
            fuzzInvariantBroken("dataset announced with headers that disagree with its matrix");
        lastFuzzOutcome = FuzzOutcome::Accepted;
    });
    worker.doWork();
    return 0;
}
