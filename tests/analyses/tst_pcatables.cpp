// The tables of a principal component analysis on the route through the items, where the
// association matrix and the eigenvectors past the rank are made when read.
#include "componentanalysisfunctions.h"
#include "componentanalysistables.h"
#include "grameigenpairs.h"
#include "kernelwidths.h"
#include "matrixoperations.h"
#include "principalcomponentanalysisworkerclass.h"
#include "result.h"
#include "tableresultitem.h"
#include "vectoroperations.h"

#include "io/recordedworkerrun.h"
#include "widedatafixture.h"

#include <QtTest>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using Rows = QVector<QVector<double>>;
using Parameters = PrincipalComponentAnalysisWorkerClass::Parameters;
using Storage = TableResultItem::Storage;

namespace {

RecordedRun runWorker(
    const WideData::Fixture &f, BaseMatrix::Orientation orientation, int mode, int k)
{
    Parameters p;
    p.d_dataset = f.dataset;
    p.d_mode = mode;
    p.d_numberOfComponentsToExtract = k;
    p.d_orientation = orientation;
    p.d_selectedVariableIdentifiersAndIndexes = f.variables;
    p.d_selectedItemIdentifiersAndIndexes = f.items;
    auto *worker = new PrincipalComponentAnalysisWorkerClass(nullptr, &p);
    QObject::connect(
        worker, &BaseWorkerClass::resultAvailable, worker, [](Result *result) { delete result; },
        Qt::DirectConnection);
    return runRecorded(worker);
}

const TableResultItem *table(const RecordedRun &run, const QString &name)
{
    for (const auto &item : run.resultItems)
        if (item->name() == name)
            return static_cast<const TableResultItem *>(item.data());
    return nullptr;
}

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The completion as it was stored before it was made when read: Q = I − Y·T·Yᵀ from the QR of
// the leading columns L, the product of P = Y·T and Yᵀ's columns by the library's product as a
// whole matrix, then each column turned so that its first element of largest magnitude is
// positive; turned counts the columns turned.
Rows storedCompletion(const Rows &L, int k, int *turned = nullptr)
{
    const int n = L.size();
    const int r = L.at(0).size();
    Rows tail(n, QVector<double>(k - r, 0.0));
    if (r == 0) {
        for (int j = 0; j < k; ++j)
            tail[j][j] = 1.0;
        return tail;
    }
    Rows Y;
    Rows T;
    MatrixOperations::householderReflectors(L, Y, T);
    const Rows P = MatrixOperations::matrix1_x_matrix2_multiThreaded(Y, T);
    Rows Yt(r, QVector<double>(k - r));
    for (int i = 0; i < r; ++i)
        for (int j = r; j < k; ++j)
            Yt[i][j - r] = Y.at(j).at(i);
    tail = MatrixOperations::matrix1_x_matrix2_multiThreaded(P, Yt);
    for (int v = 0; v < n; ++v) {
        for (int j = 0; j < k - r; ++j)
            tail[v][j] = -tail[v][j];
        if (v >= r && v < k)
            tail[v][v - r] += 1.0;
    }
    for (int j = 0; j < k - r; ++j) {
        double largest = -1.0;
        bool negative = false;
        for (int v = 0; v < n; ++v)
            if (std::abs(tail[v][j]) > largest) {
                largest = std::abs(tail[v][j]);
                negative = tail[v][j] < 0.0;
            }
        if (negative) {
            for (int v = 0; v < n; ++v)
                tail[v][j] *= -1.0;
            if (turned)
                ++*turned;
        }
    }
    return tail;
}

} // namespace

class TestPcaTables : public QObject
{
    Q_OBJECT

private slots:
    void associationCellsAreTheMaterialisedMatrix_data();
    void associationCellsAreTheMaterialisedMatrix();
    void completionMadeWhenReadIsTheStoredOne_data();
    void completionMadeWhenReadIsTheStoredOne();
    void tablesKeepTheFormTheyComeIn_data();
    void tablesKeepTheFormTheyComeIn();
    void shownCellsAreTheExportedRows_data();
    void shownCellsAreTheExportedRows();
};
void TestPcaTables::associationCellsAreTheMaterialisedMatrix_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("variables");
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("orientation");
    QTest::newRow("covariance, 40 x 7") << 0 << 40 << 7 << int(BaseMatrix::row);
    QTest::newRow("correlation, 40 x 7") << 1 << 40 << 7 << int(BaseMatrix::row);
    // Items past the dot product's chunk of 256 and the kernels' tiles.
    QTest::newRow("covariance, 300 x 260, columns") << 0 << 300 << 260 << int(BaseMatrix::column);
    QTest::newRow("correlation, 23 x 22") << 1 << 23 << 22 << int(BaseMatrix::row);
}

