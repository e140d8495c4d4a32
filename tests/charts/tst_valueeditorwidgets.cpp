/*
 * Exercises the widgets that edit a colour, a brush style, three pen properties and a font,
 * through their public setters, getters and signals and through child controls found by object
 * name. Each test builds its own widgets, puts a QSignalSpy on the change signal, then drives
 * either the setter or a child control and compares the child state, the getter and the recorded
 * emissions. The colour tests also open the modal dialog with a button click, so a
 * ModalDialogAnswer has to be in place before that click. Icons are checked by reading single
 * pixels of the pixmaps in the combo boxes.
 */
#include "modaldialoganswer.h"
#include "selectbrushstylewidget.h"
#include "selectcolorwidget.h"
#include "selectfontwidget.h"
#include "selectpencapstylewidget.h"
#include "selectpenjoinstylewidget.h"
#include "selectpenstylewidget.h"

#include <QBoxLayout>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

// Lets the factory type travel through a QVariant, which addColumn and QFETCH need. The macro has
// to stand at global scope and before the first use of the type as a column.
Q_DECLARE_METATYPE(std::function<QWidget *()>)

namespace {

using MakeWidget = std::function<QWidget *()>;

// The lookup goes by object name, so renaming the child in the form yields null here and the
// callers dereference it unchecked.
QLineEdit *swatchOf(SelectColorWidget &widget)
{
    return widget.findChild<QLineEdit *>(QStringLiteral("lineEdit1"));
}

QString textOf(SelectColorWidget &widget)
{
    return widget.findChild<QLineEdit *>(QStringLiteral("lineEdit2"))->text();
}

// The shown colour lives in the Base role of the palette. Asking for the Active group by name
// keeps the result independent of whether the widget is visible or has focus.
QColor swatchColor(SelectColorWidget &widget)
{
    return swatchOf(widget)->palette().color(QPalette::Active, QPalette::Base);
}

// Serves the four style widgets, which share this child name. The font widget's layout has no
// child called comboBox.
QComboBox *comboOf(QWidget &widget)
{
    return widget.findChild<QComboBox *>(QStringLiteral("comboBox"));
}

// The outer index picks the emission, counted from 0, and the inner 0 picks its first argument.
QFont fontOf(const QSignalSpy &spy, int index)
{
    return spy.at(index).at(0).value<QFont>();
}

// Whether every pixel of the image row y is opaque black from x0 to x1 inclusive.
bool blackRow(const QImage &image, int y, int x0, int x1)
{
    // Both ends are included, so a full row of a 150 pixel wide icon is 0 to 149. The comparison
    // covers alpha too, so a fully transparent pixel does not count as black.
    for (int x = x0; x <= x1; ++x)
        if (image.pixelColor(x, y) != QColor(Qt::black))
            return false;
    // An empty range, with x0 greater than x1, also ends up here and counts as black.
    return true;
}

} // namespace

// QtTest runs the private slots in declaration order, and a slot ending in _data fills the table
// for the slot of the same name without that ending. The class has no fields, so no test depends
// on what another one left behind.
class TestValueEditorWidgets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void formsAreAsDesigned_data();
    void formsAreAsDesigned();
    void colorIsShownAsSwatchAndText_data();
    void colorIsShownAsSwatchAndText();
    void rejectedDialogKeepsTheColor();
    void acceptedDialogSelectsTheColor();
    void styleOutsideTheTableClearsTheSelection();
    void brushStyleEntries();
    void penStyleEntries();
    void capAndJoinEntriesAreLookedUpByValue();
    void styleChoiceIsReported();
    void demiBoldIsWrittenAsBold();
    void pointSizeAboveTheBoxIsClamped();
    void setCurrentFontEmitsOnceMoreThanTheControls_data();
    void setCurrentFontEmitsOnceMoreThanTheControls();
    void pixelFontKeepsItsPixelSize();
};

// QSignalSpy stores signal arguments as QVariants and needs their types to be known when it is
// created. QtTest calls this slot once before the tests, so the registration precedes the first
// spy.
void TestValueEditorWidgets::initTestCase()
{
    // For the spies on the style signals.
    qRegisterMetaType<Qt::BrushStyle>();
    qRegisterMetaType<Qt::PenStyle>();
    qRegisterMetaType<Qt::PenCapStyle>();
    qRegisterMetaType<Qt::PenJoinStyle>();
}

