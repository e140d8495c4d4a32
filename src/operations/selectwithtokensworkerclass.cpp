#include "selectwithtokensworkerclass.h"

#include "annotations.h"
#include "basedataset.h"
#include "convertfunctions.h"
#include "header.h"

#include <QThread>

#include <algorithm>

SelectWithTokensWorkerClass::SelectWithTokensWorkerClass(QObject *parent, void *parameters)
    : SelectIdentifiersWorkerClass(parent)
    , d_parameters(*static_cast<Parameters *>(parameters))
    , d_caseSensitivity(d_parameters.caseSensitivity == 1 ? Qt::CaseSensitive : Qt::CaseInsensitive)
{
    if (d_parameters.mode != 0) {
        const QStringList &tokens = d_parameters.tokens;
        d_tokenPositions.reserve(tokens.size());
        for (int i = tokens.size() - 1; i >= 0; --i)
            d_tokenPositions.insert(
                d_caseSensitivity == Qt::CaseSensitive ? tokens.at(i) : caseFolded(tokens.at(i)),
                i);
    }
}

SelectWithTokensWorkerClass::~SelectWithTokensWorkerClass() = default;

QString SelectWithTokensWorkerClass::caseFolded(const QString &text)
{
    // Qt folds one code point to one, as its case-insensitive comparison does.
    return text.toCaseFolded();
}

int SelectWithTokensWorkerClass::firstMatchingToken(const QString &value) const
{
    if (d_parameters.mode != 0)
        return d_tokenPositions.value(
            d_caseSensitivity == Qt::CaseSensitive ? value : caseFolded(value), -1);
    const QStringList &tokens = d_parameters.tokens;
    for (int i = 0; i < tokens.size(); ++i)
        if (value.contains(tokens.at(i), d_caseSensitivity))
            return i;
    return -1;
}

void SelectWithTokensWorkerClass::doWork()
{
    const Parameters &p = d_parameters;
    emit processStarted(QStringLiteral("Select with tokens"));
    logCommonParameters(*p.baseDataset, p.orientation, p.identifiersAndIndexes);
    QString applyTo = QStringLiteral("apply to : ");
    if (p.applyToIdentifiers)
        applyTo += QStringLiteral("identifiers");
    if (p.applyToIdentifiers && !p.annotationLabels.isEmpty())
        applyTo += QStringLiteral(" and ");
    if (!p.annotationLabels.isEmpty())
        applyTo += QStringLiteral("annotation values with labels : ")
            + ConvertFunctions::toString(p.annotationLabels);
    emit appendLogItem(LogListModel::Parameter, applyTo);
    emit appendLogItem(LogListModel::Parameter,
        d_caseSensitivity == Qt::CaseSensitive
            ? QStringLiteral("case sensitivity: case sensitive")
            : QStringLiteral("case sensitivity: case insensitive"));
    emit appendLogItem(LogListModel::Parameter,
        p.mode != 0 ? QStringLiteral("mode: exact match") : QStringLiteral("mode: contains"));
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("tokens to match:  (") + QString::number(p.tokens.size())
            + QStringLiteral("): ") + ConvertFunctions::toString(p.tokens));

    BaseDataset &dataset = *p.baseDataset;
    beginChange(dataset, p.orientation);
    Header &header = dataset.header(p.orientation);
    const Annotations &annotations = dataset.annotations(p.orientation);
    const QStringList &identifiers = p.identifiersAndIndexes.first;
    const QList<int> &indexes = p.identifiersAndIndexes.second;
    const int candidates = qMin(identifiers.size(), indexes.size());
    emit startProgress(0, QStringLiteral("Selecting identifiers"), 0.0, double(candidates));

    QThread *thread = QThread::currentThread();
    QList<int> indexesToSelect;
    QSet<QString> matchedTokens;
    for (int i = 0; i < candidates; ++i) {
        const QString &identifier = identifiers.at(i);
        int position = p.applyToIdentifiers ? firstMatchingToken(identifier) : -1;
        if (position >= 0) {
            matchedTokens.insert(p.tokens.at(position));
            indexesToSelect.append(indexes.at(i));
        } else {
            // Every label is compared, so that the log names each token some value matched.
            bool matched = false;
            for (const QString &label : p.annotationLabels) {
                position = firstMatchingToken(annotations.value(identifier, label).toString());
                if (position >= 0) {
                    matchedTokens.insert(p.tokens.at(position));
                    matched = true;
                }
            }
            if (matched)
                indexesToSelect.append(indexes.at(i));
        }
        if (thread->isInterruptionRequested()) {
            endChange(dataset, p.orientation);
            thread->quit();
            return;
        }
        emit updateProgress(0, double(i + 1));
    }

    applySelection(header, indexesToSelect);
    emit stopProgress(0);
    endChange(dataset, p.orientation);

    emit appendLogItem(LogListModel::Message,
        QStringLiteral("number of identifiers selected: ")
            + QString::number(indexesToSelect.size()));
    QStringList unmatched;
    for (const QString &token : p.tokens)
        if (!matchedTokens.contains(token))
            unmatched.append(token);
    std::sort(unmatched.begin(), unmatched.end());
    if (!unmatched.isEmpty())
        emit appendLogItem(LogListModel::Warning,
            QStringLiteral("the following tokens could not be matched (")
                + QString::number(unmatched.size()) + QStringLiteral("): ")
                + ConvertFunctions::toString(unmatched));
    QStringList matched(matchedTokens.cbegin(), matchedTokens.cend());
    std::sort(matched.begin(), matched.end());
    emit appendLogItem(LogListModel::Message,
        QStringLiteral("the following tokens could be matched (") + QString::number(matched.size())
            + QStringLiteral("): ") + ConvertFunctions::toString(matched));
    thread->quit();
}