// Every cell of S made when read has the bits of the matrix the symmetric builder materialises
// from the same preprocessed rows, and the explained variance divides by that matrix's trace.
void TestPcaTables::associationCellsAreTheMaterialisedMatrix()
{
    QFETCH(int, mode);
    QFETCH(int, variables);
    QFETCH(int, items);
    QFETCH(int, orientation);
    const WideData::Fixture f
        = WideData::make(variables, items, BaseMatrix::Orientation(orientation));
    const RecordedRun run = runWorker(f, BaseMatrix::Orientation(orientation), mode, 3);
    QVERIFY(run.finished);
    QVERIFY(run.linesOfType(LogListModel::Error).isEmpty());
    const TableResultItem *S = table(run,
        mode == 0 ? QStringLiteral("Covariance matrix") : QStringLiteral("Correlation matrix"));
    QVERIFY(S);
    QCOMPARE(S->storage(), Storage::Computed);

    Rows materialised = f.values;
    for (QVector<double> &row : materialised) {
        VectorOperations::centerToMeanOfZero_inplace(row);
        if (mode == 1)
            VectorOperations::normalizeVector_inplace(row);
    }
    std::atomic<double> counter { 0.0 };
    if (mode == 0)
        MatrixOperations::createSymmetricMatrix_inplace_multiThreaded(
            materialised, ComponentAnalysisFunctions::covarianceFunction, counter);
    else
        MatrixOperations::createSymmetricMatrix_inplace_multiThreaded(
            materialised, VectorOperations::dotProduct, counter);

    const TableCells cells = S->cells();
    QVector<double> row(variables);
    for (int i = 0; i < variables; ++i) {
        for (int j = 0; j < variables; ++j)
            QVERIFY2(sameBits(S->cell(i, j).toDouble(), materialised[i][j]),
                qPrintable(QStringLiteral("(%1, %2)").arg(i).arg(j)));
        // A stretch of a row as the export reads it.
        const int first = i % 5;
        cells.doubles()->values(i, first, variables - first, row.data());
        for (int j = first; j < variables; ++j)
            QVERIFY(sameBits(row[j - first], materialised[i][j]));
    }

    const TableResultItem *summary = table(run, QStringLiteral("Eigenvalue summary"));
    QVERIFY(summary);
    long double trace = 0.0L;
    for (int i = 0; i < variables; ++i)
        trace += materialised[i][i];
    const double total = mode == 0 ? double(trace) : double(variables);
    for (int c = 0; c < summary->rowCount(); ++c) {
        const double eigenvalue = summary->cell(c, 0).toDouble();
        QVERIFY(sameBits(summary->cell(c, 1).toDouble(), std::abs(eigenvalue) / total * 100.0));
    }
}

void TestPcaTables::completionMadeWhenReadIsTheStoredOne_data()
{
    QTest::addColumn<int>("variables");
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("components");
    QTest::addColumn<bool>("zero");
    QTest::addColumn<bool>("turnsAColumn");
    QTest::newRow("30 x 6, all") << 30 << 6 << 30 << false << false;
    QTest::newRow("30 x 6, two past the rank") << 30 << 6 << 7 << false << false;
    // More completion columns than one block of reflector columns.
    QTest::newRow("700 x 9, all") << 700 << 9 << 700 << false << false;
    // No direction of its own: the completion is the identity's columns.
    QTest::newRow("zero data, 12 x 4") << 12 << 4 << 12 << true << false;
    // One of the two completion columns is turned.
    QTest::newRow("21 x 20, all, a column turned") << 21 << 20 << 21 << false << true;
}

