/*
 * Gives identifiers new names taken from their own annotations: doWork logs the parameters, wraps
 * the lookup under one label in a rule, and hands that rule to the inherited rewriteIdentifiers.
 */
#include "replaceidentifiersworkerclass.h"

#include "annotations.h"
#include "basedataset.h"
#include "importdelimitedtext.h"
#include "logtext.h"

// parameters must point to this class's own Parameters, as the cast is unchecked; d_parameters is
// a copy of that struct.
ReplaceIdentifiersWorkerClass::ReplaceIdentifiersWorkerClass(QObject *parent, void *parameters)
    : BaseIdentifiersWorkerClass(parent, commonParameters(*static_cast<Parameters *>(parameters)))
    , d_parameters(*static_cast<Parameters *>(parameters))
{
}

ReplaceIdentifiersWorkerClass::~ReplaceIdentifiersWorkerClass() = default;

void ReplaceIdentifiersWorkerClass::doWork()
{
    const Parameters &p = d_parameters;
    emit processStarted(QStringLiteral("Replace identifiers"));
    logCommonParameters(false);
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("annotation label defining new identifiers: ")
            + LogText::quoted(p.annotationLabelDefiningNewIdentifiers));

    const Annotations &annotations = p.baseDataset->annotations(p.orientation);
    // The rule refers to annotations and p instead of copying them, so it must not outlive this
    // call.
    const auto rule = [&annotations, &p](const QString &old, int) -> std::optional<QString> {
        // No value, or a null one, gives the empty text.
        return annotations.value(old, p.annotationLabelDefiningNewIdentifiers).toString();
    };
    rewriteIdentifiers(
        QStringLiteral("Replacing identifiers"), rule, StepOrder::StopTestAfterAnnotations);
}