// The rows hold factories instead of widgets, so a widget is built only when its row runs. The
// children are listed in layout order.
void TestValueEditorWidgets::formsAreAsDesigned_data()
{
    QTest::addColumn<MakeWidget>("make");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("layoutName");
    QTest::addColumn<QStringList>("children");
    QTest::addColumn<QSize>("iconSize");

    // The lambda is wrapped in MakeWidget because QtTest checks the type of each streamed value
    // against its column. The default QSize() at the end is invalid and marks a row without an
    // icon size to compare.
    QTest::newRow("colour") << MakeWidget([] { return new SelectColorWidget(nullptr, Qt::red); })
                            << "SelectColorWidget" << QSize(475, 22) << "horizontalLayout"
                            << QStringList { "lineEdit1", "lineEdit2", "toolButton" } << QSize();
    QTest::newRow("brush") << MakeWidget(
        [] { return new SelectBrushStyleWidget(nullptr, Qt::SolidPattern); })
                           << "SelectBrushStyleWidget" << QSize(442, 28) << "horizontalLayout"
                           << QStringList { "comboBox" } << QSize(150, 16);
    QTest::newRow("pen") << MakeWidget(
        [] { return new SelectPenStyleWidget(nullptr, Qt::DashLine); })
                         << "SelectPenStyleWidget" << QSize(365, 26) << "verticalLayout"
                         << QStringList { "comboBox" } << QSize(150, 15);
    QTest::newRow("cap") << MakeWidget(
        [] { return new SelectPenCapStyleWidget(nullptr, Qt::RoundCap); })
                         << "SelectPenCapStyleWidget" << QSize(345, 26) << "horizontalLayout"
                         << QStringList { "comboBox" } << QSize(100, 100);
    QTest::newRow("join") << MakeWidget(
        [] { return new SelectPenJoinStyleWidget(nullptr, Qt::BevelJoin); })
                          << "SelectPenJoinStyleWidget" << QSize(370, 26) << "horizontalLayout"
                          << QStringList { "comboBox" } << QSize(100, 100);
    QTest::newRow("font") << MakeWidget([] { return new SelectFontWidget(nullptr, QFont()); })
                          << "SelectFontWidget" << QSize(682, 30) << "horizontalLayout"
                          << QStringList { "fontComboBox", "spinBox", "toolButton_bold",
                                 "toolButton_italic" }
                          << QSize();
}

void TestValueEditorWidgets::formsAreAsDesigned()
{
    QFETCH(MakeWidget, make);
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(QString, layoutName);
    QFETCH(QStringList, children);
    QFETCH(QSize, iconSize);

    // The widget is made without a parent, so the test owns it. The smart pointer also deletes it
    // when a failing check returns early.
    const std::unique_ptr<QWidget> widget(make());
    QCOMPARE(widget->objectName(), name);
    QCOMPARE(widget->size(), size);
    QCOMPARE(widget->windowTitle(), QStringLiteral("Form"));
    // QBoxLayout is the common base of the horizontal and the vertical layout, so one cast serves
    // all rows. It gives null for another kind of layout, and the next check then ends the row
    // before the pointer is used.
    auto *layout = qobject_cast<QBoxLayout *>(widget->layout());
    QVERIFY(layout);
    QCOMPARE(layout->objectName(), layoutName);
    QCOMPARE(layout->contentsMargins(), QMargins(0, 0, 0, 0));
    // Comparing the count first keeps itemAt(i) in range for each expected name in the loop.
    QCOMPARE(layout->count(), children.size());
    for (int i = 0; i < children.size(); ++i)
        QCOMPARE(layout->itemAt(i)->widget()->objectName(), children.at(i));
    // QSize() is -1 by -1 and therefore invalid, so the colour and font rows skip this and comboOf
    // is not dereferenced for them.
    if (iconSize.isValid())
        QCOMPARE(comboOf(*widget)->iconSize(), iconSize);
}

