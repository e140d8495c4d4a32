#include "calculatedescriptivesdialog.h"
#include "childprocess.h"
#include "dataset.h"
#include "dialogs/selectinselector.h"
#include "hangguard.h"
#include "itemselectormodel.h"
#include "itemsselectorbuildingblockwidget.h"
#include "pairofqstringlistandintlist.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

#include <cmath>

namespace {

// Set in the child to the bytes its address space may grow by once the dialog is shown.
const char marginVariable[] = "CORVALA_TEST_DESCRIPTIVES_MARGIN";

// A study's shape: 12,625 variables over 128 items, values of four decimals, nearly all distinct,
// so that "count" lists about 1.6 million values once every variable is chosen.
QSharedPointer<BaseDataset> study()
{
    auto dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
    QStringList items;
    for (int i = 0; i < 128; ++i)
        items.append(QStringLiteral("s%1").arg(i));
    dataset->header(BaseMatrix::column).append(items);
    QRandomGenerator generator(12625);
    for (int v = 0; v < 12625; ++v) {
        QVector<double> row(items.size());
        for (double &value : row)
            value = std::round(generator.generateDouble() * 1e9) / 1e4;
        dataset->appendVector<double>(QStringLiteral("%1_at").arg(31300 + v), row, BaseMatrix::row);
    }
    return dataset;
}

ItemsSelectorBuildingBlockWidget *selector(QDialog &dialog, const char *role)
{
    return dialog.findChild<ItemsSelectorBuildingBlockWidget *>(
        QStringLiteral("itemsSelectorBuildingBlockWidget_") + QLatin1String(role));
}

// The child: "count" chosen, then under the limit every variable moved to the selected list, as
// Ctrl+A and a drag do. It says how many variables were moved, how many values are offered and
// the line the values selector shows, once the values are in or the line is.
[[noreturn]] void runCase(int argc, char **argv, rlim_t margin)
{
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("corvala-test"));
    QCoreApplication::setApplicationName(QStringLiteral("descriptives-under-limit"));
    qRegisterMetaTypeStreamOperators<PairOfQStringListAndIntList>("pairOfQStringListAndIntList");
    CalculateDescriptivesDialog dialog(nullptr, QStringLiteral("Calculate descriptives"),
        QStringLiteral("calculateDescriptivesDialog"), study(), false);
    dialog.resize(1000, 800);
    dialog.show();
    QTest::qWait(20);
    ItemsSelectorBuildingBlockWidget *descriptives = selector(dialog, "descriptives");
    const int count
        = descriptives->notSelectedModel()->itemsIdentifierAndNumber().first.indexOf("count");
    selectRows(descriptives, { count });
    ItemsSelectorBuildingBlockWidget *values = selector(dialog, "values");
    // The values of no variable: the collection's thread has run once.
    const QDeadlineTimer idle(HangGuard::childMs);
    while (!values->isEnabled() && !idle.hasExpired())
        QTest::qWait(10);
    if (!limitAddressSpaceGrowth(margin))
        sayAndExit("no limit");
    ItemsSelectorBuildingBlockWidget *variables = selector(dialog, "variables");
    moveAllAsTheViewsDo(variables);
    const QDeadlineTimer deadline(HangGuard::childMs);
    while ((!values->isEnabled() || values->notSelectedModel()->rowCount() == 0)
        && values->shownLine().isEmpty() && !deadline.hasExpired())
        QTest::qWait(20);
    dialog.repaint();
    QApplication::processEvents();
    sayAndExit(QStringLiteral("%1 %2 %3")
                   .arg(variables->selectedModel()->rowCount())
                   .arg(values->notSelectedModel()->rowCount())
                   .arg(values->shownLine())
                   .toUtf8());
}

} // namespace

class TestCalculateDescriptivesUnderLimit : public QObject
{
    Q_OBJECT

private slots:
    void manyValuesEndWithTheirLine_data();
    void manyValuesEndWithTheirLine();
};

void TestCalculateDescriptivesUnderLimit::manyValuesEndWithTheirLine_data()
{
    QTest::addColumn<int>("marginMiB");
    // The distinct values take about 180 MB while they are collected, their list and its view
    // another 50 MB: short of the first, or of the second.
    QTest::newRow("collection does not fit") << 120;
    QTest::newRow("list does not fit") << 190;
}

// The variables are moved and the values selector says in one line why it offers nothing; the
// dialog goes on.
void TestCalculateDescriptivesUnderLimit::manyValuesEndWithTheirLine()
{
    QFETCH(int, marginMiB);
    if (sanitizerSlowdown() > 1.0)
        QSKIP("a sanitizer's shadow memory leaves no address-space limit to test with");
    const QString said = runChildWithin(
        marginVariable, rlim_t(marginMiB) << 20, {}, HangGuard::childMs / 1000 + 60);
    const QRegularExpression expected(QStringLiteral(
        "^12625 0 (collecting the values|listing \\d+ entries) stopped: not enough memory under "
        "the address-space limit \\(ulimit -v\\) of \\d+ MiB$"));
    QVERIFY2(expected.match(said).hasMatch(), qPrintable(said));
}

int main(int argc, char *argv[])
{
    const QByteArray margin = qgetenv(marginVariable);
    if (!margin.isEmpty())
        runCase(argc, argv, rlim_t(margin.toULongLong()));
    QApplication application(argc, argv);
    TestCalculateDescriptivesUnderLimit test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_calculatedescriptivesunderlimit.moc"
