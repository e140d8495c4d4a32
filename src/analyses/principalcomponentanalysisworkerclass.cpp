/*
 * Checks and logs the parameters of a principal component analysis and runs the engine on the
 * worker's thread. doWork() drives this: it announces a Result when no export directory is given,
 * then wraps the worker's output in TitlesKeptOutput and lets the engine write through it. When
 * the thread was interrupted, the titles kept there are compared with those a complete run would
 * make, and one warning names what was made and what was not. Both ways out of doWork() ask the
 * thread to quit.
 */
#include "principalcomponentanalysisworkerclass.h"

#include "logtext.h"
#include "matrixoperations.h"
#include "result.h"
#include "workerengineoutput.h"

#include <QFileInfo>
#include <QThread>

namespace {

using LogText::quoted;

QString quotedList(const QStringList &values)
{
    QStringList quotedValues;
    quotedValues.reserve(values.size());
    for (const QString &value : values)
        quotedValues.append(quoted(value));
    return quotedValues.join(QStringLiteral(", "));
}

// The worker's output, keeping the titles of the tables it took, so that a run ended by Stop can
// say which it did not make.
class TitlesKeptOutput : public EngineOutput
{
public:
    explicit TitlesKeptOutput(EngineOutput &output)
        : d_output(output)
    {
    }

    // This and the other calls up to log() go through unchanged; just the table() overloads below
    // look at what comes back.
    void startProgress(int index, const QString &label, double minimum, double maximum) override
    {
        d_output.startProgress(index, label, minimum, maximum);
    }
    void updateProgress(int index, double value) override
    {
        d_output.updateProgress(index, value);
    }
    void stopProgress(int index) override
    {
        d_output.stopProgress(index);
    }
    void runCounted(int index, const QString &label, std::atomic<double> &counter, double maximum,
        const std::function<void()> &task) override
    {
        d_output.runCounted(index, label, counter, maximum, task);
    }
    bool stopRequested() const override
    {
        return d_output.stopRequested();
    }
    void log(LogListModel::Type type, const QString &text) override
    {
        d_output.log(type, text);
    }

    // All four overloads must report through kept(). One that did not would have its tables listed
    // as not made after a stop.
    bool table(const QString &title, const QStringList &columnLabels, const QStringList &rowLabels,
        const QVector<QVector<QVariant>> &values) override
    {
        return kept(title, d_output.table(title, columnLabels, rowLabels, values));
    }
    bool table(const QString &title, const QStringList &columnLabels, const QStringList &rowLabels,
        const QVector<QVector<double>> &values) override
    {
        return kept(title, d_output.table(title, columnLabels, rowLabels, values));
    }
    // values has a name and so is an lvalue here; without std::move the call would pick the const
    // reference overload and could not hand the data over.
    bool table(const QString &title, const QStringList &columnLabels, const QStringList &rowLabels,
        QVector<QVector<double>> &&values) override
    {
        return kept(title, d_output.table(title, columnLabels, rowLabels, std::move(values)));
    }
    bool table(const QString &title, const QStringList &columnLabels, const QStringList &rowLabels,
        std::shared_ptr<const TableCellSource> cells) override
    {
        return kept(title, d_output.table(title, columnLabels, rowLabels, std::move(cells)));
    }

    const QStringList &titles() const
    {
        return d_titles;
    }

private:
    // A table that was refused gets no title and so counts as not made.
    bool kept(const QString &title, bool taken)
    {
        if (taken)
            d_titles.append(title);
        return taken;
    }

    EngineOutput &d_output;
    QStringList d_titles;
};

// The tables a complete run makes, in order.
QStringList plannedTitles(int mode)
{
    // The titles must match those in the engine's run() character for character, because doWork()
    // strikes them out by comparing strings. A title changed on one side alone would be reported
    // as not made although it was.
    const QString association = PrincipalComponentAnalysisEngine::associationName(mode);
    QStringList titles { association.left(1).toUpper() + association.mid(1)
            + QStringLiteral(" matrix"),
        QStringLiteral("Eigenvalue summary"), QStringLiteral("Eigenvectors"),
        QStringLiteral("principal component scores") };
    // Modes 1 and 3 have loadings and so five titles, against four for 0 and 2.
    if (mode == 1 || mode == 3)
        titles.append(QStringLiteral("Factorloadings"));
    return titles;
}

// "principal component analysis stopped: tables of this run made: …; not made: …", or with an
// export directory "… written to "dir": …; not written: …".
QString stoppedLine(const QStringList &made, const QStringList &notMade, const QString &directory)
{
    const bool exported = !directory.isEmpty();
    const QString where = exported ? QStringLiteral(" written to ") + LogText::quotedPath(directory)
                                   : QStringLiteral(" made");
    QString line = QStringLiteral("principal component analysis stopped: ");
    // where carries the verb, so the empty case reads "no table of this run was made" and the
    // other "tables of this run made: ...", or "written to" and the directory in place of "made".
    if (made.isEmpty())
        line += QStringLiteral("no table of this run was") + where;
    else
        line += QStringLiteral("tables of this run") + where + QStringLiteral(": ")
            + quotedList(made);
    line += (exported ? QStringLiteral("; not written: ") : QStringLiteral("; not made: "))
        + quotedList(notMade);
    return line;
}

} // namespace