// The constructor takes alpha last while the text puts it first: QColor(0x12, 0x34, 0xab, 0x80) is
// written as #801234ab.
void TestValueEditorWidgets::colorIsShownAsSwatchAndText_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QString>("text");
    QTest::newRow("opaque red") << QColor(255, 0, 0) << "#AARRGGBB: #ffff0000";
    QTest::newRow("transparent black") << QColor(0, 0, 0, 0) << "#AARRGGBB: #00000000";
    QTest::newRow("half blue") << QColor(0x12, 0x34, 0xab, 0x80) << "#AARRGGBB: #801234ab";
}

void TestValueEditorWidgets::colorIsShownAsSwatchAndText()
{
    QFETCH(QColor, color);
    QFETCH(QString, text);

    // Built with the colour, and set to it from another one, the widget shows the same.
    SelectColorWidget built(nullptr, color);
    QCOMPARE(textOf(built), text);
    QCOMPARE(swatchColor(built), color);

    // Green occurs in none of the rows, so the setter has a real change to make in each of them.
    SelectColorWidget widget(nullptr, Qt::green);
    QSignalSpy selected(&widget, &SelectColorWidget::colorSelected);
    widget.setCurrentColor(color);
    QCOMPARE(widget.currentColor(), color);
    QCOMPARE(textOf(widget), text);
    QCOMPARE(swatchColor(widget), color);
    // The inactive and disabled groups must carry the colour as well, or the swatch would change
    // its look when the window loses focus or the widget is disabled.
    QCOMPARE(swatchOf(widget)->palette().color(QPalette::Inactive, QPalette::Base), color);
    QCOMPARE(swatchOf(widget)->palette().color(QPalette::Disabled, QPalette::Base), color);
    // A fresh palette, not the line edit's own one with Base changed.
    QCOMPARE(swatchOf(widget)->palette().color(QPalette::Text), QPalette().color(QPalette::Text));
    // Setting the colour from code is silent on this signal. It is reserved for a colour accepted
    // in the dialog.
    QCOMPARE(selected.count(), 0);
    // The child dialog follows the setter, so it opens on the colour the widget holds.
    QCOMPARE(widget.findChild<QColorDialog *>()->currentColor(), color);
}

void TestValueEditorWidgets::rejectedDialogKeepsTheColor()
{
    SelectColorWidget widget(nullptr, QColor(200, 10, 10));
    auto *dialog = widget.findChild<QColorDialog *>();
    QVERIFY(dialog);
    // Without this option the dialog offers no alpha control, and a translucent colour could not
    // be edited in it.
    QVERIFY(dialog->testOption(QColorDialog::ShowAlphaChannel));
    QSignalSpy selected(&widget, &SelectColorWidget::colorSelected);
    QSignalSpy changed(&widget, &SelectColorWidget::currentColorChanged);

    QColor shownInDialog;
    ModalDialogAnswer answer([&shownInDialog](QDialog *active) {
        // A dialog of another type is rejected at once so that it does not stay open.
        // shownInDialog then remains invalid and the comparison after the click fails.
        auto *colorDialog = qobject_cast<QColorDialog *>(active);
        if (!colorDialog)
            return active->reject();
        // Read before the dialog is moved to blue, so this is the colour it opened with.
        shownInDialog = colorDialog->currentColor();
        colorDialog->setCurrentColor(Qt::blue);
        colorDialog->reject();
    });
    widget.findChild<QToolButton *>(QStringLiteral("toolButton"))->click();
    QVERIFY(answer.answered());

    QCOMPARE(shownInDialog, QColor(200, 10, 10));
    // Blue was passed through, and the reset after the rejection went back from it.
    QList<QColor> passedThrough;
    for (const QList<QVariant> &emission : qAsConst(changed))
        passedThrough.append(emission.at(0).value<QColor>());
    // indexOf gives -1 when blue was never reported. With the changes blue and then (200, 10, 10),
    // blue is 0, the last entry is the old colour, and the size of 2 is greater than 1.
    const int blue = passedThrough.indexOf(QColor(Qt::blue));
    QVERIFY(blue >= 0);
    QCOMPARE(passedThrough.last(), QColor(200, 10, 10));
    QVERIFY(passedThrough.size() > blue + 1);
    QCOMPARE(selected.count(), 0);
    QCOMPARE(widget.currentColor(), QColor(200, 10, 10));
    QCOMPARE(swatchColor(widget), QColor(200, 10, 10));
    // 200 is c8 and 10 is 0a in hexadecimal, and the opaque alpha comes first as ff.
    QCOMPARE(textOf(widget), QStringLiteral("#AARRGGBB: #ffc80a0a"));
    QCOMPARE(dialog->currentColor(), QColor(200, 10, 10));
}

