/*
 * Checks the tree item that edits a chart axis: which rows it builds for each kind of axis, what
 * its editors show, and which edits reach the axis. A test makes an axis, builds the item on it in
 * a fresh tree, finds an editor by its path of row labels, changes it and reads the axis back.
 * Building the rows must not alter the axis, even where an editor shows a rounded value. Edits
 * that would exceed the limits of a plot file are either clamped by the editor or refused, with
 * the reason in its tool tip.
 */
#include "editortree.h"
#include "setaxisparameterstreewidgetitem.h"
#include "setbrushparameterstreewidgetitem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QValueAxis>
#include <QtTest>

#include <functional>
#include <limits>
#include <memory>

QT_CHARTS_USE_NAMESPACE

typedef std::function<QAbstractAxis *()> MakeAxis;
// QtTest keeps the values of a data row by meta type, so addColumn and QFETCH need this
// declaration to carry the factory.
Q_DECLARE_METATYPE(MakeAxis)

namespace {

// Labels stand in column 0 and editors in column 1. The tree owns the items put in it, and the
// tests declare the axis before the tree, so that the tree is destroyed first and no editor
// outlives its axis.
std::unique_ptr<QTreeWidget> newTree()
{
    auto tree = std::make_unique<QTreeWidget>();
    tree->setColumnCount(2);
    return tree;
}

// A missing group gives a list that matches no expected one, so the comparison fails with a
// readable message instead of following a null pointer.
QStringList labelsAt(QTreeWidgetItem *item, const QString &label)
{
    QTreeWidgetItem *group = row(item, label);
    return group ? rowLabels(group) : QStringList { "<missing>" };
}

} // namespace

// QtTest calls the slots one by one. They share no members: each makes its own axes and tree, so a
// test can be changed or run alone.
class TestAxisItem : public QObject
{
    Q_OBJECT

private slots:
    void rowsOfEachKind_data();
    void rowsOfEachKind();
    void logBaseIsTruncatedAndKept();
    void boundsShownAtTwoDecimalsAreKept();
    void minimumAboveTheMaximumGoesToTheAxis();
    void logMinimumAndMaximumReachTheLogAxis();
    void dateTimeRowsReachTheAxis();
    void categoryPosition();
    void tickMaximaKeepTheGridLinesWithinTheFileBound_data();
    void tickMaximaKeepTheGridLinesWithinTheFileBound();
    void logTicksBeyondTheFileBoundAreRefused();
    void labelFormatsAreRefusedAsTheFileRefusesThem_data();
    void labelFormatsAreRefusedAsTheFileRefusesThem();
    void commonEditsReachTheAxis();
    void shadesBrushIsTheShadesBrush();
    void nullAndRetargeting();
};

// The label lists are compared in order, so a row that moves fails as surely as one that is
// missing. An empty boundsEditor means that the axis has no bounds rows whose editors could be
// checked.
void TestAxisItem::rowsOfEachKind_data()
{
    QTest::addColumn<MakeAxis>("make");
    QTest::addColumn<QStringList>("top");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QString>("boundsEditor");

    // The bar category and category axes have these rows alone at the top level; the other kinds
    // add their bounds and their ticks or base.
    const QStringList common { "Grid line", "Labels", "Line", "Shades", "Title" };
    QTest::newRow("bar category") << MakeAxis([] { return new QBarCategoryAxis; }) << common
                                  << QStringList { "Angle", "Brush", "Font", "Visible" }
                                  << QString();
    QTest::newRow("category") << MakeAxis([] { return new QCategoryAxis; }) << common
                              << QStringList { "Angle", "Brush", "Font", "Position", "Visible" }
                              << QString();
    QTest::newRow("value") << MakeAxis([] { return new QValueAxis; })
                           << QStringList { "Grid line", "Labels", "Line", "Maximum", "Minimum",
                                  "Shades", "Ticks", "Title" }
                           << QStringList { "Angle", "Brush", "Font", "Format", "Visible" }
                           << "QDoubleSpinBox";
    QTest::newRow("log value") << MakeAxis([] { return new QLogValueAxis; })
                               << QStringList { "Base", "Grid line", "Labels", "Line", "Maximum",
                                      "Minimum", "Shades", "Title" }
                               << QStringList { "Angle", "Brush", "Font", "Format", "Visible" }
                               << "QDoubleSpinBox";
    QTest::newRow("date-time") << MakeAxis([] { return new QDateTimeAxis; })
                               << QStringList { "Grid line", "Labels", "Line", "Maximum",
                                      "Major tick count", "Minimum", "Shades", "Title" }
                               << QStringList { "Angle", "Brush", "Font", "Visible" }
                               << "QDateTimeEdit";
}

