/*
 * Builds one new dataset out of several by matching their identifiers along the merge orientation
 * and appending each dataset's vectors of the other orientation one after another. doWork()
 * matches first, then for each dataset calls mergeVectors() and, where asked, mergeAnnotations(),
 * which needs the renamed identifiers that mergeVectors() returns. Shared across datasets are the
 * merged dataset, the display names, the identifiers seen so far and the conversion tally. The
 * worker owns the merged dataset until it is announced; a failure before that leaves it to the
 * destructor.
 */
#include "mergedatasetsworkerclass.h"

#include "annotations.h"
#include "basedataset.h"
#include "convertfunctions.h"
#include "dataset.h"
#include "elementtypedispatch.h"
#include "header.h"
#include "integerconversiontally.h"
#include "logtext.h"
#include "projectlistauxillaryfunctions.h"

#include <QThread>

#include <type_traits>

namespace {

// Annotation labels the merge itself writes: this one for each appended vector, even when
// annotation merging is off, the next one only when unique identifiers are asked for and
// annotations are merged.
const QString originalDatasetLabel = QStringLiteral("Original dataset");
const QString originatingDatasetLabel = QStringLiteral("_#_orignatingFromDataset");

QString trueOrFalse(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The names must match those in dataTypes() letter for letter. An unknown name gives null, which
// doWork() reports as an error. The caller owns the result.
BaseDataset *createDataset(const QString &type)
{
    if (type == QLatin1String("short"))
        return new Dataset<short>();
    if (type == QLatin1String("unsigned short"))
        return new Dataset<unsigned short>();
    if (type == QLatin1String("int"))
        return new Dataset<int>();
    if (type == QLatin1String("unsigned int"))
        return new Dataset<unsigned int>();
    if (type == QLatin1String("long long"))
        return new Dataset<long long>();
    if (type == QLatin1String("unsigned long long"))
        return new Dataset<unsigned long long>();
    if (type == QLatin1String("float"))
        return new Dataset<float>();
    if (type == QLatin1String("double"))
        return new Dataset<double>();
    if (type == QLatin1String("unsigned char"))
        return new Dataset<unsigned char>();
    if (type == QLatin1String("string"))
        return new Dataset<QString>();
    if (type == QLatin1String("bool"))
        return new Dataset<bool>();
    return nullptr;
}

// The source's vector read as T, by the data model's conversion rules.
template <typename T>
QVector<T> typedVector(const BaseMatrix &matrix, int index, const QList<int> &items,
    BaseMatrix::Orientation orientation)
{
    // The readers return different vector types, so the choice has to be made at compile time. The
    // last branch takes whatever is left as bool; a new element type needs its own branch before
    // it.
    if constexpr (std::is_same<T, short>::value)
        return matrix.vectorOfShort(index, items, orientation);
    else if constexpr (std::is_same<T, unsigned short>::value)
        return matrix.vectorOfUnsignedShort(index, items, orientation);
    else if constexpr (std::is_same<T, int>::value)
        return matrix.vectorOfInt(index, items, orientation);
    else if constexpr (std::is_same<T, unsigned int>::value)
        return matrix.vectorOfUnsignedInt(index, items, orientation);
    else if constexpr (std::is_same<T, long long>::value)
        return matrix.vectorOfLongLong(index, items, orientation);
    else if constexpr (std::is_same<T, unsigned long long>::value)
        return matrix.vectorOfUnsignedLongLong(index, items, orientation);
    else if constexpr (std::is_same<T, float>::value)
        return matrix.vectorOfFloat(index, items, orientation);
    else if constexpr (std::is_same<T, double>::value)
        return matrix.vectorOfDouble(index, items, orientation);
    else if constexpr (std::is_same<T, unsigned char>::value)
        return matrix.vectorOfUnsignedChar(index, items, orientation);
    else if constexpr (std::is_same<T, QString>::value)
        return matrix.vectorOfQString(index, items, orientation);
    else
        return matrix.vectorOfBool(index, items, orientation);
}

// The source's vector read as the integer type T, with what the conversion rounded and could
// not store counted in tally: the source's own elements, converted one by one.
template <typename T>
QVector<T> countedVector(const BaseMatrix &matrix, int index, const QList<int> &items,
    BaseMatrix::Orientation orientation, IntegerConversionTally &tally)
{
    QVector<T> vector;
    // The source type is known only at run time, so the dispatch calls the lambda with a tag
    // naming it. Equal types need no conversion and are read directly: short merged as short is
    // not counted, while double merged as short goes through the tally element by element.
    const bool known = dispatchOnElementType(matrix.metaTypeIdentifier(), [&](auto tag) {
        using U = typename decltype(tag)::type;
        if constexpr (std::is_same<U, T>::value || std::is_same<U, QChar>::value) {
            vector = typedVector<T>(matrix, index, items, orientation);
        } else {
            // Read in the source's own type first; after a direct read as T, the lost fractions
            // and out-of-range values could no longer be seen.
            const QVector<U> source = typedVector<U>(matrix, index, items, orientation);
            vector.resize(source.size());
            for (int i = 0; i < source.size(); ++i)
                tally.convert(source.at(i), vector[i]);
        }
    });
    // An element type the dispatch does not know is still read, but nothing is counted for it.
    if (!known)
        vector = typedVector<T>(matrix, index, items, orientation);
    return vector;
}

} // namespace

// The parameters are copied, so the caller may free its own. The merged dataset is created from
// that copy, so the class must declare d_parameters before d_mergedDataset: members are
// initialised in order of declaration.
MergeDatasetsWorkerClass::MergeDatasetsWorkerClass(QObject *parent, void *parameters)
    : BaseWorkerClass(parent)
    , d_parameters(*static_cast<Parameters *>(parameters))
    , d_mergedDataset(createDataset(d_parameters.mergedDatasetDataType))
{
}

MergeDatasetsWorkerClass::~MergeDatasetsWorkerClass()
{
    // Frees a dataset that was never announced; after a successful run the pointer is null and
    // this does nothing.
    delete d_mergedDataset;
}

// The order here is the order in the dialog's list. A type added here also needs a branch in
// createDataset() and in typedVector().
QStringList MergeDatasetsWorkerClass::dataTypes()
{
    return { QStringLiteral("short"), QStringLiteral("unsigned short"), QStringLiteral("int"),
        QStringLiteral("unsigned int"), QStringLiteral("long long"),
        QStringLiteral("unsigned long long"), QStringLiteral("float"), QStringLiteral("double"),
        QStringLiteral("unsigned char"), QStringLiteral("string"), QStringLiteral("bool") };
}

// Lends the dataset without giving up ownership. It is null for an unknown data type and again
// once doWork() has announced the result.
BaseDataset *MergeDatasetsWorkerClass::mergedDataset() const
{
    return d_mergedDataset;
}

// Meant to run once per object: the display names and seen identifiers accumulate, and a
// successful run gives the merged dataset away. Every return quits the thread first.
void MergeDatasetsWorkerClass::doWork()
{
    const Parameters &p = d_parameters;
    QThread *thread = QThread::currentThread();
    emit processStarted(QStringLiteral("Merge datasets"));
    if (p.baseDatasets.isEmpty()) {
        emit appendLogItem(LogListModel::Error, QStringLiteral("no datasets selected"));
        thread->quit();
        return;
    }
    if (!d_mergedDataset) {
        emit appendLogItem(LogListModel::Error,
            QStringLiteral("unknown merged data type: ") + p.mergedDatasetDataType);
        thread->quit();
        return;
    }

    // Position i here belongs to dataset i in the parameters; the other methods look the name up
    // by that number.
    for (const QSharedPointer<BaseDataset> &dataset : p.baseDatasets)
        d_displayNames.append(ProjectListAuxillaryFunctions::datasetDisplayName(*dataset));
    const BaseMatrix::Orientation o = p.orientation;
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("datasets to merge: ") + ConvertFunctions::toString(d_displayNames));
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("selected only status of datasets to merge: ")
            + ConvertFunctions::toString(p.selectedOnly));
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("merge orientation: ") + BaseMatrix::orientationToString(o));
    emit appendLogItem(
        LogListModel::Parameter, QStringLiteral("merged data type: ") + p.mergedDatasetDataType);
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("merged row annotations: ") + trueOrFalse(p.mergeRowAnnotations));
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("merged column annotations: ") + trueOrFalse(p.mergeColumnAnnotations));
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("create unique identifiers when there is overlap between datasets: ")
            + trueOrFalse(p.createUniqueIdentifiers));
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("create unique annotation labels when there is overlap between datasets: ")
            + trueOrFalse(p.createUniqueAnnotationLabels));

    emit startProgress(0, QStringLiteral("Matching identifiers between datasets"), 0.0, 0.0);
    bool ok = false;
    QString errorMessage;
    // Yields the identifiers to merge on and, for each dataset, a list of their indexes there.
    // With row orientation, two datasets with 3 matched rows and 4 and 5 columns, all in use, give
    // a result of 3 rows and 9 columns.
    const ProjectListAuxillaryFunctions::MatchedIdentifiersAndIndexes match
        = ProjectListAuxillaryFunctions::matchIdentifiersAndIndexesBetweenDatasets(
            p.baseDatasets, QStringList(), o, p.selectedOnly, QStringList(), ok, errorMessage);
    if (!ok) {
        emit stopProgress(0);
        emit appendLogItem(LogListModel::Error, errorMessage);
        thread->quit();
        return;
    }
    // Gives the merged dataset its dimension along the merge orientation before the first vector
    // of the other orientation is appended.
    d_mergedDataset->header(o).append(match.identifiers);
    emit stopProgress(0);
    emit appendLogItem(LogListModel::Message,
        QStringLiteral("number of matched identifiers between datasets: ")
            + QString::number(match.identifiers.size()));

    const BaseMatrix::Orientation other = BaseMatrix::switchOrientation(o);
    const auto annotationsMerged = [&p](BaseMatrix::Orientation orientation) {
        return orientation == BaseMatrix::row ? p.mergeRowAnnotations : p.mergeColumnAnnotations;
    };
    const int metaTypeIdentifier = d_mergedDataset->baseMatrix()->metaTypeIdentifier();
    emit startProgress(
        0, QStringLiteral("Processing datasets"), 0.0, double(p.baseDatasets.size()));
    for (int i = 0; i < p.baseDatasets.size(); ++i) {
        // Starts empty for each dataset, because the same source identifier can get a different
        // new name in another one.
        QMap<QString, QString> newIdentifiers;
        // Stays false if the dispatch does not call the lambda, which then ends the run like a
        // failed append.
        bool merged = false;
        dispatchOnElementType(metaTypeIdentifier, [&](auto tag) {
            using T = typename decltype(tag)::type;
            // No dataset holds characters; the dispatch still names the type.
            if constexpr (!std::is_same<T, QChar>::value)
                merged = mergeVectors<T>(i, match.indexes.at(i), newIdentifiers);
        });
        // mergeVectors() has already logged the reason but returns with its own progress still
        // open, so both levels are closed here. The partly filled dataset is not announced.
        if (!merged) {
            emit stopProgress(1);
            emit stopProgress(0);
            thread->quit();
            return;
        }

        if (annotationsMerged(o)) {
            QList<QPair<QString, QString>> identifiers;
            identifiers.reserve(match.identifiers.size());
            // Matched identifiers keep their names, so each is paired with itself to fit the form
            // mergeAnnotations() expects.
            for (const QString &identifier : match.identifiers)
                identifiers.append({ identifier, identifier });
            mergeAnnotations(i, o, identifiers);
        }
        if (annotationsMerged(other)) {
            QList<QPair<QString, QString>> identifiers;
            identifiers.reserve(newIdentifiers.size());
            // Pairs the name used to look up the source annotation with the name used in the
            // merged dataset.
            for (auto it = newIdentifiers.cbegin(); it != newIdentifiers.cend(); ++it)
                identifiers.append({ it.key(), it.value() });
            mergeAnnotations(i, other, identifiers);
        }
        emit updateProgress(0, double(i + 1));
    }
    emit stopProgress(0);

    // Comes after the loop so that one warning covers the conversions of all datasets; a null
    // string means there is nothing to report.
    const QString warning = d_conversions.warning(metaTypeIdentifier, QStringLiteral("merged"),
        QStringLiteral("to keep them, merge as type \"double\""));
    if (!warning.isNull())
        emit appendLogItem(LogListModel::Warning, warning);

    emit appendLogItem(LogListModel::Message,
        QStringLiteral("number of rows: ")
            + QString::number(d_mergedDataset->header(BaseMatrix::row).count(false)));
    emit appendLogItem(LogListModel::Message,
        QStringLiteral("number of columns: ")
            + QString::number(d_mergedDataset->header(BaseMatrix::column).count(false)));

    // Ownership is given up before the announcement, so the destructor cannot delete a dataset
    // that has been passed on.
    BaseDataset *mergedDataset = d_mergedDataset;
    d_mergedDataset = nullptr;
    announceDataset(mergedDataset);
    thread->quit();
}