void TestValueEditorWidgets::acceptedDialogSelectsTheColor()
{
    // The alpha of 40 makes the test notice if the way through the dialog drops transparency.
    const QColor stored(10, 20, 30, 40);
    SelectColorWidget widget(nullptr, stored);
    QSignalSpy selected(&widget, &SelectColorWidget::colorSelected);

    ModalDialogAnswer answer([](QDialog *active) { active->accept(); });
    widget.findChild<QToolButton *>(QStringLiteral("toolButton"))->click();
    QVERIFY(answer.answered());
    // Accepting without touching the colour still counts as a selection and is reported once.
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0).at(0).value<QColor>(), stored);
    QCOMPARE(widget.currentColor(), stored);

    // A colour moved to and accepted is stored and shown.
    ModalDialogAnswer second([](QDialog *active) {
        // If the active dialog is not a colour dialog it is accepted unchanged, and the colour
        // comparisons below fail.
        if (auto *colorDialog = qobject_cast<QColorDialog *>(active))
            colorDialog->setCurrentColor(QColor(0, 128, 0, 255));
        active->accept();
    });
    widget.findChild<QToolButton *>(QStringLiteral("toolButton"))->click();
    QVERIFY(second.answered());
    // The spy is shared with the first click, so the count is cumulative and the new emission is
    // at index 1.
    QCOMPARE(selected.count(), 2);
    QCOMPARE(selected.at(1).at(0).value<QColor>(), QColor(0, 128, 0));
    QCOMPARE(widget.currentColor(), QColor(0, 128, 0));
    QCOMPARE(textOf(widget), QStringLiteral("#AARRGGBB: #ff008000"));
}

void TestValueEditorWidgets::styleOutsideTheTableClearsTheSelection()
{
    // Built for such a value, and set to it after a valid one: no entry, a getter of 0 and no
    // report that would overwrite the value with the style 0.
    SelectBrushStyleWidget brush(nullptr, Qt::LinearGradientPattern);
    // The entries cover the values 0 to 14 and LinearGradientPattern is 15, so the lookup finds
    // nothing. An index of -1 is how QComboBox expresses no selection.
    QCOMPARE(comboOf(brush)->currentIndex(), -1);
    // 0 is also the value of Qt::NoBrush, so the getter alone cannot tell an empty selection from
    // that style. The combo index can.
    QCOMPARE(int(brush.currentBrushStyle()), 0);
    brush.setCurrentBrushStyle(Qt::CrossPattern);
    QSignalSpy brushSpy(&brush, &SelectBrushStyleWidget::currentBrushStyleChanged);
    for (const Qt::BrushStyle style :
        { Qt::LinearGradientPattern, Qt::RadialGradientPattern, Qt::TexturePattern }) {
        // Returns to a valid entry before each style. Otherwise the second pass would go from -1
        // to -1 and show nothing about leaving an entry.
        brush.setCurrentBrushStyle(Qt::CrossPattern);
        // From the second pass on, the step back to CrossPattern is itself a reported change, so
        // the spy is emptied before the call under test.
        brushSpy.clear();
        brush.setCurrentBrushStyle(style);
        QCOMPARE(comboOf(brush)->currentIndex(), -1);
        QCOMPARE(int(brush.currentBrushStyle()), 0);
        QCOMPARE(brushSpy.count(), 0);
    }

    SelectPenStyleWidget pen(nullptr, Qt::DotLine);
    QSignalSpy penSpy(&pen, &SelectPenStyleWidget::currentPenStyleChanged);
    // CustomDashLine is 6, one past the last entry, which has the value 5.
    pen.setCurrentPenStyle(Qt::CustomDashLine);
    QCOMPARE(comboOf(pen)->currentIndex(), -1);
    QCOMPARE(int(pen.currentPenStyle()), 0);
    QCOMPARE(penSpy.count(), 0);

    SelectPenJoinStyleWidget join(nullptr, Qt::RoundJoin);
    QSignalSpy joinSpy(&join, &SelectPenJoinStyleWidget::currentPenJoinStyleChanged);
    // SvgMiterJoin is 0x100, while the entries hold 0x00, 0x40 and 0x80.
    join.setCurrentPenJoinStyle(Qt::SvgMiterJoin);
    QCOMPARE(comboOf(join)->currentIndex(), -1);
    QCOMPARE(int(join.currentPenJoinStyle()), 0);
    QCOMPARE(joinSpy.count(), 0);
    SelectPenJoinStyleWidget builtOutside(nullptr, Qt::SvgMiterJoin);
    QCOMPARE(comboOf(builtOutside)->currentIndex(), -1);
}

