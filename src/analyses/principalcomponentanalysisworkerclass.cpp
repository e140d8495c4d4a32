#include "principalcomponentanalysisworkerclass.h"

#include "logtext.h"
#include "matrixoperations.h"
#include "result.h"
#include "workerengineoutput.h"

#include <QFileInfo>
#include <QThread>

namespace {

using LogText::quoted;

} // namespace

PrincipalComponentAnalysisWorkerClass::PrincipalComponentAnalysisWorkerClass(
    QObject *parent, void *parameters)
    : BaseWorkerClass(parent)
    , d_tridiagonalEigenSolver(&MatrixOperations::eigenvaluesAndEigenVectorsOfRealTridiagonalMatrix)
{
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

bool PrincipalComponentAnalysisWorkerClass::checkInputParameters()
{
    const Parameters &p = d_parameters;
    QString error;
    const QFileInfo directory(p.d_exportDirectory);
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
        QThread::currentThread()->quit();
        return;
    }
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

    WorkerEngineOutput output(this, p.d_exportDirectory);
    PrincipalComponentAnalysisEngine(p, d_tridiagonalEigenSolver, output).run();
    QThread::currentThread()->quit();
}