// Appends the vectors of one dataset as elements of type T and fills newIdentifiers from source
// name to merged name. Returns false at the first vector that cannot be stored; vectors appended
// before it remain in the merged dataset.
template <typename T>
bool MergeDatasetsWorkerClass::mergeVectors(
    int datasetNumber, const QList<int> &matchedIndexes, QMap<QString, QString> &newIdentifiers)
{
    const Parameters &p = d_parameters;
    const BaseDataset &source = *p.baseDatasets.at(datasetNumber);
    const bool selectedOnly = p.selectedOnly.value(datasetNumber, false);
    const BaseMatrix::Orientation other = BaseMatrix::switchOrientation(p.orientation);
    const Header &header = source.header(other);
    const QList<int> indexes = header.indexes(selectedOnly);
    const QString &displayName = d_displayNames.at(datasetNumber);
    const QVariant datasetName(source.name());
    Annotations &annotations = d_mergedDataset->annotations(other);

    emit startProgress(1, QStringLiteral("Merging data of dataset ") + LogText::quoted(displayName),
        0.0, double(indexes.size()));
    // Each vector holds the elements at matchedIndexes only, in that order, so element i belongs
    // to matched identifier i whichever dataset it came from.
    for (int j = 0; j < indexes.size(); ++j) {
        const int index = indexes.at(j);
        const QString &sourceIdentifier = header.identifier(index);
        QString newIdentifier = sourceIdentifier;
        if (p.createUniqueIdentifiers) {
            // The suffix counts up until the name is not in d_seen: if S1 and S1_1 are there, S1
            // becomes S1_2. A name not in d_seen is kept.
            for (int k = 1; d_seen.contains(newIdentifier); ++k)
                newIdentifier = sourceIdentifier + QLatin1Char('_') + QString::number(k);
        }
        // Recorded even when the name did not change, since mergeAnnotations() visits only the
        // identifiers in this map.
        newIdentifiers.insert(sourceIdentifier, newIdentifier);

        QString errors;
        QVector<T> vector;
        // Only integer targets are tallied for rounding and values that do not fit; others use the
        // plain conversion.
        if constexpr (ConvertFunctions::isIntegerTarget<T>())
            vector = countedVector<T>(
                *source.baseMatrix(), index, matchedIndexes, other, d_conversions);
        else
            vector = typedVector<T>(*source.baseMatrix(), index, matchedIndexes, other);
        if (!d_mergedDataset->appendVector<T>(newIdentifier, vector, other, &errors)) {
            emit appendLogItem(LogListModel::Error,
                QStringLiteral("conversion error for identifier ")
                    + LogText::quoted(sourceIdentifier) + QStringLiteral(" with index ")
                    + QString::number(index) + QStringLiteral(" in dataset ")
                    + LogText::quoted(displayName));
            emit appendLogItem(LogListModel::Error, errors);
            return false;
        }
        appendValue(annotations, newIdentifier, originalDatasetLabel, datasetName);
        emit updateProgress(1, double(j + 1));
    }
    // Added only after the whole dataset is done. If names were added inside the loop, an
    // identifier occurring twice in this dataset would get two merged names, while newIdentifiers
    // can hold just one.
    d_seen.unite(header.uniqueIdentifiers(selectedOnly));
    emit stopProgress(1);
    return true;
}

