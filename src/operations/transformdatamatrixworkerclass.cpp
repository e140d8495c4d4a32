#include "transformdatamatrixworkerclass.h"

#include "basedataset.h"
#include "convertfunctions.h"
#include "elementtraits.h"
#include "elementtypedispatch.h"
#include "matrix.h"

#include <QMetaType>
#include <QThread>
#include <QVariant>
#include <QtConcurrent>

#include <type_traits>

namespace {

const QString progressLabel = QStringLiteral("Transforming data");

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The element read as a double; false when it does not read as a number.
template <typename T> bool readElement(const T &element, double &value)
{
    if constexpr (std::is_same<T, double>::value) {
        value = element;
        return true;
    } else {
        return ConvertFunctions::convertElement(element, value);
    }
}

// Integer types store the result only when it fits (no wrap, no undefined cast of NaN or an
// infinity) and report the miss; the others take what QVariant makes of the double.
template <typename T> bool writeElement(double value, T &element)
{
    if constexpr (std::is_same<T, double>::value) {
        element = value;
        return true;
    } else if constexpr (std::is_same<T, float>::value) {
        element = float(value);
        return true;
    } else if constexpr (ConvertFunctions::isIntegerTarget<T>()) {
        return ConvertFunctions::convertElement(value, element);
    } else {
        element = qvariant_cast<T>(QVariant(value));
        return true;
    }
}

} // namespace

TransformDataMatrixWorkerClass::TransformDataMatrixWorkerClass(QObject *parent, void *parameters)
    : BaseWorkerClass(parent)
    , d_parameters(*static_cast<Parameters *>(parameters))
{
}

TransformDataMatrixWorkerClass::~TransformDataMatrixWorkerClass() = default;

void TransformDataMatrixWorkerClass::doWork()
{
    const Parameters &p = d_parameters;
    emit processStarted(QStringLiteral("Transform data matrix"));
    if (p.transformFunctions.isEmpty()) {
        emit appendLogItem(LogListModel::Error, QStringLiteral("no transform functions defined"));
        QThread::currentThread()->quit();
        return;
    }

    emit appendLogItem(
        LogListModel::Parameter, QStringLiteral("dataset: ") + quoted(p.baseDataset->name()));
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("orientation: ") + BaseMatrix::orientationToString(p.orientation));
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("number of variables selected: ")
            + QString::number(p.variablesIdentifiersAndIndexes.second.size()));
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("number of items selected: ")
            + QString::number(p.itemsIdentifiersAndIndexes.second.size()));
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("transform sequence: ")
            + ConvertFunctions::toString(p.transformFunctionDescriptions));
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("transform number: ") + QString::number(p.transformFunctions.size()));

    const QUuid uuid = p.baseDataset->universallyUniqueIdentifier();
    const int metaTypeIdentifier = p.baseDataset->baseMatrix()->metaTypeIdentifier();
    emit matrixDataBeginChange(uuid);
    dispatchOnElementType(metaTypeIdentifier,
        [this](auto tag) { _doWork<typename decltype(tag)::type>(); });
    emit matrixDataEndChange(uuid);

    // A count rather than the tokens, which could run into millions.
    if (const qint64 failed = d_numberOfFailedConversions.load())
        emit appendLogItem(LogListModel::Warning,
            QStringLiteral("conversion error(s) to type ")
                + QString::fromLatin1(QMetaType::typeName(metaTypeIdentifier))
                + QStringLiteral(" for ") + QString::number(failed)
                + QStringLiteral(" transformed value(s), set to the default value"));

    QThread::currentThread()->quit();
}

template <typename T> void TransformDataMatrixWorkerClass::_doWork()
{
    // Unshared once here, the pool threads' pointer requests copy no storage that another
    // thread points into, and copies of the matrix taken earlier keep their values.
    static_cast<Matrix<T> *>(d_parameters.baseDataset->baseMatrix())->detach();

    QList<int> indexes = d_parameters.variablesIdentifiersAndIndexes.second;
    const QFuture<void> future
        = QtConcurrent::map(indexes, [this](int index) { processVector<T>(index); });
    monitorFutureAndWaitForFinish(future, 0, progressLabel);
}

template <typename T> void TransformDataMatrixWorkerClass::processVector(int index)
{
    const Parameters &p = d_parameters;
    auto *matrix = static_cast<Matrix<T> *>(p.baseDataset->baseMatrix());
    const QVector<T *> pointers
        = matrix->vectorOfPointers(index, p.itemsIdentifiersAndIndexes.second, p.orientation);

    QVector<double> values;
    QVector<T *> targets;
    values.reserve(pointers.size());
    targets.reserve(pointers.size());
    for (T *pointer : pointers) {
        double value;
        if (p.processOnlyValidNumbers) {
            if (!ConvertFunctions::isValidNumber(*pointer))
                continue;
            readElement(*pointer, value);
        } else if (!readElement(*pointer, value)) {
            value = 0.0;
        }
        values.append(value);
        targets.append(pointer);
    }

    for (const TransformSequenceUtils::TransformCallable &transform : p.transformFunctions)
        transform(values);

    qint64 failed = 0;
    const int size = std::min(values.size(), targets.size());
    for (int i = 0; i < size; ++i)
        if (!writeElement(values.at(i), *targets.at(i)))
            ++failed;
    if (failed)
        d_numberOfFailedConversions += failed;
}
