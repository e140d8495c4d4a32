/*
 * Cuts each identifier at a delimiter and offers one part as its replacement. doWork logs the
 * settings, stops early on an unusable delimiter, and passes a rule to the base class, which walks
 * the identifiers and applies it.
 */
#include "splitidentifiersworkerclass.h"

#include "importdelimitedtext.h"
#include "logtext.h"

#include <QThread>

// The base is initialized before d_parameters, so its argument has to come from the raw pointer
// and not from the member.
SplitIdentifiersWorkerClass::SplitIdentifiersWorkerClass(QObject *parent, void *parameters)
    : BaseIdentifiersWorkerClass(parent, commonParameters(*static_cast<Parameters *>(parameters)))
    , d_parameters(*static_cast<Parameters *>(parameters))
{
}

SplitIdentifiersWorkerClass::~SplitIdentifiersWorkerClass() = default;

void SplitIdentifiersWorkerClass::doWork()
{
    const Parameters &p = d_parameters;
    emit processStarted(QStringLiteral("Split identifiers"));
    logCommonParameters();
    for (const QString &line : ImportDelimitedText::delimiterParameterLines(
             p.delimiterType, p.delimiter, p.caseSensitivity))
        emit appendLogItem(LogListModel::Parameter, line);
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("number of token to keep: ") + QString::number(p.numberOfTokenToKeep));

    // An empty custom delimiter cuts between every character, and the pass writes in place
    // without undo: refused as the imports refuse it.
    const QString delimiterError
        = ImportDelimitedText::delimiterError(p.delimiterType, p.delimiter);
    // A null string means that the delimiter is accepted, so the test is for null rather than
    // empty.
    if (!delimiterError.isNull()) {
        emit appendLogItem(LogListModel::Error, delimiterError);
        QThread::currentThread()->quit();
        return;
    }

    const auto rule = [this, &p](const QString &old, int index) -> std::optional<QString> {
        const QStringList parts = SelectDelimiterBuildingBlockWidget::split(
            old, p.delimiterType, p.delimiter, p.caseSensitivity, true);
        // With "a_b_c" cut at "_", keeping part 2 returns index 1, "b". Keeping part 4 finds three
        // parts, so a warning is logged and no new text is returned.
        if (p.numberOfTokenToKeep < 1 || parts.size() < p.numberOfTokenToKeep) {
            emit appendLogItem(LogListModel::Warning,
                QStringLiteral("requested token (") + QString::number(p.numberOfTokenToKeep)
                    + QStringLiteral(") not available after splitting identifier ")
                    + LogText::quoted(old) + QStringLiteral(" at index ") + QString::number(index));
            return std::nullopt;
        }
        return parts.at(p.numberOfTokenToKeep - 1);
    };
    rewriteIdentifiers(
        QStringLiteral("Splitting identifiers"), rule, StepOrder::StopTestAfterAnnotations);
}
