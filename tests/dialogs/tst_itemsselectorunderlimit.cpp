#include "childprocess.h"
#include "hangguard.h"
#include "itemselectormodel.h"
#include "itemsselectorbuildingblockwidget.h"
#include "pairofqstringlistandintlist.h"
#include "selectinselector.h"

#include <QApplication>
#include <QListView>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Set in the child to what it does, "move" or "list", with the bytes its address space may grow
// by once its identifiers are made.
const char caseVariable[] = "CORVALA_TEST_SELECTOR_CASE";
const char marginVariable[] = "CORVALA_TEST_SELECTOR_MARGIN";

// Probe-set names as a study's variables have them.
QStringList identifiers(int count)
{
    QStringList list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list.append(QStringLiteral("%1_s_at").arg(200000 + i));
    return list;
}

// The child: the selector shown with its identifiers, then the case under the limit. It says
// how many entries each list holds and the line the block shows.
[[noreturn]] void runCase(int argc, char **argv, const QByteArray &which, rlim_t margin)
{
    QApplication application(argc, argv);
    qRegisterMetaTypeStreamOperators<PairOfQStringListAndIntList>("pairOfQStringListAndIntList");
    const bool move = which == "move";
    QStringList given = identifiers(move ? 12625 : 1600000);
    QWidget window;
    window.resize(700, 500);
    auto *layout = new QVBoxLayout(&window);
    auto *selector = new ItemsSelectorBuildingBlockWidget(nullptr,
        QStringLiteral("itemsSelectorBuildingBlockWidget_variables"),
        QStringLiteral("Select variables"), QStringList(), QList<int>());
    layout->addWidget(selector);
    if (move)
        selector->setItemsIdentifierAndNumber(given, QList<int>());
    window.show();
    QTest::qWait(20);
    if (!limitAddressSpaceGrowth(margin))
        sayAndExit("no limit");
    if (move)
        moveAllAsTheViewsDo(selector);
    else
        selector->setItemsIdentifierAndNumber(given, QList<int>());
    // The views lay out and paint what they were given.
    QTest::qWait(50);
    window.repaint();
    QApplication::processEvents();
    sayAndExit(QStringLiteral("%1 %2 %3")
                   .arg(selector->notSelectedModel()->rowCount())
                   .arg(selector->selectedModel()->rowCount())
                   .arg(selector->shownLine())
                   .toUtf8());
}

} // namespace

class TestItemsSelectorUnderLimit : public QObject
{
    Q_OBJECT

private slots:
    void endsWithEntriesOrLine_data();
    void endsWithEntriesOrLine();
};

void TestItemsSelectorUnderLimit::endsWithEntriesOrLine_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<int>("marginMiB");
    QTest::addColumn<QString>("said");
    const QString line = QStringLiteral("stopped: not enough memory under the address-space limit "
                                        "(ulimit -v) of ");
    // 12,625 identifiers take a few MB in the lists and views.
    QTest::newRow("12,625 moved") << "move" << 128 << "0 12625 ";
    // Too little left for the window to go on after the move: the lists stay as they were.
    QTest::newRow("12,625 kept out of a full address space")
        << "move" << 16 << QStringLiteral("12625 0 listing 12625 entries ") + line;
    // 1,600,000 entries would need their lists, the filter's mapping and the views' layout.
    QTest::newRow("1,600,000 kept out")
        << "list" << 48 << QStringLiteral("0 0 listing 1600000 entries ") + line;
}

void TestItemsSelectorUnderLimit::endsWithEntriesOrLine()
{
    QFETCH(QString, which);
    QFETCH(int, marginMiB);
    QFETCH(QString, said);
    if (sanitizerSlowdown() > 1.0)
        QSKIP("a sanitizer's shadow memory leaves no address-space limit to test with");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(caseVariable), which);
    const QString answer = runChildWithin(
        marginVariable, rlim_t(marginMiB) << 20, {}, HangGuard::childMs / 1000 + 30, environment);
    QVERIFY2(answer.startsWith(said), qPrintable(answer));
}

int main(int argc, char *argv[])
{
    const QByteArray which = qgetenv(caseVariable);
    const QByteArray margin = qgetenv(marginVariable);
    if (!which.isEmpty() && !margin.isEmpty())
        runCase(argc, argv, which, rlim_t(margin.toULongLong()));
    QApplication application(argc, argv);
    TestItemsSelectorUnderLimit test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_itemsselectorunderlimit.moc"