PrincipalComponentAnalysisWorkerClass::PrincipalComponentAnalysisWorkerClass(
    QObject *parent, void *parameters)
    : BaseWorkerClass(parent)
    , d_tridiagonalEigenSolver(&MatrixOperations::eigenvaluesAndEigenVectorsOfRealTridiagonalMatrix)
{
    // parameters must point to a Parameters object, as the cast cannot check it. The fields are
    // copied one by one, so a field added to Parameters has to be added here too, or it keeps its
    // default.
    const Parameters &given = *static_cast<Parameters *>(parameters);
    d_parameters.d_dataset = given.d_dataset;
    d_parameters.d_mode = given.d_mode;
    d_parameters.d_numberOfComponentsToExtract = given.d_numberOfComponentsToExtract;
    d_parameters.d_orientation = given.d_orientation;
    d_parameters.d_exportDirectory = given.d_exportDirectory;
    d_parameters.d_selectedItemIdentifiersAndIndexes = given.d_selectedItemIdentifiersAndIndexes;
    d_parameters.d_selectedVariableIdentifiersAndIndexes
        = given.d_selectedVariableIdentifiersAndIndexes;
}

PrincipalComponentAnalysisWorkerClass::~PrincipalComponentAnalysisWorkerClass() = default;

// The tests form one chain, and the first that fails gives the one error logged. The engine relies
// on them having passed: with 5 variables, 1 to 5 components are accepted, 0 and 6 are not.
bool PrincipalComponentAnalysisWorkerClass::checkInputParameters()
{
    const Parameters &p = d_parameters;
    QString error;
    const QFileInfo directory(p.d_exportDirectory);
    // An empty directory is valid and means that the tables go to a Result.
    if (!p.d_exportDirectory.isEmpty() && !(directory.exists() && directory.isDir()))
        error = QStringLiteral("no valid export directory : ")
            + LogText::quotedPath(p.d_exportDirectory);
    else if (p.d_selectedVariableIdentifiersAndIndexes.first.isEmpty())
        error = QStringLiteral("no variables selected");
    else if (p.d_selectedItemIdentifiersAndIndexes.first.isEmpty())
        error = QStringLiteral("no items selected");
    // One item leaves no degree of freedom: the covariance and the scaling would divide by 0.
    else if (p.d_selectedItemIdentifiersAndIndexes.first.count() < 2)
        error = QStringLiteral("at least 2 items need to be selected");
    // The eigen-solver takes only 1 <= k <= n.
    else if (p.d_numberOfComponentsToExtract < 1
        || p.d_numberOfComponentsToExtract
            > p.d_selectedVariableIdentifiersAndIndexes.first.count())
        error = QStringLiteral(
            "number of components to extract must be between 1 and the number of selected "
            "variables");
    if (error.isEmpty())
        return true;
    emit appendLogItem(LogListModel::Error, error);
    return false;
}

void PrincipalComponentAnalysisWorkerClass::doWork()
{
    const Parameters &p = d_parameters;
    emit processStarted(QStringLiteral("principal component analysis"));
    if (!checkInputParameters()) {
        // Without quit() the thread's event loop would go on after a refused run.
        QThread::currentThread()->quit();
        return;
    }
    // The Result is announced before the engine runs, so it is there when the first table arrives.
    if (p.d_exportDirectory.isEmpty())
        announceResult(new Result(nullptr, QStringLiteral("Principal component analysis")));

    const int n = p.d_selectedVariableIdentifiersAndIndexes.first.count();
    const int m = p.d_selectedItemIdentifiersAndIndexes.first.count();
    const int k = p.d_numberOfComponentsToExtract;

    emit appendLogItem(
        LogListModel::Parameter, QStringLiteral("dataset: ") + quoted(p.d_dataset->name()));
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("orientation: ") + BaseMatrix::orientationToString(p.d_orientation));
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("number of variables selected: ") + QString::number(n));
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("number of items selected: ") + QString::number(m));
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("mode: ") + PrincipalComponentAnalysisEngine::associationName(p.d_mode));
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("number of components to extract: ") + QString::number(k));
    if (!p.d_exportDirectory.isEmpty())
        emit appendLogItem(LogListModel::Parameter,
            QStringLiteral("export directory: ") + LogText::quotedPath(p.d_exportDirectory));

    WorkerEngineOutput workerOutput(this, p.d_exportDirectory);
    // Declared after workerOutput and so destroyed before it, which keeps the reference inside
    // valid.
    TitlesKeptOutput output(workerOutput);
    PrincipalComponentAnalysisEngine(p, d_tridiagonalEigenSolver, output).run();
    // run() returns no status, so the thread's flag has to tell a stop from another early end.
    if (QThread::currentThread()->isInterruptionRequested()) {
        QStringList notMade = plannedTitles(qBound(0, p.d_mode, 3));
        // When mode 1 is stopped after the eigenvectors, three titles are struck out and the
        // scores and "Factorloadings" remain.
        for (const QString &title : output.titles())
            notMade.removeOne(title);
        // A stop that came after the last table leaves nothing to report.
        if (!notMade.isEmpty())
            emit appendLogItem(
                LogListModel::Warning, stoppedLine(output.titles(), notMade, p.d_exportDirectory));
    }
    QThread::currentThread()->quit();
}