// The eigenvectors past the leading ones, made when read from the reflectors, have the bits of
// the columns the QR's product stored, read cell by cell or by stretches of rows and columns,
// at every kernel width; together with the leading ones they are orthonormal.
void TestPcaTables::completionMadeWhenReadIsTheStoredOne()
{
    QFETCH(int, variables);
    QFETCH(int, items);
    QFETCH(int, components);
    QFETCH(bool, zero);
    QFETCH(bool, turnsAColumn);
    const int n = variables;
    const int k = components;
    Rows X = WideData::make(n, items, BaseMatrix::row).values;
    for (QVector<double> &row : X) {
        if (zero)
            row.fill(0.0);
        VectorOperations::centerToMeanOfZero_inplace(row);
    }
    const double divisor = items - 1.0;

    for (int kernel = 0; kernel < MatrixOperations::Detail::kernelCount(); ++kernel) {
        KernelWidthInUse width(kernel);
        const QString name = QLatin1String(MatrixOperations::Detail::kernelName(kernel));
        Rows G = MatrixOperations::gramMatrixOfColumns_multiThreaded(X, divisor);
        QVector<double> d, e, eigenvalues;
        MatrixOperations::tred2_multiThreaded(G, d, e);
        QCOMPARE(MatrixOperations::eigenvaluesAndEigenVectorsOfRealTridiagonalMatrix(
                     d, e, items, eigenvalues, G),
            0);
        QVector<double> values = eigenvalues;
        const MatrixOperations::GramEigenvectors E
            = MatrixOperations::gramEigenvectors(X, divisor, G, values, k);
        const int r = E.leading.at(0).size();
        QVERIFY2(zero ? r == 0 : r == items - 1, qPrintable(QString::number(r)));
        QVERIFY(E.completion);
        QCOMPARE(E.columnCount(), k);

        int turned = 0;
        const Rows stored = storedCompletion(E.leading, k, &turned);
        if (turnsAColumn)
            QVERIFY(turned > 0);
        for (int v = 0; v < n; ++v)
            for (int j = 0; j < k - r; ++j)
                QVERIFY2(sameBits(E.completion->value(v, j), stored[v][j]),
                    qPrintable(QStringLiteral("%1 (%2, %3)").arg(name).arg(v).arg(j)));
        // Stretches that start and end inside blocks of columns and of rows.
        const int windows[][4] = { { 0, n, 0, k }, { 3, std::min(n, 70), r / 2, k - r / 2 - 1 },
            { n - 1, n, k - 2, 2 } };
        for (const auto &w : windows) {
            std::vector<double> out(size_t(w[1] - w[0]) * size_t(w[3]));
            E.rows(w[0], w[1], w[2], w[3], out.data());
            for (int v = w[0]; v < w[1]; ++v)
                for (int c = w[2]; c < w[2] + w[3]; ++c) {
                    const double expected = c < r ? E.leading[v][c] : stored[v][c - r];
                    QVERIFY2(
                        sameBits(out[size_t(v - w[0]) * size_t(w[3]) + size_t(c - w[2])], expected),
                        qPrintable(QStringLiteral("%1 (%2, %3)").arg(name).arg(v).arg(c)));
                }
        }
        QVector<double> again = eigenvalues;
        const Rows whole = MatrixOperations::eigenvectorsThroughGramMatrix(X, divisor, G, again, k);
        QCOMPARE(again, values);
        for (int v = 0; v < n; ++v)
            for (int c = 0; c < k; ++c)
                QVERIFY(sameBits(whole[v][c], c < r ? E.leading[v][c] : stored[v][c - r]));

        if (kernel > 0)
            continue;
        double worst = 0.0;
        for (int a = 0; a < k; ++a)
            for (int b = a; b < k; ++b) {
                double dot = 0.0;
                for (int v = 0; v < n; ++v)
                    dot += whole[v][a] * whole[v][b];
                worst = std::max(worst, std::abs(dot - (a == b ? 1.0 : 0.0)));
            }
        QVERIFY2(worst <= 1e-13, qPrintable(QString::number(worst)));
    }
}

void TestPcaTables::tablesKeepTheFormTheyComeIn_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("variables");
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("components");
    QTest::addColumn<QList<int>>("forms"); // S, eigenvectors, scores, loadings (or -1)
    const int computed = int(Storage::Computed);
    const int doubles = int(Storage::Doubles);
    QTest::newRow("covariance, wide, within the rank")
        << 0 << 40 << 8 << 5 << QList<int> { computed, doubles, doubles, -1 };
    QTest::newRow("covariance, wide, all")
        << 0 << 40 << 8 << 40 << QList<int> { computed, computed, doubles, -1 };
    QTest::newRow("correlation, wide, all")
        << 1 << 40 << 8 << 40 << QList<int> { computed, computed, doubles, computed };
    QTest::newRow("correlation, wide, within the rank")
        << 1 << 40 << 8 << 3 << QList<int> { computed, doubles, doubles, doubles };
    // As many items as variables, and the distance modes: S is built and held.
    QTest::newRow("covariance, square")
        << 0 << 8 << 8 << 8 << QList<int> { doubles, doubles, doubles, -1 };
    QTest::newRow("distance correlation, wide")
        << 3 << 12 << 6 << 12 << QList<int> { doubles, doubles, doubles, doubles };
}

