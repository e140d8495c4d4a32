/*
 * Turns a selection of variables and items into the tables of a principal component analysis.
 * run() drives it all: the variables are fetched as rows and preprocessed, the association matrix
 * is built and handed over, a tridiagonal reduction and the injected solver give the eigenpairs,
 * and the summary, vectors, scores and loadings follow. With fewer items than variables,
 * covariance and correlation go through the smaller matrix of the items. X is used up on the way
 * to the eigenvectors, so the scores start from a second fetch. A stop request or a table the
 * output refuses ends the run between steps.
 */
#include "principalcomponentanalysisengine.h"

#include "componentanalysistables.h"
#include "functionsformultithreading.h"
#include "grameigenpairs.h"
#include "matrix.h"
#include "matrixoperations.h"
#include "vectoroperations.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// The compare-exchange adds without a lock, and a failed try reloads seen, so no amount is lost.
// If two threads both read 3.0 and one stores 4.0, the other fails, sees 4.0 and stores 5.0.
void addToCounter(std::atomic<double> &counter, double amount)
{
    double seen = counter.load();
    while (!counter.compare_exchange_weak(seen, seen + amount)) { }
}

// A pair function that, once Stop was pressed, returns NaN at once: the symmetric builder then
// runs out over the pairs left, and the matrix is not used.
template <typename F> auto skippedOnceStopped(QThread *thread, const F &f)
{
    // thread is the one that runs the engine, captured because the pair function is called on pool
    // threads, whose own interruption flag is not the one asked about here.
    return [thread, f](const QVector<double> &x, const QVector<double> &y) {
        if (thread->isInterruptionRequested())
            return std::numeric_limits<double>::quiet_NaN();
        return static_cast<double>(f(x, y));
    };
}

QString capitalized(const QString &text)
{
    return text.left(1).toUpper() + text.mid(1);
}

// The selected variables of a double matrix as rows over the selected items, each row made once
// at its full length. Column variables are gathered by blocks of items: the block's source rows
// stay in cache while every variable takes its elements from them, where a whole column at a
// time would miss the cache at every element. progress(done) follows the items done.
template <typename Progress>
QVector<QVector<double>> gatheredVariables(const QVector<QVector<double>> &elements,
    const QList<int> &variables, const QList<int> &items, BaseMatrix::Orientation orientation,
    const Progress &progress)
{
    const int n = variables.count();
    const int m = items.count();
    QVector<QVector<double>> rows(n);
    // The raw pointers are taken once, after resize, and stay valid because no row is resized or
    // copied while they are in use.
    QVector<double *> targets(n);
    for (int v = 0; v < n; ++v) {
        rows[v].resize(m);
        targets[v] = rows[v].data();
    }
    if (orientation == BaseMatrix::row) {
        for (int v = 0; v < n; ++v) {
            const double *source = elements.at(variables.at(v)).constData();
            double *target = targets.at(v);
            for (int i = 0; i < m; ++i)
                target[i] = source[items.at(i)];
            progress(v + 1, n);
        }
        return rows;
    }
    // 600 items make blocks of 256, 256 and 88, the last cut by std::min.
    const int blockItems = 256;
    const double *sources[blockItems];
    for (int first = 0; first < m; first += blockItems) {
        const int length = std::min(blockItems, m - first);
        for (int i = 0; i < length; ++i)
            sources[i] = elements.at(items.at(first + i)).constData();
        for (int v = 0; v < n; ++v) {
            const int column = variables.at(v);
            double *target = targets.at(v) + first;
            for (int i = 0; i < length; ++i)
                target[i] = sources[i][column];
        }
        progress(first + length, m);
    }
    return rows;
}

} // namespace

QString PrincipalComponentAnalysisEngine::associationName(int mode)
{
    static const char *const names[]
        = { "covariance", "correlation", "distance covariance", "distance correlation" };
    // qBound keeps the index inside the table: -1 reads as 0 and 7 as 3. run() clamps the mode in
    // the same way, so name and computation agree.
    return QString::fromLatin1(names[qBound(0, mode, 3)]);
}

// parameters and output are kept as references, so both must live until run() has returned; the
// solver is moved in.
PrincipalComponentAnalysisEngine::PrincipalComponentAnalysisEngine(
    const Parameters &parameters, TridiagonalEigenSolver solver, EngineOutput &output)
    : d_parameters(parameters)
    , d_tridiagonalEigenSolver(std::move(solver))
    , d_output(output)
{
}