void TestAxisItem::rowsOfEachKind()
{
    QFETCH(MakeAxis, make);
    QFETCH(QStringList, top);
    QFETCH(QStringList, labels);
    QFETCH(QString, boundsEditor);

    // The factory returns a new axis without a parent, so the test has to own it.
    const std::unique_ptr<QAbstractAxis> axis(make());
    const auto tree = newTree();
    auto *item
        = new SetAxisParametersTreeWidgetItem(tree.get(), QStringLiteral("An axis"), axis.get());
    QCOMPARE(item->text(0), QStringLiteral("An axis"));
    // The item of the axis itself is only a heading and carries no editor.
    QVERIFY(!tree->itemWidget(item, 1));
    QCOMPARE(rowLabels(item), top);
    QCOMPARE(labelsAt(item, "Labels"), labels);
    QCOMPARE(labelsAt(item, "Grid line"), QStringList({ "Major", "Minor" }));
    // labelsAt() looks one level down, so the rows inside Major and Minor are reached by nested
    // row() calls.
    QCOMPARE(rowLabels(row(row(item, "Grid line"), "Major")), QStringList({ "Pen", "Visible" }));
    QCOMPARE(rowLabels(row(row(item, "Grid line"), "Minor")), QStringList({ "Pen", "Visible" }));
    QCOMPARE(labelsAt(item, "Line"), QStringList({ "Pen", "Visible" }));
    QCOMPARE(labelsAt(item, "Shades"), QStringList({ "Brush", "Pen", "Visible" }));
    QCOMPARE(labelsAt(item, "Title"), QStringList({ "Brush", "Font", "Text" }));
    if (top.contains("Ticks"))
        QCOMPARE(labelsAt(item, "Ticks"), QStringList({ "Major count", "Minor count" }));
    if (!boundsEditor.isEmpty()) {
        for (const char *bound : { "Maximum", "Minimum" }) {
            QWidget *editor = editorAt<QWidget>(item, { QString::fromLatin1(bound) });
            QVERIFY(editor);
            // The expected type comes from the data row as text, so the class name is compared; a
            // subclass with its own meta object would not match.
            QCOMPARE(QString::fromLatin1(editor->metaObject()->className()), boundsEditor);
        }
    }
    auto *angle = editorAt<QSpinBox>(item, { "Labels", "Angle" });
    QCOMPARE(angle->minimum(), -360);
    QCOMPARE(angle->maximum(), 360);
}

// The box holds whole numbers, so a base of 2.5 is shown as 2. That 2 must not be written back
// while the row is built: the axis keeps 2.5 until the user picks another value, here 3.
void TestAxisItem::logBaseIsTruncatedAndKept()
{
    QLogValueAxis axis;
    axis.setBase(2.5);
    const auto tree = newTree();
    auto *item = new SetAxisParametersTreeWidgetItem(tree.get(), QString(), &axis);
    auto *base = editorAt<QSpinBox>(item, { "Base" });
    QVERIFY(base);
    QCOMPARE(base->value(), 2);
    // A logarithm to base 1 does not exist, so 2 is the smallest whole base.
    QCOMPARE(base->minimum(), 2);
    QCOMPARE(base->maximum(), std::numeric_limits<int>::max());
    QCOMPARE(axis.base(), 2.5);
    base->setValue(3);
    QCOMPARE(axis.base(), 3.0);
}