void TestValueEditorWidgets::brushStyleEntries()
{
    SelectBrushStyleWidget widget(nullptr, Qt::Dense4Pattern);
    QComboBox *combo = comboOf(widget);
    QCOMPARE(combo->count(), 15);
    QCOMPARE(combo->itemText(0), QStringLiteral("No brush pattern"));
    QCOMPARE(combo->itemText(1), QStringLiteral("Uniform color"));
    QCOMPARE(combo->itemText(5), QStringLiteral("Half dense brush pattern"));
    QCOMPARE(combo->itemText(11), QStringLiteral("Crossing horizontal and vertical lines"));
    QCOMPARE(combo->itemText(14), QStringLiteral("Crossing diagonal lines"));
    for (int i = 0; i < 15; ++i) {
        // For brushes the entry index and the enum value coincide, which is why the current index
        // can be compared with the enum below. The cap and join widgets do not have this property.
        QCOMPARE(combo->itemData(i, Qt::UserRole), QVariant(i));
        // Each icon holds exactly one pixmap, in the same size as the combo's icon size, so the
        // pixel checks below read it unscaled.
        QCOMPARE(combo->itemIcon(i).availableSizes(), QList<QSize> { QSize(150, 16) });
    }
    QCOMPARE(combo->currentIndex(), int(Qt::Dense4Pattern));
    QCOMPARE(widget.currentBrushStyle(), Qt::Dense4Pattern);

    // The solid icon is black to its edges: the rectangle reaches one pixel beyond the pixmap,
    // so its outline falls outside.
    const QImage solid = combo->itemIcon(1).pixmap(150, 16).toImage();
    QVERIFY(blackRow(solid, 0, 0, 149));
    // Row 15 is the last of the 16 rows. An outline drawn inside the pixmap would go unnoticed
    // here, since it is black too, but a gap at the edge would not.
    QVERIFY(blackRow(solid, 15, 0, 149));
    // No brush: only the outline along the top and left edges.
    const QImage none = combo->itemIcon(0).pixmap(150, 16).toImage();
    QVERIFY(blackRow(none, 0, 0, 149));
    // The centre pixel has to stay fully transparent, so an unpainted icon background is part of
    // what is checked.
    QCOMPARE(none.pixelColor(75, 8).alpha(), 0);
}

void TestValueEditorWidgets::penStyleEntries()
{
    SelectPenStyleWidget widget(nullptr, Qt::DashDotDotLine);
    QComboBox *combo = comboOf(widget);
    const QStringList texts { "No line at all", "A plain line", "Dashes separated by a few pixels",
        "Dots separated by a few pixels", "Alternate dots and dashes",
        "One dash, two dots, one dash, two dots" };
    QCOMPARE(combo->count(), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        QCOMPARE(combo->itemText(i), texts.at(i));
        QCOMPARE(combo->itemData(i, Qt::UserRole), QVariant(i));
    }
    // DashDotDotLine has the value 5 and is the last entry.
    QCOMPARE(combo->currentIndex(), 5);
    // A plain line runs along row 7 and nowhere else.
    const QImage line = combo->itemIcon(1).pixmap(150, 15).toImage();
    QVERIFY(blackRow(line, 7, 0, 149));
    // Row 7 is the middle of 15 rows. Empty pixels directly above and below it show that the line
    // is one pixel thick.
    QCOMPARE(line.pixelColor(75, 6).alpha(), 0);
    QCOMPARE(line.pixelColor(75, 8).alpha(), 0);
    const QImage noLine = combo->itemIcon(0).pixmap(150, 15).toImage();
    QCOMPARE(noLine.pixelColor(75, 7).alpha(), 0);
}