QVector<QVector<QVariant>> PrincipalComponentAnalysisEngine::eigenvalueSummary(
    const QVector<double> &eigenvalues, double totalVariance)
{
    // run() passes the total of the whole matrix, so with k < n the last cumulative share may stay
    // below 100. Eigenvalues 3 and 1 of a total of 5 give (3, 60, 60) and (1, 20, 80). Absolute
    // values keep a negative eigenvalue from lowering the running sum.
    QVector<QVector<QVariant>> rows;
    rows.reserve(eigenvalues.size());
    double cumulative = 0.0;
    for (const double eigenvalue : eigenvalues) {
        cumulative += std::abs(eigenvalue);
        rows.append(QVector<QVariant> { eigenvalue, std::abs(eigenvalue) / totalVariance * 100.0,
            cumulative / totalVariance * 100.0 });
    }
    return rows;
}

QVector<QVector<double>> PrincipalComponentAnalysisEngine::fetchData()
{
    const Parameters &p = d_parameters;
    const QList<int> &variables = p.d_selectedVariableIdentifiersAndIndexes.second;
    const QList<int> &items = p.d_selectedItemIdentifiersAndIndexes.second;
    const BaseMatrix *matrix = static_cast<const BaseDataset &>(*p.d_dataset).baseMatrix();

    d_output.startProgress(0, QStringLiteral("Fetching data"), 0.0, double(variables.count()));
    if (matrix->metaTypeIdentifier() == QMetaType::Double) {
        const double n = variables.count();
        QVector<QVector<double>> rows = gatheredVariables(
            static_cast<const Matrix<double> *>(matrix)->elements(), variables, items,
            p.d_orientation, [this, n](int done, int total) {
                // gatheredVariables() counts variables or items depending on the orientation,
                // while the bar runs to n. With n = 50, 256 of 1024 items show as 12.5; n is a
                // double, so the division keeps its fraction.
                d_output.updateProgress(0, n * done / total);
            });
        d_output.stopProgress(0);
        return rows;
    }
    QVector<QVector<double>> rows;
    rows.reserve(variables.count());
    for (const int variable : variables) {
        rows.append(matrix->vectorOfDouble(variable, items, p.d_orientation));
        d_output.updateProgress(0, double(rows.count()));
    }
    d_output.stopProgress(0);
    return rows;
}

bool PrincipalComponentAnalysisEngine::transformRows(QVector<QVector<double>> &rows,
    const QString &label, const std::function<void(QVector<double> &)> &rowFunction)
{
    // Rows are implicitly shared, so they are detached here, before pool threads write through the
    // raw pointer.
    FunctionsForMultiThreading::detachMatrix(rows);
    QVector<double> *data = rows.data();
    const int count = rows.count();
    std::atomic<double> counter { 0.0 };
    // The lambdas hold counter and rowFunction by reference, which relies on runCounted()
    // returning after the task has ended. Pool threads call rowFunction at the same time on
    // different rows, so it must not change shared state.
    d_output.runCounted(0, label, counter, double(count), [data, count, &rowFunction, &counter] {
        MatrixOperations::Detail::parallelFor(count, [data, &rowFunction, &counter](int i) {
            rowFunction(data[i]);
            addToCounter(counter, 1.0);
        });
    });
    return !d_output.stopRequested();
}