// Two decimals turn 0.123 into 0.12 and 9.876 into 9.88. The axis must still hold the exact bounds
// afterwards, or opening the editor would shift the plot.
void TestAxisItem::boundsShownAtTwoDecimalsAreKept()
{
    QValueAxis axis;
    axis.setRange(0.123, 9.876);
    axis.setLabelFormat(QStringLiteral("%.1f"));
    const auto tree = newTree();
    auto *item = new SetAxisParametersTreeWidgetItem(tree.get(), QString(), &axis);
    auto *maximum = editorAt<QDoubleSpinBox>(item, { "Maximum" });
    auto *minimum = editorAt<QDoubleSpinBox>(item, { "Minimum" });
    QCOMPARE(minimum->text(), QStringLiteral("0.12"));
    QCOMPARE(maximum->text(), QStringLiteral("9.88"));
    QCOMPARE(axis.min(), 0.123);
    QCOMPARE(axis.max(), 9.876);
    // The boxes reach over the whole range of double, since the default range of a spin box, 0 to
    // 99.99, would clamp an axis bound beyond it.
    QCOMPARE(maximum->maximum(), std::numeric_limits<double>::max());
    QCOMPARE(minimum->minimum(), -std::numeric_limits<double>::max());
    QCOMPARE(maximum->singleStep(), 1.0);
    QCOMPARE(maximum->decimals(), 2);
    auto *major = editorAt<QSpinBox>(item, { "Ticks", "Major count" });
    auto *minor = editorAt<QSpinBox>(item, { "Ticks", "Minor count" });
    QCOMPARE(major->value(), axis.tickCount());
    QCOMPARE(major->minimum(), 2);
    QCOMPARE(minor->minimum(), 0);
    // 5 ticks leave room for (10000 - 5) / 4 minor ticks, beyond the 1000 a file may hold.
    QCOMPARE(minor->maximum(), 1000);
    major->setValue(9);
    QCOMPARE(axis.tickCount(), 9);
    minor->setValue(3);
    QCOMPARE(axis.minorTickCount(), 3);
    // The typed letter lands behind the existing text. The result is still accepted, as one number
    // followed by a plain letter e.
    QTest::keyClicks(editorAt<QLineEdit>(item, { "Labels", "Format" }), QStringLiteral("e"));
    QCOMPARE(axis.labelFormat(), QStringLiteral("%.1fe"));
}

void TestAxisItem::minimumAboveTheMaximumGoesToTheAxis()
{
    QValueAxis axis;
    axis.setRange(0, 10);
    const auto tree = newTree();
    auto *item = new SetAxisParametersTreeWidgetItem(tree.get(), QString(), &axis);
    // The box takes 25 although the maximum is 10, so neither box limits the other. Afterwards the
    // Maximum box still shows its old value while the axis has moved on.
    editorAt<QDoubleSpinBox>(item, { "Minimum" })->setValue(25);
    QCOMPARE(axis.min(), 25.0);
    // The axis keeps its range ordered by itself; the other box is not refreshed.
    QVERIFY(axis.max() >= 25.0);
    QCOMPARE(editorAt<QDoubleSpinBox>(item, { "Maximum" })->text(), QStringLiteral("10.00"));
}