// The enum values here are spaced out, 0x10 apart for caps and 0x40 apart for joins, so an index
// cannot be cast to a style. The value kept under Qt::UserRole links the two.
void TestValueEditorWidgets::capAndJoinEntriesAreLookedUpByValue()
{
    SelectPenCapStyleWidget cap(nullptr, Qt::RoundCap);
    QComboBox *caps = comboOf(cap);
    QCOMPARE(caps->count(), 3);
    QCOMPARE(caps->itemData(0, Qt::UserRole), QVariant(0x00));
    QCOMPARE(caps->itemData(1, Qt::UserRole), QVariant(0x10));
    QCOMPARE(caps->itemData(2, Qt::UserRole), QVariant(0x20));
    QCOMPARE(caps->itemText(0),
        QStringLiteral("A square line end that does not cover the end point of the line"));
    QCOMPARE(caps->itemText(1),
        QStringLiteral("A square line end that covers the end point and extends beyond it by half "
                       "the line width"));
    QCOMPARE(caps->itemText(2), QStringLiteral("a rounded line end"));
    // RoundCap is 0x20, which is stored in the third entry.
    QCOMPARE(caps->currentIndex(), 2);
    cap.setCurrentPenCapStyle(Qt::SquareCap);
    QCOMPARE(caps->currentIndex(), 1);
    QCOMPARE(cap.currentPenCapStyle(), Qt::SquareCap);

    SelectPenJoinStyleWidget join(nullptr, Qt::RoundJoin);
    QComboBox *joins = comboOf(join);
    QCOMPARE(joins->count(), 3);
    QCOMPARE(joins->itemData(0, Qt::UserRole), QVariant(0x00));
    QCOMPARE(joins->itemData(1, Qt::UserRole), QVariant(0x40));
    QCOMPARE(joins->itemData(2, Qt::UserRole), QVariant(0x80));
    QCOMPARE(
        joins->itemText(1), QStringLiteral("The triangular notch between the two lines is filled"));
    QCOMPARE(joins->currentIndex(), 2);
    join.setCurrentPenJoinStyle(Qt::MiterJoin);
    // MiterJoin is 0x00 and selects a real entry, index 0, unlike an unknown value, which selects
    // -1.
    QCOMPARE(joins->currentIndex(), 0);

    // The flat cap stops at the end point (10, 90), the square one covers it and goes on by half
    // the width of 10: the pixel at (10, 93) is painted only with the square cap.
    const QImage flat = caps->itemIcon(0).pixmap(100, 100).toImage();
    const QImage square = caps->itemIcon(1).pixmap(100, 100).toImage();
    // The square cap adds 5 pixels, from 90 to 95, so row 93 lies inside it and beyond the end of
    // the flat one.
    QCOMPARE(flat.pixelColor(10, 93).alpha(), 0);
    QCOMPARE(square.pixelColor(10, 93), QColor(Qt::black));
    // Confirms that the flat icon has a line at all. Without this, an empty pixmap would pass the
    // transparency check above.
    QCOMPARE(flat.pixelColor(10, 50), QColor(Qt::black));
}

