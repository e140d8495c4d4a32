/*
 * Runs the pattern replacement on the chosen identifiers. doWork() logs the settings, stops on an
 * invalid pattern, and otherwise hands a rule for a single identifier to rewriteIdentifiers() of
 * the base class.
 */
#include "modifyidentifiersbasedonregexpworkerclass.h"

#include "importdelimitedtext.h"
#include "logtext.h"

#include <QThread>

// Both the base class and this class read the struct during construction. d_parameters is a copy,
// so the worker does not depend on the caller's struct afterwards, and its shared pointer keeps
// the dataset alive.
ModifyIdentifiersBasedOnRegExpWorkerClass::ModifyIdentifiersBasedOnRegExpWorkerClass(
    QObject *parent, void *parameters)
    : BaseIdentifiersWorkerClass(parent, commonParameters(*static_cast<Parameters *>(parameters)))
    , d_parameters(*static_cast<Parameters *>(parameters))
{
}

ModifyIdentifiersBasedOnRegExpWorkerClass::~ModifyIdentifiersBasedOnRegExpWorkerClass() = default;

void ModifyIdentifiersBasedOnRegExpWorkerClass::doWork()
{
    const Parameters &p = d_parameters;
    emit processStarted(QStringLiteral("Modify identifiers based on regular expression"));
    logCommonParameters();
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("regular expression ") + LogText::quoted(p.regExp.pattern()));
    emit appendLogItem(LogListModel::Parameter,
        p.regExp.caseSensitivity() == Qt::CaseSensitive
            ? QStringLiteral("case sensitivity : sensitive")
            : QStringLiteral("case sensitivity : insensitive"));
    switch (p.regExp.patternSyntax()) {
    case QRegExp::RegExp2:
        emit appendLogItem(
            LogListModel::Parameter, QStringLiteral("pattern syntax : Regular expression"));
        break;
    case QRegExp::Wildcard:
        emit appendLogItem(LogListModel::Parameter, QStringLiteral("pattern syntax : Wildcard"));
        break;
    case QRegExp::FixedString:
        emit appendLogItem(
            LogListModel::Parameter, QStringLiteral("pattern syntax : Fixed string"));
        break;
    // Any other syntax is run without a log line for it; the dialog offers just the three above.
    default:
        break;
    }
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("string to replace with ") + LogText::quoted(p.stringToReplaceWith));

    // Tested after the settings are logged, so the log also shows the pattern that was refused.
    // quit() merely tells the thread's event loop to exit, so the return is what keeps the
    // identifiers untouched.
    if (!p.regExp.isValid()) {
        emit appendLogItem(LogListModel::Error,
            QStringLiteral("regular expression is invalid: ")
                + LogText::quoted(p.regExp.errorString()));
        QThread::currentThread()->quit();
        return;
    }

    // Works on a copy because QString::replace() changes its string in place. An identifier
    // without a match comes back unchanged, never as an empty optional. With the pattern "_(\d+)$"
    // and the replacement "-\1", "ab_12" becomes "ab-12", since QString::replace() fills in
    // captured groups.
    const auto rule = [&p](const QString &old, int) -> std::optional<QString> {
        QString text = old;
        return text.replace(p.regExp, p.stringToReplaceWith);
    };
    rewriteIdentifiers(
        QStringLiteral("Modifying identifiers"), rule, StepOrder::StopTestBeforeAnnotations);
}