void PrincipalComponentAnalysisEngine::run()
{
    const Parameters &p = d_parameters;
    const int mode = qBound(0, p.d_mode, 3);
    const QString association = associationName(mode);
    const QStringList &variableIdentifiers = p.d_selectedVariableIdentifiersAndIndexes.first;
    const QStringList &itemIdentifiers = p.d_selectedItemIdentifiersAndIndexes.first;
    // n and m are counted on the identifiers while fetchData() gathers by the indexes, so the two
    // lists of a selection must have equal length and order.
    const int n = variableIdentifiers.count();
    const int k = p.d_numberOfComponentsToExtract;
    const bool correlationMode = mode == 1 || mode == 3;

    const int m = itemIdentifiers.count();
    // The long steps run on pool threads and look at this thread's Stop.
    QThread *thread = QThread::currentThread();
    const std::function<bool()> stopAsked = [thread] { return thread->isInterruptionRequested(); };
    // With fewer items than variables the eigenpairs of the covariance and of the correlation
    // come from the m × m Gram matrix of the items (O(n·m² + m³), not O(n³)); the association
    // matrix is still built and shown.
    const bool throughItems = (mode == 0 || mode == 1) && m < n;

    QVector<QVector<double>> X = fetchData();
    if (mode == 0 || mode == 1) {
        if (!transformRows(X, QStringLiteral("Centering data"),
                [](QVector<double> &row) { VectorOperations::centerToMeanOfZero_inplace(row); }))
            return;
    }
    // With rows centred and of length 1, the dot product of two rows is their Pearson correlation:
    // 1, 2, 3 becomes -1, 0, 1 and then -0.707, 0, 0.707, whose product with itself is 1.
    if (mode == 1) {
        if (!transformRows(X, QStringLiteral("Scaling data with l2norm"),
                [](QVector<double> &row) { VectorOperations::normalizeVector_inplace(row); }))
            return;
    }
    const QString associationTitle = capitalized(association) + QStringLiteral(" matrix");
    const QString calculatingLabel
        = QStringLiteral("Calculating ") + association + QStringLiteral(" matrix");
    const QString exportingLabel
        = QStringLiteral("Exporting ") + association + QStringLiteral(" matrix");
    // Each unordered pair counts once, 6 for n = 4. Taking n as a double first avoids an int
    // overflow, which n * n would reach from 46341 on.
    const double pairs = (double(n) * n - n) * 0.5;
    // A correlation matrix has ones on its diagonal, so its trace is n. The covariance modes
    // replace this value by the summed diagonal, which equals the sum of all n eigenvalues even
    // when just k of them are computed.
    double totalVariance = n;
    QStringList errors;
    std::atomic<double> counter { 0.0 };
    if (throughItems) {
        // S = X·Xᵀ / divisor on the preprocessed rows, shown as cells made when read: n × n
        // would not fit for a genome-wide selection. The covariance divides by m − 1.
        d_output.startProgress(0, calculatingLabel, 0.0, pairs);
        const auto S = std::make_shared<const ComponentAnalysisTables::AssociationCells>(
            X, mode == 0 ? static_cast<long double>(m - 1) : 1.0L);
        if (!correlationMode) {
            long double trace = 0.0L;
            for (int i = 0; i < n; ++i)
                trace += S->value(i, i);
            totalVariance = double(trace);
        }
        errors = ComponentAnalysisFunctions::undefinedAssociationErrorsOfSelection(
            *S, variableIdentifiers, association, p);
        d_output.updateProgress(0, pairs);
        d_output.stopProgress(0);
        d_output.startProgress(0, exportingLabel, 0.0, 0.0);
        if (!d_output.table(associationTitle, variableIdentifiers, variableIdentifiers, S))
            return;
    } else {
        // The association matrix S replaces X.
        d_output.runCounted(0, calculatingLabel, counter, pairs, [&X, &counter, mode, thread] {
            switch (mode) {
            case 0:
                MatrixOperations::createSymmetricMatrix_inplace_multiThreaded(
                    X, ComponentAnalysisFunctions::covarianceFunction, counter);
                break;
            case 1:
                MatrixOperations::createSymmetricMatrix_inplace_multiThreaded(
                    X, VectorOperations::dotProduct, counter);
                break;
            case 2:
                MatrixOperations::createSymmetricMatrix_inplace_multiThreaded(X,
                    skippedOnceStopped(
                        thread, ComponentAnalysisFunctions::distanceCovarianceFunction),
                    counter);
                break;
            default:
                MatrixOperations::createSymmetricMatrix_inplace_multiThreaded(X,
                    skippedOnceStopped(
                        thread, ComponentAnalysisFunctions::componentDistanceCorrelation),
                    counter);
                break;
            }
        });
        // After a stop X may be filled with NaN, so it must not be read before this check.
        if (d_output.stopRequested())
            return;

        if (!correlationMode) {
            long double trace = 0.0L;
            for (int i = 0; i < n; ++i)
                trace += X.at(i).at(i);
            totalVariance = double(trace);
        }
        // Found before the export and logged after it.
        errors = ComponentAnalysisFunctions::undefinedAssociationErrorsOfSelection(
            X, variableIdentifiers, association, p);
        d_output.startProgress(0, exportingLabel, 0.0, 0.0);
        // X is passed as an lvalue, which picks the const reference overload and leaves it intact
        // for the reduction below.
        if (!d_output.table(associationTitle, variableIdentifiers, variableIdentifiers, X))
            return;
    }
    d_output.stopProgress(0);

    // An undefined cell would spoil the whole reduction, so the run ends here, with the
    // association table already handed over.
    if (!errors.isEmpty()) {
        for (const QString &error : errors)
            d_output.log(LogListModel::Error, error);
        return;
    }

    // The reduction of S, or on the route through the items of G = Xᵀ·X / divisor, m × m.
    QVector<double> d;
    QVector<double> e;
    // A double, so that the cube below does not overflow int, as 2000 cubed would.
    const double reduced = throughItems ? m : n;
    // G must be divided by the same number as S, or its nonzero eigenvalues would not be those of
    // S.
    const double divisor = mode == 0 ? m - 1.0 : 1.0;
    QVector<QVector<double>> reducedMatrix;
    d_output.runCounted(0, QStringLiteral("Performing Householder transformation"), counter,
        (7.0 * reduced * reduced * reduced - 918.0 * reduced * reduced + 93605.0 * reduced
            - 182388.0)
            / 6.0,
        [&reducedMatrix, &X, throughItems, divisor, &d, &e, &counter, &stopAsked] {
            // On the route through the items X stays, as gramEigenvectors() still needs it to map
            // the vectors. Otherwise X already holds S and is moved, which saves an n × n copy.
            if (throughItems)
                reducedMatrix = MatrixOperations::gramMatrixOfColumns_multiThreaded(X, divisor);
            else
                reducedMatrix = std::move(X);
            MatrixOperations::tred2_multiThreaded(reducedMatrix, d, e, counter, stopAsked);
        });
    if (d_output.stopRequested())
        return;

    d_output.startProgress(0,
        QStringLiteral("Calculating eigenvalues and eigenvectors of real tridiagonal matrix"), 0.0,
        0.0);
    QVector<double> eigenvalues;
    // G has m eigenpairs, so k = 10 with m = 6 asks the solver for 6, while gramEigenvectors()
    // gets the full k. The solver leaves its vectors in reducedMatrix.
    const int info = d_tridiagonalEigenSolver(
        d, e, throughItems ? std::min(k, m) : k, eigenvalues, reducedMatrix);
    // E: the solver's vectors, or on the route through the items the leading ones mapped from G's
    // and the rest made when read.
    auto E = std::make_shared<MatrixOperations::GramEigenvectors>();
    if (throughItems && info == 0)
        *E = MatrixOperations::gramEigenvectors(
            X, divisor, reducedMatrix, eigenvalues, k, stopAsked);
    else
        E->leading = std::move(reducedMatrix);
    reducedMatrix = QVector<QVector<double>>();
    X = QVector<QVector<double>>();
    const QPair<LogListModel::Type, QString> outcome
        = ComponentAnalysisFunctions::eigenSolverOutcome(info);
    d_output.log(outcome.first, outcome.second);
    d_output.stopProgress(0);
    // Undefined eigenpairs would make every later table meaningless.
    if (info != 0) {
        return;
    }
    // gramEigenvectors() also looks at stopAsked, so after a stop its vectors may be incomplete.
    if (d_output.stopRequested())
        return;
    // Cell tables share ownership of the vectors, which can thus outlive run() for as long as such
    // a table is kept.
    const std::shared_ptr<const MatrixOperations::GramEigenvectors> vectors = E;

    QStringList componentLabels;
    for (int c = 0; c < eigenvalues.count(); ++c)
        componentLabels.append(QStringLiteral("Component ") + QString::number(c + 1));

    d_output.startProgress(0, QStringLiteral("Exporting eigenvalue summary"), 0.0, 0.0);
    if (!d_output.table(QStringLiteral("Eigenvalue summary"),
            { QStringLiteral("Eigenvalue"), QStringLiteral("Explained variance"),
                QStringLiteral("Cumulative explained variance") },
            componentLabels, eigenvalueSummary(eigenvalues, totalVariance)))
        return;
    d_output.stopProgress(0);

    // A table of E scaled column by column (the loadings), held or made when read as E is.
    const auto exportEigenvectors = [&](const QString &title, const QVector<double> &scales) {
        // When completion is set, leading holds just part of the columns, so the table has to read
        // through EigenvectorCells; the other branches take leading as the whole.
        if (vectors->completion)
            return d_output.table(title, componentLabels, variableIdentifiers,
                std::make_shared<const ComponentAnalysisTables::EigenvectorCells>(vectors, scales));
        if (scales.isEmpty())
            return d_output.table(title, componentLabels, variableIdentifiers, vectors->leading);
        QVector<QVector<double>> scaled = vectors->leading;
        MatrixOperations::applyFunctor_elementWise_inplace_multiThreaded_horizontal(
            scaled, scales, ComponentAnalysisFunctions::productFunction);
        return d_output.table(title, componentLabels, variableIdentifiers, std::move(scaled));
    };

    d_output.startProgress(0, QStringLiteral("Exporting eigenvectors"), 0.0, 0.0);
    if (!exportEigenvectors(QStringLiteral("Eigenvectors"), QVector<double>()))
        return;
    d_output.stopProgress(0);

    // X was replaced by S or released, so the data are fetched again. All four modes project these
    // centred values, the distance modes included.
    QVector<QVector<double>> Z = fetchData();
    if (!transformRows(Z, QStringLiteral("Centering data"),
            [](QVector<double> &row) { VectorOperations::centerToMeanOfZero_inplace(row); }))
        return;
    if (correlationMode) {
        if (!transformRows(Z, QStringLiteral("Scaling data"), [](QVector<double> &row) {
                VectorOperations::scaleVectorToStandardDeviation_inplace(row);
            }))
            return;
    }

    // E with all components of a wide matrix would be as large as n × n: the scores read it a
    // block of components at a time, with a look at Stop between blocks (each element is the
    // same sum whatever the blocks).
    d_output.startProgress(0, QStringLiteral("Calculating principal component scores"), 0.0, 0.0);
    const int components = vectors->columnCount();
    constexpr int ScoreBlock = 1024;
    QVector<QVector<double>> scores;
    // 2500 components run as blocks of 1024, 1024 and 452.
    for (int first = 0; first < components; first += ScoreBlock) {
        if (d_output.stopRequested())
            return;
        const int count = std::min(ScoreBlock, components - first);
        QVector<QVector<double>> part = MatrixOperations::transposedRows_x_matrix_multiThreaded(
            Z, count,
            [&vectors, first](int v0, int v1, int from, int width, double *out) {
                // from counts within the block, so first is added: from = 10 in the second block
                // is column 1034.
                vectors->rows(v0, v1, first + from, width, out);
            },
            ScoreBlock);
        if (first == 0 && count == components) {
            scores = std::move(part);
            break;
        }
        if (scores.isEmpty())
            scores.resize(part.size());
        for (int t = 0; t < part.size(); ++t) {
            if (first == 0)
                scores[t].reserve(components);
            // On a QVector, += appends and does not add up: the block's columns are joined to the
            // end of item t's row, which is why the blocks must come in ascending order.
            scores[t] += part.at(t);
        }
    }
    Z = std::move(scores);
    d_output.stopProgress(0);

    d_output.startProgress(0, QStringLiteral("Exporting principal component scores"), 0.0, 0.0);
    if (!d_output.table(QStringLiteral("principal component scores"), componentLabels,
            itemIdentifiers, std::move(Z)))
        return;
    d_output.stopProgress(0);

    if (!correlationMode)
        return;

    d_output.startProgress(0, QStringLiteral("Calculating factorloadings"), 0.0, 0.0);
    // A loading is the eigenvector element times the root of its eigenvalue: 0.5 with λ = 4 gives
    // 1.0.
    QVector<double> roots(eigenvalues.count());
    for (int c = 0; c < eigenvalues.count(); ++c)
        roots[c] = std::sqrt(eigenvalues.at(c));
    d_output.stopProgress(0);

    d_output.startProgress(0, QStringLiteral("Exporting factorloadings"), 0.0, 0.0);
    if (exportEigenvectors(QStringLiteral("Factorloadings"), roots))
        d_output.stopProgress(0);
}