void TestValueEditorWidgets::styleChoiceIsReported()
{
    SelectBrushStyleWidget brush(nullptr, Qt::NoBrush);
    QSignalSpy brushSpy(&brush, &SelectBrushStyleWidget::currentBrushStyleChanged);
    // Changing the index stands in for a choice by the user. Index 12 holds BDiagPattern, whose
    // value is 12.
    comboOf(brush)->setCurrentIndex(12);
    QCOMPARE(brushSpy.count(), 1);
    QCOMPARE(brushSpy.at(0).at(0).value<Qt::BrushStyle>(), Qt::BDiagPattern);
    // The setter reports too when it moves to another entry, so code that reacts to the signal
    // also hears changes made from code.
    brush.setCurrentBrushStyle(Qt::SolidPattern);
    QCOMPARE(brushSpy.count(), 2);
    QCOMPARE(brushSpy.at(1).at(0).value<Qt::BrushStyle>(), Qt::SolidPattern);

    SelectPenCapStyleWidget cap(nullptr, Qt::FlatCap);
    QSignalSpy capSpy(&cap, &SelectPenCapStyleWidget::currentPenCapStyleChanged);
    // Index 2 must be reported as the stored 0x20, RoundCap, and not as the number 2.
    comboOf(cap)->setCurrentIndex(2);
    QCOMPARE(capSpy.count(), 1);
    QCOMPARE(capSpy.at(0).at(0).value<Qt::PenCapStyle>(), Qt::RoundCap);

    SelectPenJoinStyleWidget join(nullptr, Qt::MiterJoin);
    QSignalSpy joinSpy(&join, &SelectPenJoinStyleWidget::currentPenJoinStyleChanged);
    comboOf(join)->setCurrentIndex(1);
    QCOMPARE(joinSpy.count(), 1);
    QCOMPARE(joinSpy.at(0).at(0).value<Qt::PenJoinStyle>(), Qt::BevelJoin);

    SelectPenStyleWidget pen(nullptr, Qt::SolidLine);
    QSignalSpy penSpy(&pen, &SelectPenStyleWidget::currentPenStyleChanged);
    // Setting the value already shown changes nothing and reports nothing.
    pen.setCurrentPenStyle(Qt::SolidLine);
    QCOMPARE(penSpy.count(), 0);
    comboOf(pen)->setCurrentIndex(3);
    QCOMPARE(penSpy.count(), 1);
    QCOMPARE(penSpy.at(0).at(0).value<Qt::PenStyle>(), Qt::DotLine);
}

void TestValueEditorWidgets::demiBoldIsWrittenAsBold()
{
    QFont normal;
    normal.setPointSize(12);
    SelectFontWidget widget(nullptr, normal);
    QSignalSpy spy(&widget, &SelectFontWidget::currentFontChanged);

    QFont demiBold = normal;
    // Weights run on the scale where normal is 50 and bold is 75. 63 lies above medium, 57, so
    // QFont counts it as bold, and the two-state button can only write it back as 75.
    demiBold.setWeight(63);
    widget.setCurrentFont(demiBold);
    QVERIFY(widget.findChild<QToolButton *>(QStringLiteral("toolButton_bold"))->isChecked());
    QCOMPARE(widget.currentFont().weight(), 75);
    // One emission comes from the bold button changing and one from setCurrentFont itself at the
    // end.
    QCOMPARE(spy.count(), 2);
    // The first emission already carries 75, so a listener does not see the 63 that was passed in.
    QCOMPARE(fontOf(spy, 0).weight(), 75);
    QCOMPARE(fontOf(spy, spy.count() - 1).weight(), 75);

    // Medium (57) is not bold, and unticking writes 50.
    QFont medium = normal;
    medium.setWeight(57);
    widget.setCurrentFont(medium);
    QVERIFY(!widget.findChild<QToolButton *>(QStringLiteral("toolButton_bold"))->isChecked());
    QCOMPARE(widget.currentFont().weight(), 50);
    QCOMPARE(fontOf(spy, spy.count() - 1).weight(), 50);
}

void TestValueEditorWidgets::pointSizeAboveTheBoxIsClamped()
{
    QFont huge;
    huge.setPointSize(300);
    SelectFontWidget widget(nullptr, huge);
    // The spin box limits 300 to its maximum of 256, and the font takes over that limited value. A
    // point size above the box is therefore lost on construction.
    QCOMPARE(widget.findChild<QSpinBox *>(QStringLiteral("spinBox"))->value(), 256);
    QCOMPARE(widget.currentFont().pointSize(), 256);

    QSignalSpy spy(&widget, &SelectFontWidget::currentFontChanged);
    widget.findChild<QSpinBox *>(QStringLiteral("spinBox"))->setValue(30);
    // A single edit of the box gives a single report, without the extra one that setCurrentFont
    // adds.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(fontOf(spy, 0).pointSize(), 30);
}