void TestAxisItem::logMinimumAndMaximumReachTheLogAxis()
{
    QLogValueAxis axis;
    axis.setRange(1, 1000);
    const auto tree = newTree();
    auto *item = new SetAxisParametersTreeWidgetItem(tree.get(), QString(), &axis);
    QCOMPARE(editorAt<QDoubleSpinBox>(item, { "Minimum" })->value(), 1.0);
    QCOMPARE(editorAt<QDoubleSpinBox>(item, { "Maximum" })->value(), 1000.0);
    // The edits are ordered so that the range stays valid throughout: 10 lies below 1000, and 500
    // then lies above 10. Neither edit makes the axis move its other bound.
    editorAt<QDoubleSpinBox>(item, { "Minimum" })->setValue(10);
    QCOMPARE(axis.min(), 10.0);
    editorAt<QDoubleSpinBox>(item, { "Maximum" })->setValue(500);
    QCOMPARE(axis.max(), 500.0);
    // The axis starts without a label format, so the typed letter becomes the whole format.
    QTest::keyClicks(editorAt<QLineEdit>(item, { "Labels", "Format" }), QStringLiteral("x"));
    QCOMPARE(axis.labelFormat(), QStringLiteral("x"));
}

// A date-time axis has its tick count directly under the item, not in a Ticks group. The edits
// give 4 January and 31 May 2020 at 12:00, so the range stays in order and each bound can be
// checked on its own.
void TestAxisItem::dateTimeRowsReachTheAxis()
{
    QDateTimeAxis axis;
    const QDateTime start(QDate(2020, 1, 1), QTime(0, 0));
    const QDateTime end(QDate(2020, 6, 1), QTime(12, 0));
    axis.setRange(start, end);
    const auto tree = newTree();
    auto *item = new SetAxisParametersTreeWidgetItem(tree.get(), QString(), &axis);
    auto *ticks = editorAt<QSpinBox>(item, { "Major tick count" });
    QCOMPARE(ticks->value(), axis.tickCount());
    ticks->setValue(7);
    QCOMPARE(axis.tickCount(), 7);
    auto *maximum = editorAt<QDateTimeEdit>(item, { "Maximum" });
    auto *minimum = editorAt<QDateTimeEdit>(item, { "Minimum" });
    QCOMPARE(maximum->dateTime(), end);
    QCOMPARE(minimum->dateTime(), start);
    minimum->setDateTime(start.addDays(3));
    QCOMPARE(axis.min(), start.addDays(3));
    maximum->setDateTime(end.addDays(-1));
    QCOMPARE(axis.max(), end.addDays(-1));
}

void TestAxisItem::tickMaximaKeepTheGridLinesWithinTheFileBound_data()
{
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    // The last two columns are the limits that each count places on the other: largestMinor
    // applies once major is set, largestMajor once minor is set. Solved for t, the bound is
    // (10,000 + m) / (m + 1) rounded down, so 908 minor ticks give 10,908 / 909 = 12.
    QTest::addColumn<int>("largestMinor");
    QTest::addColumn<int>("largestMajor");
    // t ticks and m minor ticks give t + (t - 1) m grid lines, at most 10,000; each count at
    // most 1000: 12 + 11 * 908 = 10,000; 1000 + 999 * 9 = 9,991; 10 + 9 * 1000 = 9,010.
    QTest::newRow("12 ticks") << 12 << 908 << 908 << 12;
    // Exact divisions: 101 + 100 * 98 = 9,901 and 102 + 101 * 98 = 10,000; 100 + 99 * 100 =
    // 10,000 and 101 + 100 * 99 = 10,001.
    QTest::newRow("101 ticks") << 101 << 98 << 98 << 102;
    QTest::newRow("100 ticks") << 100 << 99 << 100 << 100;
    // A tenth minor tick would give 1000 + 999 * 10 = 10,990 lines.
    QTest::newRow("1000 ticks") << 1000 << 9 << 9 << 1000;
    // The grid lines alone would allow 9,990 / 9 = 1,110 minor ticks, so the limit on a single
    // count applies. An eleventh tick would give 11 + 10 * 1000 = 10,010 lines.
    QTest::newRow("1000 minor ticks") << 10 << 1000 << 1000 << 10;
    // Here neither count comes near the grid line bound, so both end at the limit of 1000 for one
    // count.
    QTest::newRow("2 ticks") << 2 << 0 << 1000 << 1000;
}

