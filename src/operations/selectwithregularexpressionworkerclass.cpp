/*
 * Selects the identifiers that pass a list of text filters. doWork logs the parameters, tests each
 * candidate's own name or annotation values against the filters, and gathers the header indexes of
 * those that pass. The selection itself is changed in one step after the loop, inside the change
 * brackets of the base class.
 */
#include "selectwithregularexpressionworkerclass.h"

#include "annotations.h"
#include "basedataset.h"
#include "header.h"
#include "logtext.h"

#include <QThread>

SelectWithRegularExpressionWorkerClass::SelectWithRegularExpressionWorkerClass(
    QObject *parent, void *parameters)
    : SelectIdentifiersWorkerClass(parent)
    , d_parameters(*static_cast<Parameters *>(parameters))
{
}

SelectWithRegularExpressionWorkerClass::~SelectWithRegularExpressionWorkerClass() = default;

// Builds one log line with tab-separated parts; number is the position as shown to the user,
// counted from 1.
QString SelectWithRegularExpressionWorkerClass::filterDescription(int number, const Filter &filter)
{
    QString text = QStringLiteral("filter ") + QString::number(number);
    text += QStringLiteral("\tapply to : ");
    text += filter.annotationLabel.isEmpty()
        ? QStringLiteral("identifiers")
        : QStringLiteral("annotation values with label ") + LogText::quoted(filter.annotationLabel);
    // Any mode other than 1 counts as optional, in line with the test in doWork.
    text += filter.mode == 1 ? QStringLiteral("\tmode : Required")
                             : QStringLiteral("\tmode : Optional");
    text += QStringLiteral("\tpattern : ") + filter.regExp.pattern();
    switch (filter.regExp.patternSyntax()) {
    case QRegExp::Wildcard:
        text += QStringLiteral("\tpattern syntax : wildcard");
        break;
    case QRegExp::FixedString:
        text += QStringLiteral("\tpattern syntax : fixed string");
        break;
    default:
        text += QStringLiteral("\tpattern syntax : regular expression");
        break;
    }
    text += filter.regExp.caseSensitivity() == Qt::CaseSensitive
        ? QStringLiteral("\tcase sensitivity : case sensitive")
        : QStringLiteral("\tcase sensitivity : case insensitive");
    return text;
}

void SelectWithRegularExpressionWorkerClass::doWork()
{
    const Parameters &p = d_parameters;
    emit processStarted(QStringLiteral("Select with regular expression"));
    logCommonParameters(*p.baseDataset, p.orientation, p.identifiersAndIndexes);
    emit appendLogItem(LogListModel::Parameter, QStringLiteral("sequence of filters to apply:"));
    for (int i = 0; i < p.filters.size(); ++i)
        emit appendLogItem(LogListModel::Parameter, filterDescription(i + 1, p.filters.at(i)));

    BaseDataset &dataset = *p.baseDataset;
    beginChange(dataset, p.orientation);
    Header &header = dataset.header(p.orientation);
    const Annotations &annotations = dataset.annotations(p.orientation);
    const QStringList &identifiers = p.identifiersAndIndexes.first;
    const QList<int> &indexes = p.identifiersAndIndexes.second;
    // The two lists are read in parallel, so the shorter one sets the limit: 5 identifiers with 3
    // indexes give 3 candidates.
    const int candidates = qMin(identifiers.size(), indexes.size());
    emit startProgress(0, QStringLiteral("Selecting identifiers"), 0.0, double(candidates));

    QThread *thread = QThread::currentThread();
    QList<int> indexesToSelect;
    for (int i = 0; i < candidates; ++i) {
        const QString &identifier = identifiers.at(i);
        // A candidate passes if no required filter fails and at least one filter matches. With one
        // required and one optional filter, matching just the required one is enough, while
        // matching just the optional one is not. Without filters nothing passes.
        bool matched = false;
        for (const Filter &filter : p.filters) {
            const QString value = filter.annotationLabel.isEmpty()
                ? identifier
                : annotations.value(identifier, filter.annotationLabel).toString();
            // The whole value has to match: the regular expression "ab" accepts "ab" but not
            // "abc", which needs "ab.*".
            if (filter.regExp.exactMatch(value)) {
                matched = true;
            } else if (filter.mode == 1) {
                matched = false;
                // A failed required filter settles the matter, and stopping here keeps a later
                // match from setting matched again.
                break;
            }
        }
        if (matched)
            indexesToSelect.append(indexes.at(i));
        // Stopping here leaves the selection as it was, as nothing has been applied yet, but the
        // opened change must still be closed.
        if (thread->isInterruptionRequested()) {
            endChange(dataset, p.orientation);
            thread->quit();
            return;
        }
        emit updateProgress(0, double(i + 1));
    }

    // Runs even when the list is empty, in which case nothing stays selected.
    applySelection(header, indexesToSelect);
    emit stopProgress(0);
    endChange(dataset, p.orientation);
    thread->quit();
}