// Copies the annotations of one dataset label by label. In each pair the first identifier is
// looked up in the source and the second is written to the merged dataset, so a renamed vector
// keeps its annotations.
void MergeDatasetsWorkerClass::mergeAnnotations(int datasetNumber,
    BaseMatrix::Orientation orientation, const QList<QPair<QString, QString>> &identifiers)
{
    const Parameters &p = d_parameters;
    const QString &displayName = d_displayNames.at(datasetNumber);
    const QString orientationText = BaseMatrix::orientationToString(orientation);
    const Annotations &source = p.baseDatasets.at(datasetNumber)->annotations(orientation);
    Annotations &target = d_mergedDataset->annotations(orientation);
    // Only the other dimension's vectors can have been renamed.
    const bool markOrigin = p.createUniqueIdentifiers && orientation != p.orientation;

    emit startProgress(1,
        QStringLiteral("Merging ") + orientationText + QStringLiteral(" annotations of dataset ")
            + LogText::quoted(displayName),
        0.0, 0.0);
    const QStringList labels = source.labels();
    for (const QString &label : labels) {
        // Warns whether or not the label is about to be renamed. Without renaming, the values go
        // under the existing label, and appendValue() reports those that clash.
        if (target.containsLabel(label))
            emit appendLogItem(LogListModel::Warning,
                QStringLiteral("annotation label ") + LogText::quoted(label)
                    + QStringLiteral(" from dataset ") + LogText::quoted(displayName)
                    + QStringLiteral(" is allready present in merged ") + orientationText
                    + QStringLiteral(" annotations"));
        QString targetLabel = label;
        if (p.createUniqueAnnotationLabels) {
            // Settled once per label, before any value is written: the first value can create the
            // label in the target, and a check for each identifier would then spread one label
            // over several. With tissue and tissue_1 present, tissue becomes tissue_2.
            for (int k = 1; target.containsLabel(targetLabel); ++k)
                targetLabel = label + QLatin1Char('_') + QString::number(k);
        }
        for (const QPair<QString, QString> &identifier : identifiers) {
            // An identifier without a value for this label is skipped, so no empty entry is
            // written for it.
            if (source.containsIdentifier(identifier.first, label))
                appendValue(
                    target, identifier.second, targetLabel, source.value(identifier.first, label));
            if (markOrigin)
                target.appendValue(identifier.second, originatingDatasetLabel, displayName);
        }
    }
    emit stopProgress(1);
}

// Writes one annotation value and turns a refusal into a warning that shows both the new and the
// current value. The refusal does not stop the merge.
void MergeDatasetsWorkerClass::appendValue(
    Annotations &target, const QString &identifier, const QString &label, const QVariant &value)
{
    if (target.appendValue(identifier, label, value))
        return;
    emit appendLogItem(LogListModel::Warning,
        QStringLiteral("discordant annotation value for identifier ") + LogText::quoted(identifier)
            + QStringLiteral(", label ") + LogText::quoted(label)
            + QStringLiteral(", value to set ") + LogText::quoted(value.toString())
            + QStringLiteral(", current value ")
            + LogText::quotedPath(target.value(identifier, label).toString()));
}
