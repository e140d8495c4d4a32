/*
 * Renames chosen row or column identifiers of a dataset in place and keeps their annotations
 * attached to the new texts. A derived worker supplies a rule; the rewrite pass applies it to one
 * identifier after another, writes the header, copies annotations and finally drops those whose
 * text has left the header. Begin and end signals enclose the edits, and the worker's thread is
 * told to quit at the end. The parameters in d_common are shared by these steps.
 */
#include "baseidentifiersworkerclass.h"

#include "annotations.h"
#include "basedataset.h"
#include "header.h"
#include "importdelimitedtext.h"
#include "logtext.h"

#include <QSet>
#include <QThread>
#include <QVariant>

// The record is taken by value and moved in. The lists are the worker's own, but the dataset is
// held by shared pointer, so it stays alive and edits reach its other holders.
BaseIdentifiersWorkerClass::BaseIdentifiersWorkerClass(QObject *parent, CommonParameters common)
    : BaseWorkerClass(parent)
    , d_common(std::move(common))
{
}

void BaseIdentifiersWorkerClass::logCommonParameters(bool withNumberOfIdentifiers)
{
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("dataset: ") + LogText::quoted(d_common.baseDataset->name()));
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("orientation: ") + BaseMatrix::orientationToString(d_common.orientation));
    // The count comes from the index list, not from the list of texts.
    if (withNumberOfIdentifiers)
        emit appendLogItem(LogListModel::Parameter,
            QStringLiteral("number of identifiers selected: ")
                + QString::number(d_common.identifiersAndIndexes.second.size()));
}

// Opens the matrix first and the annotations inside it; emitEndChange closes them in reverse
// order, and each begin needs its end on every way out.
void BaseIdentifiersWorkerClass::emitBeginChange()
{
    const QUuid uuid = d_common.baseDataset->universallyUniqueIdentifier();
    emit matrixDataBeginChange(uuid);
    emit annotationsBeginChange(uuid, d_common.orientation);
}

void BaseIdentifiersWorkerClass::emitEndChange()
{
    const QUuid uuid = d_common.baseDataset->universallyUniqueIdentifier();
    emit annotationsEndChange(uuid, d_common.orientation);
    emit matrixDataEndChange(uuid);
}

void BaseIdentifiersWorkerClass::rewriteIdentifiers(
    const QString &progressLabel, const Rule &rule, StepOrder order)
{
    // Both are references, so the edits below land in the dataset itself.
    Header &header = d_common.baseDataset->header(d_common.orientation);
    Annotations &annotations = d_common.baseDataset->annotations(d_common.orientation);
    const QStringList &identifiers = d_common.identifiersAndIndexes.first;
    const QList<int> &indexes = d_common.identifiersAndIndexes.second;
    // The two lists have one length when they come from the dialog; a shorter one bounds both.
    const int n = qMin(identifiers.size(), indexes.size());

    emitBeginChange();
    emit startProgress(0, progressLabel, 0.0, double(n));
    for (int k = 0; k < n; ++k) {
        const QString &old = identifiers.at(k);
        const int index = indexes.at(k);
        // The rule gets the text from the chosen list, not from the header. Only an empty optional
        // keeps the identifier; an empty string counts as a new text and is written.
        const std::optional<QString> newText = rule(old, index);
        if (newText)
            header.setIdentifier(index, *newText);
        // Annotations are copied, not moved: if two chosen identifiers both read A and become B
        // and C, each can still find A's values. The old entry goes in the clean-up.
        if (newText && order == StepOrder::StopTestAfterAnnotations)
            carryAnnotationsOver(old, *newText);
        // Tested once per identifier, after its header entry is written; what was rewritten so far
        // stays, as nothing is rolled back.
        if (QThread::currentThread()->isInterruptionRequested()) {
            emitEndChange();
            // quit() only asks the thread's event loop to end and does not leave this method,
            // hence the return.
            QThread::currentThread()->quit();
            return;
        }
        if (newText && order == StepOrder::StopTestBeforeAnnotations)
            carryAnnotationsOver(old, *newText);
        emit updateProgress(0, double(k + 1));
    }
    emit stopProgress(0);

    // A copy: the loop removes from the set it walks.
    const QSet<QString> annotated = annotations.identifiers();
    emit startProgress(0, QStringLiteral("Cleaning up annotations"), 0.0, double(annotated.size()));
    int j = 0;
    for (const QString &identifier : annotated) {
        // Runs after all rewrites because it judges by the final header: A keeps its annotations
        // if any entry still reads A. The walk covers every annotated text of the dimension, not
        // only the chosen ones.
        if (!header.contains(identifier))
            annotations.removeIdentifier(identifier);
        emit updateProgress(0, double(++j));
    }
    emit stopProgress(0);

    emitEndChange();
    QThread::currentThread()->quit();
}

void BaseIdentifiersWorkerClass::carryAnnotationsOver(const QString &old, const QString &newText)
{
    Annotations &annotations = d_common.baseDataset->annotations(d_common.orientation);
    // A copy: a label first set for the new text would otherwise change the list being walked.
    const QStringList labels = annotations.labels();
    for (const QString &label : labels) {
        const QVariant value = annotations.value(old, label);
        // A null value means the old text has nothing under this label, so nothing is copied.
        if (value.isNull())
            continue;
        // A refused value is logged beside the one read back for the new text, and the loop goes
        // on with the remaining labels.
        if (!annotations.appendValue(newText, label, value))
            emit appendLogItem(LogListModel::Warning,
                QStringLiteral("discordant annotation value for identifier ")
                    + LogText::quoted(newText) + QStringLiteral(", label ") + LogText::quoted(label)
                    + QStringLiteral(", value to set ") + LogText::quoted(value.toString())
                    + QStringLiteral(", current value ")
                    + LogText::quoted(annotations.value(newText, label).toString()));
    }
}