void TestAxisItem::tickMaximaKeepTheGridLinesWithinTheFileBound()
{
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, largestMinor);
    QFETCH(int, largestMajor);
    QValueAxis axis;
    const auto tree = newTree();
    auto *item = new SetAxisParametersTreeWidgetItem(tree.get(), QString(), &axis);
    auto *majorBox = editorAt<QSpinBox>(item, { "Ticks", "Major count" });
    auto *minorBox = editorAt<QSpinBox>(item, { "Ticks", "Minor count" });
    // The order matters, since each value changes the maximum of the other box. The major count
    // goes first, while the axis still has its default minor count and leaves room for up to 1000
    // ticks.
    majorBox->setValue(major);
    QCOMPARE(minorBox->maximum(), largestMinor);
    minorBox->setValue(minor);
    QCOMPARE(majorBox->maximum(), largestMajor);
    QCOMPARE(axis.tickCount(), major);
    QCOMPARE(axis.minorTickCount(), minor);
    // One past the largest ends at the largest.
    minorBox->setValue(largestMinor + 1);
    QCOMPARE(axis.minorTickCount(), largestMinor);

    QDateTimeAxis dateTime;
    auto *dateTimeItem = new SetAxisParametersTreeWidgetItem(tree.get(), QString(), &dateTime);
    // There is no minor count on this axis, so only the limit for a single count applies.
    QCOMPARE(editorAt<QSpinBox>(dateTimeItem, { "Major tick count" })->maximum(), 1000);
}

void TestAxisItem::logTicksBeyondTheFileBoundAreRefused()
{
    // log2(1e301) + 1 = 1000.9 ticks, past the 1000 a file may hold; log3(1e301) + 1 = 631.8.
    QLogValueAxis axis;
    axis.setBase(10);
    axis.setRange(1, 1e301);
    const auto tree = newTree();
    auto *item = new SetAxisParametersTreeWidgetItem(tree.get(), QString(), &axis);
    auto *base = editorAt<QSpinBox>(item, { "Base" });
    // A refused value leaves the axis at its old base and puts the reason in the tool tip. The
    // next accepted value has to clear the tool tip again.
    base->setValue(2);
    QCOMPARE(axis.base(), 10.0);
    QVERIFY(!base->toolTip().isEmpty());
    base->setValue(3);
    QCOMPARE(axis.base(), 3.0);
    QVERIFY(base->toolTip().isEmpty());
    // At base 2: log2(1e300) + 1 = 997.6 ticks, log2(1e301) + 1 = 1000.9.
    axis.setBase(2);
    // The base was changed on the axis directly, while the box was last set to 3. The check must
    // therefore use the base of the axis: with base 3, 1e301 would give only 631.8 ticks and pass.
    auto *maximum = editorAt<QDoubleSpinBox>(item, { "Maximum" });
    maximum->setValue(1e300);
    QCOMPARE(axis.max(), 1e300);
    QVERIFY(maximum->toolTip().isEmpty());
    maximum->setValue(1e301);
    QCOMPARE(axis.max(), 1e300);
    QVERIFY(!maximum->toolTip().isEmpty());
}

void TestAxisItem::labelFormatsAreRefusedAsTheFileRefusesThem_data()
{
    QTest::addColumn<QString>("typed");
    // This is the format the axis should hold after the last key, which for refused text is the
    // last accepted state on the way there and not always the starting one.
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("refused");
    QTest::newRow("wide") << "%99999999f"
                          << "%.1f" << true;
    QTest::newRow("precise") << "%.999f"
                             << "%.1f" << true;
    QTest::newRow("text") << "%s"
                          << "%.1f" << true;
    // Typing passes through "%f to ", which holds one number and is accepted. The second percent
    // sign and the f after it are refused, so the axis stays at that state.
    QTest::newRow("two numbers") << "%f to %f"
                                 << "%f to " << true;
    // The text is refused for a moment, when only the first of the two closing percent signs is
    // there. The second makes it valid, and the tool tip must be empty again.
    QTest::newRow("number") << "%+08.3e%%"
                            << "%+08.3e%%" << false;
    QTest::newRow("words") << "about"
                           << "about" << false;
}