void TestPcaTables::tablesKeepTheFormTheyComeIn()
{
    QFETCH(int, mode);
    QFETCH(int, variables);
    QFETCH(int, items);
    QFETCH(int, components);
    QFETCH(QList<int>, forms);
    const WideData::Fixture f = WideData::make(variables, items, BaseMatrix::row);
    const RecordedRun run = runWorker(f, BaseMatrix::row, mode, components);
    QVERIFY(run.finished);
    QVERIFY(run.linesOfType(LogListModel::Error).isEmpty());
    const QStringList association { "Covariance matrix", "Correlation matrix",
        "Distance covariance matrix", "Distance correlation matrix" };
    const QStringList titles { association.at(mode), "Eigenvectors", "principal component scores",
        "Factorloadings" };
    for (int t = 0; t < titles.size(); ++t) {
        const TableResultItem *item = table(run, titles.at(t));
        QCOMPARE(item != nullptr, forms.at(t) >= 0);
        if (item)
            QVERIFY2(int(item->storage()) == forms.at(t), qPrintable(titles.at(t)));
    }
    QCOMPARE(table(run, "Eigenvalue summary")->storage(), Storage::Doubles);
}

void TestPcaTables::shownCellsAreTheExportedRows_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("variables");
    QTest::addColumn<int>("items");
    // All components, so that the completion is made when read; at 21 x 20 it turns one of its
    // two columns, at 40 x 8 the loadings have seven leading columns.
    QTest::newRow("covariance, 21 x 20") << 0 << 21 << 20;
    QTest::newRow("correlation, 21 x 20") << 1 << 21 << 20;
    QTest::newRow("correlation, 40 x 8") << 1 << 40 << 8;
}

// The eigenvectors and loadings made when read show in the view, one cell at a time, the bits the
// export reads a row or a stretch of one at a time, turned columns and stretches that start past
// column 0 included; every eigenvector shows its element of largest magnitude positive.
void TestPcaTables::shownCellsAreTheExportedRows()
{
    QFETCH(int, mode);
    QFETCH(int, variables);
    QFETCH(int, items);
    const WideData::Fixture f = WideData::make(variables, items, BaseMatrix::row);
    const RecordedRun run = runWorker(f, BaseMatrix::row, mode, variables);
    QVERIFY(run.finished);
    QVERIFY(run.linesOfType(LogListModel::Error).isEmpty());
    QStringList titles { QStringLiteral("Eigenvectors") };
    if (mode == 1)
        titles << QStringLiteral("Factorloadings");
    const int rank = items - 1;
    for (const QString &title : qAsConst(titles)) {
        const TableResultItem *item = table(run, title);
        QVERIFY(item);
        QCOMPARE(item->storage(), Storage::Computed);
        const int k = item->columnCount();
        QCOMPARE(k, variables);
        const TableCellSource *source = item->cells().doubles();
        std::vector<double> row(size_t(k), 0.0);
        std::vector<double> stretch(size_t(k), 0.0);
        Rows shown(variables, QVector<double>(k));
        for (int v = 0; v < variables; ++v) {
            source->values(v, 0, k, row.data());
            for (int c = 0; c < k; ++c) {
                shown[v][c] = item->cell(v, c).toDouble();
                QVERIFY2(sameBits(shown[v][c], row[size_t(c)]),
                    qPrintable(QStringLiteral("%1 (%2, %3)").arg(title).arg(v).arg(c)));
            }
            // Stretches from inside the leading columns, at the completion's first column and
            // inside it, to the end or two columns long.
            for (const int first : { 1, rank - 1, rank, rank + 1 })
                for (const int count : { k - first, std::min(2, k - first) }) {
                    source->values(v, first, count, stretch.data());
                    for (int c = 0; c < count; ++c)
                        QVERIFY2(sameBits(stretch[size_t(c)], row[size_t(first + c)]),
                            qPrintable(QStringLiteral("%1 (%2, %3 from %4)")
                                           .arg(title)
                                           .arg(v)
                                           .arg(first + c)
                                           .arg(first)));
                }
        }
        if (title == QLatin1String("Eigenvectors"))
            for (int c = 0; c < k; ++c)
                QVERIFY2(WideData::largestElementIsPositive(WideData::column(shown, c)),
                    qPrintable(QString::number(c)));
    }
}

QTEST_GUILESS_MAIN(TestPcaTables)
#include "tst_pcatables.moc"
