/*
 * Checks the parameters of the Descriptives command, logs them, and prepares the item subsets
 * before the calculation proper. doWork() runs in the worker's thread and ends that thread's event
 * loop when it is done or when the check fails. The matrix's element type is known only at run
 * time, so the last step picks the matching instance of _doWork(), which calculates and outputs
 * the tables.
 */
#include "calculatedescriptivesworkerclass.h"

#include "convertfunctions.h"
#include "elementtypedispatch.h"
#include "logtext.h"

#include <QDir>
#include <QMetaType>
#include <QSet>
#include <QThread>

namespace {
// The error line for the first of indexes outside 0 … count − 1, or a null string.
QString indexOutsideError(const QList<int> &indexes, int count, const QString &kind)
{
    // With the indexes 0 and 5, a count of 5 and the kind "variable", the answer is "variable
    // index 5 is not in the dataset".
    for (const int index : indexes)
        if (index < 0 || index >= count)
            return kind + QStringLiteral(" index ") + QString::number(index)
                + QStringLiteral(" is not in the dataset");
    return QString();
}
} // namespace

// The pointer must be non-null and point to a Parameters struct, since the static_cast checks
// neither.
CalculateDescriptivesWorkerClass::CalculateDescriptivesWorkerClass(
    QObject *parent, void *parameters)
    : BaseWorkerClass(parent)
    , d_parameters(*static_cast<Parameters *>(parameters))
{
}

CalculateDescriptivesWorkerClass::~CalculateDescriptivesWorkerClass() = default;

// Logs only the first error found. The dataset is tested for null in the chain, so the index
// checks that follow can dereference it.
bool CalculateDescriptivesWorkerClass::checkInputParameters()
{
    const Parameters &p = d_parameters;
    QString error;
    if (!p.exportDirectory.isEmpty() && !QDir(p.exportDirectory).exists())
        error = QStringLiteral("no valid export directory : ")
            + LogText::quotedPath(p.exportDirectory);
    else if (p.selectedVariableIdentifiersAndIndexes.first.isEmpty())
        error = QStringLiteral("no variables selected");
    else if (p.selectedItemIdentifiersAndIndexes.first.isEmpty())
        error = QStringLiteral("no items selected");
    else if (!p.baseDataset)
        error = QStringLiteral("no dataset selected");
    // The functions read the matrix and the annotations at these indexes unchecked.
    if (error.isEmpty()) {
        const BaseDataset &dataset = *p.baseDataset;
        // An index must exist in the matrix and in the header alike, so the smaller count is the
        // limit: with 100 rows in the matrix and 98 in the header, index 98 is refused.
        const auto count = [&dataset](BaseMatrix::Orientation orientation) {
            return qMin(
                dataset.baseMatrix()->count(orientation), dataset.header(orientation).count(false));
        };
        error = indexOutsideError(p.selectedVariableIdentifiersAndIndexes.second,
            count(p.orientation), QStringLiteral("variable"));
        if (error.isNull())
            error = indexOutsideError(p.selectedItemIdentifiersAndIndexes.second,
                count(BaseMatrix::switchOrientation(p.orientation)), QStringLiteral("item"));
    }
    if (error.isEmpty())
        return true;
    emit appendLogItem(LogListModel::Error, error);
    return false;
}

// The order of the steps matters: nothing reads the dataset before the check has passed, and the
// subset identifiers and their item indexes must be complete before _doWork() starts.
void CalculateDescriptivesWorkerClass::doWork()
{
    emit processStarted(QStringLiteral("calculate descriptives"));
    if (!checkInputParameters()) {
        QThread::currentThread()->quit();
        return;
    }

    Parameters &p = d_parameters;
    // A Result is announced only when no export directory is given, and before any table is
    // output.
    if (p.exportDirectory.isEmpty())
        announceResult(new Result(nullptr, QStringLiteral("Calculate descriptives")));

    const auto parameter
        = [this](const QString &text) { emit appendLogItem(LogListModel::Parameter, text); };
    parameter(QStringLiteral("dataset: ") + LogText::quoted(p.baseDataset->name()));
    parameter(QStringLiteral("orientation: ") + BaseMatrix::orientationToString(p.orientation));
    parameter(QStringLiteral("number of variables selected: ")
        + QString::number(p.selectedVariableIdentifiersAndIndexes.first.count()));
    parameter(QStringLiteral("number of items selected: ")
        + QString::number(p.selectedItemIdentifiersAndIndexes.first.count()));
    if (!p.annotationLabelDefiningItemSubsets.isEmpty()) {
        parameter(QStringLiteral("annotation label defining item subsets: ")
            + LogText::quoted(p.annotationLabelDefiningItemSubsets));
        parameter(QStringLiteral("item subset identifiers: ")
            + ConvertFunctions::toString(p.itemSubsetIdentifiers));
    } else {
        // One null identifier makes the loop over the subsets in _doWork() run once. It must be in
        // the list before the item indexes are looked up below, as the set of wanted identifiers
        // is built from that list.
        p.itemSubsetIdentifiers.append(QString());
    }
    parameter(QStringLiteral("descriptive selected: ")
        + ConvertFunctions::toString(p.selectedDescriptives));
    if (!p.selectedValues.isEmpty())
        parameter(
            QStringLiteral("values selected: ") + ConvertFunctions::toString(p.selectedValues));
    if (!p.annotationLabelsDefiningAnnotationValuesForVariables.isEmpty())
        parameter(
            QStringLiteral("annotation labels defining annotation values for selected variables = ")
            + ConvertFunctions::toString(p.annotationLabelsDefiningAnnotationValuesForVariables));
    if (!p.exportDirectory.isEmpty())
        parameter(QStringLiteral("export directory: ") + LogText::quotedPath(p.exportDirectory));

    emit startProgress(0, QStringLiteral("Collecting data"), 0.0, 0.0);
    const BaseDataset &dataset = *p.baseDataset;
    // Items lie along the orientation opposite to that of the variables, hence the switch. Only
    // the selected items are passed, so an item left out in the dialog enters no subset.
    d_itemSubsetIdentifierToItemIndexes = dataset.annotationValueToIndexes<QString>(
        p.selectedItemIdentifiersAndIndexes.second, p.annotationLabelDefiningItemSubsets,
        QSet<QString>(p.itemSubsetIdentifiers.cbegin(), p.itemSubsetIdentifiers.cend()),
        BaseMatrix::switchOrientation(p.orientation));
    emit stopProgress(0);

    // The tag carries the element type as its nested type. The body of _doWork() is not visible
    // here, so each type dispatched to needs an instance in a source file that includes the
    // engine, or linking fails.
    dispatchOnElementType(dataset.baseMatrix()->metaTypeIdentifier(),
        [this](auto tag) { _doWork<typename decltype(tag)::type>(); });
    // Ends the event loop of the worker's thread, which would otherwise go on waiting after the
    // work is done.
    QThread::currentThread()->quit();
}