void TestAxisItem::labelFormatsAreRefusedAsTheFileRefusesThem()
{
    QFETCH(QString, typed);
    QFETCH(QString, format);
    QFETCH(bool, refused);
    // The value and log axes each declare their own label format, with no common function in
    // QAbstractAxis, so both are run and the calls below need casts.
    for (const bool log : { false, true }) {
        std::unique_ptr<QAbstractAxis> axis;
        if (log)
            axis = std::make_unique<QLogValueAxis>();
        else
            axis = std::make_unique<QValueAxis>();
        const auto labelFormat = [&] {
            return log ? static_cast<QLogValueAxis &>(*axis).labelFormat()
                       : static_cast<QValueAxis &>(*axis).labelFormat();
        };
        // A known valid format to start from shows whether a refused text left the axis alone.
        if (log)
            static_cast<QLogValueAxis &>(*axis).setLabelFormat(QStringLiteral("%.1f"));
        else
            static_cast<QValueAxis &>(*axis).setLabelFormat(QStringLiteral("%.1f"));
        const auto tree = newTree();
        auto *item = new SetAxisParametersTreeWidgetItem(tree.get(), QString(), axis.get());
        auto *edit = editorAt<QLineEdit>(item, { "Labels", "Format" });
        // With everything selected, the first key replaces the old format instead of adding to it.
        edit->selectAll();
        // Every keystroke hands the whole text on; the last format accepted stays.
        QTest::keyClicks(edit, typed);
        // The box keeps what was typed even when it is refused, so that the user can go on and
        // correct it.
        QCOMPARE(edit->text(), typed);
        QCOMPARE(labelFormat(), format);
        QCOMPARE(edit->toolTip(),
            refused ? "label format \"" + typed + "\" is not a number format this program accepts"
                    : QString());
    }
}

void TestAxisItem::categoryPosition()
{
    QCategoryAxis axis;
    // This is not the default position, so index 1 below shows that the box was filled from the
    // axis.
    axis.setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    const auto tree = newTree();
    auto *item = new SetAxisParametersTreeWidgetItem(tree.get(), QString(), &axis);
    auto *position = editorAt<QComboBox>(item, { "Labels", "Position" });
    QVERIFY(position);
    QCOMPARE(position->count(), 2);
    QCOMPARE(position->itemText(0), QStringLiteral("Labels are centered to category"));
    QCOMPARE(position->itemText(1),
        QStringLiteral("Labels are positioned to the high end limit of the category"));
    // The item data holds the enum value, and 1 is AxisLabelsPositionOnValue.
    QCOMPARE(position->itemData(1).toInt(), 1);
    QCOMPARE(position->currentIndex(), 1);
    position->setCurrentIndex(0);
    QCOMPARE(axis.labelsPosition(), QCategoryAxis::AxisLabelsPositionCenter);
}