// controlChanges is the number of child controls whose state differs between the base font and the
// row's font.
void TestValueEditorWidgets::setCurrentFontEmitsOnceMoreThanTheControls_data()
{
    QTest::addColumn<QFont>("font");
    QTest::addColumn<int>("controlChanges");

    // Has to match the font the test starts from, or the expected numbers of changes no longer
    // hold.
    QFont base(QFont().family(), 12, QFont::Normal, false);
    QTest::newRow("same font") << base << 0;
    QFont bigger = base;
    bigger.setPointSize(20);
    QTest::newRow("size") << bigger << 1;
    QFont italic = base;
    // Oblique is not the normal style, so it ticks the italic button and counts as one change.
    italic.setStyle(QFont::StyleOblique);
    QTest::newRow("oblique") << italic << 1;
    QFont all = bigger;
    all.setBold(true);
    all.setItalic(true);
    // The size goes from 12 to 20 and both buttons become ticked, so three controls change and
    // four emissions are expected.
    QTest::newRow("size, bold and italic") << all << 3;
    QFont family = base;
    // A family that is not installed must be kept as given and not replaced by one from the list.
    family.setFamily(QStringLiteral("No Such Family Anywhere"));
    QTest::newRow("family") << family << 1;
}

void TestValueEditorWidgets::setCurrentFontEmitsOnceMoreThanTheControls()
{
    QFETCH(QFont, font);
    QFETCH(int, controlChanges);

    SelectFontWidget widget(nullptr, QFont(QFont().family(), 12, QFont::Normal, false));
    QSignalSpy spy(&widget, &SelectFontWidget::currentFontChanged);
    widget.setCurrentFont(font);
    // Even the row with the same font expects one emission, 0 + 1, so a listener is told of each
    // call.
    QCOMPARE(spy.count(), controlChanges + 1);
    // Intermediate emissions may show a font with only some controls updated. The last one has to
    // equal the final state.
    QCOMPARE(fontOf(spy, spy.count() - 1), widget.currentFont());
    QCOMPARE(widget.currentFont().family(), font.family());
    QCOMPARE(widget.currentFont().pointSize(), font.pointSize());
    // Compared through the style, since the oblique row comes back as italic.
    QCOMPARE(widget.currentFont().italic(), font.style() != QFont::StyleNormal);
    QCOMPARE(widget.findChild<QFontComboBox *>()->currentText(), font.family());
}

void TestValueEditorWidgets::pixelFontKeepsItsPixelSize()
{
    QFont pixels;
    pixels.setPixelSize(20);
    SelectFontWidget widget(nullptr, pixels);
    auto *spinBox = widget.findChild<QSpinBox *>(QStringLiteral("spinBox"));
    // The box shows the pixel size as a plain number, although an edit of the box is taken as
    // points.
    QCOMPARE(spinBox->value(), 20);
    QCOMPARE(widget.currentFont().pixelSize(), 20);
    // QFont keeps either a pixel or a point size and returns -1 for the one not set.
    QCOMPARE(widget.currentFont().pointSize(), -1);

    QSignalSpy spy(&widget, &SelectFontWidget::currentFontChanged);
    // Changing another control must not write the box's number back as a point size.
    widget.findChild<QToolButton *>(QStringLiteral("toolButton_italic"))->toggle();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(fontOf(spy, 0).pixelSize(), 20);
    QVERIFY(fontOf(spy, 0).italic());

    // Pixel sizes beyond the box are shown clamped and still not written.
    QFont large;
    large.setPixelSize(400);
    // Drops the italic emission, so the last entry read below comes from setCurrentFont.
    spy.clear();
    widget.setCurrentFont(large);
    // The box and the font differ on purpose here, 256 against 400, unlike with point sizes, where
    // the limited value is written.
    QCOMPARE(spinBox->value(), 256);
    QCOMPARE(fontOf(spy, spy.count() - 1).pixelSize(), 400);

    // Only an edit of the box turns the font into one sized in points.
    spinBox->setValue(14);
    // The box moves from the limited 256 to 14, and that change replaces the pixel size of 400
    // with 14 points.
    QCOMPARE(widget.currentFont().pointSize(), 14);
}

// Creates the QApplication that widgets need and runs the slots. The moc include has to follow the
// class, because Q_OBJECT is used inside a source file.
QTEST_MAIN(TestValueEditorWidgets)
#include "tst_valueeditorwidgets.moc"