// A bar category axis has only the rows shared by all kinds, which makes it enough for these
// edits. The pen widths 5, 6 and 7 differ so that a row wired to the wrong pen is noticed.
void TestAxisItem::commonEditsReachTheAxis()
{
    QBarCategoryAxis axis;
    const auto tree = newTree();
    auto *item = new SetAxisParametersTreeWidgetItem(tree.get(), QString(), &axis);
    editorAt<QSpinBox>(item, { "Labels", "Angle" })->setValue(-45);
    QCOMPARE(axis.labelsAngle(), -45);
    // The box is set to the opposite of the current state, so it changes and sends its signal
    // whatever the default is.
    const bool grid = axis.isGridLineVisible();
    editorAt<QCheckBox>(row(item, "Grid line"), { "Major", "Visible" })->setChecked(!grid);
    QCOMPARE(axis.isGridLineVisible(), !grid);
    editorAt<QSpinBox>(row(item, "Grid line"), { "Major", "Pen", "Width" })->setValue(5);
    QCOMPARE(axis.gridLinePen().width(), 5);
    editorAt<QSpinBox>(row(item, "Grid line"), { "Minor", "Pen", "Width" })->setValue(6);
    QCOMPARE(axis.minorGridLinePen().width(), 6);
    editorAt<QSpinBox>(item, { "Line", "Pen", "Width" })->setValue(7);
    QCOMPARE(axis.linePen().width(), 7);
    const bool shades = axis.shadesVisible();
    editorAt<QCheckBox>(item, { "Shades", "Visible" })->setChecked(!shades);
    QCOMPARE(axis.shadesVisible(), !shades);
    auto *title = editorAt<QLineEdit>(item, { "Title", "Text" });
    // Text set by a program does not count as an edit: the axis title stays empty, and only the
    // keys typed below reach it.
    title->setText(QStringLiteral("by program"));
    QCOMPARE(axis.titleText(), QString());
    title->clear();
    QTest::keyClicks(title, QStringLiteral("ab"));
    QCOMPARE(axis.titleText(), QStringLiteral("ab"));
}

// Three different brushes make a mix-up between the Shades, Title and Labels rows visible, and the
// pattern shows that more than the colour is carried over.
void TestAxisItem::shadesBrushIsTheShadesBrush()
{
    QValueAxis axis;
    axis.setShadesBrush(QBrush(Qt::red, Qt::Dense3Pattern));
    axis.setTitleBrush(QBrush(Qt::blue));
    axis.setLabelsBrush(QBrush(Qt::green));
    const auto tree = newTree();
    auto *item = new SetAxisParametersTreeWidgetItem(tree.get(), QString(), &axis);
    // QTreeWidgetItem is not a QObject, so qobject_cast cannot be used here. The cast gives null
    // for a row of another type, which the check below catches.
    auto *shades
        = dynamic_cast<SetBrushParametersTreeWidgetItem *>(row(row(item, "Shades"), "Brush"));
    auto *title
        = dynamic_cast<SetBrushParametersTreeWidgetItem *>(row(row(item, "Title"), "Brush"));
    auto *labels
        = dynamic_cast<SetBrushParametersTreeWidgetItem *>(row(row(item, "Labels"), "Brush"));
    QVERIFY(shades && title && labels);
    QCOMPARE(shades->currentBrush(), QBrush(Qt::red, Qt::Dense3Pattern));
    QCOMPARE(title->currentBrush(), QBrush(Qt::blue));
    QCOMPARE(labels->currentBrush(), QBrush(Qt::green));
}

// One item can be given another axis at any time. With a null axis it has neither text nor rows,
// even if a name is passed; each later setAxis() replaces the rows by those for the new kind.
void TestAxisItem::nullAndRetargeting()
{
    QValueAxis value;
    QDateTimeAxis dateTime;
    const auto tree = newTree();
    auto *item = new SetAxisParametersTreeWidgetItem(tree.get(), QStringLiteral("x"), nullptr);
    QCOMPARE(item->text(0), QString());
    QCOMPARE(item->childCount(), 0);
    item->setAxis(QStringLiteral("value"), &value);
    QVERIFY(row(item, "Ticks"));
    item->setAxis(QStringLiteral("date"), &dateTime);
    QCOMPARE(item->text(0), QStringLiteral("date"));
    // The Ticks group of the value axis must be gone, as its editors would still act on the
    // previous axis.
    QVERIFY(!row(item, "Ticks"));
    QVERIFY(row(item, "Major tick count"));
    // The new rows edit the new axis.
    editorAt<QSpinBox>(item, { "Major tick count" })->setValue(4);
    QCOMPARE(dateTime.tickCount(), 4);
    item->setAxis(QStringLiteral("none"), nullptr);
    QCOMPARE(item->childCount(), 0);
    QCOMPARE(item->text(0), QString());
}

// Supplies main() with a QApplication, without which no widget can be created.
QTEST_MAIN(TestAxisItem)
#include "tst_axisitem.moc"
